// A column put back to the state it started from calculates again exactly
// as it first did, bit for bit: what its start again relies on. Its stages
// flash through internal streams that stand outside the object tree, its
// streams' flashes start from unknowns kept outside the registries (a
// vapour fraction, K-values), and a flash's set point assigned between two
// solves must not keep derivatives of an earlier solve. With any of these
// left as the first calculation left them, the second took another path:
// a 25-stage PR column's first pass came out with an error of 1.30 instead
// of 0.33, and a failed first start made the next one a different start.

#include "../../flowsheet/src/SavedState.h"
#include "ColumnTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

class ColumnStartAgain : public ColumnTest {};

std::vector<double> valuesOf(Column &column) {
  std::vector<double> values;
  column.forEachQuantityValue([&values](Value &v) { values.push_back(v.value()); });
  return values;
}

TEST_F(ColumnStartAgain, APutBackColumnCalculatesAgainAsItFirstDid) {
  const struct {
    const char *typeU;
    double x, T;
    int stages, feedStage;
    double RR, BR;
  } rows[] = {
      {"StreamPengRobinsonLiquidVapor", 0.3, 190.0, 10, 5, 1.0, 2.0},
      {"StreamKwongRedlichSoaveLiquidVapor", 0.4, 200.0, 8, 4, 2.0, 2.0},
  };
  for (const auto &row : rows) {
    const std::unique_ptr<Column> built = newColumn(row.typeU, row.stages, row.feedStage);
    Column &column = *built;
    feedAndSetUp(column, {{"Chemical1", row.x}, {"Chemical2", 1.0 - row.x}}, row.T, row.RR,
                 row.BR);
    const SavedState start(column);
    recalculate(column, row.RR, row.BR);
    const std::vector<double> first = valuesOf(column);
    start.restore(column);
    recalculate(column, row.RR, row.BR);
    const std::vector<double> again = valuesOf(column);
    ASSERT_EQ(first.size(), again.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
      if (first[i] != again[i] && !(std::isnan(first[i]) && std::isnan(again[i])))
        ++differ;
    EXPECT_EQ(differ, 0u) << row.typeU << ": " << differ << " of " << first.size()
                          << " values differ";
    EXPECT_TRUE(column.errors.value().empty()) << column.errors.value().front();
  }
}

} // namespace
