// The multi-stream exchanger: couples around one solid temperature in the
// "UA" (adiabatic solid) and "Ts" modes against an independent solution,
// the reaction heat given to the solid, the temperature range it tracks,
// its ports and its construction.

#include "ReactionUnitsFixture.h"

#include "velta/units/MultiExchanger.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionTypes.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace unittest;

namespace {

class MultiExchangerRig : public ComponentsFixture {
protected:
  void SetUp() override {
    use(lightAndHeavy()); // 30 kJ/(kmol*K) in the ideal-gas phase
  }
  void TearDown() override {
    unit.reset();
    ComponentsFixture::TearDown();
  }
  const VerbosityScope quiet_{0};
  // A unit of n couples; couple i takes flows[i] kmol/s at temperatures[i].
  void build(const std::vector<double> &temperatures, const std::vector<double> &flows) {
    const int n = static_cast<int>(temperatures.size());
    Defaults options("M", "multi-stream exchanger");
    options.setInteger("nStreams", n);
    unit = makeUnit<MultiExchanger>("MultiExchanger", options);
    inlets.clear();
    outlets.clear();
    for (int i = 0; i < n; ++i) {
      inlets.push_back(makeStreamOne("PhaseIdeal<vapor>", "I" + std::to_string(i)));
      outlets.push_back(makeStreamOne("PhaseIdeal<vapor>", "O" + std::to_string(i)));
      setFeed(*inlets.back(), {0.5, 0.5}, temperatures[i], 1e5, flows[i]);
      flash(*inlets.back());
      unit->attach(inlets.back().get(), "in" + std::to_string(i + 1));
      unit->attach(outlets.back().get(), "out" + std::to_string(i + 1));
    }
  }
  void expectClean() const {
    for (const std::string &e : unit->errors.value())
      ADD_FAILURE() << e;
  }

  std::unique_ptr<MultiExchanger> unit;
  std::vector<std::unique_ptr<StreamOne>> inlets, outlets;
};

// Three couples at 400, 300 and 360 K with 1, 2 and 1 kmol/s (heat capacity
// flows C = 30, 60 and 30 kW/K), U = 100 W/(m2*K), A = 100 m2, LMTD of the
// approaches to the solid. Reference: scipy.optimize.fsolve (python3) on
//   To_i = Ti - UA LMTD(Ti - Ts, To_i - Ts) / C_i,
// closed in "UA" mode by sum_i UA LMTD_i = 0 (adiabatic solid):
//   Ts = 351.895129591 K, To = 386.36377543, 307.966850781, 357.702523007 K,
//   duties 409086.7371, -478011.0469, 68924.30979 W;
// in "Ts" mode with Ts = 340 K:
//   To = 382.991878634, 306.140731004, 354.330626211 K,
//   duties 510243.641, -368443.8603, 170081.2137 W, net 311880.9944 W.
TEST_F(MultiExchangerRig, ThreeCouplesAroundTheSolidMatchTheReference) {
  const struct {
    const char *mode;
    double Ts, To[3], duty[3];
  } rows[] = {
      {"UA",
       351.895129591,
       {386.36377543, 307.966850781, 357.702523007},
       {409086.7371, -478011.0469, 68924.30979}},
      {"Ts",
       340.0,
       {382.991878634, 306.140731004, 354.330626211},
       {510243.641, -368443.8603, 170081.2137}},
  };
  for (const auto &row : rows) {
    build({400.0, 300.0, 360.0}, {1.0, 2.0, 1.0});
    unit->option = row.mode;
    unit->TsSet = Value(340.0, "K");
    unit->A = Value(100.0, "m2");
    unit->go(SolutionMode::sequential, 0);
    expectClean();
    EXPECT_NEAR(unit->Ts.value(), row.Ts, 1e-6) << row.mode;
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(outlets[i]->T.value(), row.To[i], 1e-6) << row.mode << " " << i;
      EXPECT_NEAR(unit->T[i].value(), row.To[i], 1e-6) << row.mode << " " << i;
      EXPECT_NEAR(unit->duty[i].value(), row.duty[i], 1e-3) << row.mode << " " << i;
      EXPECT_NEAR(unit->deltaT[i].value(), row.To[i] - unit->inletApproach[i].value() -
                                               unit->Ts.value(),
                  1e-6);
      sum += unit->duty[i].value();
    }
    EXPECT_NEAR(unit->totDuty.value(), sum, 1e-6);
    // Without reactions the streams lose exactly what the solid takes.
    EXPECT_NEAR(unit->apparentDuty.value(), -unit->totDuty.value(), 1e-4);
    if (std::string(row.mode) == "UA") {
      EXPECT_NEAR(sum, 0.0, 1e-4); // adiabatic solid: sum(duty + Qr) = 0
      EXPECT_NEAR(unit->TsSet.value(), unit->Ts.value(), 1e-12);
    } else {
      EXPECT_NEAR(unit->netDuty.value(), 311880.9944, 1e-3);
      EXPECT_NEAR(unit->energyBalance().value(), unit->netDuty.value(), 1e-12);
    }
  }
}

