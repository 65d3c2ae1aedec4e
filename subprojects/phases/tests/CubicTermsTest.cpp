// The two ways of a cubic engine through one property pass: on unit-free
// numbers and on physical values, in every kind of derivative context;
// logging, which runs the valued way for its lines, changes no result; and
// the model's kept precompute, which must be done again whenever the state
// changes.

#include "EosTestSupport.h"

#include "velta/phases/EosCubicKwongRedlichSoave.h"
#include "velta/phases/EosCubicPengRobinson.h"
#include "velta/phases/EosCubicVanDerWaals.h"
#include "velta/utility/Diagnostic.h"
#include "velta/value/ErrorUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace eostest;
using Phase::EosCubic::KwongRedlichSoave;
using Phase::EosCubic::PengRobinson;
using Phase::EosCubic::VanDerWaals;

namespace {

enum class Equation { vdW, SRK, PR };

struct PassCase {
  const char *name;
  Equation equation;
  int phaseType; // 1 vapour, 2 liquid
  double T, P, beta;
  double x[3]; // CH4, C4H10, CO2
  int passes = 1; // passes into the same results (a Newton iteration's next residuals)
};

void PrintTo(const PassCase &c, std::ostream *stream) { *stream << c.name; }

// Plain states and the corrected branches of the pressure: a vapour beyond
// betac below the pseudo-critical temperature, liquids below betac (below
// and just above it), a liquid whose uncorrected pressure exceeds P.
const PassCase passCases[] = {
    {"PRVapour", Equation::PR, 1, 350.0, 2e6, 0.05, {0.6, 0.3, 0.1}},
    {"PRVapourBeyondBetac", Equation::PR, 1, 250.0, 2e6, 0.3, {0.5, 0.4, 0.1}},
    {"PRLiquidBelowBetac", Equation::PR, 2, 300.0, 1e6, 0.19, {0.1, 0.8, 0.1}},
    // Just above Tcm (393.6 K), the slope at betac still below the floor:
    // the pole less its value at betac.
    {"PRLiquidBelowBetacAboveTcm", Equation::PR, 2, 395.0, 1e6, 0.19, {0.1, 0.8, 0.1}},
    {"PRCompressedLiquid", Equation::PR, 2, 300.0, 1e5, 0.6, {0.1, 0.8, 0.1}},
    {"PRCompressedLiquidTwice", Equation::PR, 2, 300.0, 1e5, 0.6, {0.1, 0.8, 0.1}, 2},
    {"SRKVapourWithAbsentCO2", Equation::SRK, 1, 320.0, 3e6, 0.08, {0.6, 0.4, 0.0}},
    {"SRKLiquid", Equation::SRK, 2, 300.0, 5e6, 0.55, {0.1, 0.8, 0.1}},
    {"vdWVapour", Equation::vdW, 1, 350.0, 2e6, 0.05, {0.6, 0.3, 0.1}},
    {"vdWLiquidBelowBetac", Equation::vdW, 2, 300.0, 1e6, 0.25, {0.1, 0.8, 0.1}},
};

// What one pass leaves in the engine: P, Pcalc_, Pcm, A, B, the three
// residual properties, every ln phi, the molar density, the estimate of
// beta before the pass and, in the corrected region, dpdbeta.
struct PassResult {
  std::vector<Value> numbers;
  std::string log;
};

// How the engine runs: quietly, computing on values, or logging.
enum class Way { quiet, onValues, logging };

// Seeds T, P, beta and the mole fractions in the first directions of the
// current context (as many as it has) and unseeds them at the end.
class Seeds {
public:
  Seeds(Value &T, Value &P, Value &beta, std::vector<Value> &x) {
    std::vector<Value *> all{&T, &P, &beta};
    for (Value &xi : x)
      all.push_back(&xi);
    for (std::size_t d = 0; d < all.size() && static_cast<int>(d) < numdir; ++d) {
      all[d]->activeValue().setActive(static_cast<int>(d));
      seeded_.push_back(all[d]);
    }
  }
  ~Seeds() {
    for (std::size_t d = 0; d < seeded_.size(); ++d)
      seeded_[d]->activeValue().setInactive(static_cast<int>(d));
  }
  Seeds(const Seeds &) = delete;
  Seeds &operator=(const Seeds &) = delete;

private:
  std::vector<Value *> seeded_;
};

// The pass of the engine benchmark and of a stream's residuals: pressure
// step, residual properties and every ln phi, with logging on or off, in
// the current derivative context, after an estimate of beta. Without
// directions the pressure on plain numbers is that of the pressure step.
template <class C> PassResult pass(const PassCase &c, Way way) {
  C engine;
  const bool logging = way == Way::logging;
  if (logging)
    engine.setVerbosity(3 - verbosityGlobal);
  engine.computeOnValues(way == Way::onValues);
  Value T(c.T, "K"), P(c.P, "Pa"), beta(c.beta);
  std::vector<Value> x{Value(c.x[0]), Value(c.x[1]), Value(c.x[2])};
  PassResult result;
  {
    Seeds seeds(T, P, beta, x);
    const Value sumx = Vector(&x).sum();
    Value pressure(0.0, "Pa");
    std::vector<Value> lnphi(3);
    if (logging)
      testing::internal::CaptureStdout();
    engine.estimate(P, T, Vector(&x), c.phaseType);
    const Value estimate = engine.beta;
    engine.beta = beta;
    for (int k = 0; k < c.passes; ++k) {
      engine.calculatePressureEos_(T, Vector(&x), sumx, c.phaseType, pressure);
      engine.calculateResiduals(P, T, sumx);
      engine.preparefugacity_eos(P, T, Vector(&x), sumx, c.phaseType, lnphi);
    }
    if (logging)
      result.log = testing::internal::GetCapturedStdout();
    double plain = 0.0;
    if (engine.plainPressureEos_(T.value(), beta.value(), sumx.value(), c.phaseType, plain))
      EXPECT_EQ(plain, pressure.value());
    else
      EXPECT_TRUE(way == Way::onValues || numdir > 0);
    result.numbers = {pressure,         engine.Pcalc_,      engine.Pcm,          engine.A(),
                      engine.B(),       engine.sResidual_,  engine.hResidual_,   engine.cpResidual_,
                      lnphi[0],         lnphi[1],           lnphi[2],
                      engine.rho_(engine.beta, sumx), estimate};
    if (engine.dpdbeta.units() == pressure.units())
      result.numbers.push_back(engine.dpdbeta);
  }
  return result;
}

PassResult pass(const PassCase &c, Way way) {
  switch (c.equation) {
  case Equation::vdW:
    return pass<VanDerWaals>(c, way);
  case Equation::SRK:
    return pass<KwongRedlichSoave>(c, way);
  default:
    return pass<PengRobinson>(c, way);
  }
}

// Equal within rounding: values to 1e-12 relative, derivatives to 1e-11
// relative, both above a floor of the quantity's own size.
void expectSame(const Value &a, const Value &b, int directions, const std::string &what) {
  ASSERT_TRUE(a.units() == b.units()) << what;
  const double scale = std::max(std::fabs(b.value()), 1e-3);
  EXPECT_NEAR(a.value(), b.value(), 1e-12 * scale) << what;
  for (int d = 0; d < directions; ++d) {
    const double da = a.activeValue().derivative(d), db = b.activeValue().derivative(d);
    EXPECT_NEAR(da, db, 1e-11 * std::max(std::fabs(da), std::fabs(db)) + 1e-14 * scale)
        << what << ", direction " << d;
  }
}

class CubicPass : public EosFixture, public testing::WithParamInterface<PassCase> {
protected:
  void SetUp() override { useTernary(); }
};

} // namespace

