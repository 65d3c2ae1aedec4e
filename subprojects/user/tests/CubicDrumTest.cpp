// Cubic flash drums on the kernel's components, fed 0.01 kmol/s at 300 K:
// a cooler C (PT) whose outlet S is a stream of the flowsheet, then a drum
// DR (PT, the same T and P) with a vapour and a liquid outlet, from the
// start-up a user gets.
//
// The drums' own Newton solutions used to end, with no error, at roots of
// their equations that are not the equilibrium of their contents, where
// the stream's own flash of the same feed finds it: a "vapour" of liquid
// density split off a feed of water and Chemical1 at 20 bar that stays one
// liquid, a vapour at the feed's composition for a liquid. A drum now tests its solution and starts again from the
// outlet's own flash where it is not the equilibrium. The references are
// the independent flash of CubicFlashReference.py (streams' tests),
// pt_flash at each row.
//
// Water 0.95 and Chemical1 0.05 at 282.2222 K: the model's vapour pressure
// of pure Chemical1 is 0.538 bar there and 1.159 bar at 300 K (equal ln
// phi of the liquid and the vapour root, brentq in python), and the
// water-rich liquid holds almost none of it. The drums converged, with no
// error, to a "vapour" of nearly pure Chemical1 on the vapour root, where
// the liquid root of the same composition has the lower Gibbs energy: a
// supersaturated vapour whose enthalpy is off by its heat of vaporisation.
// The contents split into two liquids, which a vapour-liquid outlet does
// not hold: the calculation ends with that error on the cooled stream and
// on the drum. At 300 K and 1 atm the Chemical1-rich vapour is real.

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolar.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Flash.h"
#include "velta/streams/Stream.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/SharedEnumerations.h"

#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// "PengRobinson" or "KwongRedlichSoave": the model of the next drums built.
std::string model = "PengRobinson";

// Feed F -> cooler C -> two-phase S -> drum DR -> vapour V and liquid L.
struct CubicDrumsLayout {
  static constexpr const char *type = "CubicDrums";
  static void build(FlowSheet &fs, const Defaults &) {
    const std::string stream = "Stream" + model;
    fs.addUnit("FlashDrum", Defaults("C", "cooler"));
    Defaults drum("DR", "drum");
    drum.setString("embeddedTypeStream", stream + "LiquidVapor");
    fs.addUnit("FlashDegasser", drum);
    fs.addStream(stream + "LiquidVapor", Defaults("F", "feed"), "source", "out", "C", "in");
    fs.addStream(stream + "LiquidVapor", Defaults("S", "cooled"), "C", "out", "DR", "in");
    fs.addStream(stream + "Vapor", Defaults("V", "vapour"), "DR", "vapor", "sink", "in");
    fs.addStream(stream + "Liquid", Defaults("L", "liquid"), "DR", "condensate", "sink", "in");
  }
};

using Feed = std::vector<std::pair<const char *, double>>;

class CubicDrum : public testing::Test {
protected:
  static void SetUpTestSuite() {
    initializeKernel();
    kerneltest::registerTestFlowSheet<CubicDrumsLayout>("cubic drums");
  }
  static void TearDownTestSuite() { uninitializeKernel(); }

