// The column's start-up (ColumnStrategy.h): its starts in turn, each run
// by runStart, and the decision before each of its passes (beforePass).

#include "ColumnStartRun.h"

#include "velta/core/ScopeExit.h"
#include "velta/flowsheet/ColumnProfile.h"
#include "velta/flowsheet/ColumnSection.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

const ColumnStart columnStarts[3] = {
    // log, profile, cmoUntilConverged, stepLimit, rebuildNonPersistents,
    // newtonFromCmoProfile, gated
    {"", true, false, true, false, false, false},
    // A column with several steady states (RR and BR given, components of
    // very different heats of vaporisation) can head from a half-converged
    // CMO profile for one that does not exist at its feed and wander; from
    // the converged one it reaches the steady state near the CMO flows.
    // Replay: column_sweep.py --seed 2027 --only 33 (an ideal column that
    // converges on this start; with the first start alone it fails).
    {"passes at the CMO vapour fractions until their profile stops changing", false, true, true,
     false, false, true},
    // Some columns reach their steady state only with whole steps: the
    // passes of a subcooled SRK Chemical1/Chemical2 column wander with the
    // limit, and a short hydrogen/Chemical1 column ends a hair short of
    // solved from both limited starts. From the state of a column just read
    // from the store: the subcooled SRK column fails from the state the
    // failed start left. Newton's method from the closest CMO profile: the
    // adiabatic passes can move a composition front away from where the CMO
    // profile had it and bring it back only at the pace of the column's
    // tiny component imbalance (one stage in 1500 section passes in a
    // 33-stage SRK Chemical1/Chemical2 column). No column of the sweeps
    // needs it now that the first start has the stage profile (without it,
    // the 131 columns that take the passes keep their classes): it stays for
    // the columns whose stage profile cannot be had, as that 33-stage column
    // without it (CubicColumnLibrary.LongColumnAtItsBubblePointConvergesOnItsLastStart).
    {"passes without their step limit, at the CMO vapour fractions until their profile stops "
     "changing",
     false, true, false, true, true, false},
};

namespace {

// What went wrong, and where it was thrown.
std::string errorReason(const Error &e) {
  std::string reason = e.reason();
  const std::string generic = "Generic Run-Time error: ";
  if (reason.rfind(generic, 0) == 0)
    reason.erase(0, generic.size());
  return reason + " (" + e.thrownBy() + ")";
}

} // namespace

// ---------------------------------------------------------------- the starts

void Column::calculate(int level) {
  // The diagnosis of a first start that failed is cleared by the second
  // start: an error is logged only if it is still there at the report.
  const ProvisionalErrors provisional;
  calculateFromStartUp(level);
  if (!failedAnywhere(*this))
    checkLiquidsStable();
  if (!failedAnywhere(*this))
    checkStagesEquilibrium();
  reportProductRatios();
}

void Column::calculateFromStartUp(int level) {
  static const char *const name = "Column::calculate";
  if (NITER.value() != -1) {
    // A calculated column whose specification moved (the next point of a
    // study) can fail from its last profile where its own start-up
    // converges: it is calculated once more as a new column would be.
    const SavedState last(*this);
    go(SolutionMode::simultaneous, level);
    if (isRoot()) {
      checkBalance();
      checkDesign();
    }
    if (!failedAnywhere(*this))
      return;
    VELTA_LOG(verbosity(), -1, name, "Starting again from the start-up of a new column");
    resetErrors();
    last.restore(*this);
    makeFresh(*this);
  }
  // A start again begins where the first did, not where it failed: the
  // quantities of the new column, without the failed start's derivatives,
  // and its integers and strings (the streams' flash options, the units'
  // counts).
  const SavedState fresh(*this);
  // The failed starts whose Newton's method stalled on a liquid to which
  // the model gives a negative heat capacity.
  int heatCapacityStalls = 0;
  for (const ColumnStart &start : columnStarts) {
    if (&start != std::begin(columnStarts)) {
      // An ungated start follows whatever the failure's cause, but for a
      // liquid's heat capacity that the model makes negative.
      FailureCause cause = FailureCause::unknown;
      if (start.gated)
        cause = explainFailure();
      else if (reportNegativeHeatCapacity_())
        cause = FailureCause::negativeHeatCapacity;
      if (cause == FailureCause::negativeHeatCapacity)
        ++heatCapacityStalls;
      if (!startsAgain(cause, heatCapacityStalls))
        return;
      VELTA_LOG(verbosity(), -1, name, "Starting again: " << start.log);
      resetErrors();
      fresh.restore(*this);
    }
    const FailureCause found = runStart(start, level);
    if (found != FailureCause::unknown) {
      logNotStartingAgain_(found);
      return;
    }
    if (!failedAnywhere(*this))
      return;
  }
  explainFailure();
}

