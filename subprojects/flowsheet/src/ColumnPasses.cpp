// The column's passes: pressures, the first-pass initialisation and the
// stage specifications before a pass, the profiles and ratings after it,
// the CMO design equations, and the set-up.

#include "SavedState.h"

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

// The first sequential passes run every stage at the CMO vapour fraction;
// from the CMO profile they leave, the passes after them run adiabatic
// stages, the model of the simultaneous solution, to its fixed point. A
// fresh column runs three such passes; if it fails from there, it starts
// again and runs them until the CMO profile stops changing. A column with
// several steady states (RR and BR given, components of very different
// heats of vaporisation) can head from a half-converged CMO profile for a
// steady state that does not exist at its feed and wander; from the
// converged one it reaches the steady state near the CMO flows. Where the
// adiabatic profile lies far from the CMO one (a stripping front that must
// travel), the converged CMO profile is the slower start, so it is not the
// first.
constexpr int minCmoPasses = 3;
constexpr int maxCmoPasses = 50;
// The column's change below which the CMO profile counts as converged: its
// passes shrink it by about half, so a tighter share costs few passes but
// buys nothing that the adiabatic passes keep.
constexpr double cmoConverged = 1e-4;
// Passes in a row whose change falls by less than 1 % after which the CMO
// profile counts as stalled: fewer than the flowsheet's own stalled passes,
// which would end the passes on the CMO profile.
constexpr int cmoStallPasses = 6;
// Passes without a new smallest change after which the CMO passes run
// until their profile stops changing take half the share of each step they
// took, down to the smallest share. Their fixed point can repel the direct
// substitution in a rotating mode: the passes of a 12-stage PR
// Chemical1/Chemical2 column at RR 1 went round the same four profiles for
// all their 50 passes, with and without the step limit, which the
// accelerator's one-way and oscillating modes do not correct. A quarter of
// each step brought them within 2e-3 of their fixed point.
constexpr int cmoCyclingPasses = 8;
constexpr double smallestCmoShare = 1.0 / 16.0;

// The passes' errors after which a new column tries Newton's method before
// its passes converge, in turn. Near the solution Newton's method converges
// in two or three iterations, each about the cost of one or two passes,
// where the passes would need dozens more: a composition front moves one
// stage per section pass. From a profile still too far from the solution
// the trial fails within an iteration or two and the passes go on from the
// state they left, as they would have without it.
constexpr double handoverErrors[] = {1e-2, 1e-4};
// The iterations of one trial, and the share of the largest residual that
// each iteration after the first must go below: near the solution each
// takes off orders of magnitude, far from it the line search creeps.
constexpr int trialIterations = 10;
// The adiabatic passes of a column of an equation of state can come close
// to its solution and then wander off again, in swings that they do not
// leave: once they have come below this change and not come closer again
// in this many passes, Newton's method takes over from their closest
// profile.
constexpr double wanderingPassesError = 1e-4;
constexpr int wanderingPasses = 20;
constexpr double trialShrink = 0.1;
// Newton's method from a CMO profile first carries the composition fronts
// to their adiabatic places, its line search taking a share of each step,
// and then converges: it goes on while its largest residual halves within
// this many iterations (about 25 at most in a 33-stage SRK column), and
// ends where it creeps, as from a profile whose fronts have far to go.
constexpr int cmoTrialPatience = 40;

// The CMO ratios to the feed from the feed's vapour fraction alfa and solid
// fraction beta, the reflux ratio RR and the boil-up ratio BR.
struct Cmo {
  Value Ve, Le, Vs, Ls, BF, DF, gamma;
};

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

// What went wrong, and where it was thrown.
std::string errorReason(const Error &e) {
  std::string reason = e.reason();
  const std::string generic = "Generic Run-Time error: ";
  if (reason.rfind(generic, 0) == 0)
    reason.erase(0, generic.size());
  return reason + " (" + e.thrownBy() + ")";
}

void throwUnsupported(const char *caller, const std::string &tag, const String &option) {
  throw ErrorBrowsing(caller, tag.c_str(), Column::typeName, option.tag().c_str(),
                      option.value().c_str());
}

