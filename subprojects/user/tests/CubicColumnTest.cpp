// Distillation columns over the equation-of-state vapour-liquid stream types,
// from the column's own start-up with the listed default liquid type
// ("StreamLiquid", replaced by the feed model's own liquid type with a
// warning), through the library and through the program: they agree with
// an independent stage-by-stage solution of the same column in which both
// phases follow the same cubic: CubicColumnReference.py beside this file
// (K from the cubic's fugacity coefficients, enthalpies as ideal gas plus
// the cubic's residual, scipy, residuals below 1e-12) prints the rows. They
// end with no error (an unbalanced unit would file one), but for the one
// error that names the first liquid of the profile which the cubic splits
// into two liquids: the script tests the reference's liquids with the
// independent tangent-plane test of LiquidStabilityReference.py (streams'
// tests) and prints that liquid with its second-liquid trial.
#include "ColumnTestSupport.h"
#include "KernelStore.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>

namespace {

struct CubicColumn {
  const char *typeU;
  const char *light, *heavy; // x is the first one's feed fraction
  double x, T;               // feed at 1 atm, 0.01 kmol/s
  int stages, feedStage;
  double RR, BR;
  double D, B, xD, xB; // kmol/s and the first component's fractions
  double Tcondenser, Treboiler;
  // The first liquid of the profile that the cubic splits (none: what is
  // null): its name in the error, its first component's fraction, its
  // temperature, and the first component's fraction in the second-liquid
  // trial.
  struct {
    const char *what;
    double x, T, w;
  } split;
};

std::string describe(const CubicColumn &c) {
  return std::string(c.typeU) + " " + c.light + "/" + c.heavy + " " + std::to_string(c.stages) +
         " stages at " + std::to_string(c.T) + " K, RR " + std::to_string(c.RR) + " BR " +
         std::to_string(c.BR);
}

const CubicColumn columns[] = {
    // subcooled, residual 1.4e-14. The liquids of stages 3, 4 and the
    // reboiler split: stage 3's with sum Y 1.88125 (stage 2's 0.9178).
    {"StreamKwongRedlichSoaveLiquidVapor", "H2O", "Chemical1", 0.3, 300, 4, 2, 2, 2,
     0.00400443320849, 0.00599556679151, 0.00907815445404, 0.494306416706, 297.1975489198,
     299.5317003942, {"the liquid of stage 3", 0.1979791784, 299.9694944635, 0.9995348811}},
    // subcooled, residual 1.2e-14
    {"StreamPengRobinsonLiquidVapor", "Chemical1", "Chemical2", 0.3, 190, 10, 5, 1, 2,
     0.00503996902941, 0.00496003097059, 5.06121889429e-19, 0.604834933045, 188.6518342478,
     205.9435783705, {}},
    // 0.1346 vaporised, residual 1.8e-14. This column has a second solution
    // (D 0.4 % lower, the stripping stages 0.01 K warmer), which the
    // reference reaches from the ideal column's start.
    {"StreamKwongRedlichSoaveLiquidVapor", "Chemical1", "Chemical2", 0.4, 200, 8, 4, 2, 2,
     0.00439759879219, 0.00560240120781, 1.07958063036e-16, 0.71397956905, 189.1445313721,
     212.9330168639, {}},
    // 0.041 vaporised, residual 4.4e-14. It failed while a solid component's
    // K-value drifted to 0 over the passes (a singular stage flash). This
    // column too has a second solution (D 0.4 % lower), which the reference
    // reaches from the ideal column's start.
    {"StreamPengRobinsonLiquidVapor", "Chemical1", "Chemical2", 0.37, 197.2788, 13, 6, 1.7, 2.2,
     0.00469563539837, 0.00530436460163, 7.27868292707e-20, 0.697538777568, 188.6518342478,
     211.7330634652, {}},
};

// At its bubble point, residual 2.2e-14. It failed after three starts:
// adiabatic passes from the CMO profile carried the enrichment front up to
// stages 3-5, from where it crept back at about one stage in 1500 section
// passes, and Newton's method could not carry it across 17 stages. It now
// converges on its third start to an almost pure Chemical1 bottoms. The
// column has other solutions (D 0.0039297 kmol/s from the reference's ideal
// start, 0.0047361 kmol/s, which it reached while each start began where
// the failed one before it had left its stages' flashes).
const CubicColumn longColumn{"StreamKwongRedlichSoaveLiquidVapor", "Chemical1", "Chemical2",
                             0.5129, 201.881103515625, 33, 22, 3.4, 2.6, 0.00487083531623,
                             0.00512916468377, 1.91934682267e-21, 0.999967892673,
                             189.1445313721, 297.0210918442, {}};
// The same column's solution from the script's own start (the ideal
// column's), which its stage profile reaches too.
const CubicColumn longColumnNearItsCmoFlows{
    "StreamKwongRedlichSoaveLiquidVapor", "Chemical1", "Chemical2", 0.5129, 201.881103515625, 33,
    22, 3.4, 2.6, 0.00392972967806, 0.00607027032194, -3.85736712029e-20, 0.844937659772,
    189.1445313721, 227.7633414003, {}};

// The converged column's one error names the liquid that splits, with its
// composition, temperature and second-liquid trial (fractions to the 4
// digits printed, the temperature to 6).
void expectSplitError(Column &column, const CubicColumn &c) {
  const std::string name = describe(c);
  ASSERT_EQ(column.errors.value().size(), 1u) << name;
  const std::string &error = column.errors.value().front();
  const std::string number = "([0-9.e-]+)";
  const std::string light = c.light, heavy = c.heavy;
  std::smatch m;
  ASSERT_TRUE(std::regex_match(
      error, m,
      std::regex("(.+) \\(" + light + " " + number + ", " + heavy + " " + number + " at " +
                 number + " K\\) is unstable: the model predicts a second liquid phase \\(" +
                 light + " " + number + ", " + heavy + " " + number +
                 "\\); the column's vapour-liquid profile is not a physical steady state")))
      << error;
  EXPECT_EQ(m[1].str(), c.split.what) << error;
  const double x = c.split.x, T = c.split.T, w = c.split.w;
  EXPECT_NEAR(std::stod(m[2].str()), x, 5e-4 * x) << error;
  EXPECT_NEAR(std::stod(m[3].str()), 1 - x, 5e-4 * (1 - x)) << error;
  EXPECT_NEAR(std::stod(m[4].str()), T, 1e-3) << error;
  EXPECT_NEAR(std::stod(m[5].str()), w, 5e-4 * w) << error;
  EXPECT_NEAR(std::stod(m[6].str()), 1 - w, 5e-4 * (1 - w)) << error;
}

// How a column's calculation ended: its passes and its errors.
struct PassesAndErrors {
  int passes;
  std::vector<std::string> errors;
};

// Column c of the table calculated from its passes alone (no stage
// profile), which is where the split-liquid rules act, its tuning changed
// by tune.
PassesAndErrors calculateFromPasses(const CubicColumn &c,
                                    const std::function<void(ColumnTuning &)> &tune) {
  const std::unique_ptr<Column> column = newColumn(c.typeU, c.stages, c.feedStage);
  ColumnTuning &t = column->tuning();
  t.profileStart = false;
  t.profileHandover = false;
  tune(t);
  feedAndCalculate(*column, {{c.light, c.x}, {c.heavy, 1.0 - c.x}}, c.T, c.RR, c.BR);
  return {column->sequentialPasses(), column->errors.value()};
}

// A drawn column calculated from its own start-up, its tuning changed by
// tune.
PassesAndErrors calculateDrawnColumn(const DrawnColumn &drawn,
                                     const std::function<void(ColumnTuning &)> &tune) {
  const std::unique_ptr<Column> column = calculateDrawn(drawn, tune);
  return {column->sequentialPasses(), column->errors.value()};
}

class CubicColumnLibrary : public ColumnTest {
protected:
  // From the column's own start-up, with its tuning changed by tune where
  // given.
  void expectConverges(const CubicColumn &c,
                       const std::function<void(ColumnTuning &)> &tune = nullptr);
};

void CubicColumnLibrary::expectConverges(const CubicColumn &c,
                                         const std::function<void(ColumnTuning &)> &tune) {
  const std::string name = describe(c);
  const std::unique_ptr<Column> built = newColumn(c.typeU, c.stages, c.feedStage);
  Column &column = *built;
  if (tune)
    tune(column.tuning());
  // The column's liquid streams are of the feed's model, and it says so.
  EXPECT_NE(column.typeW.value(), "StreamLiquid") << name;
  ASSERT_EQ(column.warnings.value().size(), 1u) << name;
  EXPECT_EQ(column.warnings.value().front(), "typeW StreamLiquid replaced by " +
                                                 column.typeW.value() + " to match typeU " +
                                                 c.typeU)
      << name;
  const double F =
      feedAndCalculate(column, {{c.light, c.x}, {c.heavy, 1.0 - c.x}}, c.T, c.RR, c.BR);
  if (c.split.what == nullptr)
    EXPECT_TRUE(column.errors.value().empty()) << name << ": " << column.errors.value().front();
  else
    expectSplitError(column, c);
  // A solved column carries no dubious-convergence warning of its solver:
  // the long column's Newton iterations end where rounding keeps the merit
  // function from falling (largest residual about 3e-11), which the
  // solver calls a local minimum.
  for (const std::string &warning : column.warnings.value())
    EXPECT_EQ(warning.find("local minimum"), std::string::npos) << name << ": " << warning;

  const double D = column.Q("D:Tphase.ndot").toDouble("kmol/s");
  const double B = column.Q("B:Tphase.ndot").toDouble("kmol/s");
  const double V = column.Q("DV:Tphase.ndot").toDouble("kmol/s");
  EXPECT_NEAR((D + B + V) / F, 1.0, 1e-9) << name;
  // The reported product ratios are the column's, not the CMO start's.
  EXPECT_NEAR(column.DF.value(), (D + V) / F, 1e-12) << name;
  EXPECT_NEAR(column.BF.value(), B / F, 1e-12) << name;
  EXPECT_NEAR(D / c.D, 1.0, 1e-6) << name;
  EXPECT_NEAR(B / c.B, 1.0, 1e-6) << name;
  const std::string light = std::to_string(components.lookup(c.light));
  EXPECT_NEAR(column.Q("D:Tphase.x[" + light + "]").value(), c.xD, 1e-6) << name;
  EXPECT_NEAR(column.Q("B:Tphase.x[" + light + "]").value(), c.xB, 1e-6) << name;
  EXPECT_NEAR(column.T.front().value(), c.Tcondenser, 1e-4) << name;
  EXPECT_NEAR(column.T.back().value(), c.Treboiler, 1e-4) << name;
  for (int i = 0; i < components.count(); ++i) {
    const std::string x = "Tphase.x[" + std::to_string(i) + "]";
    EXPECT_NEAR((D * column.Q("D:" + x).value() + B * column.Q("B:" + x).value() +
                 V * column.Q("DV:" + x).value()) /
                    F,
                column.Q("F:" + x).value(), 1e-9)
        << name << " " << components[i]->name();
  }
  // The condenser's and reboiler's duties are their streams' enthalpy
  // balances, in one model: a converged column closes its energy balance.
  EXPECT_LT(openEnergyBalance(column), 1e-9) << name;
}

TEST_F(CubicColumnLibrary, ConvergesWithBalancedUnitsFromTheDefaultStartUp) {
  for (const CubicColumn &c : columns)
    expectConverges(c);
}

// Without the stage profile, its passes' two failing starts cost about 40 s
// unsanitized, over ten times that under the address sanitizer: it runs
// where the kernel is built for speed. Its last start reaches the solution
// of an almost pure Chemical1 bottoms.
TEST_F(CubicColumnLibrary, LongColumnAtItsBubblePointConvergesOnItsLastStart) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "about 40 s unsanitized, over ten times that under the address sanitizer";
#endif
  expectConverges(longColumn, [](ColumnTuning &t) {
    t.profileStart = false;
    t.profileHandover = false;
  });
}

