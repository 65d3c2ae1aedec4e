// The two-stream exchanger: approaches by flow arrangement, the calculation
// modes against a textbook exchanger, the start values and clamps of the
// sequential calculation, pressure drops, heat losses and the bypasses.

#include "ReactionUnitsFixture.h"

#include "velta/units/Exchanger.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionEquilibrium.h"
#include "velta/units/ReactionTypes.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace unittest;

namespace {

// Hot gas 1 kmol/s at 400 K and cold gas 2 kmol/s at 300 K, both at 1 bar,
// of components with a constant molar heat capacity of 30 kJ/(kmol*K) in
// the ideal-gas phase: heat capacity flows C_hot = 30 kW/K and
// C_cold = 60 kW/K, enthalpy independent of pressure.
class ExchangerRig : public ComponentsFixture {
protected:
  // Called again by table tests for a fresh unit.
  void SetUp() override {
    unit.reset();
    use(lightAndHeavy());
    unit = makeUnit<Exchanger>("Exchanger", Defaults("X", "exchanger"));
    unit->setVerbosity(-10); // its calculation logs 10 levels above its verbosity
    hotIn = makeStreamOne("PhaseIdeal<vapor>", "HI");
    coldIn = makeStreamOne("PhaseIdeal<vapor>", "CI");
    hotOut = makeStreamOne("PhaseIdeal<vapor>", "HO");
    coldOut = makeStreamOne("PhaseIdeal<vapor>", "CO");
    feed(400.0, 300.0, 1.0, 2.0);
    unit->attach(hotIn.get(), "in1");
    unit->attach(coldIn.get(), "in2");
    unit->attach(hotOut.get(), "out1");
    unit->attach(coldOut.get(), "out2");
  }
  void feed(double Thot, double Tcold, double hotFlow, double coldFlow, double Pcold = 1e5) {
    setFeed(*hotIn, {0.5, 0.5}, Thot, 1e5, hotFlow);
    setFeed(*coldIn, {0.5, 0.5}, Tcold, Pcold, coldFlow);
    flash(*hotIn);
    flash(*coldIn);
  }
  bool warned(const std::string &text) const { return has(unit->warnings, text); }
  bool failed(const std::string &text) const { return has(unit->errors, text); }

  std::unique_ptr<Exchanger> unit;
  std::unique_ptr<StreamOne> hotIn, coldIn, hotOut, coldOut;
  const VerbosityScope quiet_{0};
};

using ExchangerApproaches = ExchangerRig;

TEST_F(ExchangerApproaches, FollowTheFlowArrangement) {
  unit->setup_of(); // binds the streams
  // Thi 400 K, Tci 300 K, Tho 350 K, Tco 320 K.
  const struct {
    const char *hot, *cold;
    double coldApproach, hotApproach;
  } rows[] = {
      {"backward", "forward", 80, 50}, // counter-current: Thi - Tco, Tho - Tci
      {"forward", "backward", 80, 50},
      {"forward", "forward", 30, 100}, // co-current: Tho - Tco, Thi - Tci
      {"backward", "backward", 30, 100},
      {"backward", "mixed", 30, 80}, // cold side mixed: Tho - Tco, Thi - Tco
      {"mixed", "forward", 30, 50},  // hot side mixed: Tho - Tco, Tho - Tci
      {"mixed", "backward", 30, 50},
      {"mixed", "mixed", 30, 30},
  };
  for (const auto &row : rows) {
    unit->hotflowoption = row.hot;
    unit->coldflowoption = row.cold;
    unit->calculateApproaches(false, Value(320.0, "K"), Value(350.0, "K"));
    EXPECT_DOUBLE_EQ(unit->deltaTcoldApproach.value(), row.coldApproach)
        << row.hot << "/" << row.cold;
    EXPECT_DOUBLE_EQ(unit->deltaThotApproach.value(), row.hotApproach)
        << row.hot << "/" << row.cold;
  }
  unit->hotflowoption = "backward";
  unit->coldflowoption = "sideways";
  try {
    unit->calculateApproaches(false, Value(320.0, "K"), Value(350.0, "K"));
    ADD_FAILURE() << "an unknown flow option must be refused";
  } catch (const ErrorBrowsing &e) {
    EXPECT_NE(e.message().find("Object backward not found in model X"),
              std::string::npos)
        << e.message();
  }
  // Warned: an approach of 0 K counts as negative and stays 0; a negative
  // one is reported by its magnitude.
  unit->hotflowoption = "forward";
  unit->coldflowoption = "forward";
  unit->calculateApproaches(true, Value(350.0, "K"), Value(340.0, "K"));
  EXPECT_TRUE(warned("negative deltaTcoldApproach"));
  EXPECT_FALSE(warned("negative deltaThotApproach"));
  EXPECT_DOUBLE_EQ(unit->deltaTcoldApproach.value(), 10.0);
  unit->calculateApproaches(true, Value(350.0, "K"), Value(350.0, "K"));
  EXPECT_EQ(unit->deltaTcoldApproach.value(), 0.0);

  const struct {
    const char *port;
    int side;
  } ports[] = {{"in1", 0}, {"out1", 1}, {"in2", 3}, {"out2", 2}, {"hotin", 2}};
  for (const auto &p : ports)
    EXPECT_EQ(unit->locationFromPort(p.port), p.side) << p.port;
}

// Textbook check (counter-current, constant heat capacities): with
// U = 100 W/(m2*K) and A = 300 m2, UA = 30 kW/K, NTU = UA / C_min = 1 and
// C_r = C_min / C_max = 0.5, so
//   eps = (1 - exp(-NTU (1 - C_r))) / (1 - C_r exp(-NTU (1 - C_r)))
//       = 0.564733401606416,
//   Q = eps C_min (400 K - 300 K) = 1694200.20481925 W,
//   Tho = 400 - Q / C_hot = 343.526659839358 K, Tco = 300 + Q / C_cold
//       = 328.236670080321 K, LMTD = Q / UA = 56.4733401606416 K.
// Co-current: eps = (1 - exp(-NTU (1 + C_r))) / (1 + C_r) = 0.517913226567713,
// Q = 1553739.67970314 W, Tho = 348.208677343229 K, Tco = 325.895661328386 K.
// (python3: the closed forms above; the counter-current duty also by
// scipy.optimize.brentq on Q = UA * LMTD(Q).) The modes "Thot" and "Tcold"
// given those outlet temperatures give back A = 300 m2.
TEST_F(ExchangerRig, ModesAgreeWithTheTextbookExchanger) {
  const struct {
    const char *mode, *hot, *cold;
    double Q, Tho, Tco;
  } rows[] = {
      {"UA", "backward", "forward", 1694200.20481925, 343.526659839358, 328.236670080321},
      {"Thot", "backward", "forward", 1694200.20481925, 343.526659839358, 328.236670080321},
      {"Tcold", "backward", "forward", 1694200.20481925, 343.526659839358, 328.236670080321},
      {"UA", "forward", "forward", 1553739.67970314, 348.208677343229, 325.895661328386},
  };
  for (const auto &row : rows) {
    SetUp();
    unit->option = row.mode;
    unit->hotflowoption = row.hot;
    unit->coldflowoption = row.cold;
    unit->A = Value(std::string(row.mode) == "UA" ? 300.0 : 1.0, "m2");
    unit->hotT = Value(row.Tho, "K");
    unit->coldT = Value(row.Tco, "K");
    unit->go(SolutionMode::sequential, 0);
    for (const std::string &e : unit->errors.value())
      ADD_FAILURE() << row.mode << ": " << e;
    EXPECT_NEAR(unit->dutyhot.value(), row.Q, 1e-6 * row.Q) << row.mode;
    EXPECT_NEAR(hotOut->T.value(), row.Tho, 1e-6) << row.mode;
    EXPECT_NEAR(coldOut->T.value(), row.Tco, 1e-6) << row.mode;
    EXPECT_NEAR(unit->A.value(), 300.0, 1e-5) << row.mode;
    EXPECT_NEAR(unit->MTD.value(), row.Q / 30000.0, 1e-6) << row.mode;
    EXPECT_NEAR(unit->deltaThot.value(), row.Tho - 400.0, 1e-6) << row.mode;
    EXPECT_NEAR(unit->deltaTcold.value(), row.Tco - 300.0, 1e-6) << row.mode;
    EXPECT_NEAR(unit->maxduty.value(), 3e6, 1e-3); // the hot side decides
    EXPECT_GE(unit->NITER_Exchanger.value(), 0);
  }
}

// The textbook exchanger connected the other way round: the colder stream
// (2 kmol/s at 300 K) at in1, the hotter (1 kmol/s at 400 K) at in2. Heat
// flows from in2 to in1, so the duty is the textbook one with its sign
// turned and each outlet the other side's. The largest duty was taken as
// the more negative side's (-6 MW, the colder side heated to 400 K) rather
// than the side that limits (-3 MW), the Newton solution started beyond it
// and the unit failed ("MTD convergence failure;").
TEST_F(ExchangerRig, HotterStreamAtTheColdInletExchangesTheSameHeat) {
  feed(300.0, 400.0, 2.0, 1.0);
  unit->A = Value(300.0, "m2");
  unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : unit->errors.value())
    ADD_FAILURE() << e;
  EXPECT_TRUE(warned("Exchanger: potential hot/cold swap"));
  EXPECT_NEAR(unit->maxduty.value(), -3e6, 1e-3);
  EXPECT_NEAR(unit->dutyhot.value(), -1694200.20481925, 1e-6 * 1694200.20481925);
  EXPECT_NEAR(hotOut->T.value(), 328.236670080321, 1e-6);
  EXPECT_NEAR(coldOut->T.value(), 343.526659839358, 1e-6);
}

