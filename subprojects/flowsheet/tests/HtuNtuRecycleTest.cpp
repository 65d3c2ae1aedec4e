// The packed column inside a flowsheet's simultaneous solution: a recycle of
// its vapour outlet to its gas inlet. The enclosing residuals follow the
// unknowns alone, with the derivatives of the differences, a
// recalculation after a changed feed closes the balances, and the stored
// recycle read back recalculates to its stored state.

#include "FlowsheetTestSupport.h"
#include "HtuNtuTestSupport.h"
#include "OdbcTestStore.h"

#include "velta/core/SolverNleRecipes.h"
#include "velta/persistency/PersistencyOdbc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace flowsheettest;

namespace {

const char *const componentNames[] = {"N2", "H2O", "Solute", "Trace"};

// The fresh gas: solute in nitrogen at 300 K and 2.05 bar.
void feedGas(FlowSheet &fs, double ndot, double solute) {
  setFeed(streamOf(fs, "GAS"), {1.0 - solute, 0.0, solute, 0.0}, 300.0, 2.05e5, ndot);
}

// GAS -> MIX -> SUCTION -> COL (in1), WATER -> COL (in2); COL's vapour
// TOP -> TEE -> VENT and REC, all but the vented fraction back to MIX;
// COL's liquid BOTTOM out. The column is the test absorber's: startID 2,
// 1 m of packing, 1.2 m wide.
std::unique_ptr<FlowSheet> recycledGas(double vented) {
  auto fs = makeFlowSheet<FlowSheet>("PlainFlowSheet");
  fs->addUnit("Mixer", Defaults("MIX", "gas mixer"));
  fs->addUnit("HtuNtu", Defaults("COL", "absorber").setInteger("startID", 2));
  fs->addUnit("Divider", Defaults("TEE", "gas divider"));
  const std::string type = "StreamIdealLiquidVapor";
  fs->addStream(type, Defaults("GAS", "fresh gas"), "source", "out", "MIX", "in");
  fs->addStream(type, Defaults("SUCTION", "mixed gas"), "MIX", "out", "COL", "in1");
  fs->addStream(type, Defaults("WATER", "water"), "source", "out", "COL", "in2");
  fs->addStream(type, Defaults("TOP", "column gas"), "COL", "out1", "TEE", "in");
  fs->addStream(type, Defaults("BOTTOM", "column liquid"), "COL", "out2", "sink", "in");
  fs->addStream(type, Defaults("VENT", "vent"), "TEE", "out", "sink", "in");
  fs->addStream(type, Defaults("REC", "recycled gas"), "TEE", "out", "MIX", "in");
  feedGas(*fs, 0.03, 0.05);
  setFeed(streamOf(*fs, "WATER"), {0.0, 1.0, 0.0, 0.0}, 300.0, 2e5, 0.3);
  for (const char *s : {"GAS", "WATER"})
    streamOf(*fs, s).setFlash(static_cast<int>(Velta::Utility::FlashMode::PT));
  testing::internal::CaptureStdout();
  fs->setup();
  testing::internal::GetCapturedStdout();
  fs->Q("COL.H").set(1.0, "m");
  fs->Q("COL.D").set(1.2, "m");
  fs->Q("TEE.outSplit[0]").set(vented, "");
  fs->addCut("REC");
  return fs;
}

// The absorber's components and the types its flowsheets are built of;
// and back.
void useAbsorberFlowsheets() {
  htuntutest::useAbsorberComponents();
  flashdrumtest::registerDrumTypes();
  registerFlowsheetTypes();
}
void forgetAbsorberFlowsheets() { components.clear(); }

class HtuNtuRecycleTest : public testing::Test {
protected:
  void SetUp() override { useAbsorberFlowsheets(); }
  void TearDown() override { forgetAbsorberFlowsheets(); }
  const VerbosityScope quiet_{0};