TEST_F(MultiExchangerRig, KeepsTheWidestInletTemperatureRange) {
  build({400.0, 300.0}, {1.0, 1.0});
  EXPECT_EQ(unit->maxT.value(), 50.0);
  EXPECT_EQ(unit->minT.value(), 1500.0);
  unit->go(SolutionMode::sequential, 0);
  expectClean();
  // The first calculation starts the solid 50 K above the hottest inlet.
  EXPECT_NEAR(unit->Ts.value(), 350.0, 1e-6); // symmetric couples
  setFeed(*inlets[0], {0.5, 0.5}, 360.0, 1e5, 1.0);
  setFeed(*inlets[1], {0.5, 0.5}, 350.0, 1e5, 1.0);
  flash(*inlets[0]);
  flash(*inlets[1]);
  unit->go(SolutionMode::sequential, 0);
  expectClean();
  EXPECT_EQ(unit->maxT.value(), 400.0);
  EXPECT_EQ(unit->minT.value(), 300.0);
  EXPECT_NEAR(unit->Ts.value(), 355.0, 1e-6);
}

// Steam at 460 K and 1 MPa (0.01 kmol/s) condensed through an adiabatic
// solid by water at 300 K and 3 bar (0.1 kmol/s), U = 500 W/(m2 K) on both
// couples, from the unit's own start (the solid 50 K above the hottest
// inlet). Newton's method from there failed at these areas ("MTD
// convergence failure;", a Peng-Robinson steam outlet at 259 K and a water
// outlet at 97 K). Checked by identities: each couple's duty is its
// enthalpy loss and U A LMTD of its approaches to the solid, the duties
// close the solid's balance, and the steam leaves wet at its saturation
// temperature (IAPWS-95: 453.0280078816742 K, IapwsSaturationReference.py).
TEST_F(MultiExchangerRig, SteamCondensesThroughTheSolidFromItsOwnStart) {
  useCriticalWater();
  const struct {
    const char *type;
    double area;
  } rows[] = {{"StreamIapwsLiquidVapor", 0.5},
              {"StreamPengRobinsonLiquidVapor", 3.0},
              {"StreamPengRobinsonLiquidVapor", 10.0}};
  for (const auto &row : rows) {
    const std::string what = std::string(row.type) + " " + std::to_string(row.area) + " m2";
    Defaults options("M", "multi-stream exchanger");
    options.setInteger("nStreams", 2);
    unit = makeUnit<MultiExchanger>("MultiExchanger", options);
    std::vector<std::unique_ptr<Stream>> ins, outs;
    const double T[] = {460.0, 300.0}, P[] = {1e6, 3e5}, flow[] = {0.01, 0.1};
    for (int i = 0; i < 2; ++i) {
      ins.push_back(makeStream(row.type, "I" + std::to_string(i)));
      outs.push_back(makeStream(row.type, "O" + std::to_string(i)));
      setFeed(*ins.back(), {1.0}, T[i], P[i], flow[i]);
      flash(*ins.back());
      unit->attach(ins.back().get(), "in" + std::to_string(i + 1));
      unit->attach(outs.back().get(), "out" + std::to_string(i + 1));
      unit->U[static_cast<std::size_t>(i)] = Value(500.0, "W/(m2*K)");
    }
    unit->A = Value(row.area, "m2");
    unit->go(SolutionMode::sequential, 0);
    for (const std::string &e : unit->errors.value())
      ADD_FAILURE() << what << ": " << e;
    const double Ts = unit->Ts.value();
    for (std::size_t i = 0; i < 2; ++i) {
      const double duty = unit->duty[i].value();
      EXPECT_NEAR(flow[i] * (props(*ins[i]).H.value() - props(*outs[i]).H.value()), duty,
                  1e-7 * std::fabs(duty))
          << what << " " << i;
      const double dT1 = T[i] - Ts, dT2 = outs[i]->T.value() - Ts;
      EXPECT_NEAR(500.0 * row.area * (dT1 - dT2) / std::log(dT1 / dT2), duty,
                  1e-7 * std::fabs(duty))
          << what << " " << i;
      EXPECT_EQ(outs[i]->checkHeldState(), 0) << what << " " << i;
    }
    EXPECT_NEAR(unit->duty[0].value() + unit->duty[1].value(), 0.0, 1e-6) << what;
    if (std::string(row.type) == "StreamIapwsLiquidVapor") {
      EXPECT_NEAR(outs[0]->T.value(), 453.0280078816742, 1e-6) << what;
    }
  }
}

