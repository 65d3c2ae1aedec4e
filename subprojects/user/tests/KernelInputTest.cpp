// What the program makes of faulty input: case descriptors whose faults are
// named in a warning or refused, tags that the store cannot hold, and cases
// or stores that cannot be read, which fail the verb (status 172 or 163)
// rather than pass for an id that names no case (175).
#include "KernelStore.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using kerneltest::KernelStoreTest;
namespace fs = std::filesystem;

const std::string tag51(51, 't');

int occurrences(const std::string &text, const std::string &part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class KernelInput : public KernelStoreTest {};

TEST_P(KernelInput, DescriptorFaultsAreNamedOrRefused) {
  struct Row {
    const char *name;
    std::vector<std::string> arguments;
    int status;
    // Each must appear on standard error exactly once.
    std::vector<std::string> named;
  };
  const std::string tooLong = "tag \"" + tag51 +
                              "\" cannot be stored: it is longer than the 50 characters that the "
                              "store holds";
  const Row rows[] = {
      {"Text after the JSON",
       {"new", "StreamIapwsLiquid", "S", "", R"({"quantities":{"T":400}} xyz)"},
       163,
       {"Failed to parse Case descriptor: "}},
      {"Tag argument too long", {"new", "StreamIapwsLiquid", tag51, "d", "{}"}, 163, {tooLong}},
      // Stored, it could not be read back: the reader refuses a node without a tag.
      {"Tag argument empty",
       {"new", "StreamIapwsLiquid", "", "d", "{}"},
       163,
       {"tag \"\" cannot be stored: it is not a tag that the kernel gives a node"}},
      // The store would keep the first 255 characters of it.
      {"Description too long",
       {"new", "StreamIapwsLiquid", "S", std::string(300, 'd'), "{}"},
       163,
       {"a description of 300 characters cannot be stored: it is longer than the 255 characters "
        "that the store holds"}},
      {"Tag in the JSON too long",
       {"new", "StreamIapwsLiquid", "S", "d", R"({"tag":")" + tag51 + R"("})"},
       163,
       {tooLong}},
      {"Unknown keys",
       {"new", "StreamIapwsLiquid", "S", "", R"({"quantitiez":{"T":400},"Tag":"x"})"},
       0,
       {R"(Warning: the case descriptor's keys "Tag" and "quantitiez" are unknown and ignored)"}},
      {"Options that nothing reads",
       {"new", "StreamIapwsLiquid", "S", "",
        R"({"integerOptions":{"stagez":3},"stringOptions":{"typeQ":"x","typeZ":"y"}})"},
       0,
       {R"(Warning: StreamIapwsLiquid and its parts read no integer option "stagez" and no string )"
        R"(options "typeQ" and "typeZ" of the case descriptor; they are ignored)"}},
      {"Quantities that are no object",
       {"new", "StreamIapwsLiquid", "S", "", R"({"quantities":5})"},
       0,
       {R"(Warning: the case descriptor's "quantities" is not an object of names and values; )"
        "it is ignored"}},
      {"One entry of a vector",
       {"new", "StreamIapwsLiquid", "S", "", R"({"quantities":{"Tphase.x[2]":1}})"},
       0,
       {R"(Warning: the case descriptor gives "Tphase.x[2]" but not the other entries of )"
        "Tphase.x, which keep their defaults: Tphase.x[0] = ",
        "Warning: the entries of Tphase.x sum to 1.90909, not 1; the calculation normalises "
        "them to Tphase.x[0] = 0.047619, Tphase.x[1] = 0.047619, Tphase.x[2] = 0.52381, "}},
      {"A steam stream at the default state, where no steam exists",
       {"new", "StreamIapwsVapor", "S", "d", "{}"},
       163,
       {"a case of type StreamIapwsVapor cannot be calculated on its own: its flash at the state "
        "it was created with ends with errors (the stream's phase has no state of its kind at "
        "the flash's temperature and pressure"}},
      {"A composition that does not sum to 1",
       {"new", "StreamIapwsLiquid", "S", "",
        R"({"quantities":{"Tphase.x[0]":1,"Tphase.x[1]":1,"Tphase.x[2]":0,"Tphase.x[3]":0,)"
        R"("Tphase.x[4]":0,"Tphase.x[5]":0,"Tphase.x[6]":0,"Tphase.x[7]":0,"Tphase.x[8]":0,)"
        R"("Tphase.x[9]":0,"Tphase.x[10]":0}})"},
       0,
       {"Warning: the entries of Tphase.x sum to 2, not 1; the calculation normalises them to "
        "Tphase.x[0] = 0.5, Tphase.x[1] = 0.5, Tphase.x[2] = 0, "}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const long before = nodes();
    const kerneltest::KernelRun run = kernel(row.arguments);
    EXPECT_EQ(run.status, row.status) << run.err;
    for (const std::string &named : row.named)
      EXPECT_EQ(occurrences(run.err, named), 1) << named << "\n" << run.err;
    if (row.status != 0)
      EXPECT_EQ(nodes(), before) << "a refused case was stored";
    else
      EXPECT_GT(nodes(), before);
  }
}

TEST_P(KernelInput, CasesThatCannotBeReadFailTheVerb) {
  ASSERT_EQ(kernel({"new", "StreamSimpleLiquid", "L1"}).status, 0);
  fs::create_directory(workFile("xml"));
  const std::vector<std::vector<std::string>> verbs = {
      {"calculate"}, {"check"}, {"txt"}, {"xml", "xml"}};
  const auto run = [&](const std::vector<std::string> &verb, const std::string &id) {
    std::vector<std::string> arguments = {verb[0], id};
    arguments.insert(arguments.end(), verb.begin() + 1, verb.end());
    return kernel(arguments);
  };
  for (const auto &verb : verbs) {
    SCOPED_TRACE(verb[0]);
    EXPECT_EQ(run(verb, "7").status, 175) << "an id that names no case";
  }
  // A root without a tag (repaired after), a damaged row, then a root of a
  // type that is not registered: the case exists, its reading fails and
  // names it.
  odbctest::RawConnection raw(dsn_);
  const std::string unloaded = "case 0 could not be loaded";
  const struct {
    const char *damage, *repair;
    std::string named;
  } damages[] = {{"UPDATE N SET TAG = NULL WHERE ID = 0", "UPDATE N SET TAG = 'L1' WHERE ID = 0",
                  "Stored case 0 is damaged: node 0 in table N: Could not read TAG field"},
                 {"UPDATE Q SET VALUE = NULL WHERE NID = 0 AND TAG = 'T'", nullptr, unloaded},
                 {"UPDATE N SET TYPE = 'NoSuchType' WHERE ID = 0", nullptr, unloaded}};
  for (const auto &[damage, repair, named] : damages) {
    SCOPED_TRACE(damage);
    raw.execute(damage);
    for (const auto &verb : verbs) {
      SCOPED_TRACE(verb[0]);
      const kerneltest::KernelRun failed = run(verb, "0");
      EXPECT_EQ(failed.status, 172) << failed.err;
      EXPECT_NE(failed.err.find(named), std::string::npos) << failed.err;
    }
    if (repair)
      raw.execute(repair);
  }
}

// Cases whose stored rows no longer fit together, as a damaged store or a
// hand edit leaves them: "calculate" fails with status 172 and a message
// that names the fault, instead of aborting the kernel on an assertion
// (status 134) or a null phase (139).
TEST_P(KernelInput, DamagedCasesFailTheirCalculationWithoutAborting) {
  const struct {
    const char *type, *damage, *named;
  } cases[] = {
      // A phase of a kind at a two-phase stream's total phase.
      {"StreamVlTx", "UPDATE N SET TYPE = 'PhaseIdeal' WHERE TAG = 'Tphase'",
       "phase Tphase of type PhaseIdeal is a liquid phase where the stream keeps its total "
       "phase"},
      // A phase of no kind at the vapour's place.
      {"StreamIapwsLiquidVapor", "UPDATE N SET TYPE = 'PhaseTotal' WHERE TAG = 'Vphase'",
       "phase Vphase of type PhaseTotal is neither vapour, liquid nor solid"},
      // A reaction count below zero.
      {"Stadio", "UPDATE I SET VALUE = -1 WHERE TAG = 'nReactions'",
       "R holds nReactions = -1, below zero: the stored case is damaged"},
      // A stream whose tag is gone: it was exported with an empty tag.
      {"Stadio", "UPDATE N SET TAG = NULL WHERE FULLTAG = 'C:S06'",
       "in table N: Could not read TAG field in N table"},
      // A count that no counting gives.
      {"Stadio",
       "UPDATE I SET VALUE = -2 WHERE TAG = 'nCalculations' AND NID = "
       "(SELECT ID FROM N WHERE FULLTAG = 'C:M')",
       "C:M holds nCalculations = -2, below zero: the stored case is damaged"},
      // The feed vertex stored as a unit lists the feed's T twice among the
      // unknowns.
      {"CompressionStage", "UPDATE N SET TYPE = 'Compressor' WHERE TAG = 'source'",
       "while it is already an unknown of the calculation"},
      // A stream moved from the source's port out2 to an appended port.
      {"Attacco<3>",
       "UPDATE S SET VALUE = 'out' WHERE TAG = 'fromPort' AND NID = "
       "(SELECT ID FROM N WHERE TAG = 'FB')",
       "ports of its streams do not fit together"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_EQ(kernel({"purge"}).status, 0);
    const kerneltest::KernelRun created = kernel({"new", c.type, "C", "d", "{}"});
    ASSERT_EQ(created.status, 0) << created.err;
    odbctest::RawConnection(dsn_).execute(c.damage);
    const kerneltest::KernelRun failed = kernel({"calculate", created.lastLine()});
    EXPECT_EQ(failed.status, 172) << failed.err;
    EXPECT_EQ(occurrences(failed.err, c.named), 1) << failed.err;
  }
}

// A stored calculation count at its largest value stays there, with a
// warning, instead of overflowing: the build without sanitizers stored
// -2147483645 and reported success.
TEST_P(KernelInput, ACalculationCountAtItsLimitStaysThere) {
  const kerneltest::KernelRun created = kernel({"new", "Stadio", "st", "stage", "{}"});
  ASSERT_EQ(created.status, 0) << created.err;
  const std::string id = created.lastLine();
  ASSERT_EQ(kernel({"calculate", id}).status, 0);
  const std::string counter =
      " WHERE TAG = 'nCalculations' AND NID = (SELECT ID FROM N WHERE FULLTAG = 'st:M')";
  odbctest::RawConnection(dsn_).execute("UPDATE I SET VALUE = 2147483647" + counter);
  const kerneltest::KernelRun calculated = kernel({"calculate", id});
  EXPECT_EQ(calculated.status, 0) << calculated.err;
  EXPECT_NE((calculated.out + calculated.err).find("nCalculations stays at 2147483647"),
            std::string::npos);
  EXPECT_EQ(count("SELECT VALUE FROM I" + counter), 2147483647);
}

TEST_P(KernelInput, AStoreWhoseFileIsMissingFailsTheVerbAndStaysMissing) {
  const std::string missing = workFile("missing.sqlite");
  writeFile(ini_, "[persistency]\nDriver=SQLite3\nDatabase=" + missing + "\n");
  const std::pair<std::vector<std::string>, int> verbs[] = {{{"calculate", "0"}, 172},
                                                            {{"txt", "0"}, 172},
                                                            {{"new", "StreamSimpleLiquid"}, 163},
                                                            {{"remove", "0"}, 163},
                                                            {{"purge"}, 163}};
  for (const auto &[arguments, status] : verbs) {
    SCOPED_TRACE(arguments[0]);
    const kerneltest::KernelRun run = kernel(arguments);
    EXPECT_EQ(run.status, status) << run.err;
    EXPECT_NE(run.err.find("the database file \"" + missing + "\" of the data source "
                           "\"persistency\" does not exist"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(missing));
  }
}

// A store the program cannot use: a directory named as its file, an empty
// file, a data source without a file and, for a user whom permissions bind
// (not root), a file in a directory that user cannot write, where the store
// keeps its journal, and a file that user may only read (with a case 0,
// which the reading verbs still serve). The driver connected to each: every
// verb failed on "connect failed 14", "no such table: N" or "attempt to
// write a readonly database", naming no file.
TEST_P(KernelInput, AStoreThatCannotBeUsedIsNamed) {
  ASSERT_EQ(kernel({"new", "StreamSimpleLiquid"}).status, 0);
  const std::string folder = workFile("folder.sqlite");
  fs::create_directory(folder);
  const std::string empty = workFile("empty.sqlite");
  writeFile(empty, "");
  const std::string of = "\" of the data source \"persistency\"";
  // The Database entry, and what the message says.
  std::vector<std::pair<std::string, std::string>> stores = {
      {folder, "the database file \"" + folder + of + " is a directory"},
      {empty, "the data source \"persistency\" opened the SQLite database \"" + empty +
                  "\", which holds none of the store's tables"},
      {"", "the data source \"persistency\" opened the SQLite database in memory, which holds "
           "none of the store's tables (its entry Database, as this process reads it: \"\")"}};
  const std::string locked = workFile("locked");
  const std::string readOnly = workFile("read-only.sqlite");
  if (geteuid() != 0) {
    fs::create_directory(locked);
    writeFile(locked + "/store.sqlite", "");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    stores.emplace_back(locked + "/store.sqlite",
                        "the database file \"" + locked + "/store.sqlite" + of +
                            " lies in the directory \"" + locked +
                            "\", where the store cannot write its journal: Permission denied");
    odbctest::RawConnection(dsn_).execute("VACUUM INTO '" + readOnly + "'");
    fs::permissions(readOnly, fs::perms::owner_read);
    stores.emplace_back(readOnly, "the database file \"" + readOnly + of +
                                      " cannot be written: Permission denied");
  }
  const std::pair<std::vector<std::string>, int> verbs[] = {
      {{"new", "StreamSimpleLiquid"}, 163}, {{"calculate", "0"}, 172}, {{"remove", "0"}, 163}};
  for (const auto &[database, said] : stores) {
    writeFile(ini_, "[persistency]\nDriver=SQLite3\nDatabase=" + database + "\n");
    for (const auto &[arguments, status] : verbs) {
      SCOPED_TRACE(database + " " + arguments[0]);
      const kerneltest::KernelRun run = kernel(arguments);
      EXPECT_EQ(run.status, status) << run.err;
      EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
  }
  if (fs::exists(readOnly)) {
    EXPECT_EQ(kernel({"txt", "0"}).status, 0) << "a store that can be read serves the reading";
  }
  EXPECT_EQ(fs::file_size(empty), 0u);
  if (fs::exists(locked))
    fs::permissions(locked, fs::perms::owner_all);
}

// unixODBC passes over a user's odbc.ini that it cannot open for writing,
// and the SQLite driver then opens a database in memory: the message said
// so but not why.
TEST_P(KernelInput, AnOdbcIniThatCannotBeWrittenIsNamed) {
  if (geteuid() == 0)
    GTEST_SKIP() << "root writes any file";
  fs::permissions(ini_, fs::perms::owner_read);
  const kerneltest::KernelRun run = kernel({"calculate", "0"});
  fs::permissions(ini_, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(run.status, 172) << run.err;
  EXPECT_NE(run.err.find("opened the SQLite database in memory, which holds none of the store's "
                         "tables (its entry Database, as this process reads it: \"\"; this "
                         "process cannot write the odbc.ini \"" +
                         ini_ +
                         "\" (Permission denied), and unixODBC then hands the driver none of its "
                         "entries)"),
            std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(Store, KernelInput, ::testing::Values(odbctest::Database::sqlite),
                         odbctest::databaseParameterName);

} // namespace