// No directions, T P beta (dense), T P beta and two fractions (dense, all
// five slots) and every unknown of a sparse context.
TEST_P(CubicPass, UnitFreeNumbersGiveTheValuesOfThePhysicalValues) {
  for (int directions : {0, 3, 5, 9}) {
    SCOPED_TRACE(directions);
    ScopedContext context(directions);
    const PassResult quiet = pass(GetParam(), Way::quiet);
    const PassResult valued = pass(GetParam(), Way::onValues);
    ASSERT_EQ(quiet.numbers.size(), valued.numbers.size());
    for (std::size_t k = 0; k < quiet.numbers.size(); ++k)
      expectSame(quiet.numbers[k], valued.numbers[k], directions, "result " + std::to_string(k));
  }
}

// A logging engine writes the lines of the valued way and gives the quiet
// engine's results to the last bit, derivatives included: a flash logged to
// find a fault ends where the quiet one does.
TEST_P(CubicPass, LoggingWritesTheValuedLinesAndChangesNoResult) {
  for (int directions : {0, 5, 9}) {
    SCOPED_TRACE(directions);
    ScopedContext context(directions);
    const PassResult quiet = pass(GetParam(), Way::quiet);
    const PassResult logged = pass(GetParam(), Way::logging);
    EXPECT_NE(logged.log.find("Phase::EosCubic::Interface::precompute"), std::string::npos);
    EXPECT_NE(logged.log.find("Entered with T = "), std::string::npos);
    EXPECT_NE(logged.log.find("Phase::EosInterface::calculateResiduals"), std::string::npos);
    ASSERT_EQ(quiet.numbers.size(), logged.numbers.size());
    for (std::size_t k = 0; k < quiet.numbers.size(); ++k) {
      const Value &a = quiet.numbers[k], &b = logged.numbers[k];
      EXPECT_EQ(a.value(), b.value()) << "result " << k;
      for (int d = 0; d < directions; ++d)
        EXPECT_EQ(a.activeValue().derivative(d), b.activeValue().derivative(d))
            << "result " << k << ", direction " << d;
    }
  }
}

