// An ideal column with a little hydrogen under pressure, from its own
// start-up: 0.01 kmol/s of H2 2.91 %, Chemical2 32.81 %, water 64.28 %,
// 33 stages fed on stage 12, RR 2.4, BR 1.7, the condenser at 4.705 bar,
// 19300 Pa across it and 41700 Pa across the column, the feed 25.0 %
// vaporised at 280.718 K and the pressure of its stage (column_sweep.py
// --draw hydrogen --seed 4 --only 38). Its stage profile, solved from its
// passes after 7 of them, hands over to Newton's method; its stripping
// stages, almost pure water, end under the flash's single-phase
// correction, where Newton's method creeps at a largest residual of 1e-7
// to 1e-8.
#include "ColumnTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class HydrogenColumn : public ColumnTest {};

struct HydrogenRun {
  // Calculations of the top stage: once in each pass and in each
  // evaluation of Newton's method.
  int passes, topStageFlashes;
  std::string firstError;
  double D, xH2;
  // Of all its starts.
  int newtonIterations;
};

// The first of errors that holds text, or none.
std::string errorHolding(const std::vector<std::string> &errors, const std::string &text) {
  const auto found = std::find_if(errors.begin(), errors.end(), [&text](const std::string &e) {
    return e.find(text) != std::string::npos;
  });
  return found == errors.end() ? "" : *found;
}

// What the calculation of column did and reached.
HydrogenRun runOf(Column &column) {
  const std::string h2 = std::to_string(components.lookup("H2"));
  return HydrogenRun{column.sequentialPasses(), column.I("ENRICH:S[0].nCalculations"),
                     column.errors.value().empty() ? "" : column.errors.value().front(),
                     column.Q("D:Tphase.ndot").value(),
                     column.Q("D:Tphase.x[" + h2 + "]").value(), column.newtonIterations()};
}

// The column calculated from its own start-up, expected without an error
// at the reference's D (kmol/s) and distillate H2.
HydrogenRun expectReference(const DrawnColumn &column, double D, double xH2) {
  const HydrogenRun run = runOf(*calculateDrawn(column));
  EXPECT_EQ(run.firstError, "");
  EXPECT_NEAR(run.D / D, 1.0, 1e-9);
  EXPECT_NEAR(run.xH2 / xH2, 1.0, 1e-9);
  return run;
}

HydrogenRun calculateHydrogenColumn(int patienceNearIterations) {
  const DrawnColumn creeps{"StreamIdealLiquidVapor",
                           33,
                           12,
                           {470500.0, 19300.0, 41700.0},
                           {{"H2", 0.0291}, {"Chemical2", 0.3281}, {"H2O", 0.6428}},
                           280.7177734375,
                           2.4,
                           1.7};
  return runOf(*calculateDrawn(creeps, [&](ColumnTuning &t) {
    t.patienceNearIterations = patienceNearIterations;
    // A cubic column's long window: an ideal column's own is short enough
    // to end such a creep nearly as soon (18 iterations with the short
    // window near the solution, 22 without).
    t.idealPatienceIterations = t.patienceIterations;
  }));
}

// With the short window of patience near the solution (ColumnTuning::
// patienceNearIterations), the first start's Newton's method ends its creep
// after a few iterations, and the flowsheet solves the splits without the
// correction. Without it, the creep runs for the whole long window. Both
// solve the column on its first start (its 7 passes and the stage
// profile's), to the same steady state.
TEST_F(HydrogenColumn, PatienceNearTheSolutionKeepsTheFirstStart) {
  const HydrogenRun with = calculateHydrogenColumn(ColumnTuning().patienceNearIterations);
  const HydrogenRun without = calculateHydrogenColumn(0);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_EQ(with.passes, 8);
  EXPECT_EQ(without.passes, 8);
  EXPECT_LT(with.topStageFlashes + ColumnTuning().patienceIterations / 2, without.topStageFlashes);
  EXPECT_LE(with.newtonIterations + ColumnTuning().patienceIterations / 2, without.newtonIterations)
      << with.newtonIterations << " against " << without.newtonIterations;
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / without.xH2, 1.0, 1e-9);
}