// From its own start-up the same column's stage profile reaches its
// steady state near the flows of constant molar overflow (D 0.00393 kmol/s
// against 0.00371 by CMO), which the reference's stage-by-stage solution
// from its own start reaches too.
TEST_F(CubicColumnLibrary, LongColumnFromItsStageProfileReachesTheStateNearItsCmoFlows) {
  expectConverges(longColumnNearItsCmoFlows);
}

// Feed types with solids need liquid streams that take them, and the liquid
// streams of an equation-of-state column must be of the feed's model; a
// column that would fail in every flash, or unbalance every unit, is refused
// when it is built.
TEST_F(CubicColumnLibrary, RefusesLiquidStreamsThatCannotServeItsFeed) {
  const struct {
    const char *typeU, *typeW, *message;
  } rows[] = {
      {"StreamIdealLiquidSolidVapor", "StreamLiquid",
       "typeW StreamLiquid has no solid phase for the solids of typeU StreamIdealLiquidSolidVapor"},
      {"StreamKwongRedlichSoaveLiquidSolidVapor", "StreamLiquid",
       "typeU StreamKwongRedlichSoaveLiquidSolidVapor has solids, and no liquid stream of its "
       "model carries them"},
      {"StreamPengRobinsonLiquidVapor", "StreamIdealLiquidSolid",
       "typeW StreamIdealLiquidSolid does not match typeU StreamPengRobinsonLiquidVapor: the "
       "column's liquid streams must be StreamPengRobinsonLiquid"},
      {"StreamKwongRedlichSoaveLiquidVapor", "StreamPengRobinsonLiquid",
       "the column's liquid streams must be StreamKwongRedlichSoaveLiquid"},
  };
  for (const auto &row : rows) {
    Defaults options("c", "column");
    options.setInteger("stages", 4).setInteger("feedStage", 2);
    options.setString("typeU", row.typeU).setString("typeW", row.typeW);
    try {
      NodeFactory().create("Column", options, 0, nullptr, nullptr, nullptr);
      ADD_FAILURE() << row.typeU << " was built";
    } catch (const Error &e) {
      EXPECT_NE(e.message().find(row.message), std::string::npos) << e.message();
    }
  }
  // With a liquid type that carries the solid, or the feed model's own
  // liquid type, the column is built.
  const char *const built[][2] = {
      {"StreamIdealLiquidSolidVapor", "StreamIdealLiquidSolid"},
      {"StreamPengRobinsonLiquidVapor", "StreamPengRobinsonLiquid"},
  };
  for (const auto &types : built) {
    Defaults options("c", "column");
    options.setInteger("stages", 4).setInteger("feedStage", 2);
    options.setString("typeU", types[0]).setString("typeW", types[1]);
    EXPECT_NO_THROW(NodeFactory().create("Column", options, 0, nullptr, nullptr, nullptr))
        << types[0];
  }
}

