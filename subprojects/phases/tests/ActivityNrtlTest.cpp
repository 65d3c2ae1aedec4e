/*
 * Checks the NRTL activity coefficient models against closed forms, finite differences and
 * thermodynamic identities, and checks how they refuse unsuitable parameters. Most tests follow
 * one path: set the global component list, fill the static parameter tables, construct a model,
 * then let evaluate set the temperature, compute the excess quantities and copy them into plain
 * numbers. The order matters because a model takes its size from the component list at
 * construction, while the tables are checked when the temperature is set. Since the tables and the
 * component list are shared by all tests, leftovers have to be cleared.
 */
#include "ActivityTestSupport.h"
#include "TestPhases.h"

#include "velta/core/Vector.h"
#include "velta/phases/ActivityNrtl.h"
#include "velta/phases/ActivityParameters.h"
#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"
#include "velta/value/ErrorUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Phase::Activity;
using activitytest::ActivityTest;
using activitytest::composition;
using activitytest::setComponents;
using activitytest::setTernaryNrtl2;

using phasetest::R; // J/(kmol*K)

namespace {

// Holds copies rather than references, so results stay valid when the same model is evaluated
// again. gE is divided by R T while the other three are dimensional, so it has to be multiplied by
// R T before it is combined with them.
struct Excess {
  std::vector<double> lngamma;
  double gE = 0;  // gE / (R T)
  double HE = 0;  // J/kmol
  double SE = 0;  // J/(kmol*K)
  double CpE = 0; // J/(kmol*K)
};

Excess evaluate(Nrtl &model, double T, const std::vector<double> &x) {
  std::vector<Value> xs = composition(x);
  // The temperature comes first, as the interaction terms used by calculateExcess depend on it.
  // The model keeps the state of this call, and accessors used afterwards refer to it.
  model.setTemperature(Value(T, "K"));
  model.calculateExcess(Vector(&xs));
  Excess result;
  for (std::size_t i = 0; i < x.size(); ++i)
    result.lngamma.push_back(std::log(model.gamma(static_cast<int>(i)).value()));
  result.gE = model.gE().value();
  result.HE = model.HE().value();
  result.SE = model.SE().value();
  result.CpE = model.CpE().value();
  return result;
}

// alpha_01 = alpha_10 = 0.3, b_01 = 600 K, b_10 = 300 K.
void setWorkedExample() {
  // The tables must have their size before elements are assigned; for two components each holds
  // four values.
  ParametersNrtl1::resize(2);
  ParametersNrtl1::alpha(0, 1) = ParametersNrtl1::alpha(1, 0) = 0.3;
  ParametersNrtl1::b(0, 1) = 600;
  ParametersNrtl1::b(1, 0) = 300;
}

// Binary NRTL in closed form (0 = component 1, 1 = component 2):
//   ln g1 = x2^2 [t21 (G21 / (x1 + x2 G21))^2 + t12 G12 / (x2 + x1 G12)^2]
//   ln g2 = x1^2 [t12 (G12 / (x2 + x1 G12))^2 + t21 G21 / (x1 + x2 G21)^2]
//   gE/RT = x1 x2 [t21 G21 / (x1 + x2 G21) + t12 G12 / (x2 + x1 G12)]
struct Binary {
  double lng1, lng2, gE;
};
// t12 belongs to table element (0, 1) and t21 to (1, 0). Traced for the worked example with x1 =
// 0.4: d1 = 0.4 + 0.6 * 0.773258 = 0.863955 and d2 = 0.6 + 0.4 * 0.597928 = 0.839171, so gE/RT =
// 0.24 * (0.767161 + 1.221466) = 0.477270.
Binary binaryNrtl(double t12, double t21, double alpha, double x1) {
  const double x2 = 1 - x1, G12 = std::exp(-alpha * t12), G21 = std::exp(-alpha * t21);
  const double d1 = x1 + x2 * G21, d2 = x2 + x1 * G12;
  return {x2 * x2 * (t21 * std::pow(G21 / d1, 2) + t12 * G12 / (d2 * d2)),
          x1 * x1 * (t12 * std::pow(G12 / d2, 2) + t21 * G21 / (d1 * d1)),
          x1 * x2 * (t21 * G21 / d1 + t12 * G12 / d2)};
}

// Central difference of f over T with step h.
template <class F> double dT(F f, double T, double h) { return (f(T + h) - f(T - h)) / (2 * h); }

} // namespace

