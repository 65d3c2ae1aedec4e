// Peng-Robinson and Soave-Redlich-Kwong vapour-liquid flashes of water,
// hydrogen and Chemical1 near and across the phase boundaries, PT and PH,
// each from the start-up a user gets (a fresh stream, no estimate but the
// stream's T and P), against an independent flash of the same model
// (CubicFlashReference.py). The rows hold the states (a feed at 1
// bar that the flash did not converge; water with a little Chemical1 at 15
// and 20 bar near 260 K, where it settled at a negative vapour fraction and
// PH came back elsewhere), states just inside and just outside the dew
// point, near-pure feeds, a one-phase liquid and a one-phase vapour.
// Where the equation predicts a second liquid (water with a little
// Chemical1 near 260 K) the stream, which holds a vapour and one liquid,
// keeps the feed as one liquid, with a warning that names the second
// liquid: the reference does the same.
//
// A one-phase state comes back as one phase: the vapour fraction exactly
// at its bound and the present phase at the feed's composition.
//
// The "ideal" rows flash the same components in the ideal vapour-liquid
// stream (K from the vapour pressure, Henry's law for hydrogen), against
// IdealFlashReference.py: Chemical1 with a trace of hydrogen, whose bubble
// point (269.7 K) lies 23 K below its dew point. PH from above the dew point
// used to end at a root of the flash's corrected residuals beyond alfa 0,
// reported as a liquid at 292.85 K whose enthalpy missed the set point.

#include "StreamTwoTestSupport.h"

#include "../src/Equilibrium.h"

#include "velta/components/ComponentDippr.h"
#include "velta/components/PureComponents.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/PhaseStates.h"
#include "velta/utility/SharedEnumerations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace streamtwotest;