// A condenser that fails pass after pass on a top vapour without a bubble
// point (water with 1 % hydrogen at 1 atm: its liquid boils at every
// temperature) ends the passes after ColumnTuning::hopelessPasses of them,
// and the column names that cause first. Without the rule the passes run
// to their limit and Newton's method fails after them, with no cause first.
TEST_F(CubicColumnLibrary, HopelessCondenserEndsThePassesWithItsCause) {
  struct Run {
    int passes;
    std::string firstError;
  };
  const ColumnTuning defaults;
  const auto calculate = [](const std::function<void(ColumnTuning &)> &tune) {
    const std::unique_ptr<Column> column = newColumn("StreamPengRobinsonLiquidVapor", 2, 1);
    tune(column->tuning());
    feedAndCalculate(*column, {{"H2O", 0.99}, {"H2", 0.01}}, 300.0, 2.0, 2.0);
    return Run{column->sequentialPasses(),
               column->errors.value().empty() ? "" : column->errors.value().front()};
  };
  const Run with = calculate([](ColumnTuning &t) { t.minPasses = 20; });
  const Run without = calculate([](ColumnTuning &t) {
    t.minPasses = 20;
    t.hopelessPasses = 1000000;
  });
  EXPECT_NE(with.firstError.find("has no bubble point at 101325 Pa"), std::string::npos)
      << with.firstError;
  EXPECT_LE(with.passes, defaults.minCmoPasses + defaults.hopelessPasses);
  EXPECT_EQ(without.firstError, "simultaneous convergence failure;");
  EXPECT_GT(without.passes, with.passes);
}

