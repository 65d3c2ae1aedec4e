// Distillation columns of the kernel's components, calculated through the
// library from the column's own start-up (no estimates), against an
// independent stage-by-stage solution of the same column: ColumnReference.py
// beside this file writes out the components' correlations again, solves the
// component, summation and enthalpy balances of every stage, the condenser's
// bubble point and the reboiler's flash with scipy (residuals below 1e-12),
// and prints the rows of the table below.
#include "ColumnTestSupport.h"
#include "KernelStore.h"


#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Case {
  std::vector<std::pair<std::string, double>> feed; // at 1 atm, 0.01 kmol/s
  double T;
  int stages, feedStage;
  double RR, BR;
  double D, B;                // kmol/s
  std::vector<double> xD, xB; // fractions of the feed's first components
  double Tcondenser, Treboiler;
};

const Case cases[] = {
    // subcooled, feed vapour fraction 0.000000, residual 2.4e-13
    {{{"Chemical1", 0.3}, {"Chemical2", 0.7}}, 190, 10, 5, 1, 2, 0.00505275861198, 0.00494724138802, {4.7946429527e-15, 1}, {0.606398549151, 0.393601450849}, 188.0654230689, 206.1325293469},
    // partly vaporised, feed vapour fraction 0.607545, residual 7.2e-14
    {{{"Chemical1", 0.3}, {"Chemical2", 0.7}}, 215.145, 4, 2, 1, 1, 0.0055758317872, 0.0044241682128, {3.65013206484e-07, 0.999999634987}, {0.678093105969, 0.321906894031}, 188.0654294741, 210.5025526037},
    // bubble point, feed vapour fraction 0.000000, residual 2.6e-13
    {{{"H2O", 0.5}, {"Chemical1", 0.5}}, 312.4289, 4, 2, 5, 1, 0.00152717074513, 0.00847282925487, {9.03669957809e-06, 0.9999909633}, {0.59012002355, 0.40987997645}, 292.7766935414, 318.1327849282},
    // partly vaporised, feed vapour fraction 0.382277, residual 1.6e-13
    {{{"H2O", 0.5}, {"Chemical1", 0.5}}, 330, 6, 3, 2, 2, 0.00553468658877, 0.00446531341123, {0.0966752985639, 0.903324701436}, {0.999914700354, 8.52996463571e-05}, 295.5896418561, 373.1461670126},
    // subcooled, feed vapour fraction 0.000000, residual 6.4e-13
    {{{"H2O", 0.3}, {"Chemical1", 0.7}}, 300, 30, 15, 3, 3, 0.0044189534407, 0.0055810465593, {5.70149596937e-26, 1}, {0.537533591258, 0.462466408742}, 292.7764449954, 314.6735336078},
    // subcooled, feed vapour fraction 0.000000, residual 8.3e-13
    {{{"Chemical1", 0.3}, {"Chemical2", 0.7}}, 190, 40, 20, 1, 2, 0.00505275861198, 0.00494724138802, {1.68068922677e-18, 1}, {0.606398549151, 0.393601450849}, 188.0654230689, 206.1325293469},
    // partly vaporised, feed vapour fraction 0.387231, residual 6.4e-13
    {{{"H2O", 0.9}, {"H2", 0.1}}, 365, 6, 3, 2, 2, 0.00440209387959, 0.00559790612041, {0.77283537622, 0.22716462378}, {1, -7.85939826637e-21}, 44.0353445785, 373.1678389916},
    // at the bubble point (rounded to 1e-4 K), boil-up 5: stages of the
    // start-up fail to a liquid far below their inlets and, restarted where
    // they failed, empty the top of the column. The script's own start does
    // not reach this solution: its equations were solved from the stage
    // temperatures and flows of this column (residual 3e-13).
    {{{"Chemical1", 0.3}, {"Chemical2", 0.7}}, 194.5641, 10, 5, 1, 5, 0.0076590841305,
     0.0023409158695, {0.086052603725}, {0.999999999538}, 189.6593467943, 292.7764444737},
    // The next two were solved by the script from this column's stage
    // profile (compositions, temperatures and flows), which already meets
    // the script's equations: residuals 8e-13 and 7e-13.
    // The ternary, partly vaporised (feed vapour fraction 0.408578), RR = BR = 5.
    {{{"Chemical1", 0.4}, {"Chemical2", 0.3}, {"H2O", 0.3}}, 280, 10, 5, 5, 5,
     0.005334535935623085, 0.0046654640643769224,
     {0.43762680836233236, 0.5623731916322896, 5.3777856804745444e-12},
     {0.3569771498436201, 1.3940283002925288e-12, 0.643022850154986}, 198.80064493903222,
     322.05547793178897},
    // At the bubble point, RR = BR = 2: it used to end on Newton's step size
    // ("dubious convergence").
    {{{"Chemical1", 0.5}, {"H2O", 0.5}}, 312.4289, 10, 5, 2, 2, 0.00504689479266003,
     0.004953105207339984, {0.9907029531195909, 0.009297046880408059},
     {5.335002329883368e-06, 0.9999946649976701}, 293.03349190819597, 373.166483321934},
    // 40 % vaporised, 40 stages, RR = BR = 5: Chemical1's heat of
    // vaporisation is 1.5 times Chemical2's, so the vapour flow grows up the
    // column, D exceeds the feed's Chemical2 and the bottoms are pure
    // Chemical1. Stages of the top section failed their adiabatic
    // flashes in the section's own passes and started the next pass from
    // the failed state, and the column's passes wandered to their limit. The
    // script's own start does not reach this solution (residual 8e-4): its
    // equations were solved from this column's stage profile (residual
    // 7e-13).
    {{{"Chemical1", 0.5}, {"Chemical2", 0.5}}, 223.0603, 40, 20, 5, 5, 0.00552260015832,
     0.00447739984168, {0.0946293672072, 0.905370632793}, {1, 1.19803268526e-32},
     189.8281076799, 292.7764449954},
    // Hydrogen in Chemical2 and Chemical1, 12.7 % vaporised, eight stages,
    // RR 4.4, BR 5: the reflux leaves the condenser at 49 K and the column's
    // passes swung its enthalpy between two states, each pass cut to the
    // step limit, for their whole limit (at 194.34 K Newton's method happened
    // to solve the column from where they stopped, at 194.3408 K it did
    // not). The script's own start does not reach this solution: its
    // equations were solved from this column's temperatures and flows at
    // 194.34 K (residual 4.9e-13).
    {{{"H2", 0.044}, {"Chemical2", 0.4849}, {"Chemical1", 0.4711}}, 194.340820312, 8, 5, 4.4, 5,
     0.00569834258668, 0.00430165741332, {0.0772154347175, 0.850949089944, 0.071835475339},
     {4.22863325707e-25, 1.30571577609e-07, 0.999999869428}, 48.6597174463, 292.7762974747},
    // Hydrogen in Chemical1, partly vaporised (feed vapour fraction
    // 0.106382), residual 9.1e-13: the reflux leaves the condenser at 44 K,
    // where Chemical1's liquid enthalpy falls steeply, and condenses most of
    // the vapour on the top stage. Restored from the store, the column used
    // to run its passes without their step limit and failed from both
    // starts (in such columns the reflux's enthalpy jumps between that of
    // almost pure hydrogen and that of Chemical1 from one pass to the next).
    {{{"H2", 0.05}, {"Chemical1", 0.95}}, 275.905, 14, 4, 3.7, 3.6, 0.00207549635437,
     0.00792450364563, {0.240906228983, 0.759093771017}, {5.84262794993e-28, 1}, 43.8087378408,
     292.7764449954},
    // Subcooled, six stages: the column has two steady states at 200 K and
    // only this one (the script's, from its own start) at 190 K. From three
    // passes at the CMO vapour fractions the adiabatic passes headed for the
    // other one and wandered; the second start, from the converged CMO
    // profile, reaches this one. Feed vapour fraction 0, residual 1.4e-13.
    {{{"Chemical1", 0.5}, {"Chemical2", 0.5}}, 190, 6, 3, 2, 2, 0.00416848522631,
     0.00583151477369, {9.96265995048e-11, 0.9999999999}, {0.85741015733, 0.14258984267},
     188.0654230707, 229.8361106452},
    // Partly vaporised (feed vapour fraction 0.382277), RR 3, BR 2: D is
    // almost the feed's Chemical1, so the composition front sits on the
    // feed stages, and RR 3.01 moves stage 3 from 343.8 K to 319.3 K.
    // Residual 2.1e-13.
    {{{"H2O", 0.5}, {"Chemical1", 0.5}}, 330, 6, 3, 3, 2, 0.00500257294468, 0.00499742705532,
     {0.000630943940787, 0.999369056059}, {0.999883260246, 0.000116739754367}, 292.7938045805,
     373.1381808861},
};