TEST_F(MultiExchangerRig, PortsAndConstruction) {
  build({400.0, 300.0}, {1.0, 1.0});
  EXPECT_EQ(unit->type(), "MultiExchanger");
  EXPECT_EQ(unit->option.value(), "UA");
  EXPECT_EQ(unit->MTDoption.value(), "LMTD");
  EXPECT_EQ(unit->reactionOrder.value(), "reactionsfirst");
  std::string port = "coldout";
  unit->translate(port);
  EXPECT_EQ(port, "out2");
  const struct {
    const char *port;
    int side;
  } ports[] = {{"in1", 0}, {"out1", 1}, {"in2", 3}, {"out2", 2},
               {"in3", 0}, {"out4", 2}, {"in", 3},  {"out", 2}};
  for (const auto &p : ports)
    EXPECT_EQ(unit->locationFromPort(p.port), p.side) << p.port;

  build({400.0, 300.0, 350.0}, {1.0, 1.0, 1.0});
  port = "coldout";
  unit->translate(port);
  EXPECT_EQ(port, "coldout"); // no synonyms beyond two couples

  Defaults none("M0", "no couples");
  none.setInteger("nStreams", 0);
  EXPECT_THROW(makeUnit<MultiExchanger>("MultiExchanger", none), ErrorRunTime);
  Defaults one("M1", "one couple");
  one.setInteger("nStreams", 1);
  auto single = makeUnit<MultiExchanger>("MultiExchanger", one);
  try {
    single->go(SolutionMode::sequential, 0);
    ADD_FAILURE() << "one couple must be refused";
  } catch (const ErrorRunTime &e) {
    EXPECT_NE(e.message().find("nStreams.value() > 1"), std::string::npos) << e.message();
  }
}

} // namespace