// The same exchanger turned round, in the modes that give an outlet
// temperature: the hot side (in1) is heated, so its outlet lies below the
// cold inlet, and the cold side's above the hot inlet. Given the turned
// textbook outlets, both modes give back its duty and area; an outlet given
// beyond the other inlet is clamped 0.1 K inside it. Both modes refused
// every reachable outlet ("lower than minimum allowable temperature"). The
// hot side clamped to 399.9 K is heated by the smaller flow (30 kW/K, 3 MW),
// which the cold side can give: with 60 kW/K it needs more.
TEST_F(ExchangerRig, OutletTemperatureModesWithTheHotterStreamAtTheColdInlet) {
  const struct {
    const char *mode;
    double T;           // the outlet temperature given
    double hotFlow, coldFlow;
    double Tho, Tco, Q; // 0 where only the clamp is checked
    const char *error;
  } rows[] = {
      {"Thot", 328.236670080321, 2.0, 1.0, 328.236670080321, 343.526659839358,
       -1694200.20481925, nullptr},
      {"Tcold", 343.526659839358, 2.0, 1.0, 328.236670080321, 343.526659839358,
       -1694200.20481925, nullptr},
      {"Thot", 401.0, 1.0, 2.0, 399.9, 0.0, 0.0,
       "Specified hot side outlet temperature is higher than maximum allowable temperature to "
       "avoid temperature crossing; hot side temperature will be set to the maximum allowable "
       "value"},
      {"Tcold", 299.0, 2.0, 1.0, 0.0, 300.1, 0.0,
       "Specified cold side outlet temperature is lower than minimum allowable temperature to "
       "avoid temperature crossing; cold side temperature will be set to the minimum allowable "
       "value"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.T));
    SetUp();
    feed(300.0, 400.0, row.hotFlow, row.coldFlow);
    unit->option = row.mode;
    unit->A = Value(1.0, "m2");
    (std::string(row.mode) == "Thot" ? unit->hotT : unit->coldT) = Value(row.T, "K");
    unit->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(warned("Exchanger: potential hot/cold swap"));
    if (row.error) {
      EXPECT_TRUE(failed(row.error));
    } else {
      for (const std::string &e : unit->errors.value())
        ADD_FAILURE() << e;
      EXPECT_NEAR(unit->dutyhot.value(), row.Q, 1e-6 * std::fabs(row.Q));
      EXPECT_NEAR(unit->A.value(), 300.0, 1e-5);
    }
    if (row.Tho != 0.0) {
      EXPECT_NEAR(hotOut->T.value(), row.Tho, 1e-6);
    }
    if (row.Tco != 0.0) {
      EXPECT_NEAR(coldOut->T.value(), row.Tco, 1e-6);
    }
  }
}

// A stop of the unit's Newton solution that leaves residuals above the
// flash's landing tolerance is no solution: the unit starts again and
// lands on the textbook exchanger. Here its residual tolerance is loosened
// to 1e-2 so that its solver stops short; the unit used to keep that stop
// as converged.
TEST_F(ExchangerRig, AStopShortOfTheLandingToleranceIsNoSolution) {
  unit->A = Value(300.0, "m2");
  unit->newtonOptions().tolf = 1e-2;
  unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : unit->errors.value())
    ADD_FAILURE() << e;
  EXPECT_NEAR(hotOut->T.value(), 343.526659839358, 1e-6);
  EXPECT_NEAR(coldOut->T.value(), 328.236670080321, 1e-6);
  EXPECT_LE(unit->solver().largestResidual(), 1e-7);
}

// Without iterations the solve fails at its start, the duty 0.9 * 3 MW.
// The outlets were left at their start temperatures, 390 K and 310 K, which
// give 300 kW and take 600 kW; given a cold outlet temperature they now
// hold the kept duty: 400 K - 2.7 MW / (30 kW/K) = 310 K and 300 K + 2.7 MW
// / (60 kW/K) = 345 K. Rated by its area the kept duty hung on the start;
// it is now the area's own, by effectiveness-NTU for counter-current flow
// (UA 1000 W/K, NTU 1/30, Cr 0.5): 97558.7723956 W, the outlets at
// 396.748040920 K and 301.625979540 K. That duty, found by its search, is
// the rating's answer: no failure is filed for it.
TEST_F(ExchangerRig, FirstCalculationStartsFromTheTenPerCentEstimates) {
  const struct {
    const char *mode;
    double hotT, coldT, duty;
    bool failure;
  } rows[] = {
      {"Tcold", 310.0, 345.0, 0.9 * 3e6, true},
      {"UA", 396.748040920145, 301.625979539927, 97558.7723956473, false},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.mode);
    SetUp();
    unit->option = row.mode;
    unit->coldT = Value(330.0, "K");
    unit->newtonOptions().maxIterations = 0; // leaves the unit at its start point
    unit->go(SolutionMode::sequential, 0);
    EXPECT_NEAR(hotOut->T.value(), row.hotT, 1e-9);
    EXPECT_NEAR(coldOut->T.value(), row.coldT, 1e-9);
    EXPECT_NEAR(unit->dutyhot.value(), row.duty, 1e-3);
    EXPECT_EQ(failed("MTD convergence failure;"), row.failure);
  }
}

// Rated by a large area the exchanger closes an approach: counter-current
// the hot side leaves at the cold inlet's 300 K, 3 MW = 30 kW/K * 100 K;
// co-current both leave at (30 * 400 + 60 * 300) / 90 = 333.333 K, 2 MW.
// At 1e4 m2 counter-current (NTU 33.3, Cr 0.5) effectiveness-NTU gives
// 2999999.91333377 W (python3, the closed form in doubles). Newton's method
// could not settle there and filed "MTD convergence failure;" (and
// "exceeded maximum iterations limit", "singular matrix, type 1") on the
// right duty. No area takes no duty. A negative coefficient has no duty at
// all: that stays a failure (it converged beyond the inlets and was kept
// at no duty without an error).
TEST_F(ExchangerRig, ALargeAreaClosesAnApproachWithoutAFailure) {
  const struct {
    bool counter;
    double U, area, duty;
    bool failure;
  } rows[] = {
      {true, 100.0, 1e4, 2999999.91333377, false}, {true, 100.0, 1e5, 3e6, false},
      {false, 100.0, 1e4, 2e6, false},             {false, 100.0, 1e5, 2e6, false},
      {true, 100.0, 0.0, 0.0, false},              {false, 100.0, 0.0, 0.0, false},
      {true, -1.0, 300.0, 0.0, true},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.area) +
                 (row.counter ? " m2 counter-current" : " m2 co-current"));
    SetUp();
    if (!row.counter)
      unit->coldflowoption = "backward";
    unit->U = Value(row.U, "W/(m2*K)");
    unit->A = Value(row.area, "m2");
    for (const char *calculation : {"first", "next"}) {
      SCOPED_TRACE(calculation);
      unit->go(SolutionMode::sequential, 0);
      EXPECT_NEAR(unit->dutyhot.value(), row.duty, 1e-3);
      EXPECT_NEAR(hotOut->T.value(), 400.0 - row.duty / 30000.0, 1e-6);
      EXPECT_NEAR(coldOut->T.value(), 300.0 + row.duty / 60000.0, 1e-6);
      EXPECT_EQ(unit->A.value(), row.area);
      if (row.failure)
        EXPECT_EQ(unit->errors.value(), std::vector<std::string>{"MTD convergence failure;"});
      else
        EXPECT_TRUE(unit->errors.value().empty()) << testing::PrintToString(unit->errors.value());
    }
  }
}

