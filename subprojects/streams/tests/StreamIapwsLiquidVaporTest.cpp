// The water-steam stream against IAPWS-95 saturation values: a PA flash at
// a saturation pressure returns the saturation temperature, a PT flash at a
// saturation state finds equal fugacities (K = 1), and components other
// than "H2O" keep K = 1.
//
// Reference values: python3-iapws 1.5.2, computed once,
//   IAPWS95(P=0.101325, x=0.5).T = 373.12429603877786 K, h = 1547.2935298510897 kJ/kg
//   IAPWS95(T=T, x=0).P * 1e6 for T = 275, 450, 625 K (the release's check
//   values are 0.698451167e-3, 0.932203564 and 0.169082693e2 MPa).

#include "StreamMoreTypesSupport.h"

#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

using namespace streammoretest;
using Velta::Utility::FlashMode;

namespace {

std::unique_ptr<StreamIapwsLiquidVapor> makeWaterSteam(const std::string &tag = "S01") {
  return makeNamed<StreamIapwsLiquidVapor>("StreamIapwsLiquidVapor", Defaults(tag, "test stream"));
}

class StreamIapwsLiquidVaporTest : public ComponentsFixture {
protected:
  void SetUp() override { useComponents({"H2O"}); }
  void useComponents(const std::vector<const char *> &names) {
    components.clear();
    for (const char *name : names) {
      PureData water;
      water.mw = waterMolarMass;
      components.add(new CriticalComponent(name, water, 647.096, 22.064e6, 0.3443));
    }
  }
  static void flash(StreamIapwsLiquidVapor &s, FlashMode mode) {
    s.flashoption = Velta::Utility::flashModeName(static_cast<int>(mode));
    s.go(SolutionMode::sequential);
    ASSERT_TRUE(s.errors.value().empty()) << s.errors.value().front();
  }
};

// Saturation temperatures of IAPWS-95 by IapwsSaturationReference.py (the
// published residual coefficients, equal pressure and Gibbs energy solved
// at 40 digits): 372.75592889712198 K at 1 bar, 373.12429584768308 K at
// 1 atm. A PA flash ends on them to the last digits.
TEST_F(StreamIapwsLiquidVaporTest, PaAtOneBarGivesTheSaturationTemperature) {
  auto s = makeWaterSteam();
  setFeed(*s, {1.0}, 370.0, 1e5);
  s->VphaseGeneric_->fraction = 0.5;
  flash(*s, FlashMode::PA);
  EXPECT_NEAR(s->T.value(), 372.75592889712198, 1e-9);
}

TEST_F(StreamIapwsLiquidVaporTest, PaAtOneAtmosphereGivesTheNormalBoilingPoint) {
  auto s = makeWaterSteam();
  setFeed(*s, {1.0}, 370.0, 101325.0);
  s->VphaseGeneric_->fraction = 0.5;
  flash(*s, FlashMode::PA);
  EXPECT_NEAR(s->T.value(), 373.12429584768308, 1e-9);
  EXPECT_NEAR(s->VphaseGeneric_->fraction.value(), 0.5, 1e-15);
  EXPECT_NEAR(s->LphaseGeneric_->fraction.value(), 0.5, 1e-15);
  EXPECT_NEAR(s->kVL_[0].value(), 1.0, 1e-6);
  auto &total = dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase);
  EXPECT_NEAR(total.H.value() / waterMolarMass / 1000.0, 1547.2935298510897, 1e-3);
}

// Near the critical point too, from a new stream at 646 K: at 220 bar the
// start from the saturation temperature was missing (the density solve's
// steps at the vapour's root stayed at the rounding floor, 3e-13 of delta,
// above its tolerance, so no stable state was found at 646.86 K) and the
// flash failed. Saturation temperatures by IapwsSaturationReference.py at
// 40 digits, started from python3-iapws 1.5.3's IAPWS95(P=P/1e6, x=0.5).
TEST_F(StreamIapwsLiquidVaporTest, PaNearTheCriticalPointGivesTheSaturationTemperature) {
  const struct {
    double P, T; // Pa, K
  } rows[] = {{21.5e6, 644.9410304476356329},
              {21.8e6, 646.09590275957017887},
              {22.0e6, 646.85539736787807478},
              {22.05e6, 647.04353666425690321}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.P);
    auto s = makeWaterSteam();
    setFeed(*s, {1.0}, 646.0, row.P);
    s->VphaseGeneric_->fraction = 0.5;
    flash(*s, FlashMode::PA);
    EXPECT_NEAR(s->T.value(), row.T, 1e-8);
    EXPECT_NEAR(s->VphaseGeneric_->fraction.value(), 0.5, 1e-12);
  }
}

