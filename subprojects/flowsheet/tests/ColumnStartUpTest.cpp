// The rules of the column's start-up (ColumnStrategy.h), each taken on its
// own on a small column of the constant-volatility pair, with it and
// without it: both runs reach the same steady state, and the rule shows in
// the work the start did (its sequential passes, its stages' flashes).
// Column: six stages (feed stage 3), RR = BR = 2, 1 kmol/s of subcooled
// equimolar feed at 1 bar (ColumnSolutionTest.cpp solves it against an
// independent stage-by-stage calculation).

#include "ColumnTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace columntest;

namespace {

// What one calculation did and reached.
struct StartUpRun {
  int passes = 0;
  // Calculations of the top stage: every pass of the enrichment section
  // flashes it once.
  int topStageFlashes = 0;
  double D = 0.0, xD = 0.0;
  std::string firstError;
};

class ColumnStartUpRule : public ColumnFixture {
protected:
  static StartUpRun calculate(const std::function<void(ColumnTuning &)> &tune) {
    std::unique_ptr<Column> column = makeColumn(columnOptions(6, 3));
    column->P1 = Value(1e5, "Pa");
    Stream &feed = streamOf(*column, "F");
    setFeed(feed, {0.5, 0.5}, 250.0, 1e5, 1.0);
    feed.go(SolutionMode::sequential);
    tune(column->tuning());
    column->setup();
    column->calculate(0);
    StartUpRun run;
    run.passes = column->sequentialPasses();
    run.topStageFlashes = column->I("ENRICH:S[0].nCalculations");
    run.D = column->Q("D:Tphase.ndot").value();
    run.xD = column->Q("D:Tphase.x[0]").value();
    if (!column->errors.value().empty())
      run.firstError = column->errors.value().front();
    return run;
  }

  // Both runs converged, to the same steady state.
  static void expectSameSteadyState(const StartUpRun &with, const StartUpRun &without) {
    EXPECT_EQ(with.firstError, "");
    EXPECT_EQ(without.firstError, "");
    EXPECT_NEAR(with.D, without.D, 1e-9);
    EXPECT_NEAR(with.xD, without.xD, 1e-9);
  }
};

const auto passesOnly = [](ColumnTuning &t) {
  t.profileStart = false;
  t.profileHandover = false;
  t.newtonTrials = false;
};

TEST_F(ColumnStartUpRule, ProfileStartReplacesThePasses) {
  const StartUpRun with = calculate([](ColumnTuning &) {});
  const StartUpRun without = calculate([](ColumnTuning &t) { t.profileStart = false; });
  expectSameSteadyState(with, without);
  // One pass runs every unit from the profile; the passes take 15.
  EXPECT_EQ(with.passes, 1);
  EXPECT_GT(without.passes, 5);
}

TEST_F(ColumnStartUpRule, ProfileHandoverEndsThePassesEarly) {
  const StartUpRun with = calculate([](ColumnTuning &t) {
    passesOnly(t);
    t.profileHandover = true;
  });
  const StartUpRun without = calculate(passesOnly);
  expectSameSteadyState(with, without);
  // The passes hand their profile over once their change is below 1e-2
  // (15 passes), where they would run on to their tolerance (97).
  EXPECT_LT(3 * with.passes, without.passes);
}

TEST_F(ColumnStartUpRule, NewtonTrialsEndThePassesEarly) {
  const StartUpRun with = calculate([](ColumnTuning &t) {
    passesOnly(t);
    t.newtonTrials = true;
  });
  const StartUpRun without = calculate(passesOnly);
  expectSameSteadyState(with, without);
  // Newton's method from the passes' profile, once their change is below
  // 1e-2, solves the column (14 passes against 97).
  EXPECT_LT(3 * with.passes, without.passes);
}

TEST_F(ColumnStartUpRule, SectionsStopAtAShareOfTheColumnChange) {
  const StartUpRun with = calculate(passesOnly);
  const StartUpRun without = calculate([](ColumnTuning &t) {
    passesOnly(t);
    t.sectionShareOfColumnChange = 0.0;
  });
  expectSameSteadyState(with, without);
  // About as many column passes (97 against 90), for fewer passes of the
  // sections (302 flashes of the top stage against 548).
  EXPECT_LT(with.passes, 2 * without.passes);
  EXPECT_LT(5 * with.topStageFlashes, 4 * without.topStageFlashes);
}

} // namespace