// The calculation is clamped; the specification stays the user's. The
// cold side clamped to 399.9 K is the smaller flow (30 kW/K, 3 MW), which
// the hot side can give.
TEST_F(ExchangerRig, SpecifiedOutletTemperaturesAreClampedInsideTheInlets) {
  unit->option = "Thot";
  unit->hotT = Value(299.0, "K");
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(failed("Specified hot side outlet temperature is lower than minimum allowable "
                     "temperature to avoid temperature crossing; hot side temperature will be "
                     "set to the minimum allowable value"));
  EXPECT_NEAR(hotOut->T.value(), 300.1, 1e-6);
  EXPECT_EQ(unit->hotT.value(), 299.0);

  SetUp();
  feed(400.0, 300.0, 2.0, 1.0);
  unit->option = "Tcold";
  unit->coldT = Value(401.0, "K");
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(failed("Specified cold side outlet temperature is higher than maximum allowable "
                     "temperature to avoid temperature crossing; cold side temperature will be "
                     "set to the maximum allowable value"));
  EXPECT_NEAR(coldOut->T.value(), 399.9, 1e-6);
  EXPECT_EQ(unit->coldT.value(), 401.0);
}

// A clamp in one calculation (a flowsheet's early pass, its cold inlet at
// 350 K) used to overwrite the specified 340 K with 350.1 K for good: the
// next calculation, its cold inlet back at 300 K, cooled the hot side to
// 350.1 K without an error. Now it reaches 340 K: duty 30 kW/K * 60 K.
TEST_F(ExchangerRig, AClampedOutletTemperatureIsNotKeptAsTheSpecification) {
  unit->option = "Thot";
  unit->hotT = Value(340.0, "K");
  feed(400.0, 350.0, 1.0, 2.0);
  unit->go(SolutionMode::sequential, 0);
  EXPECT_NEAR(hotOut->T.value(), 350.1, 1e-6);
  EXPECT_FALSE(unit->errors.value().empty());
  feed(400.0, 300.0, 1.0, 2.0);
  unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : unit->errors.value())
    ADD_FAILURE() << e;
  EXPECT_NEAR(hotOut->T.value(), 340.0, 1e-6);
  EXPECT_NEAR(unit->dutyhot.value(), 1.8e6, 1e-3);
}

// An outlet temperature that only a temperature cross reaches: the cold
// side (60 kW/K) heated from 300 to 380 K takes 4800 kW, while the hot side
// (30 kW/K) gives at most 3000 kW, cooled to 300 K; mirrored, the hot side
// (now 60 kW/K) cooled to 320 K gives 4800 kW to a cold side (30 kW/K) that
// takes at most 3000 kW. The solution held the other outlet far beyond the
// cold inlet (240 K) and only warned of the negative approach. It then
// converged there with the error, its area 2.16e20 m2 over a mean
// difference of 2^-52 K; it is now held as a failed solve is: the outlets
// hold the 3000 kW both sides deliver (300 K and 350 K; 350 K and 400 K),
// whose closed approach no finite area reaches, so the area stays as
// given. Turned round (the hotter stream, 30 kW/K at 400 K, at the cold
// inlet), 410 K for its outlet took 300 kW from the colder side (60 kW/K
// at 300 K, left at 295 K) with an area of -27.9 m2; now no duty and no
// area.
TEST_F(ExchangerRig, OutletTemperatureBeyondTheOtherSidesDutyIsAnError) {
  const struct {
    const char *mode;
    double Thot, Tcold, hotFlow, coldFlow, T;
    const char *error;
    double duty, Tho, Tco;
  } rows[] = {
      {"Tcold", 400.0, 300.0, 1.0, 2.0, 380.0,
       "Specified cold side outlet temperature needs more duty than the hot side can give "
       "without temperature crossing",
       3e6, 300.0, 350.0},
      {"Thot", 400.0, 300.0, 2.0, 1.0, 320.0,
       "Specified hot side outlet temperature needs more duty than the cold side can take "
       "without temperature crossing",
       3e6, 350.0, 400.0},
      {"Tcold", 300.0, 400.0, 2.0, 1.0, 410.0,
       "Specified cold side outlet temperature needs heat to flow from the colder side to the "
       "hotter: with no duty the cold side leaves at 400 K, its reactions included",
       0.0, 300.0, 400.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.mode) + " " + std::to_string(row.T));
    SetUp();
    feed(row.Thot, row.Tcold, row.hotFlow, row.coldFlow);
    unit->option = row.mode;
    (std::string(row.mode) == "Thot" ? unit->hotT : unit->coldT) = Value(row.T, "K");
    const double given = unit->A.value();
    unit->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(failed(row.error)) << row.mode;
    EXPECT_NEAR(unit->dutyhot.value(), row.duty, 1e-3);
    EXPECT_NEAR(hotOut->T.value(), row.Tho, 1e-6);
    EXPECT_NEAR(coldOut->T.value(), row.Tco, 1e-6);
    EXPECT_EQ(unit->A.value(), row.duty == 0.0 ? 0.0 : given);
    // A flowsheet's evaluation of the unit's residuals keeps the reason.
    unit->go(SolutionMode::onePass, 0);
    EXPECT_TRUE(failed(row.error)) << row.mode << " in a flowsheet's evaluation";
  }
  // Reachable ones stay clean: 3000 kW heat the cold side to 350 K.
  SetUp();
  unit->option = "Tcold";
  unit->coldT = Value(349.0, "K");
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(unit->errors.value().empty()) << unit->errors.value().front();
  unit->go(SolutionMode::onePass, 0);
  EXPECT_TRUE(unit->errors.value().empty()) << unit->errors.value().front();
}

// Heat lost to the surroundings leaves the stream enthalpies unbalanced by
// exactly heat_losses, which the unit reports as its own energy term: the
// balance check files nothing.
TEST_F(ExchangerRig, HeatLossesBalanceAndPressureDropsClip) {
  feed(400.0, 300.0, 1.0, 2.0, 2e5);
  unit->A = Value(300.0, "m2");
  unit->eta = Value(0.95);
  unit->coldoption = "D";
  unit->deltaPcold = Value(3e5, "Pa");
  unit->hotoption = "P";
  unit->hotP = Value(0.8e5, "Pa");
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(unit->errors.value().empty()) << unit->errors.value().front();
  const double duty = unit->dutyhot.value();
  EXPECT_NEAR(unit->dutycold.value(), 0.95 * duty, 1e-9 * duty);
  EXPECT_NEAR(unit->heat_losses.value(), 0.05 * duty, 1e-9 * duty);
  EXPECT_NEAR(unit->energyBalance().value(), 0.05 * duty, 1e-9 * duty);
  // 2 bar in, 3 bar asked for, at most beta = 0.9 of the inlet pressure.
  EXPECT_NEAR(coldOut->P.value(), 0.2e5, 1e-6);
  EXPECT_TRUE(warned("DeltaP clipped"));
  EXPECT_NEAR(hotOut->P.value(), 0.8e5, 1e-6);
  EXPECT_NEAR(unit->deltaPhot.value(), 0.2e5, 1e-6);
  // The cold side takes 95 % of the heat.
  EXPECT_NEAR((coldOut->T.value() - 300.0) * 60000.0, 0.95 * duty, 1e-6 * duty);
  unit->checkBalance();
  EXPECT_FALSE(warned("energy flow unbalance"));
  EXPECT_FALSE(failed("energy flow unbalance"));
}

TEST_F(ExchangerRig, IsothermalOrFlowlessSidesAreBypassed) {
  const struct {
    double Thot, Tcold, hotFlow, coldFlow;
    const char *warning;
  } rows[] = {
      {350.0, 350.0, 1.0, 2.0, "Exchanger: hot cold isothermal, bypassing block"},
      {400.0, 300.0, 1.0, 0.0, "Exchanger: no flow on one side, bypassing block"},
      {400.0, 300.0, 0.0, 2.0, "Exchanger: no flow on one side, bypassing block"},
  };
  for (const auto &row : rows) {
    SetUp();
    feed(row.Thot, row.Tcold, row.hotFlow, row.coldFlow);
    unit->dutyhot = Value(123.0, "W");
    ASSERT_NO_THROW(unit->go(SolutionMode::sequential, 0)) << row.warning;
    EXPECT_TRUE(warned(row.warning)) << row.warning;
    EXPECT_TRUE(unit->errors.value().empty()) << row.warning;
    EXPECT_EQ(unit->dutyhot.value(), 123.0);
    EXPECT_EQ(hotOut->T.value(), row.Thot);
    EXPECT_EQ(coldOut->T.value(), row.Tcold);
    EXPECT_EQ(unit->nCalculations.value(), 1);
  }
}

