// The snapshot of a column that its passes and starts go back to: with
// unknowns it brings back every unknown of its units' equation systems as
// well, also those that are no quantities (a stage flash's vapour fraction
// and K-values), which Newton's method starts from.

#include "../src/SavedState.h"
#include "ColumnTestSupport.h"

#include "velta/core/ObjectiveNleAuto.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace columntest;

namespace {

class SavedStateTest : public ComponentsFixture {
protected:
  void SetUp() override { startColumnTest(); }
  void TearDown() override {
    endColumnTest();
    ComponentsFixture::TearDown();
  }
  // Calls f on the value of every unknown of every equation system below o.
  static void forEachUnknown(Object &o, const std::function<void(Value &)> &f) {
    if (auto *system = dynamic_cast<ObjectiveNleAuto *>(&o))
      for (unsigned i = 0; i < system->size(); ++i)
        if (Value *unknown = system->unknown(i))
          f(*unknown);
    for (const auto &[tag, child] : o.children())
      if (auto *inner = dynamic_cast<Object *>(child.get()))
        forEachUnknown(*inner, f);
  }
  static std::vector<double> unknowns(Object &o) {
    std::vector<double> values;
    forEachUnknown(o, [&values](Value &v) { values.push_back(v.value()); });
    return values;
  }
};

TEST_F(SavedStateTest, WithUnknownsRestoresTheUnknownsThatAreNoQuantities) {
  auto column = makeColumn(columnOptions(4, 2));
  column->P1 = Value(1e5, "Pa");
  Stream &feed = streamOf(*column, "F");
  setFeed(feed, {0.5, 0.5}, 250.0, 1e5, 1.0);
  feed.go(1);
  column->setup();
  column->calculate(0);
  ASSERT_TRUE(column->errors.value().empty()) << column->errors.value().front();
  const std::vector<double> solved = unknowns(*column);
  ASSERT_FALSE(solved.empty());

  const SavedState quantities(*column), all(*column, SavedState::withUnknowns);
  const auto moveEveryUnknown = [&] {
    forEachUnknown(*column, [](Value &v) { v.activeValue() = 1.01 * v.value() + 0.5; });
  };
  moveEveryUnknown();
  quantities.restore(*column);
  EXPECT_NE(unknowns(*column), solved) << "every unknown of the stages is a quantity";
  moveEveryUnknown();
  all.restore(*column);
  EXPECT_EQ(unknowns(*column), solved);
}

} // namespace