// The same top vapour at the CMO vapour fractions: the enrichment stages
// cannot all be flashed there, and its section's own passes wander. With
// the rule they end after ColumnTuning::sectionPassesAtCmo in each pass at
// those fractions; without it they run to the section's limit. The column
// names the same cause either way.
TEST_F(CubicColumnLibrary, SectionPassesAtTheCmoFractionsAreLimited) {
  struct Run {
    int topStageFlashes;
    std::string firstError;
  };
  const auto calculate = [](int sectionPassesAtCmo) {
    const std::unique_ptr<Column> column = newColumn("StreamPengRobinsonLiquidVapor", 8, 4);
    column->tuning().sectionPassesAtCmo = sectionPassesAtCmo;
    feedAndCalculate(*column, {{"H2O", 0.99}, {"H2", 0.01}}, 300.0, 2.0, 2.0);
    return Run{column->I("ENRICH:S[0].nCalculations"),
               column->errors.value().empty() ? "" : column->errors.value().front()};
  };
  const Run with = calculate(ColumnTuning().sectionPassesAtCmo);
  const Run without = calculate(0);
  EXPECT_NE(with.firstError.find("has no bubble point at 101325 Pa"), std::string::npos)
      << with.firstError;
  EXPECT_NE(without.firstError.find("has no bubble point at 101325 Pa"), std::string::npos)
      << without.firstError;
  EXPECT_LT(with.topStageFlashes, without.topStageFlashes);
}

// The passes of the table's water/Chemical1 column, whose feed liquid the
// cubic splits as it splits the liquids of stages 3, 4 and the reboiler at
// the solution: with the rule they end after ColumnTuning::
// splitLiquidPasses adiabatic passes that carry a stage liquid that splits,
// and the column names the feed's liquid; without it they converge to the
// vapour-liquid profile whose stage 3 liquid splits. Both from the passes
// alone (no stage profile), which is where the rule acts.
TEST_F(CubicColumnLibrary, SplitLiquidsEndThePassesWithTheFeedsCause) {
  const ColumnTuning defaults;
  const auto calculate = [](int splitLiquidPasses) {
    return calculateFromPasses(columns[0], [splitLiquidPasses](ColumnTuning &t) {
      t.splitLiquidPasses = splitLiquidPasses;
    });
  };
  const PassesAndErrors with = calculate(defaults.splitLiquidPasses);
  const PassesAndErrors without = calculate(1000000);
  ASSERT_FALSE(with.errors.empty());
  EXPECT_TRUE(std::regex_match(
      with.errors.front(),
      std::regex("the feed liquid \\(H2O 0\\.3, Chemical1 0\\.7 at 300 K\\) is unstable: the "
                 "model predicts a second liquid phase \\(.+\\), which a vapour-liquid column "
                 "cannot hold")))
      << with.errors.front();
  EXPECT_LE(with.passes, defaults.minCmoPasses + defaults.splitLiquidPasses);
  ASSERT_EQ(without.errors.size(), 1u);
  EXPECT_EQ(without.errors.front().rfind("the liquid of stage 3 (", 0), 0u)
      << without.errors.front();
  EXPECT_GT(without.passes, with.passes);
}