// An ideal column of 9 stages fed on stage 4 at 3.54 bar: 0.01 kmol/s of H2
// 1.45 %, water 28.4 %, Chemical2 70.15 %, 20 % vaporised at 223.688 K,
// RR 2.2, BR 4.5, 1000 Pa across the condenser and 38600 Pa across the
// column (column_sweep.py --draw hydrogen --seed 5 --only 3). Newton's
// method from its first start's passes creeps far from a solution: its
// merit falls from 911 to 906 in 40 iterations at a largest residual of
// 41.6. The column converges on its second start. Its steady state, from
// the independent stage-by-stage solution of PressureColumnReference.py
// (residuals 2e-13): D 0.00754676768430733 kmol/s, H2 in the distillate
// 0.0192135237316913.
HydrogenRun calculateCreepingIdealColumn(int idealPatienceIterations) {
  const DrawnColumn creeps{"StreamIdealLiquidVapor",
                           9,
                           4,
                           {353900.0, 1000.0, 38600.0},
                           {{"H2", 0.0145}, {"H2O", 0.284}, {"Chemical2", 0.7015}},
                           223.687744140625,
                           2.2,
                           4.5};
  return runOf(*calculateDrawn(
      creeps, [&](ColumnTuning &t) { t.idealPatienceIterations = idealPatienceIterations; }));
}

// With the short window of an ideal column (ColumnTuning::
// idealPatienceIterations), the first start's creep ends after 10
// iterations; with the long window of a cubic column, after 40. Both reach
// the reference's steady state on the second start.
TEST_F(HydrogenColumn, IdealNewtonCreepEndsAfterItsShortWindow) {
  const HydrogenRun with = calculateCreepingIdealColumn(ColumnTuning().idealPatienceIterations);
  const HydrogenRun without = calculateCreepingIdealColumn(ColumnTuning().patienceIterations);
  for (const HydrogenRun &run : {with, without}) {
    EXPECT_EQ(run.firstError, "");
    EXPECT_NEAR(run.D / 0.00754676768430733, 1.0, 1e-9);
    EXPECT_NEAR(run.xH2 / 0.0192135237316913, 1.0, 1e-9);
  }
  EXPECT_LE(with.newtonIterations + 30, without.newtonIterations)
      << with.newtonIterations << " against " << without.newtonIterations;
}

// An ideal hydrogen, Chemical1 and water column under pressure, fed 0.01
// kmol/s at T on stage feedStage of stages, from its own start-up, with the
// errors it ends with.
struct PressureColumn {
  int stages, feedStage;
  double H2, Chemical1, H2O, T, RR, BR, P1, dPc, dPcol;
};

std::vector<std::string> calculatePressureColumn(const PressureColumn &c,
                                                 bool negativeHeatCapacityEnds) {
  const DrawnColumn drawn{"StreamIdealLiquidVapor",
                          c.stages,
                          c.feedStage,
                          {c.P1, c.dPc, c.dPcol},
                          {{"H2", c.H2}, {"Chemical1", c.Chemical1}, {"H2O", c.H2O}},
                          c.T,
                          c.RR,
                          c.BR};
  return calculateDrawn(drawn, [&](ColumnTuning &t) {
           t.negativeHeatCapacityEnds = negativeHeatCapacityEnds;
         })->errors.value();
}

// The first start of this column, 13 stages fed on stage 9 with H2 2.11 %,
// Chemical1 42.25 % and water 55.64 % at 371.3074 K (--draw hydrogen --seed
// 8 --only 12), stalled on the temperature of its stripping section's liquid
// feed, whose ideal liquid has a negative heat capacity there; it converges,
// with the rule (ColumnTuning::negativeHeatCapacityEnds) as without it.
TEST_F(HydrogenColumn, OneStartStalledOnANegativeHeatCapacityDoesNotEndTheStarts) {
  const PressureColumn converges{13,  9,   0.0211,   0.4225,  0.5564, 371.307373046875,
                                 3.7, 4.8, 407800.0, 18000.0, 18400.0};
  EXPECT_TRUE(calculatePressureColumn(converges, true).empty());
}

