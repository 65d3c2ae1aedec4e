// Single-phase streams over the IAPWS-95, GERG-2004 and PC-SAFT phases: the
// flash unknown each adds, water and steam against independent values, and
// the round trips between the flash modes.

#include "GergTestSupport.h"
#include "StreamTestSupport.h"

#include "velta/phases/Generic.h"
#include "velta/phases/Iapws.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/PcsaftParameters.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace streamtest;
using Velta::Utility::FlashMode;

namespace {

// The 18 GERG-2004 fluids in the equation's order (molar mass, Tc, Pc, omega).
void useGergFluids() {
  const struct {
    const char *name;
    double mw, Tc, Pc, omega;
  } fluids[] = {{"CH4", 16.04246, 190.564, 4.5992e6, 0.01142},
                {"N2", 28.0134, 126.192, 3.3958e6, 0.0372},
                {"CO2", 44.0095, 304.1282, 7.3773e6, 0.22394},
                {"C2H6", 30.06904, 305.322, 4.8722e6, 0.0995},
                {"C3H8", 44.09562, 369.825, 4.2512e6, 0.1521},
                {"nC4", 58.1222, 425.125, 3.796e6, 0.201},
                {"iC4", 58.1222, 407.817, 3.629e6, 0.184},
                {"nC5", 72.14878, 469.7, 3.37e6, 0.251},
                {"iC5", 72.14878, 460.35, 3.378e6, 0.2274},
                {"nC6", 86.17536, 507.82, 3.034e6, 0.299},
                {"nC7", 100.20194, 540.13, 2.736e6, 0.349},
                {"nC8", 114.22852, 569.32, 2.497e6, 0.393},
                {"H2", 2.01588, 33.19, 1.2964e6, -0.219},
                {"O2", 31.9988, 154.595, 5.043e6, 0.0222},
                {"CO", 28.0101, 132.8, 3.494e6, 0.0497},
                {"H2O", 18.01528, 647.096, 22.064e6, 0.3443},
                {"He", 4.002602, 5.1953, 0.2276e6, -0.382},
                {"Ar", 39.948, 150.687, 4.863e6, -0.00219}};
  components.clear();
  for (const auto &f : fluids) {
    PureData d;
    d.mw = f.mw;
    components.add(new CriticalComponent(f.name, d, f.Tc, f.Pc, f.omega));
  }
}

using gergtest::naturalGas;

class StreamIapws : public ComponentsFixture {
protected:
  void SetUp() override { useCriticalWater(); }
};

TEST_F(StreamIapws, ReducedDensityIsTheFlashUnknownWithThePhaseBounds) {
  auto vapor = makeStreamOne("PhaseIapws<vapor>");
  auto liquid = makeStreamOne("PhaseIapws<liquid>");
  ASSERT_EQ(vapor->size(), 3u);
  EXPECT_EQ(vapor->scaler(2).xmin(), 0.0);
  EXPECT_EQ(vapor->scaler(2).xmax(), Phase::Iapws::deltac());
  EXPECT_EQ(liquid->scaler(2).xmin(), Phase::Iapws::deltac());
  EXPECT_EQ(liquid->scaler(2).xmax(), 4.0);
}

TEST_F(StreamIapws, WaterAndSteamAgreeWithIapws95) {
  // python3-iapws 1.5: IAPWS95(P=0.101325, T=300) and IAPWS95(P=0.1, T=400),
  // rho in kg/m3, h in kJ/kg.
  const struct {
    const char *phase;
    double T, P, rho, h;
  } rows[] = {{"PhaseIapws<liquid>", 300.0, 101325.0, 996.5569352652717, 112.65489965428957},
              {"PhaseIapws<vapor>", 400.0, 1e5, 0.5476054152259426, 2730.4271568027093}};
  for (const auto &row : rows) {
    auto s = makeStreamOne(row.phase);
    setFeed(*s, {1.0}, row.T, row.P);
    calculate(*s);
    EXPECT_NEAR(total(*s).rho.value() / row.rho, 1.0, 1e-7) << row.phase;
    EXPECT_NEAR(total(*s).H.value() / waterMolarMass / 1000.0, row.h, 1e-4) << row.phase;
  }
}

// A single water phase at and above the critical temperature is the one
// fluid at its own density, whatever its phase type: the vapour at 650 K
// and 250 bar held 321.0 kg/m3 (IAPWS-95's pressure there 228.4 bar), the
// density where the model continued it from 0.99 of the critical density,
// without an error; the liquid failed every state above the critical
// temperature. Against python3-iapws 1.5.3, computed once: IAPWS95(T=T,
// P=P/1e6), molar density rho / M and enthalpy h M (M = 18.015268 kg/kmol
// as IAPWS-95, so that the components' molar mass does not enter); 22.842
// MPa at 650 K lies within 0.01 % of the critical density (IAPWS95(T=650,
// rho=322).P = 22.84201112298193 MPa). The last rows are ordinary steam.
TEST_F(StreamIapws, SinglePhaseHoldsIapws95sFluidAboveTheCriticalTemperature) {
  const struct {
    double T, P;
    double rho, h; // kmol/m3, kJ/kmol
    bool liquidToo;
  } rows[] = {
      {650.0, 25e6, 27.1350964139, 33802.9855358, true},
      {650.0, 23e6, 21.5646383224, 36084.9501851, false},
      {650.0, 30e6, 30.5096533377, 32578.4067275, false},
      {660.0, 30e6, 27.3452035008, 34471.3577317, false},
      {700.0, 40e6, 21.2609231147, 40048.9159077, true},
      {647.5, 22.5e6, 24.1753580976, 34769.9348651, false},
      {647.2, 22.1e6, 20.6209508032, 36231.4697558, true},
      {650.0, 22842011.12298193, 17.8737279956, 37881.9100375, true},
      {650.0, 22.8e6, 16.1782117526, 38871.6026706, false},
      {700.0, 30e6, 10.2267024649, 47406.0936478, true},
      {800.0, 10e6, 1.61569530454, 62040.0187922, true},
      {700.0, 3e6, 0.53384926159, 59317.5211937, true},
      {1000.0, 100e6, 14.7344792272, 61974.7298059, false},
      {500.0, 1e6, 0.251580729848, 52086.0725022, false},
      {600.0, 5e6, 1.13199375402, 54151.4670326, false},
      {773.15, 10e6, 1.69177999175, 60803.8251829, false},
      {900.0, 20e6, 2.92056721724, 65085.3100617, false},
  };
  for (const auto &row : rows)
    for (const char *phase : {"PhaseIapws<vapor>", "PhaseIapws<liquid>"}) {
      if (!row.liquidToo && std::string(phase) == "PhaseIapws<liquid>")
        continue;
      SCOPED_TRACE(testing::Message() << phase << " at " << row.T << " K, " << row.P << " Pa");
      auto s = makeStreamOne(phase);
      setFeed(*s, {1.0}, row.T, row.P);
      calculate(*s);
      EXPECT_NEAR(1.0 / total(*s).v.value() / row.rho, 1.0, 1e-8);
      EXPECT_NEAR(total(*s).H.value() / 1000.0 / row.h, 1.0, 1e-8);
    }
  // The dense vapour at 650 K and 250 bar from a start 2 % below, under the
  // critical temperature: PH, PS and RT return to it (RH from there does
  // not: its start T has no such vapour).
  auto pt = makeStreamOne("PhaseIapws<vapor>", "A");
  setFeed(*pt, {1.0}, 650.0, 25e6);
  calculate(*pt);
  for (FlashMode mode : {FlashMode::PH, FlashMode::PS, FlashMode::RT}) {
    SCOPED_TRACE(Velta::Utility::flashModeName(static_cast<int>(mode)));
    auto other = makeStreamOne("PhaseIapws<vapor>", "B");
    setFeed(*other, {1.0}, mode == FlashMode::RT ? 650.0 : 637.0, 25e6);
    total(*other).H = total(*pt).H;
    total(*other).S = total(*pt).S;
    total(*other).v = total(*pt).v;
    other->flashoption = Velta::Utility::flashModeName(static_cast<int>(mode));
    calculate(*other);
    EXPECT_NEAR(other->T.value(), 650.0, 1e-6);
    EXPECT_NEAR(other->P.value() / 25e6, 1.0, 1e-8);
  }
}

// A water phase beyond its spinodal, where the model continues it, is no
// state of water. Superheated steam at 600 K and 1 MPa solved PH or PS from
// a new stream's 298.15 K ended there, PS at 221 K, without an error; it
// now returns 600 K. A vapour at 300 K and 1 MPa (its spinodal lies at 39.8
// kPa) and a liquid at 640 K and 1 MPa have no state.
TEST_F(StreamIapws, ContinuedStatesAreNoneAndPhPsFromTheDefaultStartReachSteam) {
  auto steam = makeStreamOne("PhaseIapws<vapor>", "A");
  setFeed(*steam, {1.0}, 600.0, 1e6);
  calculate(*steam);
  for (const char *mode : {"PH", "PS"}) {
    SCOPED_TRACE(mode);
    auto other = makeStreamOne("PhaseIapws<vapor>", "B");
    setFeed(*other, {1.0}, 298.15, 1e6);
    total(*other).H = total(*steam).H;
    total(*other).S = total(*steam).S;
    other->flashoption = mode;
    calculate(*other);
    EXPECT_NEAR(other->T.value(), 600.0, 1e-5);
  }
  const std::string none = "the stream's phase has no state of its kind at the flash's "
                           "temperature and pressure (its density would lie beyond the phase's "
                           "spinodal)";
  for (const auto &[phase, T] : {std::pair{"PhaseIapws<vapor>", 300.0},
                                 std::pair{"PhaseIapws<liquid>", 640.0}}) {
    SCOPED_TRACE(phase);
    auto s = makeStreamOne(phase, "C");
    setFeed(*s, {1.0}, T, 1e6);
    s->go(SolutionMode::sequential);
    ASSERT_FALSE(s->errors.value().empty());
    EXPECT_EQ(s->errors.value().front(), none);
  }
}

// A one-phase stream of water beyond saturation, short of the spinodal,
// held its phase's metastable state without an error: a "vapour" at 440 K
// and 10 bar, a "liquid" at 460 K (saturation at 10 bar: 453.028007883 K,
// python3-iapws IAPWS95(P=1, x=0).T). They are failures now, and the
// states on the stable side of saturation stay clean.
TEST_F(StreamIapws, MetastableStatesBeyondSaturationAreNone) {
  const struct {
    const char *phase;
    double T;
    const char *error; // null for a stable state
  } rows[] = {
      {"PhaseIapws<vapor>", 440.0,
       "the stream's vapor phase (PhaseIapws<vapor>) holds a metastable state at T = 440 K and "
       "P = 1e+06 Pa, beyond water's saturation at 453.028 K; a stream of vapour and liquid "
       "holds the state"},
      {"PhaseIapws<liquid>", 460.0,
       "the stream's liquid phase (PhaseIapws<liquid>) holds a metastable state at T = 460 K and "
       "P = 1e+06 Pa, beyond water's saturation at 453.028 K; a stream of vapour and liquid "
       "holds the state"},
      {"PhaseIapws<vapor>", 460.0, nullptr},
      {"PhaseIapws<liquid>", 440.0, nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.phase) + " " + std::to_string(row.T));
    auto s = makeStreamOne(row.phase, "C");
    setFeed(*s, {1.0}, row.T, 1e6);
    s->go(SolutionMode::sequential);
    if (row.error) {
      EXPECT_EQ(s->errors.value(), std::vector<std::string>{row.error});
    } else {
      EXPECT_TRUE(s->errors.value().empty()) << s->errors.value().front();
      EXPECT_EQ(s->checkHeldState(), 0);
    }
  }
}

