// The column's passes: pressures, the first-pass initialisation and the
// stage specifications before a pass, the profiles and ratings after it,
// the CMO design equations, and the set-up. What the start-up decides
// before each pass is in ColumnStartUp.cpp.

#include "ColumnStartRun.h"

#include "velta/core/MyCast.h"
#include "velta/core/ScopeExit.h"
#include "velta/flowsheet/Column.h"
#include "velta/flowsheet/ColumnSection.h"
#include "velta/flowsheet/RatingColumn.h"
#include "velta/phases/Mass.h"
#include "velta/streams/FlashBase.h"
#include "velta/streams/Stream.h"
#include "velta/units/Divider.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Velta::Utility::PhaseIndex;
using Velta::Utility::ScalingMode;

namespace {

const int solid1 = static_cast<int>(PhaseIndex::solid1);

// The CMO ratios to the feed from the feed's vapour fraction alfa and solid
// fraction beta, the reflux ratio RR and the boil-up ratio BR.
struct Cmo {
  // cmo() fills these by position, so their order must match its return list. gamma is the one
  // that is not a ratio to the feed: it is the share RR / (1 + RR) of the condensate.
  Value Ve, Le, Vs, Ls, BF, DF, gamma;
};

// Worked example with RR = 2, BR = 1, alfa = 0.5, beta = 0: sum = 4, Ve = 1.125, Le = 0.75, Vs =
// 0.625, Ls = 1.25, BF = 0.625, DF = 0.375, gamma = 2/3. The balances close: Ve - Le = DF, Ls - Vs
// = BF, Ve - Vs = alfa and BF + DF = 1. The formulas are written out again as text in
// makeUserEquations, so a change here must be made there too.
Cmo cmo(const Value &RR, const Value &BR, const Value &alfa, const Value &beta) {
  const Value &One = dimensionlessOne;
  const Value sum = RR + BR + One;
  return {(alfa * (RR + One) + (One - beta) * BR * RR + (One - beta) * BR) / sum,
          ((One - beta) * BR * RR + alfa * RR) / sum,
          -((beta - One) * BR * RR + (beta - One) * BR + alfa * BR) / sum,
          -(((beta - One) * BR - One) * RR + alfa * (BR + One) - BR - One) / sum,
          -(-RR - beta * BR + alfa - One) / sum,
          ((One - beta) * BR + alfa) / sum,
          RR / (One + RR)};
}

void throwUnsupported(const char *caller, const std::string &tag, const String &option) {
  throw ErrorBrowsing(caller, tag.c_str(), Column::typeName, option.tag().c_str(),
                      option.value().c_str());
}

// Phase assignment between phases of different types (a vapour phase into
// a liquid stream's): the values of the quantities that both have, so that
// the target keeps its own type and children.
void copyPhaseValues(Object &target, const Object &source) {
  // Matching is by tag: a quantity that only the source has is skipped, and one that only the
  // target has keeps its old value.
  for (const auto &[tag, quantity] : source.quantities()) {
    const auto found = target.quantities().find(tag);
    if (found != target.quantities().end())
      *found->second = *quantity;
  }
}

// A torn stream's start: the temperature and total phase of source, the
// molar flow flow.
void startFrom(Stream &cut, const Stream &source, const Value &flow) {
  // The pressure is not taken from source: the final flash runs at the P that cut already has, so
  // a caller that needs another pressure must set it before the call.
  cut.T = source.T;
  copyPhaseValues(*cut.Tphase, *source.Tphase);
  // Set after the copy, which could otherwise replace it with the source's own flow.
  cut.Tphase->Q("ndot") = flow;
  columnpasses::calculatePT(cut);
}

Value solidFraction(Stream &feed, const char *caller) {
  return Value(my_cast<FlashBase *>(&feed, caller)->Fraction(solid1, false));
}

} // namespace

