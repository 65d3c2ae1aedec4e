// Single-phase streams with ideal phases: flash specification, residuals,
// solution and the round trips between the flash modes.

#include "StreamTestSupport.h"

#include "velta/core/SolverNleInterface.h"
#include "velta/phases/ActivityParameters.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/ErrorUnit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace streamtest;
using Velta::Utility::FlashMode;

namespace {

// go(SolutionMode::sequential), with the text of an Error as the test's failure.
void calculateOrFail(Stream &s) {
  try {
    s.go(SolutionMode::sequential);
  } catch (const Error &e) {
    FAIL() << e.message();
  }
}

// Two components with the same vapour heat capacity 30000 J/(kmol*K) and
// h0 = s0 = 0, so that at P0 = 101325 Pa and x = (0.5, 0.5):
//   H(T) = 30000 (T - 298.15) J/kmol
//   S(T) = 30000 ln(T / 298.15) + 8314.4 ln 2 J/(kmol*K)   (ideal mixing)
// The activity-model phases get a binary's parameters: NRTL with alpha 0.3
// and b = (300, -100) K (NRTL2 also with temperature-dependent a, e, f and
// c), UNIFAC the groups of ethanol (CH3, CH2, OH) and water (H2O).
class StreamOneIdeal : public ComponentsFixture {
protected:
  void SetUp() override {
    use(lightAndHeavy());
    using namespace Phase::Activity;
    ParametersNrtl1::resize(2);
    ParametersNrtl2::resize(2);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const double b = i == j ? 0.0 : (i == 0 ? 300.0 : -100.0);
        ParametersNrtl1::alpha(i, j) = i == j ? 0.0 : 0.3;
        ParametersNrtl1::b(i, j) = b;
        ParametersNrtl2::a(i, j) = i == j ? 0.0 : 0.2;
        ParametersNrtl2::b(i, j) = b;
        ParametersNrtl2::e(i, j) = i == j ? 0.0 : 0.1;
        ParametersNrtl2::f(i, j) = i == j ? 0.0 : 1e-4;
        ParametersNrtl2::c(i, j) = i == j ? 0.0 : 0.3;
      }
    ParametersUnifac::componentSubgroups() = {{0, {{1, 1}, {2, 1}, {14, 1}}}, {1, {{16, 1}}}};
  }
  void TearDown() override {
    using namespace Phase::Activity;
    ParametersNrtl1::resize(0);
    ParametersNrtl2::resize(0);
    ParametersUnifac::componentSubgroups().clear();
    ComponentsFixture::TearDown();
  }
};

TEST_F(StreamOneIdeal, PtResidualsVanishAtTheSetPointsAfterTheEstimate) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 350.0, 2e5);
  s->setFlash(fm(FlashMode::PT));
  s->estimate(s->P, s->T);
  EXPECT_DOUBLE_EQ(s->FlashBase::P.value(), 2e5);
  EXPECT_DOUBLE_EQ(s->FlashBase::T.value(), 350.0);
  s->calculateResiduals(s->residuals, 0);
  EXPECT_EQ(s->residuals[0].value(), 0.0);
  EXPECT_EQ(s->residuals[1].value(), 0.0);
  // One kelvin off gives 1000 / 298.15, one bar off 1e5 / 101325.
  s->FlashBase::T = Value(349.0, "K");
  s->FlashBase::P = Value(3e5, "Pa");
  s->calculateResiduals(s->residuals, 0);
  EXPECT_NEAR(s->residuals[0].value(), 1000.0 / 298.15, 1e-12);
  EXPECT_NEAR(s->residuals[1].value(), 1e5 / 101325.0, 1e-12);
}

TEST_F(StreamOneIdeal, SolverIsConfiguredForTheFlash) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  auto &solver = dynamic_cast<SolverNleRecipes &>(s->solver());
  EXPECT_EQ(solver.size(), 2);
  const NewtonOptions &options = Flash::newtonOptions;
  EXPECT_EQ(options.maxIterations, 500);
  EXPECT_EQ(options.stepMax, 0.5);
  EXPECT_EQ(options.alf, 1e-7);
  EXPECT_EQ(options.tolx, 1e-7);
  // 1e-10: a flashed state to 1e-10 of its density and temperature.
  EXPECT_EQ(options.tolf, 1e-10);
  EXPECT_EQ(options.tolmin, 1e-6);
  EXPECT_EQ(s->unknownTag(0), "T");
  EXPECT_EQ(s->unknownTag(1), "P");
  EXPECT_EQ(s->name(), "single phase Flash objective function/StreamOne[vapor:PhaseIdeal<vapor>]:S01");
}

