// The tangent-plane stability test of a liquid of the cubic equations,
// against an independent test of the same model (LiquidStabilityReference.py
// beside this file prints the rows): with no interaction parameter water
// and Chemical1 or Chemical2 split into two liquids over most of their
// range, Chemical1 and Chemical2 do not; a liquid of water with 1 % H2 at
// 1 atm boils (its vapour trial near H2 sums to about 2.7e4), and its trial
// near H2 on the liquid side has no liquid root. Only the components'
// critical constants and acentric factors enter.

#include "StreamTwoTestSupport.h"

#include "velta/phases/Generic.h"
#include "velta/streams/LiquidStability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace streamtwotest;

namespace {

struct LiquidRow {
  const char *eos;
  std::vector<std::string> names;
  std::vector<double> z;
  double T, P;
  double liquidSum;        // largest sum Y of a second-liquid trial, 0 for none
  std::vector<double> W;   // its composition
  double vaporSum;         // largest sum Y of a vapour trial
};

// From LiquidStabilityReference.py.
// clang-format off
const LiquidRow liquidRows[] = {
    {"PR", {"H2O", "Chemical1"}, {0.5, 0.5}, 300, 101325, 1.988595249, {0.9995024398, 0.0004975601922}, 1.031751301},
    {"SRK", {"H2O", "Chemical1"}, {0.5, 0.5}, 300, 101325, 2.035081406, {0.9995616491, 0.000438350908}, 1.023725614},
    {"PR", {"H2O", "Chemical1"}, {0.2, 0.8}, 300, 101325, 1.819561649, {0.9994618304, 0.0005381696255}, 1.015333792},
    {"PR", {"H2O", "Chemical1"}, {0.02, 0.98}, 300, 101325, 0.2721977004, {0.9951693175, 0.004830682496}, 1.12545606},
    {"PR", {"H2O", "Chemical2"}, {0.4, 0.6}, 200, 101325, 5.514829317, {0.9998943056, 0.0001056943785}, 2.681941701},
    {"SRK", {"H2O", "Chemical2"}, {0.05, 0.95}, 200, 101325, 17.54723781, {0.9999853318, 1.466823295e-05}, 1.711318733},
    {"PR", {"Chemical1", "Chemical2"}, {0.4, 0.6}, 200, 101325, 0, {}, 1.119729479},
    {"PR", {"Chemical1", "Chemical2"}, {0.4, 0.6}, 170, 101325, 0, {}, 0.1906613153},
    {"PR", {"H2O", "Chemical1", "Chemical2"}, {0.3, 0.4, 0.3}, 250, 101325, 3.946776443, {0.9996815415, 1.756034981e-05, 0.0003008981376}, 5.152260221},
    {"PR", {"H2O", "H2"}, {0.99, 0.01}, 300, 101325, 0, {}, 26623.92383},
};
// clang-format on

class LiquidStability : public StreamTwoFixture {};

TEST_F(LiquidStability, LargestTrialAgreesWithTheReference) {
  for (const LiquidRow &r : liquidRows) {
    components.clear();
    for (const std::string &name : r.names)
      for (const Fluid &f : kernelFluids)
        if (name == f.name)
          components.add(dipprComponent(f));
    registerStreamTwoTypes();
    const std::string type = std::string(r.eos) == "PR" ? "StreamPengRobinsonLiquidVapor"
                                                        : "StreamKwongRedlichSoaveLiquidVapor";
    std::unique_ptr<Node> stream =
        NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    auto &vapor = dynamic_cast<Phase::Generic &>(stream->child("Vphase"));
    auto &liquid = dynamic_cast<Phase::Generic &>(stream->child("Lphase"));
    const std::string name = std::string(r.eos) + " " + r.names[0] + "/" + r.names[1] + " " +
                             std::to_string(r.z[0]) + " at " + std::to_string(r.T) + " K";

    const auto second = liquidStabilityTrial(vapor, liquid, r.z, r.T, r.P, false);
    ASSERT_TRUE(second.has_value()) << name;
    EXPECT_NEAR(second->sumY, r.liquidSum, 1e-8 * r.liquidSum) << name;
    EXPECT_EQ(second->splits(), r.liquidSum > 1.0) << name;
    for (std::size_t i = 0; i < r.W.size(); ++i)
      EXPECT_NEAR(second->W.at(i), r.W[i], 1e-8) << name;

    const auto boiling = liquidStabilityTrial(vapor, liquid, r.z, r.T, r.P, true);
    ASSERT_TRUE(boiling.has_value()) << name;
    EXPECT_NEAR(boiling->sumY, r.vaporSum, 1e-8 * r.vaporSum) << name;
  }
}

// A stream whose phases have no equation of state has nothing to test.
TEST_F(LiquidStability, NeedsEquationOfStateModels) {
  components.clear();
  components.add(dipprComponent(kernelFluids[0]));
  components.add(dipprComponent(kernelFluids[2]));
  registerStreamTwoTypes();
  std::unique_ptr<Node> stream = NodeFactory().create(
      "StreamIdealLiquidVapor", Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
  EXPECT_FALSE(liquidStabilityTrial(dynamic_cast<Phase::Generic &>(stream->child("Vphase")),
                                    dynamic_cast<Phase::Generic &>(stream->child("Lphase")),
                                    {0.5, 0.5}, 300.0, 101325.0, false)
                   .has_value());
}

} // namespace