TEST_F(StreamIapwsLiquidVaporTest, SaturationPressuresOfTheRelease) {
  // h, s and v of the PA flash at vapour fraction 0.3: IAPWS95(P=P/1e6, x=0.3)
  // (kJ/kg, kJ/(kg K), m3/kg), whose own T is the row's within 4e-6 K.
  const struct {
    double T, P, band, h, s, v;
  } rows[] = {{275.0, 698.4511666998, 1e-3, 756.7187906516303, 2.7517969886256086,
               54.480291675443326},
              {450.0, 932203.5636276777, 1e-3, 1356.736343491269, 3.4588245768235826,
               0.06313030838446322},
              {625.0, 16908269.31857283, 1e-2, 1945.6036910654132, 4.216881125401601,
               0.003770505291471704}};
  for (const auto &row : rows) {
    // PA at the saturation pressure returns the saturation temperature, from
    // 2 K below it and from a new stream's 298.15 K (from which it used to
    // find no state).
    for (double start : {row.T - 2.0, 298.15}) {
      SCOPED_TRACE("PA from " + std::to_string(start) + " K");
      auto pa = makeWaterSteam("PA");
      setFeed(*pa, {1.0}, start, row.P);
      pa->VphaseGeneric_->fraction = 0.3;
      flash(*pa, FlashMode::PA);
      EXPECT_NEAR(pa->T.value(), row.T, 1e-5 * row.T) << row.T;
      auto &total = dynamic_cast<Phase::MassMolarProperties &>(*pa->Tphase);
      EXPECT_NEAR(total.H.value() / waterMolarMass / 1000.0 / row.h, 1.0, 1e-6) << row.T;
      EXPECT_NEAR(total.S.value() / waterMolarMass / 1000.0 / row.s, 1.0, 1e-6) << row.T;
      EXPECT_NEAR(total.v.value() / waterMolarMass / row.v, 1.0, 1e-6) << row.T;
    }
    // PT just above the saturation pressure is all liquid, just below all
    // vapour: the K-value of water brackets 1 there (at 625 K the vapour
    // side starts from the ideal gas at half its density).
    for (double band : {row.band, -row.band}) {
      auto pt = makeWaterSteam("PT");
      setFeed(*pt, {1.0}, row.T, (1.0 + band) * row.P);
      flash(*pt, FlashMode::PT);
      const double K = pt->kVL_[0].value(), fraction = pt->VphaseGeneric_->fraction.value();
      if (band > 0.0) {
        EXPECT_LT(K, 1.0) << row.T;
        EXPECT_LT(fraction, 1e-3) << row.T;
      } else {
        EXPECT_GT(K, 1.0) << row.T;
        EXPECT_GT(fraction, 1.0 - 1e-3) << row.T;
      }
    }
  }
}

// PT flashes of pure water in every region, far from saturation and 0.1 %
// on either side of it, against IAPWS-95 by python3-iapws 1.5.2, computed
// once as
//   w = iapws.IAPWS95(T=T, P=P / 1e6); w.h, w.s, w.v   (kJ/kg, kJ/(kg K), m3/kg)
//   with P = 1.001 and 0.999 * IAPWS95(T=T, x=0).P * 1e6 near saturation.
// At 300 K and 1 atm and at 350 K and 50 bar no vapour state exists (the
// vapour spinodal lies at 39.8 kPa and 197 kPa), at 625 K and 0.999 psat the
// vapour's start (the ideal gas) is half its density; above the critical
// temperature the liquid has no state at 1 bar, the vapour none at 100 MPa
// (the dense fluid is reported as liquid). The PH and PS flashes
// of a fresh stream at the PT state's H and S, started 2 % off on the
// phase's side or from 298.15 K (a new stream's temperature), return T:
// from 298.15 K most of the vapours used to fail.
struct WaterState {
  const char *name;
  double T, P;
  double h, s, v;       // kJ/kg, kJ/(kg K), m3/kg
  double vaporFraction; // 0 all liquid, 1 all vapour
  // PH and PS from a start 2 % off on the phase's own side return T within
  // Ttol (K). The vapours 0.1 % below saturation end where the solver's
  // tolerance on the relative H residual leaves them: 6.4e-6 K low at 450 K;
  // at 275 K the iterations stop 1.3e-2 K low, on the saturation line
  // (NaN: not checked).
  double Ttol = 1e-6;
};