TEST_F(ExchangerRig, NewExchangerIsCounterCurrentUaWithoutReactions) {
  EXPECT_EQ(unit->type(), "Exchanger");
  EXPECT_EQ(unit->nReactions.value(), 0);
  EXPECT_EQ(unit->option.value(), "UA");
  EXPECT_EQ(unit->hotflowoption.value(), "backward");
  EXPECT_EQ(unit->coldflowoption.value(), "forward");
  EXPECT_EQ(unit->MTDoption.value(), "LMTD");
  EXPECT_EQ(unit->U.value(), 100.0);
  EXPECT_EQ(unit->A.value(), 10.0);
  EXPECT_EQ(unit->maxduty.value(), 100000.0);
  std::string port = "coldout";
  unit->translate(port);
  EXPECT_EQ(port, "out2");
}

// A steam condenser: steam at 460 K and 1 MPa (0.01 kmol/s) against water
// at 300 K and 3 bar (0.1 kmol/s), U = 500 W/(m2 K), counter-current LMTD,
// from the unit's own start. Up to about 6 m2 the steam condenses in part
// and leaves as wet steam at Tsat(1 MPa) = 453.0280078816742 K
// (IapwsSaturationReference.py, mpmath at 40 digits); at 10 m2 it leaves
// subcooled. Newton's method from the ten-per-cent estimates (a hot outlet
// at 444 K, liquid) did not reach the wet outlets at 0.5 and 5 m2:
// "MTD convergence failure;". Checked by identities: each side's enthalpy
// balance, duty = U A LMTD of the end differences. With Peng-Robinson
// water the unit's Newton solution left the wet outlet 1e-4 K below its
// saturation temperature (a one-component flash residual has a double root
// there), which a flowsheet's test takes for a supersaturated vapour ("the
// feed splits into two liquids"); the unit now starts again from the
// searched duty, where the outlet lands on its saturation. Peng-Robinson and
// SRK steam on 1 m2 converged 9e-5 K above their saturation, the steam's
// enthalpy balance 1.6e-6 (Peng-Robinson) and 1.4e-6 (SRK) of the duty
// off: the solve holds an outlet's enthalpy only to the flash's landing
// tolerance. Each side now balances the duty to 1e-9.
class SteamCondenser : public ComponentsFixture {
protected:
  void SetUp() override { useCriticalWater(); }
  const VerbosityScope quiet_{0};
  // The steam and the water of the condenser, with the steam at in1 (the
  // hot inlet) or, turned round, at in2.
  struct Condenser {
    std::unique_ptr<Exchanger> unit;
    std::unique_ptr<Stream> steamIn, waterIn, steamOut, waterOut;
  };
  Condenser condenser(const char *type, double area, bool steamAtIn1) {
    Condenser c{makeUnit<Exchanger>("Exchanger", Defaults("X", "condenser")),
                makeStream(type, "SI"), makeStream(type, "WI"), makeStream(type, "SO"),
                makeStream(type, "WO")};
    c.unit->setVerbosity(-10);
    setFeed(*c.steamIn, {1.0}, 460.0, 1e6, 0.01);
    setFeed(*c.waterIn, {1.0}, 300.0, 3e5, 0.1);
    flash(*c.steamIn);
    flash(*c.waterIn);
    c.unit->attach(steamAtIn1 ? c.steamIn.get() : c.waterIn.get(), "in1");
    c.unit->attach(steamAtIn1 ? c.waterIn.get() : c.steamIn.get(), "in2");
    c.unit->attach(steamAtIn1 ? c.steamOut.get() : c.waterOut.get(), "out1");
    c.unit->attach(steamAtIn1 ? c.waterOut.get() : c.steamOut.get(), "out2");
    c.unit->U = Value(500.0, "W/(m2*K)");
    c.unit->A = Value(area, "m2");
    return c;
  }
};

TEST_F(SteamCondenser, CondensesFromTheUnitsOwnStart) {
  const struct {
    const char *type;
    double area;
    bool wet;
  } rows[] = {
      {"StreamIapwsLiquidVapor", 0.5, true},
      {"StreamIapwsLiquidVapor", 5.0, true},
      {"StreamIapwsLiquidVapor", 10.0, false},
      {"StreamPengRobinsonLiquidVapor", 1.0, true},
      {"StreamPengRobinsonLiquidVapor", 3.0, true},
      {"StreamKwongRedlichSoaveLiquidVapor", 1.0, true},
  };
  for (const auto &row : rows) {
    const std::string what = std::string(row.type) + " " + std::to_string(row.area) + " m2";
    const Condenser c = condenser(row.type, row.area, true);
    Exchanger *unit = c.unit.get();
    Stream *hotIn = c.steamIn.get(), *coldIn = c.waterIn.get();
    Stream *hotOut = c.steamOut.get(), *coldOut = c.waterOut.get();
    unit->go(SolutionMode::sequential, 0);
    for (const std::string &e : unit->errors.value())
      ADD_FAILURE() << what << ": " << e;
    const double duty = unit->dutyhot.value();
    EXPECT_NEAR(0.01 * (props(*hotIn).H.value() - props(*hotOut).H.value()), duty, 1e-9 * duty)
        << what;
    EXPECT_NEAR(0.1 * (props(*coldOut).H.value() - props(*coldIn).H.value()), duty, 1e-9 * duty)
        << what;
    const double dT1 = 460.0 - coldOut->T.value(), dT2 = hotOut->T.value() - 300.0;
    EXPECT_NEAR(500.0 * row.area * (dT1 - dT2) / std::log(dT1 / dT2), duty, 1e-7 * duty) << what;
    // The wet outlet is no second liquid, as a flowsheet tests its streams.
    EXPECT_EQ(hotOut->checkHeldState(), 0) << what;
    if (!row.wet) {
      EXPECT_LT(hotOut->T.value(), 453.0) << what;
    } else if (std::string(row.type) == "StreamIapwsLiquidVapor") {
      EXPECT_NEAR(hotOut->T.value(), 453.0280078816742, 1e-6) << what;
    }
  }
}

// The condenser connected the other way round, the steam at in2 and the
// water at in1, with 5 m2: the steam condenses in part, the water leaves at
// 344.29745 K and the duty is -333741.83 W (python3-iapws IAPWS95: scipy
// brentq on the water's enthalpy rise = U A LMTD(460 K - Tout, Tsat(1 MPa)
// - 300 K)). The duty search, which only looked for positive duties,
// missed it and the unit failed ("exceeded maximum iterations limit",
// the water leaving at 477 K, above the steam's inlet).
TEST_F(SteamCondenser, CondensesWithTheSteamAtTheColdInlet) {
  const Condenser c = condenser("StreamIapwsLiquidVapor", 5.0, false);
  c.unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : c.unit->errors.value())
    ADD_FAILURE() << e;
  EXPECT_NEAR(c.unit->dutyhot.value(), -333741.83, 0.01);
  EXPECT_NEAR(c.waterOut->T.value(), 344.29745, 1e-5);
  EXPECT_NEAR(c.steamOut->T.value(), 453.0280078816742, 1e-6);
}

