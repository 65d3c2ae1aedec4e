// An ideal column with a little hydrogen under pressure, from its own
// start-up: 0.01 kmol/s of H2 2.47 %, Chemical2 24.6 %, Chemical1 72.93 %,
// 20 stages fed on stage 8, RR 4.5, BR 3.8, the condenser at 3.582 bar,
// 2700 Pa across it and 33400 Pa across the column, the feed 41.9 %
// vaporised at 305.604 K and the pressure of its stage (column_sweep.py
// --draw hydrogen --seed 1 --only 21). Its stripping stages, almost pure
// Chemical1, end under the flash's single-phase correction, where Newton's
// method creeps: its first start crept for 65 iterations at a largest
// residual of 8e-8, with the column's energy balance 2.7e-5 open, and
// another start followed.
#include "ColumnTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class HydrogenColumn : public ColumnTest {};

struct HydrogenRun {
  // Calculations of the top stage: once in each pass and in each
  // evaluation of Newton's method.
  int passes, topStageFlashes;
  std::string firstError;
  double D, xH2;
};

HydrogenRun calculateHydrogenColumn(int patienceNearIterations) {
  const std::unique_ptr<Column> column = newColumn("StreamIdealLiquidVapor", 20, 8);
  column->tuning().patienceNearIterations = patienceNearIterations;
  const double P1 = 358200.0, dPc = 2700.0, dPcol = 33400.0;
  column->P1.activeValue() = P1;
  column->consenserDeltaP.activeValue() = dPc;
  column->columnDeltaP.activeValue() = dPcol;
  feedAndSetUp(*column, {{"H2", 0.0247}, {"Chemical2", 0.246}, {"Chemical1", 0.7293}},
               305.604248046875, 4.5, 3.8);
  // The feed at its stage's pressure.
  column->Q("F.P").activeValue() = P1 + dPc + 8.0 * dPcol / 19.0;
  recalculate(*column, 4.5, 3.8);
  const std::string h2 = std::to_string(components.lookup("H2"));
  return HydrogenRun{column->sequentialPasses(), column->I("ENRICH:S[0].nCalculations"),
                     column->errors.value().empty() ? "" : column->errors.value().front(),
                     column->Q("D:Tphase.ndot").value(),
                     column->Q("D:Tphase.x[" + h2 + "]").value()};
}

// With the short window of patience near the solution (ColumnTuning::
// patienceNearIterations), the first start's Newton's method ends its creep
// after a few iterations, and the flowsheet solves the splits without the
// correction. Without it, the creep runs for the whole long window. Both
// solve the column on its first start (its one pass is the stage
// profile's), to the same steady state.
TEST_F(HydrogenColumn, PatienceNearTheSolutionKeepsTheFirstStart) {
  const HydrogenRun with = calculateHydrogenColumn(ColumnTuning().patienceNearIterations);
  const HydrogenRun without = calculateHydrogenColumn(0);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_EQ(with.passes, 1);
  EXPECT_EQ(without.passes, 1);
  EXPECT_LT(with.topStageFlashes + ColumnTuning().patienceIterations / 2, without.topStageFlashes);
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xH2 / without.xH2, 1.0, 1e-9);
}

// An ideal column of 8 stages fed on stage 3 with 0.01 kmol/s of H2 2.51 %,
// Chemical1 38.54 %, water 58.95 % at 368.7585 K (24 % vaporised at its
// stage's pressure), RR 3.6, BR 5, the condenser at 3.302 bar, 4900 Pa
// across it and 48100 Pa across the column (column_sweep.py --draw hydrogen
// --seed 5 --only 0). Its stripping section's liquid feed, 88 % Chemical1,
// has no temperature that Newton's method can reach: the ideal liquid of
// that composition has a negative heat capacity. The liquid enthalpy of the
// column's independent solution (ColumnReference.py, hL(("H2O",
// "Chemical1"), (0.1211, 0.8789), T): the vapour's enthalpy less the
// Clausius-Clapeyron heat of vaporisation of the vapour-pressure record)
// has its maximum at 367.48 K and its minimum at 442.82 K; pure Chemical1's
// at 344.04 and 447.10 K.
std::vector<std::string> calculateHeatCapacityColumn(bool negativeHeatCapacityEnds) {
  const std::unique_ptr<Column> column = newColumn("StreamIdealLiquidVapor", 8, 3);
  column->tuning().negativeHeatCapacityEnds = negativeHeatCapacityEnds;
  const double P1 = 330200.0, dPc = 4900.0, dPcol = 48100.0;
  column->P1.activeValue() = P1;
  column->consenserDeltaP.activeValue() = dPc;
  column->columnDeltaP.activeValue() = dPcol;
  feedAndSetUp(*column, {{"H2", 0.0251}, {"Chemical1", 0.3854}, {"H2O", 0.5895}}, 368.758544921875,
               3.6, 5.0);
  column->Q("F.P").activeValue() = P1 + dPc + 3.0 * dPcol / 7.0;
  recalculate(*column, 3.6, 5.0);
  return column->errors.value();
}

bool namesNegativeHeatCapacity(const std::vector<std::string> &errors) {
  return std::any_of(errors.begin(), errors.end(), [](const std::string &e) {
    return e.find("the liquid feed to the stripping section (") == 0 &&
           e.find("has a negative heat capacity from 367 to 443 K") != std::string::npos;
  });
}

// With the rule, the column fails on its first start with that cause;
// without it, two more starts follow (2.7 s where the rule ends it in 0.7 s)
// and the last fails elsewhere, on the enthalpy of its torn reflux, whose
// errors do not name it.
TEST_F(HydrogenColumn, NegativeLiquidHeatCapacityEndsTheStarts) {
  const std::vector<std::string> with = calculateHeatCapacityColumn(true);
  const std::vector<std::string> without = calculateHeatCapacityColumn(false);
  EXPECT_TRUE(namesNegativeHeatCapacity(with)) << ::testing::PrintToString(with);
  ASSERT_FALSE(without.empty());
  EXPECT_FALSE(namesNegativeHeatCapacity(without)) << ::testing::PrintToString(without);
}

} // namespace