// A stream given by temperature and pressure on a molar basis, calculated.
// A torn stream keeps its enthalpy through a flash (the cut's assignment
// sets it), so its start writes the enthalpy of the state it was given:
// the passes flash it from that enthalpy.
void calculatePT(Stream &s) {
  s.flashoption = "PT";
  s.flowoption = "Nx";
  s.calculate(0);
  if (!s.cutsource.value().empty())
    s.Tphase->calculateProperties(s.P, s.T, true);
}

// Phase assignment between phases of different types (a vapour phase into
// a liquid stream's): the values of the quantities that both have, so that
// the target keeps its own type and children.
void copyPhaseValues(Object &target, const Object &source) {
  for (const auto &[tag, quantity] : source.quantities()) {
    const auto found = target.quantities().find(tag);
    if (found != target.quantities().end())
      *found->second = *quantity;
  }
}

// A torn stream's start: the temperature and total phase of source, the
// molar flow flow.
void startFrom(Stream &cut, const Stream &source, const Value &flow) {
  cut.T = source.T;
  copyPhaseValues(*cut.Tphase, *source.Tphase);
  cut.Tphase->Q("ndot") = flow;
  calculatePT(cut);
}

Value solidFraction(Stream &feed, const char *caller) {
  return Value(my_cast<FlashBase *>(&feed, caller)->Fraction(solid1, false));
}

} // namespace

// ---------------------------------------------------------------- children

void Column::bindChildren_(const char *caller) {
  auto flash = [&](const char *tag) { return my_cast<FlashDrumBase *>(&child(tag), caller); };
  Parts p;
  p.enrich = my_cast<ColumnSection *>(&child("ENRICH"), caller);
  p.strip = my_cast<ColumnSection *>(&child("STRIP"), caller);
  p.feedFlash = flash("FFLASH");
  p.reboiler = flash("REB");
  p.condenser = flash("COND");
  p.split = my_cast<Divider *>(&child("SPLIT"), caller);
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

void Column::initializeNonPersistents() {
  FlowSheet::initializeNonPersistents();
  bindChildren_("Column::initializeNonPersistents");
  limitPassSteps_();
}

void Column::limitPassSteps_() {
  setMaxRelativeStepChange(0.1);
  parts_.strip->setMaxRelativeStepChange(0.1);
  parts_.enrich->setMaxRelativeStepChange(0.1);
}

void Column::liftPassSteps_() {
  liftMaxRelativeStepChange();
  parts_.strip->liftMaxRelativeStepChange();
  parts_.enrich->liftMaxRelativeStepChange();
}

Stream &Column::cutCopy(Stream *stream, const char *tag, const char *caller) const {
  if (stream == nullptr)
    throw ErrorRunTime(caller, (std::string("no torn stream ") + tag + " in " + fullTag() +
                                ": the column has not been set up")
                                   .c_str());
  return *stream;
}

int Column::sequential() { return std::max(100, 10 * stages_); }

Value Column::stageStep() const {
  return columnDeltaP / static_cast<double>(stages_ - 1);
}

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

void Column::calculateFromStartUp(int level) {
  static const char *const name = "Column::calculate";
  const bool fresh = NITER.value() == -1;
  cmoUntilConverged_ = false;
  hopelessTop_.clear();
  // A start again begins where this calculation did, not where it failed:
  // its quantities, without the failed start's derivatives, and its
  // integers and strings (the streams' flash options, the units' counts).
  // A fresh column is then as it was read or built; a calculated one
  // starts as a new column would.
  const SavedState start(*this);
  const auto startAgain = [&] {
    resetErrors();
    start.restore(*this);
    if (!fresh)
      makeFresh(*this);
  };
  FlowSheet::calculate(level);
  if (!failedAnywhere(*this))
    return;
  if (!fresh) {
    // A calculated column whose specification moved (the next point of a
    // study) can fail from its last profile where its own start-up
    // converges: it is calculated once more as a new column would be.
    VELTA_LOG(verbosity(), -1, name, "Starting again from the start-up of a new column");
    startAgain();
    calculateFromStartUp(level);
    return;
  }
  // A top vapour that the model cannot condense at the column's pressure
  // leaves the column without a steady state from any start: the second
  // start would spend as long again as the first to fail the same way. So
  // does, once its first start has failed, a column whose feed liquid the
  // model splits into two liquids: of ten such water columns with Chemical1
  // or Chemical2, none reached a steady state from a start again, and the
  // two that converged ended, after minutes, on a profile with a liquid that
  // splits. Such a feed alone does not rule a column out: one whose feed
  // liquid splits but whose stage liquids do not converged on its first
  // start.
  const FailureCause cause = explainFailure();
  if (cause == FailureCause::noCondensate) {
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: the condenser liquid has no bubble point at the column's "
              "pressure");
    return;
  }
  if (cause == FailureCause::feedLiquidSplits) {
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: the model splits the feed liquid into two liquids");
    return;
  }
  VELTA_LOG(verbosity(), -1, name,
            "Starting again: passes at the CMO vapour fractions until their profile stops "
            "changing");
  startAgain();
  cmoUntilConverged_ = true;
  FlowSheet::calculate(level);
  if (!failedAnywhere(*this))
    return;
  // The step limit keeps the passes from jumping between far-apart
  // profiles (a reflux of almost pure hydrogen and one of Chemical1 in
  // turn), but some columns reach their steady state only with whole
  // steps: the passes of a subcooled SRK Chemical1/Chemical2 column wander
  // with the limit, and a short hydrogen/Chemical1 column ends a hair short
  // of solved from both limited starts. The last start runs without it,
  // from the state of a column just read from the store: the state of the
  // first start and the phases' and flashes' other state built afresh,
  // not left as the failed start left it (the subcooled SRK column fails
  // from that).
  VELTA_LOG(verbosity(), -1, name,
            "Starting again: passes without their step limit, at the CMO vapour fractions until "
            "their profile stops changing");
  startAgain();
  initializeNonPersistents();
  cmoUntilConverged_ = true;
  newtonFromCmoProfile_ = !earlyNewton_;
  lastStart_ = true;
  const ScopeExit limitAgain([this] {
    limitPassSteps_();
    newtonFromCmoProfile_ = false;
    lastStart_ = false;
  });
  liftPassSteps_();
  FlowSheet::calculate(level);
  if (failedAnywhere(*this))
    explainLastFailure();
}

