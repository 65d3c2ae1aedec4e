// The flash drum with two feeds: the twelve flash configurations, the
// pressure rules with their clipping, and the inlet checks.

#include "FlashDrumTestSupport.h"

#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace flashdrumtest;

namespace {

// F1: 1 kmol/s of (0.5, 0.5) at 300 K and 2 bar (subcooled liquid), F2:
// 1 kmol/s of (0.3, 0.7) at 400 K and 3 bar (vapour). The drum's inlet
// pressure is the lower one, 2 bar.
//
// Reference (tests/drum_ref.py style, mpmath, R = 8314.4 J/(kmol K)):
// outlet at 320 K and 1.2 bar, z = (0.4, 0.6): Rachford-Rice gives
// alfa = 0.491320311021222, x = (0.136053320828460, 0.863946679171540),
// y = (0.673272469417941, 0.326727530582059); molar enthalpies F1
// -34847375, F2 4481400, outlet -14582619.3044005 J/kmol, so
// duty = -1200736.39119902 W; entropies F1 -111117.147171086, F2
// 8984.29506298734, outlet -45498.6820006680 J/(kmol K), so
// deltas = -11135.4881067630 W/K.
constexpr double Tref = 320.0, Pref = 1.2e5, pIn = 2e5;
constexpr double alfaRef = 0.491320311021222;
constexpr double dutyRef = -1200736.39119902;
constexpr double deltasRef = -11135.4881067630;
constexpr double xRef = 0.136053320828460, yRef = 0.673272469417941;

// A drum is calculated through its own go, which mixes its inlets first;
// the shared part's go, which does not, is out of a caller's reach (called
// through a FlashDrumBase reference, it solved against a stale set point).
template <class D>
constexpr bool callerCanGo = requires(D &d) { d.go(SolutionMode::sequential, 0); };
static_assert(callerCanGo<FlashDrum>);
static_assert(!callerCanGo<FlashDrumBase>);

class FlashDrumOptions : public testing::Test {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override {
    useClausiusPair();
    f1 = feed("F1", {0.5, 0.5}, 300.0, 2e5);
    f2 = feed("F2", {0.3, 0.7}, 400.0, 3e5);
    out = vaporLiquid("OUT");
  }
  void TearDown() override { components.clear(); }

  std::unique_ptr<FlashDrum> drum(const std::string &option) {
    auto d = makeUnit<FlashDrum>("FlashDrum", Defaults("D1", "drum"));
    d->option = option;
    join(*d, *f1, "in");
    join(*d, *f2, "in");
    join(*d, *out, "out");
    d->setup();
    return d;
  }

  // A drum calculated at T0 (option PT), then set to the reference's duty
  // (option PH): its next solve starts from the outlet it left at T0.
  std::unique_ptr<FlashDrum> phFromLastStateAt(double T0) {
    out = vaporLiquid("OUT");
    auto d = drum("PT");
    d->P = Value(Pref, "Pa");
    d->T = Value(T0, "K");
    d->go(SolutionMode::sequential, 0);
    d->option = "PH";
    d->duty = Value(dutyRef, "W");
    return d;
  }