bool Column::startsAgain(FailureCause cause, int heatCapacityStalls) {
  // A top vapour that the model cannot condense at the column's pressure
  // leaves the column without a steady state from any start: the next start
  // would spend as long again as the first to fail the same way (where the
  // passes found it, the start ended there: runStart). So does, once its
  // first start has failed, a column whose feed liquid the model splits
  // into two liquids: of ten such water columns with Chemical1 or
  // Chemical2, none reached a steady state from a start again, and the two
  // that converged ended, after minutes, on a profile with a liquid that
  // splits. Such a feed alone does not rule a column out: one whose feed
  // liquid splits but whose stage liquids do not converged on its first
  // start. A stage liquid that splits in the state a failed start left
  // says nothing of the steady state: only the passes' evidence ends the
  // starts on it (runStart). Nor does one start that stalled on the
  // temperature of a liquid to which the model gives a negative heat
  // capacity: a column whose first start stalled there converged on its
  // second. Two starts that stalled there end them
  // (ColumnTuning::negativeHeatCapacityEnds).
  const bool final = cause == FailureCause::noCondensate ||
                     cause == FailureCause::feedLiquidSplits ||
                     (cause == FailureCause::negativeHeatCapacity &&
                      tuning_.negativeHeatCapacityEnds && heatCapacityStalls >= 2);
  if (!final)
    return true;
  logNotStartingAgain_(cause);
  return false;
}

void Column::logNotStartingAgain_(FailureCause cause) {
  static const char *const name = "Column::calculate";
  switch (cause) {
  case FailureCause::noCondensate:
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: the condenser liquid has no bubble point at the column's "
              "pressure");
    break;
  case FailureCause::feedLiquidSplits:
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: the model splits the feed liquid into two liquids");
    break;
  case FailureCause::profileLiquidSplits:
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: the model splits a liquid of the column's vapour-liquid "
              "profile into two liquids");
    break;
  case FailureCause::negativeHeatCapacity:
    VELTA_LOG(verbosity(), -1, name,
              "Not starting again: Newton's method of two starts stalled on the temperature of a "
              "liquid to which the model gives a negative heat capacity");
    break;
  case FailureCause::unknown:
    break;
  }
}

Column::FailureCause Column::runStart(const ColumnStart &start, int level) {
  run_ = std::make_unique<StartRun>(start);
  const ScopeExit ended([this] {
    run_.reset();
    limitPassSteps_();
  });
  if (start.rebuildNonPersistents)
    initializeNonPersistents();
  if (!start.stepLimit)
    liftPassSteps_();
  VELTA_LOG(verbosity(), -1, "FlowSheet::calculate", "Starting sequential pre-computation");
  sequentialPasses(level);
  // A top vapour that the model cannot condense at the column's pressure
  // leaves the column without a steady state from any start: Newton's
  // method from such passes, and every start after them, failed the same
  // way (of 90 such columns of the sweeps, none converged). The passes
  // ended on it with the cause filed (beforePass).
  if (run_->noSteadyState != FailureCause::unknown)
    return run_->noSteadyState;
  // Newton's method from passes that wandered crept on from far away: the
  // start ends with their error (wanderedOff).
  if (run_->passesWandered)
    return FailureCause::unknown;
  VELTA_LOG(verbosity(), -1, "FlowSheet::calculate", "Switch to simultaneous computation");
  go(SolutionMode::simultaneous, level);
  // Newton's method from a stage profile holding a liquid that splits, which
  // ended near it: the column's steady state there holds that liquid.
  if (run_->profileSplitLiquid && failedAnywhere(*this) &&
      convergenceLeft().residual <= tuning_.profileNewtonNear) {
    setError(*run_->profileSplitLiquid);
    return FailureCause::profileLiquidSplits;
  }
  // A nested flowsheet's balance is checked by its parent's passes; the
  // column tests its phases itself (calculate).
  if (isRoot()) {
    checkBalance();
    checkDesign();
  }
  return FailureCause::unknown;
}