// The passes of the same column with the feed's rule taken out: its stage
// 3 liquid splits pass after pass as they come to the vapour-liquid
// profile that holds it. With the rule they end after ColumnTuning::
// stageSplitPasses passes in a row, at changes below stageSplitChange, in
// which the same stage liquid split, and the column names a liquid that
// splits; without it they converge to that profile, which the converged
// column names as no physical steady state.
TEST_F(CubicColumnLibrary, SameStageLiquidSplittingEndsThePasses) {
  const ColumnTuning defaults;
  const auto calculate = [](int stageSplitPasses) {
    return calculateFromPasses(columns[0], [stageSplitPasses](ColumnTuning &t) {
      t.splitLiquidPasses = 1000000;
      t.stageSplitPasses = stageSplitPasses;
    });
  };
  const PassesAndErrors with = calculate(defaults.stageSplitPasses);
  const PassesAndErrors without = calculate(1000000);
  ASSERT_EQ(with.errors.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(with.errors.front(), std::regex("the liquid of stage [1-4] \\(H2O .+\\) "
                                                       "is unstable: the model predicts a "
                                                       "second liquid phase \\(.+\\), which a "
                                                       "vapour-liquid column cannot hold")))
      << with.errors.front();
  ASSERT_EQ(without.errors.size(), 1u);
  EXPECT_EQ(without.errors.front().rfind("the liquid of stage 3 (", 0), 0u)
      << without.errors.front();
  EXPECT_GT(without.passes, with.passes);
}

// A PR Chemical2/water column of 6 stages fed on stage 3 (Chemical2
// 0.5133, 57.8 % vaporised at 323.729 K, RR 1.3, BR 2.6; column_sweep.py
// --draw pressure --seed 1 --only 1), from the start-up a user gets. Its
// adiabatic passes carry a condenser liquid that the cubic splits, pass
// after pass, without coming closer to a steady state. With the rule they
// end after ColumnTuning::wanderingSplitPasses such passes, on the last
// one's condenser liquid (H2O 0.3166, Chemical2 0.6834 at 184.839 K:
// LiquidStabilityReference.py's tangent-plane test of it finds a second
// liquid of H2O 0.99998, Chemical2 1.863e-5, sum Y 11.59); without it they
// run on, and the stage profile from them solves the column's equations
// with a condenser liquid that splits.
TEST_F(CubicColumnLibrary, WanderingSplitLiquidsEndThePasses) {
  const auto calculate = [](int wanderingSplitPasses) {
    const std::unique_ptr<Column> column = newColumn("StreamPengRobinsonLiquidVapor", 6, 3);
    column->tuning().wanderingSplitPasses = wanderingSplitPasses;
    feedAndCalculate(*column, {{"Chemical2", 0.5133}, {"H2O", 0.4867}}, 323.729248046875, 1.3,
                     2.6);
    return PassesAndErrors{column->sequentialPasses(), column->errors.value()};
  };
  const int passes = ColumnTuning().wanderingSplitPasses;
  const PassesAndErrors with = calculate(passes);
  const PassesAndErrors without = calculate(1000000);
  ASSERT_EQ(with.errors.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      with.errors.front(),
      std::regex("the condenser liquid \\(H2O 0\\.3166, Chemical2 0\\.6834 at 184\\.839 K\\) is "
                 "unstable: the model predicts a second liquid phase \\(H2O 1, Chemical2 "
                 "1\\.863e-05\\), which a vapour-liquid column cannot hold; the column's passes "
                 "carried a liquid that splits in " +
                 std::to_string(passes) +
                 " passes in a row, none of them closer to a steady state than before")))
      << with.errors.front();
  ASSERT_EQ(without.errors.size(), 1u);
  EXPECT_EQ(without.errors.front().rfind("the condenser liquid (", 0), 0u)
      << without.errors.front();
  EXPECT_NE(without.errors.front().find("not a physical steady state"), std::string::npos)
      << without.errors.front();
  EXPECT_GT(without.passes, with.passes);
}

// An SRK water/Chemical2 column fed H2O 0.3785, 67.5 % vaporised at
// 341.288 K, RR 4.4, BR 1.7, at 3.119 bar, 0.036 bar across its condenser:
// the feed of column_sweep.py --draw water --seed 1 --only 33, whose column
// has 10 stages.
DrawnColumn waterChemical2At3Bar(int stages, int feedStage) {
  return {"StreamKwongRedlichSoaveLiquidVapor",
          stages,
          feedStage,
          {311900.0, 3600.0, 0.0},
          {{"H2O", 0.3785}, {"Chemical2", 0.6215}},
          341.287841796875,
          4.4,
          1.7};
}

// That column with 4 stages, fed on stage 2. From the start-up a user gets, one
// of its stages fails to solve pass after pass near a steady state, with a
// liquid that the cubic splits. With the rule the passes end after
// ColumnTuning::failedStageSplitPasses such passes, on that liquid (46
// passes); without it they run on until the wandering-split rule ends them
// on a split liquid too (57 passes).
TEST_F(CubicColumnLibrary, FailedStageLiquidSplittingEndsThePasses) {
  const DrawnColumn drawn = waterChemical2At3Bar(4, 2);
  const auto calculate = [&drawn](int failedStageSplitPasses) {
    return calculateDrawnColumn(
        drawn, [&](ColumnTuning &t) { t.failedStageSplitPasses = failedStageSplitPasses; });
  };
  const int passes = ColumnTuning().failedStageSplitPasses;
  const PassesAndErrors with = calculate(passes);
  const PassesAndErrors without = calculate(1000000);
  ASSERT_EQ(with.errors.size(), 1u);
  EXPECT_TRUE(std::regex_match(
      with.errors.front(),
      std::regex("the liquid of stage [1-4] \\(H2O .+\\) is unstable: the model predicts a "
                 "second liquid phase \\(.+\\), which a vapour-liquid column cannot hold; the "
                 "column's passes carried it, on a stage that failed to solve, in " +
                 std::to_string(passes) + " passes in a row near a steady state")))
      << with.errors.front();
  ASSERT_EQ(without.errors.size(), 1u);
  EXPECT_NE(without.errors.front().find("second liquid phase"), std::string::npos)
      << without.errors.front();
  EXPECT_EQ(without.errors.front().find("on a stage that failed to solve"), std::string::npos)
      << without.errors.front();
  EXPECT_GT(without.passes, with.passes);
}