TEST_F(StreamOneIdeal, PhFindsTheHandCalculatedTemperature) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 300.0, 101325.0);
  total(*s).H = Value(30000.0 * (350.0 - 298.15), "J/kmol");
  s->flashoption = "PH";
  s->go(SolutionMode::sequential);
  EXPECT_TRUE(s->errors.value().empty());
  EXPECT_NEAR(s->T.value(), 350.0, 1e-5);
  EXPECT_GT(s->NITER_NLEFlash.value(), 0);
  EXPECT_LT(s->NITER_NLEFlash.value(), 8);
  EXPECT_EQ(s->nCalculations.value(), 1);
}

TEST_F(StreamOneIdeal, PsFindsTheHandCalculatedTemperature) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 300.0, 101325.0);
  total(*s).S = Value(30000.0 * std::log(350.0 / 298.15) + 8314.4 * std::log(2.0), "J/(kmol*K)");
  s->flashoption = "PS";
  s->go(SolutionMode::sequential);
  EXPECT_NEAR(s->T.value(), 350.0, 1e-5);
}

// Flash PT, read the property back, flash a fresh stream in the other mode
// from a distant estimate: the solver's tolerance (TOLF 1e-8 on relative
// residuals) holds T within 1e-5 K and P within 1e-6 relative.
struct RoundTrip {
  const char *name;
  const char *phase;
  FlashMode mode;
};

class StreamOneRoundTrip : public StreamOneIdeal, public testing::WithParamInterface<RoundTrip> {};