void Column::sequentialPasses(int level) {
  StartRun &r = run();
  // Whole steps, whatever the last start's CMO passes ended with.
  setDamping(0.0);
  r.handover = !equationOfState_ || tuning_.profileHandover ? 0 : -1;
  const ScopeExit forget([&r] {
    r.stopHandovers();
    r.closestCmo.state.reset();
  });
  const bool fromProfile = r.start.profile && tuning_.profileStart && startFromProfile();
  if (fromProfile) {
    // One pass runs every unit from the profile; Newton's method follows.
    r.passesLeft = 1;
    // No hand-over before that pass.
    seqErr = Value(1.0);
  }
  go(SolutionMode::sequential, level);
  // A solved column has no recycle left to converge, nor one whose passes
  // ended on the stage profile, on a cause, or far from a steady state.
  if (r.ended == PassDecision::solvedByNewton || r.passesLeft >= 0 ||
      r.noSteadyState != FailureCause::unknown || r.passesWandered)
    return;
  r.stopHandovers();
  convergeRecycles(level);
}

Column::StartRun &Column::run() {
  if (!run_)
    run_ = std::make_unique<StartRun>(columnStarts[0]);
  return *run_;
}

// ---------------------------------------------------------------- the passes

Column::PassDecision Column::beforePass(int level) {
  StartRun &r = run();
  PassDecision decision = PassDecision::goOn;
  if (!r.hopelessTop.empty()) {
    // The passes end on a top vapour that the condenser cannot condense,
    // with the cause that the state shows first (the feed's liquid, the
    // condenser's), else with that top vapour's.
    r.noSteadyState = explainFailure();
    if (r.noSteadyState != FailureCause::feedLiquidSplits &&
        r.noSteadyState != FailureCause::noCondensate) {
      reportNoBubblePoint(r.hopelessTop, r.hopelessTopP);
      r.noSteadyState = FailureCause::noCondensate;
    }
    decision = PassDecision::endPasses;
  } else if (r.endsOnFeedLiquid(tuning_.splitLiquidPasses)) {
    // The passes end on stage liquids that split as the feed's does, with
    // the cause that the state shows first: the feed's liquid.
    r.noSteadyState = explainFailure();
    decision = PassDecision::endPasses;
  } else if (r.stageSplitError) {
    // The passes end on the stage liquid that has split pass after pass.
    setError(*r.stageSplitError);
    r.noSteadyState = FailureCause::profileLiquidSplits;
    decision = PassDecision::endPasses;
  } else if (isPristine()) {
    // The first pass initialises the column (pre).
  } else if (r.passesLeft >= 0) {
    decision = r.passesLeft-- > 0 ? PassDecision::goOn : PassDecision::endPasses;
  } else if (r.cmoStages) {
    decision = leaveCmoStagesWhenConverged(level);
  } else {
    if (r.handover >= 0 || r.passesSinceFailedProfile >= 0)
      decision = handOverEarly(level);
    if (decision == PassDecision::goOn && wanderedOff())
      decision = PassDecision::endPasses;
  }
  r.ended = decision;
  return decision;
}

bool Column::wanderedOff() {
  StartRun &r = run();
  const int passes = tuning_.wanderingPasses;
  if (!equationOfState_ || !tuning_.profileHandover || passes <= 0 ||
      !std::isfinite(seqErr.value()))
    return false;
  r.passChanges.record(seqErr.value());
  if (r.passChanges.passesSince < passes)
    return false;
  r.passesWandered = true;
  VELTA_LOG(verbosity(), -1, "Column::pre",
            "The passes have come no closer to a steady state in " << passes
                                                                    << " passes: they end");
  // Set here, not by the start, so that a nested column's passes, which
  // run outside its starts, do not end as if they had converged.
  setError("flowsheet sequential convergence failure: the passes came no closer to a steady "
           "state in " +
           std::to_string(passes) + " passes;");
  return true;
}