namespace {

// Ideal-gas couples of 1 kmol/s at 1 bar on the unit, inlet and outlet of
// each in turn: the mole fractions (by component index) and temperature of
// each couple's inlet.
std::vector<std::unique_ptr<StreamOne>>
attachIdealCouples(MultiExchanger &unit, const std::vector<std::map<int, double>> &fractions,
                   const std::vector<double> &temperatures) {
  std::vector<std::unique_ptr<StreamOne>> streams;
  for (std::size_t i = 0; i < fractions.size(); ++i) {
    std::vector<double> x(static_cast<std::size_t>(NCOMPONENTS), 0.0);
    for (const auto &[component, fraction] : fractions[i])
      x[static_cast<std::size_t>(component)] = fraction;
    const std::string n = std::to_string(i);
    streams.push_back(makeStreamOne("PhaseIdeal<vapor>", "I" + n));
    setFeed(*streams.back(), x, temperatures[i], 1e5, 1.0);
    flash(*streams.back());
    unit.attach(streams.back().get(), "in" + std::to_string(i + 1));
    streams.push_back(makeStreamOne("PhaseIdeal<vapor>", "O" + n));
    unit.attach(streams.back().get(), "out" + std::to_string(i + 1));
  }
  return streams;
}

// Three-couple exchangers with one embedded reaction, over the reaction
// tests' components.
class MultiExchangerReactions : public ReactionUnitsFixture {
protected:
  // The reaction of this type on the couple of index side, 100 m2.
  static std::unique_ptr<MultiExchanger> reactiveUnit(const char *reaction, int side) {
    Defaults options("M", "reactive multi-stream exchanger");
    options.setInteger("nStreams", 3);
    options.setInteger("nReactions", 1);
    options.setString("embeddedTypeReactions[0]", reaction);
    auto unit = makeUnit<MultiExchanger>("MultiExchanger", options);
    unit->reactionSides[0] = side;
    unit->A = Value(100.0, "m2");
    return unit;
  }
};

// Carbon monoxide burnt on couple 1: its reaction heat
// Qr = -conv * sum_k coeff[k] hv_k(Ts, P) goes to the solid, which, being
// adiabatic, passes it on to the couples: sum(duty) + Qr = 0, and the
// enthalpy flows leaving equal those entering.
TEST_F(MultiExchangerReactions, ReactionHeatIsReleasedToTheAdiabaticSolid) {
  using namespace reactiontest;
  auto unit = reactiveUnit("ReactionOxidationCO", 1);
  unit->reactions[0]->z = Value(0.5);
  // Couples well away from the solid temperature (about 353 K): an
  // approach that changes sign puts the mean difference on its
  // non-smooth branch.
  const std::map<int, double> air{{CO, 0.002}, {O2, 0.01}, {N2, 0.988}};
  const auto streams = attachIdealCouples(*unit, {air, air, air}, {400.0, 300.0, 330.0});
  unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : unit->errors.value())
    ADD_FAILURE() << e;
  Reaction &burn = *unit->reactions[0];
  EXPECT_NEAR(burn.conv.value(), 0.001, 1e-12); // half of 0.002 kmol/s of CO
  double Qr = 0.0;
  for (int k = 0; k < NCOMPONENTS; ++k)
    Qr -= burn.conv.value() * burn.coeff[static_cast<std::size_t>(k)].value() *
          components[k]->hv(unit->Ts, streams[3]->P).value();
  EXPECT_GT(Qr, 2e5); // about 283 MJ/kmol of CO
  EXPECT_NEAR(unit->totDuty.value() + Qr, 0.0, 1e-3);
  EXPECT_NEAR(unit->apparentDuty.value(), 0.0, 1e-3);
}

// The water-gas shift at equilibrium on couple 0: 1 kmol/s of 10 % CO,
// 20 % H2O and 70 % N2 at 700 K against two couples of 1 kmol/s of N2 at
// 400 K and 450 K, A = 100 m2. From the first extent (z = 0.001 of a CO2
// that the feed lacks: no extent at all) Newton's method failed ("exceeded
// maximum iterations limit", "MTD convergence failure"); the second start
// places the extent by the equilibrium constant. Reference: the extent
// that meets K = 10^-f(ln T) of the shift's polynomial at the outlet's
// 687.354225750066 K, -0.0925338938475403 kmol/s (python, brentq on
// ln K = sum nu ln(x_i P / 101325 Pa)); the streams leave with the enthalpy
// they brought.
TEST_F(MultiExchangerReactions, EquilibriumFarFromTheFirstExtentStartsFromItsConstant) {
  using namespace reactiontest;
  auto unit = reactiveUnit("ReactionWaterGasShiftEquilibrium", 0);
  const auto streams = attachIdealCouples(
      *unit, {{{CO, 0.1}, {H2O, 0.2}, {N2, 0.7}}, {{N2, 1.0}}, {{N2, 1.0}}},
      {700.0, 400.0, 450.0});
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(unit->errors.value().empty()) << unit->errors.value().front();
  EXPECT_NEAR(streams[1]->T.value(), 687.354225750066, 1e-6);
  EXPECT_NEAR(unit->reactions[0]->conv.value(), -0.0925338938475403, 1e-9);
  double in = 0.0, out = 0.0;
  for (std::size_t k = 0; k < streams.size(); k += 2) {
    in += props(*streams[k]).mdot.value() * props(*streams[k]).h.value();
    out += props(*streams[k + 1]).mdot.value() * props(*streams[k + 1]).h.value();
  }
  EXPECT_NEAR(out, in, 1e-9 * std::fabs(in));
}

} // namespace
