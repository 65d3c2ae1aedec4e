// A liquid-ring vacuum pump in a gas recycle, ideal streams on the kernel's
// components, from the start-up a user gets: the feed VAC of pure hydrogen
// at 0.2 bar and the recycle R mixed (M), pumped (LRVP, makeup water 50
// kmol/h at 290 K and 1 atm), the recompressed gas divided (D) into the
// vent V and the recycle R (torn, every estimate at its default). At steady
// state the recycle carries (1 - vent) / vent times the vent of each
// component, and the feeds leave as the vent and the pump's liquid
// discharge (the hand balance the test checks).
//
// Hydrogen follows Henry's law, so the feed's flash is one component all in
// the vapour. At 330 K its vapour fraction ended one rounding step above 1,
// where the split residual had no slope in it: the loop ended on "singular
// matrix, type 1" with the zero pivot at VAC's vapour fraction (at 300 K it
// converged).

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"

#include "QuietKernelComponents.h"
#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

using kerneltest::componentFlow;
using kerneltest::specifyFlows;

constexpr const char *ideal = "StreamIdealLiquidVapor";

struct PureGasFeedLayout {
  static constexpr const char *type = "PureGasFeedRecycle";
  static void build(FlowSheet &fs, const Defaults &) {
    fs.addUnit("Mixer", Defaults("M", "mixer"));
    fs.addUnit("LiquidRingVacuumPump", Defaults("LRVP", "vacuum pump"));
    fs.addUnit("Divider", Defaults("D", "divider"));
    fs.addStream(ideal, Defaults("VAC", "vacuum gas"), "source", "out", "M", "in");
    fs.addStream(ideal, Defaults("S1", "mixed gas"), "M", "out", "LRVP", "in");
    fs.addStream(ideal, Defaults("MAKEUP", "makeup water"), "source", "out", "LRVP", "in");
    fs.addStream(ideal, Defaults("GAS", "recompressed gas"), "LRVP", "out", "D", "in");
    fs.addStream(ideal, Defaults("PURGE", "liquid discharge"), "LRVP", "out", "sink", "in");
    fs.addStream(ideal, Defaults("V", "vent"), "D", "out", "sink", "in");
    fs.addStream(ideal, Defaults("R", "recycle"), "D", "out", "M", "in");
  }
};

// As the kernel program runs: the library initialised, with its derivative
// context. Parameters: the fraction vented and the feed's temperature in K.
class PureGasFeedRecycleTest : public kerneltest::QuietKernelOf<std::tuple<double, double>> {
protected:
  static void SetUpTestSuite() {
    QuietKernelAs::SetUpTestSuite();
    kerneltest::registerTestFlowSheet<PureGasFeedLayout>("pure gas feed recycle");
  }
};

} // namespace

TEST_P(PureGasFeedRecycleTest, RecycleMeetsTheHandBalance) {
  const auto [vent, T] = GetParam();
  std::unique_ptr<Node> node = NodeFactory().create(
      "PureGasFeedRecycle", Defaults("FS", "loop"), 0, nullptr, nullptr, nullptr);
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  specifyFlows(fs, "VAC", T, 20000.0, "Pa", {{"H2", 5.0}});
  specifyFlows(fs, "MAKEUP", 290.0, 101325.0, "Pa", {{"H2O", 50.0}});
  fs.setup();
  fs.Q("D.outSplit[0]").set(vent, "");
  fs.addCut("R");
  fs.resetErrors();
  fs.calculate(0);
  fs.reportMessages();
  for (const std::string &error : fs.errors.value())
    ADD_FAILURE() << error;

  for (const auto &[component, fed] :
       {std::pair{"H2", 5.0 / 3600.0}, std::pair{"H2O", 50.0 / 3600.0}}) {
    SCOPED_TRACE(component);
    const double vented = componentFlow(fs, "V", component);
    EXPECT_NEAR(componentFlow(fs, "R", component), (1.0 - vent) / vent * vented, 1e-9 * fed);
    EXPECT_NEAR(vented + componentFlow(fs, "PURGE", component), fed, 1e-9 * fed);
  }
  EXPECT_GT(componentFlow(fs, "V", "H2"), 0.5 * 5.0 / 3600.0);
  // A pure gas stays all vapour.
  EXPECT_NEAR(fs.Q("VAC:Vphase.fraction").value(), 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(VentsAndTemperatures, PureGasFeedRecycleTest,
                         testing::Combine(testing::Values(0.1, 0.3, 0.5),
                                          testing::Values(300.0, 330.0)),
                         [](const auto &info) {
                           return "vent" +
                                  std::to_string(static_cast<int>(std::get<0>(info.param) * 100)) +
                                  "_" + std::to_string(static_cast<int>(std::get<1>(info.param))) +
                                  "K";
                         });
