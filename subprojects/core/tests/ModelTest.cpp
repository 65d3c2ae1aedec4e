/*
 * Tests the behaviour that Model gives to each model in a tree: recording and gathering messages,
 * counting calculations, clearing input flags, checked casts and per-component vectors. Most tests
 * build the tree of makeTestCase, reach its parts by tag path, act on one level and then look at
 * the levels above or below. The component list is shared by the whole process, so tests that need
 * components use the ModelComponents fixture, which fills it before the body runs and empties it
 * afterwards.
 */
#include "ModelTestTypes.h"

#include "../../components/tests/TestComponents.h"
#include "velta/components/ListComponents.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> list(const StringVector &messages) { return messages.value(); }

// Finds a model by its tag path, with ":" between levels as in "U1:S02:Vphase". The cast is
// checked, so a path to an object of another type throws and does not yield a bad reference.
ModelTestModel &model(Object &root, const std::string &path) {
  return *my_cast<ModelTestModel *>(&root.at(path), "test");
}

// Components A, B and C for the tests of per-component quantities; the list
// is emptied again afterwards, as the kernel does when it is uninitialised.
class ModelComponents : public ::testing::Test {
protected:
  // Filled before the test body creates its models, because a phase sizes mdotcomps in its
  // constructor. The order of adding fixes the indices: A is 0, B is 1, C is 2.
  void SetUp() override {
    components.clear();
    for (const char *name : {"A", "B", "C"})
      components.add(new TestSolidComponent(name));
  }
  // Runs after the models local to the test body are destroyed, and keeps the three components
  // from changing the vector sizes in later tests.
  void TearDown() override { components.clear(); }
};

} // namespace

TEST(Model, GatheringCopiesEveryMessageIntoEachAncestorWithItsTagPath) {
  auto root = makeTestCase();
  ModelTestModel &unit = model(*root, "U1");
  ModelTestModel &feed = model(*root, "U1:S01");
  ModelTestModel &phase = model(*root, "U1:S02:Vphase");

  // Messages that hold "@" for their own reasons, end with it or are empty
  // are located like any other.
  root->setVerbosity(3);
  testing::internal::CaptureStdout();
  for (const char *message : {"e", "bad @", "mail a@b", "ratio @ 2", "@", ""})
    feed.reportError(message);
  feed.setWarning("w");
  phase.setWarning("flash @ S01");
  {
    // As in a flowsheet's passes: recorded, logged only when reported.
    const Model::ProvisionalErrors provisional;
    // The guard lives only to the end of this block, so "u" alone is recorded without being
    // logged; reportMessages runs after it has gone.
    unit.setError("u");
  }
  root->reportMessages();
  const std::string log = testing::internal::GetCapturedStdout();

  const std::vector<std::string> filed = {"e", "bad @", "mail a@b", "ratio @ 2", "@", ""};
  EXPECT_EQ(list(feed.errors), filed);
  EXPECT_EQ(list(feed.warnings), std::vector<std::string>{"w"});
  // The unit's own message comes first and carries no path. Each copy gets " @ " and the path
  // relative to the receiver, whatever the text holds: "bad @" becomes "bad @ @ S01" and the empty
  // message becomes " @ S01".
  EXPECT_EQ(list(unit.errors),
            (std::vector<std::string>{"u", "e @ S01", "bad @ @ S01", "mail a@b @ S01",
                                      "ratio @ 2 @ S01", "@ @ S01", " @ S01"}));
  EXPECT_EQ(list(unit.warnings), (std::vector<std::string>{"w @ S01", "flash @ S01 @ S02:Vphase"}));
  // The path is written once as a whole: "e" arrives as "e @ U1:S01", not as "e @ S01 @ U1".
  EXPECT_EQ(list(root->errors),
            (std::vector<std::string>{"u @ U1", "e @ U1:S01", "bad @ @ U1:S01", "mail a@b @ U1:S01",
                                      "ratio @ 2 @ U1:S01", "@ @ U1:S01", " @ U1:S01"}));
  EXPECT_EQ(list(root->warnings),
            (std::vector<std::string>{"w @ U1:S01", "flash @ S01 @ U1:S02:Vphase"}));
  // Seven errors are the six of the feed plus "u" of the unit; the two warnings come from the feed
  // and the vapour phase.
  EXPECT_NE(log.find("Model::reportMessages **** errors = 7 warnings = 2 for CASE\n"),
            std::string::npos)
      << log;
  // Each message is logged once, as many as the case counts: when it was
  // filed, or, recorded unlogged, by the case with its path.
  EXPECT_NE(log.find("Model::reportError **** ===== Logging error e in " + feed.fullTag() + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Model::reportError **** ===== Logging error u @ U1 in CASE\n"),
            std::string::npos)
      << log;
  const std::regex logged("===== Logging error ");
  // Six entries come from reportError on the feed and one from the case for "u". Logging the
  // gathered copies again at each level would give more.
  EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), logged),
                          std::sregex_iterator()),
            7)
      << log;

  // One call on the root must clear errors and warnings at all depths, both the originals and the
  // gathered copies.
  root->resetErrors();
  for (const char *path : {"U1", "U1:S01", "U1:S02:Vphase"}) {
    EXPECT_TRUE(model(*root, path).errors.value().empty()) << path;
    EXPECT_TRUE(model(*root, path).warnings.value().empty()) << path;
  }
  EXPECT_TRUE(root->errors.value().empty());
}