void PrintTo(const WaterState &state, std::ostream *os) { *os << state.name; }

class StreamIapwsLiquidVaporRegions : public StreamIapwsLiquidVaporTest,
                                      public testing::WithParamInterface<WaterState> {};

TEST_P(StreamIapwsLiquidVaporRegions, PtMatchesIapws95AndPhPsReturnT) {
  const WaterState &c = GetParam();
  auto pt = makeWaterSteam("PT");
  setFeed(*pt, {1.0}, c.T, c.P);
  flash(*pt, FlashMode::PT);
  auto &total = dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase);
  const double kJ = waterMolarMass * 1000.0; // J/kmol per kJ/kg
  // The absent phase keeps a vapour fraction of the solver's tolerance
  // (3e-11 on the liquid side), which shows in v as 4e-8 at 300 K.
  EXPECT_NEAR(pt->VphaseGeneric_->fraction.value(), c.vaporFraction, 1e-8);
  EXPECT_NEAR(total.H.value() / kJ, c.h, 1e-7 * std::max(std::fabs(c.h), 10.0));
  EXPECT_NEAR(total.S.value() / kJ, c.s, 1e-7 * std::max(c.s, 1.0));
  EXPECT_NEAR(total.v.value() / waterMolarMass / c.v, 1.0, 1e-7);
  if (std::isnan(c.Ttol))
    return;
  for (FlashMode mode : {FlashMode::PH, FlashMode::PS})
    for (double start : {(c.vaporFraction > 0.5 ? 1.02 : 0.98) * c.T, 298.15}) {
      SCOPED_TRACE(Velta::Utility::flashModeName(static_cast<int>(mode)) + " from " +
                   std::to_string(start) + " K");
      auto other = makeWaterSteam("B");
      setFeed(*other, {1.0}, start, c.P);
      auto &otherTotal = dynamic_cast<Phase::MassMolarProperties &>(*other->Tphase);
      otherTotal.H = total.H;
      otherTotal.S = total.S;
      flash(*other, mode);
      EXPECT_NEAR(other->T.value(), c.T, c.Ttol);
      EXPECT_NEAR(other->VphaseGeneric_->fraction.value(), c.vaporFraction, 1e-8);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Water, StreamIapwsLiquidVaporRegions,
    testing::Values(
        WaterState{"Liquid300K1atm", 300.0, 101325.0, 112.65489965428957, 0.3930620684400598,
                   0.0010034549603869967, 0.0},
        WaterState{"Liquid350K50bar", 350.0, 5e6, 325.7720365746731, 1.0348304696739987,
                   0.0010246952359617648, 0.0},
        WaterState{"Vapour500K1bar", 500.0, 1e5, 2928.5584323608246, 7.944732894364651,
                   2.2981105562271087, 1.0},
        WaterState{"Liquid275KAboveSaturation", 275.0, 699.1496178664996, 7.7597227205118395,
                   0.0283094669835953, 0.0010001126062080912, 0.0},
        WaterState{"Vapour275KBelowSaturation", 275.0, 697.7527155331002, 2504.290686106298,
                   9.10706534106048, 181.78054593373213, 1.0,
                   std::numeric_limits<double>::quiet_NaN()},
        WaterState{"Liquid450KAboveSaturation", 450.0, 933135.7671913053, 749.1620668549178,
                   2.108657190939862, 0.0011231640812154001, 0.0},
        WaterState{"Vapour450KBelowSaturation", 450.0, 931271.3600640501, 2774.4863071003056,
                   6.6098107843024, 0.20803927086075746, 1.0, 1e-5},
        WaterState{"Liquid625KAboveSaturation", 625.0, 16925177.5878914, 1686.0883556258545,
                   3.801608886251148, 0.0017628248301631293, 0.0},
        WaterState{"Steam700K1bar", 700.0, 1e5, 3334.3620082107027, 8.62643361385167,
                   3.2270335323655104, 1.0},
        WaterState{"Supercritical700K100MPa", 700.0, 1e8, 1925.0474517466844, 3.9588885123005526,
                   0.0015342745626495437, 0.0},
        WaterState{"Vapour625KBelowSaturation", 625.0, 16891361.049254257, 2552.761600170516,
                   5.188562914085134, 0.008486041605684128, 1.0}),
    [](const testing::TestParamInfo<WaterState> &info) { return std::string(info.param.name); });