// The rows calculated again through the program below.
const Case &hydrogenInChemical1 = cases[std::size(cases) - 3];
const Case &sixStagesAt190K = cases[std::size(cases) - 2];
const Case &frontOnTheFeedStages = cases[std::size(cases) - 1];

class ColumnReference : public ColumnTest {};

TEST_F(ColumnReference, StageSolutionsFromTheDefaultStartUp) {
  for (const Case &c : cases) {
    std::string name;
    for (const auto &[component, z] : c.feed)
      name += component + " " + std::to_string(z) + " ";
    name += std::to_string(c.stages) + " stages at " + std::to_string(c.T) + " K, RR " +
            std::to_string(c.RR) + " BR " + std::to_string(c.BR);
    const std::unique_ptr<Column> built =
        newColumn("StreamIdealLiquidVapor", c.stages, c.feedStage);
    Column &column = *built;
    const double F = feedAndCalculate(column, c.feed, c.T, c.RR, c.BR);
    EXPECT_TRUE(column.errors.value().empty()) << name << ": " << column.errors.value().front();
    // Converged on its residuals, not on Newton's step size.
    for (const std::string &w : column.warnings.value())
      EXPECT_EQ(w.find("convergence"), std::string::npos) << name << ": " << w;

    const double D = column.Q("D:Tphase.ndot").toDouble("kmol/s");
    const double B = column.Q("B:Tphase.ndot").toDouble("kmol/s");
    EXPECT_NEAR(D / c.D, 1.0, 1e-6) << name;
    EXPECT_NEAR(B / c.B, 1.0, 1e-6) << name;
    for (std::size_t k = 0; k < c.xD.size(); ++k) {
      const std::string x = "Tphase.x[" + c.feed[k].first + "]";
      EXPECT_NEAR(column.Q("D:" + x).value(), c.xD[k], 1e-6) << name << " " << x;
      EXPECT_NEAR(column.Q("B:" + x).value(), c.xB[k], 1e-6) << name << " " << x;
    }
    // The temperatures follow the compositions: 1e-6 in a fraction of
    // almost pure bottoms is 1e-4 K.
    EXPECT_NEAR(column.T.front().value(), c.Tcondenser, 1e-4) << name;
    EXPECT_NEAR(column.T.back().value(), c.Treboiler, 1e-4) << name;
    // Component balances over the column (the condenser's vapour is empty).
    for (int i = 0; i < components.count(); ++i) {
      const std::string x = "Tphase.x[" + std::to_string(i) + "]";
      EXPECT_NEAR((D * column.Q("D:" + x).value() + B * column.Q("B:" + x).value()) / F,
                  column.Q("F:" + x).value(), 1e-9)
          << name << " " << components[i]->name();
    }
    // A converged column closes its energy balance as its exported numbers
    // show it.
    EXPECT_LT(openEnergyBalance(column), 1e-9) << name;
  }
}