struct Trip {
  const char *name;
  const char *phase;
  double T, P;
  FlashMode mode;
  // Tolerances of the return: T in K, P relative. A liquid's pressure is
  // K/P times as sensitive as its density (about 400 for water at 50 bar),
  // and its temperature to H about as much, so the solver's tolerances
  // show magnified there.
  double Ttol = 1e-5, Ptol = 1e-6;
};

void PrintTo(const Trip &trip, std::ostream *os) { *os << trip.name; }

// Flash PT, then flash the other mode at the PT state's H, S or density
// from a shifted start: T, P and rho return to the stated tolerances
// (rho to 1e-6 relative).
void roundTrip(const Trip &c, const std::vector<double> &x) {
  auto pt = makeStreamOne(c.phase, "A");
  setFeed(*pt, x, c.T, c.P);
  calculate(*pt);
  const bool densityMode = c.mode == FlashMode::RT || c.mode == FlashMode::RH;
  auto other = makeStreamOne(c.phase, "B");
  setFeed(*other, x, c.mode == FlashMode::RT ? c.T : 0.98 * c.T, densityMode ? 0.95 * c.P : c.P);
  total(*other).H = total(*pt).H;
  total(*other).S = total(*pt).S;
  total(*other).v = total(*pt).v;
  other->flashoption = Velta::Utility::flashModeName(static_cast<int>(c.mode));
  calculate(*other);
  EXPECT_NEAR(other->T.value(), c.T, c.Ttol);
  EXPECT_NEAR(other->P.value() / c.P, 1.0, c.Ptol);
  EXPECT_NEAR(total(*other).rho.value() / total(*pt).rho.value(), 1.0, 1e-6);
}