// A side given its own saturation temperature as its outlet's: every duty
// from its saturated vapour's to its saturated liquid's meets it. The steam
// (0.01 kmol/s from 460 K) given Tsat(1 MPa) = 453.0280078816742 K as Thot,
// or, turned round (the steam at in2), as Tcold: 3310.78658 W to
// 366245.211 W; 0.005 kmol/s of the water (from 300 K) given Tsat(3 bar) =
// 406.67242064976 K as Tcold: 40407.2433 W to 235283.437 W (python3-iapws
// IAPWS95: flow * 18.015268 kg/kmol * the enthalpy change to h'' and h').
// Each took the least without an error, the first with only the warning
// "converged to a local minimum". The error names the ambiguity and its
// range; the least duty is kept, the side leaving saturated.
TEST_F(SteamCondenser, ItsSaturationTemperatureAsTheOutletsIsAnAmbiguousSpecification) {
  const struct {
    bool steamAtIn1;
    const char *mode, *side;
    double waterFlow, T;
    const char *range;
    double duty, fraction;
  } rows[] = {
      {true, "Thot", "hot", 0.1, 453.0280078816742,
       "from 3310.79 W to 366245 W meets it; the least, 3310.79 W", 3310.78658, 1.0},
      {false, "Tcold", "cold", 0.1, 453.0280078816742,
       "from -366245 W to -3310.79 W meets it; the least, -3310.79 W", -3310.78658, 1.0},
      {true, "Tcold", "cold", 0.005, 406.67242064976,
       "from 40407.2 W to 235283 W meets it; the least, 40407.2 W", 40407.2433, 0.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.T) + " " + row.mode);
    const Condenser c = condenser("StreamIapwsLiquidVapor", 5.0, row.steamAtIn1);
    setFeed(*c.waterIn, {1.0}, 300.0, 3e5, row.waterFlow);
    flash(*c.waterIn);
    c.unit->option = row.mode;
    (std::string(row.mode) == "Thot" ? c.unit->hotT : c.unit->coldT) = Value(row.T, "K");
    c.unit->go(SolutionMode::sequential, 0);
    const std::string side = row.side;
    EXPECT_EQ(c.unit->errors.value(),
              std::vector<std::string>{"Specified " + side + " side outlet temperature is the " +
                                       side +
                                       " side's saturation temperature at its outlet pressure: "
                                       "every duty " +
                                       row.range + ", is taken"});
    EXPECT_NEAR(c.unit->dutyhot.value(), row.duty, 0.01);
    Stream &saturated = row.waterFlow < 0.1 ? *c.waterOut : *c.steamOut;
    EXPECT_NEAR(saturated.T.value(), row.T, 1e-6);
    EXPECT_NEAR(saturated.Q("Vphase.fraction").value(), row.fraction, 1e-9);
    // Its area transfers the duty (it was +-inf: the mean difference was
    // never taken of these outlets).
    Stream &hotIn = row.steamAtIn1 ? *c.steamIn : *c.waterIn;
    Stream &coldIn = row.steamAtIn1 ? *c.waterIn : *c.steamIn;
    Stream &hotOut = row.steamAtIn1 ? *c.steamOut : *c.waterOut;
    Stream &coldOut = row.steamAtIn1 ? *c.waterOut : *c.steamOut;
    const double dT1 = hotIn.T.value() - coldOut.T.value();
    const double dT2 = hotOut.T.value() - coldIn.T.value();
    EXPECT_NEAR(500.0 * c.unit->A.value() * (dT1 - dT2) / std::log(dT1 / dT2), row.duty, 0.01);
    // Neither outlet lies beyond the other side's inlet.
    EXPECT_LE(c.steamOut->T.value(), 460.0);
    EXPECT_GE(c.steamOut->T.value(), 300.0);
    EXPECT_LE(c.waterOut->T.value(), 460.0);
  }
}

// A cold outlet temperature that needs more duty than the steam can give:
// cooled to the water's 300 K the steam gives 483170.249 W, while the water
// (0.1 kmol/s) takes 604196.232 W to reach 380 K, 718625.421 W to 395 K,
// 756915.199 W to 400 K, 808144.867 W to Tsat(3 bar) = 406.67242064976 K
// as saturated liquid, and more to 420 K and 450 K as vapour. The failed
// solve kept its last iterate: the steam at 242.67 K, below the water's
// inlet (duty 1.83676e+06 W), or at 1434.77 K, above its own; for 380 K to
// 400 K a duty of 434 kW with the steam at 444.0 K, which gives 373380 W,
// and the water at the temperature asked for. Its outlets now hold the most
// the steam gives: the steam at the water's 300 K, the water at 364.058637268 K
// (python3-iapws IAPWS95: flow * 18.015268 kg/kmol * the enthalpy change,
// the water's outlet by its (P, h) at that duty). Both sides' enthalpies
// give the duty.
TEST_F(SteamCondenser, AnUnreachableColdOutletLeavesNoOutletBeyondTheOtherInlet) {
  for (const double T : {380.0, 395.0, 400.0, 406.67242064976, 420.0, 450.0}) {
    SCOPED_TRACE(T);
    const Condenser c = condenser("StreamIapwsLiquidVapor", 5.0, true);
    c.unit->option = "Tcold";
    c.unit->coldT = Value(T, "K");
    c.unit->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(has(c.unit->errors, "Specified cold side outlet temperature needs more duty "
                                    "than the hot side can give without temperature crossing"))
        << testing::PrintToString(c.unit->errors.value());
    const double duty = c.unit->dutyhot.value();
    EXPECT_NEAR(duty, 483170.249, 0.01);
    EXPECT_NEAR(c.steamOut->T.value(), 300.0, 1e-6);
    EXPECT_NEAR(c.waterOut->T.value(), 364.058637268, 1e-6);
    EXPECT_NEAR(0.01 * (props(*c.steamIn).H.value() - props(*c.steamOut).H.value()), duty,
                1e-7 * duty);
    EXPECT_NEAR(0.1 * (props(*c.waterOut).H.value() - props(*c.waterIn).H.value()), duty,
                1e-7 * duty);
    EXPECT_EQ(c.unit->coldT.value(), T);
  }
}

// An outlet temperature no duty reaches: steam 0.02 kmol/s at 480 K and
// 1.5 MPa cooled to the water's 290 K gives 988378.297119 W, which heats
// the water (0.15 kmol/s, 2 bar) to 377.283133476 K (python3-iapws IAPWS95:
// flow * 18.015268 kg/kmol * the enthalpy change, the water's outlet by its
// (P, h)). The closed approach at the steam's outlet needs an unbounded
// area: by that approach's rounding the area was 435 m2 on the first
// calculation and 8.9e18 m2 on the next (-8.9e18 m2 turned round). The
// given 3 m2 now stays, and an error says why.
TEST_F(SteamCondenser, AClosedApproachLeavesTheAreaAsGiven) {
  const struct {
    bool steamAtIn1;
    const char *mode;
    double T, duty;
    const char *error;
  } rows[] = {
      {true, "Tcold", 390.0, 988378.297119,
       "The duty of 988378 W closes a temperature approach, which no finite area reaches: the "
       "area is left at 3 m2"},
      {false, "Thot", 385.0, -988378.297119,
       "The duty of -988378 W closes a temperature approach, which no finite area reaches: the "
       "area is left at 3 m2"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.mode);
    const Condenser c = condenser("StreamIapwsLiquidVapor", 3.0, row.steamAtIn1);
    setFeed(*c.steamIn, {1.0}, 480.0, 1.5e6, 0.02);
    setFeed(*c.waterIn, {1.0}, 290.0, 2e5, 0.15);
    flash(*c.steamIn);
    flash(*c.waterIn);
    c.unit->option = row.mode;
    (std::string(row.mode) == "Thot" ? c.unit->hotT : c.unit->coldT) = Value(row.T, "K");
    for (const char *calculation : {"first", "next"}) {
      SCOPED_TRACE(calculation);
      c.unit->go(SolutionMode::sequential, 0);
      EXPECT_NEAR(c.unit->dutyhot.value(), row.duty, 0.01);
      EXPECT_NEAR(c.steamOut->T.value(), 290.0, 1e-6);
      EXPECT_NEAR(c.waterOut->T.value(), 377.283133476, 1e-6);
      EXPECT_EQ(c.unit->A.value(), 3.0);
      EXPECT_TRUE(has(c.unit->errors, row.error)) << testing::PrintToString(c.unit->errors.value());
    }
  }
}

// Turned round (the steam at in2) with no duty, as a flowsheet's solution
// may evaluate it: 0 W over its negative mean temperature difference gave
// an area of -0 m2.
TEST_F(SteamCondenser, TurnedRoundWithoutDutyItNeedsNoArea) {
  const Condenser c = condenser("StreamIapwsLiquidVapor", 5.0, false);
  c.unit->option = "Thot";
  c.unit->hotT = Value(344.29745, "K");
  c.unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(c.unit->errors.value().empty()) << testing::PrintToString(c.unit->errors.value());
  c.unit->dutyhot = Value(0.0, "W");
  c.unit->go(SolutionMode::onePass, 0);
  EXPECT_EQ(c.unit->A.value(), 0.0);
  EXPECT_FALSE(std::signbit(c.unit->A.value()));
}