TEST_F(ActivityTest, NrtlWorkedExampleMatchesBinaryClosedForm) {
  setComponents({false, false});
  setWorkedExample();
  Nrtl1 model;
  const double T = 350;
  const Excess r = evaluate(model, T, {0.4, 0.6});
  // t12 = 600/350 = 1.714286, t21 = 300/350 = 0.857143, G12 = 0.597928,
  // G21 = 0.773258: ln g1 = 0.771188, ln g2 = 0.281326, gE/RT = 0.477270.
  const Binary expected = binaryNrtl(600 / T, 300 / T, 0.3, 0.4);
  // The tight bound compares with the formula in double precision; the looser one below compares
  // with constants rounded to six decimals, which also guards against a mistake in the formula
  // itself.
  EXPECT_NEAR(r.lngamma[0], expected.lng1, 1e-12);
  EXPECT_NEAR(r.lngamma[1], expected.lng2, 1e-12);
  EXPECT_NEAR(r.lngamma[0], 0.771188, 1e-6);
  EXPECT_NEAR(r.lngamma[1], 0.281326, 1e-6);
  EXPECT_NEAR(r.gE, 0.477270, 1e-6);
  // G is stored row by row, so for two components index 1 is the pair (0, 1) and index 2 the pair
  // (1, 0).
  EXPECT_NEAR(model.G()[1].value(), 0.597928, 1e-6);
  EXPECT_NEAR(model.G()[2].value(), 0.773258, 1e-6);
  // Both interactions repulsive: positive deviation.
  EXPECT_GT(r.gE, 0);
  EXPECT_GT(r.lngamma[0], 0);
  EXPECT_GT(r.lngamma[1], 0);
  // gE/RT = sum of x_i ln gamma_i.
  EXPECT_NEAR(r.gE, 0.4 * r.lngamma[0] + 0.6 * r.lngamma[1], 1e-12);
  // The stored excess values are R T times the reduced ones.
  EXPECT_NEAR(r.HE, R * T * model.hE().value(), 1e-9 * std::fabs(r.HE));
  EXPECT_NEAR(r.SE, R * T * model.sE().value(), 1e-9 * std::fabs(r.SE));
  EXPECT_NEAR(r.CpE, R * T * model.cpE().value(), 1e-9 * std::fabs(r.CpE));
  EXPECT_EQ(model.HE().uom(), Value(0.0, "J/kmol").uom());
  EXPECT_EQ(model.SE().uom(), Value(0.0, "J/kmol/K").uom());
  EXPECT_EQ(model.CpE().uom(), Value(0.0, "J/kmol/K").uom());
}

TEST_F(ActivityTest, NrtlExcessPropertiesAreTemperatureDerivativesOfGibbsEnergy) {
  setComponents({false, false});
  setWorkedExample();
  Nrtl1 model;
  const double T = 350, h = 1e-3;
  const std::vector<double> x{0.4, 0.6};
  const Excess r = evaluate(model, T, x);
  // Both lambdas re-evaluate the shared model at other temperatures; r is unaffected because it
  // was copied out before.
  auto gE = [&](double t) { return evaluate(model, t, x).gE; };
  auto HE = [&](double t) { return evaluate(model, t, x).HE; };
  // hE = -R T^2 d(gE/RT)/dT; sE = (hE - gE)/T; cpE = dhE/dT at fixed x.
  // Independent finite differences: HE = 1.01140e6 J/kmol, CpE = 1962.3 J/(kmol*K).
  EXPECT_NEAR(r.HE, -R * T * T * dT(gE, T, h), 1e-6 * std::fabs(r.HE));
  // In numbers: HE = 1.0114e6 and R T gE = 1.3889e6 J/kmol, so SE is about -3.775e5 / 350 =
  // -1078.5 J/(kmol*K).
  EXPECT_NEAR(r.SE, (r.HE - R * T * r.gE) / T, 1e-9 * std::fabs(r.SE));
  EXPECT_NEAR(r.CpE, dT(HE, T, 0.01), 1e-6 * std::fabs(r.CpE));
  EXPECT_NEAR(r.HE, 1.011401e6, 1.0);
  EXPECT_NEAR(r.CpE, 1962.28, 0.01);
}

