// Objects: registration, options, assignment, snapshots and the JSON dump.

#include "ErrorText.h"
#include "MemoryPersistency.h"
#include "NodeTestTypes.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/value/DerivativeContext.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <climits>
#include <functional>
#include <optional>
#include <sstream>

namespace {

std::string dumpObject(const Node &node) {
  std::ostringstream stream;
  stream << node;
  return stream.str();
}

// An object whose integers are stored with the values that the option
// bounds are tested against.
struct Stored : Object {
  // The members below are initialised before this body runs, so their registration refers to
  // finished objects. They are registered under their own tags, which the test uses as lookup
  // names.
  Stored() : Object(Defaults("H", "holder"), 0, nullptr, nullptr, nullptr) {
    addVariable(zero);
    addVariable(negative);
    addVariable(five);
    addVariable(empty);
  }
  Integer zero{"nZero", "", 0, nullptr};
  Integer negative{"nNegative", "", -3, nullptr};
  Integer five{"nFive", "", 5, nullptr};
  String empty{"label", "", "", nullptr};
};

// Only nUnits is set, so both units get the default of two stages. The ids are CASE 0, U1 1 with
// phases 2 and 3, and U2 4 with phases 5 and 6.
std::unique_ptr<Node> createObjectCase() {
  registerTestTypes();
  Defaults options("CASE", "Test case");
  options.setInteger("nUnits", 2);
  return NodeFactory().create("TestFlowsheet", options, 0, nullptr, nullptr, nullptr);
}

// The cast to a reference throws std::bad_cast if the node is not an Object, which ends the test
// instead of letting it go on with a null pointer.
Object &objectOf(Node &node) { return dynamic_cast<Object &>(node); }

} // namespace