namespace {

// The kernel's Chemical1, with its constants and records.
ComponentDippr *chemical1() {
  return new ComponentDippr(
      "Chemical1", Value(20.0063, "kg/kmol"), Value(6480000, "Pa"),
      Value(461.15, "K"), Value(289.946376811594, "kg/m3"), dimensionlessZero,
      Value(0.0209448, "m3/kmol"), Value(-273300000, "J/kmol"),
      Value(-275400000, "J/kmol"), Value(134510000, "J/kmol"), Value(0.117),
      Value(0.382283),
      ParametersAntoine(59.544, -4143.8, 0, 0, -6.1764, 1.4161e-05, 2, 189.79,
                        461.15),
      ParametersDippr(29134, 9325.2, 2905, 195, 1326, 50, 1500),
      ParametersDippr(2.5635, 0.1766, 461.15, 0.3733, 0, 189.79, 461.15),
      ParametersDippr(0.7516, -0.0010874, 0, 0, 0, 189.79, 394.45),
      ParametersDippr(3.4629e-05, 1.1224, 18.744, 0, 0, 350, 450),
      ParametersDippr(-55.977, 2641.3, 6.7795, 0, 0, 195, 292.67),
      ParametersDippr(4.5101e-14, 3.0005, -521.83, 76111, 0, 285.5, 472.68),
      ParametersDippr(0.03648, 1.4122, 0, 0, 0, 189.79, 461.15),
      ParametersHenry());
}

struct Row {
  const char *eos;
  std::array<double, 3> z; // H2O, H2, Chemical1
  double T, P;
  double alfa;
  std::array<double, 3> x, y;
  double H; // J/kmol
};

// From CubicFlashReference.py.
// clang-format off
const Row rows[] = {
    {"PR", {0.5, 0.3, 0.2}, 300.0, 1.0e5, 0.515392758787955, {0.999609296692778, 1.88330009839006e-07, 0.000390514977212697}, {0.0302334407577721, 0.582080177919886, 0.387686381322342}, -197646603.014826},
    {"PR", {0.5, 0.3, 0.2}, 330.0, 1.0e5, 0.591836807828843, {0.999696606080269, 4.89500557331836e-07, 0.000302904419173482}, {0.155381755313536, 0.506896151498994, 0.33772209318747}, -192643625.538604},
    {"PR", {0.95, 0.0, 0.05}, 260.0, 15.0e5, 0, {0.95, 0, 0.05}, {0.00105277485747182, 0, 0.998947225142528}, -290244799.161933},  // a second liquid would form: one liquid here
    {"PR", {0.8, 0.05, 0.15}, 350.0, 5.0e5, 0.214988209466738, {0.997016891412555, 2.26632861062033e-06, 0.00298084225883397}, {0.0806090014113287, 0.232562618337704, 0.686828380250967}, -266708889.045889},
    {"PR", {0.999, 0.001, 0.0}, 360.0, 1.0e5, 0.00239024518703213, {0.999999001723906, 9.98276093886926e-07, 0}, {0.582049525525385, 0.417950474474615, 0}, -282201039.719551},
    {"PR", {0.9999, 0.0001, 0.0}, 400.0, 5.0e5, 0.000160315758150244, {0.999982986211442, 1.70137885578728e-05, 0}, {0.482340725714789, 0.517659274285211, 0}, -279202350.988221},
    {"PR", {0.8, 0.0, 0.2}, 417.0, 5.0e5, 0.969863109828385, {0.999126974572006, 0, 0.000873025427994141}, {0.793812458993368, 0, 0.206187541006632}, -245752040.521015},
    {"PR", {0.8, 0.0, 0.2}, 418.0, 5.0e5, 1, {0.999134924158935, 0, 0.000865075841065212}, {0.8, 0, 0.2}, -244523142.094222},
    {"PR", {0.999, 0.0, 0.001}, 370.0, 1.0e5, 0.00607061960967632, {0.999878347054886, 0, 0.000121652945114067}, {0.855190142001503, 0, 0.144809857998497}, -281495805.685243},
    {"PR", {0.999, 0.0, 0.001}, 376.0, 1.0e5, 1, {0.999999108844939, 0, 8.91155061087061e-07}, {0.999, 0, 0.001}, -239308558.087223},
    {"PR", {0.999, 0.0, 0.001}, 400.0, 20.0e5, 0, {0.999, 0, 0.001}, {0.655835349167122, 0, 0.344164650832878}, -279204073.953068},
    {"PR", {0.8, 0.05, 0.15}, 337.8, 50.0e5, 0.0847908965631151, {0.873396272810251, 0.000267245479069965, 0.126336481710679}, {0.00778126241090104, 0.586801372806181, 0.405417364782918}, -269247219.040538},  // another split of higher Gibbs energy has this H at 336.57 K; PH used to end there
    {"SRK", {0.5, 0.3, 0.2}, 330.0, 5.0e5, 0.514558198533373, {0.998418316810063, 1.64232792291196e-06, 0.00158004086201411}, {0.0297848012413928, 0.58302287982283, 0.387192318935778}, -196625708.421888},
    {"PR", {0.05, 0.0, 0.95}, 300.0, 1.0e5, 0.9796405955415299, {0.9990093460042879, 0, 0.0009906539957120434}, {0.030277190228637934, 0, 0.969722809771362}, -272745803.7395543},  // a water-rich liquid forms; the stability test from Wilson's start alone took the vapour for stable
    {"SRK", {0.05, 0.0, 0.95}, 300.0, 1.0e5, 0.9760586295384621, {0.9991022680190852, 0, 0.0008977319809147517}, {0.02671983186576058, 0, 0.9732801681342395}, -272939987.6955186},  // solved again from 320 K, Newton from there ended at alfa 1
    // Vapours with one root of the equation, where the incipient liquid's
    // corrected pressure used to jump as its composition moved (its slope
    // at betac crossing the floor): the flash had no state and failed.
    // The reference's single root is the vapour (its script labels it
    // liquid: same root, same enthalpy).
    {"PR", {0.5, 0.0, 0.5}, 522.5, 1.0e5, 1, {0, 0, 0}, {0.5, 0, 0.5}, -250516096.14450812},
    {"PR", {0.9, 0.1, 0.0}, 639.75, 1.0e5, 1, {0, 0, 0}, {0.9, 0.1, 0}, -205988775.39147297},
    {"SRK", {0.5, 0.0, 0.5}, 524.0, 1.0e5, 1, {0, 0, 0}, {0.5, 0, 0.5}, -250465980.3911998},
    {"PR", {0.5, 0.0, 0.5}, 523.5, 20.0e5, 1, {0, 0, 0}, {0.5, 0, 0.5}, -251499712.32422245},
    // From IdealFlashReference.py.
    {"ideal", {0.0, 1e-05, 0.99999}, 269.6981, 101325.0, 0, {0.0, 1e-05, 0.99999}, {0.0, 0.5884551721830082, 0.41154390987216116}, -299339508.7019518},  // PH from above the dew point used to end at 292.85 K
    {"ideal", {0.0, 1e-05, 0.99999}, 285.0, 101325.0, 2.51201372378038e-05, {0.0, 3.79810260406093e-06, 0.999996201897396}, {0.0, 0.2468932691762617, 0.7531067308238155}, -298931714.33401257},
    {"ideal", {0.0, 1e-05, 0.99999}, 300.0, 101325.0, 1, {0.0, 1.8110362325844506e-10, 0.9999999998188963}, {0.0, 1e-05, 0.99999}, -273243365.08646953},
};

// The same feed 1 K warmer, and at 20 bar: the reference keeps one liquid
// (a second liquid would form), but there the flash's own equations hold
// no one-liquid state (the incipient vapour of the vapour model sums above
// 1); their only solution puts the Chemical1-rich second liquid on the
// vapour side, on the corrected branch where the vapour model has no root.
// The stream fails with an error; it used to settle near there at a
// negative vapour fraction whose flows did not add up.
const Row twoLiquids[] = {
    {"PR", {0.95, 0.0, 0.05}, 261.0, 15.0e5, 0, {0.95, 0, 0.05}, {0.00111278035584073, 0, 0.998887219644159}, -290163643.26548},
    {"PR", {0.95, 0.0, 0.05}, 260.0, 20.0e5, 0, {0.95, 0, 0.05}, {0.00105329585092752, 0, 0.998946704149073}, -290235359.538505},
};
// clang-format on

// Water, hydrogen (Henry's law) and Chemical1, in this order.
class WaterHydrogenChemical1 : public StreamTwoFixture {
protected:
  void SetUp() override {
    StreamTwoFixture::SetUp();
    components.clear();
    components.add(new purecomps::water("H2O"));
    components.add(new purecomps::H2("H2", true));
    components.add(chemical1());
  }
};

class CubicFlash : public WaterHydrogenChemical1,
                   public testing::WithParamInterface<Row> {
protected:
  static std::unique_ptr<Stream> fresh(const Row &r, double T) {
    registerStreamTwoTypes();
    const std::string eos = r.eos;
    const std::string type = eos == "PR"    ? "StreamPengRobinsonLiquidVapor"
                             : eos == "SRK" ? "StreamKwongRedlichSoaveLiquidVapor"
                                            : "StreamIdealLiquidVapor";
    std::unique_ptr<Node> node = NodeFactory().create(
        type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
    setFeed(*s, {r.z[0], r.z[1], r.z[2]}, T, r.P);
    return s;
  }

  static double enthalpy(Stream &s) {
    return dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase).H.value();
  }

  // The split against the row: the fraction, the present phases'
  // compositions, and phase flows that add up to the feed.
  static void expectSplit(Stream &s, const Row &r) {
    ASSERT_EQ(s.errors.size(), 0u) << s.errors[0];
    const double alfa = s.phases()[0]->fraction.value();
    if (r.alfa == 0.0 || r.alfa == 1.0)
      EXPECT_EQ(alfa, r.alfa);
    else
      EXPECT_NEAR(alfa, r.alfa, 1e-8);
    EXPECT_EQ(s.phases()[1]->fraction.value(), 1.0 - alfa);
    for (std::size_t i = 0; i < 3; ++i) {
      const double x = s.phases()[1]->fracs()[i].value(),
                   y = s.phases()[0]->fracs()[i].value();
      if (r.alfa < 1.0) {
        EXPECT_NEAR(x, r.x[i], 1e-8) << "x[" << i << "]";
      }
      if (r.alfa > 0.0) {
        EXPECT_NEAR(y, r.y[i], 1e-8) << "y[" << i << "]";
      }
      EXPECT_NEAR(alfa * y + (1.0 - alfa) * x, r.z[i], 1e-12)
          << "balance of " << i;
    }
  }
};

TEST_P(CubicFlash, PtGivesTheEquilibriumAndItsEnthalpy) {
  const Row &r = GetParam();
  auto s = fresh(r, r.T);
  s->flashoption = "PT";
  s->go(SolutionMode::sequential);
  expectSplit(*s, r);
  EXPECT_NEAR(enthalpy(*s), r.H, 1e-9 * std::fabs(r.H));
}

// A phase at a state of the caller's choosing (PhaseStates.h), at the
// reference's split: its liquid's and vapour's fugacity coefficients give
// the split's K-values, and their enthalpies the feed's.
TEST_F(CubicFlash, PhaseStatesAtTheSplitGiveItsKValuesAndEnthalpy) {
  for (const Row &r : rows) {
    if (!(r.alfa > 0.0 && r.alfa < 1.0))
      continue;
    const std::string name = std::string(r.eos) + " at " + std::to_string(r.T) + " K";
    auto s = fresh(r, r.T);
    auto &liquid = dynamic_cast<Phase::Generic &>(s->child("Lphase"));
    auto &vapor = dynamic_cast<Phase::Generic &>(s->child("Vphase"));
    const std::vector<double> x(r.x.begin(), r.x.end()), y(r.y.begin(), r.y.end());
    const std::optional<PhaseState> l = phaseStateAt(liquid, r.T, r.P, x);
    const std::optional<PhaseState> v = phaseStateAt(vapor, r.T, r.P, y);
    ASSERT_TRUE(l && v) << name;
    for (std::size_t i = 0; i < 3; ++i)
      if (x[i] > 1e-6 && y[i] > 1e-6) {
        EXPECT_NEAR(l->lnphi[i] - v->lnphi[i], std::log(y[i] / x[i]), 1e-6) << name << " " << i;
      }
    EXPECT_NEAR(r.alfa * v->h + (1.0 - r.alfa) * l->h, r.H, 1e-7 * std::fabs(r.H)) << name;
  }
}

TEST_P(CubicFlash, PhFromTheEnthalpyGivesTheTemperatureBack) {
  const Row &r = GetParam();
  for (double offset : {25.0, -15.0}) {
    auto s = fresh(r, r.T + offset);
    dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H =
        Value(r.H, "J/kmol");
    s->flashoption = "PH";
    s->go(SolutionMode::sequential);
    expectSplit(*s, r);
    EXPECT_NEAR(s->Stream::T.value(), r.T, 1e-6) << "estimate " << r.T + offset;
    EXPECT_NEAR(enthalpy(*s), r.H, 1e-9 * std::fabs(r.H));
  }
}

// The same states solved again from the stream's own last state, as a
// unit's outlet is at each pass of a flowsheet: Newton's method from there
// can end at a root of the flash's equations that is not the equilibrium
// (SRK water/Chemical1 at 300 K after 320 K ended at alfa 1, a vapour whose
// liquid would still form). Such a state is solved again from the
// equilibrium at the flash state.
TEST_P(CubicFlash, PtFromTheLastStateGivesTheEquilibrium) {
  const Row &r = GetParam();
  for (double offset : {20.0, -20.0}) {
    auto s = fresh(r, r.T + offset);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    // The first state may be one the stream does not hold (a second
    // liquid): only the second solve is tested.
    s->resetErrors();
    s->Stream::T = Value(r.T, "K");
    s->go(SolutionMode::sequential);
    SCOPED_TRACE("solved first at " + std::to_string(r.T + offset) + " K");
    expectSplit(*s, r);
    EXPECT_NEAR(enthalpy(*s), r.H, 1e-9 * std::fabs(r.H));
  }
}

class CubicFlashTwoLiquids : public CubicFlash {};

TEST_P(CubicFlashTwoLiquids, FailWithAnErrorNotANegativeFraction) {
  const Row &r = GetParam();
  auto s = fresh(r, r.T);
  s->flashoption = "PT";
  s->go(SolutionMode::sequential);
  ASSERT_GE(s->errors.size(), 1u);
  EXPECT_EQ(s->errors[0],
            "the feed splits into two liquids, which a vapour-liquid stream does not hold");
  auto ph = fresh(r, r.T + 25.0);
  dynamic_cast<Phase::MassMolarProperties &>(*ph->Tphase).H = Value(r.H, "J/kmol");
  ph->flashoption = "PH";
  ph->go(SolutionMode::sequential);
  EXPECT_GE(ph->errors.size(), 1u);
}

// Water with 5 % Chemical1 at 282.2222 K, PT from a fresh stream, at 1, 10
// and 20 bar. The model's vapour pressure of Chemical1 is 0.538 bar there
// (Peng-Robinson, equal ln phi of the liquid and the vapour root, brentq in
// python), and the water-rich liquid holds almost none of it: the feed
// splits into two liquids. At 1 and 10 bar the flash used to end at a split
// whose "vapour" was Chemical1 0.99 on the vapour root, supersaturated, where
// the liquid root of the same composition has the lower Gibbs energy, and
// stored it with a warning: an enthalpy off by its heat of vaporisation. At
// 20 bar, where pure Chemical1 has no vapour root at all, it ran out of
// iterations instead of naming the second liquid.
TEST_F(CubicFlash, SupersaturatedVapourIsNoSplitOfTheFeed) {
  for (const double P : {101325.0, 10.0e5, 20.0e5}) {
    const Row r{"PR", {0.95, 0.0, 0.05}, 282.2222, P, 0, {}, {}, 0};
    auto s = fresh(r, r.T);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    ASSERT_GE(s->errors.size(), 1u) << P << " Pa: alfa "
                                    << dynamic_cast<FlashVl &>(*s).alfa.value();
    EXPECT_EQ(s->errors[0],
              "the feed splits into two liquids, which a vapour-liquid stream does not hold")
        << P << " Pa";
  }
}

// Water, hydrogen and Chemical1 at 50 bar (CubicFlashReference.py, pt_flash
// over T): the reference's splits reach -269139706.7 J/kmol at 338.64 K;
// from 338.66 K, where its vapour trial ends as a second liquid, it keeps
// one liquid at -268539460.8 J/kmol and above. No state has -2.69e8 J/kmol
// (the stream holds none of those liquids either: its feed is unstable):
// the flash fails with an error.
TEST_F(CubicFlash, PhToAnEnthalpyNoStateHasFails) {
  const Row r{"PR", {0.8, 0.05, 0.15}, 338.6, 50.0e5, 0, {}, {}, -2.69e8};
  for (double offset : {25.0, -15.0}) {
    auto s = fresh(r, r.T + offset);
    dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H = Value(r.H, "J/kmol");
    s->flashoption = "PH";
    s->go(SolutionMode::sequential);
    EXPECT_GE(s->errors.size(), 1u) << "estimate " << r.T + offset << ": T "
                                    << s->Stream::T.value() << ", alfa " << dynamic_cast<FlashVl &>(*s).alfa.value();
  }
}

// Water 0.05 and Chemical1 0.95 at 100 bar, between 430 and 480 K: the
// equation has one root, a dense fluid of -289.0, -287.2, -285.0 and
// -281.1 MJ/kmol (CubicFlashReference.py, the root's enthalpy); no trial
// near either pure component, on either root, lowers it (tpd_min from each,
// sum Y 1 at the feed itself). Below 465 K the root is liquid-like (its
// packing fraction above the critical one, T below the mixture's
// pseudo-critical temperature); at 480 K, above that temperature, the
// script counts it as vapour-like. The vapour side's corrected branch has a
// root of lower Gibbs energy below 465 K, and the stream reported it as a
// vapour, 15 MJ/kmol off, its enthalpy falling as T rose. The stream does
// not find the dense fluid's state either (its flash holds a vapour and a
// liquid side, and the incipient vapour has no root): it fails, never with
// the vapour, and with the reason, not "the feed splits into two liquids"
// (430 to 460 K) or "exceeded maximum iterations limit" (480 K), which it
// gave before. The SRK row: 440 K, -287.8 MJ/kmol, liquid-like.
TEST_F(CubicFlash, DenseFluidIsNoVapour) {
  const struct {
    const char *eos;
    double T, H;
    bool liquidLike;
  } states[] = {{"PR", 430.0, -289048906.0591783, true},
                {"PR", 445.0, -287185492.76227826, true},
                {"PR", 460.0, -285007138.78567946, true},
                {"PR", 480.0, -281094817.131349, false},
                {"SRK", 440.0, -287813784.4953702, true}};
  for (const auto &state : states) {
    const Row r{state.eos, {0.05, 0.0, 0.95}, state.T, 100.0e5, 0, {}, {}, state.H};
    auto s = fresh(r, r.T);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    SCOPED_TRACE(std::string(state.eos) + " at " + std::to_string(r.T) + " K");
    const double alfa = dynamic_cast<FlashVl &>(*s).alfa.value();
    if (s->errors.size() == 0) {
      EXPECT_NEAR(enthalpy(*s), r.H, 1e-9 * std::fabs(r.H));
    } else {
      EXPECT_EQ(s->errors[0], s->solverMessage(Flash::denseFluid));
    }
    if (state.liquidLike) {
      EXPECT_LT(alfa, 1.0) << "a vapour";
    }
  }
}

// A solid component, absent from the feed, next to the fluid ones. The
// stream is solved again and again from its own last state, as a column's
// stages are at every pass. The solid's K-value residual used to be K itself:
// each Newton step in ln K divided K by e, and after some hundred solves K
// underflowed to 0, its column of the Jacobian vanished and the flash
// failed with a singular matrix. K now stays at its estimate.
class CubicFlashWithSolid : public CubicFlash {
protected:
  void SetUp() override {
    CubicFlash::SetUp();
    components.add(new purecomps::FeF2("FeF2"));
  }
};

TEST_F(CubicFlashWithSolid, RepeatedSolvesKeepTheSolidsKValue) {
  const Row &r = rows[0];
  registerStreamTwoTypes();
  std::unique_ptr<Node> node = NodeFactory().create(
      "StreamPengRobinsonLiquidVapor", Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
  std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
  setFeed(*s, {r.z[0], r.z[1], r.z[2], 0.0}, r.T, r.P);
  s->flashoption = "PT";
  // Each solve starts half a kelvin away from the last one's state, so that
  // every one of them takes Newton steps.
  for (int k = 0; k < 400; ++k) {
    s->Stream::T = Value(r.T + (k % 2 == 0 ? 0.5 : -0.5), "K");
    s->go(SolutionMode::sequential);
    ASSERT_EQ(s->errors.size(), 0u) << "solve " << k << ": " << s->errors[0];
  }
  s->Stream::T = Value(r.T, "K");
  s->go(SolutionMode::sequential);
  expectSplit(*s, r);
  EXPECT_NEAR(dynamic_cast<FlashVl &>(*s).kVL_[3].value() / FlashVl::solidK, 1.0, 1e-12);
}

// A feed with a solid (FeF2), which the vapour never holds: the flash
// starts from the equilibrium of the fluid alone, the solid put in the
// liquid, and Newton's method then solves the whole feed, whose liquid's
// equation holds the solid too. The solid used to switch the equilibrium
// start off: water/Chemical1 with 5 % solid at 300 and 400 K and 1 bar ran
// out of iterations, and the start let run on the whole feed took a liquid
// of the solid alone under the whole fluid as vapour (alfa 0.95 at 350 K).
// Rows from SolidInLiquidFlashReference.py: the fluid's split, then the
// whole feed's equations solved from it. With the solid in the liquid's
// equation the fluid's split is not that of the fluid alone (PR at 350 K:
// 0.45287 of the fluid vaporised, 0.46276 without the solid); where the
// fluid alone is one vapour, the liquid is the solid with traces of it.
struct SolidRow {
  const char *eos;
  std::array<double, 4> z; // H2O, H2, Chemical1, FeF2
  double T, P;
  double alfa;
  std::array<double, 4> x, y;
};

// clang-format off
const SolidRow solidRows[] = {
    {"PR", {0.68, 0.0, 0.27, 0.05}, 300.0, 1.0e5, 0.27802369151173, {0.930572761132833, 0, 0.000172888811423669, 0.0692543500557433}, {0.029308700612072, 0, 0.970691299387928, 0}},
    {"PR", {0.68, 0.0, 0.27, 0.05}, 350.0, 1.0e5, 0.43022803708738, {0.912162122484018, 0, 8.34717982902596e-05, 0.0877544057176923}, {0.372536383409125, 0, 0.627463616590875, 0}},
    {"PR", {0.68, 0.0, 0.27, 0.05}, 400.0, 1.0e5, 0.949999999999982, {3.6676124860947e-13, 0, 8.07050436782582e-49, 0.999999999999633}, {0.715789473684205, 0, 0.284210526315795, 0}},
    {"PR", {0.68, 0.0, 0.27, 0.05}, 600.0, 1.0e5, 0.949999999996389, {7.22259807248163e-11, 0, 9.00021188931908e-33, 0.999999999927774}, {0.71578947368313, 0, 0.28421052631687, 0}},
    {"SRK", {0.68, 0.0, 0.27, 0.05}, 300.0, 1.0e5, 0.277074732668244, {0.930688780847492, 0, 0.00014777687230552, 0.0691634422802027}, {0.0259192320930977, 0, 0.974080767906902, 0}},
    {"SRK", {0.68, 0.0, 0.27, 0.05}, 350.0, 1.0e5, 0.416721692942613, {0.914198166760779, 0, 7.94612685445757e-05, 0.0857223719706768}, {0.352196786158233, 0, 0.647803213841768, 0}},
    {"SRK", {0.68, 0.0, 0.27, 0.05}, 400.0, 1.0e5, 0.949999999999995, {9.40376034611964e-14, 0, 1.02320249307566e-50, 0.999999999999906}, {0.715789473684209, 0, 0.284210526315791, 0}},
    {"PR", {0.45, 0.27, 0.18, 0.1}, 300.0, 5.0e5, 0.453211495114424, {0.817105127942671, 3.67828294930442e-08, 8.76670045978165e-06, 0.182886068574039}, {0.00709670604686952, 0.59574830470574, 0.397154989247391, 0}},
    {"PR", {0.9, 0.0, 0.0, 0.1}, 360.0, 1.0e5, 0, {0.9, 0, 0, 0.1}, {1, 0, 0, 0}},  // one liquid
    {"SRK", {0.6, 0.0, 0.2, 0.2}, 330.0, 2.0e5, 0.222901121305131, {0.74263190861019, 0, 5.85808153970662e-07, 0.257367505581656}, {0.10274320919472, 0, 0.89725679080528, 0}},
};
// clang-format on

class CubicFlashSolidInLiquid : public WaterHydrogenChemical1,
                                public testing::WithParamInterface<SolidRow> {
protected:
  void SetUp() override {
    WaterHydrogenChemical1::SetUp();
    components.add(new purecomps::FeF2("FeF2"));
  }
};

// PT from a fresh stream, and again from its own last state 20 K away (a
// unit's outlet at each pass of a flowsheet).
TEST_P(CubicFlashSolidInLiquid, PtSolvesTheWholeFeedFromTheFluidsSplit) {
  const SolidRow &r = GetParam();
  registerStreamTwoTypes();
  const std::string type = std::string(r.eos) == "PR" ? "StreamPengRobinsonLiquidVapor"
                                                      : "StreamKwongRedlichSoaveLiquidVapor";
  for (double before : {0.0, 20.0, -20.0}) {
    SCOPED_TRACE("solved first at " + std::to_string(r.T + before) + " K");
    std::unique_ptr<Node> node =
        NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
    setFeed(*s, {r.z[0], r.z[1], r.z[2], r.z[3]}, r.T + before, r.P);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    if (before != 0.0) {
      s->resetErrors();
      s->Stream::T = Value(r.T, "K");
      s->go(SolutionMode::sequential);
    }
    ASSERT_EQ(s->errors.size(), 0u) << s->errors[0];
    const double alfa = s->phases()[0]->fraction.value();
    if (r.alfa == 0.0)
      EXPECT_EQ(alfa, 0.0);
    else
      EXPECT_NEAR(alfa, r.alfa, 1e-8);
    for (std::size_t i = 0; i < 4; ++i) {
      const double x = s->phases()[1]->fracs()[i].value(), y = s->phases()[0]->fracs()[i].value();
      EXPECT_NEAR(x, r.x[i], 1e-8) << "x[" << i << "]";
      if (r.alfa > 0.0) {
        EXPECT_NEAR(y, r.y[i], 1e-8) << "y[" << i << "]";
      }
      EXPECT_NEAR(alfa * y + (1.0 - alfa) * x, r.z[i], 1e-12) << "balance of " << i;
    }
  }
}

// PH to the enthalpy of the PT state, from 25 K above and 15 K below, gives
// its temperature and split back.
TEST_P(CubicFlashSolidInLiquid, PhGivesThePtStateBack) {
  const SolidRow &r = GetParam();
  registerStreamTwoTypes();
  const std::string type = std::string(r.eos) == "PR" ? "StreamPengRobinsonLiquidVapor"
                                                      : "StreamKwongRedlichSoaveLiquidVapor";
  const auto stream = [&](double T) {
    std::unique_ptr<Node> node =
        NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
    setFeed(*s, {r.z[0], r.z[1], r.z[2], r.z[3]}, T, r.P);
    return s;
  };
  auto pt = stream(r.T);
  pt->flashoption = "PT";
  pt->go(SolutionMode::sequential);
  ASSERT_EQ(pt->errors.size(), 0u) << pt->errors[0];
  const double H = dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase).H.value();
  for (double offset : {25.0, -15.0}) {
    auto s = stream(r.T + offset);
    dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H = Value(H, "J/kmol");
    s->flashoption = "PH";
    s->go(SolutionMode::sequential);
    ASSERT_EQ(s->errors.size(), 0u) << "estimate " << r.T + offset << ": " << s->errors[0];
    EXPECT_NEAR(s->Stream::T.value(), r.T, 1e-6) << "estimate " << r.T + offset;
    EXPECT_NEAR(s->phases()[0]->fraction.value(), pt->phases()[0]->fraction.value(), 1e-8)
        << "estimate " << r.T + offset;
  }
}

// Where the solid is more than the fluid's liquid can hold, the equation
// has the solid and that liquid apart: from the fluid's split (0.51512 of
// water/Chemical1 1:1 vaporised alone at 300 K and 1 bar) the whole feed's
// equations with 30 % solid end with all the fluid as vapour over a liquid
// of the solid (SolidInLiquidFlashReference.py's with_solids: alfa 0.7),
// its water more than three times its vapour pressure. Two liquids, which
// the stream does not hold: an error, not that vapour.
TEST_F(CubicFlashSolidInLiquid, SolidsDrivingTheFluidsLiquidOutAreTwoLiquids) {
  registerStreamTwoTypes();
  std::unique_ptr<Node> node = NodeFactory().create(
      "StreamPengRobinsonLiquidVapor", Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
  std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
  setFeed(*s, {0.35, 0.0, 0.35, 0.3}, 300.0, 1.0e5);
  s->flashoption = "PT";
  s->go(SolutionMode::sequential);
  ASSERT_GE(s->errors.size(), 1u) << "alfa " << s->phases()[0]->fraction.value();
  EXPECT_EQ(s->errors[0], s->solverMessage(Flash::secondLiquid));
}

// A stream without flow (a drum's outlet that receives none) keeps whatever
// composition it has, here equal parts of water, hydrogen, Chemical1 and the
// solid, whose fluid the equation splits into two liquids: no matter, no
// state to test, no error. A degasser whose drum was all vapour failed so
// on its empty condensate ("the flash found no state of the feed").
TEST_F(CubicFlashSolidInLiquid, AStreamWithoutFlowHoldsNoStateToTest) {
  registerStreamTwoTypes();
  for (const char *type : {"StreamPengRobinsonLiquidVapor", "StreamKwongRedlichSoaveLiquidVapor"}) {
    std::unique_ptr<Node> node =
        NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
    setFeed(*s, {0.25, 0.25, 0.25, 0.25}, 300.0, 1.0e5, 0.0);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    EXPECT_TRUE(s->errors.value().empty()) << type << ": " << s->errors.value().front();
    EXPECT_EQ(s->checkHeldState(), 0) << type;
  }
}

// Just below the fluid's dew point the fluid's liquid is smaller than the
// solid: water/Chemical1 with 5 % solid at 365 K and 1 bar, whose fluid
// alone vaporises 0.9735 (PR). The whole feed's split from the fluid's
// loses that liquid before it holds all the solid. The model's equilibrium
// has three phases, each stable by its tangent plane and lower in Gibbs
// energy than the fluid all vapour over a liquid of the solid
// (SolidInLiquidFlashReference.py --three-phases, the solid's constants
// those of FeF2): vapour, the fluid's liquid and the solid's liquid PR
// 0.924814, 0.025187, 0.05 (G/RT -1.704478 against -1.704340), SRK
// 0.836200, 0.113800, 0.05 (-1.760232 against -1.756913). Two liquids,
// which the stream does not hold: an error, not that vapour.
TEST_F(CubicFlashSolidInLiquid, BelowTheFluidsDewPointTheSolidAndItsLiquidAreTwoLiquids) {
  registerStreamTwoTypes();
  for (const char *type : {"StreamPengRobinsonLiquidVapor", "StreamKwongRedlichSoaveLiquidVapor"}) {
    SCOPED_TRACE(type);
    std::unique_ptr<Node> node =
        NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    std::unique_ptr<Stream> s(dynamic_cast<Stream *>(node.release()));
    setFeed(*s, {0.68, 0.0, 0.27, 0.05}, 365.0, 1.0e5);
    s->flashoption = "PT";
    s->go(SolutionMode::sequential);
    ASSERT_GE(s->errors.size(), 1u) << "alfa " << s->phases()[0]->fraction.value();
    EXPECT_EQ(s->errors[0], s->solverMessage(Flash::secondLiquid));
  }
}

// A flash drum solves its outlet's flash equations (T, P, alfa) with its own
// Newton iteration (step limit 0.1, at most 200 iterations) from where the
// last calculation left them. A stage of a 40-stage Chemical1/hydrogen
// column left its outlet one vapour phase at alfa a hair past 1 and then
// asked for an enthalpy inside the two-phase range: past the bound the total
// enthalpy was alfa hV, which falls with alfa, so the iteration went on out
// of [0, 1] until the 200 iterations ran out (and from alfa 1 + 2.4e-14 the
// linear pull's kink ended it on a plateau). The reference is
// IdealFlashReference.py's ph (brentq on T): 288.7903777997721 K,
// alfa 0.5197436093655246.
using IdealFlashNewton = WaterHydrogenChemical1;

TEST_F(IdealFlashNewton, DrumIterationFromPastTheBoundReachesTheSplit) {
  registerStreamTwoTypes();
  const double H = -266720125.99040303, Tref = 288.7903777997721, alfaRef = 0.5197436093655246;
  const double T0 = 288.79037771619244;
  for (double alfa0 : {1.0000000000000244, 1.001}) {
    std::unique_ptr<Node> node = NodeFactory().create(
        "StreamIdealLiquidVapor", Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
    auto &s = dynamic_cast<StreamTwo<FlashVlT> &>(*node);
    setFeed(s, {0.0, 0.069487508642032431, 0.93051249135796765}, T0, 101325.0);
    s.flashoption = "PT";
    s.go(SolutionMode::sequential);
    dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase).H = Value(H, "J/kmol");
    s.setFlash(static_cast<int>(Velta::Utility::FlashMode::PH));
    s.setUnknownValue(2, Value(alfa0));
    SolverNleRecipesAutomatic solver(static_cast<int>(s.size()), &s);
    s.zero_residuals_ = false;
    s.init(solver.x());
    EXPECT_EQ(solver.solve({.alf = 1e-8,
                            .tolx = 1e-10,
                            .tolf = 1e-11,
                            .maxIterations = 200,
                            .stepMax = 0.1}),
              0)
        << alfa0;
    EXPECT_NEAR(s.FlashBase::T.value(), Tref, 1e-7) << alfa0;
    EXPECT_NEAR(s.alfa.value(), alfaRef, 1e-8) << alfa0;
  }
}

// Water, Chemical1 and Chemical2 at 1 atm, Soave-Redlich-Kwong, from the
// start-up a user gets. With 2 % water in Chemical1 and Chemical2 at
// 277.4407 K the flash used to settle at alfa 0.98553 with a liquid of
// 99.93 % water: a solution of the equilibrium equations (G/RT -0.78485),
// but Chemical1's liquid would still split off it, and the split of a
// Chemical1-rich liquid has the lower G/RT -0.87500 and a stable liquid.
// Two ordinary splits must not move. In the last row every split has an
// unstable liquid (three phases, which the stream does not hold): the one of
// lower Gibbs energy is kept, with a warning naming the second liquid.
// Rows from CubicFlashStabilityReference.py (flash, then the liquid's
// stability test and the split of lower G/RT).
struct StabilityRow {
  std::array<double, 3> z; // H2O, Chemical1, Chemical2
  double T;
  double alfa;
  std::array<double, 3> x, y;
  const char *warning; // nullptr for none
};

// clang-format off
const StabilityRow stabilityRows[] = {
    {{0.02, 0.59, 0.39}, 277.4407, 0.630001054280876, {0.0456442620896774, 0.931757136697648, 0.0225986012126744}, {0.0049391522879971, 0.389286398949833, 0.60577444876217}, nullptr},
    {{0, 0.63, 0.37}, 260, 0.40494719623999, {0, 0.951177436147788, 0.0488225638522116}, {0, 0.158043321058265, 0.841956678941735}, nullptr},
    {{0.43, 0.28, 0.29}, 322.3398, 0.630000145286856, {0.999516180341527, 0.000379180325835, 0.000104639332637969}, {0.0955224517651461, 0.444221648880895, 0.460255899353959}, nullptr},
    // G/RT -1.69072 against -1.57950 at alfa 0.63000; second liquid (0.02004104, 0.96236268, 0.01759628)
    {{0.18, 0.3, 0.52}, 263.3355, 0.821401562552622, {0.999460494737315, 0.000423051020789787, 0.000116454241895329}, {0.00182361151697459, 0.365137415634649, 0.633038972848377},
     "the liquid is unstable: the model predicts a second liquid phase (H2O 0.02004, Chemical1 0.9624, Chemical2 0.0176), which a vapour-liquid stream does not hold"},
};
// clang-format on

class CubicFlashStability : public StreamTwoFixture {};

TEST_F(CubicFlashStability, PtKeepsTheSplitOfLeastGibbsEnergy) {
  useFluids({&kernelFluids[0], &kernelFluids[2], &kernelFluids[3]});
  registerStreamTwoTypes();
  for (const StabilityRow &r : stabilityRows) {
    SCOPED_TRACE(testing::Message() << "T " << r.T << ", z[0] " << r.z[0]);
    std::unique_ptr<Node> node = NodeFactory().create("StreamKwongRedlichSoaveLiquidVapor",
                                                      Defaults("S01", "test stream"), 0, nullptr,
                                                      nullptr, nullptr);
    auto &s = dynamic_cast<Stream &>(*node);
    setFeed(s, {r.z[0], r.z[1], r.z[2]}, r.T, 101325.0);
    s.flashoption = "PT";
    s.go(SolutionMode::sequential);
    ASSERT_EQ(s.errors.size(), 0u) << s.errors[0];
    EXPECT_NEAR(s.phases()[0]->fraction.value(), r.alfa, 1e-8);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(s.phases()[1]->fracs()[i].value(), r.x[i], 1e-8) << "x[" << i << "]";
      EXPECT_NEAR(s.phases()[0]->fracs()[i].value(), r.y[i], 1e-8) << "y[" << i << "]";
    }
    // Calculated again, from its last state, as a stored case is: the same
    // split and the same warning (it went missing there).
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "fresh" : "again");
      if (pass == 1) {
        s.resetErrors();
        s.go(SolutionMode::sequential);
        EXPECT_NEAR(s.phases()[0]->fraction.value(), r.alfa, 1e-8);
      }
      if (r.warning == nullptr) {
        EXPECT_EQ(s.warnings.size(), 0u);
      } else {
        ASSERT_EQ(s.warnings.size(), 1u);
        EXPECT_EQ(s.warnings[0], r.warning);
      }
    }
    // PH to that enthalpy, from 25 K above, comes back to the same split.
    std::unique_ptr<Node> phNode = NodeFactory().create("StreamKwongRedlichSoaveLiquidVapor",
                                                        Defaults("S02", "test stream"), 0,
                                                        nullptr, nullptr, nullptr);
    auto &ph = dynamic_cast<Stream &>(*phNode);
    setFeed(ph, {r.z[0], r.z[1], r.z[2]}, r.T + 25.0, 101325.0);
    dynamic_cast<Phase::MassMolarProperties &>(*ph.Tphase).H =
        dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase).H;
    ph.flashoption = "PH";
    ph.go(SolutionMode::sequential);
    ASSERT_EQ(ph.errors.size(), 0u) << ph.errors[0];
    EXPECT_NEAR(ph.T.value(), r.T, 1e-6);
    EXPECT_NEAR(ph.phases()[0]->fraction.value(), r.alfa, 1e-8);
  }
}

