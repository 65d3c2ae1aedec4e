// An ideal Chemical2/Chemical1 column of near-pure stages, from its own
// start-up: 0.01 kmol/s of Chemical2 36.71 %, Chemical1 63.29 % at 1 atm,
// at its bubble point of 207.651 K, 25 stages fed on stage 9, RR 4.6, BR
// 1.7 (column_sweep.py --seed 7777 --only 40). Its top stages, almost pure
// Chemical2, end under the flash's single-phase correction: the first
// start's Newton's method stopped at once, at a largest residual of
// 6.5e-6 in the enthalpy of its torn boil-up, and without the solve of the
// splits without the correction another start followed, 52 passes where
// the first start took one.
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
  const std::unique_ptr<Column> column = newColumn("StreamIdealLiquidVapor", 25, 9);
  column->tuning().nearlySolved = nearlySolved;
  feedAndCalculate(*column, {{"Chemical2", 0.3671}, {"Chemical1", 0.6329}}, 207.6513671875, 4.6,
                   1.7);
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
// (PressureColumnReference.column at 1 atm, residual 3.6e-13): D
// 0.00250941786297399 kmol/s, the bottoms 0.155072344949573 Chemical2.
TEST_F(NearlySolvedColumn, NearlySolvedSplitsKeepTheFirstStart) {
  const NearlySolvedRun with = calculateNearPureColumn(ColumnTuning().nearlySolved);
  const NearlySolvedRun without = calculateNearPureColumn(1e-6);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_EQ(with.passes, 1);
  EXPECT_LT(with.passes + 10, without.passes);
  EXPECT_NEAR(with.D / 0.00250941786297399, 1.0, 1e-9);
  EXPECT_NEAR(with.xB / 0.155072344949573, 1.0, 1e-9);
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xB / without.xB, 1.0, 1e-9);
}

} // namespace