void columnpasses::calculatePT(Stream &s) {
  // Both options stay on the stream after this call, so a later calculate() is again a PT flash
  // unless someone changes them.
  s.flashoption = "PT";
  s.flowoption = "Nx";
  s.calculate(0);
  // A torn stream keeps its enthalpy through a flash (the cut's assignment
  // sets it), so its start writes the enthalpy of the state it was given:
  // the passes flash it from that enthalpy.
  if (!s.cutsource.value().empty())
    s.Tphase->calculateProperties(s.P, s.T, true);
}

// ---------------------------------------------------------------- children

void Column::bindChildren_(const char *caller) {
  auto flash = [&](const char *tag) { return my_cast<FlashDrumBase *>(&child(tag), caller); };
  // Filled as a local and stored in one assignment, so a lookup that throws leaves the earlier
  // parts_ in place.
  Parts p;
  p.enrich = my_cast<ColumnSection *>(&child("ENRICH"), caller);
  p.strip = my_cast<ColumnSection *>(&child("STRIP"), caller);
  p.feedFlash = flash("FFLASH");
  p.reboiler = flash("REB");
  p.condenser = flash("COND");
  p.split = my_cast<Divider *>(&child("SPLIT"), caller);
  // A row marked torn may be absent without an error here. The error comes later, from cutCopy,
  // when a start needs the copy.
  const struct {
    Stream *Parts::*member;
    const char *tag;
    bool torn;
  } streams[] = {{&Parts::F, "F", false},        {&Parts::FV, "FV", false},
                 {&Parts::FL, "FL", false},      {&Parts::EF, "EF", false},
                 {&Parts::SF, "SF", false},      {&Parts::D, "D", false},
                 {&Parts::DV, "DV", false},
                 {&Parts::DL, "DL", false},      {&Parts::BV, "BV", false},
                 {&Parts::B, "B", false},        {&Parts::SL, "SL", false},
                 {&Parts::ELbis, "ELbis", true}, {&Parts::BVbis, "BVbis", true},
                 {&Parts::Rbis, "Rbis", true}};
  // The torn streams' copies exist only once the column is set up.
  for (const auto &s : streams)
    if (!s.torn || hasChild(s.tag))
      p.*s.member = my_cast<Stream *>(&child(s.tag), caller);
  parts_ = p;
  // The column tests its profile itself, once converged
  // (checkLiquidsStable, checkStagesEquilibrium), its torn copies included.
  testFlashesEachSolve(false);
}

// The pointers in parts_ are looked up again here, and before the step limits are set, because
// limitPassSteps_ reaches the sections through them.
void Column::initializeNonPersistents() {
  FlowSheet::initializeNonPersistents();
  bindChildren_("Column::initializeNonPersistents");
  limitPassSteps_();
}

// Puts one limit on the column and both its sections. liftPassSteps_ must undo it for the same
// three objects, so the two methods change together.
void Column::limitPassSteps_() {
  setMaxRelativeStepChange(tuning_.passStepLimit);
  parts_.strip->setMaxRelativeStepChange(tuning_.passStepLimit);
  parts_.enrich->setMaxRelativeStepChange(tuning_.passStepLimit);
}

void Column::liftPassSteps_() {
  liftMaxRelativeStepChange();
  parts_.strip->liftMaxRelativeStepChange();
  parts_.enrich->liftMaxRelativeStepChange();
}

// Turns a pointer from parts_ into a reference, with an error that names the column if set-up has
// not yet made the copy. The tag serves only the message.
Stream &Column::cutCopy(Stream *stream, const char *tag, const char *caller) const {
  if (stream == nullptr)
    throw ErrorRunTime(caller, (std::string("no torn stream ") + tag + " in " + fullTag() +
                                ": the column has not been set up")
                                   .c_str());
  return *stream;
}

int Column::sequential() { return columnPassLimit(tuning_, stages_); }

// A column of stages_ stages has stages_ - 1 steps between them: 11 stages and a columnDeltaP of
// 1000 Pa give 100 Pa a step. The count must therefore be above 1.
Value Column::stageStep() const {
  return columnDeltaP / static_cast<double>(stages_ - 1);
}

