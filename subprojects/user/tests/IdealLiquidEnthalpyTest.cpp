// The PH flash of one ideal liquid whose enthalpy falls with T over a range.
// The ideal liquid's enthalpy is its vapour's less the heat of vaporisation
// of the vapour-pressure record (Clausius-Clapeyron), which near Chemical1's
// critical temperature (461.15 K) falls faster than the vapour's enthalpy
// rises: for 23.7 % water in Chemical1 the enthalpy has a maximum near
// 402 K and a minimum near 430 K (ColumnReference.py's hL, run with
// /usr/bin/python3: -294079402 J/kmol at 400 K, -294114941 J/kmol at
// 430 K). A hydrogen column's stripping feed, mixed from two liquids, is
// such a liquid (column_sweep.py --draw hydrogen --seed 4 --only 20).
#include "StreamSpecification.h"

#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class IdealLiquidEnthalpy : public testing::Test {
protected:
  static void SetUpTestSuite() { initializeKernel(); }
  static void TearDownTestSuite() { uninitializeKernel(); }

  // 0.01 kmol/s of the liquid at T and 3.5 bar.
  static std::unique_ptr<Node> liquid(double T) {
    return kerneltest::newStreamOf("StreamLiquid", {{"H2O", 0.237}, {"Chemical1", 0.763}}, T,
                                   3.5e5);
  }
  static Value &enthalpy(Node &node) {
    return dynamic_cast<Phase::MassMolarProperties &>(*dynamic_cast<Stream &>(node).Tphase).H;
  }
  static double enthalpyAt(double T) {
    std::unique_ptr<Node> node = liquid(T);
    auto &s = dynamic_cast<Stream &>(*node);
    s.flashoption = "PT";
    s.go(SolutionMode::sequential);
    EXPECT_TRUE(s.errors.value().empty()) << T;
    return enthalpy(*node).value();
  }
};

// The kernel's liquid has the same maximum and minimum. A set point below
// the minimum, the enthalpy at 378 K, has its one state on the rising
// branch underneath. From a last state between the maximum and a little
// above the minimum (425 and 431 K), Newton's method alone stalls at the
// minimum (430.73 K, "the flash found no state of the feed that meets its
// specification"); the flash finds the state from every last state.
TEST_F(IdealLiquidEnthalpy, PhBelowAMaximumOfTheLiquidsEnthalpyFindsTheRisingBranch) {
  const VerbosityScope quiet(-20);
  EXPECT_NEAR(enthalpyAt(400.0) / -294079402.0, 1.0, 1e-6);
  EXPECT_NEAR(enthalpyAt(430.0) / -294114941.0, 1.0, 1e-6);
  EXPECT_GT(enthalpyAt(402.0), enthalpyAt(430.0));
  const double set = enthalpyAt(378.0);
  ASSERT_LT(set, enthalpyAt(430.0));
  for (const double last : {395.0, 415.0, 425.0, 431.0, 435.0}) {
    SCOPED_TRACE(testing::Message() << "from " << last << " K");
    std::unique_ptr<Node> node = liquid(last);
    auto &s = dynamic_cast<Stream &>(*node);
    s.flashoption = "PT";
    s.go(SolutionMode::sequential);
    ASSERT_TRUE(s.errors.value().empty());
    enthalpy(*node) = Value(set, "J/kmol");
    s.flashoption = "PH";
    s.go(SolutionMode::sequential);
    EXPECT_TRUE(s.errors.value().empty())
        << (s.errors.value().empty() ? std::string() : s.errors.value().front());
    EXPECT_NEAR(s.T.value(), 378.0, 1e-6);
  }
}

} // namespace