TEST_P(StreamOneRoundTrip, ReturnsToThePtState) {
  const RoundTrip &c = GetParam();
  auto pt = makeStreamOne(c.phase, "A");
  setFeed(*pt, {0.3, 0.7}, 350.0, 2e5);
  calculateOrFail(*pt);
  ASSERT_TRUE(pt->errors.value().empty());

  // Distant estimates where the mode leaves T or P free.
  const bool densityMode = c.mode == FlashMode::RT || c.mode == FlashMode::RH;
  auto other = makeStreamOne(c.phase, "B");
  setFeed(*other, {0.3, 0.7}, c.mode == FlashMode::RT ? 350.0 : 310.0, densityMode ? 1.5e5 : 2e5);
  total(*other).H = total(*pt).H;
  total(*other).S = total(*pt).S;
  total(*other).v = total(*pt).v;
  other->flashoption = Velta::Utility::flashModeName(fm(c.mode));
  other->go(SolutionMode::sequential);
  EXPECT_TRUE(other->errors.value().empty()) << other->errors.value().front();
  EXPECT_NEAR(other->T.value(), 350.0, 1e-5);
  EXPECT_NEAR(other->P.value() / 2e5, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, StreamOneRoundTrip,
    testing::Values(RoundTrip{"VaporPH", "PhaseIdeal<vapor>", FlashMode::PH},
                    RoundTrip{"VaporPS", "PhaseIdeal<vapor>", FlashMode::PS},
                    RoundTrip{"VaporRT", "PhaseIdeal<vapor>", FlashMode::RT},
                    RoundTrip{"VaporRH", "PhaseIdeal<vapor>", FlashMode::RH},
                    RoundTrip{"LiquidPH", "PhaseIdeal<liquid>", FlashMode::PH},
                    RoundTrip{"LiquidPS", "PhaseIdeal<liquid>", FlashMode::PS},
                    RoundTrip{"Nrtl1PH", "PhaseNrtl1", FlashMode::PH},
                    RoundTrip{"Nrtl2PS", "PhaseNrtl2", FlashMode::PS},
                    RoundTrip{"UnifacPH", "PhaseUnifac", FlashMode::PH}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

class StreamOneCubic : public ComponentsFixture {
protected:
  void SetUp() override { useMethanePropane(); }
};

TEST_F(StreamOneCubic, EquationOfStatePhaseAddsItsPackingFractionWithThePhaseBounds) {
  auto vapor = makeStreamOne("PhasePengRobinson<vapor>");
  auto liquid = makeStreamOne("PhasePengRobinson<liquid>");
  auto ideal = makeStreamOne("PhaseIdeal<liquid>");
  ASSERT_EQ(vapor->size(), 3u);
  EXPECT_EQ(vapor->unknownTag(2), "beta[0]");
  auto &engineV = dynamic_cast<Phase::EosInterface &>(
      dynamic_cast<Phase::Generic &>(*vapor->Tphase).model());
  auto &engineL = dynamic_cast<Phase::EosInterface &>(
      dynamic_cast<Phase::Generic &>(*liquid->Tphase).model());
  EXPECT_EQ(vapor->scaler(2).xmin(), 0.0);
  EXPECT_EQ(vapor->scaler(2).xmax(), engineV.betamax());
  EXPECT_EQ(liquid->scaler(2).xmin(), engineL.betamin());
  EXPECT_EQ(liquid->scaler(2).xmax(), 1.0);
  EXPECT_EQ(ideal->size(), 2u);
}

TEST_F(StreamOneCubic, PengRobinsonVaporDensityMatchesTheCubicRoot) {
  // Pure propane at 350 K and 2e5 Pa: the largest root of the
  // Peng-Robinson cubic Z^3 - (1 - B) Z^2 + (A - 3B^2 - 2B) Z - (AB - B^2 - B^3)
  // with Omega_a 0.457235529, Omega_b 0.077796074 and
  // kappa = 0.37464 + 1.54226 w - 0.26992 w^2, by numpy.roots (python3):
  // Z = 0.97880608, so rho = P / (Z R T).
  auto s = makeStreamOne("PhasePengRobinson<vapor>");
  setFeed(*s, {0.0, 1.0}, 350.0, 2e5);
  s->go(SolutionMode::sequential);
  ASSERT_TRUE(s->errors.value().empty()) << s->errors.value().front();
  const double Z = 0.9788060790606734;
  EXPECT_NEAR(total(*s).rho.value() / 44.1, 2e5 / (Z * 8314.4 * 350.0), 2e-6);
}

// A cubic phase whose equation has no root of its kind at (T, P) is no
// state of the stream: the flash solves the continuation that keeps its root
// finding off the unstable branch, where a "vapour" of propane at 300 K and
// 20 bar had a negative heat capacity. Roots of the phase's kind on the
// stable side of saturation stand. Z of the roots by numpy's roots of the
// cubic in v with the constants of useMethanePropane (PR Omega_a
// 0.4572355289, Omega_b 0.0777960739, SRK 0.42747, 0.08664, R 8314.4;
// /usr/bin/python3): propane at 300 K and 20 bar has one root, b/v 0.656
// (PR), and at 250 K and 20 bar one, b/v 0.754 (SRK), both liquids;
// at 360 K and 20 bar one, b/v 0.048 (PR), a vapour below the
// pseudo-critical 375.8 K (SupercriticalVaporReference.py's state(), mpmath);
// propane at 300 K and 9.9 and 10.1 bar has three (PR, saturation 9.98638
// bar), at 250 K and 2.1 bar three (SRK, saturation 2.17660 bar;
// CubicMetastableReference.py, mpmath). Above the pseudo-critical
// temperature the one root is either kind's: methane/propane 0.6/0.4 at
// 350 K (pseudo-critical 236.7 K) has one, b/v 0.0027 (PR, Z 0.99211 by
// state()), which the liquid holds.
TEST_F(StreamOneCubic, PhaseWithoutARootOfItsKindIsNoState) {
  const struct {
    const char *phase, *kind;
    std::vector<double> x;
    double T, P;
    const char *state; // T and P as the error names them
    double Z;          // of the phase's root; 0 where it has none
  } rows[] = {
      {"PhasePengRobinson<vapor>", "vapor", {0.0, 1.0}, 300.0, 20e5,
       "T = 300 K and P = 2e+06 Pa", 0.0},
      {"PhasePengRobinson<liquid>", "liquid", {0.0, 1.0}, 360.0, 20e5,
       "T = 360 K and P = 2e+06 Pa", 0.0},
      {"PhasePengRobinson<liquid>", "liquid", {0.6, 0.4}, 350.0, 2e5, "", 0.9921088696489356},
      {"PhaseKwongRedlichSoave<vapor>", "vapor", {0.0, 1.0}, 250.0, 20e5,
       "T = 250 K and P = 2e+06 Pa", 0.0},
      {"PhasePengRobinson<vapor>", "vapor", {0.0, 1.0}, 300.0, 9.9e5, "", 0.8168779063383948},
      {"PhasePengRobinson<liquid>", "liquid", {0.0, 1.0}, 300.0, 10.1e5, "", 0.03512772331667033},
      {"PhaseKwongRedlichSoave<vapor>", "vapor", {0.0, 1.0}, 250.0, 2.1e5, "", 0.9450017481284225},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.phase) + " " + std::to_string(row.T) + " K " +
                 std::to_string(row.P) + " Pa");
    auto s = makeStreamOne(row.phase);
    setFeed(*s, row.x, row.T, row.P);
    s->go(SolutionMode::sequential);
    if (row.Z == 0.0) {
      ASSERT_EQ(s->errors.value().size(), 1u);
      EXPECT_EQ(s->errors.value().front(),
                std::string("the stream's ") + row.kind + " phase (" + row.phase +
                    ") has no state of its kind at " + row.state +
                    " (its equation of state has no " + row.kind + " root there)");
      continue;
    }
    ASSERT_TRUE(s->errors.value().empty()) << s->errors.value().front();
    const double mw = row.x[0] * 16.04 + row.x[1] * 44.1;
    EXPECT_NEAR(total(*s).rho.value() / mw, row.P / (row.Z * 8314.4 * row.T), 2e-6);
  }
}

// CO2 (304.1282 K, 7.3773 MPa, omega 0.22394, 44.0095 kg/kmol) and methane
// (190.564 K, 4.5992 MPa, 0.01142, 16.04246 kg/kmol) with the routes of
// LinearComponent.
void useCarbonDioxideMethane() {
  components.clear();
  PureData co2;
  co2.mw = 44.0095;
  PureData methane;
  methane.mw = 16.04246;
  components.add(new CriticalComponent("CO2", co2, 304.1282, 7.3773e6, 0.22394));
  components.add(new CriticalComponent("CH4", methane, 190.564, 4.5992e6, 0.01142));
}

// A state of a one-phase cubic stream above the mixture's pseudo-critical
// temperature, on the equation's one root, or an error where the phase has
// no state there. rho (kmol/m3), H (J/kmol), S (J/(kmol*K)) and ln phi of
// CO2 and methane.
struct OneRootRow {
  const char *phase;
  std::vector<double> x; // CO2, methane
  double T, P;
  double rho, H, S;
  std::array<double, 2> lnphi;
  const char *error; // the start of the one error; null for a state
};

// Each row's PT state against its reference; PH and PS from 20 K below, RT
// and RH at the state's density from 0.9 times its pressure (RH also from
// 20 K below) come back to it.
void expectTheOneRoot(const std::vector<OneRootRow> &rows) {
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.phase) + " " + std::to_string(row.x[0]) + " " +
                 std::to_string(row.T) + " K " + std::to_string(row.P) + " Pa");
    auto s = makeStreamOne(row.phase);
    setFeed(*s, row.x, row.T, row.P);
    s->go(SolutionMode::sequential);
    if (row.error) {
      ASSERT_EQ(s->errors.value().size(), 1u);
      EXPECT_EQ(s->errors.value().front().rfind(row.error, 0), 0u) << s->errors.value().front();
      continue;
    }
    ASSERT_TRUE(s->errors.value().empty()) << s->errors.value().front();
    auto &phase = dynamic_cast<Phase::Generic &>(*s->Tphase);
    const double mw = row.x[0] * 44.0095 + row.x[1] * 16.04246;
    EXPECT_NEAR(total(*s).rho.value() / mw / row.rho, 1.0, 1e-9);
    EXPECT_NEAR(total(*s).H.value(), row.H, 1e-6 * std::fabs(row.H));
    EXPECT_NEAR(total(*s).S.value(), row.S, 1e-6 * std::fabs(row.S));
    phase.prepare(s->T);
    phase.preparefugacity(s->P, s->T);
    for (int i = 0; i < 2; ++i) {
      if (row.x[i] > 0.0) {
        EXPECT_NEAR(phase.fugacity(i).value(), row.lnphi[i], 1e-9);
      }
    }
    for (const FlashMode mode : {FlashMode::PH, FlashMode::PS, FlashMode::RT, FlashMode::RH}) {
      SCOPED_TRACE(Velta::Utility::flashModeName(fm(mode)));
      const bool densityMode = mode == FlashMode::RT || mode == FlashMode::RH;
      auto other = makeStreamOne(row.phase, "B");
      setFeed(*other, row.x, mode == FlashMode::RT ? row.T : row.T - 20.0,
              densityMode ? 0.9 * row.P : row.P);
      total(*other).H = total(*s).H;
      total(*other).S = total(*s).S;
      total(*other).v = total(*s).v;
      other->flashoption = Velta::Utility::flashModeName(fm(mode));
      other->go(SolutionMode::sequential);
      EXPECT_TRUE(other->errors.value().empty()) << other->errors.value().front();
      EXPECT_NEAR(other->T.value(), row.T, 1e-6);
      EXPECT_NEAR(other->P.value() / row.P, 1.0, 1e-8);
      EXPECT_NEAR(total(*other).rho.value() / total(*s).rho.value(), 1.0, 1e-8);
    }
  }
}