Column::PassDecision Column::leaveCmoStagesWhenConverged(int level) {
  StartRun &r = run();
  const ColumnTuning &t = tuning_;
  const double change = seqErr.value();
  if (std::exchange(r.fromClosestCmo, false)) {
    if (newtonSolvesFromCmoProfile(level))
      return PassDecision::solvedByNewton;
    r.cmoStages = false;
    setDamping(0.0);
    return PassDecision::goOn;
  }
  ++r.cmoPass;
  r.cmoStalls = change < t.cmoStallFall * r.lastCmoChange ? 0 : r.cmoStalls + 1;
  r.lastCmoChange = change;
  if (!r.smallestCmo.record(change) && r.smallestCmo.passesSince >= t.cmoCyclingPasses &&
      r.start.cmoUntilConverged && 1.0 - damping() > t.smallestCmoShare) {
    setDamping(1.0 - t.cmoShareFall * (1.0 - damping()));
    r.smallestCmo.restartFrom(change);
    VELTA_LOG(verbosity(), -1, "Column::pre",
              "CMO passes cycling: each takes " << 1.0 - damping() << " of its step");
  }
  const bool newtonFromCmo = r.start.newtonFromCmoProfile && equationOfState_;
  if (newtonFromCmo && std::isfinite(change))
    r.closestCmo.record(change, *this);
  if (r.cmoPass < t.minCmoPasses)
    return PassDecision::goOn;
  if (!r.start.cmoUntilConverged || change < t.cmoConverged || r.cmoStalls >= t.cmoStallPasses ||
      r.cmoPass >= t.maxCmoPasses || !std::isfinite(change)) {
    if (newtonFromCmo && r.closestCmo.state) {
      VELTA_LOG(verbosity(), -1, "Column::calculate",
                "The CMO passes end: Newton's method from their closest profile, of change "
                    << r.closestCmo.change.value);
      // As from the closest adiabatic profile, one pass makes the units'
      // other unknowns the profile's own.
      r.closestCmo.state->restore(*this);
      r.closestCmo.state.reset();
      r.fromClosestCmo = true;
      return PassDecision::goOn;
    }
    VELTA_LOG(verbosity(), 2, "Column::pre",
              "Adiabatic stages after " << r.cmoPass << " passes at the CMO vapour fractions");
    r.cmoStages = false;
    setDamping(0.0);
  }
  return PassDecision::goOn;
}

Column::PassDecision Column::handOverEarly(int level) {
  StartRun &r = run();
  const ColumnTuning &t = tuning_;
  const double error = seqErr.value();
  if (r.passesSinceFailedProfile >= 0)
    ++r.passesSinceFailedProfile;
  if (error < FlowSheet::sequentialTolerance())
    return PassDecision::goOn;
  const bool atLevel = r.handover >= 0 && error < t.handoverErrors[r.handover];
  // After a failed hand-over, the passes of an ideal column retry the stage
  // profile from their state, below the first hand-over's change, every so
  // many passes (the count runs only where they do).
  const bool retryDue = r.passesSinceFailedProfile >= 0 &&
                        r.passesSinceFailedProfile >= t.profileRetryPasses &&
                        error < t.handoverErrors[0];
  if (!atLevel && !retryDue)
    return PassDecision::goOn;
  if (t.profileHandover) {
    const ColumnProfile now = currentProfile(feedComponents());
    if (solveProfile(&now)) {
      // This pass runs every unit from the profile, Newton's method then.
      r.stopHandovers();
      r.passesLeft = 0;
      return PassDecision::goOn;
    }
    if (!equationOfState_ && t.profileRetryPasses > 0)
      r.passesSinceFailedProfile = 0;
  }
  if (!atLevel)
    return PassDecision::goOn;
  if (t.newtonTrials && !equationOfState_ && newtonSolvesEarly(level))
    return PassDecision::solvedByNewton;
  // The next hand-over waits for the passes to reach the next change.
  const auto at = static_cast<std::size_t>(r.handover);
  r.handover = -1;
  for (std::size_t next = at + 1; next < std::size(t.handoverErrors) && r.handover < 0; ++next)
    if (error >= t.handoverErrors[next])
      r.handover = static_cast<int>(next);
  return PassDecision::goOn;
}

double Column::sequentialTolerance() const {
  // A converged CMO profile is no solution of the column: the passes go on
  // with adiabatic stages.
  return run_ && run_->cmoStages && run_->start.cmoUntilConverged
             ? 0.0
             : FlowSheet::sequentialTolerance();
}

// ---------------------------------------------------------------- Newton