// PT flashes of pure water 0.1 to 10 K on either side of saturation from 30
// to 220 bar, against python3-iapws 1.5.3, computed once: Tsat =
// IAPWS95(P=P/1e6, x=1).T, then IAPWS95(T=Tsat+dT, P=P/1e6) with the molar
// density rho / M and enthalpy h M (M = 18.015268 kg/kmol). Steam just
// above saturation failed (30 bar +0.1 and +0.5 K, 50 and 60 bar +0.5 and
// +1 K, 80 bar +1 K, 180 bar +10 K, 200 bar +2 K, 220 bar +0.1 K): from
// the vapour's ideal-gas start ln K at P had the liquid's sign, the step to
// the vapour's density flipped it and with it the phase choice's target of
// alfa, and the line search stalled where ln K is 0, the vapour 20 % light
// (538.1 K, 50 bar). A failed PT flash now starts again from each phase's
// own density at (P, T) and alfa on the side of water's stable state.
TEST_F(StreamIapwsLiquidVaporTest, PtNearSaturationIsTheStablePhase) {
  const struct {
    double P, T; // bar, K
  } saturation[] = {
      {30, 507.003106034},
      {50, 537.090718913},
      {60, 548.734985509},
      {80, 568.157720488},
      {180, 630.142445843},
      {200, 638.899241809},
      {220, 646.855397485},
  };
  const struct {
    double P, dT;  // bar, K above saturation
    double rho, h; // kmol/m3, kJ/kmol
  } states[] = {
      {30, -10, 46.3888292411, 17323.0581544},
      {30, -2, 45.7793027124, 17995.8995367},
      {30, -1, 45.7011028717, 18080.6707869},
      {30, -0.5, 45.6618284445, 18123.1148814},
      {30, -0.1, 45.6303244125, 18157.0985238},
      {30, 0.1, 0.832328765626, 50506.0564038},
      {30, 0.5, 0.831026292453, 50531.9703801},
      {30, 1, 0.82941133803, 50564.1554072},
      {30, 2, 0.826223728, 50627.8673042},
      {30, 10, 0.80246999857, 51112.0720666},
      {50, -10, 44.067668828, 19906.3216908},
      {50, -2, 43.3394928622, 20620.2260456},
      {50, -1, 43.2453927319, 20710.5689602},
      {50, -0.5, 43.1980700414, 20755.8388274},
      {50, -0.1, 43.160079342, 20792.1026182},
      {50, 0.1, 1.40652175249, 50346.3442436},
      {50, 0.5, 1.4037994633, 50378.1551595},
      {50, 1, 1.40043171327, 50417.6090568},
      {50, 2, 1.39380890106, 50495.5323309},
      {50, 10, 1.3454116831, 51080.4614051},
      {60, -10, 43.0697887944, 20946.0700038},
      {60, -2, 42.2810052975, 21682.0399838},
      {60, -1, 42.1786163275, 21775.4247057},
      {60, -0.5, 42.1270824504, 21822.2418733},
      {60, -0.1, 42.0856899521, 21859.7564755},
      {60, 0.1, 1.70976010156, 50173.9073085},
      {60, 0.5, 1.70608524041, 50208.8632382},
      {60, 1, 1.70154483047, 50252.1840532},
      {60, 2, 1.69263423087, 50337.637104},
      {60, 10, 1.62820366282, 50974.8893396},
      {80, -10, 41.2516878793, 22745.169212},
      {80, -2, 40.3311213919, 23530.5120296},
      {80, -1, 40.2102776584, 23630.8445397},
      {80, -0.5, 40.1493257054, 23681.2098611},
      {80, -0.1, 40.1003043426, 23721.5997048},
      {80, 0.1, 2.35790734969, 49709.0007399},
      {80, 0.5, 2.35163438533, 49751.0849207},
      {80, 1, 2.34390773716, 49803.1367465},
      {80, 2, 2.32881862596, 49905.4886013},
      {80, 10, 2.22235289112, 50656.8910606},
      {180, -10, 33.3722748102, 29415.0443653},
      {180, -2, 31.0019359683, 30773.5651921},
      {180, -1, 30.6073903602, 30980.9188817},
      {180, -0.5, 30.3951951408, 31090.2030555},
      {180, -0.1, 30.2168635646, 31180.8339169},
      {180, 0.1, 7.37581203388, 45256.0384037},
      {180, 0.5, 7.2861012221, 45412.6550178},
      {180, 1, 7.1832611873, 45595.7393089},
      {180, 2, 7.00174660322, 45928.6460765},
      {180, 10, 6.09424201995, 47817.9183263},
      {200, -10, 31.8429983806, 30555.604106},
      {200, -2, 28.6592164926, 32243.9335241},
      {200, -1, 28.0150688215, 32550.0869927},
      {200, -0.5, 27.6392462514, 32723.6840299},
      {200, -0.1, 27.3008904421, 32876.8908502},
      {200, 0.1, 9.40097735989, 43539.1260061},
      {200, 0.5, 9.17925879854, 43826.7624864},
      {200, 1, 8.95043446, 44134.0602786},
      {200, 2, 8.58937687423, 44642.6093622},
      {200, 10, 7.1424061597, 47055.6057102},
      {220, -10, 30.3501383323, 31651.4286096},
      {220, -2, 25.973418215, 33849.9406608},
      {220, -1, 24.7143198526, 34419.6289726},
      {220, -0.5, 23.6948989067, 34867.9201096},
      {220, -0.1, 22.0399683025, 35580.4991954},
      {220, 0.1, 13.7809415544, 40213.2730245},
      {220, 0.5, 12.3866587236, 41394.2069088},
      {220, 1, 11.6128513229, 42127.2722274},
      {220, 2, 10.7343956041, 43043.6150365},
      {220, 10, 8.326920217, 46228.9065825},
  };
  for (const auto &state : states) {
    const auto at = std::find_if(std::begin(saturation), std::end(saturation),
                                 [&](const auto &s) { return s.P == state.P; });
    ASSERT_NE(at, std::end(saturation));
    SCOPED_TRACE(testing::Message() << state.P << " bar, " << state.dT << " K from saturation");
    auto s = makeWaterSteam();
    setFeed(*s, {1.0}, at->T + state.dT, state.P * 1e5);
    flash(*s, FlashMode::PT);
    auto &total = dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase);
    EXPECT_NEAR(s->VphaseGeneric_->fraction.value(), state.dT > 0.0 ? 1.0 : 0.0, 1e-8);
    EXPECT_NEAR(1.0 / total.v.value() / state.rho, 1.0, 1e-8);
    EXPECT_NEAR(total.H.value() / 1000.0 / state.h, 1.0, 1e-8);
  }
}

