// The pipe: geometry, single-phase friction against the Colebrook
// equation, liquid, gas and inclined two-phase pipes with their pressure
// drops, diagnostics and warning, and the Beggs and Brill correlation at
// points computed from its published constants.
//
// Reference values: PipeReference.py in this directory (scipy), written
// from the published correlations and run once; its output is quoted in
// the tables below.

#include "PipeTestSupport.h"

#include "velta/units/BeggsBrill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pipetest;

namespace {

constexpr double g = 9.806;
const double At = std::numbers::pi * 0.04 * 0.04 / 4.0;

class PipeTest : public testing::Test {
protected:
  const VerbosityScope quiet_{0};
  void TearDown() override { components.clear(); }

  // A pipe from in to a fresh outlet of the same type, set up.
  Pipe &pipe(Stream &in, const std::string &outType) {
    unit = makeUnit<Pipe>("Pipe", Defaults("P1", "pipe"));
    out = makeStream<Stream>(outType, "OUT");
    join(*unit, in, "in");
    join(*unit, *out, "out");
    unit->setup();
    return *unit;
  }

  std::unique_ptr<Pipe> unit;
  std::unique_ptr<Stream> in, out;
};

// 2 kg/s of a 1000 kg/m3 liquid in the default pipe (di 40 mm, 10 m):
// Re = mdot di / (mu At) set by the viscosity, ed by the roughness. The
// reference f solves the Colebrook equation 1/sqrt(f) = -2 log10(ed/3.7 +
// 2.51/(Re sqrt(f))) by brentq, or is 64/Re below Re 2300. The pipe's
// explicit approximation stays within 2e-4 of it.
TEST_F(PipeTest, FrictionFactorAgreesWithColebrookAndLaminarFlow) {
  const struct {
    double mul, epsMm, Re, f;
  } rows[] = {
      {1.0, 0.0457, 63.6619772368, 1.00530964915},      // laminar, 64/Re
      {0.05, 0.0457, 1273.23954474, 0.0502654824574},   // laminar, 64/Re
      {0.02, 0.0457, 3183.09886184, 0.0437807807968},   // just turbulent
      {0.001, 0.0457, 63661.9772368, 0.0236974213517},  // water
      {0.0001, 0.0457, 636619.772368, 0.0207214996595}, //
      {0.001, 0.4, 63661.9772368, 0.0388360388039},     // ed 0.01
      {0.0001, 1.0, 636619.772368, 0.0531319012645},    // ed 0.025
  };
  for (const auto &row : rows) {
    useWater(row.mul);
    in = single("StreamLiquid", "IN", 2.0, 300.0, 5e5);
    Pipe &p = pipe(*in, "StreamLiquid");
    p.eps = Value(row.epsMm, "mm");
    p.go(SolutionMode::sequential, 0);
    const std::string label = "mu " + std::to_string(row.mul) + " eps " + std::to_string(row.epsMm);
    EXPECT_NEAR(p.Re.value(), row.Re, 1e-9 * row.Re) << label;
    EXPECT_NEAR(p.f.value(), row.f, (row.Re < 2300 ? 1e-11 : 2e-4) * row.f) << label;
    EXPECT_NEAR(p.vhDistributed.value(), p.f.value() * 10.0 / 0.04, 1e-12) << label;
  }
}

TEST_F(PipeTest, LiquidPipeDropsFlashesAndInclinations) {
  useWater();
  in = single("StreamLiquid", "IN", 2.0, 300.0, 5e5);
  Pipe &p = pipe(*in, "StreamLiquid");
  p.go(SolutionMode::sequential, 0);
  ASSERT_TRUE(p.errors.value().empty()) << messages(p);
  EXPECT_TRUE(p.warnings.value().empty()) << messages(p);
  // Default geometry.
  EXPECT_NEAR(p.di.value(), 0.04, 1e-15);
  EXPECT_NEAR(p.At.value(), At, 1e-15);
  EXPECT_EQ(p.theta.value(), 0.0);
  EXPECT_NEAR(p.ed.value(), 0.0457 / 40.0, 1e-15);
  EXPECT_NEAR(p.V.value(), At * 10.0, 1e-15);
  // A liquid: holdup 1, its own density; horizontal: no gravity term.
  EXPECT_EQ(p.hL.value(), 1.0);
  EXPECT_NEAR(p.rho.value(), 1000.0, 1e-9);
  const double v = 2.0 / 1000.0 / At;
  EXPECT_NEAR(p.v.value(), v, 1e-12);
  EXPECT_NEAR(p.E.value(), v * v / 2.0, 1e-12);
  EXPECT_NEAR(p.tau.value(), 10.0 / v, 1e-12);
  EXPECT_EQ(p.deltaPgravitational.value(), 0.0);
  // Colebrook at Re 63661.98 and ed 1.1425e-3 (table above).
  const double friction = 0.0236974213517 * 10.0 / 0.04 * 1000.0 * v * v / 2.0;
  EXPECT_NEAR(p.deltaPfrictional.value(), friction, 2e-4 * friction);
  EXPECT_EQ(p.deltaP.value(), p.deltaPfrictional.value());
  // The outlet: inlet pressure less the drop, adiabatic.
  EXPECT_EQ(p.option.value(), "DH");
  EXPECT_NEAR(out->P.value(), 5e5 - p.deltaP.value(), 1e-6);
  EXPECT_NEAR(out->T.value(), 300.0, 1e-6);
  EXPECT_NEAR(p.duty.value(), 0.0, 1e-6);
  EXPECT_EQ(p.nCalculations.value(), 3); // the drum counts twice, the pipe once

  // One velocity head of concentrated losses adds exactly rho v^2 / 2.
  const double without = p.deltaPfrictional.value();
  p.vhConcentrated = Value(1.0);
  p.go(SolutionMode::sequential, 0);
  EXPECT_NEAR(p.deltaPfrictional.value() - without, 1000.0 * v * v / 2.0, 1e-9 * without);

  // The elevation is the rise over the pipe's length: sin(theta) = h / L.
  const struct {
    double h, theta;
  } rises[] = {{5.0, std::numbers::pi / 6}, {10.0, std::numbers::pi / 2},
               {-5.0, -std::numbers::pi / 6}};
  for (const auto &rise : rises) {
    p.h = Value(rise.h, "m");
    p.go(SolutionMode::sequential, 0);
    EXPECT_NEAR(p.theta.value(), rise.theta, 1e-15) << rise.h;
    EXPECT_NEAR(p.deltaPgravitational.value(), g * rise.h * 1000.0, 1e-9) << rise.h;
    EXPECT_NEAR(p.deltaP.value(), p.deltaPfrictional.value() + g * rise.h * 1000.0, 1e-9)
        << rise.h;
  }
  // Impossible geometries are errors, not a zero or NaN drop: no straight
  // pipe rises more than its length; a wall of half the external diameter
  // (50 mm) or more leaves no bore, where the drop came out 0 or NaN.
  const struct {
    double h, s, eps;
    const char *what;
  } impossible[] = {{10.5, 5.0, 0.0457, "at least |h|"},
                    {0.0, 25.0, 0.0457, "internal diameter de - 2 s must be positive"},
                    {0.0, 30.0, 0.0457, "internal diameter de - 2 s must be positive"},
                    {0.0, 5.0, -1.0, "must not be negative"}};
  for (const auto &geometry : impossible) {
    p.h = Value(geometry.h, "m");
    p.s = Value(geometry.s, "mm");
    p.eps = Value(geometry.eps, "mm");
    try {
      p.go(SolutionMode::sequential, 0);
      ADD_FAILURE() << "accepted: " << geometry.what;
    } catch (ErrorRunTime &error) {
      EXPECT_NE(error.message().find(geometry.what), std::string::npos) << error.message();
      EXPECT_NE(error.message().find("PipeBase::calculateGeometry"), std::string::npos);
      EXPECT_NE(error.message().find("Called from function: Pipe::go"), std::string::npos);
    }
  }
}

// Without flow nothing is divided by the zero velocity or mixture flow.
TEST_F(PipeTest, AnInletWithoutFlowGivesNoDrop) {
  useWater();
  in = single("StreamLiquid", "IN", 0.0, 300.0, 5e5);
  Pipe &p = pipe(*in, "StreamLiquid");
  p.h = Value(5.0, "m");
  p.go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(p.warnings, "Empty inlet stream")) << messages(p);
  EXPECT_EQ(p.deltaP.value(), 0.0);
  EXPECT_EQ(p.Re.value(), 0.0);
  EXPECT_EQ(p.v.value(), 0.0);
  EXPECT_TRUE(std::isfinite(p.tau.value()));
}