void Column::go(SolutionMode mode, int level) {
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
  StartRun &r = run();
  if (mode == SolutionMode::sequential) {
    r.passesStarted = false;
    r.passesWithoutCondensate = 0;
    // A nested column's feed can change between its runs of passes.
    r.feedLiquidSplits.reset();
    r.passesWithSplitLiquid = 0;
    r.stageSplitPasses.clear();
    r.failedStageSplitPasses.clear();
    r.adiabaticChanges = StartRun::SmallestChange();
    r.passChanges = StartRun::SmallestChange();
    r.passesWandered = false;
    r.stageSplitError.reset();
    setStallingPasses(sequential() / 2);
  }
  if (mode != SolutionMode::simultaneous || r.newtonTrial) {
    FlowSheet::go(mode, level);
    return;
  }
  // Passes that converged leave a torn copy's own flash unknowns (its
  // temperature and the packing fractions of its phases) where a flash of
  // an earlier state put them: a vapour copy of a cubic column started
  // Newton's method at a density residual of 5.8 after passes that had
  // converged to 4e-9, and its line search failed at the first iteration.
  // Passes handed over early are left as they are.
  if (seqErr.value() < FlowSheet::sequentialTolerance())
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
      copy.go(SolutionMode::sequential, level + 1);
    }
}

int Column::maxIterations() const {
  return run_ && run_->newtonTrial ? 1 : FlowSheet::maxIterations();
}

FlowSheet::Patience Column::newtonPatience() const {
  return {equationOfState_ ? tuning_.patienceIterations : tuning_.idealPatienceIterations,
          tuning_.patienceFall,
          tuning_.patienceNearResidual,
          tuning_.patienceNearIterations,
          tuning_.patienceFarResidual,
          tuning_.patienceFarIterations};
}

bool Column::newtonSolvesEarly(int level) {
  // One Newton iteration at a time: the trial ends as soon as one does not
  // take the largest residual below the shrink of the last one's, as from a
  // profile too far from the solution, where the line search creeps.
  double last = std::numeric_limits<double>::infinity();
  const double shrink = tuning_.trialShrink;
  return newtonTrialSolves_(level, "the passes' profile", "the passes go on",
                            tuning_.trialIterations, false, [&last, shrink](double residual) {
                              if (!(residual < last))
                                return false;
                              last = shrink * residual;
                              return true;
                            });
}

bool Column::newtonSolvesFromCmoProfile(int level) {
  double halved = std::numeric_limits<double>::infinity();
  int sinceHalved = 0;
  const Patience patience = newtonPatience();
  const int cmoPatience = tuning_.cmoTrialPatience;
  return newtonTrialSolves_(level, "the CMO profile", "the adiabatic passes go on",
                            FlowSheet::maxIterations(), true, [&](double residual) {
                              if (!std::isfinite(residual))
                                return false;
                              if (residual < 0.5 * halved) {
                                halved = residual;
                                sinceHalved = 0;
                                return true;
                              }
                              // Far from a solution, as a solve's window.
                              return ++sinceHalved < (patience.far(residual)
                                                          ? patience.farIterations
                                                          : cmoPatience);
                            });
}

bool Column::newtonTrialSolves_(int level, const char *from, const char *otherwise, int most,
                                bool freshCopies, const std::function<bool(double)> &goesOn) {
  StartRun &r = run();
  const double error = seqErr.value();
  const SavedState profile(*this);
  int iterations = 0;
  bool solved = false;
  try {
    r.newtonTrial = true;
    const ScopeExit trial([&r] { r.newtonTrial = false; });
    // The copies as Newton's method from the closest adiabatic profile has
    // them (Column::go).
    if (freshCopies)
      flashTornCopiesAfresh(level);
    for (; iterations < most; ++iterations) {
      go(SolutionMode::simultaneous, level);
      if (r.trialLeft.withinReach() || !goesOn(r.trialLeft.residual))
        break;
    }
    solved = r.trialLeft.withinReach();
  } catch (const Error &) {
    // A unit that fails outright in the trial fails the trial, not the
    // column: the passes go on.
    r.trialLeft = Convergence{std::numeric_limits<double>::quiet_NaN(), -1, 0.0, 0.0};
  }
  VELTA_LOG(verbosity(), -1, "Column::calculate",
            "Newton's method from " << from << " at error " << error << ": largest residual "
                                    << r.trialLeft.residual << " after "
                                    << std::min(iterations + 1, most) << " iterations"
                                    << (solved ? "" : ", back to that profile, ")
                                    << (solved ? "" : otherwise));
  if (solved)
    return true;
  resetErrors();
  profile.restore(*this);
  return false;
}