// An error in the run for the lines leaves the engine as it was: the error
// comes from the run for the numbers, as for a quiet engine, and the next
// operations give the quiet engine's results.
TEST_F(CubicPass, AnErrorWhileLoggingLeavesTheEngineAsAQuietOne) {
  ScopedContext context(0);
  std::vector<Value> x{Value(0.6), Value(0.3), Value(0.1)};
  const Value T(350.0, "K"), sumx(1.0);
  auto pressure = [&](PengRobinson &engine) {
    Value P(0.0, "Pa");
    engine.beta = Value(0.05);
    engine.calculatePressureEos_(T, Vector(&x), sumx, 1, P);
    return P.value();
  };
  PengRobinson quiet, logging;
  logging.setVerbosity(3 - verbosityGlobal);
  testing::internal::CaptureStdout();
  EXPECT_THROW(logging.precompute(Value(350.0, "Pa"), Vector(&x)), ErrorUnit);
  EXPECT_FALSE(logging.linesRun());
  const double logged = pressure(logging);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(logged, pressure(quiet));
}

// A component absent from the mixture (x = 0) still moves it: the pass's
// derivatives in its fraction's direction are the central differences
// through x = 0. They used to leave out its share of the mixing rules: the
// pressure's slope in the CO2 fraction came out as 4.6e6 Pa where the
// differences give 1.4e6 Pa, and the mixture's attraction's as 0.
TEST_F(CubicPass, AnAbsentComponentsDerivativesAreTheDifferencesThroughZero) {
  PassCase c = passCases[6]; // SRK vapour, CO2 absent
  ASSERT_EQ(c.x[2], 0.0);
  const double h = 1e-7;
  PassResult above, below;
  {
    ScopedContext context(0);
    c.x[2] = h;
    above = pass(c, Way::quiet);
    c.x[2] = -h;
    below = pass(c, Way::quiet);
    c.x[2] = 0.0;
  }
  for (const Way way : {Way::quiet, Way::onValues}) {
    // Every unknown of a sparse context: T, P, beta, then the fractions.
    ScopedContext context(9);
    const PassResult seeded = pass(c, way);
    const int co2 = 5;
    for (std::size_t k = 0; k < seeded.numbers.size(); ++k) {
      const double difference =
          (above.numbers[k].value() - below.numbers[k].value()) / (2.0 * h);
      const double derivative = seeded.numbers[k].activeValue().derivative(co2);
      EXPECT_NEAR(derivative, difference, 1e-5 * std::fabs(difference) + 1e-9)
          << "result " << k << (way == Way::quiet ? " on numbers" : " on values");
    }
  }
}