  std::unique_ptr<Stream> f1, f2, out;
};

TEST_F(FlashDrumOptions, PTMatchesTheHandFlashAndTheBalances) {
  auto d = drum("PT");
  d->T = Value(Tref, "K");
  d->P = Value(Pref, "Pa");
  d->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(d->errors.value().empty()) << messages(*d);
  EXPECT_NEAR(d->alfa.value(), alfaRef, 1e-9);
  EXPECT_NEAR(d->duty.value(), dutyRef, 1e-6 * std::fabs(dutyRef));
  EXPECT_NEAR(d->deltas.value(), deltasRef, 1e-6 * std::fabs(deltasRef));
  EXPECT_DOUBLE_EQ(out->T.value(), Tref);
  EXPECT_DOUBLE_EQ(out->P.value(), Pref);
  EXPECT_DOUBLE_EQ(d->deltaP.value(), pIn - Pref);
  EXPECT_NEAR(d->flowcoefficient.value(),
              (pIn - Pref) / std::pow(d->pin.vdot.value(), 2), 1e-9 * d->flowcoefficient.value());
  auto &vapor = dynamic_cast<Phase::MassMolar &>(*out->phases()[0]);
  auto &liquid = dynamic_cast<Phase::MassMolar &>(*out->phases()[1]);
  EXPECT_NEAR(vapor.x[0].value(), yRef, 1e-9);
  EXPECT_NEAR(liquid.x[0].value(), xRef, 1e-9);
  EXPECT_DOUBLE_EQ(d->Tavg.value(), (300.0 * f1->Tphase->mdot.value() + 400.0 * f2->Tphase->mdot.value()) /
                                        (f1->Tphase->mdot.value() + f2->Tphase->mdot.value()));
  // The duty is the enthalpy flow of the two feeds less that of the outlet.
  const double balance = props(*f1).mdot.value() * props(*f1).h.value() +
                         props(*f2).mdot.value() * props(*f2).h.value() -
                         props(*out).mdot.value() * props(*out).h.value();
  EXPECT_NEAR(d->duty.value(), balance, 1e-9 * std::fabs(balance));
  EXPECT_GT(d->NITER.value(), 0);
  EXPECT_EQ(out->flowoption.value(), "Nx");
}

// Every configuration, given the value that the PT reference computes for
// its two letters, lands on the same outlet.
TEST_F(FlashDrumOptions, TwelveConfigurationsReachTheSameOutlet) {
  double flowcoefficientRef = 0.0;
  {
    auto reference = drum("PT");
    reference->T = Value(Tref, "K");
    reference->P = Value(Pref, "Pa");
    reference->go(SolutionMode::sequential, 0);
    flowcoefficientRef = reference->flowcoefficient.value();
  }
  for (const char *pressure : {"P", "D", "K"})
    for (const char *thermal : {"T", "A", "H", "S"}) {
      const std::string option = std::string(pressure) + thermal;
      out = vaporLiquid("OUT");
      auto d = drum(option);
      if (*pressure == 'P')
        d->P = Value(Pref, "Pa");
      else if (*pressure == 'D')
        d->deltaP = Value(pIn - Pref, "Pa");
      else
        d->flowcoefficient = Value(flowcoefficientRef, "kg/m7");
      if (*thermal == 'T')
        d->T = Value(Tref, "K");
      else if (*thermal == 'A')
        d->alfa = Value(alfaRef);
      else if (*thermal == 'H')
        d->duty = Value(dutyRef, "W");
      else
        d->deltas = Value(deltasRef, "W/K");
      d->go(SolutionMode::sequential, 0);
      EXPECT_TRUE(d->errors.value().empty() && d->warnings.value().empty())
          << option << "\n" << messages(*d);
      EXPECT_NEAR(d->P.value(), Pref, 1e-6) << option;
      EXPECT_NEAR(d->deltaP.value(), pIn - Pref, 1e-6) << option;
      EXPECT_NEAR(d->flowcoefficient.value(), flowcoefficientRef, 1e-9 * flowcoefficientRef)
          << option;
      EXPECT_NEAR(d->T.value(), Tref, 1e-6) << option;
      EXPECT_NEAR(out->T.value(), Tref, 1e-6) << option;
      EXPECT_NEAR(d->alfa.value(), alfaRef, 1e-8) << option;
      EXPECT_NEAR(d->duty.value(), dutyRef, 1e-6 * std::fabs(dutyRef)) << option;
      EXPECT_NEAR(d->deltas.value(), deltasRef, 1e-6 * std::fabs(deltasRef)) << option;
    }
}

// A drum calculated before starts its Newton iteration from its last state.
// Under H, from an outlet left far from the set point, that iteration can
// stall; the drum then starts again from its outlet's own flash and lands on
// the reference outlet without an error.
TEST_F(FlashDrumOptions, PhFromAFarLastStateLandsOnTheReference) {
  for (double T0 : {150.0, 250.0, 600.0, 1000.0}) {
    auto d = phFromLastStateAt(T0);
    d->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(d->errors.value().empty()) << T0 << "\n" << messages(*d);
    EXPECT_NEAR(d->T.value(), Tref, 1e-6) << T0;
    EXPECT_NEAR(d->alfa.value(), alfaRef, 1e-8) << T0;
  }
}

// A stop of the drum's Newton solution that is not a failure but leaves
// residuals above the flash's landing tolerance is no solution: the drum
// starts again from its outlet's own flash and lands on the reference. Here
// the drum's residual tolerance is loosened to 1e-2, so that its solver
// stops short: the drum used to keep that state, 0.04 K and 0.06 K off the
// reference, with a warning only.
TEST_F(FlashDrumOptions, AStopShortOfTheLandingToleranceStartsFromTheOutletsFlash) {
  for (double T0 : {Tref - 2.0, Tref + 2.0}) {
    auto d = phFromLastStateAt(T0);
    d->newtonOptions().tolf = 1e-2;
    d->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(d->errors.value().empty()) << T0 << "\n" << messages(*d);
    EXPECT_NEAR(d->T.value(), Tref, 1e-6) << T0;
    EXPECT_LE(d->solver().largestResidual(), 1e-7) << T0;
  }
}

// The drop is limited above beta times the lowest inlet pressure (2 bar).
TEST_F(FlashDrumOptions, PressureDropIsClippedAboveBetaTimesTheInletPressure) {
  const struct {
    const char *option;
    double deltaP, flowcoefficient, beta;
    bool clipped;
  } rows[] = {
      {"DT", 1.9e5, 0.0, 0.9, true},  // P = 2 bar - 0.9 * 2 bar
      {"DT", 1.7e5, 0.0, 0.9, false}, // P = 2 bar - 1.7 bar
      {"KT", 0.0, 0.0, 0.9, false},   // scaled below to a drop of 1.7 bar
      {"KT", 0.0, 0.0, 0.5, true},    // the same flow coefficient, beta 0.5
  };
  double vdot = 0.0;
  for (const auto &row : rows) {
    out = vaporLiquid("OUT");
    auto d = drum(row.option);
    d->T = Value(Tref, "K");
    d->beta = Value(row.beta);
    d->deltaP = Value(row.deltaP, "Pa");
    // K = 1.7 bar / vdot^2 with the volume flow of the mixed inlet.
    if (row.option[0] == 'K')
      d->flowcoefficient = Value(1.7e5 / (vdot * vdot), "kg/m7");
    d->go(SolutionMode::sequential, 0);
    vdot = d->pin.vdot.value();
    const std::string label = std::string(row.option) + " beta " + std::to_string(row.beta);
    EXPECT_EQ(has(d->warnings, "DeltaP clipped"), row.clipped) << label << messages(*d);
    double expectedP = pIn - row.deltaP;
    if (row.option[0] == 'D' && row.clipped)
      expectedP = pIn - row.beta * pIn;
    if (row.option[0] == 'K') {
      const double K = d->flowcoefficient.value();
      EXPECT_NEAR(d->deltaP.value(), vdot * vdot * K, 1e-6) << label; // unclipped
      expectedP = pIn - vdot * vdot * K;
      if (row.clipped) // the smooth limit towards pIn
        expectedP = pIn - pIn * vdot /
                              (vdot + (1.0 - row.beta) / row.beta * std::sqrt(row.beta * pIn / K));
    } else {
      // From the given, unclipped drop.
      EXPECT_NEAR(d->flowcoefficient.value(), row.deltaP / (vdot * vdot),
                  1e-9 * d->flowcoefficient.value())
          << label;
    }
    EXPECT_NEAR(d->P.value(), expectedP, 1e-6) << label;
    EXPECT_NEAR(out->P.value(), expectedP, 1e-6) << label;
    EXPECT_NEAR(out->T.value(), Tref, 1e-9) << label;
  }
}

TEST_F(FlashDrumOptions, InletChecksAndConfigurationErrors) {
  // Without inlets: an error, nothing touched, nothing counted.
  auto lone = makeUnit<FlashDrum>("FlashDrum", Defaults("D0", "drum"));
  join(*lone, *out, "out");
  lone->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(lone->errors, "no inlet connected, nothing to do"));
  EXPECT_EQ(lone->nCalculations.value(), 0);
  EXPECT_EQ(lone->Tavg.value(), 298.15);