std::vector<Trip> trips(const std::vector<std::pair<const char *, Trip>> &states) {
  static std::vector<std::string> names;
  names.reserve(64);
  std::vector<Trip> result;
  const std::pair<const char *, FlashMode> modes[] = {
      {"PH", FlashMode::PH}, {"PS", FlashMode::PS}, {"RT", FlashMode::RT}, {"RH", FlashMode::RH}};
  for (const auto &[stateName, state] : states)
    for (const auto &[modeName, mode] : modes) {
      names.push_back(std::string(stateName) + modeName);
      result.push_back({names.back().c_str(), state.phase, state.T, state.P, mode, state.Ttol,
                        state.Ptol});
    }
  return result;
}

class StreamIapwsRoundTrip : public StreamIapws, public testing::WithParamInterface<Trip> {};

TEST_P(StreamIapwsRoundTrip, ReturnsToThePtState) { roundTrip(GetParam(), {1.0}); }

INSTANTIATE_TEST_SUITE_P(
    Iapws, StreamIapwsRoundTrip,
    testing::ValuesIn(trips({{"Steam", {"", "PhaseIapws<vapor>", 400.0, 1e5, FlashMode::PT}},
                             {"Water",
                              {"", "PhaseIapws<liquid>", 300.0, 101325.0, FlashMode::PT, 1e-4,
                               1e-4}},
                             {"CompressedWater",
                              {"", "PhaseIapws<liquid>", 500.0, 50e5, FlashMode::PT, 1e-4,
                               1e-4}},
                             {"LightSupercriticalWater",
                              {"", "PhaseIapws<liquid>", 700.0, 3e6, FlashMode::PT}}})),
    [](const auto &info) { return std::string(info.param.name); });