// That column with 8 stages, fed on stage 5. From the start-up a user gets, a stage fails to solve near a
// steady state, with a liquid that the cubic splits. While the passes carry
// it, the sections' own passes end after ColumnTuning::
// sectionFailedStagePasses in which a stage failed; without the rule they
// re-solve the failed stage in each of theirs until they converge or reach
// their limit. The column ends on the same cause in as many passes either
// way (34), with fewer section passes: 136 calculations of the stage
// calculated most, against 206.
TEST_F(CubicColumnLibrary, SectionsStopResolvingAFailedStageWhoseLiquidSplits) {
  const DrawnColumn drawn = waterChemical2At3Bar(8, 5);
  struct Run {
    int passes;
    int sectionPasses;
    std::vector<std::string> errors;
  };
  const auto calculate = [&drawn](int sectionFailedStagePasses) {
    const std::unique_ptr<Column> column = calculateDrawn(
        drawn, [&](ColumnTuning &t) { t.sectionFailedStagePasses = sectionFailedStagePasses; });
    // A failed stage restarts its count: the stage calculated most counts
    // the passes of a section whose stages did not fail.
    int most = 0;
    for (const std::string section : {"ENRICH", "STRIP"})
      for (int k = 0; k < column->at(section).I("nStage"); ++k)
        most = std::max(most,
                        column->I(section + ":S[" + std::to_string(k) + "].nCalculations"));
    return Run{column->sequentialPasses(), most, column->errors.value()};
  };
  const Run with = calculate(ColumnTuning().sectionFailedStagePasses);
  const Run without = calculate(0);
  for (const Run *run : {&with, &without}) {
    ASSERT_EQ(run->errors.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        run->errors.front(),
        std::regex("the liquid of stage [1-8] \\(H2O .+\\) is unstable: the model predicts a "
                   "second liquid phase \\(.+\\), which a vapour-liquid column cannot hold; "
                   "the column's passes carried it, on a stage that failed to solve, in [0-9]+ "
                   "passes in a row near a steady state")))
        << run->errors.front();
  }
  EXPECT_EQ(with.passes, without.passes);
  EXPECT_LT(with.sectionPasses, without.sectionPasses);
}

// Counts of 0 for the split-liquid rules (a caller's tuning) on a column
// whose liquids do not split: a pass without a split liquid ends nothing,
// and the column converges on the same passes as with the listed counts.
// The rules used to read the liquid of no stage there, and crashed.
TEST_F(CubicColumnLibrary, SplitLiquidRulesOfZeroPassesLeaveAColumnWithoutSplitLiquids) {
  const PassesAndErrors listed = calculateFromPasses(columns[1], [](ColumnTuning &) {});
  const PassesAndErrors zero = calculateFromPasses(columns[1], [](ColumnTuning &t) {
    t.splitLiquidPasses = 0;
    t.stageSplitPasses = 0;
    t.failedStageSplitPasses = 0;
    t.wanderingSplitPasses = 0;
  });
  EXPECT_TRUE(listed.errors.empty()) << listed.errors.front();
  EXPECT_TRUE(zero.errors.empty()) << zero.errors.front();
  EXPECT_EQ(zero.passes, listed.passes);
}

// An SRK water/Chemical2 column of 5 stages (H2O 0.3974, fed on stage 3,
// RR 5, BR 2.4) at 3.211 bar, 0.195 bar across its condenser, fed 61.2 %
// vaporised at 311.056 K (column_sweep.py --draw pressure --seed 22 --only
// 43). Its stage profile solves its equations with a liquid that the cubic
// splits (stage 3's, nearly pure Chemical2 at 213 K). Where Newton's method
// fails from that profile (in the program it stalls at a largest residual
// of 3e-5; here it is made to fail, by a patience of one iteration), the
// column names that liquid with the rule and does not start again: its one
// pass is the profile's. Without the rule it starts again, from passes,
// which wander among profiles holding split liquids (50 passes).
TEST_F(CubicColumnLibrary, SplitLiquidOfTheStageProfileEndsTheStarts) {
  const DrawnColumn drawn{"StreamKwongRedlichSoaveLiquidVapor",
                          5,
                          3,
                          {321100.0, 19500.0, 0.0},
                          {{"H2O", 0.3974}, {"Chemical2", 0.6026}},
                          311.055908203125,
                          5.0,
                          2.4};
  const auto calculate = [&drawn](bool profileLiquidsTested) {
    return calculateDrawnColumn(drawn, [&](ColumnTuning &t) {
      t.profileLiquidsTested = profileLiquidsTested;
      t.patienceIterations = 1;
      t.patienceFall = 1e-300;
    });
  };
  const PassesAndErrors with = calculate(true);
  const PassesAndErrors without = calculate(false);
  const std::regex splitLiquid("the liquid of stage 3 \\(H2O .+\\) is unstable: the model "
                               "predicts a second liquid phase \\(.+\\), which a vapour-liquid "
                               "column cannot hold");
  EXPECT_TRUE(std::any_of(with.errors.begin(), with.errors.end(), [&](const std::string &e) {
    return std::regex_match(e, splitLiquid);
  }));
  EXPECT_EQ(with.passes, 1);
  ASSERT_FALSE(without.errors.empty());
  EXPECT_NE(without.errors.back().find("second liquid phase"), std::string::npos)
      << without.errors.back();
  EXPECT_GT(without.passes, with.passes);
}

