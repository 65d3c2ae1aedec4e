// The kernel program run as a user runs it, one verb per process, on both
// test stores: exit statuses, the id on the last line of standard output,
// and what the store holds afterwards.
#include "KernelStore.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using kerneltest::KernelStoreTest;

struct Step {
  std::vector<std::string> arguments;
  int status;
  // Expected last line of standard output; "-" when it is not checked.
  std::string lastLine;
  // Rows of N after the step.
  long nodes;
  // Steps whose road does not depend on the database run on SQLite alone.
  bool everyStore = true;
};

// A mass-balance stream of one liquid (three nodes: the stream, its total
// phase and its liquid) of water and Chemical1, 2 kg/s; the other
// fractions zero.
const std::string liquid =
    R"({"quantities":{"Tphase.mdot":2,"Tphase.w[0]":0.25,"Tphase.w[1]":0,"Tphase.w[2]":0.75,)"
    R"("Tphase.w[3]":0,"Tphase.w[4]":0,"Tphase.w[5]":0,"Tphase.w[6]":0,"Tphase.w[7]":0,)"
    R"("Tphase.w[8]":0,"Tphase.w[9]":0,"Tphase.w[10]":0}})";

// Steam at 400 K and 1 bar, 0.1 kmol/s of water alone.
const std::string steam =
    R"({"quantities":{"T":400,"P":100000,"Tphase.ndot":0.1,"Tphase.x[0]":1,"Tphase.x[1]":0,)"
    R"("Tphase.x[2]":0,"Tphase.x[3]":0,"Tphase.x[4]":0,"Tphase.x[5]":0,"Tphase.x[6]":0,)"
    R"("Tphase.x[7]":0,"Tphase.x[8]":0,"Tphase.x[9]":0,"Tphase.x[10]":0}})";

class KernelCommandLine : public KernelStoreTest {
protected:
  // A stored quantity of the node tagged Tphase, times scale, as an integer.
  long storedTphase(const std::string &tag, double scale) {
    return count("SELECT CAST(Q.VALUE * " + std::to_string(scale) +
                 " AS INTEGER) FROM Q JOIN N ON Q.NID = N.ID WHERE N.TAG = 'Tphase' AND "
                 "Q.TAG = '" +
                 tag + "'");
  }
};

