// The three cubic equations of state against an independent textbook
// calculation, their estimates and constants, and the two roots at a
// saturation pressure.

#include "EosTestSupport.h"

#include "velta/phases/EosCubicKwongRedlichSoave.h"
#include "velta/phases/EosCubicPengRobinson.h"
#include "velta/phases/EosCubicVanDerWaals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace eostest;
using Phase::EosCubic::KwongRedlichSoave;
using Phase::EosCubic::PengRobinson;
using Phase::EosCubic::VanDerWaals;

namespace {

enum Engine { vdW, SRK, PR };
const double absent = std::numeric_limits<double>::quiet_NaN();

struct Result {
  double Z, rho, lnphi[3], H, S, Cp;
};

struct ReferenceState {
  const char *name;
  Engine engine;
  const char *phaseType;
  double x[3]; // CH4, C4H10, CO2
  double T;    // K
  double P;    // Pa
  Result expected;
};

void PrintTo(const ReferenceState &state, std::ostream *stream) { *stream << state.name; }

// Reference values from a textbook calculation in mpmath (30 digits), not
// from this code: R = 8314.4 J/(kmol*K); Tc, Pc, omega of CH4 190.564 K,
// 4.5992e6 Pa, 0.01142; C4H10 425.125 K, 3.796e6 Pa, 0.201; CO2 304.1282 K,
// 7.3773e6 Pa, 0.22394; OmegaA/OmegaB 27/64, 1/8 (vdW), 0.42747, 0.08664
// (SRK), 0.4572355289, 0.0777960739 (PR); geometric-mean mixing, no k_ij.
// Z is the largest (vapour) or smallest (liquid) root of the cubic in Z;
// ln phi_i from the closed forms b_i/b (Z-1) - ln(Z-B) - A/(B(d1-d2))
// (2 sum_j x_j a_ij/a - b_i/b) ln((Z+d1 B)/(Z+d2 B)) (vdW: b_i/(v-b)
// - ln(Z(1-b/v)) - 2 sum_j x_j a_ij/(R T v)); H_res = R T (Z-1) + (T a' - a)
// ln((Z+d1 B)/(Z+d2 B))/(b(d1-d2)) (vdW: R T (Z-1) - a/v), S_res = R ln(Z-B)
// + a' ln(...)/(b(d1-d2)) (vdW: R ln(Z-B)), a' by mpmath.diff, and Cp_res
// as the numerical T derivative of H_res at constant P.
// Units: rho kmol/m3, H J/kmol, S and Cp J/(kmol*K).
// clang-format off
const ReferenceState referenceStates[] = {
    {"vdWMethaneVapour", vdW, "vapor", {1, 0, 0}, 300, 5e+06, {0.900516847813, 2.22600426893, {-0.0994319303277, absent, absent}, -760733.8867, -1709.06278082, 4207.04579059}},
    {"vdWButaneLiquid", vdW, "liquid", {0, 1, 0}, 300, 1e+06, {0.0655568298051, 6.11547066396, {absent, -0.369806451916, absent}, -10822264.666, -32999.4967897, 10821.1351608}},
    {"vdWTernaryVapour", vdW, "vapor", {0.6, 0.3, 0.1}, 350, 2e+06, {0.924990878822, 0.743008165825, {-0.0108726773207, -0.20397470029, -0.0557804885085}, -584329.15619, -1060.11569805, 2453.44764958}},
    {"vdWTernaryLiquid", vdW, "liquid", {0.1, 0.8, 0.1}, 300, 5e+06, {0.29086690511, 6.89165495374, {0.646935309152, -1.72041522364, -0.0830812951063}, -9383362.64846, -20303.310008, 10004.0512713}},
    {"vdWBinaryWithAbsentCO2", vdW, "vapor", {0.6, 0.4, 0}, 350, 2e+06, {0.908031886491, 0.756885068138, {-0.00221722484467, -0.219370515506, absent}, -703960.804136, -1270.68196105, 3042.76225808}},
    {"SRKMethaneVapour", SRK, "vapor", {1, 0, 0}, 300, 5e+06, {0.923914282932, 2.16963238312, {-0.0799346417316, absent, absent}, -831366.30569, -2106.61243375, 5735.68013504}},
    {"SRKButaneLiquid", SRK, "liquid", {0, 1, 0}, 300, 1e+06, {0.0438625260534, 9.14016828414, {absent, -1.39116433091, absent}, -21797404.0314, -61091.316725, 45938.0370529}},
    {"SRKTernaryVapour", SRK, "vapor", {0.6, 0.3, 0.1}, 350, 2e+06, {0.920881188647, 0.746324047826, {0.00503086350764, -0.252804830373, -0.054783329988}, -818109.457754, -1686.42756413, 4619.61406365}},
    {"SRKTernaryLiquid", SRK, "liquid", {0.1, 0.8, 0.1}, 300, 5e+06, {0.199183051253, 10.0638801086, {1.26922623668, -2.82191095234, -0.0984530581928}, -18768213.9891, -44764.1438109, 44795.6679737}},
    {"SRKBinaryWithAbsentCO2", SRK, "vapor", {0.6, 0.4, 0}, 350, 2e+06, {0.898380236756, 0.765016580017, {0.0182655808572, -0.276239423308, absent}, -1015911.28107, -2075.01804302, 5898.52549625}},
    {"PRMethaneVapour", PR, "vapor", {1, 0, 0}, 300, 5e+06, {0.901827822744, 2.22276835658, {-0.10383782985, absent, absent}, -902351.161274, -2144.48795174, 5669.27678999}},
    {"PRButaneLiquid", PR, "liquid", {0, 1, 0}, 300, 1e+06, {0.0387443566809, 10.3475939166, {absent, -1.40222778926, absent}, -21528850.833, -60104.1533788, 42130.6070888}},
    {"PRTernaryVapour", PR, "vapor", {0.6, 0.3, 0.1}, 350, 2e+06, {0.908446553826, 0.756539582195, {-0.00338449983156, -0.276120558722, -0.0633127065773}, -860196.630684, -1699.44685907, 4548.4367047}},
    {"PRTernaryLiquid", PR, "liquid", {0.1, 0.8, 0.1}, 300, 5e+06, {0.176339802069, 11.3675660512, {1.22566166153, -2.85297823412, -0.114201629511}, -18586718.0308, -43903.1973147, 41679.5234469}},
    {"PRBinaryWithAbsentCO2", PR, "vapor", {0.6, 0.4, 0}, 350, 2e+06, {0.884561230125, 0.776968007269, {0.00988419788309, -0.299646535969, absent}, -1061092.29792, -2084.44852122, 5803.18947857}},
};
// clang-format on

// The state through the phase: beta solved from the engine's estimate, then
// density, residual properties and fugacity coefficients of the model.
template <class C> Result compute(const ReferenceState &state) {
  auto phase = makeEosPhase<C>(state.phaseType, {state.x[0], state.x[1], state.x[2]});
  const Value T(state.T, "K"), P(state.P, "Pa");
  phase->prepare(T);
  solveBeta(*phase, T, P);
  Phase::Eos<C> &model = phase->eos();
  Result result{};
  result.rho = phase->calculate_rho(P, T).value();
  result.Z = state.P / (result.rho * R * state.T);
  // The caloric properties compute the residuals of the state they are
  // asked for.
  phase->calculate_H(P, T);
  result.H = model.hResidual_.value();
  phase->calculate_S(P, T);
  result.S = model.sResidual_.value();
  phase->calculate_Cp(P, T);
  result.Cp = model.cpResidual_.value();
  phase->preparefugacity(P, T);
  for (int i = 0; i < 3; ++i)
    result.lnphi[i] = phase->fugacity(i).value();
  return result;
}

Result compute(const ReferenceState &state) {
  switch (state.engine) {
  case vdW:
    return compute<VanDerWaals>(state);
  case SRK:
    return compute<KwongRedlichSoave>(state);
  default:
    return compute<PengRobinson>(state);
  }
}

class CubicReference : public EosFixture, public testing::WithParamInterface<ReferenceState> {
protected:
  void SetUp() override { useTernary(); }
};

} // namespace

