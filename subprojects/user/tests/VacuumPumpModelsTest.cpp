// The liquid-ring vacuum pump on the kernel's components between streams of
// one model (ideal, Peng-Robinson, Kwong-Redlich-Soave), from the start-up
// a user gets: the vacuum gas VAC and the makeup water MAKEUP in, the
// recompressed gas GAS and the liquid discharge PURGE out.
//
// A new pump was built of ideal streams whatever the streams at its ports:
// each copy across its boundary took the outer stream's temperature into a
// stream of another model, whose liquid water's enthalpy differs by about
// 95 kJ/kg. In the first case below the pump lost 70 kW (Peng-Robinson)
// or 91 kW (Kwong-Redlich-Soave) of its balance, and the flashes of its
// outlets found no state that meets their specification.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelInitialization.h"

#include "QuietKernelComponents.h"
#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include "../../persistency/tests/OdbcTestStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kerneltest::componentFlow;
using kerneltest::specifyFlows;

struct VacuumPumpCaseLayout {
  static constexpr const char *type = "VacuumPumpCase";
  static void build(FlowSheet &fs, const Defaults &defaults) {
    const std::string streamType = defaults.getString("streamType");
    // The vacuum gas may be of another model than the other port streams.
    const std::string gasType = defaults.getString("gasType");
    fs.addUnit("LiquidRingVacuumPump", Defaults("LRVP", "vacuum pump"));
    fs.addStream(gasType.empty() ? streamType : gasType, Defaults("VAC", "vacuum gas"), "source",
                 "out", "LRVP", "in");
    fs.addStream(streamType, Defaults("MAKEUP", "makeup water"), "source", "out", "LRVP", "in");
    fs.addStream(streamType, Defaults("GAS", "recompressed gas"), "LRVP", "out", "sink", "in");
    fs.addStream(streamType, Defaults("PURGE", "liquid discharge"), "LRVP", "out", "sink", "in");
  }
};

void registerPumpTypes() {
  static const bool registered = [] {
    registerLibraryTypes();
    kerneltest::registerTestFlowSheet<VacuumPumpCaseLayout>(
        "vacuum pump case",
        {StringOption("streamType", "stream type", "StreamIdealLiquidVapor", ""),
         StringOption("gasType", "vacuum gas stream type, when not streamType", "", "")});
    return true;
  }();
  (void)registered;
}

struct GasFeed {
  double T, P;
  std::initializer_list<std::pair<const char *, double>> flows;
};

// The vacuum gas as given, the makeup water at 290 K and 1 atm; the vacuum
// gas's stream of gasType where one is given.
std::unique_ptr<FlowSheet> createPumpCase(const std::string &type, const GasFeed &gas, double water,
                                          const std::string &gasType = "") {
  registerPumpTypes();
  std::unique_ptr<Node> node = NodeFactory().create(
      "VacuumPumpCase",
      Defaults("FS", "vacuum pump case").setString("streamType", type).setString("gasType", gasType),
      0, nullptr, nullptr, nullptr);
  std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
  specifyFlows(*fs, "VAC", gas.T, gas.P, "Pa", gas.flows);
  specifyFlows(*fs, "MAKEUP", 290.0, 101325.0, "Pa", {{"H2O", water}});
  fs->FlowSheet::setup();
  return fs;
}

void solvePump(FlowSheet &fs) {
  fs.resetErrors();
  fs.calculate(0);
  fs.reportMessages();
  for (const std::string &error : fs.errors.value())
    ADD_FAILURE() << error;
  auto &pump = dynamic_cast<FlowSheet &>(fs.child("LRVP"));
  for (const std::string &error : pump.errors.value())
    ADD_FAILURE() << "LRVP: " << error;
}

double valueOf(Model &m, const std::string &path) { return m.Q(path).value(); }

double pumpEnthalpyFlow(Model &m, const std::string &stream) {
  auto &total =
      dynamic_cast<Phase::MassMolarProperties &>(*dynamic_cast<Stream &>(m.at(stream)).Tphase);
  return total.mdot.value() * total.h.value();
}

class VacuumPumpModelsTest : public kerneltest::QuietKernelComponentsOf<const char *> {};

class VacuumPumpPortModels : public testing::Test {
protected:
  void SetUp() override { run_.begin(); }
  void TearDown() override { run_.end(); }

private:
  kerneltest::QuietKernelRun run_;
};

class VacuumPumpModelsStore : public odbctest::StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped())
      return;
    run_.begin();
  }
  void TearDown() override { run_.end(); }

private:
  kerneltest::QuietKernelRun run_;
};

} // namespace

