// Recycles around the liquid-ring vacuum pump, a nested flowsheet: the
// vacuum gas VAC and the recycle R mixed (M), pumped with makeup water
// (LRVP), the recompressed gas divided (D) into the vent V and the recycle.
// The recycle is torn and every estimate left at its default, as a user
// starts. Everything in the pump's gas passes the divider, so at steady
// state the recycle carries (1 - vent) / vent times the vent of each
// component, and what the feeds bring the vent and the pump's liquid
// discharge take away (the hand balances the test checks).
//
// With 5 % vented the recycle takes off some 4 % of its error per pass:
// the five passes before Newton's method left the recycled H2 at 0.0239
// kmol/s against 0.1055 at the solution, and Newton's method ended on
// "exceeded maximum iterations limit" (ideal, PR and SRK at 5 %, PR and
// SRK at 10 %; SRK with two gases at 30 % failed too). The recycle is now
// passed round alone, pump and all, with jumps along its slow mode, before
// Newton's method. With 3 % vented, ideal streams failed still: every round
// reran the pump's own ring passes, 60 to 90 of them at about a tenth off
// their error each, and the rounds' budget ran out at an error of 0.024.
// The pump's passes jump along their slow mode too.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"

#include "QuietKernelComponents.h"
#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using kerneltest::componentFlow;

struct VacuumPumpLoopLayout {
  static constexpr const char *type = "VacuumPumpRecycle";
  static void build(FlowSheet &fs, const Defaults &defaults) {
    const std::string streamType = defaults.getString("streamType");
    fs.addUnit("Mixer", Defaults("M", "mixer"));
    fs.addUnit("LiquidRingVacuumPump", Defaults("LRVP", "vacuum pump"));
    fs.addUnit("Divider", Defaults("D", "divider"));
    fs.addStream(streamType, Defaults("VAC", "vacuum gas"), "source", "out", "M", "in");
    fs.addStream(streamType, Defaults("S1", "mixed gas"), "M", "out", "LRVP", "in");
    fs.addStream(streamType, Defaults("MAKEUP", "makeup water"), "source", "out", "LRVP", "in");
    fs.addStream(streamType, Defaults("GAS", "recompressed gas"), "LRVP", "out", "D", "in");
    fs.addStream(streamType, Defaults("PURGE", "liquid discharge"), "LRVP", "out", "sink", "in");
    fs.addStream(streamType, Defaults("V", "vent"), "D", "out", "sink", "in");
    fs.addStream(streamType, Defaults("R", "recycle"), "D", "out", "M", "in");
  }
};

struct PumpCase {
  const char *name;
  const char *streamType;
  double vent;     // share of the pump's gas vented
  double pressure; // of the vacuum gas, Pa
  std::vector<std::pair<const char *, double>> gas; // kmol/h at 300 K
};

void PrintTo(const PumpCase &c, std::ostream *os) { *os << c.name; }

// As the kernel program runs: the library initialised, with its derivative
// context.
class VacuumPumpRecycleTest : public kerneltest::QuietKernelOf<PumpCase> {
protected:
  static void SetUpTestSuite() {
    QuietKernelAs::SetUpTestSuite();
    kerneltest::registerTestFlowSheet<VacuumPumpLoopLayout>(
        "vacuum pump recycle",
        {StringOption("streamType", "stream type", "StreamIdealLiquidVapor", "")});
  }
};

} // namespace

// The loop of case c, calculated from the default start.
std::unique_ptr<Node> calculateLoop(const PumpCase &c) {
  std::unique_ptr<Node> node = NodeFactory().create(
      "VacuumPumpRecycle", Defaults("FS", "loop").setString("streamType", c.streamType), 0,
      nullptr, nullptr, nullptr);
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  kerneltest::specifyFlows(fs, "VAC", 300.0, c.pressure, "Pa", c.gas);
  kerneltest::specifyFlows(fs, "MAKEUP", 290.0, 101325.0, "Pa", {{"H2O", 50.0}});
  fs.setup();
  fs.Q("D.outSplit[0]").set(c.vent, "");
  fs.addCut("R");
  fs.resetErrors();
  fs.calculate(0);
  fs.reportMessages();
  return node;
}