// Rated by its area (U A), the condenser's duty lies between none and the
// most both sides deliver, 483170.249 W (the steam cooled to the water's
// 300 K). Given 3e4 m2 the failed solve kept its last iterate, which hangs
// on the start the calculation before leaves: 483170 W, then 439313 W and
// 480233 W (1e3 m2: 483170 W, 472845 W, 475156 W). The area's own duty is
// stored, the same on every calculation. References by python3-iapws
// IAPWS95 (scipy brentq on duty = U A LMTD, the outlets by their (P, h) at
// the duty): 20 m2 takes 469740.135 W, the steam leaving at 317.846081 K
// and the water at 362.285693 K; 100 m2 483166.726 W, 300.004681 K and
// 364.058172 K; from about 200 m2 on the duty is the most within 1e-9 of
// it, the steam's outlet closing its approach, the water leaving at
// 364.058637 K. Co-current a large area brings both outlets to one
// temperature, 358.2595698 K at 439261.221 W (the same enthalpies, brentq
// on the two sides' duties at one temperature, each density solved from
// its pressure). Turned round (the steam at in2) the duty turns negative.
// No area takes no duty. Those that close an approach (1e3 m2 and up)
// stored the right duty with "MTD convergence failure;", from 3e4 m2 also
// "exceeded maximum iterations limit"; no area filed both: they converge.
// Counter-current from 1e3 m2 the residual at the most (or 1e-9 short of
// it) already gives the duty, without a Newton iteration: 3e4 m2 ran two
// solves of 500 iterations, some 4 s, before the search gave it.
TEST_F(SteamCondenser, ItsAreaRatesTheSameDutyWithinWhatBothSidesDeliver) {
  const struct {
    bool steamAtIn1, counter;
    double area, duty, steamT, waterT;
  } rows[] = {
      {true, true, 20.0, 469740.135, 317.846081, 362.285693},
      {true, true, 100.0, 483166.726, 300.004681, 364.058172},
      {true, true, 1e3, 483170.249, 300.0, 364.058637},
      {true, true, 3e4, 483170.249, 300.0, 364.058637},
      {false, true, 3e4, -483170.249, 300.0, 364.058637},
      {true, false, 3e4, 439261.221, 358.2595698, 358.2595698},
      {false, false, 1e5, -439261.221, 358.2595698, 358.2595698},
      {true, true, 0.0, 0.0, 460.0, 300.0},
      {false, false, 0.0, 0.0, 460.0, 300.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.area) + (row.steamAtIn1 ? " m2" : " m2 turned round") +
                 (row.counter ? "" : " co-current"));
    const Condenser c = condenser("StreamIapwsLiquidVapor", row.area, row.steamAtIn1);
    if (!row.counter)
      c.unit->hotflowoption = "forward";
    double first = 0.0;
    for (const char *calculation : {"first", "next"}) {
      SCOPED_TRACE(calculation);
      c.unit->go(SolutionMode::sequential, 0);
      EXPECT_TRUE(c.unit->errors.value().empty())
          << testing::PrintToString(c.unit->errors.value());
      const double duty = c.unit->dutyhot.value();
      EXPECT_NEAR(duty, row.duty, 1e-3);
      EXPECT_LE(std::fabs(duty), std::fabs(c.unit->maxduty.value()) + 1e-3);
      EXPECT_NEAR(c.steamOut->T.value(), row.steamT, 1e-5);
      EXPECT_NEAR(c.waterOut->T.value(), row.waterT, 1e-5);
      EXPECT_NEAR(0.01 * (props(*c.steamIn).H.value() - props(*c.steamOut).H.value()),
                  std::fabs(duty), 1e-7 * std::fabs(duty) + 1e-6);
      EXPECT_NEAR(0.1 * (props(*c.waterOut).H.value() - props(*c.waterIn).H.value()),
                  std::fabs(duty), 1e-7 * std::fabs(duty) + 1e-6);
      EXPECT_EQ(c.unit->A.value(), row.area);
      if (row.counter && row.area >= 1e3) {
        EXPECT_EQ(c.unit->NITER_Exchanger.value(), 0);
      }
      if (calculation == std::string("first"))
        first = duty;
      else
        EXPECT_NEAR(duty, first, 1e-12 * std::fabs(first));
    }
  }
}

// The same condenser with Peng-Robinson, Soave-Redlich-Kwong and ideal
// water, each of whose own enthalpies set the duties: 3e4 m2 counter-current
// take the most both sides deliver, the steam leaving at the water's 300 K;
// co-current both outlets leave at one temperature; no area takes no duty.
// Checked by identities (the limit, one outlet temperature, each side's
// enthalpy balance), without an error. Those that close an approach failed
// with "MTD convergence failure;" (and "exceeded maximum iterations limit"
// counter-current), as Peng-Robinson did with no area. Counter-current they
// now take no Newton iteration (they ran 500).
TEST_F(SteamCondenser, ALargeAreaClosesAnApproachWithEveryModel) {
  const char *const types[] = {"StreamPengRobinsonLiquidVapor",
                               "StreamKwongRedlichSoaveLiquidVapor", "StreamIdealLiquidVapor"};
  const struct {
    bool steamAtIn1, counter;
    double area;
  } rows[] = {{true, true, 3e4}, {false, true, 3e4}, {true, false, 3e4}, {true, true, 0.0}};
  for (const char *type : types)
    for (const auto &row : rows) {
      SCOPED_TRACE(std::string(type) + " " + std::to_string(row.area) +
                   (row.steamAtIn1 ? " m2" : " m2 turned round") +
                   (row.counter ? "" : " co-current"));
      const Condenser c = condenser(type, row.area, row.steamAtIn1);
      if (!row.counter)
        c.unit->hotflowoption = "forward";
      c.unit->go(SolutionMode::sequential, 0);
      EXPECT_TRUE(c.unit->errors.value().empty())
          << testing::PrintToString(c.unit->errors.value());
      const double duty = std::fabs(c.unit->dutyhot.value());
      EXPECT_NEAR(0.01 * (props(*c.steamIn).H.value() - props(*c.steamOut).H.value()), duty,
                  1e-7 * duty + 1e-6);
      EXPECT_NEAR(0.1 * (props(*c.waterOut).H.value() - props(*c.waterIn).H.value()), duty,
                  1e-7 * duty + 1e-6);
      if (row.area == 0.0) {
        EXPECT_EQ(duty, 0.0);
      } else if (row.counter) {
        EXPECT_EQ(c.unit->NITER_Exchanger.value(), 0);
        EXPECT_NEAR(duty, std::fabs(c.unit->maxduty.value()), 1e-9 * duty);
        EXPECT_NEAR(c.steamOut->T.value(), 300.0, 1e-6);
      } else {
        EXPECT_LT(duty, std::fabs(c.unit->maxduty.value()));
        EXPECT_NEAR(c.steamOut->T.value(), c.waterOut->T.value(), 1e-6);
      }
    }
}

// A side given its own inlet temperature as its outlet's is met with no
// duty: no duty and no area, and no error, on every calculation. The
// steam flashed at its own enthalpy lands 2.6e-8 K below 460 K: given
// 460 K it was taken for heat against its flow, with a convergence failure;
// the water given its 300 K took 7.4e-9 W and 9.3e-14 m2 (turned round
// 1.1e-8 W and -1.3e-13 m2).
TEST_F(SteamCondenser, ItsOwnInletTemperatureAsTheOutletsTakesNoDuty) {
  const struct {
    bool steamAtIn1;
    const char *mode;
    double T;
  } rows[] = {
      {true, "Thot", 460.0},
      {false, "Tcold", 460.0},
      {true, "Tcold", 300.0},
      {false, "Thot", 300.0},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.mode) + (row.steamAtIn1 ? "" : " turned round"));
    const Condenser c = condenser("StreamIapwsLiquidVapor", 5.0, row.steamAtIn1);
    c.unit->option = row.mode;
    (std::string(row.mode) == "Thot" ? c.unit->hotT : c.unit->coldT) = Value(row.T, "K");
    for (const char *calculation : {"first", "next"}) {
      SCOPED_TRACE(calculation);
      c.unit->go(SolutionMode::sequential, 0);
      EXPECT_TRUE(c.unit->errors.value().empty())
          << testing::PrintToString(c.unit->errors.value());
      EXPECT_EQ(c.unit->dutyhot.value(), 0.0);
      EXPECT_EQ(c.unit->A.value(), 0.0);
      EXPECT_FALSE(std::signbit(c.unit->A.value()));
      EXPECT_NEAR(c.steamOut->T.value(), 460.0, 1e-6);
      EXPECT_NEAR(c.waterOut->T.value(), 300.0, 1e-6);
    }
  }
}

} // namespace