// A PR H2/Chemical2/Chemical1 column of 5 stages at 2.674 bar (H2 1.47 %,
// Chemical2 48.37 %, fed on stage 2 at 229.423 K, RR 2.8, BR 4.2;
// column_sweep.py --draw pressure --seed 1 --only 9), which no start brings
// to a steady state: each start's passes wander at changes of 5e-4 to 0.55
// until their limit of 100, which leaves no room for the listed count of
// 100. With the rule at 50 passes, the first start's passes end once they
// have come no closer in 50, and the start ends there; the later starts
// fail as they did, and the column ends with the same errors.
TEST_F(CubicColumnLibrary, PassesComingNoCloserEndTheirStart) {
  const DrawnColumn drawn{"StreamPengRobinsonLiquidVapor",
                          5,
                          2,
                          {267400.0, 0.0, 0.0},
                          {{"H2", 0.0147}, {"Chemical2", 0.4837}, {"Chemical1", 0.5016}},
                          229.422607421875,
                          2.8,
                          4.2};
  const auto calculate = [&drawn](int wanderingPasses) {
    return calculateDrawnColumn(drawn,
                                [&](ColumnTuning &t) { t.wanderingPasses = wanderingPasses; });
  };
  const PassesAndErrors with = calculate(50);
  const PassesAndErrors without = calculate(0);
  EXPECT_LT(with.passes, without.passes);
  ASSERT_FALSE(with.errors.empty());
  EXPECT_EQ(with.errors, without.errors);
}

using kerneltest::KernelRun;
using kerneltest::KernelStoreTest;

class CubicColumnProgram : public KernelStoreTest {};

// The descriptor of a column of c's type, pair and specifications from the
// listed defaults otherwise.
std::string descriptor(const CubicColumn &c) {
  std::string quantities = "\"F.T\":" + std::to_string(c.T) +
                           ",\"F.P\":101325,\"F:Tphase.ndot\":0.01,\"RR\":" +
                           std::to_string(c.RR) + ",\"BR\":" + std::to_string(c.BR);
  for (const char *n : {"H2O", "H2", "Chemical1", "Chemical2", "Chemical3", "Chemical4", "Inert",
                        "Metal1", "Metal2", "Salt1", "Salt2"}) {
    const std::string s = n;
    quantities += R"(,"F:Tphase.x[)" + s + R"(]":)" +
                  (s == c.light ? std::to_string(c.x) : s == c.heavy ? std::to_string(1 - c.x) : "0");
  }
  return std::string(R"({"stringOptions":{"typeU":")") + c.typeU +
         R"("},"integerOptions":{"stages":)" + std::to_string(c.stages) +
         R"(,"feedStage":)" + std::to_string(c.feedStage) + R"(},"quantities":{)" + quantities +
         "}}";
}

// From the listed defaults with only typeU chosen: the Peng-Robinson column
// could not even be created before its flashes were registered.
TEST_P(CubicColumnProgram, CalculatesFromTheListedDefaults) {
  const KernelRun created = kernel({"new", "Column", "c", "column", descriptor(columns[1])});
  ASSERT_EQ(created.status, 0) << created.err;
  const KernelRun calculated = kernel({"calculate", created.lastLine()});
  EXPECT_EQ(calculated.status, 0) << calculated.err;
  EXPECT_NE(calculated.out.find("Computation complete with 0 errors"), std::string::npos)
      << calculated.out.substr(calculated.out.size() > 4000 ? calculated.out.size() - 4000 : 0);
}

