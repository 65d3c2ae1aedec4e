// The accelerator of direct substitution on a linear map of two variables,
// x' = a + r (x - a), whose fixed point a is known: after two steps of the
// same ratio r the extrapolation by r / (1 - r) of the last step lands on a
// (x_k - a = r^k e, step = r^(k-1) (r - 1) e). The accelerator compares
// steps relative to |x| + 1; with a of 1e6 and errors of a few units that
// scale changes by less than 1e-5 between steps, so the landing is within
// 1e-4 of the error. An oscillation
// (r < 0) is corrected also where a step limit cut the steps; a one-way
// mode is not extrapolated from cut steps. A solution resumed after one
// that jumped jumps after two steps at the same ratio, a reset one only
// after three.

#include "velta/flowsheet/SubstitutionAccelerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr std::array<double, 2> fixedPoint = {1e6, 2e6};

struct LinearMap {
  std::array<Value, 2> x = {Value(1e6 - 3.0, "Pa"), Value(2e6 - 5.0, "Pa")};
  SequentialAssembly::AssignmentList assignments;
  LinearMap() {
    for (std::size_t i = 0; i < x.size(); ++i) {
      auto a = std::make_unique<Assignment>(&x[i], x[i], "x" + std::to_string(i));
      a->oldLHS = x[i];
      assignments.push_back(std::move(a));
    }
  }
  // One direct substitution step with ratio r.
  void step(double r) {
    std::size_t i = 0;
    for (auto &a : assignments) {
      a->RHS = Value(fixedPoint[i] + r * (x[i].value() - fixedPoint[i]), "Pa");
      a->advance(1.0);
      ++i;
    }
  }
  double distance() const {
    return std::max(std::fabs(x[0].value() - fixedPoint[0]),
                    std::fabs(x[1].value() - fixedPoint[1]));
  }
};

TEST(SubstitutionAccelerator, OscillationGoesToItsMiddleEvenFromLimitedSteps) {
  for (const bool limited : {false, true}) {
    LinearMap map;
    SubstitutionAccelerator accelerator;
    const double r = -0.8;
    double multiple = 0.0;
    for (int k = 0; k < 3; ++k) {
      map.step(r);
      multiple = accelerator.afterStep(map.assignments, k, limited);
    }
    EXPECT_NEAR(multiple, r / (1.0 - r), 1e-4) << "limited " << limited;
    EXPECT_LT(map.distance(), 1e-4) << "limited " << limited;
  }
}

TEST(SubstitutionAccelerator, OneWayModeJumpsOnlyFromWholeSteps) {
  const double r = 0.9;
  LinearMap whole;
  SubstitutionAccelerator accelerator;
  double multiple = 0.0;
  for (int k = 0; k < 3; ++k) {
    whole.step(r);
    multiple = accelerator.afterStep(whole.assignments, k, false);
  }
  EXPECT_NEAR(multiple, r / (1.0 - r), 1e-3);
  EXPECT_LT(whole.distance(), 1e-4);

  LinearMap cut;
  SubstitutionAccelerator limitedAccelerator;
  for (int k = 0; k < 6; ++k) {
    cut.step(r);
    EXPECT_EQ(limitedAccelerator.afterStep(cut.assignments, k, true), 0.0) << "step " << k;
  }
}

TEST(SubstitutionAccelerator, ResumedSolutionJumpsAfterTwoStepsAtTheLastRatio) {
  const double r = 0.9;
  for (const bool resumed : {true, false}) {
    SubstitutionAccelerator accelerator;
    LinearMap last;
    for (int k = 0; k < 3; ++k) {
      last.step(r);
      accelerator.afterStep(last.assignments, k, false);
    }
    if (resumed)
      accelerator.resume();
    else
      accelerator.reset();
    LinearMap next;
    const int firstJump = resumed ? 1 : 2;
    for (int k = 0; k <= firstJump; ++k) {
      next.step(r);
      const double multiple = accelerator.afterStep(next.assignments, k, false);
      if (k < firstJump)
        EXPECT_EQ(multiple, 0.0) << "resumed " << resumed << ", step " << k;
      else
        EXPECT_NEAR(multiple, r / (1.0 - r), 1e-3) << "resumed " << resumed;
    }
    EXPECT_LT(next.distance(), 1e-4) << "resumed " << resumed;
  }
}

} // namespace
