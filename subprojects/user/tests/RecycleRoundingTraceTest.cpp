// A packed column's gas recycle at 92 to 95 %, from the start-up a user
// gets: hydrogen with 5 % Chemical2 (F) and the torn recycle mixed (MIX),
// washed in the column (COL) by water (W), the column's gas (TOP) divided
// (DIV) into the vent V and the recycle R. Ideal vapour-liquid streams.
//
// The flowsheet's Newton steps leave rounding noise (1e-17) of components
// no feed brings in the recycle's flows. Held at the dew point of the mixed
// gas, 6.6e-18 of a non-volatile component (K = 1e-20) made a liquid side
// of sum 660 and gave the split's residual a slope of -6.6e22 in the vapour
// fraction: one step took the residuals from 0.2 to 6e19, and the loop
// ended on "convergence on deltax" with energy unbalances (or, from other
// water flows, a simultaneous convergence failure far from the balance).

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelInitialization.h"

#include "QuietKernelComponents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace {

class WashedGasRecycle : public FlowSheet {
public:
  WashedGasRecycle(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        FlowSheet(defaults, id, persistency, parent, root) {
    setType("WashedGasRecycle");
    if (persistency != nullptr)
      return;
    const std::string type = "StreamIdealLiquidVapor";
    addUnit("Mixer", Defaults("MIX", "gas mixer"));
    addUnit("HtuNtu", Defaults("COL", "absorber"));
    addUnit("Divider", Defaults("DIV", "gas divider"));
    addStream(type, Defaults("F", "fresh gas"), "source", "out", "MIX", "in");
    addStream(type, Defaults("S1", "mixed gas"), "MIX", "out", "COL", "in1");
    addStream(type, Defaults("W", "water"), "source", "out", "COL", "in2");
    addStream(type, Defaults("TOP", "column gas"), "COL", "out1", "DIV", "in");
    addStream(type, Defaults("BOTTOM", "column liquid"), "COL", "out2", "sink", "in");
    addStream(type, Defaults("V", "vent"), "DIV", "out", "sink", "in");
    addStream(type, Defaults("R", "recycled gas"), "DIV", "out", "MIX", "in");
  }
  void pre(int, int) override {}
  void post(int, int) override {}
  void makeUserEquations(Position &) override {}
};

// Component flows in kmol/h at T and P.
void specify(FlowSheet &fs, const std::string &stream, double T, double P,
             std::initializer_list<std::pair<const char *, double>> flows) {
  fs.Q(stream + ".T").set(T, "K");
  fs.Q(stream + ".P").set(P, "bar");
  fs.S(stream + ".flowoption") = "N";
  dynamic_cast<Stream &>(fs.at(stream)).clearComposition();
  for (const auto &[component, flow] : flows)
    fs.Q(stream + ":Tphase.ndotcomps", component).set(flow, "kmol/h");
}

double flow(FlowSheet &fs, const std::string &stream, const char *component) {
  return fs.Q(stream + ":Tphase.ndotcomps", component).value();
}

struct Case {
  double water, waterT, vented;
};

class RecycleRoundingTraceTest : public kerneltest::QuietKernelComponents {};

} // namespace

// By the hand balance the recycle carries (1 - vented) / vented of the
// vent, and what the feeds bring leaves, component by component.
TEST_F(RecycleRoundingTraceTest, GasRecycleMeetsTheHandBalance) {
  static const bool registered = [] {
    registerLibraryTypes();
    NodeFactory().registerType<WashedGasRecycle>("WashedGasRecycle", "washed gas recycle",
                                                 "flowsheet", true, {}, {}, {}, "", 100, 100);
    return true;
  }();
  (void)registered;
  // Water in kmol/h at its temperature in K, and the vented share; each
  // case failed before.
  for (const Case &c : {Case{1000.0, 280.0, 0.05}, Case{1000.0, 340.0, 0.05},
                        Case{2500.0, 340.0, 0.05}, Case{200.0, 280.0, 0.08},
                        Case{3000.0, 290.0, 0.08}}) {
    SCOPED_TRACE(std::to_string(c.water) + " kmol/h of water at " + std::to_string(c.waterT) +
                 " K, vented " + std::to_string(c.vented));
    std::unique_ptr<Node> node = NodeFactory().create(
        "WashedGasRecycle", Defaults("GR", "gas recycle"), 0, nullptr, nullptr, nullptr);
    auto &fs = dynamic_cast<FlowSheet &>(*node);
    fs.FlowSheet::setup();
    specify(fs, "F", 300.0, 2.05, {{"H2", 102.6}, {"Chemical2", 5.4}});
    specify(fs, "W", c.waterT, 2.0, {{"H2O", c.water}});
    fs.Q("DIV.outSplit[0]").set(c.vented, "");
    fs.addCut("R");
    fs.resetErrors();
    fs.calculate(0);
    fs.reportMessages();
    for (const std::string &error : fs.errors.value())
      ADD_FAILURE() << error;
    for (const char *component : {"H2", "Chemical2", "H2O"}) {
      const double in = flow(fs, "F", component) + flow(fs, "W", component);
      EXPECT_NEAR(flow(fs, "R", component), (1.0 - c.vented) / c.vented * flow(fs, "V", component),
                  1e-9 * in)
          << component;
      EXPECT_NEAR(flow(fs, "V", component) + flow(fs, "BOTTOM", component), in, 1e-9 * in)
          << component;
    }
  }
}