// Reactions on the hot side (no side given): carbon monoxide burnt at a
// fixed conversion, then the water-gas shift brought to equilibrium at the
// hot outlet, its extent an unknown of the unit's system.
namespace {

class ExchangerReactions : public ReactionUnitsFixture {
protected:
  // An ideal gas at 1 bar of these mole fractions, flashed at T.
  static std::unique_ptr<StreamOne> gas(const std::string &tag, double T,
                                        const std::map<int, double> &fractions, double ndot) {
    std::vector<double> x(static_cast<std::size_t>(NCOMPONENTS), 0.0);
    for (const auto &[i, f] : fractions)
      x[static_cast<std::size_t>(i)] = f;
    auto s = makeStreamOne("PhaseIdeal<vapor>", tag);
    setFeed(*s, x, T, 1e5, ndot);
    flash(*s);
    return s;
  }
  // The inlets attached to the unit, and its two ideal-gas outlets.
  struct Outlets {
    std::unique_ptr<StreamOne> hot, cold;
  };
  static Outlets attach(Exchanger &unit, StreamOne &hotIn, StreamOne &coldIn) {
    Outlets out{makeStreamOne("PhaseIdeal<vapor>", "HO"),
                makeStreamOne("PhaseIdeal<vapor>", "CO")};
    unit.attach(&hotIn, "in1");
    unit.attach(&coldIn, "in2");
    unit.attach(out.hot.get(), "out1");
    unit.attach(out.cold.get(), "out2");
    return out;
  }
};

TEST_F(ExchangerReactions, EquilibriumExtentIsAnUnknownOfTheUnit) {
  using namespace reactiontest;
  Defaults options("X", "reactive exchanger");
  options.setInteger("nReactions", 2);
  options.setString("embeddedTypeReactions[0]", "ReactionOxidationCO");
  options.setString("embeddedTypeReactions[1]", "ReactionWaterGasShiftEquilibrium");
  auto unit = makeUnit<Exchanger>("Exchanger", options);
  unit->setVerbosity(-10);
  EXPECT_EQ(unit->nreactionEquilibriums.value(), 1);
  EXPECT_EQ(unit->reactionSides[0].value(), 0);
  EXPECT_EQ(unit->reactionSides[1].value(), 0);
  unit->reactions[0]->z = Value(0.5);

  // The rest of the hot gas is nitrogen.
  auto hotIn = gas("HI", 900.0,
                   {{CO2, 0.1}, {H2, 0.1}, {CO, 0.05}, {H2O, 0.05}, {O2, 0.01}, {N2, 0.69}}, 1.0);
  auto coldIn = gas("CI", 300.0, {{N2, 1.0}}, 1.0);
  const Outlets outlets = attach(*unit, *hotIn, *coldIn);
  StreamOne *hotOut = outlets.hot.get(), *coldOut = outlets.cold.get();
  unit->go(SolutionMode::sequential, 0);
  for (const std::string &e : unit->errors.value())
    ADD_FAILURE() << e;

  const unsigned nh = hotOut->objectiveFunction()->size();
  const unsigned nc = coldOut->objectiveFunction()->size();
  ASSERT_EQ(unit->size(), 1 + nh + nc + 1);
  EXPECT_EQ(unit->unknownTag(0), "duty");
  EXPECT_EQ(unit->unknownTag(unit->size() - 1), "reaction[1].conv");
  EXPECT_EQ(unit->reactions[1]->S("option"), "conv");
  unit->setup_of();
  EXPECT_EQ(unit->size(), 1 + nh + nc + 1);

  // The shift is at equilibrium at the hot outlet temperature.
  auto &shift = dynamic_cast<ReactionEquilibrium &>(*unit->reactions[1]);
  EXPECT_NEAR(shift.Tact.value(), hotOut->T.value(), 1e-6);
  EXPECT_NEAR(std::log(shift.K.value() / shift.Kist.value()), 0.0, 1e-7);
  // Elements are conserved on the hot side: C, H and O in kmol/s.
  const auto element = [](Stream &s, std::initializer_list<std::pair<int, double>> atoms) {
    double sum = 0.0;
    for (auto [i, n] : atoms)
      sum += n * props(s).ndotcomps[static_cast<std::size_t>(i)].value();
    return sum;
  };
  for (auto atoms : {std::initializer_list<std::pair<int, double>>{{CO, 1}, {CO2, 1}},
                     std::initializer_list<std::pair<int, double>>{{H2, 2}, {H2O, 2}},
                     std::initializer_list<std::pair<int, double>>{
                         {CO, 1}, {CO2, 2}, {H2O, 1}, {O2, 2}}})
    EXPECT_NEAR(element(*hotOut, atoms), element(*hotIn, atoms), 1e-12);
  // Half of the CO burnt would need 0.0125 kmol/s of O2, only 0.01 is
  // there, so the combustion is cut at the oxygen; the shift moves the rest.
  EXPECT_LT(props(*hotOut).ndotcomps[O2].value(), 1e-9);
}

// Methane burnt at equilibrium on the hot side: 1 kmol/s of 5 % CH4, 15 %
// O2 and 80 % N2 at 1000 K against 3 kmol/s of N2 at 300 K. The
// first extent (z = 0.01) lies far from the solution, where K = e^64 at
// 1500 K burns all the methane; Newton's method from it failed ("MTD
// convergence failure", a hot outlet at 24 676 K in UA mode). The second
// start takes the extent from the constant, as drums do. Reference for the
// hot outlet at 1500 K (python, quad over the components' heat capacities
// and formation enthalpies, methane burnt out): duty 21973132.964966085 W,
// cold outlet 549.3932076791242 K. In UA mode (A = 20 m2) the methane is
// burnt out too and the sides balance.
TEST_F(ExchangerReactions, EquilibriumFarFromTheFirstExtentStartsFromItsConstant) {
  using namespace reactiontest;
  const struct {
    const char *option;
    double dutyhot; // W; 0 where only the balance is checked
    double coldOutT;
  } rows[] = {{"Thot", 21973132.964966085, 549.3932076791242}, {"UA", 0.0, 0.0}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.option);
    Defaults options("X", "methane burner");
    options.setInteger("nReactions", 1);
    options.setString("embeddedTypeReactions[0]", "ReactionOxidationEquilibriumCH4");
    auto unit = makeUnit<Exchanger>("Exchanger", options);
    unit->setVerbosity(-10);
    auto hotIn = gas("HI", 1000.0, {{CH4, 0.05}, {O2, 0.15}, {N2, 0.8}}, 1.0);
    auto coldIn = gas("CI", 300.0, {{N2, 1.0}}, 3.0);
    const Outlets outlets = attach(*unit, *hotIn, *coldIn);
    StreamOne *hotOut = outlets.hot.get(), *coldOut = outlets.cold.get();
    unit->option = row.option;
    unit->hotT = Value(1500.0, "K");
    unit->A = Value(20.0, "m2");
    unit->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(unit->errors.value().empty()) << unit->errors.value().front();
    EXPECT_NEAR(unit->reactions[0]->conv.value(), 0.05, 1e-10);
    EXPECT_LT(props(*hotOut).ndotcomps[CH4].value(), 1e-10);
    const double hot = props(*hotIn).mdot.value() * props(*hotIn).h.value() -
                       props(*hotOut).mdot.value() * props(*hotOut).h.value();
    const double cold = props(*coldOut).mdot.value() * props(*coldOut).h.value() -
                        props(*coldIn).mdot.value() * props(*coldIn).h.value();
    EXPECT_NEAR(hot, unit->dutyhot.value(), 1e-6 * std::fabs(hot));
    EXPECT_NEAR(cold, unit->dutyhot.value(), 1e-6 * std::fabs(cold));
    if (row.dutyhot != 0.0) {
      EXPECT_NEAR(unit->dutyhot.value(), row.dutyhot, 1e-9 * row.dutyhot);
      EXPECT_NEAR(coldOut->T.value(), row.coldOutT, 1e-6);
    }
  }
}

