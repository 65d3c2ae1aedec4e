/*
 * Models a countercurrent cascade of flash stages numbered from the top: gas enters below the last
 * stage as "FA" and rises, liquid enters above stage 0 as "FB" and falls. The stages and streams
 * are children found by tag; bindChildren_ caches pointers to them, which the accessors and loops
 * here rely on, so it must run again after whatever rebuilds the children or changes nStage. After
 * a solve, post tests the stages' duties and restarts the failed ones, and its count of passes
 * with failures feeds passesEnd. calculateProperties reports the flows and physical properties at
 * both ends.
 */
#include "velta/flowsheet/ColumnSection.h"

#include "velta/flowsheet/ColumnStrategy.h"

#include "velta/core/MyCast.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/units/FlashDrumSeparator.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <cmath>
#include <sstream>

const char *const ColumnSection::typeName = "ColumnSection";

namespace {

// Options for the MultiStage base alone; the other bases get the caller's own. The section's
// settings are written after the relay, on the copy. Stream 0, the gas, runs from bottom to top,
// which matches the indices 0 and 1 that bindChildren_ passes to streamTag for gas and liquid.
Defaults sectionOptions(const Defaults &given) {
  Defaults options = given.relay("", "");
  options.setInteger("nStreams", 2);
  options.setString("option[0]", "bottomtop");
  options.setInteger("referenceStream", 1);
  return options;
}

// The liquid phase of a stream: its "Lphase", else its "Xphase", else its
// total phase.
Phase::MassMolarProperties &liquidPhase(Object &stream, const char *caller) {
  for (const char *tag : {"Lphase", "Xphase"})
    if (stream.hasChild(tag))
      return *my_cast<Phase::MassMolarProperties *>(&stream.child(tag), caller);
  return *my_cast<Phase::MassMolarProperties *>(&stream.child("Tphase"), caller);
}

} // namespace

ColumnSection::ColumnSection(Defaults defaults, int id, Persistency *persistency, Node *parent,
                             Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      MultiStage(sectionOptions(defaults), id, persistency, parent, root),
      Gtop("Gtop", "Gas flow, top", 0.0, "kg/s", nullptr),
      Gbtm("Gbtm", "Gas flow, bottom", 0.0, "kg/s", nullptr),
      Ltop("Ltop", "Liquid flow, top", 0.0, "kg/s", nullptr),
      Lbtm("Lbtm", "Liquid flow, bottom", 0.0, "kg/s", nullptr),
      rhoGtop("rhoGtop", "Gas density, top", 0.0, "kg/m3", nullptr),
      rhoGbtm("rhoGbtm", "Gas density, bottom", 0.0, "kg/m3", nullptr),
      rhoLtop("rhoLtop", "Liquid density, top", 0.0, "kg/m3", nullptr),
      rhoLbtm("rhoLbtm", "Liquid density, bottom", 0.0, "kg/m3", nullptr),
      sigmaTop("sigmaTop", "Surface tension, top", 0.0, "N/m", nullptr),
      sigmaBtm("sigmaBtm", "Surface tension, bottom", 0.0, "N/m", nullptr),
      etaGtop("etaGtop", "Gas viscosity, top", 0.0, "Pa*s", nullptr),
      etaGbtm("etaGbtm", "Gas viscosity, bottom", 0.0, "Pa*s", nullptr),
      etaLtop("etaLtop", "Liquid viscosity, top", 0.0, "Pa*s", nullptr),
      etaLbtm("etaLbtm", "Liquid viscosity, bottom", 0.0, "Pa*s", nullptr) {
  static const char *const name = "ColumnSection::ColumnSection";
  setType(typeName);
  std::ostringstream printed;
  defaults.print(printed);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id << " and options = " << printed.str());
  // A new end quantity needs an entry in this list besides its initialiser, and a value in
  // calculateProperties; until that has run, they all read zero.
  for (Quantity *q : {&Gtop, &Gbtm, &Ltop, &Lbtm, &rhoGtop, &rhoGbtm, &rhoLtop, &rhoLbtm,
                      &sigmaTop, &sigmaBtm, &etaGtop, &etaGbtm, &etaLtop, &etaLbtm}) {
    addVariable(*q);
    q->setOutput();
  }
  accelerateSubstitution();
  // A restored section has its options back only once all its variables
  // are: it binds in initializeNonPersistents.
  if (persistency == nullptr)
    bindChildren_(name);
  VELTA_LOG(verbosity(), 2, name, "Done");
}