TEST(Model, SetErrorIgnoresEmptyTextsWhileReportErrorKeepsThem) {
  auto leaf = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("L", "Leaf"));
  leaf->setError("");
  leaf->setWarning("");
  EXPECT_TRUE(leaf->errors.value().empty());
  EXPECT_TRUE(leaf->warnings.value().empty());
  leaf->reportError("");
  leaf->reportWarning("");
  EXPECT_EQ(list(leaf->errors), std::vector<std::string>{""});
  EXPECT_EQ(list(leaf->warnings), std::vector<std::string>{""});
  leaf->reportMessages(); // no children: nothing gathered
  // The model's own message must not be gathered into its own list a second time.
  EXPECT_EQ(leaf->errors.size(), 1u);
}

TEST(Model, PristineStateFollowsTheCalculationCounter) {
  auto root = makeTestCase();
  ModelTestModel &stream = model(*root, "U1:S01");
  ModelTestModel &phase = model(*root, "U1:S01:Tphase");
  EXPECT_TRUE(stream.isPristine());
  EXPECT_EQ(stream.maxIterations(), 200);

  stream.incrementCalculations();
  phase.incrementCalculations();
  phase.incrementCalculations();
  EXPECT_FALSE(stream.isPristine());
  EXPECT_EQ(phase.nCalculations.value(), 2);

  // Resets this stream alone: the phase below it keeps its count of 2 until setPristineRecursive
  // runs from the root.
  stream.setPristine();
  EXPECT_TRUE(stream.isPristine());
  EXPECT_FALSE(phase.isPristine());

  root->setPristineRecursive();
  EXPECT_TRUE(phase.isPristine());

  // A count at its largest value stays there, with one warning however
  // often it counts; one below zero came from no counting.
  phase.nCalculations = std::numeric_limits<int>::max();
  // Adding 1 to the largest int would be signed overflow, which is undefined, so the count has to
  // be tested before it is raised. The second call shows that the warning is not repeated.
  phase.incrementCalculations();
  phase.incrementCalculations();
  EXPECT_EQ(phase.nCalculations.value(), std::numeric_limits<int>::max());
  EXPECT_EQ(phase.warnings.size(), 1u);
  phase.nCalculations = -1;
  EXPECT_THROW(phase.incrementCalculations(), ErrorRunTime);

  // The three variables are registered, so they are stored with the model.
  EXPECT_EQ(&stream.element<Integer>("nCalculations"), &stream.nCalculations);
  // Comparing addresses proves that the lookup returns the member itself and not a copy.
  EXPECT_EQ(&stream.element<StringVector>("errors"), &stream.errors);
  EXPECT_EQ(&stream.element<StringVector>("warnings"), &stream.warnings);
}

TEST(Model, UnSetInputClearsTheInputFlagsOfTheSubtree) {
  auto root = makeTestCase();
  Value &pressure = root->Q("U1:S01.P");
  Value &mass = root->Q("U1:S02:Vphase.mdot");
  pressure.set(3e5, "Pa");
  mass.set(2.0, "kg/s");
  ASSERT_TRUE(pressure.input() && mass.input());
  root->unSetInput();
  EXPECT_FALSE(pressure.input());
  EXPECT_FALSE(mass.input());
  // Only the flag is cleared; the value that was set stays.
  EXPECT_EQ(pressure.value(), 3e5);
}

