// A stream that a unit fills from a solved state and prepares for its own
// flash keeps that state: in the flowsheet's simultaneous solution such an
// outlet is not flashed, and its properties are recomputed from its phases'
// models (Stream::go, simultaneous). Equation-of-state phases, whose density
// is a variable of the model, must report the state they were given.

#include "FlashDrumTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flashdrumtest;

namespace {

struct OutletCase {
  const char *type;
  double T, P; // K, Pa
};

std::ostream &operator<<(std::ostream &os, const OutletCase &c) { return os << c.type; }

using OutletState = CriticalPairTest<OutletCase>;

} // namespace

TEST_P(OutletState, SimultaneousPassAfterPreparationKeepsTheFlashedState) {
  const OutletCase &c = GetParam();
  auto s = makeStream<Stream>(c.type, "S");
  setFeed(*s, {0.4, 0.6}, c.T, c.P);
  s->go(SolutionMode::sequential);
  ASSERT_TRUE(s->errors.value().empty()) << messages(*s);
  auto &total = props(*s);
  const double H = total.H.value(), S = total.S.value(), rho = total.rho.value();
  // The split of a two-phase stream: each phase's share and flow.
  std::vector<double> fractions, flows;
  for (Phase::Mass *phase : s->phases()) {
    fractions.push_back(phase->fraction.value());
    flows.push_back(phase->mdot.value());
  }
  prepareOutletFlash(*s);
  s->go(SolutionMode::simultaneous);
  EXPECT_DOUBLE_EQ(s->T.value(), c.T);
  EXPECT_NEAR(total.H.value(), H, 1e-12 * std::fabs(H));
  EXPECT_NEAR(total.S.value(), S, 1e-12 * std::fabs(S));
  EXPECT_NEAR(total.rho.value(), rho, 1e-12 * rho);
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    const Phase::Mass &phase = *s->phases()[i];
    EXPECT_NEAR(phase.fraction.value(), fractions[i], 1e-12) << phase.tag();
    EXPECT_NEAR(phase.mdot.value(), flows[i], 1e-12 * total.mdot.value()) << phase.tag();
  }
}

// Each single phase at a state where its equation has a root of its kind.
INSTANTIATE_TEST_SUITE_P(
    Streams, OutletState,
    testing::Values(OutletCase{"StreamPengRobinsonVapor", 450.0, 2e5},
                    OutletCase{"StreamPengRobinsonLiquid", 280.0, 20e5},
                    OutletCase{"StreamKwongRedlichSoaveVapor", 400.0, 2e5},
                    OutletCase{"StreamKwongRedlichSoaveLiquid", 300.0, 10e5},
                    OutletCase{"StreamPengRobinsonLiquidVapor", 320.0, 1.2e5},
                    OutletCase{"StreamKwongRedlichSoaveLiquidVapor", 300.0, 2e5}),
    [](const testing::TestParamInfo<OutletCase> &info) { return std::string(info.param.type); });