  static double flow(FlowSheet &fs, const char *stream, const char *component) {
    return streamOf(fs, stream).Q("Tphase.ndotcomps", component).value();
  }
  // The recycle carries (1 - vented) / vented of the vent, and what enters
  // leaves, component by component, to a relative 1e-9.
  static void expectBalancesClosed(FlowSheet &fs, double vented, const std::string &label) {
    for (const std::string &e : fs.errors.value())
      ADD_FAILURE() << label << ": " << e;
    for (const char *c : componentNames) {
      const double in = flow(fs, "GAS", c) + flow(fs, "WATER", c);
      if (in == 0.0)
        continue;
      const double vent = flow(fs, "VENT", c);
      EXPECT_NEAR(flow(fs, "REC", c), (1.0 - vented) / vented * vent, 1e-9 * in) << label << c;
      EXPECT_NEAR(vent + flow(fs, "BOTTOM", c), in, 1e-9 * in) << label << " " << c;
    }
  }
};

// At the solution the enclosing residuals are the same after a step in any
// unknown and back, and their derivatives agree with differences (central
// or, at a kink, one-sided). The column used to solve its flashes on plain
// numbers at every evaluation, its outlets carrying no derivatives of its
// flashes' states: residuals changed after steps in 7 unknowns and back,
// the recycled water against the recycled nitrogen was 0.4167 by the
// derivatives where the differences gave -0.0081, and the recycle's
// enthalpy against its pressure 0 where they gave 0.0070 (both agree now,
// at 0.4167 and 0). Not compared: phase fractions at their bounds, where
// the flashes' residuals have a kink. The phases' viscosities and surface
// tension, which the column's hydraulics and mass transfer take, were plain
// numbers, and the derivatives needed a tolerance of 1e-3; they agree now to
// 1e-4, the truncation of the one-sided differences at the kinks of absent
// components (the derivatives' own residue is below 1e-5 elsewhere).
TEST_F(HtuNtuRecycleTest, EnclosingResidualsFollowTheUnknownsWithTheirDerivatives) {
  auto fs = recycledGas(0.5);
  testing::internal::CaptureStdout();
  fs->calculate(0);
  const int n = static_cast<int>(fs->size());
  SolverNleRecipesAutomatic automatic(n, fs.get());
  fs->init(automatic.x());
  fs->scalex(automatic.x());
  const std::vector<double> x(automatic.x(), automatic.x() + n);
  automatic.calculateFJ();
  const auto indexOf = [&](const std::string &tag) {
    for (int d = 0; d < n; ++d)
      if (fs->unknownTag(d) == tag)
        return d;
    ADD_FAILURE() << "no unknown " << tag;
    return 0;
  };
  const int recycledWater = indexOf("Flow for component H2O in stream FS:RECbis");
  const int recycledNitrogen = indexOf("Flow for component N2 in stream FS:RECbis");
  const int recycleEnthalpy = indexOf("Enthalpy for stream FS:RECbis");
  const int recyclePressure = indexOf("Pressure for stream RECbis");
  std::vector<double> moved(x), first(n), again(n), plus(n), minus(n);
  (*fs)(moved.data(), first.data(), nullptr);
  std::vector<int> changedAfter;
  std::vector<std::string> mismatches;
  for (int c = 0; c < n; ++c) {
    const double h = 1e-6 * std::max(1.0, std::fabs(x[c]));
    moved = x;
    moved[c] += h;
    (*fs)(moved.data(), plus.data(), nullptr);
    moved = x;
    moved[c] -= h;
    (*fs)(moved.data(), minus.data(), nullptr);
    moved = x;
    (*fs)(moved.data(), again.data(), nullptr);
    for (int r = 0; r < n; ++r)
      if (!(std::fabs(again[r] - first[r]) <= 1e-12 * (1.0 + std::fabs(first[r])))) {
        changedAfter.push_back(c);
        break;
      }
    const std::string &tag = fs->unknownTag(c);
    const double value = fs->unknown(c)->value();
    if (tag.ends_with("/alfa") && (value == 0.0 || value == 1.0))
      continue;
    for (int r = 0; r < n; ++r) {
      const double ad = automatic.jacobian().element(r, c);
      const double central = (plus[r] - minus[r]) / (2.0 * h);
      const double forward = (plus[r] - first[r]) / h, backward = (first[r] - minus[r]) / h;
      const auto near = [ad](double fd) {
        return std::fabs(ad - fd) <= 1e-4 * (std::fabs(ad) + std::fabs(fd)) + 1e-6;
      };
      const bool strict = (r == recycledWater && c == recycledNitrogen) ||
                          (r == recycleEnthalpy && c == recyclePressure);
      if (strict ? !(std::fabs(ad - central) <= 1e-5 * std::fabs(central) + 1e-9)
                 : !near(central) && !near(forward) && !near(backward)) {
        std::ostringstream text;
        text.precision(10);
        text << "residual " << r << " against " << tag << ": " << ad << " by the derivatives, "
             << central << " by central differences";
        mismatches.push_back(text.str());
      }
    }
  }
  testing::internal::GetCapturedStdout();
  EXPECT_GT(n, 0);
  EXPECT_TRUE(changedAfter.empty()) << "residuals changed after a step in unknown "
                                    << changedAfter.front() << " and "
                                    << changedAfter.size() - 1 << " more";
  EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " derivatives differ, first "
                                  << mismatches.front();
}

// A recalculation from the last solution after a change of the fresh gas,
// with a half, four fifths and nineteen twentieths of the column's gas
// recycled, closes the balances. With the column's wrong derivatives the
// recycle of nineteen twentieths ended with a mass flow unbalance (0.0160
// kmol/s of nitrogen leaving of 0.0276 fed), that of four fifths with the
// nitrogen's balance open by 2.8e-5 of its feed.
TEST_F(HtuNtuRecycleTest, RecalculationAfterAChangedFeedClosesTheBalances) {
  const struct {
    double vented, ndot, solute;
  } cases[] = {{0.5, 0.036, 0.05}, {0.05, 0.03, 0.08}, {0.2, 0.024, 0.03}};
  for (const auto &c : cases) {
    const std::string label = "vented " + std::to_string(c.vented) + " ";
    auto fs = recycledGas(c.vented);
    testing::internal::CaptureStdout();
    fs->calculate(0);
    expectBalancesClosed(*fs, c.vented, label + "first ");
    feedGas(*fs, c.ndot, c.solute);
    fs->calculate(0);
    testing::internal::GetCapturedStdout();
    expectBalancesClosed(*fs, c.vented, label + "again ");
  }
}

class HtuNtuRecycleStore : public odbctest::StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped())
      return;
    useAbsorberFlowsheets();
  }
  void TearDown() override { forgetAbsorberFlowsheets(); }
  const VerbosityScope quiet_{0};
};