TEST(Model, MyCastNamesCallerTagTypeAndTheDemangledTargetType) {
  auto root = makeTestCase();
  Node *stream = &root->child("U1:S01");
  EXPECT_EQ(my_cast<Model *>(stream, "caller"), dynamic_cast<Model *>(stream));
  const Node *constant = stream;
  EXPECT_NE(my_cast<const StreamModelTest *>(constant, std::string("caller")), nullptr);

  try {
    // S01 is a StreamModelTest, and ReactionModelTest is a sibling class, so the conversion fails
    // at run time although both are Models.
    my_cast<ReactionModelTest *>(stream, "Model::reportMessages");
    FAIL() << "no error";
  } catch (const ErrorDynamicCast &error) {
    EXPECT_EQ(error.message(),
              "Error was thrown by function: Model::reportMessages\n"
              "Dynamic cast error: Unsupported conversion of model S01 of type: StreamModelTest "
              "to type: ReactionModelTest*\n");
  }
  try {
    my_cast<const ModelTestPhase *>(constant, std::string("Flowsheet::balance"));
    FAIL() << "no error";
  } catch (const ErrorDynamicCast &error) {
    EXPECT_NE(error.message().find("Error was thrown by function: Flowsheet::balance\n"),
              std::string::npos);
    // The demangled name puts const after the class, and the constness of the target is part of
    // the message.
    EXPECT_NE(error.message().find(" to type: ModelTestPhase const*\n"), std::string::npos)
        << error.message();
  }
}

TEST(Model, WalksStopAtAChildThatIsNotAModel) {
  auto root = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("ROOT", "Root"));
  const int id = root->newId();
  // A plain Node is a legal child, but resetErrors casts the children to Model and throws at this
  // one. printSvgAll, by contrast, skips such a node.
  root->addChild(
      std::make_unique<Node>(Defaults("N1", "Plain node"), id, nullptr, root.get(), root.get()));
  try {
    root->resetErrors();
    FAIL() << "no error";
  } catch (const ErrorDynamicCast &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: Model::resetErrors\n"
                               "Dynamic cast error: Unsupported conversion of model N1 of type: "
                               "Node to type: Model*\n");
  }
}

TEST_F(ModelComponents, ComponentVectorsHoldOneQuantityPerComponentAndAnswerByName) {
  auto root = makeTestCase();
  auto &phase = *my_cast<ModelTestPhase *>(&root->at("U1:S01:Tphase"), "test");
  // Stops the test if the size is wrong, since the loop below indexes the vector without a bounds
  // check.
  ASSERT_EQ(phase.mdotcomps.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Quantity &element = phase.mdotcomps[static_cast<std::size_t>(i)];
    EXPECT_EQ(element.tag(), "mdotcomps[" + std::to_string(i) + "]");
    // Indexing the literal gives the component's letter, so element 1 must read "Mass flow of B".
    EXPECT_EQ(element.description(), std::string("Mass flow of ") + "ABC"[i]);
    EXPECT_EQ(element.parent(), &phase);
    EXPECT_EQ(&phase.element<Quantity>(element.tag()), &element);
  }

  // Written by index and read back by name: C is the third component, so both lookups below must
  // reach element 2.
  phase.mdotcomps[2] = Value(0.75, "kg/s");
  EXPECT_EQ(&root->Q("U1:S01:Tphase.mdotcomps[C]"), &phase.mdotcomps[2]);
  EXPECT_EQ(root->Q("U1:S01:Tphase.mdotcomps", "C").value(), 0.75);
  EXPECT_THROW(root->Q("U1:S01:Tphase.mdotcomps[Inert]"), ErrorNoComponent);

  // Called again, the vector keeps its elements (and their addresses).
  const Quantity *first = &phase.mdotcomps[0];
  // The size already matches the three components, so nothing is rebuilt and the new description
  // "Other" has no effect. Rebuilding would leave pointers to the old elements dangling.
  phase.addComponentVector(phase.mdotcomps, "mdotcomps", "Other", Value(0.0, "kg/s"));
  EXPECT_EQ(&phase.mdotcomps[0], first);
  EXPECT_EQ(phase.mdotcomps[0].description(), "Mass flow of A");
}

TEST_F(ModelComponents, ComponentVectorOfAnotherSizeIsRebuiltWithoutStaleEntries) {
  auto leaf = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("L", "Leaf"));
  std::vector<Quantity> flows;
  // One element against three components forces the rebuild; its value 1.0 and description "Old"
  // must not survive.
  flows.emplace_back("x[0]", "Old", 1.0, "kg/s", leaf.get());
  leaf->addComponentVector(flows, "x", "Flow", Value(2.0, "kg/s"));
  ASSERT_EQ(flows.size(), 3u);
  EXPECT_EQ(leaf->Q("x[0]").value(), 2.0);
  // The tag x[0] must lead to the new element in the rebuilt vector.
  EXPECT_EQ(&leaf->Q("x[0]"), &flows[0]);
  EXPECT_EQ(flows[1].description(), "Flow of B");
}

TEST(Model, ComponentVectorIsEmptyWithAnEmptyComponentList) {
  // This test runs without the fixture, so it empties the shared list itself.
  components.clear();
  auto leaf = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("L", "Leaf"));
  std::vector<Quantity> flows;
  leaf->addComponentVector(flows, "x", "Flow", Value(0.0, "kg/s"));
  EXPECT_TRUE(flows.empty());
}