ColumnSection::~ColumnSection() = default;

// Can be repeated: each call reads nStage afresh and replaces every cached pointer. The pointers
// do not own the children.
void ColumnSection::bindChildren_(const char *caller) {
  const auto n = static_cast<std::size_t>(nStage.value());
  stages_.assign(n, nullptr);
  gas_.assign(n, nullptr);
  liquid_.assign(n, nullptr);
  gasCuts_.assign(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    const int k = static_cast<int>(i);
    stages_[i] = my_cast<FlashDrumBase *>(&child(stageTag(k)), caller);
    gas_[i] = my_cast<Stream *>(&child(streamTag(0, k)), caller);
    liquid_[i] = my_cast<Stream *>(&child(streamTag(1, k)), caller);
    // The slot of stage 0 stays null, as does that of any stage whose gas stream is not torn;
    // gasCutFrom turns such a null into an error.
    if (k > 0 && hasChild(cutTag(0, k)))
      gasCuts_[i] = my_cast<Stream *>(&child(cutTag(0, k)), caller);
  }
  gasFeed_ = my_cast<Stream *>(&child("FA"), caller);
  liquidFeed_ = my_cast<Stream *>(&child("FB"), caller);
  // The column tests its profile once converged.
  testFlashesEachSolve(false);
}

// The checked access also catches a negative index: -1 becomes a huge unsigned number and throws
// std::out_of_range.
FlashDrumBase &ColumnSection::stage(int i) const { return *stages_.at(static_cast<std::size_t>(i)); }

Stream &ColumnSection::gasFrom(int i) const { return *gas_.at(static_cast<std::size_t>(i)); }

Stream &ColumnSection::liquidFrom(int i) const { return *liquid_.at(static_cast<std::size_t>(i)); }

Stream &ColumnSection::gasCutFrom(int i) const {
  Stream *cut = gasCuts_.at(static_cast<std::size_t>(i));
  if (cut == nullptr)
    throw ErrorRunTime("ColumnSection::gasCutFrom",
                       ("no torn gas stream from stage " + std::to_string(i) + " of " +
                        fullTag() + " (not set up)")
                           .c_str());
  return *cut;
}

// The most passes the section may take: at least 50, and five per stage beyond ten stages, so 8
// stages give 50 and 20 give 100. A positive passLimit_ can only lower this: 30 gives 30, while
// 500 leaves the 100.
int ColumnSection::sequential() {
  const int limit = std::max(50, 5 * nStage.value());
  return passLimit_ > 0 ? std::min(limit, passLimit_) : limit;
}

// passTolerance_ can only loosen the section's own tolerance; at or below seqTol it has no effect.
double ColumnSection::sequentialTolerance() const {
  return std::max(seqTol.value(), passTolerance_);
}

// With a limit of 3, true from the third pass in a row that left a failed stage; a limit of zero
// or less switches the test off.
bool ColumnSection::passesEnd() const {
  return failedStagePassLimit_ > 0 && passesWithFailedStage_ >= failedStagePassLimit_;
}

