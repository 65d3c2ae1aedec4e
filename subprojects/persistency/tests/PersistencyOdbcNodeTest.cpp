// Node rows of table N: id allocation, insertion, reading back by id and by
// UUID, children and row counts.

#include "OdbcTestStore.h"

#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/PersistencyOdbc.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace odbctest;

// Checks the way from tree nodes to rows of N and back. Nodes go in through insertObject, which
// stores a node under its in-memory id minus the given offset, and come out through
// retrieveObject, by stored id or by UUID, and retrieveChildren. getId supplies the first free id
// from which a caller works out that offset, so it has to be asked before the first insert. Where
// a test must not rely on the store itself, RawConnection reads or seeds the same database through
// dsn_.
class PersistencyOdbcNodeTest : public StoreTest {};

TEST_P(PersistencyOdbcNodeTest, SchemaIsPresentAndEmpty) {
  PersistencyOdbc store(dsn_);
  // GetParam is the database of the current run; the store has to find the matching dialect from
  // the DSN alone.
  EXPECT_EQ(store.dialect(), GetParam() == Database::sqlite ? PersistencyOdbc::Dialect::sqlite
                                                            : PersistencyOdbc::Dialect::postgresql);
  // The node id -1 sets no filter, so one loop can count whole tables whatever their key column
  // is.
  for (const char *table : allTables)
    EXPECT_EQ(store.countCID(-1, table), 0) << table;
}

TEST_P(PersistencyOdbcNodeTest, FirstFreeIdIsTheEndOfTheHighestBlock) {
  PersistencyOdbc store(dsn_);
  EXPECT_EQ(store.getId(), 0);
  RawConnection raw(dsn_);
  raw.execute("INSERT INTO N (ID, UUID, PARENT, ROOT, RANGE) VALUES (0, 'a', 0, 0, 7)");
  // The block starting at 7 with range 3 covers 7, 8 and 9, so 10 is free. Neither the row count
  // (2) nor the highest ID plus one (8) would give that.
  raw.execute("INSERT INTO N (ID, UUID, PARENT, ROOT, RANGE) VALUES (7, 'b', 7, 7, 3)");
  EXPECT_EQ(store.getId(), 10);
}

// A root with in-memory id 3 stored when the first free id is 10: offset -7.
TEST_P(PersistencyOdbcNodeTest, TreeIsStoredFromTheFirstFreeIdAndReadBack) {
  RawConnection(dsn_).execute(
      "INSERT INTO N (ID, UUID, PARENT, ROOT, RANGE) VALUES (0, 'older-tree', 0, 0, 10)");
  TestNode root("Flowsheet", nullptr, 3, 3, "FlowSheet");
  TestNode child("S01", &root, 4, 1, "StreamTwo");
  TestNode leaf("U\u00e4", &root, 5, 1, "Mixer");

  // The two clock readings enclose the inserts, so the creation stamp can be checked without
  // knowing its exact value.
  const double before = static_cast<double>(std::time(nullptr));
  PersistencyOdbc store(dsn_);
  store.push_transaction();
  // The offset is fixed before any insert, because getId moves on once the root is stored. With 3
  // - 10 = -7, the ids 3, 4 and 5 become 10, 11 and 12.
  const int offset = root.id() - store.getId();
  EXPECT_EQ(offset, -7);
  EXPECT_EQ(store.insertObject(root, offset), 10);
  EXPECT_EQ(store.insertObject(child, offset), 11);
  EXPECT_EQ(store.insertObject(leaf, offset), 12);
  EXPECT_EQ(store.pop_transaction(), 0);
  const double after = static_cast<double>(std::time(nullptr));

  std::string uuid, tag, description, type;
  int parent = 0, rootId = 0;
  // Starting at -1 shows that the 0 expected later for updatedAt was written by the read and is no
  // leftover.
  double createdAt = -1, updatedAt = -1;
  store.retrieveObject(11, uuid, tag, description, type, parent, rootId, createdAt, updatedAt);
  EXPECT_EQ(uuid, child.uuid());
  EXPECT_EQ(tag, "S01");
  EXPECT_EQ(description, "Node S01");
  EXPECT_EQ(type, "StreamTwo");
  // The parent and root references are shifted by the same offset as the ids: in-memory 3 is read
  // back as 10.
  EXPECT_EQ(parent, 10);
  EXPECT_EQ(rootId, 10);
  // The store stamps the creation in seconds since 1970; no update yet.
  EXPECT_GE(createdAt, before - 2);
  EXPECT_LE(createdAt, after + 2);
  EXPECT_EQ(updatedAt, 0);

  int id = 0;
  store.retrieveObject(root.uuid(), id, tag, description, type, parent, rootId, createdAt,
                       updatedAt);
  EXPECT_EQ(id, 10);
  EXPECT_EQ(tag, "Flowsheet");
  EXPECT_EQ(type, "FlowSheet");
  EXPECT_EQ(parent, 10); // a root is its own parent
  EXPECT_EQ(rootId, 10);

  store.retrieveObject(12, uuid, tag, description, type, parent, rootId, createdAt, updatedAt);
  EXPECT_EQ(tag, "U\u00e4");
  EXPECT_EQ(description, "Node U\u00e4");

  RawConnection raw(dsn_);
  EXPECT_EQ(raw.integer("SELECT RANGE FROM N WHERE ID = 10"), 3);
  EXPECT_EQ(raw.integer("SELECT RANGE FROM N WHERE ID = 11"), 1);
  // The new root's block starts at 10 with range 3, so the next free id is 13.
  EXPECT_EQ(store.getId(), 13);
}

