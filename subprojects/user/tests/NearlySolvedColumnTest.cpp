// An ideal Chemical2/Chemical1 column of near-pure stages, from its own
// start-up: 0.01 kmol/s of Chemical2 54.83 %, Chemical1 45.17 % at 1 atm,
// subcooled at 171.458 K, 39 stages fed on stage 14, RR 2.9, BR 3.3
// (column_sweep.py --seed 4343 --only 3). Its top stages, almost pure
// Chemical2, end under the flash's single-phase correction: the first
// start's Newton's method stopped on a dubious convergence at a largest
// residual of 4.5e-6, in the enthalpy of its torn liquid, and another start
// followed, 30 times the work of the first.
#include "ColumnTestSupport.h"

#include <memory>
#include <string>

namespace {

class NearlySolvedColumn : public ColumnTest {};

struct NearlySolvedRun {
  int passes;
  std::string firstError;
  double D, xB;
};

NearlySolvedRun calculateNearPureColumn(double nearlySolved) {
  const std::unique_ptr<Column> column = newColumn("StreamIdealLiquidVapor", 39, 14);
  column->tuning().nearlySolved = nearlySolved;
  feedAndCalculate(*column, {{"Chemical2", 0.5483}, {"Chemical1", 0.4517}}, 171.4583328295522, 2.9,
                   3.3);
  const std::string chemical2 = std::to_string(components.lookup("Chemical2"));
  return NearlySolvedRun{column->sequentialPasses(),
                         column->errors.value().empty() ? "" : column->errors.value().front(),
                         column->Q("D:Tphase.ndot").value(),
                         column->Q("B:Tphase.x[" + chemical2 + "]").value()};
}

// Within ColumnTuning::nearlySolved of the solution, the flowsheet solves
// the splits again without the correction, which converges, and the first
// start (its one pass the stage profile's) is the column's. Within a
// flowsheet's own 1e-6 it is not, and the column starts again, to the same
// steady state. That state is the independent stage-by-stage solution's
// (ColumnReference.py, residual 9.6e-13): D 0.00426506904727 kmol/s, the
// bottoms 0.212370639293 Chemical2.
TEST_F(NearlySolvedColumn, NearlySolvedSplitsKeepTheFirstStart) {
  const NearlySolvedRun with = calculateNearPureColumn(ColumnTuning().nearlySolved);
  const NearlySolvedRun without = calculateNearPureColumn(1e-6);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_EQ(with.passes, 1);
  EXPECT_LT(with.passes + 10, without.passes);
  EXPECT_NEAR(with.D / 0.00426506904727, 1.0, 1e-9);
  EXPECT_NEAR(with.xB / 0.212370639293, 1.0, 1e-9);
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xB / without.xB, 1.0, 1e-9);
}

} // namespace