// One liquid at the flash state that the model would split into two
// (water with Chemical1 or Chemical2, no interaction parameters): the
// stream holds it as one liquid, as before, and says so with the warning
// that a split's unstable liquid gets, which it used to leave out. A
// stable liquid (Chemical1 alone, Chemical1/Chemical2 subcooled) gets none.
// H: CubicFlashReference.py's enthalpy() at alfa 0, its NAMES, CRIT and
// h_ideal set to these components (the kernel's critical constants, the
// placeholder ideal gas: water's DIPPR 107 from 298.15 K, formation
// enthalpy 0); W: LiquidStabilityReference.py's largest_sum(eos, names, z,
// T, P, "liquid"), 0 where no trial sums above 1. The build before the
// warning gave the same states to the last bit.
struct OneLiquidRow {
  const char *eos;
  std::array<double, 3> z; // H2O, Chemical1, Chemical2
  double T, P, H;
  std::array<double, 3> W; // the second liquid, all 0 for none
};

// clang-format off
const OneLiquidRow oneLiquidRows[] = {
    {"PR", {0.5, 0.5, 0}, 300, 5e5, -33690374.7187753, {0.9995022095, 0.0004977904525, 0}},   // sum Y 1.988
    {"SRK", {0.5, 0.5, 0}, 300, 5e5, -34452661.7290304, {0.9995614084, 0.0004385915546, 0}},  // 2.035
    {"PR", {0.5, 0, 0.5}, 250, 50e5, -29592906.5002948, {0.9979444951, 0, 0.002055504881}},   // 2.124
    {"SRK", {0.5, 0, 0.5}, 250, 50e5, -30258765.3991817, {0.9984732856, 0, 0.001526714366}},  // 2.271
    {"PR", {0, 1, 0}, 300, 5e5, -29296897.7565954, {0, 0, 0}},
    {"SRK", {0, 0.5, 0.5}, 250, 20e5, -25357045.593174, {0, 0, 0}},  // vapour trial sum Y 0.394
};
// clang-format on