// 0.5 kg/s of an ideal gas (29 kg/kmol, 1.8e-5 Pa s) at 5 bar and 300 K:
// rho = 5.81320760768 kg/m3, v = 68.4454064919 m/s, Re = 884194.128288,
// Colebrook f = 0.0206033192111; the drop is 70137.72 Pa over 10 m
// (above a tenth of the inlet pressure) and 35068.86 Pa over 5 m.
TEST_F(PipeTest, GasPipeWarnsAboveOneTenthOfTheInletPressure) {
  useAir();
  const struct {
    double L, deltaP;
    bool warned;
  } rows[] = {{10.0, 70137.7212322963, true}, {5.0, 35068.86061614815, false}};
  for (const auto &row : rows) {
    in = single("StreamVapor", "IN", 0.5, 300.0, 5e5);
    Pipe &p = pipe(*in, "StreamVapor");
    p.L = Value(row.L, "m");
    p.go(SolutionMode::sequential, 0);
    EXPECT_TRUE(p.errors.value().empty()) << messages(p);
    EXPECT_EQ(p.hL.value(), 0.0);
    EXPECT_NEAR(p.rho.value(), 5.813207607684659, 1e-9);
    EXPECT_NEAR(p.v.value(), 68.44540649189248, 1e-9);
    EXPECT_NEAR(p.Re.value(), 884194.1282883075, 1e-6);
    EXPECT_NEAR(p.f.value(), 0.02060331921105139, 2e-4 * 0.0206);
    EXPECT_NEAR(p.deltaP.value(), row.deltaP, 2e-4 * row.deltaP);
    EXPECT_EQ(has(p.warnings, "Pressure drop greater than one tenth of inlet pressure, consider "
                              "using a MultiStage of Pipe units instead"),
              row.warned)
        << row.L;
    EXPECT_NEAR(out->P.value(), 5e5 - p.deltaP.value(), 1e-6);
    EXPECT_NEAR(out->T.value(), 300.0, 1e-6); // an ideal gas throttles isothermally
  }
}