// Accepts the same option values that pre() can handle, so a new option has to be added in both
// places. Of the two ratios only a specified one is tested for its sign, since the other is a
// result.
void Column::checkOptions(const char *caller) const {
  const std::string &c = condenserOption.value();
  if (c != "RR" && c != "DF")
    throwUnsupported(caller, tag(), condenserOption);
  const std::string &r = reboilerOption.value();
  if (r != "QN" && r != "BR")
    throwUnsupported(caller, tag(), reboilerOption);
  // A negative reflux or boil-up ratio has no column to calculate.
  for (const Quantity *ratio : {c == "RR" ? &RR : nullptr, r == "BR" ? &BR : nullptr})
    if (ratio && ratio->value() < 0.0) {
      std::ostringstream text;
      text << ratio->tag() << " = " << ratio->value() << " of column " << tag()
           << " is negative: a reflux or boil-up ratio must be 0 or more";
      throw ErrorRunTime(caller, text.str().c_str());
    }
}

void Column::loosenSections() {
  StartRun &r = run();
  // The sections may stop at a share of the column's last change: a share of 0.1 and a change of
  // 0.01 give a tolerance of 0.001. On the first call of a run there is no change of this run to
  // go by, and a change that is not finite says nothing, so both give 0.
  const double change = seqErr.value();
  const double tolerance =
      r.passesStarted && std::isfinite(change) ? tuning_.sectionShareOfColumnChange * change : 0.0;
  // Set only after the tolerance is worked out, because that line tests whether this is the first
  // call.
  r.passesStarted = true;
  const int passes = r.cmoStages ? tuning_.sectionPassesAtCmo : 0;
  // While the passes carry a failed stage's liquid that splits near a
  // steady state, the sections stop re-solving that stage pass after pass.
  const int failing = r.carriesFailedStageSplit() ? tuning_.sectionFailedStagePasses : 0;
  for (ColumnSection *s : {parts_.enrich, parts_.strip})
    s->loosenPasses(tolerance, passes, failing);
}

// ---------------------------------------------------------------- pre

void Column::setPressures() {
  // With P1 = 1.0 bar, consenserDeltaP = 0.1 bar, columnDeltaP = 0.9 bar, 10 stages and feedStage_
  // = 4, the step is 0.1 bar: the enrichment section starts at 1.1 bar, and the feed flash and the
  // stripping section at 1.1 + 4 * 0.1 = 1.5 bar.
  const Parts &p = parts_;
  const Value dP = stageStep();
  p.condenser->P = P1;
  p.enrich->setPressureProfile(P1 + consenserDeltaP, dP);
  p.feedFlash->P = P1 + consenserDeltaP + static_cast<double>(feedStage_) * columnDeltaP /
                                             static_cast<double>(stages_ - 1);
  p.strip->setPressureProfile(p.feedFlash->P, dP);
}

