// The packed column with most of its gas recycled, on the kernel's
// components and from the start-up a user gets: hydrogen with 5 % Chemical2
// (F) and the torn recycle mixed (MIX), washed in the column (COL) by water
// (W), the column's gas (TOP) divided (DIV) into the vent V and the recycle
// R, its liquid (BOTTOM) out. Ideal vapour-liquid streams, the column at its
// defaults, no estimate but the plain one of the recycle that the cut
// starts from.
//
// Faults these cases showed:
// - the plain estimate holds every component in equal shares, Salt1 among
//   them, which no feed brings: carried into the column, it left 70 to 90 %
//   recycled with "simultaneous convergence failure" and mass and energy
//   unbalances (0.0024 kmol/s of Salt1 in the recycle at 90 %); the
//   recycle now starts empty;
// - the Newton steps leave rounding noise (1e-17) of components no feed
//   brings in the recycle's flows; held at the dew point of the mixed gas,
//   6.6e-18 of a non-volatile component (K = 1e-20) made a liquid side of
//   sum 660 and gave the split's residual a slope of -6.6e22 in the vapour
//   fraction: one step took the residuals from 0.2 to 6e19;
// - the column's gas leaves at its dew point, and a clipped vapour fraction
//   kept the slope of the unclipped split while its values stood still: the
//   recycle's enthalpy residual had a slope of 24.27 in TOP's vapour
//   fraction where differences give 0 upwards and -4.27 downwards, and the
//   line search ended on "convergence on deltax" one step from the balance
//   (off by 3e-8 to 1.1e-5, with only a warning) or failed far from it;
// - held at its dew point, 1.7e-9 past it with the split's root 1.1e-6
//   inside, the column's gas had no slope in its vapour fraction on the
//   recycle's side, nor the vanished liquid in the recycle's enthalpy:
//   a slope of 24.4 (the vapour's alone) where the two phases have -4.4,
//   and the Newton steps stalled 6e-9 to 1.5e-6 off the balance.

#include "velta/components/ListComponents.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelComponents.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include "QuietKernelComponents.h"
#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kerneltest::componentFlow;
using kerneltest::specifyFlows;

struct GasRecycleLayout {
  static constexpr const char *type = "GasRecycle";
  static void build(FlowSheet &fs, const Defaults &) {
    const std::string streamType = "StreamIdealLiquidVapor";
    fs.addUnit("Mixer", Defaults("MIX", "gas mixer"));
    fs.addUnit("HtuNtu", Defaults("COL", "absorber"));
    fs.addUnit("Divider", Defaults("DIV", "gas divider"));
    fs.addStream(streamType, Defaults("F", "fresh gas"), "source", "out", "MIX", "in");
    fs.addStream(streamType, Defaults("S1", "mixed gas"), "MIX", "out", "COL", "in1");
    fs.addStream(streamType, Defaults("W", "water"), "source", "out", "COL", "in2");
    fs.addStream(streamType, Defaults("TOP", "column gas"), "COL", "out1", "DIV", "in");
    fs.addStream(streamType, Defaults("BOTTOM", "column liquid"), "COL", "out2", "sink", "in");
    fs.addStream(streamType, Defaults("V", "vent"), "DIV", "out", "sink", "in");
    fs.addStream(streamType, Defaults("R", "recycled gas"), "DIV", "out", "MIX", "in");
  }
};

// The washing water in kmol/h at its temperature in K, and the share of
// the column's gas vented.
struct PackingCase {
  double water, waterT, vented;
};

std::unique_ptr<FlowSheet> makeCase(const PackingCase &c) {
  static const bool registered = [] {
    registerLibraryTypes();
    kerneltest::registerTestFlowSheet<GasRecycleLayout>("gas recycle");
    return true;
  }();
  (void)registered;
  std::unique_ptr<Node> node = NodeFactory().create("GasRecycle", Defaults("GR", "gas recycle"), 0,
                                                    nullptr, nullptr, nullptr);
  std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
  fs->FlowSheet::setup();
  specifyFlows(*fs, "F", 300.0, 2.05, "bar", {{"H2", 102.6}, {"Chemical2", 5.4}});
  specifyFlows(*fs, "W", c.waterT, 2.0, "bar", {{"H2O", c.water}});
  fs->Q("DIV.outSplit[0]").set(c.vented, "");
  fs->addCut("R");
  return fs;
}

class PackedColumnRecycleTest : public kerneltest::QuietKernelComponentsOf<PackingCase> {};

class PackedColumnOutletsTest : public testing::Test {
protected:
  void SetUp() override { run_.begin(); }
  void TearDown() override { run_.end(); }

private:
  kerneltest::QuietKernelRun run_;
};

} // namespace