// The second liquid's mole fractions named in the warning.
std::array<double, 3> secondLiquidIn(const std::string &warning) {
  const std::string head = "the liquid is unstable: the model predicts a second liquid phase (",
                    tail = "), which a vapour-liquid stream does not hold";
  EXPECT_EQ(warning.rfind(head, 0), 0u) << warning;
  EXPECT_GT(warning.size(), head.size() + tail.size()) << warning;
  EXPECT_EQ(warning.substr(warning.size() - std::min(warning.size(), tail.size())), tail);
  std::istringstream in(warning.substr(head.size(), warning.size() - head.size() - tail.size()));
  in.imbue(std::locale::classic());
  std::array<double, 3> w{};
  std::string name;
  double x = 0.0;
  while (in >> name >> x) {
    for (int i = 0; i < 3; ++i)
      if (components[i]->name() == name)
        w[static_cast<std::size_t>(i)] = x;
    in.ignore(1, ',');
  }
  return w;
}

TEST_F(CubicFlashStability, OneLiquidThatWouldSplitIsHeldWithAWarning) {
  useFluids({&kernelFluids[0], &kernelFluids[2], &kernelFluids[3]});
  registerStreamTwoTypes();
  for (const OneLiquidRow &r : oneLiquidRows) {
    SCOPED_TRACE(testing::Message() << r.eos << " z " << r.z[0] << "/" << r.z[1] << "/" << r.z[2]
                                    << " at " << r.T << " K, " << r.P << " Pa");
    const std::string type = std::string(r.eos) == "PR" ? "StreamPengRobinsonLiquidVapor"
                                                        : "StreamKwongRedlichSoaveLiquidVapor";
    const auto flashed = [&](bool tested) {
      std::unique_ptr<Node> node =
          NodeFactory().create(type, Defaults("S01", "test stream"), 0, nullptr, nullptr, nullptr);
      auto &s = dynamic_cast<Stream &>(*node);
      dynamic_cast<FlashBase &>(s).testEachSolve(tested);
      setFeed(s, {r.z[0], r.z[1], r.z[2]}, r.T, r.P);
      s.flashoption = "PT";
      s.go(SolutionMode::sequential);
      return node;
    };
    const auto expectWarning = [&](const Stream &s) {
      if (r.W[0] + r.W[1] + r.W[2] == 0.0) {
        EXPECT_EQ(s.warnings.size(), 0u) << s.warnings[0];
        return;
      }
      ASSERT_EQ(s.warnings.size(), 1u);
      const std::array<double, 3> w = secondLiquidIn(s.warnings[0]);
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(w[i], r.W[i], 1e-3 * r.W[i]) << "W[" << i << "]";
    };
    std::unique_ptr<Node> node = flashed(true);
    auto &s = dynamic_cast<Stream &>(*node);
    ASSERT_EQ(s.errors.size(), 0u) << s.errors[0];
    EXPECT_EQ(s.phases()[0]->fraction.value(), 0.0);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(s.phases()[1]->fracs()[i].value(), r.z[i], 1e-15);
    const double H = dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase).H.value();
    EXPECT_NEAR(H, r.H, 1e-9 * std::fabs(r.H));
    expectWarning(s);
    // Solved again from its own last state: the warning once more.
    s.resetErrors();
    s.go(SolutionMode::sequential);
    expectWarning(s);
    // A stream whose owner tests its solves (a column's) gets no test and
    // no warning, and the same state to the last bit.
    std::unique_ptr<Node> untested = flashed(false);
    auto &u = dynamic_cast<Stream &>(*untested);
    EXPECT_EQ(u.warnings.size(), 0u);
    EXPECT_EQ(u.T.value(), s.T.value());
    EXPECT_EQ(u.phases()[0]->fraction.value(), 0.0);
    EXPECT_EQ(dynamic_cast<Phase::MassMolarProperties &>(*u.Tphase).H.value(), H);
  }
}