// Under a total condenser at 1 atm a liquid of water with a little hydrogen
// has no bubble point in Peng-Robinson: its vapour trials sum to more than 1
// at every temperature from 16.6 to 647 K where it is a liquid (at least 3.6
// for 1e-5 H2, 106 for 1 %: LiquidStabilityReference.py), so the column
// fails. The failed calculation says why in one more error, and the run logs
// each error it counts once (the errors of a section's stages used to be
// logged by the section and again by the column). No start can help: the
// passes end once the condenser has failed on such a top vapour pass after
// pass, and the column does not start again (two starts of a 40-stage
// column ran for more than 15 minutes).
TEST_P(CubicColumnProgram, FailedColumnSaysWhyAndLogsTheErrorsItCounts) {
  const CubicColumn c{"StreamPengRobinsonLiquidVapor", "H2O", "H2", 0.99, 300, 2, 1, 2, 2,
                      0, 0, 0, 0, 0, 0, {}};
  const KernelRun created = kernel({"new", "Column", "c", "column", descriptor(c)});
  ASSERT_EQ(created.status, 0) << created.err;
  const KernelRun calculated = kernel({"calculate", created.lastLine()});
  EXPECT_EQ(calculated.status, 172) << calculated.err;
  std::smatch complete;
  ASSERT_TRUE(std::regex_search(calculated.out, complete,
                                std::regex("Computation complete with (\\d+) errors")))
      << calculated.err;
  const std::regex logged("===== Logging error ");
  EXPECT_EQ(std::to_string(std::distance(
                std::sregex_iterator(calculated.out.begin(), calculated.out.end(), logged),
                std::sregex_iterator())),
            complete[1].str());
  EXPECT_TRUE(std::regex_search(
      calculated.out,
      std::regex("===== Logging error the condenser liquid \\(H2O [0-9.e-]+, H2 [0-9.e-]+\\) has "
                 "no bubble point at 101325 Pa: the model boils it at every temperature from "
                 "16\\.595 to 647\\.13 K at which it holds it as a liquid, so the column cannot "
                 "condense its top vapour in c\n")))
      << calculated.out.substr(calculated.out.size() > 4000 ? calculated.out.size() - 4000 : 0);
  EXPECT_NE(calculated.out.find("Column::post * The condenser has failed in 10 passes in a row on a "
                                "top vapour without a bubble point at its pressure"),
            std::string::npos);
  EXPECT_NE(calculated.out.find("Column::calculate * Not starting again: the condenser liquid has no "
                                "bubble point at the column's pressure"),
            std::string::npos);
  EXPECT_EQ(calculated.out.find("Starting again"), std::string::npos);
}

// A Newton iterate of this column (water, Chemical2 and a little hydrogen,
// 0.898 vaporised) took a stage outside the cubic's domain, a NaN
// temperature in an enthalpy, at an evaluation that is no trial of the line
// search. The exception used to abandon the whole calculation: no
// "Computation complete", only its call trace ("temperature must be
// positive: -nan K") and no error saying why the column has no steady
// state. Such a failed solution is filed like any other (Column::go); this
// column's passes now end before Newton's method, on a top vapour that its
// condenser cannot condense, and the column ends with the reason its state
// shows first: its feed's liquid splits into two liquids, after its first
// start.
TEST_P(CubicColumnProgram, NewtonIterateOutsideTheModelFailsTheSolutionNotTheCalculation) {
  std::string quantities = R"("F.T":179.508056640625,"F.P":101325,"F:Tphase.ndot":0.01,"RR":3.5,"BR":3)";
  const std::pair<const char *, double> feed[] = {{"H2O", 0.1016}, {"H2", 0.0462}, {"Chemical2", 0.8522}};
  for (const char *n : {"H2O", "H2", "Chemical1", "Chemical2", "Chemical3", "Chemical4", "Inert",
                        "Metal1", "Metal2", "Salt1", "Salt2"}) {
    double x = 0;
    for (const auto &[component, z] : feed)
      if (std::string(component) == n)
        x = z;
    quantities += R"(,"F:Tphase.x[)" + std::string(n) + R"(]":)" + std::to_string(x);
  }
  const std::string descriptor =
      R"({"stringOptions":{"typeU":"StreamPengRobinsonLiquidVapor"},"integerOptions":{"stages":5,"feedStage":2},"quantities":{)" +
      quantities + "}}";
  const KernelRun created = kernel({"new", "Column", "c", "column", descriptor});
  ASSERT_EQ(created.status, 0) << created.err;
  const KernelRun calculated = kernel({"calculate", created.lastLine()});
  EXPECT_EQ(calculated.status, 172) << calculated.err;
  EXPECT_NE(calculated.out.find("Computation complete with"), std::string::npos) << calculated.err;
  EXPECT_EQ(calculated.err.find("Error was thrown"), std::string::npos) << calculated.err;
  EXPECT_TRUE(std::regex_search(
      calculated.out,
      std::regex("===== Logging error the feed liquid \\(H2O [0-9.e-]+, H2 [0-9.e-]+, Chemical2 "
                 "[0-9.e-]+ at 179\\.508 K\\) is unstable: the model predicts a second liquid "
                 "phase")))
      << calculated.out.substr(calculated.out.size() > 4000 ? calculated.out.size() - 4000 : 0);
  // After a failed first start, a column whose feed liquid splits is not
  // started again: the water columns that did converge on a start again
  // held a stage liquid that splits, after minutes.
  EXPECT_NE(calculated.out.find("Column::calculate * Not starting again: the model splits the "
                                "feed liquid into two liquids"),
            std::string::npos);
  EXPECT_EQ(calculated.out.find("Starting again"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Store, CubicColumnProgram, ::testing::Values(odbctest::Database::sqlite),
                         odbctest::databaseParameterName);

} // namespace
