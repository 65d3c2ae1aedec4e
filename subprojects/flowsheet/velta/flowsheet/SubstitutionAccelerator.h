#pragma once
// Extrapolation of a slowly converging direct substitution (the dominant
// eigenvalue method). When the last steps of the assignments point the same
// way and shrink by a steady ratio r, the remaining distance to the fixed
// point is about r / (1 - r) times the last step: the accelerator adds that
// multiple of the step to every left-hand side at once, so the state moves
// along the slow mode as a whole and stays a consistent state. A variable
// that is not negative is never made negative: the common multiple is cut
// back instead.
//
// A dominant mode that reverses the steps (r < 0) is an oscillation about
// the fixed point: the same multiple, now between -1 and 0, takes the state
// back to the estimate between its last two values. Steps that a step limit
// cut bounce between the limits of such a mode for ever; they still say
// that it oscillates, but not how fast a one-way mode would converge, so
// they allow only the correction of an oscillation.
//
// A solution resumed from near the last fixed point of the same system
// keeps the last ratio: its first two steps, if at that ratio, jump.

#include "velta/flowsheet/SequentialAssembly.h"

#include <vector>

class SubstitutionAccelerator {
public:
  // No jump further than largestJump times the last step (50: r = 0.98).
  explicit SubstitutionAccelerator(double largestJump = 50.0) : largestJump_(largestJump) {}

  // After the step of iteration k (limited: a step limit cut it): records
  // it and, when the ratio of the last steps is steady, extrapolates.
  // Returns the multiple applied (0 for none).
  double afterStep(SequentialAssembly::AssignmentList &assignments, int k, bool limited) {
    return afterStep(assignments.begin(), assignments.end(), k, limited);
  }
  // The same on the assignments from first to last (one recycle's cut).
  double afterStep(SequentialAssembly::Position first, SequentialAssembly::Position last, int k,
                   bool limited);
  // Forgets the history (a new sequential solution).
  void reset();
  // Forgets the steps but keeps their last ratio: a new sequential solution
  // of the same system from near its last fixed point (a nested
  // flowsheet's, run again with each round of its parent), whose slow mode
  // is the one it had.
  void resume();

private:
  // Each step relative to its variable, so that enthalpies, pressures and
  // flows weigh alike.
  static std::vector<double> relativeSteps(SequentialAssembly::Position first,
                                           SequentialAssembly::Position last);
  static double largestMultiple(SequentialAssembly::Position first,
                                SequentialAssembly::Position last, double multiple);

  double largestJump_;
  std::vector<double> previous_;
  double previousRatio_ = 0.0;
  int lastExtrapolation_ = -1000;
  int lastLimited_ = -1000;
};