TEST_F(ActivityTest, NrtlInfiniteDilution) {
  setComponents({false, false});
  setWorkedExample();
  Nrtl1 model;
  // A mole fraction of exactly 0 still has a finite coefficient. With x1 = 0 the closed form has
  // d1 = G21 and d2 = 1, which leaves ln g1 = 0.857143 + 1.714286 * 0.597928 = 1.882162.
  const double T = 350, t12 = 600 / T, t21 = 300 / T;
  // ln g1(x1 -> 0) = t21 + t12 exp(-alpha t12); ln g2(x2 -> 0) = t12 + t21 exp(-alpha t21).
  EXPECT_NEAR(evaluate(model, T, {0, 1}).lngamma[0], t21 + t12 * std::exp(-0.3 * t12), 1e-12);
  EXPECT_NEAR(evaluate(model, T, {1, 0}).lngamma[1], t12 + t21 * std::exp(-0.3 * t21), 1e-12);
  // The pure components themselves are ideal.
  EXPECT_NEAR(evaluate(model, T, {1, 0}).lngamma[0], 0, 1e-15);
  // The product x1 x2 in front of gE vanishes for a pure component.
  EXPECT_NEAR(evaluate(model, T, {0, 1}).gE, 0, 1e-15);
}

TEST_F(ActivityTest, NrtlTernaryConsistency) {
  setComponents({false, false, false});
  setTernaryNrtl2();
  Nrtl2 model;
  const double T = 330;
  // The set covers a mixed, two lopsided and an equimolar composition, each summing to 1.
  for (const std::vector<double> &x : std::vector<std::vector<double>>{
           {0.2, 0.3, 0.5}, {0.7, 0.2, 0.1}, {0.05, 0.05, 0.9}, {1.0 / 3, 1.0 / 3, 1.0 / 3}}) {
    const Excess r = evaluate(model, T, x);
    double sum = 0;
    for (int i = 0; i < 3; ++i)
      sum += x[i] * r.lngamma[i];
    EXPECT_NEAR(r.gE, sum, 1e-12) << x[0];
    // Temperature-dependent alpha and tau: every derivative term is exercised.
    auto gE = [&](double t) { return evaluate(model, t, x).gE; };
    auto HE = [&](double t) { return evaluate(model, t, x).HE; };
    const Excess again = evaluate(model, T, x);
    // The absolute part of the tolerance keeps the comparison meaningful where the excess enthalpy
    // itself is close to 0.
    EXPECT_NEAR(again.HE, -R * T * T * dT(gE, T, 1e-3), 1e-6 * std::fabs(again.HE) + 1e-3);
    EXPECT_NEAR(again.CpE, dT(HE, T, 1e-2), 1e-5 * std::fabs(again.CpE) + 1e-3);
    // Gibbs-Duhem: sum x_i d ln gamma_i = 0 along any composition change;
    // here the change moves x0 against x2.
    const double h = 1e-6;
    std::vector<double> up = x, down = x;
    // Moving x0 and x2 by opposite amounts keeps the sum at 1, and the step is far below the
    // smallest fraction of 0.05, so no fraction turns negative.
    up[0] += h, up[2] -= h, down[0] -= h, down[2] += h;
    const Excess ru = evaluate(model, T, up), rd = evaluate(model, T, down);
    double gibbsDuhem = 0;
    for (int i = 0; i < 3; ++i)
      gibbsDuhem += x[i] * (ru.lngamma[i] - rd.lngamma[i]) / (2 * h);
    EXPECT_NEAR(gibbsDuhem, 0, 1e-7) << x[0];
  }
}