// A converged recycle around the column, stored and read back, recalculates
// to the state it was stored in, by Newton's method from the stored state.
// The column's outlets used to be copied from its private streams as roots
// of their own: the stored case named them their own parents and could not
// be read back ("Stored case 0 is damaged: node 18, tag TOP"). Its private
// flashes, not stored, then entered the simultaneous solution at the stream
// defaults (298.15 K, 1 atm, no composition): Newton's method failed and the
// flowsheet started again as a new one, with a sequential pre-computation.
TEST_P(HtuNtuRecycleStore, RestoredRecycleRecalculatesToTheStoredState) {
  PersistencyOdbc store(dsn_);
  auto fs = recycledGas(0.5);
  testing::internal::CaptureStdout();
  fs->calculate(0);
  testing::internal::GetCapturedStdout();
  const int storedId = fs->insert(store);
  std::unique_ptr<Node> node =
      NodeFactory().create("PlainFlowSheet", Defaults(), storedId, &store, nullptr, nullptr);
  auto &back = dynamic_cast<FlowSheet &>(*node);
  back.restoreCuts();
  back.initializeNonPersistents();
  testing::internal::CaptureStdout();
  {
    const VerbosityScope logging(2);
    back.calculate(0);
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log.find("Starting again as a new flowsheet"), std::string::npos);
  EXPECT_EQ(log.find("Starting sequential pre-computation"), std::string::npos);
  for (const std::string &e : back.errors.value())
    ADD_FAILURE() << e;
  for (const char *tag : {"SUCTION", "TOP", "BOTTOM", "VENT", "REC"}) {
    const Stream &a = streamOf(*fs, tag), &b = streamOf(back, tag);
    EXPECT_NEAR(b.T.value(), a.T.value(), 1e-9 * a.T.value()) << tag;
    EXPECT_NEAR(b.P.value(), a.P.value(), 1e-9 * a.P.value()) << tag;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(b.Tphase->flow(i).value(), a.Tphase->flow(i).value(),
                  1e-9 * (std::fabs(a.Tphase->flow(i).value()) + 1e-12))
          << tag << " " << componentNames[i];
  }
}

INSTANTIATE_TEST_SUITE_P(Odbc, HtuNtuRecycleStore,
                         testing::Values(odbctest::Database::sqlite,
                                         odbctest::Database::postgresql),
                         odbctest::databaseParameterName);

} // namespace