TEST_P(VacuumPumpModelsTest, KeepsTheStateAndTheBalanceAtItsPorts) {
  struct Case {
    GasFeed gas;
    double water; // kmol/h
  };
  for (const Case &c : {Case{{300.0, 20000.0, {{"H2", 5.0}, {"H2O", 0.2}}}, 50.0},
                        Case{{330.0, 10000.0, {{"H2", 3.0}, {"H2O", 0.5}}}, 20.0}}) {
    SCOPED_TRACE(std::to_string(c.gas.T) + " K");
    auto fs = createPumpCase(GetParam(), c.gas, c.water);
    solvePump(*fs);
    auto &pump = dynamic_cast<FlowSheet &>(fs->child("LRVP"));
    // Each stream inside the pump holds the state of the stream at its
    // port, in the same model: the makeup water stays at 290 K.
    for (const auto &[outer, inner] : {std::pair{"VAC", "S01"}, std::pair{"MAKEUP", "S00"},
                                       std::pair{"GAS", "S04"}, std::pair{"PURGE", "S06"}}) {
      SCOPED_TRACE(std::string(outer) + " at " + inner);
      for (const char *phase : {".embeddedTypePhase[0]", ".embeddedTypePhase[1]"})
        EXPECT_EQ(pump.S(inner + std::string(phase)), fs->S(outer + std::string(phase)));
      EXPECT_NEAR(valueOf(pump, std::string(inner) + ".T"), valueOf(*fs, std::string(outer) + ".T"),
                  1e-9);
      EXPECT_NEAR(pumpEnthalpyFlow(pump, inner), pumpEnthalpyFlow(*fs, outer),
                  1e-9 * std::fabs(pumpEnthalpyFlow(*fs, outer)));
    }
    EXPECT_NEAR(valueOf(pump, "S00.T"), 290.0, 1e-9);
    EXPECT_NEAR(valueOf(pump, "S08.T"), 278.15, 1e-9);
    // In: the feeds and the compressor's fluid power; out: the products and
    // the heat the cooler takes (the drums and the pump are adiabatic, and
    // the pump's fluid power does not enter the liquid's enthalpy).
    const double in =
        pumpEnthalpyFlow(*fs, "VAC") + pumpEnthalpyFlow(*fs, "MAKEUP") + valueOf(pump, "COMPRV.Wf");
    const double out =
        pumpEnthalpyFlow(*fs, "GAS") + pumpEnthalpyFlow(*fs, "PURGE") + valueOf(pump, "HX.duty");
    EXPECT_NEAR(out, in, 1e-6 * std::fabs(in));
  }
}

INSTANTIATE_TEST_SUITE_P(Models, VacuumPumpModelsTest,
                         testing::Values("StreamIdealLiquidVapor", "StreamPengRobinsonLiquidVapor",
                                         "StreamKwongRedlichSoaveLiquidVapor"),
                         [](const testing::TestParamInfo<const char *> &info) {
                           return std::string(info.param).substr(6, 5);
                         });

// Where the streams at the pump's ports are not all of one model, the pump
// is built in the model of the first that fits one (its inlet 1, the vacuum
// gas) and warns, at its first pass, of each port stream of another model.
TEST_F(VacuumPumpPortModels, WarnsOfEachPortStreamOfAnotherModel) {
  struct Row {
    const char *gasType, *otherType, *pumpLiquid;
    std::vector<std::string> warned;
  };
  const GasFeed gas{300.0, 20000.0, {{"H2", 5.0}, {"H2O", 0.2}}};
  const char *const ideal = "StreamIdealLiquidVapor";
  const char *const pengRobinson = "StreamPengRobinsonLiquidVapor";
  for (const Row &row : {Row{pengRobinson, pengRobinson, "PhasePengRobinson<liquid>", {}},
                         Row{ideal, pengRobinson, "PhaseIdeal<liquid>",
                             {"MAKEUP", "GAS", "PURGE"}}}) {
    SCOPED_TRACE(std::string(row.gasType) + " among " + row.otherType);
    auto fs = createPumpCase(row.otherType, gas, 50.0, row.gasType);
    auto &pump = dynamic_cast<FlowSheet &>(fs->child("LRVP"));
    EXPECT_EQ(pump.S("S01.embeddedTypePhase[1]"), row.pumpLiquid);
    pump.pre(SolutionMode::sequential, 0);
    std::vector<std::string> expected;
    for (const std::string &stream : row.warned)
      expected.push_back("stream " + stream + " is of another model than the pump's streams (" +
                         row.gasType + "): its enthalpy changes reference at the pump's port");
    std::vector<std::string> warnings = pump.warnings.value();
    std::sort(warnings.begin(), warnings.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(warnings, expected);
  }
}

// A pump rebuilt in the model of its ports at set-up is stored with its
// Peng-Robinson children, read back as they are (not built anew as ideal
// ones) and recalculates to the same state.
TEST_P(VacuumPumpModelsStore, RebuiltPumpComesBackInItsModel) {
  const GasFeed gas{300.0, 20000.0, {{"H2", 5.0}, {"H2O", 0.2}}};
  auto fs = createPumpCase("StreamPengRobinsonLiquidVapor", gas, 50.0);
  solvePump(*fs);
  PersistencyOdbc store(dsn_);
  const int id = fs->insert(store);
  std::unique_ptr<Node> node =
      NodeFactory().create("VacuumPumpCase", Defaults(), id, &store, nullptr, nullptr);
  auto &back = dynamic_cast<FlowSheet &>(*node);
  auto &pump = dynamic_cast<FlowSheet &>(back.child("LRVP"));
  for (const char *inner : {"S01", "S03", "S08"})
    EXPECT_EQ(pump.S(inner + std::string(".embeddedTypePhase[1]")), "PhasePengRobinson<liquid>")
        << inner;
  back.restoreCuts();
  back.initializeNonPersistents();
  solvePump(back);
  for (const char *stream : {"GAS", "PURGE"}) {
    EXPECT_NEAR(valueOf(back, std::string(stream) + ".T"), valueOf(*fs, std::string(stream) + ".T"),
                1e-8)
        << stream;
    EXPECT_NEAR(pumpEnthalpyFlow(back, stream), pumpEnthalpyFlow(*fs, stream),
                1e-8 * std::fabs(pumpEnthalpyFlow(*fs, stream)))
        << stream;
  }
}

INSTANTIATE_TEST_SUITE_P(Odbc, VacuumPumpModelsStore, testing::Values(odbctest::Database::sqlite),
                         odbctest::databaseParameterName);