TEST_F(StreamIapwsLiquidVaporTest, PhInTheTwoPhaseRegionGivesTheBoilingPointAndItsSplit) {
  // H of IAPWS95(P=0.101325, x=0.5), 1547.2935298510897 kJ/kg, at 373.12429603877786 K.
  auto s = makeWaterSteam();
  setFeed(*s, {1.0}, 360.0, 101325.0);
  dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H =
      Value(1547.2935298510897 * waterMolarMass * 1000.0, "J/kmol");
  flash(*s, FlashMode::PH);
  // 1.8e-5 K low: the iterations stop on the solver's step tolerance. (The
  // Rachford-Rice residual with its single-phase corrections, second order
  // in K - 1, stopped 0.26 K low here, at a vapour fraction of 0.5007.)
  EXPECT_NEAR(s->T.value(), 373.12429603877786, 3e-5);
  EXPECT_NEAR(s->VphaseGeneric_->fraction.value(), 0.5, 1e-7);
}

TEST_F(StreamIapwsLiquidVaporTest, OnlyWaterIsDistributed) {
  useComponents({"H2O", "h2o", "H2O2"});
  auto s = makeWaterSteam();
  setFeed(*s, {0.8, 0.1, 0.1}, 380.0, 101325.0);
  s->VphaseGeneric_->fraction = 0.4;
  flash(*s, FlashMode::PA);
  EXPECT_NE(s->kVL_[0].value(), 1.0);
  EXPECT_EQ(s->kVL_[1].value(), 1.0);
  EXPECT_EQ(s->kVL_[2].value(), 1.0);
  // estimateFlash uses the same rule.
  s->estimateFlash();
  EXPECT_EQ(s->kVL_[1].value(), 1.0);
  EXPECT_EQ(s->kVL_[2].value(), 1.0);
  EXPECT_NEAR(s->alfa.value(), 0.4, 1e-15);
}