class StreamGerg2004 : public ComponentsFixture {
protected:
  void SetUp() override { useGergFluids(); }
};

class StreamGerg2004RoundTrip : public StreamGerg2004, public testing::WithParamInterface<Trip> {};

TEST_P(StreamGerg2004RoundTrip, ReturnsToThePtState) { roundTrip(GetParam(), naturalGas); }

TEST_F(StreamGerg2004, InheritsThePackingFractionUnknownOfItsCubicBase) {
  auto s = makeStreamOne("PhaseGerg2004<vapor>");
  ASSERT_EQ(s->size(), 3u);
  EXPECT_EQ(s->unknownTag(2), "beta[0]");
}

// A one-phase GERG-2004 stream held the metastable state of its kind
// without an error, where the cubic and PC-SAFT streams fail: an n-butane
// "vapour" at 300 K and 10 bar, almost four times its saturation pressure.
// The phase holds the states of its SRK engine, so the split is SRK's; on
// both sides of each boundary, pure and mixed, vapour and liquid. sumY by
// GergMetastableReference.py (mpmath from the SRK equations with the
// constants of useGergFluids): n-butane's saturation at 300 K is 2.57624
// bar; at 300 K methane/n-butane 0.7/0.3 condenses below 10 bar, 0.2/0.8
// boils above 30 bar and has no vapour at 100 bar, methane/n-hexane 0.9/0.1
// condenses between 2 and 20 bar. A state whose trials all end at the feed
// has none (0).
TEST_F(StreamGerg2004, MetastableStatesAreNone) {
  const struct {
    const char *phase;
    std::vector<std::pair<int, double>> fractions; // fluid index, fraction
    double T, P, sumY;
  } rows[] = {
      {"PhaseGerg2004<vapor>", {{5, 1.0}}, 300.0, 1e6, 2.97949824218},
      {"PhaseGerg2004<vapor>", {{5, 1.0}}, 300.0, 2.6e5, 1.0084699782},
      {"PhaseGerg2004<vapor>", {{5, 1.0}}, 300.0, 2.5e5, 0.972735712756},
      {"PhaseGerg2004<liquid>", {{5, 1.0}}, 300.0, 2.5e5, 1.02802846332},
      {"PhaseGerg2004<liquid>", {{5, 1.0}}, 300.0, 2.6e5, 0.991601159793},
      {"PhaseGerg2004<vapor>", {{0, 0.7}, {5, 0.3}}, 300.0, 2e6, 1.61543907271},
      {"PhaseGerg2004<vapor>", {{0, 0.7}, {5, 0.3}}, 300.0, 1e6, 1.033164439},
      {"PhaseGerg2004<liquid>", {{0, 0.2}, {5, 0.8}}, 300.0, 3e6, 1.22221414367},
      {"PhaseGerg2004<liquid>", {{0, 0.2}, {5, 0.8}}, 300.0, 1e7, 0.0},
      {"PhaseGerg2004<vapor>", {{0, 0.9}, {9, 0.1}}, 300.0, 2e6, 5.0373973661},
      {"PhaseGerg2004<vapor>", {{0, 0.9}, {9, 0.1}}, 300.0, 2e5, 0.895547855408},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.phase << " " << row.T << " K " << row.P << " Pa");
    std::vector<double> x(naturalGas.size(), 0.0);
    for (const auto &[index, fraction] : row.fractions)
      x[static_cast<std::size_t>(index)] = fraction;
    auto s = makeStreamOne(row.phase);
    setFeed(*s, x, row.T, row.P);
    s->go(SolutionMode::sequential);
    expectSplitTestOf(*s, row.phase, row.sumY);
  }
}