// A split near three phases whose liquid splits, and from whose second
// liquid no split of its own follows: 64.7 % water in Chemical1 (SRK) at
// 329.09 K and 3.4986 bar, from the temperature search of a flash in an
// SRK column, which met such states thousands of times. The equilibrium keeps
// the first split, with its liquid's second liquid, and the flash fails on
// the second liquid, as before. The substitution of a split from that
// second liquid never settled there and ran out its 2000 steps each time;
// it stops once its smallest change has not halved over 100 steps.
// Reference: CubicFlashStabilityReference.py's substitution and
// largest_sum for the two components give the first split and its
// liquid's second liquid (sum Y 1.11864); from that liquid against the
// split's vapour, one step puts both K-values below 1: no split of its own.
TEST_F(CubicFlashStability, ThreePhasesKeepTheFirstSplitWithoutSubstitutingInVain) {
  useFluids({&kernelFluids[0], &kernelFluids[2], &kernelFluids[3]});
  registerStreamTwoTypes();
  const std::array<double, 3> z{0.64653019770311615, 0.35346980229688385, 0.0};
  const double T = 329.08981921408116, P = 349858.33333333331;
  const double alfa = 0.36643249346824;
  const std::array<double, 3> x{0.997145539069813, 0.00285446093018721, 0.0};
  const std::array<double, 3> y{0.0403107942900462, 0.959689205709954, 0.0};
  const std::array<double, 3> W{0.10809927, 0.89190073, 0.0};
  std::unique_ptr<Node> node = NodeFactory().create("StreamKwongRedlichSoaveLiquidVapor",
                                                    Defaults("S01", "test stream"), 0, nullptr,
                                                    nullptr, nullptr);
  auto &s = dynamic_cast<Stream &>(*node);
  setFeed(s, {z[0], z[1], z[2]}, T, P);
  s.flashoption = "PT";
  s.go(SolutionMode::sequential);
  ASSERT_EQ(s.errors.size(), 1u);
  EXPECT_EQ(s.errors[0],
            "the feed splits into two liquids, which a vapour-liquid stream does not hold");

  auto &vapor = dynamic_cast<Phase::Generic &>(*s.phases()[0]);
  auto &liquid = dynamic_cast<Phase::Generic &>(*s.phases()[1]);
  const std::vector<Value> feed{Value(z[0]), Value(z[1]), Value(z[2])};
  std::optional<tangentplane::Equilibrium> equilibrium = tangentplane::equilibriumOf(
      vapor.model(), vapor.phaseType(), liquid.model(), liquid.phaseType(), feed, 3);
  ASSERT_TRUE(equilibrium.has_value());
  const std::optional<tangentplane::Split> split = equilibrium->at(T, P);
  ASSERT_TRUE(split.has_value());
  EXPECT_NEAR(split->alfa, alfa, 1e-8);
  for (std::size_t i = 0; i < 2; ++i) {
    const double xi = z[i] / (1.0 + split->alfa * (split->K[i] - 1.0));
    EXPECT_NEAR(xi, x[i], 1e-8) << "x[" << i << "]";
    EXPECT_NEAR(split->K[i] * xi, y[i], 1e-8) << "y[" << i << "]";
  }
  ASSERT_EQ(split->secondLiquid.size(), 3u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(split->secondLiquid[i], W[i], 1e-3 * W[i]) << "W[" << i << "]";
  // 135 substitutions; 2031 without the stop.
  EXPECT_LT(equilibrium->substitutions(), 400);
}

std::string rowName(const testing::TestParamInfo<Row> &info) {
  return std::string(info.param.eos) + "Row" + std::to_string(info.index);
}

// Chemical1 alone (and with 1e-10 of hydrogen, or 1e-12 or 1e-9 of water)
// at its boiling point, PH between its liquid and its vapour: the state
// lies on the boiling line, at the fraction of the lever rule. The start's
// bracket of T ends on the jump of the equilibrium states' enthalpy there
// (liquid below, vapour above), and Newton's steps from either used to go
// past alfa 1 and stall: a nearly pure bottom stage of a column failed at
// every pass. With a trace of water (K far below 1) the split's residual
// takes the liquid-only correction near the solution, which leaves it
// quadratic in ln K there: every row ended up to 8e-5 K off the boiling
// point at residuals below 1e-9, its vapour supersaturated, and failed
// ("the feed splits into two liquids"), the ideal row with its T, alfa
// and H missed. The saturation temperature and the two enthalpies are
// CubicFlashReference.py's phase() and enthalpy() for pure Chemical1 (ln
// phi of the liquid and the vapour root equal, brentq to 1e-14 K); H = H_L
// + alfa (H_V - H_L). The ideal stream's K-values follow from T alone, and
// its equilibrium states jump at the boiling point the same way.
// clang-format off
const Row boilingLine[] = {
    {"SRK", {0.0, 0.0, 1.0}, 297.0504025965039, 101325.0, 0.3, {0, 0, 1}, {0, 0, 1}, -294419626.7130259},
    {"SRK", {0.0, 0.0, 1.0}, 297.0504025965039, 101325.0, 0.7, {0, 0, 1}, {0, 0, 1}, -282458091.9858694},
    {"PR", {0.0, 0.0, 1.0}, 296.69822648481085, 101325.0, 0.3, {0, 0, 1}, {0, 0, 1}, -294073730.9870452},
    {"PR", {0.0, 0.0, 1.0}, 342.46335552326036, 5.0e5, 0.7, {0, 0, 1}, {0, 0, 1}, -280537216.07306194},
    // IdealFlashReference.py: K = 1 (brentq to 1e-13 K), hl and hv there.
    {"ideal", {0.0, 0.0, 1.0}, 292.7764449953587, 101325.0, 0.3, {0, 0, 1}, {0, 0, 1}, -291170642.6498936},
};
// clang-format on

class CubicFlashBoilingLine : public CubicFlash {};

TEST_P(CubicFlashBoilingLine, PhGivesTheLeverRuleSplit) {
  const Row &r = GetParam();
  // Traces of water (K far below 1) and of hydrogen (K far above 1).
  const std::array<double, 2> traces[] = {{0.0, 0.0}, {0.0, 1e-10}, {1e-12, 0.0}, {1e-9, 0.0}};
  for (const std::array<double, 2> &trace : traces)
    for (const double offset : {-15.0, 0.0, 25.0}) {
      SCOPED_TRACE(testing::Message() << "water " << trace[0] << ", hydrogen " << trace[1]
                                      << ", estimate " << r.T + offset);
      Row fed = r;
      fed.z = {trace[0], trace[1], 1.0 - trace[0] - trace[1]};
      auto s = fresh(fed, r.T + offset);
      dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H = Value(r.H, "J/kmol");
      s->flashoption = "PH";
      s->go(SolutionMode::sequential);
      ASSERT_EQ(s->errors.size(), 0u) << s->errors[0];
      // The traces move the boiling point by about 3e-7 K at most.
      EXPECT_NEAR(s->Stream::T.value(), r.T, 1e-6);
      EXPECT_NEAR(dynamic_cast<FlashVl &>(*s).alfa.value(), r.alfa, 1e-8);
      EXPECT_NEAR(enthalpy(*s), r.H, 1e-9 * std::fabs(r.H));
    }
}

// Chemical1 with traces of water or hydrogen, PH at the enthalpy of a vapour
// fraction a hair from 0 or 1 of the pure component at its boiling point,
// from three estimates, against NearBoundFlashReference.py. Near a trivial
// split the residual's slope in alfa is of the order of (ln K)^2: flashes
// ended a hair beyond a bound and failed as "no state", or ended at a bound
// up to 2e-4 K off ("converged to a local minimum", the enthalpy 7.9e-8
// off, which passed).
struct Saturated {
  const char *eos;
  double T, P, hl, hv;
};
const Saturated saturated[] = {
    {"SRK", 297.0504025965039, 101325.0, -303390777.75839335, -273486940.940502},
    {"PR", 296.69822648481085, 101325.0, -302892169.7252902, -273497373.93114036},
    {"PR", 342.46335552326036, 5e5, -298927362.7976821, -272655724.6196533},
    {"ideal", 292.7764449953587, 101325.0, -298762390.6925828, -273456563.88361883},
};
struct NearBound {
  int saturated;
  double fraction, water, hydrogen, T;
};
// clang-format off
const NearBound nearBounds[] = {
    {0, 1e-09, 1e-12, 0.0, 297.0504025965304},
    {0, 1e-09, 1e-09, 0.0, 297.05040262309956},
    {0, 1e-09, 0.0, 1e-09, 297.0503116139038},
    {0, 1e-06, 1e-12, 0.0, 297.05040259653026},
    {0, 1e-06, 1e-09, 0.0, 297.05040262309944},
    {0, 1e-06, 0.0, 1e-09, 297.0503119493978},
    {0, 0.999999, 1e-12, 0.0, 297.0504025965305},
    {0, 0.999999, 1e-09, 0.0, 297.0504026230998},
    {0, 0.999999, 0.0, 1e-09, 297.0504025474429},
    {0, 0.999999999, 1e-12, 0.0, 297.0504025965306},
    {0, 0.999999999, 1e-09, 0.0, 297.0504026230998},
    {0, 0.999999999, 0.0, 1e-09, 297.05040254744296},
    {1, 1e-09, 1e-12, 0.0, 296.6982264848362},
    {1, 1e-09, 1e-09, 0.0, 296.6982265101808},
    {1, 1e-09, 0.0, 1e-09, 296.6981501814024},
    {1, 1e-06, 1e-12, 0.0, 296.69822648483614},
    {1, 1e-06, 1e-09, 0.0, 296.6982265101805},
    {1, 1e-06, 0.0, 1e-09, 296.6981504141321},
    {1, 0.999999, 1e-12, 0.0, 296.69822648483625},
    {1, 0.999999, 1e-09, 0.0, 296.69822651018103},
    {1, 0.999999, 0.0, 1e-09, 296.69822643502016},
    {1, 0.999999999, 1e-12, 0.0, 296.6982264848365},
    {1, 0.999999999, 1e-09, 0.0, 296.69822651018086},
    {1, 0.999999999, 0.0, 1e-09, 296.6982264350201},
    {2, 1e-09, 1e-12, 0.0, 342.46335552328685},
    {2, 1e-09, 1e-09, 0.0, 342.4633555328576},
    {2, 1e-09, 0.0, 1e-09, 342.4633420799639},
    {2, 1e-06, 1e-12, 0.0, 342.4633555232869},
    {2, 1e-06, 1e-09, 0.0, 342.4633555500418},
    {2, 1e-06, 0.0, 1e-09, 342.46334207996387},
    {2, 0.999999, 1e-12, 0.0, 342.4633555232872},
    {2, 0.999999, 1e-09, 0.0, 342.463355550042},
    {2, 0.999999, 0.0, 1e-09, 342.46335544912836},
    {2, 0.999999999, 1e-12, 0.0, 342.4633555232871},
    {2, 0.999999999, 1e-09, 0.0, 342.463355550042},
    {2, 0.999999999, 0.0, 1e-09, 342.46335544912836},
    {3, 1e-09, 1e-12, 0.0, 292.7764449953861},
    {3, 1e-09, 1e-09, 0.0, 292.7764450228623},
    {3, 1e-09, 0.0, 1e-09, 292.7746975224547},
    {3, 1e-06, 1e-12, 0.0, 292.77644499538604},
    {3, 1e-06, 1e-09, 0.0, 292.7764450228626},
    {3, 1e-06, 0.0, 1e-09, 292.7747921240315},
    {3, 0.999999, 1e-12, 0.0, 292.776444996578},
    {3, 0.999999, 1e-09, 0.0, 292.7764462145749},
    {3, 0.999999, 0.0, 1e-09, 292.7764449672205},
    {3, 0.999999999, 1e-12, 0.0, 292.77644499657805},
    {3, 0.999999999, 1e-09, 0.0, 292.7764462146276},
    {3, 0.999999999, 0.0, 1e-09, 292.7764449672205},
};
// clang-format on

// The near-bound cases on the fixture of the boiling line.
class CubicFlashNearBound : public CubicFlashBoilingLine {
protected:
  // The enthalpy set point of a case: its vapour fraction of the way from
  // the pure liquid to the pure vapour.
  static double nearBoundEnthalpy(const NearBound &c) {
    const Saturated &sat = saturated[c.saturated];
    return sat.hl + c.fraction * (sat.hv - sat.hl);
  }

  // A fresh stream of the case's trace mixture, set for its PH flash from
  // an estimate offset from the pure boiling point.
  static std::unique_ptr<Stream> nearBoundStream(const NearBound &c, double offset) {
    const Saturated &sat = saturated[c.saturated];
    const Row fed{sat.eos, {c.water, c.hydrogen, 1.0 - c.water - c.hydrogen}, sat.T, sat.P,
                  0.0, {}, {}, 0.0};
    auto s = fresh(fed, sat.T + offset);
    dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H =
        Value(nearBoundEnthalpy(c), "J/kmol");
    s->flashoption = "PH";
    return s;
  }
};

TEST_F(CubicFlashNearBound, PhAHairFromEitherBoundMeetsTheTraceMixturesState) {
  for (const NearBound &c : nearBounds)
    for (const double offset : {-10.0, 0.0, 10.0}) {
      const Saturated &sat = saturated[c.saturated];
      SCOPED_TRACE(testing::Message() << sat.eos << " at " << sat.P << " Pa, vapour fraction "
                                      << c.fraction << ", water " << c.water << ", hydrogen "
                                      << c.hydrogen << ", estimate " << sat.T + offset);
      const double H = nearBoundEnthalpy(c);
      auto s = nearBoundStream(c, offset);
      s->go(SolutionMode::sequential);
      ASSERT_EQ(s->errors.size(), 0u) << s->errors[0];
      // A dubious stop at residuals below 1e-9 stays where it stopped: 1.7e-6
      // K off at most here.
      EXPECT_NEAR(s->Stream::T.value(), c.T, 1e-5);
      // A fraction within 1e-8 of its bound may end on it as one phase:
      // 1e-8 of the heat of vaporisation is 1e-9 of H.
      EXPECT_NEAR(enthalpy(*s), H, 3e-9 * std::fabs(H));
    }
}

// Logging writes the equation of state's lines and changes no number: the
// same flashes quiet and logging (verbosity 3, the engine's level-1 lines)
// end in the same state to the last bit. They used to differ by up to
// 1.9e-7 K, the logging engine computing on values.
TEST_F(CubicFlashNearBound, LoggingChangesNoNumberOfAFlash) {
  auto flash = [&](const NearBound &c, double offset, bool logging) {
    auto s = nearBoundStream(c, offset);
    std::string log;
    if (logging) {
      const VerbosityScope engineLines(3);
      testing::internal::CaptureStdout();
      s->go(SolutionMode::sequential);
      log = testing::internal::GetCapturedStdout();
    } else {
      s->go(SolutionMode::sequential);
    }
    std::vector<double> state{s->Stream::T.value(), enthalpy(*s),
                              static_cast<double>(s->errors.size())};
    for (const auto &phase : s->phases()) {
      state.push_back(phase->fraction.value());
      for (const Value &x : phase->fracs())
        state.push_back(x.value());
    }
    return std::make_pair(state, log);
  };
  // Cases whose logged flash differed: PR and SRK, near either bound.
  for (const std::size_t k : {0u, 9u, 20u, 26u, 31u})
    for (const double offset : {-10.0, 10.0}) {
      const NearBound &c = nearBounds[k];
      SCOPED_TRACE(testing::Message() << "case " << k << ", estimate offset " << offset);
      const auto quiet = flash(c, offset, false);
      const auto logged = flash(c, offset, true);
      EXPECT_NE(logged.second.find("Phase::EosCubic::Interface::precompute"), std::string::npos);
      EXPECT_EQ(quiet.first, logged.first);
    }
}

INSTANTIATE_TEST_SUITE_P(WaterHydrogenChemical1, CubicFlash, testing::ValuesIn(rows), rowName);
INSTANTIATE_TEST_SUITE_P(WaterHydrogenChemical1Solid, CubicFlashSolidInLiquid,
                         testing::ValuesIn(solidRows));
INSTANTIATE_TEST_SUITE_P(PureChemical1, CubicFlashBoilingLine, testing::ValuesIn(boilingLine),
                         rowName);
INSTANTIATE_TEST_SUITE_P(WaterChemical1, CubicFlashTwoLiquids, testing::ValuesIn(twoLiquids),
                         rowName);

} // namespace