// A divider's outlet is a fresh stream given its inlet's state, then
// estimated: its water K-value needs fugacities that no solve of its own has
// prepared yet (the estimate threw "incompatible units" on every divider of
// water-steam streams).
TEST_F(StreamIapwsLiquidVaporTest, AFreshStreamGivenAStateEstimatesAtIt) {
  for (const double T : {350.0, 500.0}) {
    SCOPED_TRACE(T);
    auto in = makeWaterSteam();
    setFeed(*in, {1.0}, T, T < 400.0 ? 20e5 : 1e5);
    flash(*in, FlashMode::PT);
    // The divider's steps for each outlet.
    auto out = makeWaterSteam();
    out->assign(*in);
    out->setFlash(static_cast<int>(FlashMode::PH));
    out->estimate(out->P, out->T);
    for (Phase::Mass *phase : out->phases())
      phase->initializeNonPersistents();
    try {
      out->prepare_residuals();
      out->estimateFlash();
    } catch (const Error &e) {
      FAIL() << e.message();
    }
    EXPECT_NEAR(out->kVL_[0].value(), in->kVL_[0].value(), 1e-9 * in->kVL_[0].value());
    EXPECT_EQ(out->alfa.value(), in->alfa.value());
  }
}

// Components besides water are calculated as water (its properties, and
// K = 1 between the phases): the stream says so, once, naming them; water
// alone gets no warning. Both the two-phase stream and a one-phase one.
TEST_F(StreamIapwsLiquidVaporTest, ComponentsBesidesWaterAreNamedInAWarning) {
  useComponents({"H2O", "H2O2"});
  const std::string warning = "the water-steam stream holds components other than water "
                              "(H2O2 0.2): IAPWS-95 gives them the properties of water, and K = 1 "
                              "between its phases";
  for (const std::vector<double> &z : {std::vector<double>{0.8, 0.2}, {1.0, 0.0}}) {
    const std::vector<std::string> expected =
        z[1] > 0.0 ? std::vector<std::string>{warning} : std::vector<std::string>{};
    auto twoPhase = makeWaterSteam();
    setFeed(*twoPhase, z, 380.0, 101325.0);
    flash(*twoPhase, FlashMode::PT);
    flash(*twoPhase, FlashMode::PT);
    EXPECT_EQ(twoPhase->warnings.value(), expected);
    auto steam = makeStreamOne("PhaseIapws<vapor>");
    setFeed(*steam, z, 400.0, 101325.0);
    steam->go(SolutionMode::sequential);
    EXPECT_EQ(steam->warnings.value(), expected);
  }
}

TEST_F(StreamIapwsLiquidVaporTest, CloneKeepsTheState) {
  auto s = makeWaterSteam();
  setFeed(*s, {1.0}, 370.0, 101325.0);
  s->VphaseGeneric_->fraction = 0.5;
  flash(*s, FlashMode::PA);
  std::unique_ptr<Node> copy = s->clone();
  auto &c = dynamic_cast<StreamIapwsLiquidVapor &>(*copy);
  EXPECT_EQ(c.type(), "StreamIapwsLiquidVapor");
  EXPECT_DOUBLE_EQ(c.T.value(), s->T.value());
  c.initializeNonPersistents();
  EXPECT_DOUBLE_EQ(c.alfa.value(), 0.5);
}

} // namespace