// The phases of a converged split stay clean under that test too:
// methane/n-butane 0.7/0.3 at 300 K and 20 bar.
TEST_F(StreamGerg2004, PhasesOfAConvergedSplitStayClean) {
  std::vector<double> z(naturalGas.size(), 0.0);
  z[0] = 0.7;
  z[5] = 0.3;
  expectPhasesOfASplitClean("Gerg2004", z, 300.0, 2e6);
}

INSTANTIATE_TEST_SUITE_P(
    Gerg2004, StreamGerg2004RoundTrip,
    testing::ValuesIn(trips({{"NaturalGas",
                              {"", "PhaseGerg2004<vapor>", 300.0, 50e5, FlashMode::PT}}})),
    [](const auto &info) { return std::string(info.param.name); });

// Methane and n-butane with the pure-component parameters of Gross and
// Sadowski (2001): m, sigma (angstrom), epsilon/k (K).
class StreamPcsaft : public ComponentsFixture {
protected:
  void SetUp() override {
    useMethanePropane();
    const double parameters[2][3] = {{1.0000, 3.7039, 150.03}, {2.3316, 3.7086, 222.88}};
    for (int i = 0; i < 2; ++i) {
      Phase::pcsaftM[i] = parameters[i][0];
      Phase::pcsaftSigma[i] = parameters[i][1];
      Phase::pcsaftEpsilon[i] = parameters[i][2];
    }
  }
  void TearDown() override {
    for (int i = 0; i < Phase::NC; ++i)
      Phase::pcsaftM[i] = Phase::pcsaftSigma[i] = Phase::pcsaftEpsilon[i] = 0.0;
    ComponentsFixture::TearDown();
  }
};

class StreamPcsaftRoundTrip : public StreamPcsaft, public testing::WithParamInterface<Trip> {};

TEST_P(StreamPcsaftRoundTrip, ReturnsToThePtState) { roundTrip(GetParam(), {0.7, 0.3}); }

TEST_F(StreamPcsaft, AddsItsPackingFractionUnknown) {
  auto s = makeStreamOne("PhasePcsaft<vapor>");
  ASSERT_EQ(s->size(), 3u);
  EXPECT_EQ(s->unknownTag(2), "beta[0]");
}

