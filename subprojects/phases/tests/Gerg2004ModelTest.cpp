// The GERG-2004 property model: it reports what the Soave-Redlich-Kwong
// model reports, keeps the GERG state of its last preparation (checked
// against the independent values of Gerg2004HelmholtzTest.cpp), carries
// the flowsheet derivatives through that state, and refuses a component
// list that is not the 18 GERG-2004 fluids.

#include "EosTestSupport.h"
#include "GergTestSupport.h"

#include "velta/phases/Gerg2004.h"
#include "velta/phases/Gerg2004Helmholtz.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace phasetest;
using eostest::Critical;
using eostest::expectSameNumber;
using eostest::ScopedContext;
using gergtest::Fluid;
using gergtest::FluidData;
using gergtest::fluids;
using gergtest::naturalGas;

namespace {

// A phase over a given property model, with its phase type.
class GergPhase : public Phase::Generic {
public:
  GergPhase(std::unique_ptr<Interface> model, const char *type)
      : Object(Defaults("Xphase", "test phase"), 0, nullptr, nullptr, nullptr),
        Model(Defaults("Xphase", "test phase"), 0, nullptr, nullptr, nullptr),
        Phase::Generic(Defaults("Xphase", "test phase"), 0, nullptr, nullptr, nullptr,
                       std::move(model)) {
    setType("ModelPhaseOfTheTests");
    setPhaseType(Velta::Utility::phaseTypeIndex(type));
  }
  std::unique_ptr<Node> clone() const override { return nullptr; }
  void initializeNonPersistents() override {}
};

class Gerg2004Model : public testing::Test {
protected:
  void SetUp() override { useFluids(18); }
  void TearDown() override { components.clear(); }
  static void useFluids(int count) {
    components.clear();
    for (int i = 0; i < count; ++i) {
      const FluidData &f = fluids[i % 18];
      components.add(new Fluid(f.name + std::to_string(i / 18), f.mw, f.critical));
    }
  }
  static std::unique_ptr<GergPhase> phase(std::unique_ptr<Phase::Generic::Interface> model,
                                          const std::vector<double> &x) {
    auto p = std::make_unique<GergPhase>(std::move(model), "vapor");
    setComposition(*p, x);
    return p;
  }
  static Phase::Gerg2004 &gerg(GergPhase &p) { return dynamic_cast<Phase::Gerg2004 &>(p.model()); }
  // Sets the packing fraction so that the cubic density is rho.
  static void atDensity(GergPhase &p, Phase::Eos<Phase::EosCubic::KwongRedlichSoave> &model,
                        double rho, const Value &T) {
    model.beta = Value(0.05); // any start: the cubic density needs one
    p.prepare(T);
    model.beta = model.B() * Value(rho, "kmol/m3") / model.sumx;
    p.prepare(T);
  }
};

TEST_F(Gerg2004Model, ReportsTheSoaveRedlichKwongProperties) {
  auto g = phase(std::make_unique<Phase::Gerg2004>(), naturalGas);
  auto srk = phase(std::make_unique<Phase::Eos<Phase::EosCubic::KwongRedlichSoave>>(), naturalGas);
  auto &srkModel = dynamic_cast<Phase::Eos<Phase::EosCubic::KwongRedlichSoave> &>(srk->model());
  const Value T(280, "K");
  atDensity(*g, gerg(*g), 2, T);
  atDensity(*srk, srkModel, 2, T);
  ASSERT_EQ(gerg(*g).beta.value(), srkModel.beta.value());
  const Value P = srk->calculate_P(Value(2, "kmol/m3"), T);
  EXPECT_EQ(g->calculate_P(Value(2, "kmol/m3"), T).value(), P.value());
  EXPECT_EQ(g->calculate_rho(P, T).value(), srk->calculate_rho(P, T).value());
  EXPECT_EQ(g->calculate_H(P, T).value(), srk->calculate_H(P, T).value());
  EXPECT_EQ(g->calculate_S(P, T).value(), srk->calculate_S(P, T).value());
  EXPECT_EQ(g->calculate_Cp(P, T).value(), srk->calculate_Cp(P, T).value());
  g->preparefugacity(P, T);
  srk->preparefugacity(P, T);
  for (int i = 0; i < 18; ++i)
    EXPECT_EQ(g->fugacity(i).value(), srk->fugacity(i).value()) << i;
  // The GERG state is that of the published equation at this density:
  // P = 4112481.0867384056 Pa, Z = 0.8832450486715911 (independent table).
  const Phase::EosGerg2004 &state = gerg(*g).gergState();
  EXPECT_NEAR(state.rho.value(), 2.0, 1e-14);
  EXPECT_NEAR(state.P.value() / 4112481.0867384056, 1.0, 1e-9);
  EXPECT_NEAR(state.Z.value() / 0.8832450486715911, 1.0, 1e-9);
  EXPECT_NEAR(state.sumx.value(), 1.0, 1e-15);
}

TEST_F(Gerg2004Model, PureMethaneStateAndItsTemperatureDerivative) {
  std::vector<double> methane(18, 0.0);
  methane[0] = 1;
  auto g = phase(std::make_unique<Phase::Gerg2004>(), methane);
  Phase::Gerg2004 &model = gerg(*g);
  const auto stateAt = [&](double T) {
    atDensity(*g, model, 10, Value(T, "K"));
    return model.gergState().P.value();
  };
  // Independent table: methane at 250 K and 10 kmol/m3, P = 13364609.27273093 Pa.
  EXPECT_NEAR(stateAt(250) / 13364609.27273093, 1.0, 1e-9);
  EXPECT_DOUBLE_EQ(model.gergState().delta.value(), model.gergState().rho.value() / 10.139342719);
  EXPECT_DOUBLE_EQ(model.gergState().tau.value(), 190.564 / 250);
  // dP/dT at constant density through the automatic-differentiation numbers.
  const double h = 1e-3;
  const double difference = (stateAt(250 + h) - stateAt(250 - h)) / (2 * h);
  ScopedContext context(1);
  Value T(250, "K");
  T.activeValue().setActive(0);
  atDensity(*g, model, 10, T);
  EXPECT_NEAR(model.gergState().P.derivative(0), difference, 1e-6 * std::fabs(difference));
}

TEST_F(Gerg2004Model, LogsTheProgressOfTheEvaluation) {
  auto g = phase(std::make_unique<Phase::Gerg2004>(), naturalGas);
  const Value T(300, "K");
  gerg(*g).beta = Value(0.05);
  testing::internal::CaptureStdout();
  g->prepare(T);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  gerg(*g).setVerbosity(4 - verbosityGlobal);
  testing::internal::CaptureStdout();
  g->prepare(T);
  const std::string out = testing::internal::GetCapturedStdout();
  int lines = 0;
  for (std::size_t at = out.find("Phase::EosGerg2004::Qinit "); at != std::string::npos;
       at = out.find("Phase::EosGerg2004::Qinit ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 23) << out;
  EXPECT_NE(out.find("Phase::EosGerg2004::Qinit **** DERIV_grad(an[17])\n"), std::string::npos);
  EXPECT_NE(out.find("Phase::Gerg2004::prepare *** Entered\n"), std::string::npos);
}

// The state on the number type of the context (plain doubles, fixed slots,
// the process-wide number in a sparse context) against the same equation
// evaluated on the process-wide number throughout, for every entry of both
// gradient records (expectSameNumber). Directions 0, 2 and 3 (fewer than
// the fixed slots), 5 and 9 (sparse); the density, the temperature and the
// first fractions are seeded.
TEST(Gerg2004State, FixedSlotNumbersGiveTheValuesOfTheProcessWideNumber) {
  struct Case {
    double rho, T;
    std::vector<double> x;
  };
  std::vector<double> methaneAndNitrogen(18, 0.0);
  methaneAndNitrogen[0] = 0.9;
  methaneAndNitrogen[2] = 0.1;
  const Case cases[] = {{10.0, 250.0, naturalGas},
                        {0.5, 400.0, naturalGas},
                        {20.0, 180.0, methaneAndNitrogen}};
  for (const Case &c : cases) {
    for (int directions : {0, 2, 3, 5, 9}) {
      SCOPED_TRACE(testing::Message() << c.rho << " kmol/m3, " << c.T << " K, " << directions
                                      << " directions");
      ScopedContext context(directions);
      Active rho(c.rho), T(c.T);
      std::vector<Value> x;
      for (double f : c.x)
        x.emplace_back(f);
      std::vector<Active *> seeded{&rho, &T};
      for (Value &xi : x)
        seeded.push_back(&xi.activeValue());
      for (int d = 0; d < directions; ++d)
        seeded[static_cast<std::size_t>(d)]->setDerivative(d, 1.0 + 0.1 * d);
      Phase::EosGerg2004 state;
      state.Qinit(rho, T, Vector(&x));
      using namespace Phase::Gerg2004Helmholtz;
      const Phase::Deriv a0 = helmholtzIdealTotal(state.aV, state.aT, state.an);
      const Phase::Deriv ar = helmholtzResidualTotal(state.aV, state.aT, state.an);
      expectSameNumber(state.delta, rho / reducingDensity(Vector(&x)), directions, "delta");
      expectSameNumber(state.tau, reducingTemperature(Vector(&x)) / T, directions, "tau");
      expectSameNumber(state.a0.value(), a0.value(), directions, "N alpha0");
      expectSameNumber(state.ar.value(), ar.value(), directions, "N alphar");
      for (int k = 0; k < Phase::derivLength; ++k) {
        expectSameNumber(state.a0[k], a0[k], directions, "N alpha0 entry " + std::to_string(k));
        expectSameNumber(state.ar[k], ar[k], directions, "N alphar entry " + std::to_string(k));
      }
    }
  }
}

// A component absent from the mixture (x = 0) still moves it: the state's
// slopes in its fraction are the one-sided differences from x = 0 (the other
// fractions held, as the seeded direction means), and its terms add nothing
// to the values. Two absent components are seeded, one direction each, so
// that their pair is met at 0 and 0. The equation used to skip every
// component at 0, slopes included.
struct AbsentCase {
  const char *name;
  double rho, T;
  std::vector<std::pair<int, double>> present;
  std::array<int, 2> absent;
};

class Gerg2004Absent : public testing::TestWithParam<AbsentCase> {};

TEST_P(Gerg2004Absent, SlopesAreTheDifferencesFromZero) {
  const AbsentCase &c = GetParam();
  const char *names[] = {"P", "delta", "tau", "N alphar", "N alpha0 entry T", "N alphar entry T"};
  const auto numbers = [](const Phase::EosGerg2004 &s) {
    return std::array<Active, 6>{s.P, s.delta, s.tau, s.ar.value(), s.a0[1], s.ar[1]};
  };
  std::vector<Value> x(18, Value(0.0));
  for (const auto &[i, f] : c.present)
    x[static_cast<std::size_t>(i)] = Value(f);
  const double h = 1e-7;
  Phase::EosGerg2004 state;
  std::array<double, 6> at{}, above[2]{};
  {
    ScopedContext context(0);
    const auto plain = [&] {
      state.Qinit(Active(c.rho), Active(c.T), Vector(&x));
      const std::array<Active, 6> all = numbers(state);
      std::array<double, 6> values{};
      for (int k = 0; k < 6; ++k)
        values[k] = all[k].value();
      return values;
    };
    at = plain();
    for (int d = 0; d < 2; ++d) {
      x[static_cast<std::size_t>(c.absent[d])] = Value(h);
      above[d] = plain();
      x[static_cast<std::size_t>(c.absent[d])] = Value(0.0);
    }
  }
  // Two fixed slots and a sparse context.
  for (const int directions : {2, 9}) {
    ScopedContext context(directions);
    for (int d = 0; d < 2; ++d)
      x[static_cast<std::size_t>(c.absent[d])].activeValue().setDerivative(d, 1.0);
    state.Qinit(Active(c.rho), Active(c.T), Vector(&x));
    const std::array<Active, 6> seeded = numbers(state);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(seeded[k].value(), at[k]) << names[k] << ", " << directions << " directions";
      for (int d = 0; d < 2; ++d) {
        const double difference = (above[d][k] - at[k]) / h;
        EXPECT_NEAR(seeded[k].derivative(d), difference, 1e-5 * std::fabs(difference) + 1e-9)
            << names[k] << " in x" << c.absent[d] << ", " << directions << " directions";
      }
    }
    for (Value &xi : x)
      xi = Value(xi.value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gerg2004, Gerg2004Absent,
    testing::Values(AbsentCase{"MethaneCarbonDioxideVapour", 2, 280, {{0, 0.9}, {2, 0.1}}, {1, 3}},
                    AbsentCase{"MethaneNitrogenDense", 15, 250, {{0, 0.8}, {1, 0.2}}, {2, 12}},
                    AbsentCase{"EthanePropaneLiquid", 12, 300, {{3, 0.6}, {4, 0.4}}, {5, 6}}),
    [](const testing::TestParamInfo<AbsentCase> &info) { return std::string(info.param.name); });

// Reading 18 fractions by position needs exactly the 18 fluids.
struct ListCase {
  const char *name;
  int count;
  int wrongMolarMassAt; // -1: none
};

class Gerg2004Lists : public Gerg2004Model, public testing::WithParamInterface<ListCase> {};

TEST_P(Gerg2004Lists, AreRefusedAtConstruction) {
  const ListCase &c = GetParam();
  useFluids(c.count);
  if (c.wrongMolarMassAt >= 0) {
    components.clear();
    for (int i = 0; i < 18; ++i) {
      const FluidData &f = fluids[i];
      components.add(new Fluid(f.name, i == c.wrongMolarMassAt ? 78.11 : f.mw, f.critical));
    }
  }
  try {
    Phase::Gerg2004 model;
    FAIL() << "accepted";
  } catch (const Error &error) {
    EXPECT_NE(error.message().find("Error was thrown by function: Phase::Gerg2004::Gerg2004\n"),
              std::string::npos);
    EXPECT_NE(error.message().find("PhaseGerg2004"), std::string::npos) << error.message();
  }
}

INSTANTIATE_TEST_SUITE_P(Gerg2004, Gerg2004Lists,
                         testing::Values(ListCase{"Empty", 0, -1}, ListCase{"Seventeen", 17, -1},
                                         ListCase{"Nineteen", 19, -1},
                                         ListCase{"BenzeneForEthane", 18, 3}),
                         [](const testing::TestParamInfo<ListCase> &info) {
                           return std::string(info.param.name);
                         });

} // namespace