// Two components of 18 kg/kmol with equal liquid densities (55.5 kmol/m3),
// viscosities (liquid 1e-3, vapour 1.5e-5 Pa s) and surface tension
// (0.07 N/m), so that the phase properties do not depend on composition;
// K values 1000 ("Gas") and 0.002 ("Liquid") at 10 bar. 0.064 kmol/s of
// (0.0166, 0.9834) at 300 K split with alfa = 0.0156488821487.
class TwoPhasePipe : public PipeTest {
protected:
  void SetUp() override {
    PipeTest::SetUp();
    components.clear();
    for (double psat : {1e9, 2e3}) {
      PureData d;
      d.mw = 18.0;
      d.rhol = 55.5;
      d.rhols = 0.0;
      d.psat = psat;
      d.mul = 1e-3;
      d.muv = 1.5e-5;
      d.sigma = 0.07;
      components.add(new LinearComponent(psat > 1e6 ? "Gas" : "Liquid", d));
    }
    in = feed("IN", {0.0166, 0.9834}, 300.0, 1e6, 0.064);
    EXPECT_NEAR(in->phases()[0]->fraction.value(), 0.015648882148681747, 1e-7 * 0.0156);
  }
  // 10 m rising 5 m: theta = asin(1/2) = pi/6.
  Pipe &inclined(const std::string &model) {
    Pipe &p = pipe(*in, "StreamIdealLiquidVapor");
    p.tpfm = model;
    p.h = Value(5.0, "m");
    return p;
  }
};

