// The PC-SAFT property model through a phase: saturation by equal
// fugacity against measured normal boiling points, the ideal caloric
// properties, the state its operations read, and the refusals of a
// component list it cannot hold or of tables without parameters.

#include "PcsaftTestSupport.h"

#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace pcsafttest;

namespace {

class PcsaftModel : public PcsaftFixture {};

// The liquid-vapour equilibrium of a pure component at T by Newton steps in
// ln P on ln phi_V - ln phi_L (whose slope in ln P is Z_V - Z_L).
struct Saturation {
  double P, rhoV, rhoL;
};

Saturation saturate(double T, double P) {
  auto vapour = makePcsaftPhase("vapor", {1.0});
  auto liquid = makePcsaftPhase("liquid", {1.0});
  const Value temperature(T, "K");
  Saturation s{};
  for (int iteration = 0; iteration < 30; ++iteration) {
    solveBeta(*vapour, T, P);
    solveBeta(*liquid, T, P);
    const Value pressure(P, "Pa");
    vapour->preparefugacity(pressure, temperature);
    liquid->preparefugacity(pressure, temperature);
    s.rhoV = vapour->calculate_rho(pressure, temperature).value();
    s.rhoL = liquid->calculate_rho(pressure, temperature).value();
    const double RT = 8314.4 * T;
    const double slope = P / (s.rhoV * RT) - P / (s.rhoL * RT);
    const double f = vapour->fugacity(0).value() - liquid->fugacity(0).value();
    P *= std::exp(-f / slope);
    if (std::fabs(f) < 1e-14)
      break;
  }
  s.P = P;
  return s;
}

} // namespace

// Normal boiling points (measured): methane 111.67 K, n-butane 272.66 K,
// both at 101325 Pa. The model's own saturation pressures there, from the
// independent mpmath evaluation of the published equations (equal ln phi
// of the two roots found by findroot): methane 101214.750126041 Pa (vapour
// 0.112767243582028, liquid 26.3280539480616 kmol/m3), n-butane
// 101835.757684781 Pa (0.0464995069924007 and 10.2965429081103 kmol/m3):
// within the model's published accuracy of about 1 %.
TEST_F(PcsaftModel, SaturationPressureByEqualFugacity) {
  struct Case {
    const char *name;
    Parameters parameters;
    double T, P, rhoV, rhoL;
  };
  const Case cases[] = {
      {"CH4", methane, 111.67, 101214.750126041, 0.112767243582028, 26.3280539480616},
      {"C4H10", butane, 272.66, 101835.757684781, 0.0464995069924007, 10.2965429081103},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    use({{c.name, c.parameters}});
    const Saturation s = saturate(c.T, 2e5);
    EXPECT_NEAR(s.P, 101325.0, 0.01 * 101325.0);
    EXPECT_NEAR(s.P, c.P, 1e-7 * c.P);
    EXPECT_NEAR(s.rhoV, c.rhoV, 1e-7 * c.rhoV);
    EXPECT_NEAR(s.rhoL, c.rhoL, 1e-7 * c.rhoL);
  }
}

TEST_F(PcsaftModel, BoundsStartAndStateOfTheLastPressure) {
  use({{"CH4", methane}, {"C4H10", butane}});
  auto vapour = makePcsaftPhase("vapor", {0.4, 0.6});
  auto liquid = makePcsaftPhase("liquid", {0.4, 0.6});
  for (PcsaftPhase *phase : {vapour.get(), liquid.get()}) {
    EXPECT_EQ(phase->pcsaft().betamax(), 0.7404804896930609);
    EXPECT_EQ(phase->pcsaft().betamin(), 0.0);
  }
  const Value T(300.0, "K"), P(101325.0, "Pa");
  // The start fills the ideal gas's volume, whatever the phase type asked.
  Phase::Pcsaft &model = vapour->pcsaft();
  model.estimate(P, T, vapour->moleFractions(), 2);
  vapour->calculate_P(Value(0.0, "kmol/m3"), T);
  const double idealGas = 101325.0 / (8314.4 * 300.0);
  EXPECT_NEAR(vapour->calculate_rho(P, T).value(), idealGas, 1e-12 * idealGas);
  // The density is that of the current packing fraction at the given T:
  // the pressure argument is not used, and no pressure evaluation at the
  // state is needed (a stream flashing at a set density asks first).
  EXPECT_EQ(vapour->calculate_rho(Value(5e6, "Pa"), T).value(),
            vapour->calculate_rho(P, T).value());
  const Value Thot(500.0, "K");
  const double hot = vapour->calculate_rho(P, Thot).value();
  vapour->calculate_P(Value(0.0, "kmol/m3"), Thot);
  EXPECT_EQ(vapour->calculate_rho(P, Thot).value(), hot);
  // Caloric properties: the ideal gas of the vapour routes plus the
  // residual of the state asked for; calculateResiduals alone computes
  // nothing (it has no composition). Transport properties are the ideal
  // model's.
  auto ideal = makePhase("vapor");
  setComposition(*ideal, {0.4, 0.6});
  ideal->prepare(T);
  vapour->prepare(T);
  model.hResidual_ = Value(123.0, "J/kmol");
  model.calculateResiduals(P, T, Value(1.0));
  EXPECT_EQ(model.hResidual_.value(), 123.0);
  const double H = vapour->calculate_H(P, T).value();
  EXPECT_DOUBLE_EQ(H, ideal->calculate_H(P, T).value() + model.hResidual_.value());
  const double S = vapour->calculate_S(P, T).value();
  EXPECT_DOUBLE_EQ(S, ideal->calculate_S(P, T).value() + model.sResidual_.value());
  const double Cp = vapour->calculate_Cp(P, T).value();
  EXPECT_DOUBLE_EQ(Cp, ideal->calculate_Cp(P, T).value() + model.cpResidual_.value());
  // The attraction of a real gas lowers its enthalpy below the ideal gas's.
  EXPECT_LT(model.hResidual_.value(), 0.0);
  EXPECT_EQ(vapour->mu(P, T).value(), ideal->mu(P, T).value());
  // Building another PC-SAFT phase clears the interaction parameters.
  Phase::pcsaftKij[0][1] = 0.05;
  makePcsaftPhase("liquid", {0.4, 0.6});
  EXPECT_EQ(Phase::pcsaftKij[0][1], 0.0);
}