namespace {

// Thrown from the start of a pass when Newton's method has solved the
// column: the passes end there, on the solved state, with no pass after it.
struct SolvedBeforeThePasses {};
// Thrown from the start of a pass of a column of an equation of state whose
// passes wander: they end there, on their closest profile.
struct PassesWandering {};

} // namespace

void Column::sequentialPrecomputation(int level) {
  // Whole steps, whatever the last start's CMO passes ended with.
  setDamping(0.0);
  handover_ = earlyNewton_ ? 0 : -1;
  const ScopeExit noHandover([this] { handover_ = -1; });
  closestPass_ = ClosestProfile();
  fromClosest_ = false;
  // The handover flag stays for the simultaneous solution that follows.
  const ScopeExit forgetClosest([this] {
    closestPass_.state.reset();
    closestCmo_.state.reset();
  });
  try {
    go(1, level);
  } catch (const SolvedBeforeThePasses &) {
    // A solved column has no recycle left to converge.
    return;
  } catch (const PassesWandering &) {
    // Newton's method goes on from the closest profile.
  }
  handover_ = -1;
  convergeRecycles(level);
}

bool Column::ClosestProfile::record(double passChange, Column &column) {
  if (!change.record(passChange))
    return false;
  state = std::make_unique<SavedState>(column);
  return true;
}

void Column::endWanderingPasses() {
  if (fromClosest_)
    throw PassesWandering();
  const double error = seqErr.value();
  if (!std::isfinite(error))
    return;
  if (closestPass_.record(error, *this))
    return;
  const SmallestChange &closest = closestPass_.change;
  if (closest.passesSince < wanderingPasses || !(closest.value < wanderingPassesError))
    return;
  VELTA_LOG(verbosity(), -1, "Column::calculate",
            "The passes have not come closer than their change of "
                << closest.value << " in " << closest.passesSince
                << " passes: Newton's method from that profile");
  closestPass_.state->restore(*this);
  // The snapshot holds the closest profile's quantities, not the units'
  // other unknowns (a flash's packing fractions), which are where the last
  // pass left them. One pass from the profile makes them its own.
  fromClosest_ = true;
}

