#include "velta/flowsheet/SubstitutionAccelerator.h"

#include <algorithm>
#include <cmath>

namespace {

// Ratios below this converge well enough by substitution alone.
constexpr double slowestWorthTheJump = 0.5;
// Two successive ratios this close count as the steady ratio of one mode.
constexpr double steadiness = 0.02;
// The ratio estimate needs fresh steps after a jump.
constexpr int stepsBetweenJumps = 4;
// A non-negative variable keeps at least this share of its value.
constexpr double keptShare = 0.1;
// Two successive ratios below this are an oscillation worth correcting.
constexpr double oscillationWorthTheCorrection = -0.5;
// The steepest oscillation corrected as such (a multiple of -0.95).
constexpr double steepestOscillation = -19.0;
// A one-way jump needs this many steps since the limit last cut one: the
// ratios it compares come from whole steps.
constexpr int unlimitedStepsForJump = 3;

} // namespace

void SubstitutionAccelerator::reset() {
  previous_.clear();
  previousRatio_ = 0.0;
  lastExtrapolation_ = -1000;
  lastLimited_ = -1000;
}

void SubstitutionAccelerator::resume() {
  const double ratio = previousRatio_;
  reset();
  previousRatio_ = ratio;
}

std::vector<double> SubstitutionAccelerator::relativeSteps(SequentialAssembly::Position first,
                                                           SequentialAssembly::Position last) {
  std::vector<double> steps;
  for (auto i = first; i != last; ++i) {
    const auto &a = *i;
    const double x = a->LHSP->value();
    steps.push_back((x - a->oldLHS.value()) / (std::fabs(x) + 1.0));
  }
  return steps;
}

double SubstitutionAccelerator::largestMultiple(SequentialAssembly::Position first,
                                                SequentialAssembly::Position last,
                                                double multiple) {
  for (auto i = first; i != last; ++i) {
    const auto &a = *i;
    const double x = a->LHSP->value();
    const double step = x - a->oldLHS.value();
    if (x >= 0.0 && a->oldLHS.value() >= 0.0 && step < 0.0)
      multiple = std::min(multiple, (1.0 - keptShare) * x / -step);
  }
  return std::max(multiple, 0.0);
}

double SubstitutionAccelerator::afterStep(SequentialAssembly::Position first,
                                          SequentialAssembly::Position last, int k, bool limited) {
  if (limited)
    lastLimited_ = k;
  std::vector<double> steps = relativeSteps(first, last);
  if (previous_.size() != steps.size()) {
    previous_ = std::move(steps);
    return 0.0;
  }
  double along = 0.0, before = 0.0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    along += steps[i] * previous_[i];
    before += previous_[i] * previous_[i];
  }
  const double ratio = before > 0.0 ? along / before : 0.0;
  const bool steady = std::fabs(ratio - previousRatio_) < steadiness;
  const bool oscillating =
      ratio < oscillationWorthTheCorrection && previousRatio_ < oscillationWorthTheCorrection;
  previousRatio_ = ratio;
  previous_ = std::move(steps);
  double multiple = 0.0;
  if (oscillating) {
    const double r = std::max(ratio, steepestOscillation);
    multiple = r / (1.0 - r);
  } else {
    if (!steady || ratio <= slowestWorthTheJump || ratio >= 1.0 ||
        k - lastExtrapolation_ < stepsBetweenJumps || k - lastLimited_ < unlimitedStepsForJump)
      return 0.0;
    multiple = largestMultiple(first, last, std::min(ratio / (1.0 - ratio), largestJump_));
  }
  for (auto i = first; i != last; ++i) {
    const auto &a = *i;
    const double step = a->LHSP->value() - a->oldLHS.value();
    a->LHSP->activeValue().value() += multiple * step;
  }
  lastExtrapolation_ = k;
  previous_.clear();
  return multiple;
}