  // Inlets without flow: a warning and no flash, counted once.
  auto empty = makeUnit<FlashDrum>("FlashDrum", Defaults("D2", "drum"));
  auto zero = vaporLiquid("Z");
  setFeed(*zero, {0.5, 0.5}, 300.0, 2e5, 0.0);
  auto out2 = vaporLiquid("OUT2");
  join(*empty, *zero, "in");
  join(*empty, *out2, "out");
  empty->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(empty->warnings, "Empty inlet stream")) << messages(*empty);
  EXPECT_EQ(empty->nCalculations.value(), 1);
  EXPECT_EQ(empty->NITER.value(), -1);
  // In a simultaneous solution it writes identity rows, no stale values.
  for (Value &r : empty->residuals)
    r = Value(1.0);
  empty->go(SolutionMode::onePass, 0);
  EXPECT_EQ(empty->residuals.size(), empty->size());
  for (const Value &r : empty->residuals)
    EXPECT_EQ(r.value(), 0.0);

  // A pristine drum whose T is still 298.15 K starts its first flash from
  // the mass-weighted inlet temperature.
  auto ph = drum("PH");
  ph->go(SolutionMode::sequential, 0);
  const double tavg = (300.0 * 45.0 + 400.0 * 51.0) / 96.0; // 45 and 51 kg/s
  EXPECT_NEAR(ph->Tavg.value(), tavg, 1e-9);
  EXPECT_TRUE(ph->errors.value().empty()) << messages(*ph);

  // Configurations that name no pressure or no thermal specification.
  const struct {
    const char *option;
    const char *text;
  } rows[] = {
      {"P", "Unsupported option P for String Flash configuration in model D1 of type FlashDrum"},
      {"PX", "Unsupported option PX for String Flash configuration in model D1 of type FlashDrum"},
      {"", "Object  not found in model FlashDrumBase::go of type pressure option"},
      {"XT", "Object X not found in model FlashDrumBase::go of type pressure option"},
  };
  for (const auto &row : rows) {
    out = vaporLiquid("OUT");
    auto d = drum(row.option);
    try {
      d->go(SolutionMode::sequential, 0);
      ADD_FAILURE() << row.option;
    } catch (const ErrorBrowsing &e) {
      EXPECT_NE(e.message().find(row.text), std::string::npos) << e.message();
      EXPECT_NE(e.message().find("Called from function: FlashDrumBase::go"), std::string::npos);
    }
  }
  // A vapour fraction set on an outlet without a vapour phase names what is
  // missing ("non-existant tag Vphase" before).
  out = makeStream<Stream>("StreamLiquid", "OUT");
  auto liquidOnly = drum("PA");
  try {
    liquidOnly->go(SolutionMode::sequential, 0);
    ADD_FAILURE() << "PA on a liquid outlet";
  } catch (const ErrorRunTime &e) {
    EXPECT_NE(e.message().find("the vapour fraction that option PA of D1 sets needs an outlet "
                               "with a vapour phase, which OUT has not"),
              std::string::npos)
        << e.message();
  }
}

} // namespace