// Two columns that failed from every start while the stripping section's
// liquid feed (C:SF, one ideal liquid) stalled at a maximum of its
// enthalpy, which falls with T over a range (IdealLiquidEnthalpyTest.cpp):
// now that the flash finds that liquid's state on the rising branch, both
// converge from their own start-up, whatever the rules that ended them:
// - 8 stages fed on stage 3 with H2 2.51 %, Chemical1 38.54 % and water
//   58.95 % at 368.7585 K (column_sweep.py --draw hydrogen --seed 5 --only
//   0), two of whose starts stalled on that liquid's temperature and
//   ended on ColumnTuning::negativeHeatCapacityEnds;
// - 8 stages fed on stage 4 at 4.7 bar with H2 1.94 %, Chemical1 41.39 %
//   and water 56.67 % at 375.3076 K (--seed 5 --only 14), whose first
//   start's Newton's method reached its iterations' limit at a largest
//   residual of 0.63 (ColumnTuning::goOnAfterIterationLimit).
// Their steady states, from the independent stage-by-stage solution of
// PressureColumnReference.column, started from the feed's composition,
// 300 K at the top and the end temperatures below (residuals 7.5e-13 and
// 8.4e-13): D 0.00314527969380536 and 0.00425065955796215 kmol/s, H2 in
// the distillate 0.0798021239555723 and 0.0456399759506987.
TEST_F(HydrogenColumn, StrippingFeedOnItsRisingBranchLetsStalledColumnsConverge) {
  const struct {
    DrawnColumn column;
    std::function<void(ColumnTuning &)> withoutTheRule;
    double D, xH2;
  } cases[] = {
      {{"StreamIdealLiquidVapor",
        8,
        3,
        {330200.0, 4900.0, 48100.0},
        {{"H2", 0.0251}, {"Chemical1", 0.3854}, {"H2O", 0.5895}},
        368.758544921875,
        3.6,
        5.0},
       [](ColumnTuning &t) { t.negativeHeatCapacityEnds = false; },
       0.00314527969380536,
       0.0798021239555723},
      {{"StreamIdealLiquidVapor",
        8,
        4,
        {471800.0, 200.0, 9300.0},
        {{"H2", 0.0194}, {"Chemical1", 0.4139}, {"H2O", 0.5667}},
        375.3076171875,
        1.5,
        3.2},
       [](ColumnTuning &t) { t.goOnAfterIterationLimit = std::numeric_limits<double>::infinity(); },
       0.00425065955796215,
       0.0456399759506987},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.column.stages << " stages fed on " << c.column.feedStage);
    for (const HydrogenRun &run :
         {runOf(*calculateDrawn(c.column)), runOf(*calculateDrawn(c.column, c.withoutTheRule))}) {
      EXPECT_EQ(run.firstError, "");
      EXPECT_NEAR(run.D / c.D, 1.0, 1e-9);
      EXPECT_NEAR(run.xH2 / c.xH2, 1.0, 1e-9);
    }
  }
}

// An ideal column of 12 stages fed on stage 7 at 3 bar: 0.01 kmol/s of H2
// 2.79 %, Chemical1 25.72 %, Chemical2 71.49 %, 42 % vaporised at 222.13 K,
// RR 2.7, BR 4.9, 5800 Pa across the condenser and 300 Pa across the column
// (column_sweep.py --draw hydrogen --seed 2 --only 18). Its passes wander
// at changes of 1e-3 to 1e-2 for dozens of passes before they fall to
// 1e-4; the stage profile from their state at the first change below 1e-2
// is not solved, from the first below 1e-3 it is. Its steady state, from
// the independent stage-by-stage solution of PressureColumnReference.py
// (residuals 3.4e-13): D 0.00751618701912763 kmol/s, H2 in the distillate
// 0.0371198852942302.
HydrogenRun calculateWanderingColumn(bool handoverAtAThousandth) {
  const DrawnColumn wanders{"StreamIdealLiquidVapor",
                            12,
                            7,
                            {298500.0, 5800.0, 300.0},
                            {{"H2", 0.0279}, {"Chemical1", 0.2572}, {"Chemical2", 0.7149}},
                            222.130126953125,
                            2.7,
                            4.9};
  return runOf(*calculateDrawn(wanders, [&](ColumnTuning &t) {
    t.profileRetryPasses = 0;
    if (!handoverAtAThousandth)
      t.handoverErrors[1] = t.handoverErrors[2];
  }));
}