TEST_P(PersistencyOdbcNodeTest, ChildrenInIdOrderWithoutTheRootItself) {
  TestNode root("Root", nullptr, 0, 4);
  TestNode second("A", &root, 3, 1);
  TestNode first("B", &root, 1, 2);
  TestNode grandchild("C", &first, 2, 1);
  PersistencyOdbc store(dsn_);
  // Offset 0 keeps the in-memory ids. Node 3 is inserted before node 1, so the expected order
  // cannot come from insertion order.
  for (TestNode *node : {&root, &second, &first, &grandchild})
    store.insertObject(*node, 0);

  // The entry that is already there must survive: retrieveChildren appends and does not clear the
  // list, hence the clear() calls between the reads below.
  ChildList children{{99, "kept"}};
  store.retrieveChildren(0, children);
  // The root's row names itself as parent, so a plain match on PARENT = 0 would list it too. Node
  // 2 is missing because its parent is 1.
  EXPECT_EQ(children, (ChildList{{99, "kept"}, {1, "TestNode"}, {3, "TestNode"}}));
  children.clear();
  store.retrieveChildren(1, children);
  EXPECT_EQ(children, (ChildList{{2, "TestNode"}}));
  children.clear();
  store.retrieveChildren(3, children);
  EXPECT_TRUE(children.empty());
}

TEST_P(PersistencyOdbcNodeTest, MissingRowsAreNotFound) {
  TestNode root("Root", nullptr, 0, 1);
  PersistencyOdbc store(dsn_);
  store.insertObject(root, 0);
  std::string uuid, tag = "unchanged", description, type;
  // The values -5 and "unchanged" are markers that reveal whether a failed lookup writes to its
  // output arguments.
  int id = -5, parent = 0, rootId = 0;
  double createdAt = 0, updatedAt = 0;
  // The UUID is bound as a parameter: quotes in it are no SQL, and a text
  // that begins with a stored UUID is not that UUID.
  for (const std::string &missing :
       {std::string("00000000-0000-4000-8000-000000000000"), std::string("x' OR '1'='1"),
        root.uuid() + "0", std::string()}) {
    try {
      store.retrieveObject(missing, id, tag, description, type, parent, rootId, createdAt,
                           updatedAt);
      FAIL() << "found " << missing;
    } catch (ErrorOdbc &error) {
      EXPECT_EQ(error.message(), "Error was thrown by function: PersistencyOdbc::retrieveObject\n"
                                 "Odbc database driver Error: error in call to Not found\n");
    }
  }
  EXPECT_EQ(id, -5);
  EXPECT_EQ(tag, "unchanged");
  EXPECT_THROW(
      store.retrieveObject(1, uuid, tag, description, type, parent, rootId, createdAt, updatedAt),
      ErrorOdbc);
}

TEST_P(PersistencyOdbcNodeTest, LongTextsAreCutToTheirColumns) {
  // 60 two-byte characters: the tag keeps 50 UTF-16 units.
  std::string tag = "T";
  for (int i = 0; i < 59; ++i)
    tag += "\u00e9";
  // The tag is one "T" and 59 two-byte characters, 119 bytes in UTF-8. insertObject accepts it;
  // the error appears when the row is read.
  TestNode root(tag, nullptr, 0, 1);
  PersistencyOdbc store(dsn_);
  store.insertObject(root, 0);
  std::string uuid, storedTag, description, type;
  int parent = 0, rootId = 0;
  double createdAt = 0, updatedAt = 0;
  // Cut, the tag is no longer the last tag of the node's full tag: a row
  // that the kernel never makes (a node refuses such a tag), read as damage.
  try {
    store.retrieveObject(0, uuid, storedTag, description, type, parent, rootId, createdAt,
                         updatedAt);
    ADD_FAILURE() << "read without an error";
  } catch (const ErrorOdbc &error) {
    // Fifty units are the "T" and 49 accented letters, which is 1 + 49 * 2 = 99 bytes of the UTF-8
    // string, since substr counts bytes.
    EXPECT_NE(error.message().find("its TAG \"" + tag.substr(0, 1 + 49 * 2) +
                                   "\" is not the last tag of its FULLTAG"),
              std::string::npos)
        << error.message();
  }
}

TEST_P(PersistencyOdbcNodeTest, RowCountsByIdAndByNodeId) {
  TestNode root("Root", nullptr, 0, 2);
  TestNode child("Child", &root, 1, 1);
  PersistencyOdbc store(dsn_);
  store.insertObject(root, 0);
  store.insertObject(child, 0);
  RawConnection raw(dsn_);
  raw.execute("INSERT INTO I (NID, TAG, DESCRIPTION, VALUE) VALUES (0, 'a', '', 1)");
  raw.execute("INSERT INTO I (NID, TAG, DESCRIPTION, VALUE) VALUES (1, 'b', '', 2)");
  raw.execute("INSERT INTO I (NID, TAG, DESCRIPTION, VALUE) VALUES (1, 'c', '', 3)");

  // The two counters treat 0 differently: for countRows it means no filter, while for countCID it
  // is a real node id and -1 means no filter.
  EXPECT_EQ(store.countRows("N", 0), 2); // id 0 counts the whole table
  EXPECT_EQ(store.countRows("N", 1), 1);
  EXPECT_EQ(store.countRows("N", 7), 0);
  EXPECT_EQ(store.countCID(0, "I"), 1); // nid 0 counts only node 0
  EXPECT_EQ(store.countCID(1, "I"), 2);
  EXPECT_EQ(store.countCID(-1, "I"), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, PersistencyOdbcNodeTest,
                         ::testing::Values(Database::sqlite, Database::postgresql),
                         databaseParameterName);