// Vapour-liquid flashes of methane/n-butane against an independent PC-SAFT
// flash with the model's constants (R 8.31441 J/(mol K), NA 6.022045e23):
// scipy's roots of P(eta), ln phi by complex-step derivatives of a_res,
// the tangent-plane test from Wilson's K-values and from the pure
// components, successive substitution to |d ln K| < 1e-13, the split then
// solved again to 40 digits with mpmath (checks: ln phi against a 40-digit
// derivative of n a_res to 1e-13, sum x ln phi = a_res + Z - 1 - ln Z).
// Vapour fraction, liquid x and vapour y of methane; one-phase states have
// the feed on the side of its fraction (1 vapour, 0 liquid). Nearly every
// state failed before: the model kept no uncorrected pressure for the tests
// of its roots, took the split's amounts for mole fractions, and a single
// root was taken for a liquid whose incipient vapour is itself. Each state
// also returns from its PH flash started at 300 K.
TEST_F(StreamPcsaft, VapourLiquidFlashesAgreeWithAnIndependentFlash) {
  const struct {
    double T, P, z, alfa, x, y;
  } cases[] = {
      {350.0, 2e6, 0.7, 1.0, 0.0, 0.0},
      {300.0, 2e6, 0.7, 0.814058315001, 0.102578054003, 0.836459073321},
      {250.0, 2e6, 0.7, 0.664293040731, 0.16218087408, 0.971792134388},
      {250.0, 1e6, 0.3, 0.250953733485, 0.0811812627685, 0.953129785679},
      {300.0, 5e5, 0.3, 0.640704228834, 0.0146259815551, 0.460032778642},
      {200.0, 1e6, 0.5, 0.40613028379, 0.15981626231, 0.997438452203},
      {280.0, 3e6, 0.5, 0.421757278261, 0.184951534727, 0.931941525208},
      {400.0, 5e6, 0.5, 1.0, 0.0, 0.0}, // every trial ends at the feed
      {400.0, 3e6, 0.5, 1.0, 0.0, 0.0},
      {150.0, 1e5, 0.5, 0.472319820665, 0.0525320979875, 0.999915380321},
      {300.0, 1e7, 0.5, 0.0, 0.0, 0.0}, // 0.26 MPa above its bubble point
      {200.0, 1e7, 0.1, 0.0, 0.0, 0.0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.T << " K, " << c.P << " Pa, z " << c.z);
    auto pt = makeStream("StreamPcsaftLiquidVapor", "A");
    setFeed(*pt, {c.z, 1.0 - c.z}, c.T, c.P);
    calculate(*pt);
    const auto &vapor = dynamic_cast<const Phase::MassMolar &>(pt->child("Vphase"));
    const auto &liquid = dynamic_cast<const Phase::MassMolar &>(pt->child("Lphase"));
    EXPECT_NEAR(vapor.fraction.value(), c.alfa, 1e-8);
    if (c.alfa > 0.0 && c.alfa < 1.0) {
      EXPECT_NEAR(liquid.x[0].value(), c.x, 1e-8);
      EXPECT_NEAR(vapor.x[0].value(), c.y, 1e-8);
    }
    auto ph = makeStream("StreamPcsaftLiquidVapor", "B");
    setFeed(*ph, {c.z, 1.0 - c.z}, 300.0, c.P);
    total(*ph).H = total(*pt).H;
    ph->flashoption = "PH";
    calculate(*ph);
    EXPECT_NEAR(ph->T.value(), c.T, 1e-5);
  }
}