// The reference (PipeReference.py): lambda = 0.312422955101, v =
// 2.89124057296 m/s, Fr = 21.3116256647, NLv = 5.57918876511, between L1
// and L2: intermittent; hL0 = 0.430039736559, C = 0.179196245487, psi =
// 1.11334416304, hL = 0.478782230575; no-slip density 317.072360143
// kg/m3, Re = 113619.892086, Colebrook fns = 0.0224012693735, S =
// 0.364499319652, f = 0.0322531897512. The gravity term takes the slip
// density rhoL hL + rhoV (1 - hL) = 482.064761989 kg/m3: 23635.6352803 Pa,
// where the no-slip density would give 15546.0578178 Pa.
TEST_F(TwoPhasePipe, BeggsBrillInclinedPipeWithItsDiagnostics) {
  Pipe &p = inclined("beggs-brill");
  testing::internal::CaptureStdout();
  p.go(SolutionMode::sequential, 0);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(p.errors.value().empty()) << messages(p);
  EXPECT_NEAR(p.theta.value(), std::numbers::pi / 6, 1e-15);
  EXPECT_NEAR(p.hL.value(), 0.47878223057499636, 1e-7 * 0.479);
  EXPECT_NEAR(p.rho.value(), 317.07236014274315, 1e-7 * 317.0);
  EXPECT_NEAR(p.Re.value(), 113619.89208579344, 1e-7 * 113620.0);
  EXPECT_NEAR(p.f.value(), 0.03225318975123695, 2e-4 * 0.0323);
  EXPECT_NEAR(p.deltaPfrictional.value(), 10685.861216116367, 2e-4 * 10686.0);
  EXPECT_NEAR(p.deltaPgravitational.value(), 23635.635280314862, 1e-7 * 23636.0);
  EXPECT_NEAR(out->P.value(), 1e6 - p.deltaP.value(), 1e-6);
  EXPECT_NEAR(p.duty.value(), 0.0, 1e-3);
  // The diagnostic lines, in order, at the default verbosity.
  std::size_t at = 0;
  for (const char *label : {"intermittent", "qL = ", "qV = ", "Fr = ", "rhoL = ", "rhoV = ",
                            "muL = ", "muV = ", "sigma = ", "NLv = ", "lambda = ", "L1 = ",
                            "L2 = ", "hL0 = ", "psi = ", "hL = ", "muM = ", "Re = ", "fns = ",
                            "S = ", "f = "}) {
    const std::size_t found = log.find(std::string("Pipe::go  ") + label, at);
    ASSERT_NE(found, std::string::npos) << label << "\n" << log;
    at = found + 1;
  }
  EXPECT_NE(log.find("Pipe::go  lambda = 0.3124229"), std::string::npos) << log;
}

// 0.064 kmol/s of (0.5, 0.5) splits with alfa = 0.500501503508 and lambda
// = 0.00715754335393 < 0.01: gas flow, hL = lambda, the vapour density
// (7.21639565092 kg/m3), Re = mdot di / (muV At) = 2444619.92589 and
// Colebrook f = 0.0204040613862, so a frictional drop of 75481.6908864 Pa;
// the gravity term still takes the slip density: 701.870813936 Pa. No
// flow pattern, no diagnostic line.
TEST_F(TwoPhasePipe, BeggsBrillBelowOnePercentLiquidIsGasFlow) {
  in = feed("IN", {0.5, 0.5}, 300.0, 1e6, 0.064);
  Pipe &p = inclined("beggs-brill");
  testing::internal::CaptureStdout();
  p.go(SolutionMode::sequential, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("Pipe::go  "), std::string::npos);
  ASSERT_TRUE(p.errors.value().empty()) << messages(p);
  EXPECT_NEAR(p.hL.value(), 0.007157543353934988, 1e-7 * 0.00716);
  EXPECT_NEAR(p.rho.value(), 7.21639565092, 1e-9);
  EXPECT_NEAR(p.Re.value(), 2444619.9258915125, 1e-7);
  EXPECT_NEAR(p.f.value(), 0.02040406138615272, 2e-4 * 0.0204);
  EXPECT_NEAR(p.deltaPfrictional.value(), 75481.69088642941, 2e-4 * 75482.0);
  EXPECT_NEAR(p.deltaPgravitational.value(), 701.8708139356007, 1e-7 * 702.0);
}