// The order matters: the flashes in initialize() need the pressures, and the specifications
// further down read the ratios that initialize() sets on a pristine column. Later passes use the
// ratios as the design equations left them.
void Column::pre(SolutionMode mode, int) {
  static const char *const name = "Column::pre";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Parts &p = parts_;
  setPressures();
  if (isPristine() && mode == SolutionMode::sequential) {
    initialize(name);
    run().beginCmoPasses();
  }
  VELTA_LOG(verbosity(), 2, name, "Ve = " << Ve);
  VELTA_LOG(verbosity(), 2, name, "Le = " << Le);
  VELTA_LOG(verbosity(), 2, name, "Vs = " << Vs);
  VELTA_LOG(verbosity(), 2, name, "Ls = " << Ls);
  VELTA_LOG(verbosity(), 2, name, "BF  = " << BF);
  VELTA_LOG(verbosity(), 2, name, "DF  = " << DF);
  VELTA_LOG(verbosity(), 2, name, "alfa = " << alfa);
  VELTA_LOG(verbosity(), 2, name, "beta = " << beta);
  VELTA_LOG(verbosity(), 2, name, "gamma = " << gamma);
  VELTA_LOG(verbosity(), 2, name, "delta = " << delta);

  // gamma goes to the divider's first outlet, 2/3 of the condensate at RR = 2. Under DF the split
  // is left untouched here.
  if (condenserOption.value() == "RR")
    p.split->outSplit.at(0) = gamma;
  else if (condenserOption.value() != "DF")
    throwUnsupported(name, tag(), condenserOption);
  // Has to follow the start above, since it reads whether the run is in its CMO passes.
  if (mode == SolutionMode::sequential)
    loosenSections();
  specifyStages(mode);
  // Sets the quantity that matches the flash option chosen in setup(): the duty for DH, the vapour
  // fraction for DA. delta = Vs / Ls is the share of the stripping liquid that boils up, 0.625 /
  // 1.25 = 0.5 in the example at cmo().
  if (reboilerOption.value() == "QN")
    p.reboiler->duty = QN;
  else if (reboilerOption.value() == "BR")
    p.reboiler->alfa = delta;
  else
    throwUnsupported(name, tag(), reboilerOption);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// In the CMO passes each stage is flashed at a fixed vapour fraction, so the flows keep to the
// constant overflow ratios while temperatures and compositions settle. Otherwise the stages are
// adiabatic, and the flows follow from the enthalpy balances.
void Column::specifyStages(SolutionMode mode) {
  const bool cmoStages = mode == SolutionMode::sequential && run().cmoStages;
  const struct {
    ColumnSection *section;
    // The vapour's share of what leaves a stage: 1.125 / 1.875 = 0.6 in the enrichment section and
    // 0.625 / 1.875 = 1/3 in the stripping section, for the example at cmo().
    Value alfa;
  } sections[] = {{parts_.enrich, Ve / (Ve + Le)}, {parts_.strip, Vs / (Vs + Ls)}};
  for (const auto &s : sections)
    for (int j = 0; j < s.section->nStage.value(); ++j) {
      FlashDrumBase &stage = s.section->stage(j);
      if (cmoStages) {
        stage.option = "PA";
        stage.alfa = s.alfa;
      } else {
        // Written before every such pass, so that stages coming out of the CMO passes drop their
        // fixed vapour fraction.
        stage.option = "PH";
        stage.duty.set(0.0, "W");
      }
    }
}

// Builds the first pass's starting point in a fixed order: flash the feed, derive the CMO ratios,
// start the streams around the feed, sweep the feed flash to start the stages, and bring the feed
// flash back to the feed's state.
void Column::initialize(const char *caller) {
  const Parts &p = parts_;
  // A reference, so it follows the flow if the flash of F below changes it.
  const Value &feed = p.F->Tphase->Q("ndot");
  // At the top of a case the feed is flashed by the pass after this start,
  // so until then it holds whatever was stored with it.
  if (isRoot())
    p.F->calculate(0);
  p.feedFlash->calculate(0);
  // Taken now because the sweeps below overwrite the feed flash's vapour fraction.
  alfa = p.feedFlash->alfa;
  beta = solidFraction(*p.F, caller);
  const Cmo c = cmo(RR, BR, alfa, beta);
  Ve = c.Ve;
  Le = c.Le;
  Vs = c.Vs;
  Ls = c.Ls;
  BF = c.BF;
  DF = c.DF;
  gamma = c.gamma;
  delta = Vs / Ls;
  p.enrich->incrementCalculations();
  p.strip->incrementCalculations();

  // These streams copy the feed flash's outlets at the feed's own state, so they must be started
  // before the sweeps change FV and FL.
  const struct {
    Stream *stream;
    Stream *from;
    Value ratio;
  } starts[] = {{p.EF, p.FV, Ve},
                {p.SF, p.FL, Ls},
                {&cutCopy(p.ELbis, "ELbis", caller), p.FL, Ls - 1.0}};
  for (const auto &s : starts) {
    s.stream->assign(*s.from);
    // Only the flow differs from the copied state: a feed of 100 mol/s and Ve = 1.125 start EF at
    // 112.5 mol/s.
    s.stream->Tphase->Q("ndot") = feed * s.ratio;
    columnpasses::calculatePT(*s.stream);
  }
  // sweepFeedFlash sets the vapour fraction, which the flash obeys only under this option.
  p.feedFlash->option = "PA";

  // Each stage of a section starts from its own point of a sweep of the
  // feed flash's vapour fraction: richer vapours towards the top.
  const double vfMin = std::min(delta.value(), DF.value());
  // The solid cannot evaporate in the sweep, so its fraction caps the range. With delta = 0.5, DF
  // = 0.375 and no solid, the enrichment sweep runs from 0.375 to 1 and the stripping sweep ends
  // at 0.5, or at the cap if that is lower.
  const double vfMax = 1.0 - solidFraction(*p.F, caller).value();
  startEnrichment(vfMin, vfMax, caller);
  startStripping(
      std::min(std::max(delta.value(), DF.value()), columnEquations::strippingSweepCap), caller);
  // The sweep leaves the feed flash far from the feed's state; the adiabatic
  // flash starts again from the feed temperature, as a PH flash of a deeply
  // subcooled feed cannot find its way back from a two-phase point.
  p.feedFlash->option = "PT";
  p.feedFlash->T = p.F->T;
  p.feedFlash->calculate(0);
  p.feedFlash->option = "PH";
  p.feedFlash->duty.set(0.0, "W");
  p.feedFlash->calculate(0);
}

// Needs the feed flash on option PA. Each call replaces the contents of FV and FL, so a caller
// must copy what it wants from them before the next call.
void Column::sweepFeedFlash(double vf) {
  parts_.feedFlash->alfa.set(Value(vf));
  parts_.feedFlash->calculate(0);
}

void Column::startEnrichment(double vfMin, double vfMax, const char *caller) {
  const Parts &p = parts_;
  const Value &feed = p.F->Tphase->Q("ndot");
  VELTA_LOG(verbosity(), 2, caller, "pseudoVaporFraction = [" << vfMin << " - " << vfMax << "]");
  // Written as a negation so that a NaN bound is rejected as well as an empty range.
  if (!(vfMax > vfMin))
    throw ErrorRunTime(caller, ("empty pseudo vapor fraction range [" + std::to_string(vfMin) +
                                " - " + std::to_string(vfMax) + "] for the enrichment section")
                                   .c_str());
  // The reflux copy takes the vapour at the low end of the sweep, as it stands for condensed
  // overhead vapour.
  sweepFeedFlash(vfMin);
  Stream &Rbis = cutCopy(p.Rbis, "Rbis", caller);
  // Must precede startFrom, which flashes at the pressure already in the stream.
  Rbis.P = P1 + consenserDeltaP;
  startFrom(Rbis, *p.FV, feed * Le);
  // Starts at 1 because feedStage_ stages have feedStage_ - 1 gas streams between them.
  for (int i = 1; i < feedStage_; ++i) {
    VELTA_LOG(verbosity(), 2, caller, "Initializing stage " << i << " in the enrichment section");
    // With feedStage_ = 5 and a range of 0.375 to 1, the points are 0.5, 0.625, 0.75 and 0.875;
    // vfMax itself is not reached. The cast comes before the division, which would otherwise be an
    // integer one and give 0.
    sweepFeedFlash(static_cast<double>(i) / feedStage_ * (vfMax - vfMin) + vfMin);
    startFrom(p.enrich->gasCutFrom(i), *p.FV, feed * Ve);
  }
}

void Column::startStripping(double vfMax, const char *caller) {
  const Parts &p = parts_;
  const Value &feed = p.F->Tphase->Q("ndot");
  VELTA_LOG(verbosity(), 2, caller, "pseudoVaporFraction = [" << 0 << " - " << vfMax << "]");
  if (!(vfMax > 0.0))
    throw ErrorRunTime(caller, ("empty pseudo vapor fraction range [0 - " +
                                std::to_string(vfMax) + "] for the stripping section")
                                   .c_str());
  for (int i = 1; i < strippingStages_; ++i) {
    VELTA_LOG(verbosity(), 2, caller, "Initializing stage " << i << " in the stripping section");
    // With strippingStages_ = 5 and vfMax = 0.5 the points are 0.1, 0.2, 0.3 and 0.4. The end
    // point 0.5 is left for the boil-up copy after the loop.
    sweepFeedFlash(static_cast<double>(i) / strippingStages_ * vfMax);
    // The gas takes its composition from the sweep's liquid, which loses light components as the
    // vapour fraction grows towards the bottom. Copying by tag is what lets a liquid phase start a
    // gas stream.
    startFrom(p.strip->gasCutFrom(i), *p.FL, feed * Vs);
  }
  sweepFeedFlash(vfMax);
  Stream &BVbis = cutCopy(p.BVbis, "BVbis", caller);
  // The pressure at the foot of the column, the full columnDeltaP below the top stage.
  BVbis.P = P1 + consenserDeltaP + columnDeltaP;
  startFrom(BVbis, *p.FL, feed * Vs);
}

// ---------------------------------------------------------------- post

void Column::post(SolutionMode mode, int) {
  static const char *const name = "Column::post";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Parts &p = parts_;
  p.enrich->calculateProperties();
  p.strip->calculateProperties();
  // Both duties are read back whatever the options: a specified QN returns from the reboiler,
  // while under BR it is a result.
  Q1 = p.condenser->duty;
  QN = p.reboiler->duty;
  T[0] = p.condenser->T;
  V[0] = p.DV->Tphase->Q("ndot");
  L[0] = p.DL->Tphase->Q("ndot");
  // Profile index 0 is the condenser, then come the enrichment stages, the stripping stages and
  // the reboiler. With feedStage_ = 4 and strippingStages_ = 6 these are 0, 1 to 4, 5 to 10 and
  // 11, so the profiles need stages_ + 2 entries.
  const struct {
    ColumnSection *section;
    int count, offset;
  } sections[] = {{p.enrich, feedStage_, 1}, {p.strip, strippingStages_, feedStage_ + 1}};
  for (const auto &s : sections)
    for (int i = 0; i < s.count; ++i) {
      const auto k = static_cast<std::size_t>(s.offset + i);
      T[k] = s.section->stage(i).T;
      V[k] = s.section->gasFrom(i).Tphase->Q("ndot");
      L[k] = s.section->liquidFrom(i).Tphase->Q("ndot");
    }
  const auto last = static_cast<std::size_t>(stages_ + 1);
  T[last] = p.reboiler->T;
  V[last] = p.BV->Tphase->Q("ndot");
  L[last] = p.B->Tphase->Q("ndot");
  // The boil-up ratio that the calculated flows give, kept apart from BR, which may be the
  // specified input.
  BRs = p.BV->Tphase->Q("ndot") / p.B->Tphase->Q("ndot");
  for (RatingColumn *rating : ratings)
    rating->calculate(0);
  if (mode == SolutionMode::sequential) {
    endPassesWithoutCondensate();
    endPassesWithSplitLiquids();
    ++sequentialPasses_;
  }
  incrementCalculations();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- equations

void Column::makeUserEquations(Position &position) {
  static const char *const name = "Column::makeUserEquations";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Parts &p = parts_;
  const Value &One = dimensionlessOne;
  auto assign = [&](Quantity &lhs, const Value &rhs, const std::string &tag,
                    const std::string &text) {
    makeAssignment(position, &lhs, rhs, tag, text, 0, ScalingMode::noscaling, 0.0, 1.0, One);
  };
  // alfa and beta come first because the ratios below are built from them.
  assign(alfa, p.feedFlash->alfa, "vapor fraction in feed", "Q(\"FFLASH.alfa\")");
  assign(beta, solidFraction(*p.F, name), "solid1 fraction in feed",
         "my_cast<FlashBase *>(&at(\"F\"), CURRENT_FUNCTION)->Fraction(Velta::Utility::PhaseIndex::"
         "solid1)");
  // Each text below spells out the matching expression in cmo() and has to be kept in step with
  // it.
  const Cmo c = cmo(RR, BR, alfa, beta);
  assign(Ve, c.Ve, Ve.description(),
         "(alfa * (RR + One) + (One - beta) * BR * RR + (One - beta) * BR) / (RR + BR + One)");
  assign(Le, c.Le, Le.description(), "((One - beta) * BR * RR + alfa * RR) / (RR + BR + One)");
  assign(Vs, c.Vs, Vs.description(),
         "-((beta - One) * BR * RR + (beta - One) * BR + alfa * BR) / (RR + BR + One)");
  assign(Ls, c.Ls,
         "Ratio of Liquid in Stripping section according to CMO hypothesis to feedStage",
         "-(((beta - One) * BR - One) * RR + alfa * (BR + One) - BR - One) / (RR + BR + One)");
  assign(BF, c.BF, BF.description(), "-(-RR - beta * BR + alfa - One) / (RR + BR + One)");
  assign(DF, c.DF, DF.description(), "((One - beta) * BR + alfa) / (RR + BR + One)");
  assign(gamma, c.gamma, gamma.description(), "RR / (One + RR)");
  assign(delta, Vs / Ls, delta.description(), "Vs / Ls");

  // A unit whose last calculation left errors is made pristine again, so that its failed state is
  // not taken for a result.
  if (!p.condenser->errors.value().empty())
    p.condenser->setPristine();
  if (!p.reboiler->errors.value().empty()) {
    VELTA_LOG(verbosity(), 2, name, "Resetting REB");
    p.reboiler->setPristine();
    // The reboiler and the liquid that feeds it both go back to the restart temperature, so the
    // two agree when the reboiler is next calculated.
    p.reboiler->T = Value(columnEquations::reboilerRestartTemperature, "K");
    p.SL->T = Value(columnEquations::reboilerRestartTemperature, "K");
  }
  p.enrich->restartFailedStages();
  p.strip->restartFailedStages();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- set-up

void Column::setup() {
  static const char *const name = "Column::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // Only options that the passes can calculate: a case that set-up accepts
  // must not fail at every calculation.
  checkOptions(name);
  VELTA_LOG(verbosity(), 2, name, "Calling flowsheet::setup to initialize any subflowsheet");
  FlowSheet::setup();
  // This first binding serves the option settings below. The torn copies may not exist yet, so a
  // second one follows the cuts.
  bindChildren_(name);
  const Parts &p = parts_;
  limitPassSteps_();
  // A vapour fraction of 0 at given pressure puts the condenser at the bubble point: a total
  // condenser.
  p.condenser->option = "PA";
  p.condenser->alfa.set(Value(0.0));
  p.feedFlash->option = "PH";
  p.feedFlash->duty.set(0.0, "W");
  p.reboiler->deltaP.set(0.0, "Pa");
  VELTA_LOG(verbosity(), 2, name, "Defining cut streams");
  if (isDag()) {
    restoreCuts();
  } else {
    for (const char *cut : {"EL", "BV", "R"})
      addCut(cut);
  }
  // Picks up the copies that the cuts have just made; without it cutCopy would find no torn stream
  // at the first start.
  bindChildren_(name);
  VELTA_LOG(verbosity(), 2, name, "Making selected outputs visible in GUI");
  for (auto *profile : {&T, &V, &L})
    for (Quantity &q : *profile)
      q.setOutput();
  const std::string &c = condenserOption.value();
  (c == "RR" ? RR : DF).setInput();
  // Whatever is not the chosen specification becomes an output: with RR as input, Q1 and DF are
  // outputs.
  for (Quantity *q : {&Q1, &RR, &DF})
    if (!(q == &RR && c == "RR") && !(q == &DF && c == "DF"))
      q->setOutput();
  const std::string &r = reboilerOption.value();
  (r == "QN" ? QN : BR).setInput();
  // BF is an output under both options, since neither of them specifies it.
  for (Quantity *q : {&QN, &BR, &BF})
    if (!(q == &QN && r == "QN") && !(q == &BR && r == "BR"))
      q->setOutput();
  // Pairs with pre(), which supplies the duty under QN and the vapour fraction delta under BR.
  p.reboiler->option = r == "QN" ? "DH" : "DA";
  BRs.setOutput();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