// One-phase PC-SAFT streams hold the root of their phase type, against the
// same independent PC-SAFT (hard chain and dispersion with the model's
// constants, written in mpmath at 30 digits; roots of P(rho) by findroot
// from the side of the phase type). The components' correlated liquid
// density, 50 kmol/m3, lies beyond the model's close packing: the liquids
// failed ("the flash found no state of the feed"), and a liquid of
// n-butane at 420 K, where its liquid spinodal is at 3.08 MPa (a scan of
// P(rho)), converged on the vapour root (0.0289 kmol/m3) without a word.
// A vapour at 300 K and 3 MPa, above its spinodal's 1.15 MPa, failed as "the
// flash found no state of the feed"; the vapour stands below n-butane's
// saturation at 300 K, 2.58719 bar (PcsaftMetastableReference.py). rho in
// kmol/m3; 0 where the phase has no root of its kind.
TEST_F(StreamPcsaft, OnePhaseStreamsHoldTheRootOfTheirKind) {
  const struct {
    const char *type, *kind;
    std::vector<double> x;
    double T, P;
    double rho;
  } rows[] = {
      {"StreamPcsaftLiquid", "liquid", {0.0, 1.0}, 300.0, 1e6, 9.81229765451604586},
      {"StreamPcsaftLiquid", "liquid", {0.0, 1.0}, 250.0, 1e5, 10.6927942895669738},
      {"StreamPcsaftLiquid", "liquid", {0.2, 0.8}, 300.0, 1e7, 10.8825139868238616},
      {"StreamPcsaftLiquid", "liquid", {0.0, 1.0}, 420.0, 1e5, 0.0},
      {"StreamPcsaftVapor", "vapor", {0.0, 1.0}, 300.0, 2.55e5, 0.109594020349939045},
      {"StreamPcsaftVapor", "vapor", {0.0, 1.0}, 300.0, 3e6, 0.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << " " << row.T << " K " << row.P << " Pa");
    auto s = makeStream(row.type);
    setFeed(*s, row.x, row.T, row.P);
    s->go(SolutionMode::sequential);
    if (row.rho == 0.0) {
      ASSERT_FALSE(s->errors.value().empty());
      std::ostringstream state;
      state << "T = " << row.T << " K and P = " << row.P << " Pa";
      EXPECT_EQ(s->errors.value().front(),
                std::string("the stream's ") + row.kind + " phase (PhasePcsaft<" + row.kind +
                    ">) has no state of its kind at " + state.str() +
                    " (its equation of state has no " + row.kind + " root there)");
      continue;
    }
    ASSERT_TRUE(s->errors.value().empty()) << s->errors.value().front();
    const double mw = 16.04 * row.x[0] + 44.1 * row.x[1];
    EXPECT_NEAR(total(*s).rho.value() / mw / row.rho, 1.0, 1e-9);
  }
}

// A one-phase PC-SAFT stream held the metastable state of its kind without
// an error: an n-butane "vapour" at 300 K and 10 bar, almost four times its
// saturation pressure, stood with sum Y 3.0086. On both sides of each
// boundary now, pure and mixed, vapour and liquid. sumY by
// PcsaftMetastableReference.py (mpmath from the PC-SAFT equations with the
// model's constants): n-butane's saturation at 300 K is 2.58719 bar, at
// 250 K 0.393321 bar;
// methane/n-butane 0.7/0.3 at 300 K has its dew point between 9 and 10
// bar, 0.2/0.8 its bubble point between 35 and 40 bar. A state whose trials all end at
// the feed has none (0).
TEST_F(StreamPcsaft, MetastableStatesAreNone) {
  const struct {
    const char *phase;
    std::vector<double> x;
    double T, P, sumY;
  } rows[] = {
      {"PhasePcsaft<vapor>", {0.0, 1.0}, 300.0, 1e6, 3.00860340769},
      {"PhasePcsaft<vapor>", {0.0, 1.0}, 300.0, 2.6e5, 1.00455988131},
      {"PhasePcsaft<vapor>", {0.0, 1.0}, 300.0, 2.55e5, 0.986742805643},
      {"PhasePcsaft<liquid>", {0.0, 1.0}, 300.0, 2.5e5, 1.03213274942},
      {"PhasePcsaft<liquid>", {0.0, 1.0}, 300.0, 2.65e5, 0.978168369954},
      // The vapour root lies just above the ideal-gas start, which the
      // fugacities' walk stepped over onto the liquid root.
      {"PhasePcsaft<vapor>", {0.0, 1.0}, 250.0, 5e4, 1.26498229575},
      {"PhasePcsaft<vapor>", {0.0, 1.0}, 250.0, 3.8e4, 0.966726301889},
      {"PhasePcsaft<liquid>", {0.0, 1.0}, 250.0, 3e4, 1.30544996165},
      {"PhasePcsaft<liquid>", {0.0, 1.0}, 250.0, 4.1e4, 0.960056330935},
      {"PhasePcsaft<vapor>", {0.7, 0.3}, 300.0, 2e6, 1.62958979568},
      {"PhasePcsaft<vapor>", {0.7, 0.3}, 300.0, 1e6, 1.03522410068},
      {"PhasePcsaft<vapor>", {0.7, 0.3}, 300.0, 9e5, 0.953486529972},
      {"PhasePcsaft<liquid>", {0.2, 0.8}, 300.0, 3e6, 1.19588259426},
      {"PhasePcsaft<liquid>", {0.2, 0.8}, 300.0, 3.5e6, 1.05672002874},
      {"PhasePcsaft<liquid>", {0.2, 0.8}, 300.0, 4e6, 0.953774333846},
      {"PhasePcsaft<liquid>", {0.2, 0.8}, 300.0, 1e7, 0.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.phase << " " << row.T << " K " << row.P << " Pa");
    auto s = makeStreamOne(row.phase);
    setFeed(*s, row.x, row.T, row.P);
    s->go(SolutionMode::sequential);
    expectSplitTestOf(*s, row.phase, row.sumY);
  }
}