void Column::handOverEarly(int level) {
  const double error = seqErr.value();
  const auto at = static_cast<std::size_t>(handover_);
  if (!(error < handoverErrors[at]) || error < FlowSheet::sequentialTolerance())
    return;
  if (newtonSolvesEarly(level))
    throw SolvedBeforeThePasses();
  // The next trial waits for the passes to reach the next error.
  handover_ = -1;
  for (std::size_t next = at + 1; next < std::size(handoverErrors) && handover_ < 0; ++next)
    if (error >= handoverErrors[next])
      handover_ = static_cast<int>(next);
}

bool Column::newtonSolvesEarly(int level) {
  // One Newton iteration at a time: the trial ends as soon as one does not
  // take the largest residual below trialShrink of the last one's, as from
  // a profile too far from the solution, where the line search creeps.
  double last = std::numeric_limits<double>::infinity();
  return newtonTrialSolves_(level, "the passes' profile", "the passes go on", trialIterations,
                            false, [&last](double residual) {
                              if (!(residual < last))
                                return false;
                              last = trialShrink * residual;
                              return true;
                            });
}

bool Column::newtonSolvesFromCmoProfile(int level) {
  double halved = std::numeric_limits<double>::infinity();
  int sinceHalved = 0;
  return newtonTrialSolves_(level, "the CMO profile", "the adiabatic passes go on",
                            FlowSheet::maxIterations(), true, [&](double residual) {
                              if (!std::isfinite(residual))
                                return false;
                              if (residual < 0.5 * halved) {
                                halved = residual;
                                sinceHalved = 0;
                                return true;
                              }
                              return ++sinceHalved < cmoTrialPatience;
                            });
}

bool Column::newtonTrialSolves_(int level, const char *from, const char *otherwise, int most,
                                bool freshCopies, const std::function<bool(double)> &goesOn) {
  const double error = seqErr.value();
  const SavedState profile(*this);
  int iterations = 0;
  bool solved = false;
  try {
    newtonTrial_ = true;
    const ScopeExit trial([this] { newtonTrial_ = false; });
    // The copies as Newton's method from the closest adiabatic profile has
    // them (Column::go).
    if (freshCopies)
      flashTornCopiesAfresh(level);
    for (; iterations < most; ++iterations) {
      go(2, level);
      if (trialLeft_.solved() || !goesOn(trialLeft_.residual))
        break;
    }
    solved = trialLeft_.solved();
  } catch (const Error &) {
    // A unit that fails outright in the trial fails the trial, not the
    // column: the passes go on.
    trialLeft_ = Convergence{std::numeric_limits<double>::quiet_NaN(), -1, 0.0};
  }
  VELTA_LOG(verbosity(), -1, "Column::calculate",
            "Newton's method from " << from << " at error " << error << ": largest residual "
                                    << trialLeft_.residual << " after "
                                    << std::min(iterations + 1, most) << " iterations"
                                    << (solved ? "" : ", back to that profile, ")
                                    << (solved ? "" : otherwise));
  if (solved)
    return true;
  resetErrors();
  profile.restore(*this);
  return false;
}

FlowSheet::Patience Column::newtonPatience() const {
  return lastStart_ ? Patience{} : Patience{40, 0.9};
}

int Column::maxIterations() const {
  return newtonTrial_ ? 1 : FlowSheet::maxIterations();
}

