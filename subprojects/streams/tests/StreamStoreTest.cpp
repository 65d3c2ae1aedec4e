// A flashed stream stored in the real stores (SQLite, and PostgreSQL when a
// test server is given), read back and recalculated.

#include "OdbcTestStore.h"
#include "StreamTestSupport.h"

#include "velta/persistency/PersistencyOdbc.h"
#include "velta/phases/MassMolarProperties.h"

#include <gtest/gtest.h>

using namespace streamtest;

namespace {

// Flashes a one-phase Peng-Robinson vapour at a given pressure and enthalpy, stores it, and checks
// that the node read back by its id holds the same values and reaches the same state when
// calculated again. The fixture puts the two fluids into the shared component list after the base
// set-up and empties the list after the test.
class StreamStore : public odbctest::StoreTest {
protected:
  void SetUp() override {
    odbctest::StoreTest::SetUp();
    useMethanePropane();
  }
  void TearDown() override { components.clear(); }
};

TEST_P(StreamStore, RestoredStreamRecalculatesToTheSameState) {
  // With dsn_ empty the test returns here and counts as passed, not as skipped.
  if (dsn_.empty())
    return;
  auto original = makeStreamOne("PhasePengRobinson<vapor>", "S01");
  setFeed(*original, {0.6, 0.4}, 330.0, 3e5);
  // PH makes this enthalpy the specification in place of the 330 K above, so T has to be solved
  // for; hence the check that iterations is above zero.
  total(*original).H = Value(-1.2e6, "J/kmol");
  original->flashoption = "PH";
  original->go(SolutionMode::sequential);
  ASSERT_TRUE(original->errors.value().empty());
  const int iterations = original->NITER_NLEFlash.value();
  ASSERT_GT(iterations, 0);

  int id = 0;
  {
    // The block destroys the writing store before another one is opened for reading.
    PersistencyOdbc store(dsn_);
    id = original->insert(store);
  }
  PersistencyOdbc store(dsn_);
  std::unique_ptr<Node> node =
      NodeFactory().create("StreamOne", Defaults(), id, &store, nullptr, nullptr);
  auto &restored = dynamic_cast<StreamOne &>(*node);
  EXPECT_EQ(restored.embeddedTypePhase.value(), "PhasePengRobinson<vapor>");
  EXPECT_EQ(restored.flashoption.value(), "PH");
  // Compared before any recalculation, so the results themselves must have been stored, and T must
  // come back exactly.
  EXPECT_EQ(restored.NITER_NLEFlash.value(), iterations);
  EXPECT_EQ(restored.T.value(), original->T.value());
  EXPECT_EQ(restored.size(), 3u);

  restored.initializeNonPersistents();
  restored.go(SolutionMode::sequential);
  EXPECT_TRUE(restored.errors.value().empty());
  // Within the solver's tolerances (TOLF 1e-8 on the relative enthalpy
  // residual, TOLX 1e-7 on the scaled unknowns).
  EXPECT_NEAR(restored.T.value(), original->T.value(), 1e-5);
  EXPECT_NEAR(restored.P.value(), 3e5, 1e-6);
  EXPECT_NEAR(total(restored).rho.value() / total(*original).rho.value(), 1.0, 1e-7);
  // Dividing by the specified value makes the tolerance relative: 1e-6 allows about 1.2 J/kmol.
  EXPECT_NEAR(total(restored).H.value() / -1.2e6, 1.0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Odbc, StreamStore,
                         testing::Values(odbctest::Database::sqlite,
                                         odbctest::Database::postgresql),
                         odbctest::databaseParameterName);

} // namespace
