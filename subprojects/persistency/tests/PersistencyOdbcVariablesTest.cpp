// Variables of object trees in the real stores: insertion, reading back into
// freshly built objects, and updates in place and by replacement.

#include "NodeTestTypes.h"
#include "OdbcTestStore.h"

#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/PersistencyOdbc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace odbctest;

namespace {

// A case of two units: U1 with two stages, U2 with three. In-memory ids:
// CASE 0, U1 1, U1:Sphase[0] 2, U1:Sphase[1] 3, U2 4, U2:Sphase[0..2] 5..7.
std::unique_ptr<Node> createVariablesCase() {
  // The types are registered before the factory looks up "TestFlowsheet" by name. U1 gets no
  // nStages option and so keeps the type's own default of two stages, while U2 is raised to three.
  registerTestTypes();
  Defaults options("CASE", "Test case");
  options.setInteger("nUnits", 2).setInteger("U2.nStages", 3).setString("title", "first");
  return NodeFactory().create("TestFlowsheet", options, 0, nullptr, nullptr, nullptr);
}

// Builds the tree from the store alone. The options are empty, so anything that differs from a
// type's defaults, such as the three stages of U2, can only come from the rows under storedId.
std::unique_ptr<Node> readVariablesCase(Persistency &store, int storedId) {
  return NodeFactory().create("TestFlowsheet", Defaults(), storedId, &store, nullptr, nullptr);
}

// The cast is to a reference, so a node that is not an Object ends the test with std::bad_cast
// instead of handing on a null pointer.
Object &asObject(Node &node) { return dynamic_cast<Object &>(node); }

std::string at(int nid) { return std::to_string(nid); }

// Element rows of a node's vector, in id order.
std::vector<long> elementIds(RawConnection &raw, const std::string &header, int nid,
                             const std::string &tag) {
  // The element table is the header's name plus "V", and its key column is MID for matrices and
  // VID for the vector kinds: "QM" gives QMV and MID, "IV" gives IVV and VID. The inner SELECT
  // turns node and tag into the header's id.
  const std::string elements = header + "V";
  const std::string key = header == "QM" ? "MID" : "VID";
  return raw.integers("SELECT ID FROM " + elements + " WHERE " + key + " IN (SELECT ID FROM " +
                      header + " WHERE NID = " + at(nid) + " AND TAG = '" + tag +
                      "') ORDER BY ID");
}

// Same lookup as elementIds, but selects an expression over the element rows. The results are
// whole numbers, so fractional values need scaling in the expression: 0.5 read as CAST(VALUE *
// 1000 AS INTEGER) gives 500.
std::vector<long> elementValues(RawConnection &raw, const std::string &header, int nid,
                                const std::string &tag, const std::string &expression = "VALUE") {
  const std::string elements = header + "V";
  const std::string key = header == "QM" ? "MID" : "VID";
  return raw.integers("SELECT " + expression + " FROM " + elements + " WHERE " + key +
                      " IN (SELECT ID FROM " + header + " WHERE NID = " + at(nid) +
                      " AND TAG = '" + tag + "') ORDER BY ID");
}

// Adds nothing to StoreTest. A fixture name of its own lets these tests be instantiated as a
// separate suite.
class PersistencyOdbcVariablesTest : public StoreTest {};

} // namespace