TEST_F(ActivityTest, Nrtl2ReducesToNrtl1) {
  setComponents({false, false});
  setWorkedExample();
  ParametersNrtl2::resize(2);
  // Here c takes the place of alpha in the first model and b keeps its meaning. The remaining
  // tables stay as resize left them and must contribute nothing for the two models to agree.
  ParametersNrtl2::c(0, 1) = ParametersNrtl2::c(1, 0) = 0.3;
  ParametersNrtl2::b(0, 1) = 600;
  ParametersNrtl2::b(1, 0) = 300;
  Nrtl1 one;
  Nrtl2 two;
  // Agreement at one temperature could be a coincidence of the temperature-dependent terms; three
  // temperatures rule that out.
  for (const double T : {300.0, 350.0, 420.0}) {
    const Excess r1 = evaluate(one, T, {0.3, 0.7}), r2 = evaluate(two, T, {0.3, 0.7});
    EXPECT_NEAR(r2.lngamma[0], r1.lngamma[0], 1e-13);
    EXPECT_NEAR(r2.lngamma[1], r1.lngamma[1], 1e-13);
    EXPECT_NEAR(r2.HE, r1.HE, 1e-8 * std::fabs(r1.HE));
    EXPECT_NEAR(r2.CpE, r1.CpE, 1e-8 * std::fabs(r1.CpE));
  }
}

TEST_F(ActivityTest, NrtlWithoutInteractionIsIdeal) {
  setComponents({false, false, false});
  ParametersNrtl1::resize(3);
  // The b table is not filled, so the interactions are expected to be 0. Each G is then exp(-0.3 *
  // 0) = 1 whatever alpha is, which is why the results are compared exactly.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      ParametersNrtl1::alpha(i, j) = 0.3;
  Nrtl1 model;
  const Excess r = evaluate(model, 350, {0.2, 0.3, 0.5});
  for (const double lng : r.lngamma)
    EXPECT_EQ(lng, 0.0);
  EXPECT_EQ(r.gE, 0.0);
  EXPECT_EQ(r.HE, 0.0);
  EXPECT_EQ(r.SE, 0.0);
  EXPECT_EQ(r.CpE, 0.0);
}

TEST_F(ActivityTest, NrtlSingleComponentNeedsNoParameters) {
  setComponents({false});
  // No table is sized here, although two or more components require a set of matching size. The
  // lone pair has tau = 0 and therefore G = exp(0) = 1.
  Nrtl1 model;
  const Excess r = evaluate(model, 350, {1});
  EXPECT_EQ(r.lngamma[0], 0.0);
  EXPECT_EQ(model.tau()[0].value(), 0.0);
  EXPECT_EQ(model.G()[0].value(), 1.0);
  EXPECT_EQ(r.gE, 0.0);
  EXPECT_EQ(r.HE, 0.0);
  EXPECT_EQ(r.CpE, 0.0);
}

TEST_F(ActivityTest, NrtlHenryComponentKeepsUnitActivity) {
  setComponents({false, false, false});
  setTernaryNrtl2();
  Nrtl2 reference;
  const Excess plain = evaluate(reference, 330, {0.2, 0.3, 0.5});
  // The third component becomes a Henry component while the parameters stay the same; a new model
  // is constructed for the changed list.
  setComponents({false, false, true});
  Nrtl2 model;
  const Excess henry = evaluate(model, 330, {0.2, 0.3, 0.5});
  EXPECT_EQ(model.gamma(2).value(), 1.0);
  // Shows that the coefficient of 1 above comes from the Henry flag and not from the parameters.
  EXPECT_NE(plain.lngamma[2], 0.0);
  // It still takes part in the sums of the others.
  EXPECT_EQ(henry.lngamma[0], plain.lngamma[0]);
  EXPECT_EQ(henry.lngamma[1], plain.lngamma[1]);
  // The excess energy still contains the third component's share, so for this mixture it no longer
  // equals the sum of x_i ln gamma_i over the reported coefficients.
  EXPECT_EQ(henry.gE, plain.gE);
}

