// Every type of the program's listing, created from an empty descriptor
// through the operations of "new" and "calculate" on the SQLite test store:
// either the case is stored with every listed option at its listed default
// and can be read back, calculated without errors and exported, or creation
// refuses it with a message that names the type and stores nothing.
#include "KernelStore.h"

#include "velta/core/ScopeExit.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/user/Case.h"
#include "velta/user/KernelInitialization.h"
#include "velta/user/Operations.h"

#include <json/json.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kerneltest::KernelStoreTest;

// The result of f, with the log lines it writes kept out of the output.
template <class F> auto quietly(F &&f) {
  testing::internal::CaptureStdout();
  auto result = f();
  testing::internal::GetCapturedStdout();
  return result;
}

class TypeListingCases : public KernelStoreTest {
protected:
  static void SetUpTestSuite() { initializeKernel(); }
  static void TearDownTestSuite() { uninitializeKernel(); }

  void SetUp() override {
    KernelStoreTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    if (!useStoreInProcess())
      GTEST_SKIP() << "this process already bound \"persistency\" to the other store";
  }

  // The records of "kernel types", as the program lists them.
  Json::Value listing() {
    const kerneltest::KernelRun run = kernel({"types"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string text = run.lastLine();
    Json::Value root;
    std::string errors;
    std::istringstream stream(text);
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &root, &errors)) << errors;
    return root["types"];
  }

  long stored(int id, const std::string &table, const std::string &tag, const std::string &value) {
    return count("SELECT COUNT(*) FROM " + table + " WHERE NID = " + std::to_string(id) +
                 " AND TAG = '" + tag + "'" + (value.empty() ? "" : " AND VALUE = " + value));
  }

  // Each listed option that the case's root stores holds its listed default.
  void expectListedDefaults(int id, const Json::Value &type) {
    for (const Json::Value &option : type["integerOptions"]) {
      const std::string name = option["name"].asString();
      if (stored(id, "I", name, "") > 0) {
        EXPECT_EQ(stored(id, "I", name, std::to_string(option["value"].asInt())), 1) << name;
      }
    }
    for (const Json::Value &option : type["stringOptions"]) {
      const std::string name = option["name"].asString();
      if (stored(id, "S", name, "") > 0) {
        EXPECT_EQ(stored(id, "S", name, "'" + option["value"].asString() + "'"), 1) << name;
      }
    }
  }

  void checkCase(const Json::Value &type) {
    const std::string name = type["name"].asString();
    SCOPED_TRACE(name);
    ASSERT_TRUE(NodeFactory().isRegistered(name));
    const long before = nodes();
    int error = 1;
    // The log lines are kept out of the output, the failures of the test
    // are not: the operations run quietly, the checks after them.
    std::string refusal;
    const Velta::User::Handle handle = quietly([&] {
      testing::internal::CaptureStderr();
      Velta::User::Handle created =
          Velta::User::createCase_(name, Defaults("x", "from the listing"), {}, error, false);
      refusal = testing::internal::GetCapturedStderr();
      return created;
    });
    if (error != 0) {
      EXPECT_EQ(error, -93);
      EXPECT_NE(refusal.find(name), std::string::npos) << "the refusal names no type:\n"
                                                       << refusal;
      EXPECT_EQ(nodes(), before) << "a refused case left rows behind";
      ++refused;
      return;
    }
    expectListedDefaults(handle.id(), type);
    int calculated = 1, exported = 1;
    std::string failure;
    const bool loads = quietly([&] {
      Velta::User::Case loaded(handle);
      if (!loaded.hasModel())
        return false;
      testing::internal::CaptureStderr();
      calculated = loaded.calculateSync();
      exported = loaded.exportTxt(workFile("case.txt"));
      failure = testing::internal::GetCapturedStderr();
      return true;
    });
    ASSERT_TRUE(loads) << "stored, but it cannot be read back";
    EXPECT_EQ(calculated, 0) << "stored, but its calculation fails:\n" << failure;
    EXPECT_EQ(exported, 0);
    ++kept;
  }

  int refused = 0;
  int kept = 0;
};

TEST_P(TypeListingCases, EmptyDescriptorStoresACaseThatCalculatesOrStoresNothing) {
  const Json::Value types = listing();
  ASSERT_TRUE(types.isArray());
  ASSERT_GT(types.size(), 0u);
  for (const Json::Value &type : types)
    checkCase(type);
  // Every kept case is calculated: the whole listing takes about a minute
  // in the sanitized build.
  std::cout << kept << " types stored, read back and calculated, " << refused << " refused"
            << std::endl;
}