  // 0.01 kmol/s of the feed at 300 K and P, cooled and flashed at T and P
  // (option PT) or at the vapour fraction alfa and P (option PA).
  static std::unique_ptr<FlowSheet> calculated(const Feed &z, double T, double P,
                                               const char *option = "PT", double alfa = 0.0) {
    std::unique_ptr<Node> node =
        NodeFactory().create("CubicDrums", Defaults("FS", "drums"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
    auto &feed = dynamic_cast<Stream &>(fs->child("F"));
    kerneltest::specifyFractions(feed, z, 300.0, P);
    feed.setFlash(static_cast<int>(Velta::Utility::FlashMode::PT));
    for (const char *tag : {"C", "DR"}) {
      auto &drum = dynamic_cast<FlashDrumBase &>(fs->child(tag));
      drum.option = option;
      drum.T = Value(T, "K");
      drum.P = Value(P, "Pa");
      drum.alfa = Value(alfa);
    }
    fs->setup();
    {
      const VerbosityScope quiet(-20);
      fs->calculate(0);
    }
    return fs;
  }
  // The drums at T, calculated again from the flowsheet's last state.
  static void recalculate(FlowSheet &fs, double T) {
    for (const char *tag : {"C", "DR"})
      dynamic_cast<FlashDrumBase &>(fs.child(tag)).T = Value(T, "K");
    const VerbosityScope quiet(-20);
    fs.calculate(0);
  }
  static const FlashDrumBase &drum(FlowSheet &fs, const char *tag) {
    return dynamic_cast<const FlashDrumBase &>(fs.child(tag));
  }
  static void expectNoErrors(FlowSheet &fs, const std::string &row) {
    for (const char *tag : {"C", "S", "DR"})
      for (const std::string &e : dynamic_cast<Model &>(fs.child(tag)).errors.value())
        ADD_FAILURE() << row << ": " << tag << ": " << e;
    for (const std::string &e : fs.errors.value())
      ADD_FAILURE() << row << ": " << e;
  }
  void TearDown() override { model = "PengRobinson"; }
};

} // namespace

TEST_F(CubicDrum, ConvergesToTheEquilibriumOfItsContents) {
  const Feed waterChemical1 = {{"H2O", 0.5}, {"Chemical1", 0.5}};
  const Feed chemical1 = {{"H2O", 0.05}, {"Chemical1", 0.95}};
  const struct {
    const char *model;
    Feed z;
    double T, P, alfa; // K, Pa, the reference's vapour fraction
  } rows[] = {
      // was 0.4598, the "vapour" a second liquid
      {"PengRobinson", waterChemical1, 300, 20e5, 0.0},
      // A water-rich liquid out of the vapour (tangent-plane distance -0.5):
      // the stability tests from Wilson's start alone, the kernel's and the
      // reference's, took the vapour for stable and the drums to 1.0.
      {"PengRobinson", chemical1, 300, 1e5, 0.9796405955415299},
      // were 1.0, a vapour of the feed's composition
      {"PengRobinson", chemical1, 340, 5e5, 0.0},
      {"KwongRedlichSoave", chemical1, 340, 5e5, 0.0},
      {"PengRobinson", {{"H2O", 0.9}, {"H2", 0.1}}, 360, 1e5, 0.239260981096},
      {"KwongRedlichSoave", waterChemical1, 300, 1e5, 0.513277749024},
  };
  for (const auto &r : rows) {
    model = r.model;
    const std::string row = std::string(r.model) + " at " + std::to_string(r.T) + " K and " +
                            std::to_string(r.P) + " Pa";
    auto fs = calculated(r.z, r.T, r.P);
    expectNoErrors(*fs, row);
    for (const char *tag : {"C", "DR"})
      EXPECT_NEAR(drum(*fs, tag).alfa.value(), r.alfa, 1e-7) << row << ": " << tag;
    // The same state from the last one at 20 K above and below, as a
    // user's second calculation or a sensitivity's next point starts.
    // Newton's method on the flowsheet from there used to fail on four of
    // the rows (a second liquid, no state of the feed, the iteration
    // limit) where a new flowsheet converges: it now starts again as one.
    for (const double offset : {20.0, -20.0}) {
      auto again = calculated(r.z, r.T + offset, r.P);
      recalculate(*again, r.T);
      const std::string from = row + " from " + std::to_string(r.T + offset) + " K";
      expectNoErrors(*again, from);
      for (const char *tag : {"C", "DR"})
        EXPECT_NEAR(drum(*again, tag).alfa.value(), r.alfa, 1e-7) << from << ": " << tag;
    }
  }
}

// Drums at a vapour fraction (option PA), the temperature their unknown.
// The outlet's flash had no start but Newton's method from its estimate,
// and the drums failed ("the flash found no state of the feed that meets
// its specification") on every row here: water and Chemical1 above their
// three-phase temperature, where the vapour and a water-rich liquid
// remain. It now starts from the equilibrium at the temperature where the
// equilibrium's vapour fraction is the one asked for. The references are
// CubicFlashReference.py's: brentq on T of pt_flash's vapour fraction.
// Below about 0.55 the same feed forms two liquids and a vapour (no state
// of the outlet): an error, as is a fraction of vapour smaller than the
// hydrogen a feed holds.
TEST_F(CubicDrum, VapourFractionGivesTheTemperature) {
  const Feed waterChemical1 = {{"H2O", 0.5}, {"Chemical1", 0.5}};
  const struct {
    const char *model;
    Feed z;
    double P, alfa, T; // Pa, the vapour fraction asked for, the reference's K
  } rows[] = {
      {"PengRobinson", waterChemical1, 1e5, 0.62, 334.6070229467389},
      {"PengRobinson", waterChemical1, 1e5, 0.74, 345.94267258875107},
      {"KwongRedlichSoave", waterChemical1, 5e5, 0.86, 396.01161273680424},
      {"PengRobinson", waterChemical1, 20e5, 0.98, 449.98411296262685},
      {"KwongRedlichSoave", {{"H2O", 0.05}, {"Chemical1", 0.95}}, 1e5, 0.98, 302.1993081522699},
      // Failed too while the vapour's stability test missed the water-rich
      // liquid (see the PT rows above).
      {"PengRobinson", {{"H2O", 0.05}, {"Chemical1", 0.95}}, 1e5, 0.98, 300.1916458605818},
      {"KwongRedlichSoave",
       {{"H2O", 0.8}, {"H2", 0.05}, {"Chemical1", 0.15}},
       1e5,
       0.26,
       339.96236561918573},
  };
  for (const auto &r : rows) {
    model = r.model;
    const std::string row = std::string(r.model) + " at " + std::to_string(r.P) + " Pa and " +
                            std::to_string(r.alfa);
    auto fs = calculated(r.z, 300.0, r.P, "PA", r.alfa);
    expectNoErrors(*fs, row);
    for (const char *tag : {"C", "DR"})
      EXPECT_NEAR(drum(*fs, tag).T.value(), r.T, 1e-6) << row << ": " << tag;
  }
  for (const auto &[z, alfa] : {std::pair<Feed, double>{waterChemical1, 0.38},
                                std::pair<Feed, double>{{{"H2O", 0.9}, {"H2", 0.1}}, 0.02}}) {
    auto fs = calculated(z, 300.0, 1e5, "PA", alfa);
    EXPECT_FALSE(dynamic_cast<Model &>(fs->child("S")).errors.value().empty()) << alfa;
  }
}

// Pure Chemical1 half vaporised at 1 atm: at its boiling point, 296.6982264848
// K in the model (Peng-Robinson with the kernel's Tc, Pc and omega, R 8314.4,
// equal ln phi of the two roots, brentq in python), every vapour fraction
// is an equilibrium: the test of the drums' solutions must not take the
// one its stability test finds for the only one.
TEST_F(CubicDrum, PureComponentAtItsBoilingPointIsAnyVapourFraction) {
  auto fs = calculated({{"Chemical1", 1.0}}, 300.0, 101325.0, "PA", 0.5);
  expectNoErrors(*fs, "pure Chemical1");
  for (const char *tag : {"C", "DR"}) {
    EXPECT_NEAR(drum(*fs, tag).T.value(), 296.6982264848, 1e-6) << tag;
    EXPECT_NEAR(drum(*fs, tag).alfa.value(), 0.5, 1e-12) << tag;
  }
}

TEST_F(CubicDrum, SupersaturatedVapourIsAnError) {
  for (const double P : {101325.0, 10.0e5}) {
    auto fs = calculated({{"H2O", 0.95}, {"Chemical1", 0.05}}, 282.2222, P);
    for (const char *tag : {"S", "DR"}) {
      const auto &model = dynamic_cast<Model &>(fs->child(tag));
      ASSERT_EQ(model.errors.value().size(), 1u) << tag << " at " << P << " Pa";
      EXPECT_EQ(model.errors.value().front(),
                "the feed splits into two liquids, which a vapour-liquid stream does not hold")
          << tag << " at " << P << " Pa";
    }
  }
}

// States the drums' own solutions held, with no error, whose phases are
// not on roots of their models (a "vapour" on the vapour model's corrected
// branch, a liquid whose pressure at its packing fraction is not the
// drum's), where the stream's own flash of the same feed fails:
// - water 0.05 and Chemical1 0.95 at 100 bar and 450 K, one dense fluid:
//   the equation has a single root, which no trial near either pure
//   component lowers, of -286.5 MJ/kmol (CubicFlashReference.py). Both
//   drums held it as a vapour of -275.8 MJ/kmol.
// - water 0.8, hydrogen 0.05 and Chemical1 0.15 at 50 bar and 345 K, in
//   the script's three-phase range (its split's liquid is unstable, see
//   PhToAnEnthalpyNoStateHasFails in the streams' tests): both drums held
//   a vapour-liquid split whose "vapour" is a second liquid.
// - Chemical1 0.9 and Chemical2 0.1 at 100 bar and 401 K, a single-root
//   fluid as well (the script with Chemical2's Tc, Pc and omega): the
//   cooler held a liquid of -275.32 MJ/kmol, 1.6 MJ/kmol below the line
//   between the stream's own flashes at 398 K (-273.99) and 409 K
//   (-272.83), and so from 399 to 408 K.
// Each ends with an error that names the reason on the stream S (tested
// with the flowsheet's streams) and, where its own state is off as well,
// on the drum DR.
TEST_F(CubicDrum, StateOffTheModelsRootsIsAnError) {
  const struct {
    Feed z;
    double T, P;
    int reason;
    bool drumToo;
  } rows[] = {{{{"H2O", 0.05}, {"Chemical1", 0.95}}, 450.0, 100.0e5, Flash::denseFluid, true},
              {{{"H2O", 0.8}, {"H2", 0.05}, {"Chemical1", 0.15}},
               345.0,
               50.0e5,
               Flash::secondLiquid,
               true},
              {{{"Chemical1", 0.9}, {"Chemical2", 0.1}}, 401.0, 100.0e5, Flash::denseFluid, false}};
  for (const auto &r : rows) {
    auto fs = calculated(r.z, r.T, r.P);
    const std::string reason = dynamic_cast<Stream &>(fs->child("S")).solverMessage(r.reason);
    for (const char *tag : {"S", "DR"}) {
      if (std::string(tag) == "DR" && !r.drumToo)
        continue;
      const auto &errors = dynamic_cast<Model &>(fs->child(tag)).errors.value();
      EXPECT_NE(std::find(errors.begin(), errors.end(), reason), errors.end())
          << tag << " at " << r.T << " K: "
          << (errors.empty() ? std::string("no error") : errors.front());
    }
  }
}

// A stream's PH flash, on the kernel's components. Chemical1 and Chemical2
// 0.5/0.5 at 100 bar is a compressed liquid a little below the range
// where the feed is one dense fluid (369 to 424 K with SRK): the
// equilibrium's trial gives it no incipient vapour on a root of the
// vapour's model. The PT flash converges from its estimate; a PH flash to
// the same enthalpy used to fail with "no state" from most estimates within
// 20 K, its start having no state to walk through in T. The two must
// agree: the PT state's T back to 1e-6 K.
TEST_F(CubicDrum, PhReachesACompressedLiquidNearItsPseudoCriticalTemperature) {
  const auto stream = [](const char *type, double T) {
    return kerneltest::newStreamOf(type, {{"Chemical1", 0.5}, {"Chemical2", 0.5}}, T, 100.0e5);
  };
  const VerbosityScope quiet(-20);
  for (const char *type : {"StreamPengRobinsonLiquidVapor", "StreamKwongRedlichSoaveLiquidVapor"})
    for (const double T : {332.0, 336.0}) {
      std::unique_ptr<Node> ptNode = stream(type, T);
      auto &pt = dynamic_cast<Stream &>(*ptNode);
      pt.flashoption = "PT";
      pt.go(SolutionMode::sequential);
      ASSERT_EQ(pt.errors.value().size(), 0u) << type << " at " << T << " K";
      for (const double estimate : {T - 20.0, T - 5.0, T + 5.0, T + 20.0}) {
        SCOPED_TRACE(testing::Message() << type << " at " << T << " K from " << estimate << " K");
        std::unique_ptr<Node> phNode = stream(type, estimate);
        auto &ph = dynamic_cast<Stream &>(*phNode);
        dynamic_cast<Phase::MassMolarProperties &>(*ph.Tphase).H =
            dynamic_cast<Phase::MassMolarProperties &>(*pt.Tphase).H;
        ph.flashoption = "PH";
        ph.go(SolutionMode::sequential);
        EXPECT_EQ(ph.errors.value().size(), 0u)
            << (ph.errors.value().empty() ? std::string() : ph.errors.value().front());
        EXPECT_NEAR(ph.T.value(), T, 1e-6);
      }
    }
}

TEST_F(CubicDrum, RealVapourIsNoError) {
  auto fs = calculated({{"H2O", 0.95}, {"Chemical1", 0.05}}, 300.0, 101325.0);
  expectNoErrors(*fs, "300 K");
  EXPECT_GT(dynamic_cast<Stream &>(fs->child("V")).Tphase->mdot.value(), 0.0);
}