void ColumnSection::calculateProperties() {
  static const char *const name = "ColumnSection::calculateProperties";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // The top end pairs the gas leaving stage 0 with the liquid feed, the bottom end the gas feed
  // with the liquid leaving the last stage. At least one stage is needed, or gasFrom(0) throws.
  Stream &top = gasFrom(0);
  Stream &bottom = liquidFrom(nStage.value() - 1);
  Gtop = top.Tphase->mdot;
  Gbtm = gasFeed_->Tphase->mdot;
  Ltop = liquidFeed_->Tphase->mdot;
  Lbtm = bottom.Tphase->mdot;
  rhoGtop = top.Q("Tphase.rho");
  rhoGbtm = gasFeed_->Q("Tphase.rho");
  rhoLtop = liquidFeed_->Q("Tphase.rho");
  rhoLbtm = bottom.Q("Tphase.rho");
  // Surface tension and viscosity of the liquids come from the phase that liquidPhase picks, at
  // the stream's own pressure and temperature; flows and densities above are those of the total
  // phase.
  Phase::MassMolarProperties &liquidTop = liquidPhase(*liquidFeed_, name);
  sigmaTop = liquidTop.sigma(liquidFeed_->P, liquidFeed_->T);
  etaLtop = liquidTop.mu(liquidFeed_->P, liquidFeed_->T);
  Phase::MassMolarProperties &liquidBottom = liquidPhase(bottom, name);
  sigmaBtm = liquidBottom.sigma(bottom.P, bottom.T);
  etaLbtm = liquidBottom.mu(bottom.P, bottom.T);
  etaGtop = my_cast<Phase::MassMolarProperties *>(top.Tphase, name)->mu(top.P, top.T);
  etaGbtm = my_cast<Phase::MassMolarProperties *>(gasFeed_->Tphase, name)
                ->mu(gasFeed_->P, gasFeed_->T);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Pressure is linear in the stage index from the top: first = 1.00 bar and step = 0.01 bar put
// stage 3 at 1.03 bar. The feeds keep their own pressures.
void ColumnSection::setPressureProfile(Value first, Value step) {
  static const char *const name = "ColumnSection::setPressureProfile";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  for (int i = 0; i < nStage.value(); ++i)
    stage(i).P = first + static_cast<double>(i) * step;
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Stages without errors keep their state as the start of the next pass. The result tells post
// whether this pass counts as one with a failure.
bool ColumnSection::restartFailedStages() {
  bool restarted = false;
  for (FlashDrumBase *stage : stages_) {
    if (stage->errors.value().empty())
      continue;
    // A separator restarts from its Tavg instead of the temperature its failed solve left; other
    // kinds of stage keep theirs.
    if (const auto *separator = dynamic_cast<const FlashDrumSeparator *>(stage))
      stage->T = separator->Tavg;
    stage->setPristine();
    restarted = true;
  }
  return restarted;
}

void ColumnSection::initializeNonPersistents() {
  MultiStage::initializeNonPersistents();
  bindChildren_("ColumnSection::initializeNonPersistents");
}

void ColumnSection::setup() {
  static const char *const name = "ColumnSection::setup";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  MultiStage::setup();
  bindChildren_(name);
  for (FlashDrumBase *s : stages_) {
    // Set after the binding, since the loop runs over stages_. Each stage becomes an adiabatic
    // flash, the state that post later checks.
    s->option = "PH";
    s->duty.set(0.0, "W");
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
}

// The duty test covers only stages still on "PH", so one switched to another option may exchange
// heat. It runs before the restart below, while failed stages still hold the results of this pass.
void ColumnSection::post(SolutionMode mode, int level) {
  static const char *const name = "ColumnSection::post";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  MultiStage::post(mode, level);
  for (const FlashDrumBase *s : stages_)
    if (s->option.value() == "PH" &&
        std::fabs(s->duty.toDouble("W")) > columnEquations::adiabaticStageDuty)
      setError("non-adiabatic equilibrium stage");
  // A stage that failed in one of the section's own passes would start the
  // next from its failed state (temperatures hundreds of kelvin from its
  // inlets) and fail again, pass after pass, until the column restarted it:
  // the column's passes then wander between failed profiles.
  if (mode == SolutionMode::sequential)
    passesWithFailedStage_ = restartFailedStages() ? passesWithFailedStage_ + 1 : 0;
  VELTA_TRACE_END(name)
}