namespace {

// The errors and messages of a unit that takes one kmol/s of water, held by
// streams of one type, from T and P to Pout adiabatically (option PH).
struct AdiabaticOutlet {
  std::vector<std::string> errors;
  std::string messages;
};

AdiabaticOutlet adiabaticOutlet(const char *unitType, const char *streamType, double T, double P,
                                double Pout) {
  const VerbosityScope quiet(0);
  useCriticalWater();
  registerDrumTypes();
  auto drum = makeDrum<FlashDrum>(unitType, Defaults("D1", "adiabatic"));
  auto in = makeStream<Stream>(streamType, "IN");
  setFeed(*in, {1.0}, T, P, 1.0);
  in->go(SolutionMode::sequential);
  EXPECT_TRUE(in->errors.value().empty()) << messages(*in);
  auto out = makeStream<Stream>(streamType, "OUT");
  join(*drum, *in, "in");
  join(*drum, *out, "out");
  drum->option = "PH";
  drum->P = Value(Pout, "Pa");
  drum->go(SolutionMode::sequential, 0);
  AdiabaticOutlet result{drum->errors.value(), messages(*drum)};
  components.clear();
  return result;
}

// Water at 440 K and 10 bar let down to 1 bar, adiabatically, by a drum or
// a pump whose outlet holds only a liquid: the outlet held a liquid at
// 440.1 K, far above water's saturation at 1 bar (372.755928897 K,
// python3-iapws IAPWS95(P=0.1, x=0).T), with a warning of the solver only.
// The state splits (12.8 % vapour); such an outlet is an error now.
TEST(OnePhaseWaterOutlet, LetDownBeyondSaturationIsAnError) {
  for (const char *type : {"FlashDrum", "Pump"}) {
    SCOPED_TRACE(type);
    const AdiabaticOutlet outlet = adiabaticOutlet(type, "StreamIapwsLiquid", 440.0, 1e6, 1e5);
    ASSERT_EQ(outlet.errors.size(), 1u) << outlet.messages;
    EXPECT_EQ(outlet.errors.front().rfind("the stream's liquid phase (PhaseIapws<liquid>) holds a "
                                          "metastable state at T = ",
                                          0),
              0u)
        << outlet.errors.front();
    EXPECT_NE(outlet.errors.front().find("beyond water's saturation at 372.756 K"),
              std::string::npos)
        << outlet.errors.front();
  }
}

// The tests' water held as a Peng-Robinson vapour, 450 K and 5 bar,
// compressed adiabatically to 20 bar by a drum whose outlet holds only a
// vapour: the outlet held a "vapour" at 476.460 K (476.460368765 K,
// mpmath from the PR equation and useCriticalWater's constants, ideal-gas
// cp 30000 J/(kmol K)), below PR's saturation at 20 bar (485.212 K), without
// an error. Its liquid root is lower in Gibbs energy (sum Y 1.17515 at
// 476.46 K, CubicMetastableReference.py in the streams' tests); the drum
// files the outlet's failure now.
TEST(OnePhaseCubicOutlet, CompressionBelowSaturationIsAnError) {
  const AdiabaticOutlet outlet =
      adiabaticOutlet("FlashDrum", "StreamPengRobinsonVapor", 450.0, 5e5, 20e5);
  ASSERT_EQ(outlet.errors.size(), 1u) << outlet.messages;
  EXPECT_EQ(outlet.errors.front().rfind("the stream's vapor phase (PhasePengRobinson<vapor>) holds "
                                        "a metastable state at T = 476.46 K and P = 2e+06 Pa, "
                                        "below its dew point: a liquid of H2O 1 splits off with "
                                        "lower Gibbs energy (sum Y 1.1751",
                                        0),
            0u)
      << outlet.errors.front();
}

} // namespace