void Column::go(int mode, int level) {
  const ProvisionalErrors provisional;
  // Whatever ends the passes, the sections' own passes converge fully again.
  struct TightSections {
    const Parts &p;
    ~TightSections() {
      for (ColumnSection *s : {p.enrich, p.strip})
        if (s != nullptr)
          s->loosenPasses(0.0);
    }
  } tight{parts_};
  if (mode == 1) {
    passesStarted_ = false;
    passesWithoutCondensate_ = 0;
    setStallingPasses(sequential() / 2);
  }
  if (mode != 2 || newtonTrial_) {
    FlowSheet::go(mode, level);
    return;
  }
  // Passes that converged leave a torn copy's own flash unknowns (its
  // temperature and the packing fractions of its phases) where a flash of
  // an earlier state put them: a vapour copy of a cubic column started
  // Newton's method at a density residual of 5.8 after passes that had
  // converged to 4e-9, and its line search failed at the first iteration.
  // So do the passes handed over from their closest profile: with their
  // copies left as the last pass put them, Newton's method failed on a
  // singular matrix in a 35-stage SRK and a 33-stage PR Chemical1/Chemical2
  // column, which converge from copies flashed afresh. Passes handed over
  // early are left as they are.
  const bool fromClosest = std::exchange(fromClosest_, false);
  if (seqErr.value() < FlowSheet::sequentialTolerance() || fromClosest)
    flashTornCopiesAfresh(level);
  // A Newton iterate can take a unit outside its model's domain where no
  // trial of the line search did (a stage whose enthalpy meets a NaN
  // temperature when the Jacobian is evaluated): the simultaneous solution
  // has failed, for the reason the model gives, and the column goes on as
  // after any failed solution instead of abandoning the whole calculation.
  try {
    FlowSheet::go(mode, level);
  } catch (const Error &e) {
    setError("simultaneous convergence failure; a Newton iterate left the model's domain: " +
             errorReason(e));
  }
}

void Column::flashTornCopiesAfresh(int level) {
  for (const FlowSheet *sheet : {static_cast<const FlowSheet *>(this),
                                 static_cast<const FlowSheet *>(parts_.enrich),
                                 static_cast<const FlowSheet *>(parts_.strip)})
    for (const auto &[tag, cut] : sheet->cuts()) {
      Stream &copy = *cut->in;
      copy.estimate(copy.P, copy.T);
      copy.go(1, level + 1);
    }
}

void Column::loosenSections() {
  // A section converged below this share of the column's last change moves
  // the column's next pass about as far as a fully converged one would:
  // a larger share leaves the column's passes further from their fixed
  // point at their end (more Newton iterations), a smaller one spends the
  // section's passes on precision the column's next pass discards.
  constexpr double shareOfColumnChange = 0.3;
  const double change = seqErr.value();
  const double tolerance =
      passesStarted_ && std::isfinite(change) ? shareOfColumnChange * change : 0.0;
  passesStarted_ = true;
  for (ColumnSection *s : {parts_.enrich, parts_.strip})
    s->loosenPasses(tolerance);
}

// ---------------------------------------------------------------- pre