TEST_P(KernelCommandLine, VerbsInSequence) {
  // Statuses: failures keep their codes modulo 256 (-1 255, -81 175,
  // -84 172, -93 163); success is 0 with the id on the last line.
  const std::vector<Step> steps = {
      // An empty store gives the root id 0; the next case starts after the
      // first block (three nodes).
      {{"new", "StreamSimpleLiquid", "L1", "demo liquid", liquid}, 0, "0", 3},
      {{"new", "StreamSimpleVapor"}, 0, "3", 6},
      {{"calculate", "0"}, 0, "0", 6},
      {{"calculatetest", "0"}, 0, "0", 6, false},
      {{"calculatecheck", "3"}, 0, "3", 6},
      {{"check", "0"}, 0, "0", 6},
      {{"duplicate", "0", "L2", "copy"}, 0, "6", 9},
      {{"txt", "6"}, 0, "6", 9},
      {{"remove", "6"}, 0, "6", 6},
      // Nothing left to remove: a failure, not a silent success.
      {{"remove", "6"}, 163, "-", 6},
      // Ids are non-negative decimal numbers.
      {{"remove", "abc"}, 255, "-", 6, false},
      {{"calculate", "-3"}, 255, "-", 6, false},
      {{"check", "12x"}, 255, "-", 6, false},
      // The store-wide verbs match their word exactly.
      {{"purgeX"}, 255, "-", 6, false},
      {{"removeall", "0"}, 255, "-", 6, false},
      {{"purge", "0"}, 255, "-", 6, false},
      {{"xml", "0"}, 255, "-", 6, false},
      {{"types", "x"}, 255, "-", 6, false},
      {{"frobnicate"}, 255, "-", 6, false},
      // A type name without a class (the default type's "new" is in the
      // tests of the example models).
      {{"new", "Attacco<2>"}, 163, "-", 6, false},
      // A phase alone: its properties come from the stream that holds it.
      {{"new", "PhaseNrtl1", "t", "d", "{}"}, 163, "-", 6},
      {{"new", "StreamSimpleLiquid", "L3", "", R"({"tag":"X",)"}, 163, "-", 6, false},
      {{"new", "StreamSimpleLiquid", "L3", "", R"({"quantities":{"nosuch":1}})"}, 163, "-", 6},
      {{"new", "StreamSimpleLiquid", "L3", "", R"({"integerOptions":[1]})"}, 163, "-", 6, false},
      {{"new", "StreamSimpleLiquid", "L3", "", R"({"tag":{"a":1}})"}, 163, "-", 6, false},
      {{"new", "StreamSimpleLiquid", "L3", "", R"([1,2])"}, 163, "-", 6, false},
      {{"new", "StreamSimpleLiquid", "bad tag!"}, 163, "-", 6, false},
      // No such case: no model.
      {{"calculate", "99"}, 175, "-", 6},
      {{"check"}, 0, "0", 6},
      {{"txt", "99"}, 175, "-", 6, false},
      {{"duplicate", "99"}, 163, "-", 6},
      {{"enumerators"}, 0, R"({"enumerators":[]})", 6, false},
      {{"purge"}, 0, "-", 0},
      // After a purge ids start again at 0.
      {{"new", "StreamSimpleLiquid", "L4", "", liquid}, 0, "0", 3},
      // A stream case (the stream and its phase): created, then flashed.
      {{"new", "StreamIapwsVapor", "S1", "steam", steam}, 0, "3", 5},
      {{"calculate", "3"}, 0, "3", 5},
      // The stream's phase is inside the case: calculated alone it stored
      // its own state into the case. Exports of it stay possible.
      {{"calculate", "4"}, 175, "-", 5},
      {{"txt", "4"}, 0, "4", 5, false},
      // An empty directory is refused: its files went to the root of the
      // file system.
      {{"xml", "3", ""}, 172, "-", 5, false},
  };
  for (const Step &step : steps) {
    if (!step.everyStore && GetParam() != odbctest::Database::sqlite)
      continue;
    std::string line;
    for (const std::string &argument : step.arguments)
      line += argument + " ";
    SCOPED_TRACE(line);
    const kerneltest::KernelRun run = kernel(step.arguments);
    EXPECT_EQ(run.status, step.status) << run.err;
    if (step.lastLine != "-") {
      EXPECT_EQ(run.lastLine(), step.lastLine);
    }
    EXPECT_EQ(nodes(), step.nodes);
    // A failure never leaves an id behind as if it had succeeded.
    if (step.status != 0) {
      const std::string last = run.lastLine();
      EXPECT_TRUE(last.empty() || last.find_first_not_of("0123456789") != std::string::npos)
          << last;
    }
  }
  // The stored state of the steam is the flash's: python3-iapws 1.5,
  // IAPWS95(P=0.1, T=400) gives h = 2730.4271568 kJ/kg and
  // rho = 0.54760541523 kg/m3, so with M = 18.015268 kg/kmol
  // H = 49189376.98 J/kmol and v = 32.898264880 m3/kmol (molar, so the
  // kernel's own molar mass of water does not enter).
  EXPECT_NEAR(storedTphase("H", 1.0), 49189377, 2);
  EXPECT_NEAR(storedTphase("v", 1e6), 32898265, 2);
}

// A file that an export cannot open is named on standard error: the
// content.xml of "calculate", whose status stays the calculation's, went
// without a word (here a directory of that name), and so did "txt" into a
// directory that does not exist.
TEST_P(KernelCommandLine, AnExportThatCannotOpenItsFileNamesIt) {
  if (GetParam() != odbctest::Database::sqlite)
    GTEST_SKIP() << "the road does not depend on the database";
  ASSERT_EQ(kernel({"new", "StreamSimpleLiquid", "L1", "demo liquid", liquid}).status, 0);
  std::filesystem::create_directory(workFile("content.xml"));
  const kerneltest::KernelRun calculated = kernel({"calculate", "0"});
  EXPECT_EQ(calculated.status, 0) << calculated.err;
  EXPECT_NE(calculated.err.find("can not write to content.xml"), std::string::npos)
      << calculated.err;
  const kerneltest::KernelRun text = kernel({"txt", "0", "nodir/case"});
  EXPECT_EQ(text.status, 172);
  EXPECT_NE(text.err.find("can not write to nodir/case.txt"), std::string::npos) << text.err;
}

INSTANTIATE_TEST_SUITE_P(Stores, KernelCommandLine,
                         ::testing::Values(odbctest::Database::sqlite,
                                           odbctest::Database::postgresql),
                         odbctest::databaseParameterName);

} // namespace