// A dense supercritical fluid in a cubic vapour stream: above the mixture's
// pseudo-critical temperature the equation has one root, and at these
// states it lies beyond the vapour's bound on b/v, 1.2 times the critical
// packing fraction (CO2 at 310 K and 100 bar: b/v 0.382 by SRK, bound
// 0.312). Every flash mode ended "exceeded maximum iterations limit"; the
// stream holds that root now, with its density, enthalpy, entropy and
// fugacity coefficients. Below the pseudo-critical temperature the vapour
// stays off the liquid root: CO2 at 290 K and 100 bar has that root alone
// (SRK b/v 0.517), at 280 K and 45 bar three, whose vapour is metastable
// (SRK saturation 41.9926 bar, CubicMetastableReference.py). rho (kmol/m3),
// H (J/kmol), S (J/(kmol*K)) and ln phi by SupercriticalVaporReference.py
// (mpmath from the equations, the ideal gas of LinearComponent).
TEST_F(StreamOneCubic, DenseSupercriticalVaporHoldsTheOneRoot) {
  useCarbonDioxideMethane();
  expectTheOneRoot({
      {"PhaseKwongRedlichSoave<vapor>", {1.0, 0.0}, 310.0, 100e5, 12.8760165982979,
       -8754170.77119333, -61741.7018111831, {-0.559854004679208, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<vapor>", {1.0, 0.0}, 310.0, 200e5, 17.3978053063582,
       -10473778.2423567, -69360.4653773081, {-1.00383796343069, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<vapor>", {1.0, 0.0}, 350.0, 300e5, 15.5699435312833,
       -7556627.76957369, -62345.0745616661, {-0.744920825702575, 0.0}, nullptr},
      {"PhasePengRobinson<vapor>", {1.0, 0.0}, 310.0, 100e5, 14.1219892332796,
       -8782844.94005083, -61481.8600903441, {-0.602230969912319, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<vapor>", {0.0, 1.0}, 200.0, 100e5, 15.1483160323203,
       -8262311.19094009, -70190.0700876365, {0.0, -0.788649932274314}, nullptr},
      {"PhasePengRobinson<vapor>", {0.0, 1.0}, 200.0, 100e5, 16.7113873736448,
       -8268073.80634051, -69740.7079434111, {0.0, -0.846161625388375}, nullptr},
      {"PhaseKwongRedlichSoave<vapor>", {0.8, 0.2}, 300.0, 200e5, 16.3287272259882,
       -9104917.06995203, -62716.755597766, {-1.12626432254779, 0.0460843858834967}, nullptr},
      {"PhasePengRobinson<vapor>", {0.8, 0.2}, 300.0, 200e5, 18.033313052455,
       -9160278.32858552, -62316.9432896778, {-1.19340420324575, -0.0367643931062184}, nullptr},
      {"PhaseKwongRedlichSoave<vapor>", {1.0, 0.0}, 290.0, 100e5, 0.0, 0.0, 0.0, {0.0, 0.0},
       "the stream's vapor phase (PhaseKwongRedlichSoave<vapor>) has no state of its kind"},
      {"PhaseKwongRedlichSoave<vapor>", {1.0, 0.0}, 280.0, 45e5, 0.0, 0.0, 0.0, {0.0, 0.0},
       "the stream's vapor phase (PhaseKwongRedlichSoave<vapor>) holds a metastable state"},
  });
}

// The mirror in a cubic liquid stream: a gas-like supercritical fluid has
// its one root below the liquid's bound on b/v, 0.8 times the critical
// packing fraction (SRK 0.208, PR 0.202; CO2 at 350 K and 50 bar: SRK b/v
// 0.060), where the liquid's pressure is the continuation that keeps it off
// a vapour root, and every state was "no liquid root there". The dense
// SRK CO2 at 310 K and 200 bar (b/v 0.517) held its root before and does
// still. Below the pseudo-critical temperature (307.5 K) SRK CO2 at 300 K
// and 50 bar has one root, a vapour's (b/v 0.086): no liquid state. By
// SupercriticalVaporReference.py, as the vapours above.
TEST_F(StreamOneCubic, GasLikeSupercriticalLiquidHoldsTheOneRoot) {
  useCarbonDioxideMethane();
  expectTheOneRoot({
      {"PhaseKwongRedlichSoave<liquid>", {1.0, 0.0}, 350.0, 50e5, 2.02335147970361,
       -131416.112546555, -31208.7668444409, {-0.146442563606272, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<liquid>", {1.0, 0.0}, 400.0, 150e5, 5.76086066171881,
       -825021.97120302, -40419.8741046526, {-0.24251655335908, 0.0}, nullptr},
      {"PhasePengRobinson<liquid>", {1.0, 0.0}, 320.0, 60e5, 3.2446427998424,
       -2147113.58665878, -38230.5041161224, {-0.281260346917626, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<liquid>", {0.0, 1.0}, 250.0, 50e5, 2.86914278054618,
       -2672937.10117586, -41270.0035053955, {0.0, -0.161707467967826}, nullptr},
      {"PhasePengRobinson<liquid>", {0.0, 1.0}, 300.0, 150e5, 7.46886159103379,
       -2414137.05916503, -47361.5453339336, {0.0, -0.268929709668006}, nullptr},
      {"PhaseKwongRedlichSoave<liquid>", {0.5, 0.5}, 300.0, 80e5, 4.35903970955206,
       -2545949.00503627, -36906.5615517491, {-0.419574588639565, -0.0953728175962118},
       nullptr},
      {"PhasePengRobinson<liquid>", {0.8, 0.2}, 350.0, 120e5, 6.0313073411368,
       -2327437.9938208, -39031.5408358613, {-0.40371873401793, -0.0614983748281044}, nullptr},
      {"PhaseKwongRedlichSoave<liquid>", {1.0, 0.0}, 310.0, 200e5, 17.3978053063582,
       -10473778.2423567, -69360.4653773081, {-1.00383796343069, 0.0}, nullptr},
      {"PhaseKwongRedlichSoave<liquid>", {1.0, 0.0}, 300.0, 50e5, 0.0, 0.0, 0.0, {0.0, 0.0},
       "the stream's liquid phase (PhaseKwongRedlichSoave<liquid>) has no state of its kind"},
  });
}

// A load restores a stream's phase from its stored density and then calls
// initializeNonPersistents, which started a cubic vapour at most at 0.99
// times its bound on b/v and a liquid at least at 1.01 times its own: SRK
// CO2 vapour at 310 K and 200 bar (b/v 0.517) came back at b/v 0.309,
// 10.398 kmol/m3, the liquid at 350 K and 50 bar (b/v 0.060) at 0.210,
// until calculated again. Above the pseudo-critical temperature the stored
// root stands. rho by SupercriticalVaporReference.py.
TEST_F(StreamOneCubic, RestoredSupercriticalFluidKeepsItsDensity) {
  useCarbonDioxideMethane();
  const struct {
    const char *phase;
    double T, P, rho;
  } rows[] = {
      {"PhaseKwongRedlichSoave<vapor>", 310.0, 200e5, 17.3978053063582},
      {"PhaseKwongRedlichSoave<liquid>", 350.0, 50e5, 2.02335147970361},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.phase);
    auto s = makeStreamOne(row.phase);
    setFeed(*s, {1.0, 0.0}, row.T, row.P);
    s->go(SolutionMode::sequential);
    ASSERT_TRUE(s->errors.value().empty()) << s->errors.value().front();
    auto &phase = dynamic_cast<Phase::Generic &>(*s->Tphase);
    for (int calculation = 0; calculation < 2; ++calculation) {
      SCOPED_TRACE(calculation ? "recalculated" : "restored");
      s->initializeNonPersistents();
      if (calculation)
        s->go(SolutionMode::sequential);
      EXPECT_TRUE(s->errors.value().empty()) << s->errors.value().front();
      EXPECT_NEAR(phase.calculate_rho(s->P, s->T).value() / row.rho, 1.0, 1e-9);
      EXPECT_NEAR(total(*s).rho.value() / 44.0095 / row.rho, 1.0, 1e-9);
    }
  }
}

// A cubic phase held the metastable state of its kind without an error: a
// "vapour" below its dew point, a "liquid" above its bubble point. Such a
// state is none now, and the states on the stable side of the boundary stay
// clean, near it and far from it. sumY is the split test's: the largest sum
// of a trial phase of the other kind, or exp((G_held - G_other) / RT) of the
// other root at the phase's composition; above 1 the state is metastable.
// By CubicMetastableReference.py (mpmath from the PR and SRK equations and
// the constants of useMethanePropane and useCriticalWater), whose
// boundaries the rows straddle: propane's saturation at 300 K 9.98638 bar
// (PR), at 250 K 2.17660 bar (SRK); methane/propane 0.3/0.7 at 5 bar, dew
// point 262.775 K (PR), 262.689 K (SRK); 0.1/0.9 at 20 bar, bubble point
// 280.957 K (PR), 279.787 K (SRK); water at 20 bar, saturation 485.212 K
// (PR). Far from them the states have no trial of the other kind (0).
TEST_F(StreamOneCubic, MetastableStatesAreNone) {
  const struct {
    const char *phase;
    bool water;
    std::vector<double> x;
    double T, P, sumY;
  } rows[] = {
      {"PhasePengRobinson<vapor>", false, {0.0, 1.0}, 300.0, 11e5, 1.07700280496},
      {"PhasePengRobinson<liquid>", false, {0.0, 1.0}, 300.0, 8e5, 1.19567755127},
      {"PhaseKwongRedlichSoave<vapor>", false, {0.0, 1.0}, 250.0, 5e5, 2.10278266697},
      {"PhasePengRobinson<vapor>", false, {0.0, 1.0}, 300.0, 9.9e5, 0.993235166118},
      {"PhasePengRobinson<liquid>", false, {0.0, 1.0}, 300.0, 10.1e5, 0.991227993083},
      {"PhaseKwongRedlichSoave<vapor>", false, {0.0, 1.0}, 250.0, 2.1e5, 0.967045622113},
      {"PhasePengRobinson<vapor>", false, {0.3, 0.7}, 262.0, 5e5, 1.02304991144},
      {"PhasePengRobinson<vapor>", false, {0.3, 0.7}, 263.5, 5e5, 0.979068730578},
      {"PhasePengRobinson<liquid>", false, {0.1, 0.9}, 282.0, 20e5, 1.01084839666},
      {"PhasePengRobinson<liquid>", false, {0.1, 0.9}, 280.0, 20e5, 0.990077709788},
      {"PhaseKwongRedlichSoave<vapor>", false, {0.3, 0.7}, 262.2, 5e5, 1.0146734859},
      {"PhaseKwongRedlichSoave<vapor>", false, {0.3, 0.7}, 263.2, 5e5, 0.984969768917},
      {"PhaseKwongRedlichSoave<liquid>", false, {0.1, 0.9}, 280.5, 20e5, 1.00733630505},
      {"PhaseKwongRedlichSoave<liquid>", false, {0.1, 0.9}, 279.0, 20e5, 0.991926947098},
      {"PhasePengRobinson<vapor>", true, {1.0}, 476.46, 20e5, 1.17514658327},
      {"PhasePengRobinson<vapor>", true, {1.0}, 486.0, 20e5, 0.985964285225},
      {"PhasePengRobinson<liquid>", true, {1.0}, 490.0, 20e5, 1.08865466058},
      {"PhasePengRobinson<liquid>", true, {1.0}, 480.0, 20e5, 0.90924104068},
      {"PhasePengRobinson<vapor>", false, {0.6, 0.4}, 350.0, 2e5, 0.0},
      {"PhasePengRobinson<liquid>", false, {0.0, 1.0}, 250.0, 20e5, 0.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.phase) + " " + std::to_string(row.T) + " K " +
                 std::to_string(row.P) + " Pa");
    if (row.water)
      useCriticalWater();
    else
      useMethanePropane();
    auto s = makeStreamOne(row.phase);
    setFeed(*s, row.x, row.T, row.P);
    s->go(SolutionMode::sequential);
    expectSplitTestOf(*s, row.phase, row.sumY);
  }
}

// The phases of a converged vapour-liquid split keep their states in
// one-phase streams of their kinds (as a drum's or a column's outlets):
// methane/propane 0.3/0.7 at 250 K and 5 bar, between its bubble and dew
// points, by PR and SRK.
TEST_F(StreamOneCubic, PhasesOfAConvergedSplitStayClean) {
  for (const std::string model : {"PengRobinson", "KwongRedlichSoave"}) {
    SCOPED_TRACE(model);
    expectPhasesOfASplitClean(model, {0.3, 0.7}, 250.0, 5e5);
  }
}

struct CubicTrip {
  const char *name;
  const char *phase;
  std::vector<double> x;
  double T, P;
  FlashMode mode;
};

class StreamOneCubicRoundTrip : public StreamOneCubic,
                                public testing::WithParamInterface<CubicTrip> {};

TEST_P(StreamOneCubicRoundTrip, ReturnsToThePtState) {
  const CubicTrip &c = GetParam();
  auto pt = makeStreamOne(c.phase, "A");
  setFeed(*pt, c.x, c.T, c.P);
  pt->go(SolutionMode::sequential);
  ASSERT_TRUE(pt->errors.value().empty()) << pt->errors.value().front();

  const bool densityMode = c.mode == FlashMode::RT || c.mode == FlashMode::RH;
  auto other = makeStreamOne(c.phase, "B");
  setFeed(*other, c.x, c.mode == FlashMode::RT ? c.T : 0.95 * c.T,
          densityMode ? 0.9 * c.P : c.P);
  total(*other).H = total(*pt).H;
  total(*other).S = total(*pt).S;
  total(*other).v = total(*pt).v;
  other->flashoption = Velta::Utility::flashModeName(fm(c.mode));
  other->go(SolutionMode::sequential);
  EXPECT_TRUE(other->errors.value().empty()) << other->errors.value().front();
  EXPECT_NEAR(other->T.value(), c.T, 1e-5);
  EXPECT_NEAR(other->P.value() / c.P, 1.0, 1e-6);
  EXPECT_NEAR(total(*other).rho.value() / total(*pt).rho.value(), 1.0, 1e-6);
}

std::vector<CubicTrip> cubicTrips() {
  std::vector<CubicTrip> trips;
  const struct {
    const char *name, *phase;
    std::vector<double> x;
    double T, P;
  } states[] = {{"PengRobinsonVapor", "PhasePengRobinson<vapor>", {0.6, 0.4}, 350.0, 2e5},
                {"PengRobinsonLiquid", "PhasePengRobinson<liquid>", {0.0, 1.0}, 250.0, 20e5},
                {"KwongRedlichSoaveVapor", "PhaseKwongRedlichSoave<vapor>", {0.6, 0.4}, 350.0, 2e5},
                {"VanDerWaalsVapor", "PhaseVanDerWaals<vapor>", {0.6, 0.4}, 350.0, 2e5}};
  const std::pair<const char *, FlashMode> modes[] = {
      {"PH", FlashMode::PH}, {"PS", FlashMode::PS}, {"RT", FlashMode::RT}, {"RH", FlashMode::RH}};
  static std::vector<std::string> names;
  names.reserve(16);
  for (const auto &s : states)
    for (const auto &[modeName, mode] : modes) {
      names.push_back(std::string(s.name) + modeName);
      trips.push_back({names.back().c_str(), s.phase, s.x, s.T, s.P, mode});
    }
  return trips;
}

INSTANTIATE_TEST_SUITE_P(Cubic, StreamOneCubicRoundTrip, testing::ValuesIn(cubicTrips()),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST_F(StreamOneIdeal, EnthalpyResidualOffsetNearAZeroSetPoint) {
  // At 299.15 K the vapour enthalpy is 30000 J/kmol (h0 = 0 at 298.15 K).
  const struct {
    double Hset, expected;
  } cases[] = {{0.0, 30001.0 / 1.0 - 1.0},
               {0.05, 30001.0 / 1.05 - 1.0},
               {-0.1, 30000.0 / -0.1 - 1.0},
               {60000.0, 0.5 - 1.0}};
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 299.15, 101325.0);
  for (const auto &c : cases) {
    s->setFlash_(fm(FlashMode::PH), Value(101325.0, "Pa"), Value(c.Hset, "J/kmol"), true);
    s->FlashBase::T = Value(299.15, "K");
    s->calculateResiduals(s->residuals, 0);
    EXPECT_NEAR(s->residuals[0].value(), c.expected, 1e-9 * std::fabs(c.expected)) << c.Hset;
  }
}

TEST_F(StreamOneIdeal, ClipAndSimultaneousSolution) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  s->FlashBase::T = Value(2000.0, "K");
  s->FlashBase::P = Value(std::nan(""), "Pa");
  s->clip_();
  EXPECT_EQ(s->FlashBase::T.value(), 1500.0);
  EXPECT_EQ(s->FlashBase::P.value(), 1e10);
  s->FlashBase::T = Value(20.0, "K");
  s->FlashBase::P = Value(-1.0, "Pa");
  s->clip_();
  EXPECT_EQ(s->FlashBase::T.value(), 50.0);
  EXPECT_EQ(s->FlashBase::P.value(), 1e-5);

  s->setFlash_(fm(FlashMode::PT), Value(2e5, "Pa"), Value(350.0, "K"), true);
  EXPECT_EQ(s->solveFlash(true, false), 0);
  EXPECT_EQ(s->FlashBase::T.value(), 50.0);
  // Skipped: identity rows leave the unknowns where they are.
  EXPECT_EQ(s->solveFlash(false, true), 0);
  EXPECT_EQ(s->FlashBase::T.value(), 50.0);
  EXPECT_EQ(s->FlashBase::P.value(), 1e-5);
}

TEST_F(StreamOneIdeal, FlashModeErrors) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  EXPECT_THROW(s->setFlash_(fm(FlashMode::PA), Value(1e5, "Pa"), Value(0.5), true),
               ErrorSmartEnum);
  EXPECT_EQ(s->mode, 2);
  EXPECT_THROW(s->calculateResidualsFlashMode(), ErrorSmartEnum);
  s->setFlash_(fm(FlashMode::SA), Value(1e5, "Pa"), Value(0.5), false);
  EXPECT_EQ(s->mode, 7);
  s->mode = 9;
  EXPECT_THROW(s->estimate(s->P, s->T), ErrorSmartEnum);
  s->setFlash_(fm(FlashMode::PT), Value(1e5, "Pa"), Value(300.0, "K"), true);
  EXPECT_THROW(s->setFlash_(fm(FlashMode::PT), Value(300.0, "K"), Value(1e5, "Pa"), true),
               ErrorUnit);
}

} // namespace