void Column::pre(int mode, int level) {
  static const char *const name = "Column::pre";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Parts &p = parts_;
  const Value dP = stageStep();
  p.condenser->P = P1;
  p.enrich->setPressureProfile(P1 + consenserDeltaP, dP);
  p.feedFlash->P = P1 + consenserDeltaP + static_cast<double>(feedStage_) * columnDeltaP /
                                             static_cast<double>(stages_ - 1);
  p.strip->setPressureProfile(p.feedFlash->P, dP);
  if (isPristine() && mode == 1) {
    initialize(name);
    cmoStages_ = true;
    cmoPass_ = 0;
    cmoStalls_ = 0;
    lastCmoChange_ = std::numeric_limits<double>::infinity();
    smallestCmo_ = SmallestChange();
    closestCmo_ = ClosestProfile();
    fromClosestCmo_ = false;
  } else if (mode == 1 && cmoStages_) {
    leaveCmoStagesWhenConverged(level);
  } else if (mode == 1 && handover_ >= 0) {
    // After an adiabatic pass: Newton's method from its profile, if it is
    // near enough.
    handOverEarly(level);
  } else if (mode == 1 && !earlyNewton_) {
    endWanderingPasses();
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

  if (condenserOption.value() == "RR")
    p.split->outSplit.at(0) = gamma;
  else if (condenserOption.value() != "DF")
    throwUnsupported(name, tag(), condenserOption);
  if (mode == 1)
    loosenSections();
  specifyStages(mode);
  if (reboilerOption.value() == "QN")
    p.reboiler->duty = QN;
  else if (reboilerOption.value() == "BR")
    p.reboiler->alfa = delta;
  else
    throwUnsupported(name, tag(), reboilerOption);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

double Column::sequentialTolerance() const {
  // A converged CMO profile is no solution of the column: the passes go on
  // with adiabatic stages.
  return cmoStages_ && cmoUntilConverged_ ? 0.0 : FlowSheet::sequentialTolerance();
}

void Column::leaveCmoStagesWhenConverged(int level) {
  const double change = seqErr.value();
  if (std::exchange(fromClosestCmo_, false)) {
    if (newtonSolvesFromCmoProfile(level))
      throw SolvedBeforeThePasses();
    cmoStages_ = false;
    setDamping(0.0);
    return;
  }
  ++cmoPass_;
  cmoStalls_ = change < 0.99 * lastCmoChange_ ? 0 : cmoStalls_ + 1;
  lastCmoChange_ = change;
  if (!smallestCmo_.record(change) && smallestCmo_.passesSince >= cmoCyclingPasses &&
      cmoUntilConverged_ && 1.0 - damping() > smallestCmoShare) {
    setDamping(0.5 + 0.5 * damping());
    smallestCmo_.restartFrom(change);
    VELTA_LOG(verbosity(), -1, "Column::pre",
              "CMO passes cycling: each takes " << 1.0 - damping() << " of its step");
  }
  if (newtonFromCmoProfile_ && std::isfinite(change))
    closestCmo_.record(change, *this);
  if (cmoPass_ < minCmoPasses)
    return;
  if (!cmoUntilConverged_ || change < cmoConverged || cmoStalls_ >= cmoStallPasses ||
      cmoPass_ >= maxCmoPasses || !std::isfinite(change)) {
    if (newtonFromCmoProfile_ && closestCmo_.state) {
      VELTA_LOG(verbosity(), -1, "Column::calculate",
                "The CMO passes end: Newton's method from their closest profile, of change "
                    << closestCmo_.change.value);
      // As from the closest adiabatic profile, one pass makes the units'
      // other unknowns the profile's own.
      closestCmo_.state->restore(*this);
      closestCmo_.state.reset();
      fromClosestCmo_ = true;
      return;
    }
    VELTA_LOG(verbosity(), 2, "Column::pre",
              "Adiabatic stages after " << cmoPass_ << " passes at the CMO vapour fractions");
    cmoStages_ = false;
    setDamping(0.0);
  }
}

void Column::specifyStages(int mode) {
  const bool cmoStages = mode == 1 && cmoStages_;
  const struct {
    ColumnSection *section;
    Value alfa;
  } sections[] = {{parts_.enrich, Ve / (Ve + Le)}, {parts_.strip, Vs / (Vs + Ls)}};
  for (const auto &s : sections)
    for (int j = 0; j < s.section->nStage.value(); ++j) {
      FlashDrumBase &stage = s.section->stage(j);
      if (cmoStages) {
        stage.option = "PA";
        stage.alfa = s.alfa;
      } else {
        stage.option = "PH";
        stage.duty.set(0.0, "W");
      }
    }
}

void Column::initialize(const char *caller) {
  const Parts &p = parts_;
  const Value &feed = p.F->Tphase->Q("ndot");
  // At the top of a case the feed is flashed by the pass after this start,
  // so until then it holds whatever was stored with it.
  if (isRoot())
    p.F->calculate(0);
  p.feedFlash->calculate(0);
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

  const struct {
    Stream *stream;
    Stream *from;
    Value ratio;
  } starts[] = {{p.EF, p.FV, Ve},
                {p.SF, p.FL, Ls},
                {&cutCopy(p.ELbis, "ELbis", caller), p.FL, Ls - 1.0}};
  for (const auto &s : starts) {
    s.stream->assign(*s.from);
    s.stream->Tphase->Q("ndot") = feed * s.ratio;
    calculatePT(*s.stream);
  }
  p.feedFlash->option = "PA";

  // Each stage of a section starts from its own point of a sweep of the
  // feed flash's vapour fraction: richer vapours towards the top.
  const double vfMin = std::min(delta.value(), DF.value());
  const double vfMax = 1.0 - solidFraction(*p.F, caller).value();
  startEnrichment(vfMin, vfMax, caller);
  startStripping(std::min(std::max(delta.value(), DF.value()), 0.99), caller);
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

void Column::sweepFeedFlash(double vf) {
  parts_.feedFlash->alfa.set(Value(vf));
  parts_.feedFlash->calculate(0);
}

void Column::startEnrichment(double vfMin, double vfMax, const char *caller) {
  const Parts &p = parts_;
  const Value &feed = p.F->Tphase->Q("ndot");
  VELTA_LOG(verbosity(), 2, caller, "pseudoVaporFraction = [" << vfMin << " - " << vfMax << "]");
  if (!(vfMax > vfMin))
    throw ErrorRunTime(caller, ("empty pseudo vapor fraction range [" + std::to_string(vfMin) +
                                " - " + std::to_string(vfMax) + "] for the enrichment section")
                                   .c_str());
  sweepFeedFlash(vfMin);
  Stream &Rbis = cutCopy(p.Rbis, "Rbis", caller);
  Rbis.P = P1 + consenserDeltaP;
  startFrom(Rbis, *p.FV, feed * Le);
  for (int i = 1; i < feedStage_; ++i) {
    VELTA_LOG(verbosity(), 2, caller, "Initializing stage " << i << " in the enrichment section");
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
    sweepFeedFlash(static_cast<double>(i) / strippingStages_ * vfMax);
    startFrom(p.strip->gasCutFrom(i), *p.FL, feed * Vs);
  }
  sweepFeedFlash(vfMax);
  Stream &BVbis = cutCopy(p.BVbis, "BVbis", caller);
  BVbis.P = P1 + consenserDeltaP + columnDeltaP;
  startFrom(BVbis, *p.FL, feed * Vs);
}

// ---------------------------------------------------------------- post

void Column::post(int mode, int) {
  static const char *const name = "Column::post";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Parts &p = parts_;
  p.enrich->calculateProperties();
  p.strip->calculateProperties();
  Q1 = p.condenser->duty;
  QN = p.reboiler->duty;
  T[0] = p.condenser->T;
  V[0] = p.DV->Tphase->Q("ndot");
  L[0] = p.DL->Tphase->Q("ndot");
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
  BRs = p.BV->Tphase->Q("ndot") / p.B->Tphase->Q("ndot");
  for (RatingColumn *rating : ratings)
    rating->calculate(0);
  if (mode == 1) {
    endPassesWithoutCondensate();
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
  assign(alfa, p.feedFlash->alfa, "vapor fraction in feed", "Q(\"FFLASH.alfa\")");
  assign(beta, solidFraction(*p.F, name), "solid1 fraction in feed",
         "my_cast<FlashBase *>(&at(\"F\"), CURRENT_FUNCTION)->Fraction(Velta::Utility::PhaseIndex::"
         "solid1)");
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

  if (!p.condenser->errors.value().empty())
    p.condenser->setPristine();
  if (!p.reboiler->errors.value().empty()) {
    VELTA_LOG(verbosity(), 2, name, "Resetting REB");
    p.reboiler->setPristine();
    p.reboiler->T = Value(500.0, "K");
    p.SL->T = Value(500.0, "K");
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
  bindChildren_(name);
  const Parts &p = parts_;
  limitPassSteps_();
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
  bindChildren_(name);
  VELTA_LOG(verbosity(), 2, name, "Making selected outputs visible in GUI");
  for (auto *profile : {&T, &V, &L})
    for (Quantity &q : *profile)
      q.setOutput();
  const std::string &c = condenserOption.value();
  (c == "RR" ? RR : DF).setInput();
  for (Quantity *q : {&Q1, &RR, &DF})
    if (!(q == &RR && c == "RR") && !(q == &DF && c == "DF"))
      q->setOutput();
  const std::string &r = reboilerOption.value();
  (r == "QN" ? QN : BR).setInput();
  for (Quantity *q : {&QN, &BR, &BF})
    if (!(q == &QN && r == "QN") && !(q == &BR && r == "BR"))
      q->setOutput();
  p.reboiler->option = r == "QN" ? "DH" : "DA";
  BRs.setOutput();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