// Newton's method is tried from the passes' profile before the passes
// converge; where it does not converge, the column goes back to the state
// the passes left and they go on. On the ten-stage row at 190 K the trial
// from the profile at a change below 1e-2 gives up after two iterations
// (its largest residual grows to about 28), the one below 1e-4 solves the
// column: it must reach the table's solution all the same.
TEST_F(ColumnReference, NewtonTriedTooEarlyGoesBackToThePasses) {
  const Case &c = cases[0];
  const std::unique_ptr<Column> built =
      newColumn("StreamIdealLiquidVapor", c.stages, c.feedStage);
  Column &column = *built;
  // The passes' own hand-over, without the stage profile that would solve
  // the column before them, and with the sections' passes at the CMO
  // vapour fractions run to their own limit: from the profile they then
  // leave, the first trial fails (limited, the passes reach a profile from
  // which it solves the column).
  column.tuning().profileStart = false;
  column.tuning().profileHandover = false;
  column.tuning().sectionPassesAtCmo = 0;
  feedAndSetUp(column, c.feed, c.T, c.RR, c.BR);
  // Only the lines every calculation writes.
  std::string log;
  {
    const VerbosityScope linesOfEveryCalculation(1);
    testing::internal::CaptureStdout();
    column.calculate(0);
    log = testing::internal::GetCapturedStdout();
  }
  const std::string tried = "Newton's method from the passes' profile";
  const std::size_t first = log.find(tried);
  ASSERT_NE(first, std::string::npos) << log.substr(0, 2000);
  EXPECT_NE(log.find("back to that profile, the passes go on", first), std::string::npos)
      << log.substr(first, 500);
  EXPECT_TRUE(column.errors.value().empty()) << column.errors.value().front();
  EXPECT_NEAR(column.Q("D:Tphase.ndot").toDouble("kmol/s") / c.D, 1.0, 1e-6);
  EXPECT_NEAR(column.Q("B:Tphase.ndot").toDouble("kmol/s") / c.B, 1.0, 1e-6);
  for (std::size_t k = 0; k < c.xD.size(); ++k) {
    const std::string x = "Tphase.x[" + c.feed[k].first + "]";
    EXPECT_NEAR(column.Q("D:" + x).value(), c.xD[k], 1e-6) << x;
    EXPECT_NEAR(column.Q("B:" + x).value(), c.xB[k], 1e-6) << x;
  }
  EXPECT_NEAR(column.T.front().value(), c.Tcondenser, 1e-4);
  EXPECT_NEAR(column.T.back().value(), c.Treboiler, 1e-4);
}

