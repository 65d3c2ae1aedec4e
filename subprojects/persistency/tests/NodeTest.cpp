// The node tree in memory: ids, children, copies and the JSON dump.

#include "ErrorText.h"

#include "velta/persistency/Node.h"
#include "velta/persistency/Icon.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>
#include <vector>

namespace {

// A node that reports a type name of its own.
class Valve : public Node {
public:
  // The type name is set in the constructor, so every Valve reports "Valve" from type(). That is
  // the name it is registered under, which lets the icon lookup by type find the registration.
  Valve(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
      : Node(std::move(defaults), id, persistency, parent, root) {
    setNodeType("Valve");
  }
};

void registerPlainNode() {
  // The function-local static runs its initialiser on the first call only, so each test can ask
  // for the types without registering them twice.
  static const bool registered = [] {
    NodeFactory factory;
    // The registered name is only the key for creating the node. The class sets no type name of
    // its own, so type() and the dump say "Node", not "PlainNode".
    factory.registerType<Node>("PlainNode", "A node without variables", "option", false, {}, {}, {},
                               "", 10, 20);
    factory.registerType<Valve>("Valve", "A valve", "unit", true, {}, {}, {}, "", 10, 20);
    return true;
  }();
  (void)registered;
}

// With no store, no parent and no root given, the factory makes a fresh tree whose top node has id
// 0. The caller owns the whole tree through the returned pointer.
std::unique_ptr<Node> newRoot(const std::string &tag = "CASE") {
  registerPlainNode();
  return NodeFactory().create("PlainNode", Defaults(tag, "root"), 0, nullptr, nullptr, nullptr);
}

// The parent owns the new node. The reference stays good when later insertions shift ids, because
// the node itself does not move; the tests below rely on that.
Node &add(Node &parent, const std::string &tag) {
  return parent.addChild("PlainNode", Defaults(tag, "child"));
}

std::string dumpNode(const Node &node) {
  std::ostringstream stream;
  stream << node;
  return stream.str();
}

} // namespace

TEST(Node, NewIdOnAFreshRootExtendsItsBlock) {
  auto root = newRoot();
  EXPECT_EQ(root->range(), 1);
  // The block of a fresh root is id 0 alone. The reserved id is the first one past the block, here
  // 1, and the block grows to 0..1 although no node has been made for it.
  EXPECT_EQ(root->newId(), 1);
  EXPECT_EQ(root->range(), 2);
}

TEST(Node, NewIdShiftsTheBlocksThatFollow) {
  auto root = newRoot();
  Node &a = add(*root, "A");
  Node &b = add(*root, "B");
  EXPECT_EQ(a.id(), 1);
  EXPECT_EQ(b.id(), 2);
  // A reserves id 2: B moves up, A and the root grow.
  EXPECT_EQ(a.newId(), 2);
  // The block of A grows from 1..1 to 1..2, B moves from 2 to 3 with its own block length
  // unchanged, and the root's block ends at 3 instead of 2.
  EXPECT_EQ(a.maxId(), 2);
  EXPECT_EQ(root->maxId(), 3);
  EXPECT_EQ(b.id(), 3);
  EXPECT_EQ(b.maxId(), 3);
}

TEST(Node, GrandchildAddedLaterTakesTheNextIdOfItsParentsBlock) {
  auto root = newRoot();
  Node &a = add(*root, "A");
  Node &b = add(*root, "B");
  // A has id 1 and B id 2 at this point. G takes 2, directly after A, which pushes B to 3, so H
  // then gets 4 and the root covers 0..4.
  Node &grandchild = add(a, "G");
  Node &great = add(b, "H");
  EXPECT_EQ(grandchild.id(), 2);
  EXPECT_EQ(b.id(), 3);
  EXPECT_EQ(great.id(), 4);
  EXPECT_EQ(root->range(), 5);
  EXPECT_EQ(great.rootId(), 0);
  // The parent id is 3, B's id after the shift, not the 2 it had when it was created. A root
  // reports its own id as its parent.
  EXPECT_EQ(great.parentId(), 3);
  EXPECT_EQ(root->parentId(), 0);
}

TEST(Node, IdsReservedInABlockThatMovedUpStillShiftTheBlocksAfterIt) {
  auto root = newRoot();
  Node &a = add(*root, "A");
  Node &b = add(*root, "B");
  // Before G arrives the ids are A 1, B 2, H1 3 and H2 4. G takes 2 and makes them B 3, H1 4 and
  // H2 5; K then takes 5 and moves only H2, to 6.
  Node &first = add(b, "H1");
  Node &second = add(b, "H2");
  // G moves B and its children up by one; K, in the first of them, then
  // moves the second once more.
  Node &g = add(a, "G");
  Node &k = add(first, "K");
  const std::vector<std::pair<const Node *, int>> expected = {
      {root.get(), 0}, {&a, 1}, {&g, 2}, {&b, 3}, {&first, 4}, {&k, 5}, {&second, 6}};
  // Each id is checked in both directions: the node reports it, and a search from the root for
  // that id arrives at the same object. Stale block limits after a shift would break the second
  // check.
  for (const auto &[node, id] : expected) {
    EXPECT_EQ(node->id(), id) << node->tag();
    EXPECT_EQ(&root->search(id), node) << node->tag();
  }
  EXPECT_EQ(b.maxId(), 6);
  EXPECT_EQ(root->range(), 7);
}

TEST(Node, SearchFindsEveryIdOfTheBlockAndNothingBeyond) {
  auto root = newRoot();
  // The blocks are A 1..2, with G at 2, and B 3..3. The root's block is therefore 0..3, and 4 and
  // -1 are the nearest ids outside it.
  Node &a = add(*root, "A");
  Node &grandchild = add(a, "G");
  Node &b = add(*root, "B");
  EXPECT_EQ(&root->search(0), root.get());
  EXPECT_EQ(&root->search(2), &grandchild);
  EXPECT_EQ(&root->search(3), &b);
  EXPECT_EQ(messageOf([&] { root->search(4); }), runTimeError("Node::search", "id not found"));
  EXPECT_EQ(messageOf([&] { root->search(-1); }), runTimeError("Node::search", "id not found"));
}

TEST(Node, ChildrenAreFoundByPathsAndVisitedInTagOrder) {
  auto root = newRoot();
  Node &b2 = add(*root, "B2");
  add(*root, "B10");
  add(*root, "a");
  Node &x = add(b2, "X");
  EXPECT_EQ(&root->child("B2:X"), &x);
  // hasChild looks for a direct child with exactly this tag, whereas child() follows a path split
  // at the colons. A path is thus found by one and not by the other.
  EXPECT_FALSE(root->hasChild("B2:X"));
  EXPECT_TRUE(root->hasChild("B10"));
  // The message names only the step that failed, Y, and not the whole path.
  EXPECT_EQ(messageOf([&] { root->child("B2:Y"); }),
            runTimeError("Node::child", "non-existant tag Y"));
  EXPECT_EQ(messageOf([&] { root->child(""); }), runTimeError("Node::child", "non-existant tag "));

  std::string order;
  for (const auto &entry : root->children())
    order += entry.first + " ";
  // Tags are compared character by character, not as numbers: "B10" comes before "B2" because '1'
  // sorts before '2', and capitals come before small letters.
  EXPECT_EQ(order, "B10 B2 a ");
  EXPECT_EQ(root->childCount(), 3u);
}

TEST(Node, DuplicateTagsAreRefusedByEveryFormOfAddChild) {
  auto root = newRoot();
  Node &first = add(*root, "A");
  auto other = newRoot("A");
  EXPECT_EQ(messageOf([&] { add(*root, "A"); }),
            runTimeError("Node::addChild(type, defaults)", "duplicate tag: A"));
  EXPECT_EQ(messageOf([&] { root->addChild(*other); }),
            runTimeError("Node::addChild copy", "duplicate tag: A"));
  // This form hands over ownership, so it comes last: other must not be used after it.
  EXPECT_EQ(messageOf([&] { root->addChild(std::move(other)); }),
            runTimeError("Node::addChild move", "duplicate tag: A"));
  // A refused addition leaves the child that was there first in place, and the count stays at one.
  EXPECT_EQ(&root->child("A"), &first);
  EXPECT_EQ(root->childCount(), 1u);
}

TEST(Node, AdoptedSubtreesTakeTheirNewParentAndRoot) {
  auto root = newRoot();
  auto detached = newRoot("D");
  Node &inner = add(*detached, "E");
  Node &added = root->addChild(std::move(detached));
  EXPECT_EQ(added.parentNode(), root.get());
  // While detached, E had D as its root. Adoption must rewrite the root through the whole subtree,
  // not just at the node that is handed over, or E would still point to D.
  EXPECT_EQ(inner.root(), root.get());
  EXPECT_EQ(inner.fullTag(), "CASE:D:E");
}

TEST(Node, PruneHandsTheChildOutAndKeepsItsIdsReserved) {
  auto root = newRoot();
  add(*root, "A");
  add(*root, "B");
  std::unique_ptr<Node> pruned = root->prune("A");
  EXPECT_EQ(pruned->tag(), "A");
  EXPECT_FALSE(root->hasChild("A"));
  // The range still covers ids 0..2 although only two nodes are left. Ids are not closed up, so
  // the id of the pruned child remains as a gap.
  EXPECT_EQ(root->range(), 3);
  EXPECT_EQ(messageOf([&] { root->prune("A"); }),
            runTimeError("Node::prune", "error removing child"));
}

TEST(Node, JsonDumpOfARootWithOneChild) {
  auto root = newRoot();
  add(*root, "S01");
  // The text is compared in full, blanks included: a plain node closes its children section with a
  // brace and a blank, which the dump of an Object does not have.
  EXPECT_EQ(dumpNode(*root), "{\n"
                             "  \"fullTag\": \"CASE\",\n"
                             "  \"type\": \"Node\",\n"
                             "  \"id\": 0,\n"
                             "  \"parent\": 0,\n"
                             "  \"children\": {\n"
                             "    \"S01\": {\n"
                             "      \"fullTag\": \"CASE:S01\",\n"
                             "      \"type\": \"Node\",\n"
                             "      \"id\": 1,\n"
                             "      \"parent\": 0\n"
                             "    }\n"
                             "  } \n"
                             "}");
  // A leaf leaves out the children section altogether instead of writing an empty one.
  EXPECT_EQ(dumpNode(root->child("S01")).find("children"), std::string::npos);
}

TEST(Node, JsonDumpEscapesTextsThatJsonCannotHoldAsTheyAre) {
  struct Quoted : Node {
    Quoted() : Node(Defaults("Q"), 0, nullptr, nullptr, nullptr) { setNodeType("say \"hi\""); }
  } quoted;
  // The expected text reads "type": "say \"hi\"" once the C++ escapes are resolved, so the inner
  // quotes must carry a backslash in the dump.
  EXPECT_NE(dumpNode(quoted).find("\"type\": \"say \\\"hi\\\"\",\n"), std::string::npos);
}

TEST(Node, CloneCopiesTheSubtreeWithItsIdsButNoStoredRows) {
  auto root = newRoot();
  Node &a = add(*root, "A");
  add(a, "G");
  a.setIcon("valve", 30, 40);
  std::unique_ptr<Node> copy = root->clone();
  // Equal dumps mean equal tags, types, ids and parent ids through the whole subtree. What must
  // differ is checked below: the copy is its own root, and its descendants point to it and not to
  // the source.
  EXPECT_EQ(dumpNode(*copy), dumpNode(*root));
  EXPECT_TRUE(copy->isRoot());
  EXPECT_EQ(copy->child("A:G").root(), copy.get());
  EXPECT_EQ(copy->child("A").iconFile(false), "valve.svg");
  EXPECT_TRUE(copy->uuid().empty());
  EXPECT_FALSE(copy->hasStoredRow());
}

TEST(Node, CopyAssignmentTakesTypeAndIconOfNamesakes) {
  auto target = newRoot("T");
  add(*target, "A");
  add(*target, "OnlyHere");
  auto source = newRoot("S");
  add(*source, "A").setIcon("pump", 1, 2);
  *target = *source;
  // Copy assignment keeps the target's own tag and its links. It matches children by tag, so A
  // takes the icon of the other A, and OnlyHere, which has no namesake, stays.
  EXPECT_EQ(target->tag(), "T");
  EXPECT_EQ(target->child("A").iconFile(true), "pump.png");
  EXPECT_EQ(target->child("A").parentNode(), target.get());
  EXPECT_TRUE(target->hasChild("OnlyHere"));
  EXPECT_FALSE(target->hasChild("B"));
}

TEST(Node, MoveAssignmentTakesOverNamesakesAndEmptiesTheSource) {
  auto target = newRoot("T");
  add(*target, "A");
  auto source = newRoot("S");
  add(*source, "A").setIcon("pump", 1, 2);
  add(*source, "B");
  *target = std::move(*source);
  // Unlike copy assignment, a move also takes the source's tag. B is dropped because the target
  // has no child of that name to receive it.
  EXPECT_EQ(target->tag(), "S");
  EXPECT_TRUE(target->isRoot());
  EXPECT_EQ(target->root(), target.get());
  EXPECT_EQ(target->child("A").iconFile(true), "pump.png");
  EXPECT_EQ(target->child("A").parentNode(), target.get());
  EXPECT_EQ(target->child("A").root(), target.get());
  EXPECT_FALSE(target->hasChild("B"));
  // Only the node was moved from, not the unique_ptr, so source may still be read. It has lost its
  // children and even its root pointer, which in a live root points to the node itself.
  EXPECT_EQ(source->childCount(), 0u);
  EXPECT_EQ(source->id(), 0);
  EXPECT_EQ(source->parent(), nullptr);
  EXPECT_EQ(source->root(), nullptr);
}

TEST(Node, IconsComeFromTheNodeOrFromItsType) {
  auto root = newRoot();
  Node &valve = root->addChild("Valve", Defaults("V1"));
  EXPECT_EQ(valve.type(), "Valve");
  // A registration without an icon takes its category's.
  EXPECT_EQ(valve.iconFile(false), "unit.svg");
  EXPECT_EQ(valve.iconWidth(), 10);
  EXPECT_EQ(valve.iconHeight(), 20);
  valve.setIcon("drum", 50, 60);
  EXPECT_EQ(valve.iconFile(true), "drum.png");
  EXPECT_EQ(valve.iconHeight(), 60);

  // Plain nodes are of the type Node, which has no icon of its own.
  EXPECT_EQ(messageOf([&] { root->iconFile(false); }),
            "Error was thrown by function: NodeFactory::icon\n"
            "Object factory error: Unsupported type: icon for type Node not found\n");
}