namespace {

// The numbers of a tangent-plane search (the amount 1) on values and on
// plain numbers: the estimate of beta, the pressure and the uncorrected
// pressure at the case's beta, and every ln phi. The search runs on an
// engine whose own state (its last precompute, at another composition)
// must stay as it was.
template <class C> void expectSearchOnPlainNumbersGivesTheValues(const PassCase &c) {
  std::vector<Value> x{Value(c.x[0]), Value(c.x[1]), Value(c.x[2])};
  const Value T(c.T, "K"), P(c.P, "Pa"), one(1.0);
  C onValues;
  onValues.estimate(P, T, Vector(&x), c.phaseType);
  const double estimate = onValues.beta.value();
  onValues.beta = Value(c.beta);
  Value pressure(0.0, "Pa");
  std::vector<Value> lnphi(3);
  onValues.calculatePressureEos_(T, Vector(&x), one, c.phaseType, pressure);
  onValues.preparefugacity_eos(P, T, Vector(&x), one, c.phaseType, lnphi);

  C searching;
  std::vector<Value> other{Value(0.2), Value(0.2), Value(0.6)};
  searching.precompute(T, Vector(&other));
  const double A = searching.A().value(), B = searching.B().value();
  ASSERT_TRUE(searching.searchBegin(c.phaseType));
  searching.searchPrecompute(c.T, Vector(&x));
  EXPECT_EQ(searching.searchEstimate(c.P, c.T, Vector(&x), c.phaseType), estimate);
  double plainPressure = 0.0, Pcalc = 0.0;
  searching.searchPressure(c.T, c.beta, c.phaseType, plainPressure, Pcalc);
  EXPECT_EQ(plainPressure, pressure.value());
  EXPECT_EQ(Pcalc, onValues.Pcalc_.value());
  std::vector<double> plainLnphi;
  searching.searchLnphi(c.P, Pcalc, c.T, c.beta, c.phaseType, plainLnphi);
  ASSERT_EQ(plainLnphi.size(), lnphi.size());
  for (std::size_t i = 0; i < lnphi.size(); ++i)
    EXPECT_EQ(plainLnphi[i], lnphi[i].value()) << "ln phi " << i;
  EXPECT_EQ(searching.A().value(), A);
  EXPECT_EQ(searching.B().value(), B);
}

} // namespace

// The search on plain numbers gives the numbers of the quiet engine on
// values to the last bit: the tangent-plane test's substitutions, which
// can run for thousands of steps near three phases, end where they ended.
TEST_P(CubicPass, SearchOnPlainNumbersGivesTheValuesToTheLastBit) {
  ScopedContext context(0);
  const PassCase &c = GetParam();
  switch (c.equation) {
  case Equation::vdW:
    return expectSearchOnPlainNumbersGivesTheValues<VanDerWaals>(c);
  case Equation::SRK:
    return expectSearchOnPlainNumbersGivesTheValues<KwongRedlichSoave>(c);
  default:
    return expectSearchOnPlainNumbersGivesTheValues<PengRobinson>(c);
  }
}