// A liquid flashed PH or PS into a metastable state failed without saying
// why: n-butane from 250 K and 1 bar to the enthalpy of its liquid at 380
// K stepped beyond the liquid's spinodal and ended "exceeded maximum
// iterations limit". Both now end at 380 K with the PT route's message (sum
// Y by PcsaftMetastableReference.py); a set point the liquid's root does
// not reach, the enthalpy of the vapour at 450 K (above every liquid state
// at 1 bar, whose root ends at its spinodal below 400 K), has no state.
TEST_F(StreamPcsaft, PhAndPsIntoAMetastableStateSayWhy) {
  const std::vector<double> butane = {0.0, 1.0};
  auto held = makeStreamOne("PhasePcsaft<liquid>", "A");
  setFeed(*held, butane, 380.0, 1e5);
  held->go(SolutionMode::sequential);
  expectSplitTestOf(*held, "PhasePcsaft<liquid>", 12.9061408287);
  for (const char *mode : {"PH", "PS"}) {
    SCOPED_TRACE(mode);
    auto s = makeStreamOne("PhasePcsaft<liquid>", "B");
    setFeed(*s, butane, 250.0, 1e5);
    total(*s).H = total(*held).H;
    total(*s).S = total(*held).S;
    s->flashoption = mode;
    s->go(SolutionMode::sequential);
    expectSplitTestOf(*s, "PhasePcsaft<liquid>", 12.9061408287);
    EXPECT_NEAR(s->T.value(), 380.0, 1e-6);
  }
  auto vapor = makeStreamOne("PhasePcsaft<vapor>", "C");
  setFeed(*vapor, butane, 450.0, 1e5);
  calculate(*vapor);
  auto beyond = makeStreamOne("PhasePcsaft<liquid>", "D");
  setFeed(*beyond, butane, 250.0, 1e5);
  total(*beyond).H = total(*vapor).H;
  beyond->flashoption = "PH";
  beyond->go(SolutionMode::sequential);
  ASSERT_FALSE(beyond->errors.value().empty());
  const std::string &text = beyond->errors.value().front();
  EXPECT_EQ(text.rfind("the stream's liquid phase (PhasePcsaft<liquid>) has no state of its kind "
                       "with H = ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(" J/kmol at P = 100000 Pa (the liquid root of its equation of state ends "
                      "at its spinodal short of it)"),
            std::string::npos)
      << text;
}

// The phases of a converged split stay clean under that test too:
// methane/n-butane 0.7/0.3 at 300 K and 20 bar (vapour fraction 0.814).
TEST_F(StreamPcsaft, PhasesOfAConvergedSplitStayClean) {
  expectPhasesOfASplitClean("Pcsaft", {0.7, 0.3}, 300.0, 2e6);
}

INSTANTIATE_TEST_SUITE_P(
    Pcsaft, StreamPcsaftRoundTrip,
    testing::ValuesIn(trips({{"Gas", {"", "PhasePcsaft<vapor>", 350.0, 20e5, FlashMode::PT}}})),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