// Stores the tree behind another one, so that each stored id is the in-memory id plus 3: U1
// becomes 4, U1:Sphase[0] 5, U1:Sphase[1] 6, U2 7 and its phases 8 to 10. The raw queries below
// use these shifted ids.
TEST_P(PersistencyOdbcVariablesTest, TreeIsStoredInOneTransactionFromTheFirstFreeId) {
  PersistencyOdbc store(dsn_);
  // Ids 0 .. 2 are taken by another tree.
  TestNode other("OTHER", nullptr, 0, 3);
  // Writes a single row in N, but its range of 3 reserves ids 0 to 2. That is why the row count is
  // still 1 below while the tree starts at 3.
  store.insertObject(other, 0);
  auto tree = createVariablesCase();
  Object &root = asObject(*tree);
  // These settings differ from what the neighbouring variables hold, so that the queries below can
  // tell a flag or an empty vector stored at the right node from one stored at another.
  root.Q("U1.T").setInput();
  root.Q("U1:Sphase[1].mdot").setOutput();
  root.element<QuantityVector>("U2:Sphase[2].mdotcomps").input() = true;
  root.element<IntegerVector>("U1:Sphase[0].counts").value() = {};

  // A second connection sees committed rows only, which makes it the witness that the insert stays
  // hidden while the store's transaction is open.
  RawConnection observer(dsn_);
  // This outer level keeps the insert uncommitted when tree->insert returns; the commit comes with
  // the matching pop_transaction.
  store.push_transaction();
  EXPECT_EQ(tree->insert(store), 3);
  // Nothing is visible before the outermost commit.
  EXPECT_EQ(observer.totalRows(), 1);
  store.pop_transaction();

  // ID, PARENT, ROOT, RANGE of every node, stored from id 3.
  const std::vector<std::vector<long>> nodes = {{3, 3, 3, 8}, {4, 3, 3, 3}, {5, 4, 3, 1},
                                                {6, 4, 3, 1}, {7, 3, 3, 4}, {8, 7, 3, 1},
                                                {9, 7, 3, 1}, {10, 7, 3, 1}};
  // A root is its own parent, as in the row {3, 3, 3, 8}. RANGE counts a node together with its
  // descendants: U2 has itself and three phases, hence 4.
  for (const auto &node : nodes) {
    const std::string where = " FROM N WHERE ID = " + at(node[0]);
    EXPECT_EQ(observer.integer("SELECT PARENT" + where), node[1]) << node[0];
    EXPECT_EQ(observer.integer("SELECT ROOT" + where), node[2]) << node[0];
    EXPECT_EQ(observer.integer("SELECT RANGE" + where), node[3]) << node[0];
  }
  // The next free id is the root's id plus its range, 3 + 8, not the number of rows in N, which is
  // 9 here.
  EXPECT_EQ(store.getId(), 11);

  // One row per variable, under its owner's stored id: nUnits, 2 x nStages.
  EXPECT_EQ(observer.integers("SELECT NID FROM I ORDER BY NID"), (std::vector<long>{3, 4, 7}));
  EXPECT_EQ(observer.integer("SELECT VALUE FROM I WHERE NID = 7 AND TAG = 'nStages'"), 3);
  // Scalars: T and stageT[i] of the units, mdot of the five phases.
  EXPECT_EQ(observer.integer("SELECT COUNT(*) FROM Q"), (1 + 2) + (1 + 3) + 5);
  EXPECT_EQ(observer.integer("SELECT INPUT FROM Q WHERE NID = 4 AND TAG = 'T'"), 1);
  EXPECT_EQ(observer.integer("SELECT OUTPUT FROM Q WHERE NID = 4 AND TAG = 'T'"), 0);
  // Node 6 is U1:Sphase[1], in-memory id 3. Below, node 10 is U2:Sphase[2], whose vector was
  // flagged, and node 9 is the phase before it, which must stay unflagged.
  EXPECT_EQ(observer.integer("SELECT OUTPUT FROM Q WHERE NID = 6 AND TAG = 'mdot'"), 1);
  EXPECT_EQ(observer.integer("SELECT INPUT FROM QV WHERE NID = 10"), 1);
  EXPECT_EQ(observer.integer("SELECT INPUT FROM QV WHERE NID = 9"), 0);
  // The unit text is taken from Value itself, so the query compares with the spelling the library
  // produces for kg/s. One mdotcomps vector for each of the five phases gives the count of 5.
  const std::string massFlow = Value(1.0, "kg/s").uom();
  EXPECT_EQ(observer.integer("SELECT COUNT(*) FROM QV WHERE UNIT = '" + massFlow + "'"), 5);

  // k(i, j) = 10 i + j, a 2 x 3 matrix, stored column by column.
  EXPECT_EQ(elementValues(observer, "QM", 9, "k"), (std::vector<long>{0, 10, 1, 11, 2, 12}));
  // Elements of one vector hold consecutive ids.
  const std::vector<long> ids = elementIds(observer, "QM", 9, "k");
  // A fatal check, because front() and back() on an empty vector would be undefined.
  ASSERT_EQ(ids.size(), 6u);
  EXPECT_EQ(ids.back() - ids.front(), 5);
  // 0.5 kg/s three times, in thousandths.
  EXPECT_EQ(elementValues(observer, "QV", 8, "mdotcomps", "CAST(VALUE * 1000 AS INTEGER)"),
            (std::vector<long>{500, 500, 500}));
  // An empty vector has its header and no elements.
  EXPECT_EQ(observer.integer("SELECT COUNT(*) FROM IV WHERE NID = 5"), 1);
  EXPECT_TRUE(elementIds(observer, "IV", 5, "counts").empty());
  EXPECT_EQ(elementValues(observer, "IV", 6, "counts"), (std::vector<long>{7, 7}));
  // Five phases with two names each.
  EXPECT_EQ(observer.integer("SELECT COUNT(*) FROM SVV"), 5 * 2);
}