// A liquid whose ideal density (here 8 kmol/m3 for n-butane) lies below
// the model's at 250 K and 2 MPa starts where the PC-SAFT pressure is
// negative and flattened by the floor, from where a stream's Newton
// method never reached the liquid (propane/n-butane failed at every state
// up to 291 K). The start now climbs to the liquid root itself: the
// packing fraction of the fixture's Newton solution at that pressure.
TEST_F(PcsaftModel, LiquidStartBelowTheModelsDensityClimbsToItsRoot) {
  use({{"C4H10", Parameters{2.3316, 3.7086, 222.88, 8.0}}});
  auto liquid = makePcsaftPhase("liquid", {1.0});
  const double T = 250.0, P = 2e6;
  const double root = solveBeta(*liquid, T, P);
  liquid->pcsaft().beta = Value(0.1);
  liquid->pcsaft().estimate(Value(P, "Pa"), Value(T, "K"), liquid->moleFractions(), 2);
  EXPECT_NEAR(liquid->pcsaft().beta.value(), root, 1e-9 * root);
  EXPECT_GT(root, 0.3); // a liquid, not the vapour root
}

// A component list beyond the tables' 9 places is refused at construction
// before anything is written; tables without parameters give an error,
// never a non-finite result, and leave the last evaluated state whole.
TEST_F(PcsaftModel, RefusesWhatItCannotCompute) {
  use({{"CH4", methane}, {"C4H10", butane}});
  Phase::pcsaftKij[0][1] = 0.02;
  for (int i = 2; i < 10; ++i)
    components.add(new LinearComponent("C" + std::to_string(i), PureData{}));
  try {
    Phase::Pcsaft model;
    FAIL() << "ten components accepted";
  } catch (const ErrorRunTime &error) {
    EXPECT_NE(error.message().find("a PC-SAFT phase holds at most 9 components; the component "
                                   "list has 10\nCalled from function: Phase::Pcsaft::Pcsaft\n"),
              std::string::npos)
        << error.message();
  }
  EXPECT_EQ(Phase::ncomp, 2);
  EXPECT_EQ(Phase::pcsaftKij[0][1], 0.02);
  EXPECT_THROW(Phase::pcsaftSetNcomp(10), ErrorRunTime);

  use({{"CH4", methane}, {"C4H10", butane}});
  auto phase = makePcsaftPhase("vapor", {0.5, 0.5});
  const Value T(300.0, "K"), P(101325.0, "Pa");
  // No packing fraction started yet: no density, no fugacity.
  EXPECT_THROW(phase->calculate_rho(P, T), ErrorRunTime);
  EXPECT_THROW(phase->preparefugacity(P, T), ErrorRunTime);
  phase->pcsaft().estimate(P, T, phase->moleFractions(), 1);
  const double P0 = phase->calculate_P(Value(0.0, "kmol/m3"), T).value();
  EXPECT_GT(phase->calculate_rho(P, T).value(), 0.0);
  // A refused component leaves the parameters and the state of the last
  // evaluation whole, also those of the components before it.
  Phase::pcsaftM[0] = 1.5;
  Phase::pcsaftM[1] = 0.0;
  EXPECT_THROW(phase->calculate_P(Value(0.0, "kmol/m3"), T), ErrorRunTime);
  // The density is computed at the asked state, so it refuses them too.
  EXPECT_THROW(phase->calculate_rho(P, T), ErrorRunTime);
  Phase::Pcsaft &model = phase->pcsaft();
  EXPECT_EQ(model.eos(T, model.beta, Value(1.0)).value(), P0);
  clearTables();
  Phase::pcsaftSetNcomp(2);
  try {
    phase->calculate_P(Value(0.0, "kmol/m3"), T);
    FAIL() << "pressure without parameters";
  } catch (const ErrorRunTime &error) {
    EXPECT_NE(error.message().find("no PC-SAFT parameters for component 0 (CH4): m = 0, "
                                   "sigma = 0 A, epsilon/k = 0 K\n"
                                   "Called from function: Phase::EosPcsaft::precompute\n"
                                   "Called from function: Phase::EosPcsaft::calculatePressureEos_\n"
                                   "Called from function: Phase::Pcsaft::calculate_P_\n"),
              std::string::npos)
        << error.message();
  }
  EXPECT_THROW(phase->pcsaft().estimate(P, T, phase->moleFractions(), 1), ErrorRunTime);
  EXPECT_THROW(phase->calculate_rho(P, T), ErrorRunTime);
}