TEST_F(ActivityTest, NrtlDerivativesFollowTemperatureAndComposition) {
  setComponents({false, false, false});
  setTernaryNrtl2();
  Nrtl2 model;
  const double T = 330;
  const std::vector<double> x{0.2, 0.3, 0.5};
  std::vector<double> ad(4), dHEdT(1);
  // Two directions are needed: direction 0 follows the temperature and direction 1 the mole
  // fraction x[1].
  pushDerivativeContext(2);
  {
    Value t(T, "K");
    std::vector<Value> xs = composition(x);
    t.activeValue().setActive(0);
    // x[1] varies alone, without a balancing change in another fraction; the finite difference
    // below must do the same, or the two slopes would differ.
    xs[1].activeValue().setActive(1);
    model.setTemperature(t);
    model.calculateExcess(Vector(&xs));
    // The derivatives are copied into plain numbers before the context is popped, because the
    // later evaluations run without these directions.
    ad = {model.gamma(0).derivative(0), model.gamma(0).derivative(1), model.gamma(2).derivative(0),
          model.gamma(2).derivative(1)};
    dHEdT[0] = model.HE().activeValue().derivative(0);
  }
  popDerivativeContext();
  auto gamma = [&](double t, double x1, int i) {
    std::vector<double> xx = x;
    xx[1] = x1;
    return std::exp(evaluate(model, t, xx).lngamma[static_cast<std::size_t>(i)]);
  };
  const double hT = 1e-3, hx = 1e-6;
  EXPECT_NEAR(ad[0], (gamma(T + hT, x[1], 0) - gamma(T - hT, x[1], 0)) / (2 * hT), 1e-7);
  EXPECT_NEAR(ad[1], (gamma(T, x[1] + hx, 0) - gamma(T, x[1] - hx, 0)) / (2 * hx), 1e-7);
  EXPECT_NEAR(ad[2], (gamma(T + hT, x[1], 2) - gamma(T - hT, x[1], 2)) / (2 * hT), 1e-7);
  EXPECT_NEAR(ad[3], (gamma(T, x[1] + hx, 2) - gamma(T, x[1] - hx, 2)) / (2 * hx), 1e-7);
  // The derivative of HE along T is the excess heat capacity.
  const Excess r = evaluate(model, T, x);
  // At fixed composition the temperature slope of HE is CpE by definition, so this ties the
  // derivative propagation to the separately computed heat capacity.
  EXPECT_NEAR(dHEdT[0], r.CpE, 1e-9 * std::fabs(r.CpE));
}

TEST_F(ActivityTest, NrtlRefusesParameterSetsThatDoNotFit) {
  struct Case {
    const char *what;
    int components;
    // A plain function pointer suffices because the lambdas capture nothing; they change the
    // static tables directly.
    void (*fill)();
    bool nrtl2;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"unfilled set",
       2,
       [] {},
       false,
       {"Phase::Activity::Nrtl1", "NCOMPONENTS == ParametersNrtl1::size()",
        "subprojects/phases/src/ActivityNrtl"}},
      {"set for two components",
       3,
       [] { ParametersNrtl1::resize(2); },
       false,
       {"NCOMPONENTS == ParametersNrtl1::size()"}},
      {"short alpha table",
       3,
       [] {
         ParametersNrtl1::resize(3);
         // The size is the rounded root of the table length, and the root of 8 is 2.83, which
         // still rounds to 3. The size check passes and the length check has to catch the missing
         // element.
         ParametersNrtl1::alphaTable().resize(8);
       },
       false,
       {"table alpha of ParametersNrtl1 holds 8 elements, 9 needed"}},
      {"short b table",
       3,
       [] {
         ParametersNrtl1::resize(3);
         // The size is taken from the alpha table, which keeps its 9 elements, so the short b
         // table has to be found by its own check.
         ParametersNrtl1::bTable().resize(4);
       },
       false,
       {"table b of ParametersNrtl1 holds 4 elements, 9 needed"}},
      {"unfilled set 2",
       2,
       [] {},
       true,
       {"Phase::Activity::Nrtl2", "NCOMPONENTS == ParametersNrtl2::size()"}},
      {"missing f table",
       2,
       [] {
         ParametersNrtl2::resize(2);
         ParametersNrtl2::fTable().clear();
       },
       true,
       {"table f of ParametersNrtl2 holds 0 elements, 4 needed"}},
  };
  for (const Case &c : cases) {
    // Without this, tables filled by an earlier case could make an "unfilled" set look valid.
    activitytest::clearParameters();
    setComponents(std::vector<bool>(static_cast<std::size_t>(c.components), false));
    c.fill();
    std::vector<Value> xs = composition(
        std::vector<double>(static_cast<std::size_t>(c.components), 1.0 / c.components));
    Nrtl1 one;
    Nrtl2 two;
    // The casts give both branches the common base type, so the reference binds to one of the two
    // models without a copy.
    Nrtl &model = c.nrtl2 ? static_cast<Nrtl &>(two) : static_cast<Nrtl &>(one);
    try {
      model.setTemperature(Value(350.0, "K"));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ErrorRunTime &error) {
      for (const std::string &text : c.expected)
        EXPECT_NE(error.message().find(text), std::string::npos) << c.what << "\n"
                                                                 << error.message();
      EXPECT_NE(error.message().find("Called from function: Phase::Activity::Nrtl::setTemperature"),
                std::string::npos)
          << error.message();
    }
  }
}