// Where derivatives are carried or the engine logs, the search is not
// begun: those numbers come from the values.
TEST_F(CubicPass, NoSearchOnPlainNumbersWithDerivativesOrLines) {
  useTernary();
  {
    ScopedContext context(3);
    PengRobinson engine;
    EXPECT_FALSE(engine.searchBegin(1));
  }
  ScopedContext context(0);
  PengRobinson logging;
  logging.setVerbosity(3 - verbosityGlobal);
  EXPECT_FALSE(logging.searchBegin(1));
  PengRobinson quiet;
  EXPECT_TRUE(quiet.searchBegin(2));
}

INSTANTIATE_TEST_SUITE_P(Eos, CubicPass, testing::ValuesIn(passCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class KeptPrecompute : public EosFixture {
protected:
  void SetUp() override { useTernary(); }
};

// A state of the model: T, x, and whether T carries a derivative.
struct State {
  double T;
  std::vector<double> x;
  bool seedT;
};

// The pressure of a vapour model at beta 0.05 after the given calls, in a
// context of one direction.
Value pressureAfter(const std::function<void(Phase::Eos<PengRobinson> &,
                                             std::vector<Value> &x, Value &T)> &before,
                    const State &last) {
  ScopedContext context(1);
  auto phase = makeEosPhase<PengRobinson>("vapor", last.x);
  Phase::Eos<PengRobinson> &model = phase->eos();
  std::vector<Value> x(last.x.size());
  Value T(0.0, "K");
  before(model, x, T);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = Value(last.x[i]);
  T = Value(last.T, "K");
  if (last.seedT)
    T.activeValue().setActive(0);
  model.beta = Value(0.05);
  const Value sumx = Vector(&x).sum();
  Value P = model.calculate_P_(Value(1.0, "kmol/m3"), T, Vector(&x), sumx);
  if (last.seedT)
    T.activeValue().setInactive(0);
  return P;
}

} // namespace

// A model prepared at one state and asked for the pressure of another (the
// composition, the temperature, or only T's derivatives changed) computes
// its mixture again; so does one whose covolume a restore replaced.
TEST_F(KeptPrecompute, IsComputedAgainWhenTheStateChanges) {
  const State first{350.0, {0.6, 0.3, 0.1}, false};
  const State changes[] = {{350.0, {0.5, 0.4, 0.1}, false},
                           {360.0, {0.6, 0.3, 0.1}, false},
                           {350.0, {0.6, 0.3, 0.1}, true}};
  for (const State &last : changes) {
    const Value fresh = pressureAfter([](auto &, auto &, auto &) {}, last);
    const Value kept = pressureAfter(
        [&](Phase::Eos<PengRobinson> &model, std::vector<Value> &x, Value &T) {
          for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = Value(first.x[i]);
          T = Value(first.T, "K");
          model.prepare(T, Vector(&x));
        },
        last);
    EXPECT_EQ(kept.value(), fresh.value());
    EXPECT_EQ(kept.activeValue().derivative(0), fresh.activeValue().derivative(0));
  }
  // Prepared at the last state, restored with another composition, then
  // prepared at the last state again.
  const State last{350.0, {0.6, 0.3, 0.1}, false};
  const Value fresh = pressureAfter([](auto &, auto &, auto &) {}, last);
  const Value restored = pressureAfter(
      [&](Phase::Eos<PengRobinson> &model, std::vector<Value> &x, Value &T) {
        for (std::size_t i = 0; i < x.size(); ++i)
          x[i] = Value(last.x[i]);
        T = Value(last.T, "K");
        model.prepare(T, Vector(&x));
        std::vector<Value> other{Value(0.1), Value(0.1), Value(0.8)};
        model.initializeNonPersistents(Vector(&other), Value(20.0, "kg/m3"),
                                       Value(30.0, "kg/kmol"));
        model.prepare(T, Vector(&x));
      },
      last);
  EXPECT_EQ(restored.value(), fresh.value());
}
