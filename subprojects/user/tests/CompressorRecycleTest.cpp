// A compressor in a recycle loop with ideal vapour-liquid streams on the
// kernel's components: feed F and recycle R mixed (M) at 0.2 atm,
// compressed (C) to 1 atm, flashed (DR, PT drum) at 288 K, the drum's one
// outlet divided (D) into the purge P and the recycle R. Everything that
// leaves the drum passes the divider, so at steady state the purge carries
// the feed and the recycle (1 - purge) / purge times the feed of each
// component, whatever the phase split (the hand balance the test checks).
//
// The compressor's outlet is a vapour at its dew-point bound while the
// flowsheet's Newton method converges the loop. A recycle of 95 % ended on
// "exceeded maximum iterations limit" with the recycle's water at 0.003229
// kmol/s instead of 19 x 1/3600 = 0.0052778 kmol/s: at vapour fraction
// exactly 1 the entropy's slope in it missed the vanished liquid (-0.009
// against 0.060 by differences), and the fraction's arctangent scaling
// saturates just past its bounds. Each alone left the loop unsolved.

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
#include <utility>

namespace {

constexpr const char *twoPhase = "StreamIdealLiquidVapor";

struct CompressorLoopLayout {
  static constexpr const char *type = "CompressorRecycle";
  static void build(FlowSheet &fs, const Defaults &) {
    fs.addUnit("Mixer", Defaults("M", "mixer"));
    fs.addUnit("Compressor", Defaults("C", "compressor"));
    fs.addUnit("FlashDrum", Defaults("DR", "drum"));
    fs.addUnit("Divider", Defaults("D", "divider"));
    fs.addStream(twoPhase, Defaults("F", "feed"), "source", "out", "M", "in");
    fs.addStream(twoPhase, Defaults("S1", "mixed"), "M", "out", "C", "in");
    fs.addStream(twoPhase, Defaults("S2", "compressed"), "C", "out", "DR", "in");
    fs.addStream(twoPhase, Defaults("S3", "flashed"), "DR", "out", "D", "in");
    fs.addStream(twoPhase, Defaults("P", "purge"), "D", "out", "sink", "in");
    fs.addStream(twoPhase, Defaults("R", "recycle"), "D", "out", "M", "in");
  }
};

// Component flows in kmol/h at 300 K and 0.2 atm.
void specify(FlowSheet &fs, const std::string &stream,
             std::initializer_list<std::pair<const char *, double>> flows) {
  kerneltest::specifyFlows(fs, stream, 300.0, 20265.0, "Pa", flows);
}

// As the kernel program runs: the library initialised, with its derivative
// context.
class CompressorRecycleTest : public kerneltest::QuietKernelOf<double> {
protected:
  static void SetUpTestSuite() {
    QuietKernelAs::SetUpTestSuite();
    kerneltest::registerTestFlowSheet<CompressorLoopLayout>("compressor recycle");
  }
};

} // namespace

TEST_P(CompressorRecycleTest, RecycleMeetsTheHandBalance) {
  const double purge = GetParam();
  std::unique_ptr<Node> node = NodeFactory().create("CompressorRecycle", Defaults("FS", "loop"),
                                                    0, nullptr, nullptr, nullptr);
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  fs.setup();
  specify(fs, "F", {{"H2", 10.0}, {"H2O", 1.0}});
  fs.S("C.option") = "P";
  fs.Q("C.P").set(101325.0, "Pa");
  fs.S("DR.option") = "PT";
  fs.Q("DR.T").set(288.0, "K");
  fs.Q("DR.P").set(101325.0, "Pa");
  fs.Q("D.outSplit[0]").set(purge, "");
  specify(fs, "R", {{"H2", 10.0}, {"H2O", 1.0}});
  fs.addCut("R");
  fs.resetErrors();
  fs.calculate(0);
  fs.reportMessages();
  for (const std::string &error : fs.errors.value())
    ADD_FAILURE() << error;

  const double recycled = (1.0 - purge) / purge;
  for (const auto &[component, fed] :
       {std::pair{"H2", 10.0 / 3600.0}, std::pair{"H2O", 1.0 / 3600.0}})
    EXPECT_NEAR(fs.Q("R:Tphase.ndotcomps", component).value(), recycled * fed,
                1e-9 * recycled * fed)
        << component;
}

INSTANTIATE_TEST_SUITE_P(Purges, CompressorRecycleTest, testing::Values(0.05, 0.03, 0.01),
                         [](const testing::TestParamInfo<double> &info) {
                           return "purge" + std::to_string(static_cast<int>(info.param * 100));
                         });
