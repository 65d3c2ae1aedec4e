// Peng-Robinson drums on the kernel's components, water 0.95 and Chemical1
// 0.05 at 1 atm and 10 bar, cooled to a temperature (PT) in a drum whose
// outlet is a stream of the flowsheet, then flashed at that temperature in
// a drum with a vapour and a liquid outlet. The
// model's vapour pressure of pure Chemical1 is 0.538 bar at 282.2222 K and
// 1.159 bar at 300 K (Peng-Robinson with the kernel's Tc, Pc and omega,
// equal ln phi of the liquid and the vapour root, brentq in python), and
// the water-rich liquid holds almost none of it.
//
// At 282.2222 K the drum used to converge, with no error, to a "vapour" of
// nearly pure Chemical1 on the vapour root where the liquid root of the
// same composition has the lower Gibbs energy: a supersaturated vapour,
// whose enthalpy is off by its heat of vaporisation. The contents split
// into two liquids, which the drum's vapour-liquid outlet does not hold:
// the calculation now ends with that error on the cooled stream and on the
// drum. At 300 K and 1 atm the Chemical1-rich vapour is real and the drums
// converge with none.

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolar.h"
#include "velta/streams/Stream.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/SharedEnumerations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Feed F -> cooler C -> two-phase S -> drum DR -> vapour V and liquid L.
class PengRobinsonDrum : public FlowSheet {
public:
  PengRobinsonDrum(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Object(defaults, id, persistency, parent, root),
        Model(defaults, id, persistency, parent, root),
        VertexBase(defaults, id, persistency, parent, root),
        FlowSheet(defaults, id, persistency, parent, root) {
    setType("PengRobinsonDrum");
    if (persistency != nullptr)
      return;
    addUnit("FlashDrum", Defaults("C", "cooler"));
    Defaults drum("DR", "drum");
    drum.setString("embeddedTypeStream", "StreamPengRobinsonLiquidVapor");
    addUnit("FlashDegasser", drum);
    addStream("StreamPengRobinsonLiquidVapor", Defaults("F", "feed"), "source", "out", "C", "in");
    addStream("StreamPengRobinsonLiquidVapor", Defaults("S", "cooled"), "C", "out", "DR", "in");
    addStream("StreamPengRobinsonVapor", Defaults("V", "vapour"), "DR", "vapor", "sink", "in");
    addStream("StreamPengRobinsonLiquid", Defaults("L", "liquid"), "DR", "condensate", "sink",
              "in");
  }
  void pre(int, int) override {}
  void post(int, int) override {}
  void makeUserEquations(Position &) override {}
};

class DrumSecondLiquid : public testing::Test {
protected:
  static void SetUpTestSuite() {
    initializeKernel();
    NodeFactory().registerType<PengRobinsonDrum>("PengRobinsonDrum", "Peng-Robinson drum",
                                                 "flowsheet", true, {}, {}, {}, "", 100, 100);
  }
  static void TearDownTestSuite() { uninitializeKernel(); }

  // 0.01 kmol/s fed at 300 K and P, cooled and flashed at T and P.
  static std::unique_ptr<FlowSheet> calculated(double T, double P) {
    std::unique_ptr<Node> node =
        NodeFactory().create("PengRobinsonDrum", Defaults("FS", "drum"), 0, nullptr, nullptr,
                             nullptr);
    std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
    auto &feed = dynamic_cast<Stream &>(fs->child("F"));
    auto &total = dynamic_cast<Phase::MassMolar &>(*feed.Tphase);
    total.ndot = Value(0.01, "kmol/s");
    for (int i = 0; i < components.count(); ++i)
      total.x[i] = Value(0.0);
    total.x[components.lookup("H2O")] = Value(0.95);
    total.x[components.lookup("Chemical1")] = Value(0.05);
    feed.T = Value(300.0, "K");
    feed.P = Value(P, "Pa");
    feed.setFlash(static_cast<int>(Velta::Utility::FlashMode::PT));
    for (const char *tag : {"C", "DR"}) {
      auto &drum = dynamic_cast<FlashDrumBase &>(fs->child(tag));
      drum.option = "PT";
      drum.T = Value(T, "K");
      drum.P = Value(P, "Pa");
    }
    fs->setup();
    verbosityGlobal = -20;
    fs->calculate(0);
    verbosityGlobal = 2;
    return fs;
  }
};

} // namespace

TEST_F(DrumSecondLiquid, SupersaturatedVapourIsAnErrorOfTheDrum) {
  for (const double P : {101325.0, 10.0e5}) {
    auto fs = calculated(282.2222, P);
    for (const char *tag : {"S", "DR"}) {
      const auto &model = dynamic_cast<Model &>(fs->child(tag));
      ASSERT_EQ(model.errors.value().size(), 1u) << tag << " at " << P << " Pa";
      EXPECT_EQ(model.errors.value().front(),
                "the feed splits into two liquids, which a vapour-liquid stream does not hold")
          << tag << " at " << P << " Pa";
    }
  }
}

TEST_F(DrumSecondLiquid, RealVapourIsNoError) {
  auto fs = calculated(300.0, 101325.0);
  for (const char *tag : {"C", "S", "DR"}) {
    const auto &model = dynamic_cast<Model &>(fs->child(tag));
    EXPECT_TRUE(model.errors.value().empty()) << tag << ": " << model.errors.value().front();
  }
  EXPECT_TRUE(fs->errors.value().empty());
  EXPECT_GT(dynamic_cast<Stream &>(fs->child("V")).Tphase->mdot.value(), 0.0);
}