// A study moves a calculated column's specification and calculates it from
// its last profile. Here, from RR 3.5 and BR 1 to RR 1, BR 1 and then to
// RR 1, BR 2, Newton ran out of iterations from the previous point's profile
// although the column's own start-up converges. The reference is the
// script's own solution at RR 1, BR 2 (H2O 0.53, Chemical1 0.47 at
// 314.2091 K, 6 stages, feed on stage 2; residual 3.2e-13).
TEST_F(ColumnReference, StudyPointFailingFromTheLastProfileStartsAgain) {
  const std::unique_ptr<Column> built =
      newColumn("StreamIdealLiquidVapor", 6, 2);
  Column &column = *built;
  feedAndCalculate(column, {{"H2O", 0.53}, {"Chemical1", 0.47}}, 314.2091, 3.5, 1);
  for (const auto &[RR, BR] : {std::pair{1.0, 1.0}, std::pair{1.0, 2.0}}) {
    column.resetErrors();
    recalculate(column, RR, BR);
    EXPECT_TRUE(column.errors.value().empty())
        << "RR " << RR << " BR " << BR << ": " << column.errors.value().front();
  }
  EXPECT_NEAR(column.Q("D:Tphase.ndot").toDouble("kmol/s") / 0.00570051988893, 1.0, 1e-6);
  EXPECT_NEAR(column.Q("D:Tphase.x[H2O]").value(), 0.175543952974, 1e-6);
  EXPECT_NEAR(column.Q("B:Tphase.x[H2O]").value(), 0.999960016938, 1e-6);
  EXPECT_NEAR(column.T.front().value(), 298.1442900808, 1e-4);
  EXPECT_NEAR(column.T.back().value(), 373.1576796423, 1e-4);
}

using kerneltest::KernelRun;
using kerneltest::KernelStoreTest;

class ColumnReferenceProgram : public KernelStoreTest {
protected:
  std::string calculateStored(const Case &c, const std::string &typeU = "StreamIdealLiquidVapor");
  // The first "name = " value after the line holding block in a txt
  // export ("TAG = D <<" for the stream D); NaN where there is none.
  static double exportedAfter(const std::string &txt, const std::string &block,
                              const std::string &name);
};

// A row through the program from the listed defaults (every fraction given,
// RR and BR set): a stored, restored column runs other first passes than
// one built in memory. Expects 0 errors and the row's distillate flow;
// returns the path of the column's txt export.
std::string ColumnReferenceProgram::calculateStored(const Case &c, const std::string &typeU) {
  std::ostringstream quantities;
  quantities.imbue(std::locale::classic());
  // Every digit of the feed temperature: the sweep's feeds are the model's
  // own bubble points and vapour fractions.
  quantities.precision(17);
  quantities << R"("F.T":)" << c.T << R"(,"F.P":101325,"F:Tphase.ndot":0.01,"RR":)" << c.RR
             << R"(,"BR":)" << c.BR;
  for (const char *n : {"H2O", "H2", "Chemical1", "Chemical2", "Chemical3", "Chemical4", "Inert",
                        "Metal1", "Metal2", "Salt1", "Salt2"}) {
    double z = 0.0;
    for (const auto &[component, fraction] : c.feed)
      if (component == n)
        z = fraction;
    quantities << R"(,"F:Tphase.x[)" << n << R"(]":)" << z;
  }
  const KernelRun created =
      kernel({"new", "Column", "c", "column",
              R"({"stringOptions":{"typeU":")" + typeU + R"("},"integerOptions":{"stages":)" +
                  std::to_string(c.stages) + R"(,"feedStage":)" + std::to_string(c.feedStage) +
                  R"(},"quantities":{)" + quantities.str() + "}}"});
  EXPECT_EQ(created.status, 0) << created.err;
  const std::string id = created.lastLine();
  const KernelRun calculated = kernel({"calculate", id});
  EXPECT_EQ(calculated.status, 0) << calculated.err;
  EXPECT_NE(calculated.out.find("Computation complete with 0 errors"), std::string::npos)
      << calculated.out.substr(calculated.out.size() > 4000 ? calculated.out.size() - 4000 : 0);
  EXPECT_EQ(kernel({"txt", id}).status, 0);
  const std::string txt = workFile(id + ".txt");
  // The distillate's molar flow: the first "ndot = " of the stream D.
  EXPECT_NEAR(exportedAfter(txt, "TAG = D <<", "ndot") / c.D, 1.0, 1e-6);
  return txt;
}