// With the hand-over at a change of 1e-3 (ColumnTuning::handoverErrors),
// the passes end there on the stage profile; without it they wander on to
// 1e-4. Both reach the same steady state. Neither retries the profile
// between the changes of the list (ColumnTuning::profileRetryPasses),
// which would end both near where the hand-over at 1e-3 does.
TEST_F(HydrogenColumn, HandoverAtAThousandthEndsTheWanderingPasses) {
  const HydrogenRun with = calculateWanderingColumn(true);
  const HydrogenRun without = calculateWanderingColumn(false);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_LT(2 * with.passes, without.passes) << with.passes << " against " << without.passes;
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / without.xH2, 1.0, 1e-9);
  EXPECT_NEAR(with.D / 0.00751618701912763, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / 0.0371198852942302, 1.0, 1e-9);
}

// A PR column of 4 stages fed on stage 3 at 2.9 bar: 0.01 kmol/s of H2
// 1.34 %, Chemical1 9.82 %, water 68.74 %, Chemical2 20.1 %, 43 % vaporised
// at 368.83 K, RR 1.1, BR 4.5, 7400 Pa across the column (column_sweep.py
// --draw pressure --seed 2 --only 25). It fails from every start, its
// condenser's vapour fraction far from solved (a largest residual near
// 1060). Its last start's Newton's method ends where it creeps, as the
// others' do. Without the rule, that solve stopped on a plateau after 94
// iterations, went on from there for a whole run of its limit (200), and
// failed at the same residual, on that limit.
DrawnColumn creepingPrColumn() {
  return {"StreamPengRobinsonLiquidVapor",
          4,
          3,
          {287900.0, 0.0, 7400.0},
          {{"H2", 0.0134}, {"Chemical1", 0.0982}, {"H2O", 0.6874}, {"Chemical2", 0.201}},
          368.829345703125,
          1.1,
          4.5};
}

TEST_F(HydrogenColumn, LastStartEndsWhereItsNewtonCreeps) {
  const std::vector<std::string> errors = calculateDrawn(creepingPrColumn())->errors.value();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.front().rfind("no progress: the merit function did not fall below 0.9", 0), 0u)
      << ::testing::PrintToString(errors);
  EXPECT_NE(errorHolding(errors, "is not converged"), "") << ::testing::PrintToString(errors);
}

// Far from a solution (ColumnTuning::patienceFarResidual), that column's
// solves, and its last start's trial from the CMO profile, creep at largest
// residuals of hundreds: with the short window there its starts take 41
// Newton iterations in all, without it 148, and the column fails from
// every start either way.
TEST_F(HydrogenColumn, NewtonCreepFarFromASolutionEndsAfterItsShortWindow) {
  std::vector<std::unique_ptr<Column>> runs;
  for (const int farIterations : {ColumnTuning().patienceFarIterations, 0})
    runs.push_back(calculateDrawn(creepingPrColumn(), [farIterations](ColumnTuning &t) {
      t.patienceFarIterations = farIterations;
    }));
  for (const auto &run : runs)
    EXPECT_NE(errorHolding(run->errors.value(), "is not converged"), "")
        << ::testing::PrintToString(run->errors.value());
  EXPECT_LE(runs[0]->newtonIterations() + 50, runs[1]->newtonIterations())
      << runs[0]->newtonIterations() << " against " << runs[1]->newtonIterations();
}

// An ideal column of 15 stages fed on stage 6 at 2.6 bar: 0.01 kmol/s of H2
// 1.39 %, water 52.87 %, Chemical1 45.74 %, 41 % vaporised at 364.8999 K,
// RR 4.2, BR 4.7, 14700 Pa across the condenser and 32400 Pa across the
// column (column_sweep.py --draw hydrogen --seed 1 --only 8). The stage
// profile from its passes fails at their first change below 1e-2: there
// the water front still stands stages above where the steady state has it,
// and the passes move it a little in each. From their state some passes
// later it is solved. Its steady state, from the independent stage-by-stage
// solution of PressureColumnReference.py (residuals 1.2e-12): D
// 0.0025289934812832 kmol/s, H2 in the distillate 0.0549625774161632.
HydrogenRun calculateColumnWithAMovingFront(int profileRetryPasses) {
  const DrawnColumn front{"StreamIdealLiquidVapor",
                          15,
                          6,
                          {242600.0, 14700.0, 32400.0},
                          {{"H2", 0.0139}, {"H2O", 0.5287}, {"Chemical1", 0.4574}},
                          364.89990234375,
                          4.2,
                          4.7};
  return runOf(*calculateDrawn(
      front, [&](ColumnTuning &t) { t.profileRetryPasses = profileRetryPasses; }));
}