TEST_P(PersistencyOdbcVariablesTest, TreeIsReadBackIntoFreshlyBuiltObjects) {
  // The altered variables are spread over different nodes and kinds, with unaltered ones beside
  // them, so the checks catch both lost values and values read into the wrong object.
  auto tree = createVariablesCase();
  Object &original = asObject(*tree);
  original.S("title") = "read back";
  original.Q("U1.T") = Value(75.0, "\u00b0C");
  original.Q("U1.T").setInput();
  original.Q("U2:Sphase[1].mdot").setOutput();
  original.Q("U2:Sphase[2].mdot") = Value(1.0 / 3.0, "kg/s");
  auto &mdotcomps = original.element<QuantityVector>("U2:Sphase[1].mdotcomps");
  // The vector grows to five elements, so the read must take its length from the store and not
  // from the freshly built object.
  mdotcomps.value() = {Value(1.0, "kg/s"), Value(2.0, "kg/s"), Value(3.0, "kg/s"),
                       Value(4.0, "kg/s"), Value(5.0, "kg/s")};
  mdotcomps.input() = true;
  original.element<StringVector>("U1:Sphase[0].names").value() = {"x", "y", "z"};
  original.element<IntegerVector>("U2:Sphase[2].counts").value() = {};
  // Addresses one matrix element by row and column; it is checked below through k(1, 2), along
  // with k(0, 1), which must keep 10 * 0 + 1 = 1.
  original.Q("U2:Sphase[0].k[1][2]") = 99.0;
  // Not storable as they are: stored as the nearest storable numbers.
  original.Q("U2.T") = Value(std::numeric_limits<double>::infinity(), "K");
  original.element<QuantityVector>("U1:Sphase[1].mdotcomps")[1] =
      Value(std::numeric_limits<double>::quiet_NaN(), "kg/s");

  PersistencyOdbc store(dsn_);
  // Fatal, since the read below starts from stored id 0. With the root at 0, stored and in-memory
  // ids are the same.
  ASSERT_EQ(tree->insert(store), 0);

  std::unique_ptr<Node> restored;
  // Catching the error here puts the store's own message in the test report. FAIL returns from the
  // test, so restored is not dereferenced after a failed read.
  try {
    restored = readVariablesCase(store, 0);
  } catch (const Error &error) {
    FAIL() << error.message();
  }
  Object &back = asObject(*restored);
  EXPECT_EQ(back.S("title"), "read back");
  EXPECT_EQ(back.I("U2.nStages"), 3);
  EXPECT_DOUBLE_EQ(back.Q("U1.T").value(), 348.15); // 75 degC in K
  // Compares with the unit text the original holds, not with the one it was assigned in: the value
  // was set in degrees Celsius, and value() returns it in kelvin.
  EXPECT_EQ(back.Q("U1.T").uom(), original.Q("U1.T").uom());
  EXPECT_TRUE(back.Q("U1.T").input());
  EXPECT_FALSE(back.Q("U1.T").output());
  EXPECT_TRUE(back.Q("U2:Sphase[1].mdot").output());
  // Infinity comes back as the large finite number that Persistency::sanitize puts in its place;
  // the NaN in mdotcomps, checked further down, comes back as 0.
  EXPECT_EQ(back.Q("U2.T").value(), 8.988465674311579e307);
  // Doubles come back bit for bit.
  EXPECT_EQ(back.Q("U2:Sphase[2].mdot").value(), 1.0 / 3.0);

  const auto &readComps = back.element<QuantityVector>("U2:Sphase[1].mdotcomps");
  ASSERT_EQ(readComps.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(readComps[i].value(), 1.0 + i);
    EXPECT_EQ(readComps[i].uom(), mdotcomps[0].uom());
  }
  EXPECT_TRUE(readComps.input());
  EXPECT_FALSE(readComps.output());
  EXPECT_EQ(back.element<QuantityVector>("U1:Sphase[1].mdotcomps")[1].value(), 0.0);
  EXPECT_EQ(back.element<StringVector>("U1:Sphase[0].names").value(),
            (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(back.element<IntegerVector>("U2:Sphase[2].counts").value().empty());
  // The phase before the emptied one still has its two elements, so an empty vector must not shift
  // elements between owners.
  EXPECT_EQ(back.element<IntegerVector>("U2:Sphase[1].counts").value(),
            (std::vector<int>{7, 7}));
  const auto &k = back.element<QuantityMatrix>("U2:Sphase[0].k");
  EXPECT_EQ(k.rows(), 2u);
  EXPECT_EQ(k(1, 2).value(), 99.0);
  EXPECT_EQ(k(0, 1).value(), 1.0);
}

// The two flags of a quantity row, each 0, 1 or NULL, read back as set (a
// NULL as false) with those of the node's other rows untouched: SQLite reads
// the pair as one digit a row.
TEST_P(PersistencyOdbcVariablesTest, FlagsOfQuantityRowsAreReadBackInEveryCombination) {
  // Each of the nine flag pairs is written directly with SQL, because NULL cannot be set through a
  // Quantity. The tree is then rebuilt from the store, so no flag survives from the previous
  // round.
  auto tree = createVariablesCase();
  // A neighbouring row of the same node with a fixed pair, input set and output not. It would
  // change if the digits of the rows were mixed up.
  asObject(*tree).Q("U1.stageT[0]").setInput();
  PersistencyOdbc store(dsn_);
  ASSERT_EQ(tree->insert(store), 0);
  RawConnection raw(dsn_);
  for (const char *input : {"0", "1", "NULL"})
    for (const char *output : {"0", "1", "NULL"}) {
      SCOPED_TRACE(std::string("INPUT ") + input + ", OUTPUT " + output);
      // Stored ids: U1 1.
      raw.execute(std::string("UPDATE Q SET INPUT = ") + input + ", OUTPUT = " + output +
                  " WHERE NID = 1 AND TAG = 'T'");
      auto restored = readVariablesCase(store, 0);
      Object &back = asObject(*restored);
      // Comparing with a std::string compares the text; two char pointers would compare addresses.
      // "0" and "NULL" both give false.
      EXPECT_EQ(back.Q("U1.T").input(), input == std::string("1"));
      EXPECT_EQ(back.Q("U1.T").output(), output == std::string("1"));
      EXPECT_TRUE(back.Q("U1.stageT[0]").input());
      EXPECT_FALSE(back.Q("U1.stageT[0]").output());
    }
}

// Tells the two ways of updating apart by the element ids: rewriting in place keeps them,
// replacing deletes the elements and adds new ones with higher ids.
TEST_P(PersistencyOdbcVariablesTest, UpdatesRewriteValuesInPlaceOrByReplacement) {
  auto tree = createVariablesCase();
  PersistencyOdbc store(dsn_);
  tree->insert(store);
  RawConnection raw(dsn_);
  // Stored ids: U1 1, U1:Sphase[0] 2, U1:Sphase[1] 3.
  const std::vector<long> kIds = elementIds(raw, "QM", 3, "k");
  // Taken before the update, as these are the ids that the replaced elements must exceed.
  const std::vector<long> namesIds = elementIds(raw, "SV", 2, "names");

  Object &root = asObject(*tree);
  // Same length: rewritten in place; another length: replaced.
  root.element<QuantityMatrix>("U1:Sphase[1].k")(0, 2) = 42.0;
  root.element<StringVector>("U1:Sphase[0].names").value() = {"p", "q", "r"};
  // Emptying a vector removes its elements but leaves its header row, which the count on IV checks
  // below.
  root.element<IntegerVector>("U1:Sphase[1].counts").value() = {};
  root.Q("U1.T") = Value(std::numeric_limits<double>::quiet_NaN(), "K");
  root.S("title") = "updated";
  // Only the stored number changes here; the tree in memory keeps the two phases it was built
  // with.
  root.I("U1.nStages") = 5;

  // The clock is read on both sides of the update, so the stored time can be bounded without
  // knowing it exactly.
  const double before =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_EQ(tree->update(store), 0);
  const double after =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

  EXPECT_EQ(elementIds(raw, "QM", 3, "k"), kIds);
  // The matrix is stored column by column, so k(0, 2) is at position 2 * 2 + 0 = 4, counted from
  // 0, where 12 is preceded by the new 42.
  EXPECT_EQ(elementValues(raw, "QM", 3, "k"), (std::vector<long>{0, 10, 1, 11, 42, 12}));
  const std::vector<long> newNames = elementIds(raw, "SV", 2, "names");
  ASSERT_EQ(newNames.size(), 3u);
  // The vector grew from two names to three, so all its elements are new rows; their ids must
  // again be consecutive, hence the difference of 2.
  EXPECT_GT(newNames.front(), namesIds.back());
  EXPECT_EQ(newNames.back() - newNames.front(), 2);
  EXPECT_TRUE(elementIds(raw, "IV", 3, "counts").empty());
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM IV WHERE NID = 3"), 1);
  // NaN cannot be stored as it is and becomes 0.
  EXPECT_EQ(raw.integer("SELECT VALUE FROM Q WHERE NID = 1 AND TAG = 'T'"), 0);
  EXPECT_EQ(raw.integer("SELECT VALUE FROM I WHERE NID = 1 AND TAG = 'nStages'"), 5);
  // Only values change: no row is added.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM I"), 3);

  auto back = readVariablesCase(store, 0);
  EXPECT_EQ(asObject(*back).S("title"), "updated");
  EXPECT_EQ(asObject(*back).element<StringVector>("U1:Sphase[0].names").value(),
            (std::vector<std::string>{"p", "q", "r"}));

  // Every node's update time is the client's time of the update.
  for (int id = 0; id < 8; ++id) {
    std::string uuid, tag, description, type;
    int parent = 0, rootId = 0;
    double createdAt = 0, updatedAt = 0;
    store.retrieveObject(id, uuid, tag, description, type, parent, rootId, createdAt, updatedAt);
    // Rounding the lower bound down and adding a second to the upper one accepts a stored time
    // that was rounded to whole seconds.
    EXPECT_GE(updatedAt, std::floor(before)) << id;
    EXPECT_LE(updatedAt, after + 1) << id;
  }
}

// Updates go to node 1, the stored U1, whose rows in Q are T, stageT[0] and stageT[1]. The
// variables are built by hand without a parent; the node id passed to update and the tag select
// the row.
TEST_P(PersistencyOdbcVariablesTest, ScalarUpdateMatchesTagsExactlyAndRefusesVariablesWithoutRows) {
  auto tree = createVariablesCase();
  PersistencyOdbc store(dsn_);
  tree->insert(store);
  Quantity absent("absent", "", 1.0, "K", nullptr);
  Quantity lowerCase("t", "", 2.0, "K", nullptr);
  Quantity temperature("T", "", 3.0, "K", nullptr);
  store.push_transaction();
  store.update(1, QuantityRegistry{{"T", &temperature}});
  // The update must leave the caller's transaction open at its own level, since the caller still
  // has to commit it.
  EXPECT_EQ(store.transactionDepth(), 1);
  store.pop_transaction();
  RawConnection raw(dsn_);
  EXPECT_EQ(raw.integer("SELECT VALUE FROM Q WHERE NID = 1 AND TAG = 'T'"), 3);
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM Q WHERE NID = 1"), 3);
  // A variable that matches no row (also by case only) is an error, and
  // nothing of the update is kept. Updates go to the store together when
  // the transaction commits: the error leaves the commit, which rolls back.
  for (Quantity *unmatched : {&absent, &lowerCase}) {
    // The valid change to 4 travels with the unmatched variable. If T reads 4 afterwards instead
    // of 3, part of a failed update was kept.
    temperature = Value(4.0, "K");
    store.push_transaction();
    try {
      store.update(1, QuantityRegistry{{unmatched->tag(), unmatched}, {"T", &temperature}});
      store.pop_transaction();
      // ADD_FAILURE does not leave the test, so the rollback below still runs and the next round
      // starts without an open transaction.
      ADD_FAILURE() << "no error for " << unmatched->tag();
    } catch (const ErrorOdbc &error) {
      EXPECT_NE(error.message().find("no row with tag \"" + unmatched->tag() + "\" in table Q"),
                std::string::npos)
          << error.message();
    }
    store.rollback_transaction();
    EXPECT_EQ(raw.integer("SELECT VALUE FROM Q WHERE NID = 1 AND TAG = 'T'"), 3);
  }
  // The error names the variable by its full tag, under its own parent.
  TestNode first("P1", nullptr, 1, 1), second("P2", nullptr, 1, 1);
  // Both variables go into one update but have different parents. Only zz lacks a row, so a
  // message that took its parent from the other variable would read P1:zz and fail the check.
  Quantity matched("T", "", 5.0, "K", &first);
  Quantity missing("zz", "", 6.0, "K", &second);
  store.push_transaction();
  try {
    store.update(1, QuantityRegistry{{"T", &matched}, {"zz", &missing}});
    store.pop_transaction();
    ADD_FAILURE() << "no error for zz";
  } catch (const ErrorOdbc &error) {
    EXPECT_NE(error.message().find("variable P2:zz matched no stored row"), std::string::npos)
        << error.message();
  }
  store.rollback_transaction();
  // So is touching a node without a row.
  EXPECT_THROW(store.update(999), ErrorOdbc);
}

// The node's row and the valid integer are sent in the same transaction as the orphan, so the
// rollback has to take them back too. The final count uses a new connection, which sees committed
// rows only.
TEST_P(PersistencyOdbcVariablesTest, VariableWithoutOwnerIsRefusedAndNothingIsCommitted) {
  PersistencyOdbc store(dsn_);
  TestNode node("N", nullptr, 0, 1);
  Integer owned("a", "", 1, &node);
  Integer orphan("b", "", 2, nullptr);
  store.push_transaction();
  store.insertObject(node, 0);
  try {
    store.insert(IntegerRegistry{{"a", &owned}, {"b", &orphan}}, 0);
    FAIL() << "no error";
  } catch (const ErrorOdbc &error) {
    EXPECT_NE(error.message().find("element has no parent"), std::string::npos);
  }
  store.rollback_transaction();
  EXPECT_EQ(RawConnection(dsn_).totalRows(), 0);
}

// Gives one node several vectors of each kind, with lengths from 0 to 3, so that elements assigned
// to a wrong header show up as a wrong length or value.
TEST_P(PersistencyOdbcVariablesTest, SeveralVectorsOfOneNodeKeepTheirOwnElements) {
  PersistencyOdbc store(dsn_);
  TestNode node("N", nullptr, 0, 1);
  // Created out of tag order: stored in tag order all the same.
  QuantityVector b("b", "", 2, Value(2.0, "m"), &node);
  QuantityVector a("a", "", 3, Value(1.0, "m"), &node);
  QuantityVector c("c", "", 0, Value(), &node);
  StringVector s1("s1", "", 1, "one", &node);
  StringVector s2("s2", "", 2, "two", &node);
  IntegerVector i1("i1", "", 2, 1, &node);
  IntegerVector i2("i2", "", 1, 2, &node);
  store.push_transaction();
  store.insertObject(node, 0);
  store.insert(QuantityVectorRegistry{{"b", &b}, {"a", &a}, {"c", &c}}, 0);
  store.insert(StringVectorRegistry{{"s1", &s1}, {"s2", &s2}}, 0);
  store.insert(IntegerVectorRegistry{{"i1", &i1}, {"i2", &i2}}, 0);
  store.pop_transaction();
  RawConnection raw(dsn_);
  // The last element of a lies before the first of b although b was created and listed first.
  EXPECT_LT(elementIds(raw, "QV", 0, "a").back(), elementIds(raw, "QV", 0, "b").front());
  // With no element to take a unit from, the header of c is stored with an empty unit.
  EXPECT_EQ(raw.integer("SELECT COUNT(*) FROM QV WHERE TAG = 'c' AND UNIT = ''"), 1);

  // One call mixes both ways of updating: a shrinks from three elements to one and is replaced,
  // while b keeps its length and is rewritten in place. For the integers, i2 grows and i1 is sent
  // unchanged.
  a.value() = {Value(5.0, "m")};
  b[1] = Value(7.0, "m");
  i2.value() = {8, 9};
  store.push_transaction();
  store.updateVector(0, QuantityVectorRegistry{{"a", &a}, {"b", &b}});
  store.updateVector(0, IntegerVectorRegistry{{"i1", &i1}, {"i2", &i2}});
  store.pop_transaction();

  QuantityVector readA("a", "", 0, Value(), nullptr);
  QuantityVector readB("b", "", 0, Value(), nullptr);
  // Starts with four elements on purpose: reading an empty vector must shrink the target to 0, not
  // leave it as it was.
  QuantityVector readC("c", "", 4, Value(1.0, "m"), nullptr);
  store.read(0, QuantityVectorRegistry{{"a", &readA}, {"b", &readB}, {"c", &readC}});
  ASSERT_EQ(readA.size(), 1u);
  EXPECT_EQ(readA[0].value(), 5.0);
  EXPECT_EQ(readA[0].uom(), Value(1.0, "m").uom());
  ASSERT_EQ(readB.size(), 2u);
  EXPECT_EQ(readB[0].value(), 2.0);
  EXPECT_EQ(readB[1].value(), 7.0);
  EXPECT_EQ(readC.size(), 0u);
  IntegerVector readI1("i1", "", 0, 0, nullptr);
  IntegerVector readI2("i2", "", 0, 0, nullptr);
  store.read(0, IntegerVectorRegistry{{"i1", &readI1}, {"i2", &readI2}});
  EXPECT_EQ(readI1.value(), (std::vector<int>{1, 1}));
  EXPECT_EQ(readI2.value(), (std::vector<int>{8, 9}));
  // Only s2 is asked for, so the element of s1, which has the same node, must not appear in the
  // result.
  StringVector readS2("s2", "", 0, "", nullptr);
  store.read(0, StringVectorRegistry{{"s2", &readS2}});
  EXPECT_EQ(readS2.value(), (std::vector<std::string>{"two", "two"}));
}

// Runs each test above once per database, so the raw SQL in them has to be valid in both dialects.
INSTANTIATE_TEST_SUITE_P(Databases, PersistencyOdbcVariablesTest,
                         ::testing::Values(Database::sqlite, Database::postgresql),
                         databaseParameterName);