// By the hand balance the recycle carries (1 - vented) / vented of the
// vent, and what the feeds bring leaves, component by component.
TEST_P(PackedColumnRecycleTest, MostOfTheGasRecycledFromTheStartUp) {
  const double vented = GetParam().vented;
  auto fs = makeCase(GetParam());
  fs->resetErrors();
  fs->calculate(0);
  fs->reportMessages();
  for (const std::string &error : fs->errors.value())
    ADD_FAILURE() << error;
  for (const char *c : {"H2", "Chemical2", "H2O"}) {
    const double in = componentFlow(*fs, "F", c) + componentFlow(*fs, "W", c);
    EXPECT_NEAR(componentFlow(*fs, "R", c), (1.0 - vented) / vented * componentFlow(*fs, "V", c), 1e-9 * in) << c;
    EXPECT_NEAR(componentFlow(*fs, "V", c) + componentFlow(*fs, "BOTTOM", c), in, 1e-9 * in) << c;
  }
  EXPECT_EQ(componentFlow(*fs, "R", "Salt1"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Washed, PackedColumnRecycleTest,
    testing::Values(PackingCase{1000.0, 300.0, 0.3}, PackingCase{1000.0, 300.0, 0.2},
                    PackingCase{1000.0, 300.0, 0.1},
                    // failed on the rounding noise's slope
                    PackingCase{1000.0, 280.0, 0.05}, PackingCase{1000.0, 340.0, 0.05},
                    PackingCase{2500.0, 340.0, 0.05}, PackingCase{200.0, 280.0, 0.08},
                    PackingCase{3000.0, 290.0, 0.08},
                    // failed on the clipped vapour fraction's slope
                    PackingCase{1000.0, 300.0, 0.05}, PackingCase{1000.0, 320.0, 0.05},
                    PackingCase{3000.0, 340.0, 0.08}, PackingCase{300.0, 340.0, 0.1},
                    PackingCase{1300.0, 300.0, 0.1}, PackingCase{2000.0, 330.0, 0.1},
                    // ended off the balance on the column's gas at its dew point
                    PackingCase{100.0, 340.0, 0.1}, PackingCase{2000.0, 310.0, 0.1},
                    PackingCase{3000.0, 340.0, 0.1}),
    [](const testing::TestParamInfo<PackingCase> &info) {
      const PackingCase &c = info.param;
      return "water" + std::to_string(static_cast<int>(c.water)) + "at" +
             std::to_string(static_cast<int>(c.waterT)) + "vented" +
             std::to_string(static_cast<int>(c.vented * 100 + 0.5));
    });

// Off the solution, in an iterate of the flowsheet's Newton system, the
// column's private flash of the mixed feeds at the liquid feed's
// temperature holds phases that need not add up to its feeds. With its
// vapour fraction moved down by 5 % from the solution, its liquid held
// 0.308 kmol/s of water where the feeds brought 0.288: the vapour outlet,
// the feeds less the liquid, was cut to no water, and the outlets carried
// 6.9 % more water than the feeds (38 % and 101 % for moves of 20 % and
// 50 %). What the column's feeds bring, its outlets carry, component by
// component, wherever the unknowns stand.
TEST_F(PackedColumnOutletsTest, OutletsCarryTheFeedsOffThePrivateFlashSolution) {
  auto fs = makeCase(PackingCase{1000.0, 300.0, 0.05});
  fs->calculate(0);
  const int n = static_cast<int>(fs->size());
  SolverNleRecipesAutomatic automatic(n, fs.get());
  fs->init(automatic.x());
  fs->scalex(automatic.x());
  const std::vector<double> solution(automatic.x(), automatic.x() + n);
  // The private flashes come in this order: at the column's enthalpy, then
  // at the liquid feed's temperature.
  std::vector<int> fractions;
  for (int d = 0; d < n; ++d) {
    const std::string &tag = fs->unknownTag(d);
    if (tag.find("GR:COL/") != std::string::npos && tag.ends_with(":dummy/alfa"))
      fractions.push_back(d);
  }
  ASSERT_EQ(fractions.size(), 2u);
  const int atFeedT = fractions[1];
  std::vector<double> moved(n), residuals(n);
  for (const double factor : {0.5, 0.8, 0.95, 1.05, 1.4}) {
    SCOPED_TRACE("vapour fraction unknown times " + std::to_string(factor));
    moved = solution;
    moved[atFeedT] *= factor;
    (*fs)(moved.data(), residuals.data(), nullptr);
    for (const char *c : {"H2", "Chemical2", "H2O"}) {
      const double in = componentFlow(*fs, "S1", c) + componentFlow(*fs, "W", c);
      EXPECT_NEAR(componentFlow(*fs, "TOP", c) + componentFlow(*fs, "BOTTOM", c), in, 1e-12 * in)
          << c;
    }
  }
}
