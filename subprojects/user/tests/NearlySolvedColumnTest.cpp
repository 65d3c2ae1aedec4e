// A PR Chemical1/Chemical2 column of near-pure stages, from its own
// start-up: 0.01 kmol/s of Chemical1 52.03 %, Chemical2 47.97 % at 1 atm,
// partly vaporised at 225.457 K, 23 stages fed on stage 7, RR 1.9, BR 3.4
// (column_sweep.py --draw pressure --seed 13 --only 14). Its stages end
// under the flash's single-phase correction: the first start's Newton's
// method stopped at once, at a largest residual of 1.2e-6, and without the
// solve of the splits without the correction another start followed, 54
// passes where the first start took one.
#include "ColumnTestSupport.h"

#include <memory>
#include <string>

namespace {

class NearlySolvedColumn : public ColumnTest {};

struct NearlySolvedRun {
  int passes;
  std::string firstError;
  double D, xD;
};

NearlySolvedRun calculateNearPureColumn(double nearlySolved) {
  const DrawnColumn column{"StreamPengRobinsonLiquidVapor",
                           23,
                           7,
                           {101325.0, 0.0, 0.0},
                           {{"Chemical1", 0.5203}, {"Chemical2", 0.4797}},
                           225.45657314360142,
                           1.9,
                           3.4};
  const std::unique_ptr<Column> calculated =
      calculateDrawn(column, [&](ColumnTuning &t) { t.nearlySolved = nearlySolved; });
  const std::string chemical1 = std::to_string(components.lookup("Chemical1"));
  return NearlySolvedRun{calculated->sequentialPasses(),
                         calculated->errors.value().empty() ? ""
                                                            : calculated->errors.value().front(),
                         calculated->Q("D:Tphase.ndot").value(),
                         calculated->Q("D:Tphase.x[" + chemical1 + "]").value()};
}

// Within ColumnTuning::nearlySolved of the solution, the flowsheet solves
// the splits again without the correction, which converges, and the first
// start (its one pass the stage profile's) is the column's. Within a
// flowsheet's own 1e-6 it is not, and the column starts again, to the same
// steady state. That state is the independent stage-by-stage solution's
// (CubicColumnReference.column, started from the column's profile;
// residual 1.4e-14): D 0.0063096349008248 kmol/s, distillate Chemical1
// 0.23973414065956.
TEST_F(NearlySolvedColumn, NearlySolvedSplitsKeepTheFirstStart) {
  const NearlySolvedRun with = calculateNearPureColumn(ColumnTuning().nearlySolved);
  const NearlySolvedRun without = calculateNearPureColumn(1e-6);
  EXPECT_EQ(with.firstError, "");
  EXPECT_EQ(without.firstError, "");
  EXPECT_EQ(with.passes, 1);
  EXPECT_LT(with.passes + 10, without.passes);
  EXPECT_NEAR(with.D / 0.0063096349008248, 1.0, 1e-9);
  EXPECT_NEAR(with.xD / 0.23973414065956, 1.0, 1e-9);
  EXPECT_NEAR(with.D / without.D, 1.0, 1e-9);
  EXPECT_NEAR(with.xD / without.xD, 1.0, 1e-9);
}

} // namespace