// Retried every few passes (ColumnTuning::profileRetryPasses), the stage
// profile ends the passes once the front is near its place; without the
// retry they go on to the next change of the hand-over list (48 passes for
// 84). Both reach the same steady state, the reference's.
TEST_F(HydrogenColumn, RetriedStageProfileEndsThePassesOfAMovingFront) {
  const HydrogenRun with = calculateColumnWithAMovingFront(ColumnTuning().profileRetryPasses);
  const HydrogenRun without = calculateColumnWithAMovingFront(0);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_LT(with.passes + 20, without.passes) << with.passes << " against " << without.passes;
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / without.xH2, 1.0, 1e-9);
  EXPECT_NEAR(with.D / 0.0025289934812832, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / 0.0549625774161632, 1.0, 1e-9);
}

// The stage profile of the first start splits the feed at its stage's
// pressure, as the passes do: it used to split it at 1 atm, for a profile
// of a feed the column does not have. An ideal column of 19 stages fed on
// stage 8 at 3.8 bar: 0.01 kmol/s of H2 2.17 %, Chemical1 97.83 %, 24.3 %
// vaporised at 332.79 K, RR 1.8, BR 1.1, 500 Pa across the condenser and
// 34600 Pa across the column (column_sweep.py --draw hydrogen --seed 11
// --only 23). From the profile of the feed at 1 atm, its Newton's method
// stopped 2.8e-9 away from the steady state in D and in the distillate's
// H2; from the feed at its stage's pressure it ends on it. The steady
// state, from the independent stage-by-stage solution of
// PressureColumnReference.column (residual below 1e-11): D
// 0.00151812223724363 kmol/s, distillate H2 0.142939741396579.
TEST_F(HydrogenColumn, FirstStartSplitsTheFeedAtItsStagesPressure) {
  expectReference({"StreamIdealLiquidVapor",
                   19,
                   8,
                   {378300.0, 500.0, 34600.0},
                   {{"H2", 0.0217}, {"Chemical1", 0.9783}},
                   332.791748046875,
                   1.8,
                   1.1},
                  0.00151812223724363, 0.142939741396579);
}

// The first pass from the first start's stage profile starts each stage's
// adiabatic flash at the stage's state in the profile. The stages had not
// been calculated, and started from the mix of their inlets, a little
// below their boiling points, where the flashes of seven near-pure
// Chemical1 stages stopped at 344.04 K on no vapour, short of their
// solutions: Newton's method from that pass failed, with a largest residual
// of 1035, and a second start took 31 passes. An ideal column of 16 stages
// fed on stage 8 at 4.876 bar: 0.01 kmol/s of H2 1.54 %, Chemical1
// 98.46 %, partly vaporised at 342.88 K, RR 2.5, BR 2.8, 7700 Pa across
// the condenser and 5700 Pa across the column (column_sweep.py --draw
// hydrogen --seed 6 --only 33). The steady state, from the independent
// stage-by-stage solution of PressureColumnReference.column (residual
// 7.5e-13): D 0.0023001407601446 kmol/s, distillate H2 0.0669524242465577.
TEST_F(HydrogenColumn, FirstPassFromTheProfileStartsItsStagesAtTheProfilesStates) {
  const HydrogenRun run = expectReference({"StreamIdealLiquidVapor",
                                           16,
                                           8,
                                           {487600.0, 7700.0, 5700.0},
                                           {{"H2", 0.0154}, {"Chemical1", 0.9846}},
                                           342.880859375,
                                           2.5,
                                           2.8},
                                          0.0023001407601446, 0.0669524242465577);
  EXPECT_EQ(run.passes, 1);
}
} // namespace