TEST_P(CubicReference, AgreesWithTextbookCalculation) {
  const ReferenceState &state = GetParam();
  const Result actual = compute(state);
  const Result &expected = state.expected;
  phasetest::expectRelative(expected.Z, actual.Z, 1e-9, "Z");
  phasetest::expectRelative(expected.rho, actual.rho, 1e-9, "rho");
  for (int i = 0; i < 3; ++i)
    if (!std::isnan(expected.lnphi[i])) {
      EXPECT_NEAR(actual.lnphi[i], expected.lnphi[i], 1e-9) << "ln phi " << i;
    }
  phasetest::expectRelative(expected.H, actual.H, 1e-9, "H residual");
  phasetest::expectRelative(expected.S, actual.S, 1e-9, "S residual");
  phasetest::expectRelative(expected.Cp, actual.Cp, 1e-7, "Cp residual");
}

INSTANTIATE_TEST_SUITE_P(Eos, CubicReference, testing::ValuesIn(referenceStates),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- constants

class CubicEngines : public EosFixture {
protected:
  void SetUp() override { useTernary(); }
};

TEST_F(CubicEngines, ConstantsAndBounds) {
  const VanDerWaals vdw;
  const KwongRedlichSoave srk;
  const PengRobinson pr;
  struct Row {
    const Phase::EosCubic::Interface &engine;
    double OmegaA, OmegaB, betac;
  } rows[] = {{vdw, 0.421875, 0.125, 0.3333333333333333},
              {srk, 0.42747, 0.08664, 0.25992},
              {pr, 0.4572355289, 0.0777960739, 0.25321709393744}};
  for (const Row &row : rows) {
    auto &engine = const_cast<Phase::EosCubic::Interface &>(row.engine);
    EXPECT_EQ(engine.OmegaA(), row.OmegaA);
    EXPECT_EQ(engine.OmegaB(), row.OmegaB);
    EXPECT_EQ(engine.betac(Value(1.0)).value(), row.betac);
    EXPECT_EQ(engine.betamax(), 1.2 * row.betac);
    EXPECT_EQ(engine.betamin(), 0.8 * row.betac);
  }
}

TEST_F(CubicEngines, TemperatureFunctionSlopes) {
  KwongRedlichSoave srk;
  PengRobinson pr;
  // Hand values of the correlations.
  EXPECT_DOUBLE_EQ(srk.m(0.2), 0.48 + 0.3148 - 0.00704);
  EXPECT_DOUBLE_EQ(pr.m(0.2), 0.37464 + 0.308452 - 0.0107968);
  // Omega exactly 0.5 takes the cubic of heavy components.
  EXPECT_DOUBLE_EQ(pr.m(0.5), 0.3796 + 0.7425 - 0.0411 + 0.0020825);
  EXPECT_DOUBLE_EQ(pr.m(0.49), 0.37464 + 1.54226 * 0.49 - 0.26992 * 0.49 * 0.49);
}

TEST_F(CubicEngines, EstimatesOfBothRoots) {
  // Amounts summing to 1.5: the estimates take sumx as passed.
  std::vector<Value> amounts = {Value(0.3), Value(0.9), Value(0.3)};
  Vector x(&amounts);
  const double Tc[] = {methane.Tc, butane.Tc, co2.Tc};
  const double Pc[] = {methane.Pc, butane.Pc, co2.Pc};
  double B = 0.0, meanTc = 0.0;
  for (int i = 0; i < 3; ++i) {
    B += amounts[i].value() * 0.0777960739 * R * Tc[i] / Pc[i];
    meanTc += amounts[i].value() * Tc[i] / 1.5;
  }
  PengRobinson engine;
  const int vapor = static_cast<int>(Velta::Utility::PhaseType::vapor);
  const int liquid = static_cast<int>(Velta::Utility::PhaseType::liquid);
  engine.estimate(Value(101325.0, "Pa"), Value(300.0, "K"), x, vapor);
  EXPECT_NEAR(engine.beta.value(), 101325.0 * B / (1.5 * R * 300.0), 1e-15);
  engine.estimate(Value(101325.0, "Pa"), Value(meanTc, "K"), x, liquid);
  EXPECT_NEAR(engine.beta.value(), 2.0 / 3.0, 1e-14);

  // An empty phase starts as the equimolar mixture, not from 0 / 0.
  std::vector<Value> none = {Value(0.0), Value(0.0), Value(0.0)};
  const double equimolarTc = (Tc[0] + Tc[1] + Tc[2]) / 3.0;
  engine.estimate(Value(101325.0, "Pa"), Value(equimolarTc, "K"), Vector(&none), liquid);
  EXPECT_NEAR(engine.beta.value(), 2.0 / 3.0, 1e-14);
  double equimolarB = 0.0;
  for (int i = 0; i < 3; ++i)
    equimolarB += 0.0777960739 * R * Tc[i] / Pc[i] / 3.0;
  engine.estimate(Value(101325.0, "Pa"), Value(300.0, "K"), Vector(&none), vapor);
  EXPECT_NEAR(engine.beta.value(), 101325.0 * equimolarB / (R * 300.0), 1e-15);
}

// At a saturation pressure found by equal fugacities (mpmath, textbook
// forms as above, pure C4H10 at 350 K), the vapour and the liquid solved
// from their own estimates are the two distinct roots, with equal ln phi.
TEST_F(CubicEngines, SaturationGivesBothRootsFromTheirEstimates) {
  struct Saturation {
    Engine engine;
    double Psat, betaL, betaV, lnphi;
  } rows[] = {
      {vdW, 1659562.53437, 0.625525111702, 0.0914657331637, -0.232721801076},
      {SRK, 957388.554655, 0.631421408106, 0.0325157826211, -0.168496585333},
      {PR, 945346.200507, 0.643519205304, 0.0291220556032, -0.177413553648},
  };
  for (const Saturation &row : rows) {
    SCOPED_TRACE(row.engine);
    for (const char *type : {"vapor", "liquid"}) {
      const ReferenceState state{"saturation", row.engine, type, {0, 1, 0}, 350.0, row.Psat, {}};
      const Result result = compute(state);
      const double b = (row.engine == vdW   ? 0.125
                        : row.engine == SRK ? 0.08664
                                            : 0.0777960739) *
                       R * butane.Tc / butane.Pc;
      // beta = b P / (Z R T)
      const double solved = b * row.Psat / (result.Z * R * 350.0);
      EXPECT_NEAR(solved, std::string(type) == "vapor" ? row.betaV : row.betaL, 1e-9) << type;
      EXPECT_NEAR(result.lnphi[1], row.lnphi, 1e-8) << type;
    }
  }
}
