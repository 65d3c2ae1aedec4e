#pragma once
// The state of one start of a column (ColumnStrategy.h): what the start
// asks, and what its passes have done so far. It lives as long as the start
// (Column::runStart), or, for a nested column's passes, which run outside
// its own calculation, as long as the column.

#include "SavedState.h"

#include "velta/flowsheet/Column.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Stream;

namespace columnpasses {
// A stream given by temperature and pressure on a molar basis, calculated;
// a torn copy then writes the enthalpy of that state, from which the passes
// flash it.
void calculatePT(Stream &s);
} // namespace columnpasses

struct Column::StartRun {
  explicit StartRun(const ColumnStart &s) : start(s) {}

  // The passes at the CMO vapour fractions begin (the first pass of a
  // never calculated column).
  void beginCmoPasses() {
    cmoStages = true;
    cmoPass = 0;
    cmoStalls = 0;
    lastCmoChange = std::numeric_limits<double>::infinity();
    smallestCmo = SmallestChange();
    closestCmo = ClosestProfile();
    fromClosestCmo = false;
  }

  // The smallest change of a run of passes and the passes since it.
  struct SmallestChange {
    double value = std::numeric_limits<double>::infinity();
    int passesSince = 0;
    // Records the change of a pass; whether it is a new smallest (never a
    // NaN).
    bool record(double change) {
      if (change < value) {
        restartFrom(change);
        return true;
      }
      ++passesSince;
      return false;
    }
    void restartFrom(double change) {
      value = change;
      passesSince = 0;
    }
  };
  // The closest profile of a run of passes: its change, the passes since,
  // and the column's state at it.
  struct ClosestProfile {
    SmallestChange change;
    std::unique_ptr<SavedState> state;
    // Records the change of a pass, and the column's state where it is a
    // new smallest; whether it is.
    bool record(double passChange, Column &column) {
      if (!change.record(passChange))
        return false;
      state = std::make_unique<SavedState>(column);
      return true;
    }
  };

  const ColumnStart &start;
  // How the passes ended, where the start ended them.
  PassDecision ended = PassDecision::goOn;

  // --- The passes at the CMO vapour fractions.
  bool cmoStages = false;
  int cmoPass = 0;
  int cmoStalls = 0;
  double lastCmoChange = std::numeric_limits<double>::infinity();
  // The smallest change since the passes last took a smaller share of their
  // steps.
  SmallestChange smallestCmo;
  // The closest profile, kept where Newton's method is to be tried from it,
  // and whether the passes are back on it for the one pass from which it is.
  ClosestProfile closestCmo;
  bool fromClosestCmo = false;

  // --- The adiabatic passes.
  // Whether a pass has run (the sections' first converge fully).
  bool passesStarted = false;
  // Passes in a row whose condenser failed on a top vapour without a bubble
  // point, and, once there were enough, that top vapour (mole fractions) and
  // its pressure: the column has no steady state (empty: none found).
  int passesWithoutCondensate = 0;
  std::vector<double> hopelessTop;
  double hopelessTopP = 0.0;
  // Whether the model splits the feed's liquid (asked once in a run of
  // passes, after its first adiabatic one), and the adiabatic passes in a
  // row that carried a stage liquid that splits.
  std::optional<bool> feedLiquidSplits;
  int passesWithSplitLiquid = 0;
  // Whether the passes end on the feed's liquid: it splits, and so many
  // passes in a row (ColumnTuning::splitLiquidPasses) carried a stage
  // liquid that splits too.
  bool endsOnFeedLiquid(int passes) const {
    return feedLiquidSplits.value_or(false) && passesWithSplitLiquid >= passes;
  }
  // For each of the condenser, the stages and the reboiler from the top,
  // the passes in a row whose liquid there split, and, once one count
  // reached ColumnTuning::stageSplitPasses, the error that its liquid
  // splits: the passes end on it.
  std::vector<int> stageSplitPasses;
  // The same for a stage whose own solve failed, counted once the passes
  // are near a steady state (ColumnTuning::failedStageSplitPasses).
  std::vector<int> failedStageSplitPasses;
  // Whether the last adiabatic pass counted such a failed stage's liquid.
  bool carriesFailedStageSplit() const {
    return std::any_of(failedStageSplitPasses.begin(), failedStageSplitPasses.end(),
                       [](int passes) { return passes > 0; });
  }
  // The adiabatic passes' smallest change and the passes since it: where
  // this count and passesWithSplitLiquid both reach ColumnTuning::
  // wanderingSplitPasses, the passes end on the last pass's split liquid.
  SmallestChange adiabaticChanges;
  // The same for every adiabatic pass, whatever its liquids, and whether
  // the passes ended on it (ColumnTuning::wanderingPasses).
  SmallestChange passChanges;
  bool passesWandered = false;
  std::optional<std::string> stageSplitError;
  // The cause filed when the passes ended on that top vapour: the column
  // has no steady state from any start.
  FailureCause noSteadyState = FailureCause::unknown;
  // The next hand-over: the index of its change in the list, or -1 when the
  // passes run to their own tolerance.
  int handover = -1;
  // In an ideal column that retries it (ColumnTuning::profileRetryPasses),
  // the passes since the stage profile from the passes last failed; -1
  // where none has, or the column does not retry.
  int passesSinceFailedProfile = -1;
  void stopHandovers() {
    handover = -1;
    passesSinceFailedProfile = -1;
  }
  // After the stage profile was put into the column: the passes left before
  // Newton's method takes over (-1: none asked), and the error that a liquid
  // of that profile splits, if one does.
  int passesLeft = -1;
  std::optional<std::string> profileSplitLiquid;

  // --- Newton's method tried from passes that have not converged.
  bool newtonTrial = false;
  // What the last iteration of the trial left.
  Convergence trialLeft;
};