TEST_F(ActivityTest, NrtlRefusesAChangedComponentList) {
  setComponents({false, false});
  setWorkedExample();
  Nrtl1 model;
  setComponents({false, false, false});
  // The parameters are made to fit the new list, so what no longer fits is the model, constructed
  // for two components.
  ParametersNrtl1::resize(3);
  EXPECT_THROW(model.setTemperature(Value(350.0, "K")), ErrorRunTime);
  std::vector<Value> xs = composition({0.2, 0.3, 0.5});
  // calculateExcess must refuse on its own, since the failed setTemperature does not stop a caller
  // from going on.
  EXPECT_THROW(model.calculateExcess(Vector(&xs)), ErrorRunTime);
}

TEST_F(ActivityTest, InterfaceStartsEmptyAndStoresTemperature) {
  components.clear();
  EXPECT_EQ(Nrtl1().ncoefficients(), 0);

  setComponents({false, false, false});
  Nrtl1 model;
  ASSERT_EQ(model.ncoefficients(), 3);
  // Nothing computed yet: coefficients 0 (not 1), excess values 0.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(model.gamma(i).value(), 0.0);
  EXPECT_EQ(model.HE().value(), 0.0);
  EXPECT_EQ(model.HE().uom(), Value(1.0, "J/kmol").uom());
  EXPECT_EQ(model.SE().value(), 0.0);
  EXPECT_EQ(model.CpE().value(), 0.0);
  EXPECT_EQ(model.gE().value(), 0.0);

  EXPECT_EQ(model.setT(Value(350.0, "K")).value(), 350.0);
  EXPECT_EQ(model.T().value(), 350.0);
  EXPECT_EQ(model.Tvalue().uom(), Value(1.0, "K").uom());
  model.setT(Value(400.0, "K"));
  EXPECT_EQ(model.T().value(), 400.0);
  EXPECT_EQ(model.Tvalue().value(), 400.0);
  // A later temperature must carry the units of the first.
  EXPECT_THROW(model.setT(Value(400.0, "Pa")), ErrorUnit);
}

TEST(ActivityParameters, SizeIsTheRoundedRootOfTheTable) {
  for (const auto &[length, side] : std::vector<std::pair<int, int>>{
           {0, 0}, {1, 1}, {9, 3}, {10, 3}, {12, 3}, {13, 4}, {16, 4}}) {
    // The root is rounded to the nearest integer: 12 elements give 3.46 and so 3, while 13 give
    // 3.61 and so 4. Filling one table per set is enough to determine its size.
    ParametersNrtl1::alphaTable().assign(static_cast<std::size_t>(length), 0.0);
    ParametersNrtl2::aTable().assign(static_cast<std::size_t>(length), 0.0);
    EXPECT_EQ(ParametersNrtl1::size(), side) << length;
    EXPECT_EQ(ParametersNrtl2::size(), side) << length;
  }
  // This test runs without the fixture, so it has to empty the static tables itself.
  activitytest::clearParameters();
}

TEST(ActivityParameters, ElementsAreRowMajorOverTheComponentCount) {
  // The number of components is the row width: element (i, j) lies at 3 i + j, so (1, 0) is entry
  // 3 and (0, 2) is entry 2.
  activitytest::setComponents({false, false, false});
  ParametersNrtl1::resize(3);
  ParametersNrtl2::resize(3);
  ParametersNrtl1::b(1, 0) = 7;
  ParametersNrtl1::b(0, 2) = 5;
  ParametersNrtl2::d(1, 0) = 3;
  EXPECT_EQ(ParametersNrtl1::bTable()[3], 7);
  EXPECT_EQ(ParametersNrtl1::bTable()[2], 5);
  EXPECT_EQ(ParametersNrtl2::dTable()[3], 3);
  activitytest::clearParameters();
  components.clear();
}