// Homogeneous flow: hL = lambda, f the no-slip friction factor, and the
// slip density equals the no-slip one.
TEST_F(TwoPhasePipe, HomogeneousFlowAndAnUnknownModel) {
  Pipe &p = inclined("homogeneous");
  testing::internal::CaptureStdout();
  p.go(SolutionMode::sequential, 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Pipe::go  muM = "), std::string::npos);
  ASSERT_TRUE(p.errors.value().empty()) << messages(p);
  EXPECT_NEAR(p.hL.value(), 0.31242295510136625, 1e-7 * 0.312);
  EXPECT_NEAR(p.f.value(), 0.022401269373479974, 2e-4 * 0.0224);
  EXPECT_NEAR(p.deltaPfrictional.value(), 7421.804089335526, 2e-4 * 7422.0);
  EXPECT_NEAR(p.deltaPgravitational.value(), 15546.05781779869, 1e-7 * 15546.0);

  p.tpfm = "Beggs-Brill";
  try {
    p.go(SolutionMode::sequential, 0);
    FAIL() << "an unknown two-phase model was accepted";
  } catch (ErrorBrowsing &error) {
    EXPECT_NE(error.message().find("Object Beggs-Brill not found in model P1 of type two phase "
                                   "flow model"),
              std::string::npos)
        << error.message();
  }
}

// Flow pattern and holdup from the published constants (Beggs and Brill
// 1973): horizontal holdup a lambda^b / Fr^c with (a, b, c) = (0.98,
// 0.4846, 0.0868) segregated, (0.845, 0.5351, 0.0173) intermittent,
// (1.065, 0.5824, 0.0609) distributed; C = (1 - lambda) ln(e lambda^f
// NLv^g Fr^h) with (e, f, g, h) = (0.011, -3.768, 3.539, -1.614)
// segregated, (2.96, 0.305, -0.4473, 0.0978) intermittent, 0 distributed
// uphill, (4.70, -0.3692, 0.1244, -0.5056) downhill. No published worked
// example of this form was at hand, so PipeReference.py evaluates these
// constants independently.
TEST(BeggsBrillCorrelation, FlowPatternAndHoldupAtPoints) {
  const struct {
    double lambda, Fr, NLv, theta;
    const char *pattern;
    double hL0, C, psi, hL;
  } rows[] = {
      {0.1, 0.05, 0.5, 0.0, "segregated", 0.416442916480138, 5.89351017755906, 1,
       0.416442916480138},
      // psi 2.99: the holdup is clipped to 1.
      {0.1, 0.05, 0.5, 0.2, "segregated", 0.416442916480138, 5.89351017755906, 2.99025111024509,
       1},
      {0.3, 20.0, 1.0, 0.5235987755982988, "intermittent", 0.421266062469021, 0.707672125559097,
       1.447612641454, 0.609830077445704},
      {0.5, 100.0, 2.0, 0.3, "distributed", 0.537315957038951, 0, 1, 0.537315957038951},
      // Descending: the downhill C, also for distributed flow.
      {0.9, 5.0, 2.0, -0.3, "distributed", 0.908098946841977, 0.0858957311831858,
       0.95972912019255, 0.871529003300432},
      // The horizontal holdup is at least lambda.
      {0.9, 1000000.0, 2.0, 0.0, "distributed", 0.9, 0, 1, 0.9},
      {0.6, 0.5, 0.01, 0.7853981633974483, "intermittent", 0.650658731183578, 1.16859611320842,
       1.77888767015974, 1},
  };
  for (const auto &row : rows) {
    const BeggsBrill::Holdup h =
        BeggsBrill::holdup(Value(row.lambda), Value(row.Fr), Value(row.NLv), Value(row.theta));
    const std::string label = std::to_string(row.lambda) + ", " + std::to_string(row.Fr) + ", " +
                              std::to_string(row.theta);
    EXPECT_EQ(h.pattern, row.pattern) << label;
    EXPECT_NEAR(h.hL0.value(), row.hL0, 1e-13) << label;
    EXPECT_NEAR(h.C.value(), row.C, 1e-13) << label;
    EXPECT_NEAR(h.psi.value(), row.psi, 1e-13) << label;
    EXPECT_NEAR(h.hL.value(), row.hL, 1e-13) << label;
  }
  // Fr on the boundary L1 is neither segregated nor distributed.
  const Value lambda(0.3);
  EXPECT_EQ(BeggsBrill::holdup(lambda, BeggsBrill::boundaryL1(lambda), Value(1.0), Value(0.0))
                .pattern,
            "intermittent");

  // The exponent of the friction ratio: y = 1 gives 0 by the general
  // formula, 1 < y < 1.2 ln(2.2 y - 1.2), |y| < 0.01 16 y.
  const struct {
    double y, S;
  } exponents[] = {{1.0, 0.0},
                   {1.1, 0.19885085874516553},
                   {0.005, 0.08},
                   {0.5, 0.2593325405636731},
                   {2.5, 0.42740272977524385}};
  for (const auto &e : exponents)
    EXPECT_NEAR(BeggsBrill::frictionExponent(Value(e.y)).value(), e.S, 1e-14) << e.y;
  EXPECT_NEAR(std::log(1.22), 0.19885085874516553, 1e-15);
}

} // namespace