// An outlet temperature that a side's reaction overshoots with no duty:
// methane reformed on the 1000 K hot side (z 0.5; 1 kmol/s of 10 % CH4,
// 20 % H2O, 70 % N2, against 3 kmol/s of N2 at 300 K) takes about 10 MW, and
// the hot side leaves far below 950 K with no duty; methane burnt on the
// 300 K cold side (z 0.5; 3 kmol/s of 2 % CH4, 10 % O2, 88 % N2) leaves it
// far above 320 K. Either temperature needs heat from the colder side. The
// unit reported the first with a duty of -9.3 MW, heat from the 300 K
// nitrogen into the 1000 K gas, and no error; the second with a cross as
// well. The message gives the side's temperature with no duty, checked by
// the identity that the reacted gas there carries the inlet's enthalpy
// flow.
TEST_F(ExchangerReactions, OutletTemperatureBeyondTheReactionsWithoutDutyIsAnError) {
  using namespace reactiontest;
  const struct {
    const char *reaction, *mode, *side;
    int reactionSide;
    double T;
    std::map<int, double> reacted; // kmol/s of the reacting side with no duty
  } rows[] = {
      {"ReactionReformingCH4", "Thot", "hot", 0, 950.0,
       {{CH4, 0.05}, {H2O, 0.15}, {CO, 0.05}, {H2, 0.15}, {N2, 0.7}}},
      {"ReactionOxidationCH4", "Tcold", "cold", 1, 320.0,
       {{CH4, 0.03}, {O2, 0.24}, {CO2, 0.03}, {H2O, 0.06}, {N2, 2.64}}},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.mode);
    Defaults options("X", "reactive exchanger");
    options.setInteger("nReactions", 1);
    options.setString("embeddedTypeReactions[0]", row.reaction);
    auto unit = makeUnit<Exchanger>("Exchanger", options);
    unit->setVerbosity(-10);
    unit->reactionSides[0] = row.reactionSide;
    unit->reactions[0]->z = Value(0.5);
    auto hotIn = gas("HI", 1000.0, {{CH4, 0.1}, {H2O, 0.2}, {N2, 0.7}}, 1.0);
    auto coldIn = row.reactionSide ? gas("CI", 300.0, {{CH4, 0.02}, {O2, 0.1}, {N2, 0.88}}, 3.0)
                                   : gas("CI", 300.0, {{N2, 1.0}}, 3.0);
    const Outlets outlets = attach(*unit, *hotIn, *coldIn);
    unit->option = row.mode;
    (row.reactionSide ? unit->coldT : unit->hotT) = Value(row.T, "K");
    unit->go(SolutionMode::sequential, 0);
    const std::string prefix = std::string("Specified ") + row.side +
                               " side outlet temperature needs heat to flow from the colder side "
                               "to the hotter: with no duty the " +
                               row.side + " side leaves at ";
    const std::vector<std::string> &errors = unit->errors.value();
    const auto found = std::find_if(errors.begin(), errors.end(), [&](const std::string &e) {
      return e.rfind(prefix, 0) == 0;
    });
    ASSERT_NE(found, errors.end()) << (errors.empty() ? "no error" : errors.front());
    EXPECT_FALSE(std::any_of(errors.begin(), errors.end(), [](const std::string &e) {
      return e.find("without temperature crossing") != std::string::npos;
    }));
    std::size_t used = 0;
    const double noDuty = std::stod(found->substr(prefix.size()), &used);
    EXPECT_EQ(found->substr(prefix.size() + used), " K, its reactions included");
    double flow = 0.0;
    for (const auto &[i, n] : row.reacted)
      flow += n;
    std::map<int, double> fractions;
    for (const auto &[i, n] : row.reacted)
      fractions[i] = n / flow;
    auto reacted = gas("R", noDuty, fractions, flow);
    Stream &inlet = row.reactionSide ? *coldIn : *hotIn;
    const double in = props(inlet).mdot.value() * props(inlet).h.value();
    const double out = props(*reacted).mdot.value() * props(*reacted).h.value();
    // The message rounds the temperature to 6 digits (0.0005 K, under 50 W
    // on either side).
    EXPECT_NEAR(out, in, 200.0);
  }
}

// Methane reformed to equilibrium on the 1000 K hot side (1 kmol/s of 10 %
// CH4, 20 % H2O, 70 % N2, against 3 kmol/s of N2 at 300 K): the reaction's
// extent is an unknown of the unit's solve, so no state without duty is
// checked beforehand. With Thot 950 K or 990 K the unit converged on heat
// from the cold nitrogen into the hot gas (-2.0e7 W, the nitrogen leaving
// at 71 K and 49 K) without an error. The solution's own duty now tells it;
// a Thot that the hot side reaches by giving heat (310 K) stays free of it.
TEST_F(ExchangerReactions, EquilibriumOutletTemperatureAgainstTheFlowOfHeatIsAnError) {
  using namespace reactiontest;
  const std::string prefix = "Specified hot side outlet temperature needs heat to flow from the "
                             "colder side to the hotter: it takes a duty of ";
  for (const double T : {950.0, 990.0, 310.0}) {
    SCOPED_TRACE(T);
    Defaults options("X", "equilibrium reformer");
    options.setInteger("nReactions", 1);
    options.setString("embeddedTypeReactions[0]", "ReactionReformingEquilibriumCH4");
    auto unit = makeUnit<Exchanger>("Exchanger", options);
    unit->setVerbosity(-10);
    unit->reactionSides[0] = 0;
    auto hotIn = gas("HI", 1000.0, {{CH4, 0.1}, {H2O, 0.2}, {N2, 0.7}}, 1.0);
    auto coldIn = gas("CI", 300.0, {{N2, 1.0}}, 3.0);
    const Outlets outlets = attach(*unit, *hotIn, *coldIn);
    unit->option = "Thot";
    unit->hotT = Value(T, "K");
    unit->go(SolutionMode::sequential, 0);
    const std::vector<std::string> &errors = unit->errors.value();
    if (T > 500.0) {
      ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors.front());
      ASSERT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
      std::size_t used = 0;
      const double duty = std::stod(errors[0].substr(prefix.size()), &used);
      EXPECT_EQ(errors[0].substr(prefix.size() + used), " W, its reactions included");
      EXPECT_NEAR(duty, unit->dutyhot.value(), 1e-5 * std::fabs(duty));
      EXPECT_LT(duty, 0.0);
      EXPECT_LT(outlets.cold->T.value(), 300.0);
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
      EXPECT_GT(unit->dutyhot.value(), 0.0);
    }
  }
}

} // namespace


namespace {

// Rated by an area of 1e5 m2 with a fixed conversion on the hot side (half
// the methane reformed, or burnt) against 3 kmol/s of nitrogen at 300 K:
// counter-current the hot side leaves at the nitrogen's 300 K, the most
// both sides deliver; co-current both outlets leave at one temperature.
// Checked by those identities and each side's enthalpy balance. Newton's
// method failed ("MTD convergence failure;") from 1e4 m2 and kept its last
// iterate: 1.7e7 W of at most 1.37e7 W reformed, 1.5e8 W of at most 3e7 W
// burnt with the hot outlet at 5211 K, neither side balanced.
TEST_F(ExchangerReactions, ALargeAreaWithAFixedConversionClosesAnApproach) {
  using namespace reactiontest;
  for (const char *reaction : {"ReactionReformingCH4", "ReactionOxidationCH4"})
    for (const bool counter : {true, false}) {
      SCOPED_TRACE(std::string(reaction) + (counter ? "" : " co-current"));
      Defaults options("X", "reactive exchanger");
      options.setInteger("nReactions", 1);
      options.setString("embeddedTypeReactions[0]", reaction);
      auto unit = makeUnit<Exchanger>("Exchanger", options);
      unit->setVerbosity(-10);
      unit->reactionSides[0] = 0;
      unit->reactions[0]->z = Value(0.5);
      auto hotIn = std::string(reaction) == "ReactionReformingCH4"
                       ? gas("HI", 1000.0, {{CH4, 0.1}, {H2O, 0.2}, {N2, 0.7}}, 1.0)
                       : gas("HI", 1000.0, {{CH4, 0.02}, {O2, 0.1}, {N2, 0.88}}, 1.0);
      auto coldIn = gas("CI", 300.0, {{N2, 1.0}}, 3.0);
      const Outlets outlets = attach(*unit, *hotIn, *coldIn);
      unit->A = Value(1e5, "m2");
      if (!counter)
        unit->hotflowoption = "forward";
      unit->go(SolutionMode::sequential, 0);
      EXPECT_TRUE(unit->errors.value().empty()) << testing::PrintToString(unit->errors.value());
      const double duty = unit->dutyhot.value();
      const auto flow = [](Stream &s) { return props(s).mdot.value() * props(s).h.value(); };
      EXPECT_NEAR(flow(*hotIn) - flow(*outlets.hot), duty, 1e-9 * duty);
      EXPECT_NEAR(flow(*outlets.cold) - flow(*coldIn), duty, 1e-9 * duty);
      if (counter) {
        EXPECT_NEAR(duty, unit->maxduty.value(), 1e-9 * duty);
        EXPECT_NEAR(outlets.hot->T.value(), 300.0, 1e-6);
      } else {
        EXPECT_LT(duty, unit->maxduty.value());
        EXPECT_NEAR(outlets.hot->T.value(), outlets.cold->T.value(), 1e-6);
      }
    }
}

} // namespace
