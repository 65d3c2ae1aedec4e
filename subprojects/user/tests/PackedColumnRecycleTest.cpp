// The packed column with most of its gas recycled, on the kernel's
// components and from the start-up a user gets: hydrogen with 5 % Chemical2
// (F) and the torn recycle mixed (MIX), washed in the column (COL) by water
// (W), the column's gas (TOP) divided (DIV) into the vent V and the recycle
// R, its liquid (BOTTOM) out. Ideal vapour-liquid streams, the column at its
// defaults, no estimate but the plain one of the recycle that the cut
// starts from.

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelComponents.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include "QuietKernelComponents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace {

class GasRecycle : public FlowSheet {
public:
  GasRecycle(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        FlowSheet(defaults, id, persistency, parent, root) {
    setType("GasRecycle");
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

void specify(FlowSheet &fs, const std::string &stream, double P,
             std::initializer_list<std::pair<const char *, double>> flows) {
  fs.Q(stream + ".T").set(300.0, "K");
  fs.Q(stream + ".P").set(P, "bar");
  fs.S(stream + ".flowoption") = "N";
  dynamic_cast<Stream &>(fs.at(stream)).clearComposition();
  for (const auto &[component, flow] : flows)
    fs.Q(stream + ":Tphase.ndotcomps", component).set(flow, "kmol/h");
}

std::unique_ptr<FlowSheet> makeCase(double vented) {
  static const bool registered = [] {
    registerLibraryTypes();
    NodeFactory().registerType<GasRecycle>("GasRecycle", "gas recycle", "flowsheet", true, {},
                                           {}, {}, "", 100, 100);
    return true;
  }();
  (void)registered;
  std::unique_ptr<Node> node = NodeFactory().create("GasRecycle", Defaults("GR", "gas recycle"), 0,
                                                    nullptr, nullptr, nullptr);
  std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
  fs->FlowSheet::setup();
  specify(*fs, "F", 2.05, {{"H2", 102.6}, {"Chemical2", 5.4}});
  specify(*fs, "W", 2.0, {{"H2O", 1000.0}});
  fs->Q("DIV.outSplit[0]").set(vented, "");
  fs->addCut("R");
  return fs;
}

double flow(FlowSheet &fs, const std::string &stream, const char *component) {
  return fs.Q(stream + ":Tphase.ndotcomps", component).value();
}

class PackedColumnRecycleTest : public kerneltest::QuietKernelComponents {};

} // namespace

// The plain estimate holds every component in equal shares, Salt1 among
// them, which no feed brings: carried into the column, it left 70 to 90 %
// recycled with "simultaneous convergence failure" and mass and energy
// unbalances (0.0024 kmol/s of Salt1 in the recycle at 90 %). The recycle
// now starts empty. By the hand balance the recycle carries (1 - vented) /
// vented of the vent, and what the feeds bring leaves, component by
// component.
TEST_P(PackedColumnRecycleTest, MostOfTheGasRecycledFromTheStartUp) {
  const double vented = GetParam();
  auto fs = makeCase(vented);
  fs->resetErrors();
  fs->calculate(0);
  fs->reportMessages();
  for (const std::string &error : fs->errors.value())
    ADD_FAILURE() << error;
  for (const char *c : {"H2", "Chemical2", "H2O"}) {
    const double in = flow(*fs, "F", c) + flow(*fs, "W", c);
    EXPECT_NEAR(flow(*fs, "R", c), (1.0 - vented) / vented * flow(*fs, "V", c), 1e-9 * in) << c;
    EXPECT_NEAR(flow(*fs, "V", c) + flow(*fs, "BOTTOM", c), in, 1e-9 * in) << c;
  }
  EXPECT_EQ(flow(*fs, "R", "Salt1"), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Vented, PackedColumnRecycleTest, testing::Values(0.3, 0.2, 0.1),
                         [](const testing::TestParamInfo<double> &info) {
                           return "vented" + std::to_string(static_cast<int>(info.param * 100));
                         });