TEST(Object, RetrieveIntegerTakesBoundsAndDefaults) {
  MemoryPersistency store;
  Stored holder;
  // The lookups in the store need the id under which the holder was stored, which insert returns.
  const int id = holder.insert(store);
  Defaults options("X");
  options.setInteger("nGiven", 4).setInteger("nGivenNegative", -1);
  // A case holds either the expected value or the expected error. If value is left empty, error
  // must be set, because it is added to a std::string below.
  struct Case {
    bool fromStore;
    const char *name;
    int upper;
    std::optional<int> value;
    const char *error;
  };
  // A missing or negative number gives the default 2, from the store and from the options alike.
  // Zero is not taken as missing: it breaks the lower bound and throws. The upper bound is
  // exclusive too, so a stored 5 fails against 5 and passes against 6.
  const Case cases[] = {
      {true, "nMissing", INT_MAX, 2, nullptr},
      {true, "nNegative", INT_MAX, 2, nullptr},
      {true, "nZero", INT_MAX, {}, "Integer parameter nZero = 0 must be stricly greater than 0"},
      {true, "nFive", 5, {}, "Integer parameter nFive = 5 must be stricly smaller than 5"},
      {true, "nFive", 6, 5, nullptr},
      {false, "nGiven", INT_MAX, 4, nullptr},
      {false, "nGivenNegative", INT_MAX, 2, nullptr},
      {false, "nAbsent", INT_MAX, 2, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The pointer decides the source: with a store the value is looked up under the id, without
    // one it is taken from the options.
    Persistency *persistency = c.fromStore ? &store : nullptr;
    auto retrieve = [&] {
      return holder.retrieveInteger(options, id, persistency, c.name, 0, c.upper, 2);
    };
    if (c.value)
      EXPECT_EQ(retrieve(), *c.value);
    else
      EXPECT_EQ(messageOf([&] { retrieve(); }),
                std::string("Error was thrown by function: Object::retrieveInteger\n"
                            "Generic Run-Time error: ") +
                    c.error + "\n");
  }
  EXPECT_EQ(holder.retrieveString(options, id, &store, "label", "fallback"), "fallback");
  // Without a store the string comes from the options, and the fallback is not used when the
  // option is given.
  EXPECT_EQ(holder.retrieveString(Defaults().setString("label", "given"), id, nullptr, "label",
                                  "fallback"),
            "given");
}

TEST(Object, AddVectorCreatesRegistersAndNeverLeavesDanglingEntries) {
  Object holder(Defaults("H"), 0, nullptr, nullptr, nullptr);
  std::vector<Integer> k;
  holder.addVector(k, "k", "Counter", 3, 7);
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(k[2].tag(), "k[2]");
  EXPECT_EQ(k[2].description(), "Counter of item 2");
  EXPECT_EQ(k[2].parent(), &holder);
  // The registry maps tags to the addresses of the elements. Whenever the vector moves its
  // elements, the entries must be renewed, which is why the length is changed through addVector.
  EXPECT_EQ(holder.integers().at("k[1]"), &k[1]);

  // Same count: registered again, nothing rebuilt.
  const Integer *first = k.data();
  holder.addVector(k, "k", "Counter", 3, 9);
  EXPECT_EQ(k.data(), first);
  // The initial value 9 of the second call is ignored, since it applies only to newly built
  // elements.
  EXPECT_EQ(k[0].value(), 7);

  // Another count: exactly that many, every registry entry points into them.
  holder.addVector(k, "k", "Counter", 5, 1);
  ASSERT_EQ(k.size(), 5u);
  EXPECT_EQ(holder.integers().size(), 5u);
  for (const Integer &element : k)
    EXPECT_EQ(holder.integers().at(element.tag()), &element);
  holder.addVector(k, "k", "Counter", 2, 1);
  // Shrinking must also take k[2] to k[4] out of the registry, or those entries would point to
  // destroyed elements.
  EXPECT_EQ(holder.integers().size(), 2u);
  EXPECT_EQ(holder.I("k[1]"), 1);
}

TEST(Object, AssignmentCopiesOnlyTheQuantitiesOfCommonTags) {
  registerTestTypes();
  NodeFactory factory;
  auto source = factory.create("TestPhase", Defaults("A").setString("typeP", "vapor"), 0, nullptr,
                               nullptr, nullptr);
  auto target = factory.create("TestPhase", Defaults("B"), 0, nullptr, nullptr, nullptr);
  TestPhase &a = dynamic_cast<TestPhase &>(*source);
  TestPhase &b = dynamic_cast<TestPhase &>(*target);
  a.mdot = Value(2.5, "kg/s");
  a.mdotcomps.at(1) = Value(0.25, "kg/s");
  a.mdotcomps.input() = true;
  a.k(1, 2) = 4.0;
  // The source now differs from the target in typeP and counts as well, so a copy that went beyond
  // the quantities would be noticed.
  a.counts.at(0) = 1;
  // The cast selects the assignment of Object. A plain b = a would pick that of TestPhase, which
  // covers the derived members as well.
  static_cast<Object &>(b) = a;
  EXPECT_EQ(b.mdot.value(), 2.5);
  EXPECT_EQ(b.mdotcomps.at(1).value(), 0.25);
  // The input flag of a vector travels with its values.
  EXPECT_TRUE(b.mdotcomps.input());
  EXPECT_EQ(b.k(1, 2).value(), 4.0);
  // Strings and integers keep the target's values, "liquid" and 7, although the source holds
  // "vapor" and 1. Tag and parent links stay with the target too.
  EXPECT_EQ(b.typeP.value(), "liquid");
  EXPECT_EQ(b.counts.at(0), 7);
  EXPECT_EQ(b.tag(), "B");
  EXPECT_EQ(b.mdot.parent(), &b);
}

TEST(Object, DefaultsDescribeThePresentOptionValues) {
  registerTestTypes();
  auto unit = NodeFactory().create("TestUnit", Defaults("U", "A unit").setInteger("nStages", 3), 0,
                                   nullptr, nullptr, nullptr);
  Defaults options = objectOf(*unit).defaults();
  EXPECT_EQ(options.tag(), "U");
  EXPECT_EQ(options.description(), "A unit");
  EXPECT_EQ(options.getInteger("nStages"), 3);
  // Only declared options are described, and nStages is the one integer option of the unit.
  EXPECT_EQ(options.integers().size(), 1u);
}

TEST(Object, PopRestoresEveryQuantityOfTheTreeOnce) {
  auto tree = createObjectCase();
  Object &root = objectOf(*tree);
  // One push at the root covers the tree below it. The three changes that follow touch a unit, a
  // phase one level deeper and an element of a registered vector.
  root.push();
  root.Q("U1.T") = Value(500.0, "K");
  root.Q("U2:Sphase[1].mdot") = Value(7.0, "kg/s");
  root.Q("U1.stageT[1]") = Value(1.0, "K");
  root.pop();
  EXPECT_EQ(root.Q("U1.T").value(), 300.0);
  EXPECT_EQ(root.Q("U2:Sphase[1].mdot").value(), 1.5);
  EXPECT_EQ(root.Q("U1.stageT[1]").value(), 350.0);
  // Without a snapshot left, pop changes nothing.
  root.Q("U1.T") = Value(500.0, "K");
  root.pop();
  EXPECT_EQ(root.Q("U1.T").value(), 500.0);
}

TEST(Object, SnapshotsNestAndPopClearsDerivatives) {
  // Derivatives need an active context; this one has a single direction, index 0. The destructor
  // closes it however the test ends, and as it is declared before the tree it outlives the tree's
  // values.
  struct Directions {
    Directions() { pushDerivativeContext(1); }
    ~Directions() { popDerivativeContext(); }
  } directions;
  auto tree = createObjectCase();
  Object &root = objectOf(*tree);
  // The reference is kept across push and pop, so the test also relies on pop writing into the
  // same Value and not replacing it.
  Value &t = root.Q("U1.T"); // 300 K
  root.push();
  t = Value(400.0, "K");
  root.push();
  t = Value(500.0, "K");
  // The snapshots hold 300 and 400 while the value is now 500. The first pop brings back 400 and
  // the second 300, last in, first out.
  t.activeValue().setDerivative(0, 2.0);
  root.pop();
  EXPECT_EQ(t.value(), 400.0);
  // The derivative of 2 belonged to the value that was dropped, so it must not remain attached to
  // the restored one.
  EXPECT_EQ(t.activeValue().derivative(0), 0.0);
  EXPECT_EQ(t.uom(), "K");
  root.pop();
  EXPECT_EQ(t.value(), 300.0);
}

TEST(Object, ClearDropsEverySnapshot) {
  auto tree = createObjectCase();
  Object &root = objectOf(*tree);
  root.push();
  root.push();
  // Both snapshots go at once. The pop below then finds nothing to restore and leaves 3.0 in
  // place, where a remaining snapshot would bring back 1.5.
  root.clear();
  root.Q("U1:Sphase[0].mdot") = Value(3.0, "kg/s");
  root.pop();
  EXPECT_EQ(root.Q("U1:Sphase[0].mdot").value(), 3.0);
}

TEST(Object, SnapshotsNeedObjectChildren) {
  Object root(Defaults("R"), 0, nullptr, nullptr, nullptr);
  // The id is reserved in the parent first and passed to the child together with its parent and
  // root, so this form of addChild receives a node that already fits the tree.
  root.addChild(std::make_unique<Node>(Defaults("N"), root.newId(), nullptr, &root, &root));
  // push has to treat each child as an Object. A plain Node among them raises an error that names
  // the child and its type, instead of being skipped.
  EXPECT_EQ(messageOf([&] { root.push(); }),
            "Error was thrown by function: Object::push\n"
            "Dynamic cast error: Unsupported conversion of model N of type: Node to type: "
            "Object *\n");
}

TEST(Object, JsonDumpOfSmallObjects) {
  Object empty(Defaults("E"), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(dumpObject(empty), "{\n"
                               "  \"fullTag\": \"E\",\n"
                               "  \"type\": \"Object\",\n"
                               "  \"id\": 0,\n"
                               "  \"parent\": 0\n"
                               "}");
  Integer n("n", "count", 3, nullptr);
  // The same object is dumped again with one variable. The section for integers appears, the
  // parent line gains a comma, and the integer is written as a quoted text.
  empty.addVariable(n);
  EXPECT_EQ(dumpObject(empty), "{\n"
                               "  \"fullTag\": \"E\",\n"
                               "  \"type\": \"Object\",\n"
                               "  \"id\": 0,\n"
                               "  \"parent\": 0,\n"
                               "  \"I\": {\n"
                               "    \"n\": \"3\"\n"
                               "  }\n"
                               "}");
}

TEST(Object, JsonDumpOfAChildClosesWithoutATrailingBlank) {
  Object root(Defaults("R"), 0, nullptr, nullptr, nullptr);
  root.addChild(std::make_unique<Object>(Defaults("C"), root.newId(), nullptr, &root, &root));
  // The brace that closes the children section is followed directly by the line break, unlike the
  // dump of a plain Node.
  EXPECT_EQ(dumpObject(root), "{\n"
                              "  \"fullTag\": \"R\",\n"
                              "  \"type\": \"Object\",\n"
                              "  \"id\": 0,\n"
                              "  \"parent\": 0,\n"
                              "  \"children\": {\n"
                              "    \"C\": {\n"
                              "      \"fullTag\": \"R:C\",\n"
                              "      \"type\": \"Object\",\n"
                              "      \"id\": 1,\n"
                              "      \"parent\": 0\n"
                              "    }\n"
                              "  }\n"
                              "}");
}

TEST(Object, JsonDumpOfATreeIsValidJsonWithEveryRegistry) {
  auto tree = createObjectCase();
  const std::string text = dumpObject(*tree);
  // The matrix section closes on the line of its last entry.
  EXPECT_NE(text.find("\"k\": [[\"0 \", \"1 \", \"2 \"], [\"10 \", \"11 \", \"12 \"]]}"),
            std::string::npos)
      << text;

  Json::Value json;
  std::string errors;
  std::istringstream stream(text);
  // An assertion and not an expectation, because the lookups below would tell nothing if the text
  // could not be parsed.
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &json, &errors)) << errors;
  // A key that is absent gives a null value here, so a missing section shows up as failed
  // comparisons.
  const Json::Value &phase = json["children"]["U1"]["children"]["Sphase[0]"];
  EXPECT_EQ(phase["fullTag"].asString(), "CASE:U1:Sphase[0]");
  EXPECT_EQ(phase["type"].asString(), "TestPhase");
  // The first phase follows CASE 0 and U1 1 and so has id 2, with U1 as its parent.
  EXPECT_EQ(phase["id"].asInt(), 2);
  EXPECT_EQ(phase["parent"].asInt(), 1);
  // The preset of the alias shows as a value, while the type above is the plain "TestPhase".
  EXPECT_EQ(phase["S"]["typeP"].asString(), "vapor");
  // Elements of integer vectors are written as JSON numbers, whereas single integers such as
  // nStages are written as strings.
  EXPECT_EQ(phase["IV"]["counts"][1].asInt(), 7);
  EXPECT_EQ(phase["SV"]["names"][0].asString(), "a");
  // Only the start is compared, as the text holds the number, a blank and then the unit.
  EXPECT_EQ(phase["Q"]["mdot"].asString().substr(0, 4), "1.5 ");
  EXPECT_EQ(json["children"]["U1"]["I"]["nStages"].asString(), "2");
  EXPECT_EQ(json["S"]["title"].asString(), "untitled");
}