TEST_P(VacuumPumpRecycleTest, RecycleMeetsTheHandBalanceFromTheDefaultStart) {
  const PumpCase &c = GetParam();
  const std::unique_ptr<Node> node = calculateLoop(c);
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  for (const std::string &error : fs.errors.value())
    ADD_FAILURE() << error;

  std::vector<const char *> components{"H2O"};
  for (const auto &[component, flow] : c.gas)
    components.push_back(component);
  const double recycled = (1.0 - c.vent) / c.vent;
  for (const char *component : components) {
    const double vented = componentFlow(fs, "V", component);
    const double in = componentFlow(fs, "VAC", component) + componentFlow(fs, "MAKEUP", component);
    EXPECT_NEAR(componentFlow(fs, "R", component), recycled * vented, 1e-9 * recycled * in)
        << component;
    EXPECT_NEAR(vented + componentFlow(fs, "PURGE", component), in, 1e-9 * in) << component;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VacuumPumpRecycleTest,
    testing::Values(
        PumpCase{"IdealH2Vent5", "StreamIdealLiquidVapor", 0.05, 5e4, {{"H2", 20.0}}},
        PumpCase{"IdealH2Vent10", "StreamIdealLiquidVapor", 0.10, 5e4, {{"H2", 20.0}}},
        PumpCase{"IdealH2Vent30", "StreamIdealLiquidVapor", 0.30, 5e4, {{"H2", 20.0}}},
        PumpCase{"IdealTwoGasesVent30", "StreamIdealLiquidVapor", 0.30, 2e4,
                 {{"H2", 100.0}, {"Chemical2", 10.0}}},
        PumpCase{"PengRobinsonH2Vent5", "StreamPengRobinsonLiquidVapor", 0.05, 5e4,
                 {{"H2", 20.0}}},
        PumpCase{"PengRobinsonH2Vent10", "StreamPengRobinsonLiquidVapor", 0.10, 5e4,
                 {{"H2", 20.0}}},
        PumpCase{"PengRobinsonH2Vent30", "StreamPengRobinsonLiquidVapor", 0.30, 5e4,
                 {{"H2", 20.0}}},
        PumpCase{"PengRobinsonTwoGasesVent30", "StreamPengRobinsonLiquidVapor", 0.30, 2e4,
                 {{"H2", 100.0}, {"Chemical2", 10.0}}},
        PumpCase{"SoaveH2Vent5", "StreamKwongRedlichSoaveLiquidVapor", 0.05, 5e4, {{"H2", 20.0}}},
        PumpCase{"SoaveH2Vent10", "StreamKwongRedlichSoaveLiquidVapor", 0.10, 5e4, {{"H2", 20.0}}},
        PumpCase{"SoaveH2Vent30", "StreamKwongRedlichSoaveLiquidVapor", 0.30, 5e4, {{"H2", 20.0}}},
        PumpCase{"SoaveTwoGasesVent30", "StreamKwongRedlichSoaveLiquidVapor", 0.30, 2e4,
                 {{"H2", 100.0}, {"Chemical2", 10.0}}},
        PumpCase{"IdealH2Vent3", "StreamIdealLiquidVapor", 0.03, 5e4, {{"H2", 20.0}}},
        PumpCase{"PengRobinsonH2Vent3", "StreamPengRobinsonLiquidVapor", 0.03, 5e4,
                 {{"H2", 20.0}}},
        PumpCase{"SoaveH2Vent3", "StreamKwongRedlichSoaveLiquidVapor", 0.03, 5e4,
                 {{"H2", 20.0}}}),
    [](const testing::TestParamInfo<PumpCase> &info) { return std::string(info.param.name); });

// A gas load whose compression heat evaporates the whole ring: the loop
// ends on a state with the gas at about 1400-1550 K and no liquid
// discharge. H2 100 and Chemical2 10 kmol/h at 0.2 bar with 5 or 10 %
// vented ended there on a dubious convergence of Newton's method, H2 100
// kmol/h at 0.2 bar with 8 % vented on "simultaneous convergence failure;"
// alone: neither said why. The pump now says that its ring runs dry.
class VacuumPumpDryRing : public VacuumPumpRecycleTest {};

TEST_P(VacuumPumpDryRing, SaysSo) {
  const std::unique_ptr<Node> node = calculateLoop(GetParam());
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  const std::vector<std::string> &errors = fs.errors.value();
  EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string &error) {
    return error.find("the liquid ring runs dry: the recompressed gas, at ") == 0 &&
           error.find(" K, carries off the ring liquid and the makeup as vapour") !=
               std::string::npos;
  })) << (errors.empty() ? std::string("no error") : errors.front());
  EXPECT_EQ(componentFlow(fs, "PURGE", "H2O"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VacuumPumpDryRing,
    testing::Values(PumpCase{"IdealTwoGasesVent5", "StreamIdealLiquidVapor", 0.05, 2e4,
                             {{"H2", 100.0}, {"Chemical2", 10.0}}},
                    PumpCase{"PengRobinsonTwoGasesVent10", "StreamPengRobinsonLiquidVapor", 0.10,
                             2e4, {{"H2", 100.0}, {"Chemical2", 10.0}}},
                    PumpCase{"IdealH2HundredVent8", "StreamIdealLiquidVapor", 0.08, 2e4,
                             {{"H2", 100.0}}}),
    [](const testing::TestParamInfo<PumpCase> &info) { return std::string(info.param.name); });