namespace {

// Drums of IAPWS-95 water: 1 kmol/s fed at (Tin, Pin), outlet at P (option
// P..) or Pin - deltaP (option D..), with alfa or duty set. The liquid's
// pressure is a small difference of terms of the size rho R T (7600 times P
// at 0.2 bar, 28000 at 5 kPa), and its flash residual, taken relative to P,
// could not get below 1e-10 to 1e-9 in double: each drum's solver stopped on
// its step there and warned ("convergence on deltax; dubious convergence",
// "plateau" or "local minimum") on an exact result. References:
// python3-iapws 1.5.2, IapwsDrumReference.py in this folder (saturation,
// phase densities, vapour fraction and duty).
struct IapwsDrumCase {
  const char *option;
  double Tin, Pin, P, deltaP, T, alfa, duty;
  double Tref, alfaRef, rhoLiquidRef, rhoVaporRef, dutyRef; // K, -, kg/m3, kg/m3, W
};

class IapwsDrum : public testing::TestWithParam<IapwsDrumCase> {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override {
    useCriticalWater();
    registerDrumTypes();
  }
  void TearDown() override { components.clear(); }
};

TEST_P(IapwsDrum, ExactOutletWithoutWarning) {
  const IapwsDrumCase &c = GetParam();
  auto in = makeStream<Stream>("StreamIapwsLiquidVapor", "IN");
  setFeed(*in, {1.0}, c.Tin, c.Pin, 1.0);
  in->go(SolutionMode::sequential);
  ASSERT_TRUE(in->errors.value().empty()) << messages(*in);
  auto out = makeStream<Stream>("StreamIapwsLiquidVapor", "OUT");
  auto drum = makeDrum<FlashDrum>("FlashDrum", Defaults("D1", "water drum"));
  join(*drum, *in, "in");
  join(*drum, *out, "out");
  drum->option = c.option;
  drum->P = Value(c.P, "Pa");
  drum->deltaP = Value(c.deltaP, "Pa");
  drum->T = Value(c.T, "K");
  drum->alfa = Value(c.alfa);
  drum->duty = Value(c.duty, "W");
  drum->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(drum->errors.value().empty() && drum->warnings.value().empty()) << messages(*drum);
  EXPECT_NEAR(out->T.value(), c.Tref, 1e-6);
  EXPECT_NEAR(drum->alfa.value(), c.alfaRef, 1e-8);
  // The densities of the phases present (NaN: absent).
  for (const auto &[phase, reference] : {std::pair{"Lphase", c.rhoLiquidRef},
                                         std::pair{"Vphase", c.rhoVaporRef}})
    if (!std::isnan(reference)) {
      EXPECT_NEAR(out->Q(std::string(phase) + ".rho").value(), reference, 1e-6 * reference)
          << phase;
    }
  EXPECT_NEAR(drum->duty.value(), c.dutyRef, 1e-6 * std::max(1.0, std::fabs(c.dutyRef)));
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(WarnedBefore, IapwsDrum, testing::Values(
    // option, Tin, Pin, P, deltaP, T, alfa, duty; T, alfa, rhoL, rhoV, duty
    IapwsDrumCase{"PA", 410.0, 5e3, 2e4, 0.0, 0.0, 0.05, 0.0,
                  333.207960374, 0.05, 983.130411168, 0.130753952, 43037139.943308},
    IapwsDrumCase{"PA", 373.0, 2e5, 5e3, 0.0, 0.0, 0.3, 0.0,
                  306.024255089, 0.3, 994.703174451, 0.0354795067, -8035417.530833},
    IapwsDrumCase{"PH", 360.0, 1e5, 2e4, 0.0, 0.0, 0.0, 0.0,
                  333.207960373, 0.0476763698, 983.130411168, 0.130753953, 0.0},
    IapwsDrumCase{"DH", 330.0, 2e4, 0.0, 5e3, 0.0, 0.0, 0.0,
                  327.119312901, 0.0050814937, 986.151147251, 0.0997994238, 0.0},
    IapwsDrumCase{"DH", 300.0, 1e4, 0.0, 0.0, 0.0, 0.0, -2e7,
                  318.956328940, 0.4309831031, 989.833275358, 0.0681657221, -2e7},
    // PT: all liquid ("converged to a local minimum") and all vapour.
    IapwsDrumCase{"PT", 344.682, 14913.9, 247624.0, 0.0, 319.559, 0.0, 0.0,
                  319.559, 0.0, 989.680258896, nan, 43916673.328236},
    IapwsDrumCase{"PT", 417.003, 369708.0, 6475.01, 0.0, 330.061, 0.0, 0.0,
                  330.061, 1.0, nan, 0.0425830619, 2439459.713057}),
    [](const testing::TestParamInfo<IapwsDrumCase> &info) {
      return std::string(info.param.option) + "_" + std::to_string(info.index);
    });

} // namespace