double ColumnReferenceProgram::exportedAfter(const std::string &txt, const std::string &block,
                                             const std::string &name) {
  std::ifstream in(txt);
  std::string line;
  while (std::getline(in, line) && line.find(block) == std::string::npos) {
  }
  const std::string start = name + " = ";
  while (std::getline(in, line) && line.rfind(start, 0) != 0) {
  }
  if (line.rfind(start, 0) != 0) {
    ADD_FAILURE() << "no " << name << " after " << block << " in " << txt;
    return std::nan("");
  }
  std::istringstream value(line.substr(start.size()));
  value.imbue(std::locale::classic());
  double v = std::nan("");
  value >> v;
  return v;
}

// It used to fail there with "objective function insensitive".
TEST_P(ColumnReferenceProgram, SixStagesAt190KFromTheListedDefaults) {
  calculateStored(sixStagesAt190K);
}

// Its Newton iterations used to crawl along the front (steps of a
// thousandth of the Newton step) until they ran out, from both starts.
TEST_P(ColumnReferenceProgram, FrontOnTheFeedStagesFromTheListedDefaults) {
  calculateStored(frontOnTheFeedStages);
}

// Restored, its passes used to run without their step limit, which only
// the set-up of a new column had set.
TEST_P(ColumnReferenceProgram, HydrogenInChemical1FromTheListedDefaults) {
  calculateStored(hydrogenInChemical1);
}

// A PR water/Chemical2 column whose stripping stages are almost pure water
// (the feed and ratios of column_sweep.py --draw water --seed 4 --only 5,
// whose 27 stages are fed on 14). Its first start converges with those
// stages under the flash's single-phase correction; solved again without
// it, Newton's method stops on a dubious convergence at a largest residual
// of 2.35318e-11, in the feed flash's vapour fraction, which those stages
// do not touch, against the first solve's 2.35282e-11. Within
// ColumnTuning::plainSolved that solve is kept, and the first start's state
// is the column's: that of CubicColumnReference.py, solved from the
// program's profile to a residual of 2.8e-13, whose liquids
// LiquidStabilityReference.py's tangent-plane test finds stable (largest
// sum 0.557, stage 1). Without the rule the corrected state's energy
// balance was 8e-9 of its largest term, the start was thrown away, and the
// next one ended after 11 s on another profile, whose stage-7 liquid
// splits.
TEST_P(ColumnReferenceProgram, NearPureWaterStagesSolvedPlainKeepTheFirstStart) {
  const Case water{{{"H2O", 0.3448}, {"Chemical2", 0.6552}},
                   197.1728515625,
                   20,
                   10,
                   4,
                   3.4,
                   0.00655201216526,
                   0.00344798783474,
                   {1.85672155815e-06, 0.999998143278},
                   {1, 0},
                   188.651867491,
                   374.632083514};
  const std::string txt = calculateStored(water, "StreamPengRobinsonLiquidVapor");
  EXPECT_NEAR(exportedAfter(txt, "TAG = D <<", "ndot") / water.D, 1.0, 1e-9);
  // Water is the first component.
  EXPECT_NEAR(exportedAfter(txt, "TAG = D <<", "x[0]") / water.xD[0], 1.0, 1e-8);
  EXPECT_NEAR(exportedAfter(txt, "TAG = B <<", "T"), water.Treboiler, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Store, ColumnReferenceProgram,
                         ::testing::Values(odbctest::Database::sqlite),
                         odbctest::databaseParameterName);

} // namespace