// Cases that no calculation could ever run are refused at creation with a
// sentence that says what is missing, and nothing is stored.
TEST_P(TypeListingCases, RefusalsSayWhatIsMissing) {
  struct Refused {
    const char *type;
    Defaults options;
    std::map<std::string, double> quantities;
    std::vector<const char *> said;
  };
  const std::vector<Refused> cases{
      {"Mixer",
       Defaults("x", ""),
       {},
       {"a case of type Mixer cannot be calculated on its own: no stream connected"}},
      {"FlashDegasser<StreamPengRobinsonLiquidVapor>",
       Defaults("x", ""),
       {},
       {"FlashDegasser<StreamPengRobinsonLiquidVapor> cannot be calculated on its own"}},
      {"ReactionSalt2", Defaults("x", ""), {}, {"ReactionSalt2", "no phase to react"}},
      // Its construction defaults contradict one another (H 1 J/kmol, h 18 J/kg).
      {"PhaseNrtl1",
       Defaults("x", ""),
       {},
       {"a case of type PhaseNrtl1 cannot be calculated on its own: no stream to hold it"}},
      {"MultiReactionTransfer", Defaults("x", ""), {}, {"no phases to react"}},
      {"RatingColumnTraySieve", Defaults("x", ""), {}, {"no column section to rate"}},
      {"MultiCompressorIntercooled2",
       Defaults("x", ""),
       {},
       {"reads the stream at its inlet in1"}},
      {"LiquidRingVacuumPump", Defaults("x", ""), {}, {"reads the stream at its inlet in1"}},
      {"PressureSwingAbsorption",
       Defaults("x", ""),
       {},
       {"the components N2, O2, CH4, CO, CO2, which its split names, are not in the component "
        "list"}},
      // Alone, the section's gas streams take the default condensate type.
      {"ColumnSection", Defaults("x", ""), {}, {"unit S[0]: its vapor outlet", "no vapor phase"}},
      {"StreamNrtl1Liquid",
       Defaults("x", ""),
       {},
       {"StreamNrtl1Liquid cannot be calculated on its own",
        "has no binary parameters for the 11 components of the component list"}},
      // An alias is named as asked, not by the type it is built as.
      {"StreamNrtl1LiquidLiquid",
       Defaults("x", ""),
       {},
       {"The new case of type StreamNrtl1LiquidLiquid could not be read back"}},
      {"StreamPengRobinsonLiquidVapor",
       Defaults("x", ""),
       {},
       {"StreamPengRobinsonLiquidVapor cannot be calculated on its own: its flash"}},
      {"Column",
       Defaults("x", ""),
       {{"RR", -1.0}},
       {"RR = -1 of column x is negative: a reflux or boil-up ratio must be 0 or more"}},
      {"Column",
       Defaults("x", "").setInteger("stages", 7).setInteger("feedStage", 7),
       {},
       {"feedStage = 7 must be smaller than stages = 7"}},
      // Refused after its set-up wrote the sections' drawings.
      {"Column",
       Defaults("x", "").setString("typeU", "StreamNrtl1LiquidVapor"),
       {},
       {"has no binary parameters", "The new case of type Column could not be read back"}},
  };
  // The drawings in the working directory, which creation writes into: this
  // test's own, since tests that run beside it write theirs into the
  // directory they share (a column created there failed this check).
  const std::filesystem::path shared = std::filesystem::current_path();
  std::filesystem::current_path(workDirectory());
  const ScopeExit back([&shared] { std::filesystem::current_path(shared); });
  const auto drawings = [] {
    std::set<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".dot" || entry.path().extension() == ".svg")
        files.insert(entry.path().string());
    return files;
  };
  for (const Refused &c : cases) {
    SCOPED_TRACE(c.type);
    const long before = nodes();
    const std::set<std::string> drawingsBefore = drawings();
    int error = 0;
    const std::string refusal = quietly([&] {
      testing::internal::CaptureStderr();
      Velta::User::createCase_(c.type, c.options, c.quantities, error, false);
      return testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(error, -93);
    for (const char *text : c.said)
      EXPECT_NE(refusal.find(text), std::string::npos) << text << "\n" << refusal;
    EXPECT_NE(refusal.find(std::string("no case of type ") + c.type), std::string::npos)
        << refusal;
    EXPECT_EQ(nodes(), before);
    EXPECT_EQ(drawings(), drawingsBefore) << "a refused case left drawings behind";
  }
}

// The column's listed stream types are the ones it is built with: before,
// an omitted "typeU" built flash units of the type "FlashDegasser<>".
TEST_P(TypeListingCases, ColumnWithoutStreamTypesTakesTheListedOnes) {
  int error = 1;
  const Velta::User::Handle handle = Velta::User::createCase_(
      "Column", Defaults("c", "").setInteger("stages", 6).setInteger("feedStage", 3), {}, error,
      false);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(stored(handle.id(), "S", "typeU", "'StreamIdealLiquidVapor'"), 1);
  EXPECT_EQ(stored(handle.id(), "S", "typeW", "'StreamLiquid'"), 1);
  // Its flash units (feed, condenser, reboiler and the stages) flash that type.
  const long flashes = count("SELECT COUNT(*) FROM N WHERE TYPE = 'FlashDegasser'");
  EXPECT_EQ(flashes, 3 + 6);
  EXPECT_EQ(count("SELECT COUNT(*) FROM S WHERE TAG = 'embeddedTypeStream' AND VALUE = "
                  "'StreamIdealLiquidVapor' AND NID IN (SELECT ID FROM N WHERE TYPE = "
                  "'FlashDegasser')"),
            flashes);
}

INSTANTIATE_TEST_SUITE_P(Stores, TypeListingCases, ::testing::Values(odbctest::Database::sqlite),
                         odbctest::databaseParameterName);

} // namespace
