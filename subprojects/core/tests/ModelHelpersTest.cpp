/*
 * Checks three helpers that models build on, working on small test models. The pressure-drop
 * helper gets a set of known and unknown quantities and has to fill in the unknown ones. The
 * sub-object helper turns a count and numbered type options into children, or finds those children
 * again when the tree comes back from a store. The cast helper is compared with dynamic_cast over
 * repeated calls. Failures are checked through the exception class, often also the exact message,
 * and through what state remains after the throw.
 */
#include "ModelTestTypes.h"

#include "../../persistency/tests/MemoryPersistency.h"
#include "velta/utility/Error.h"
#include "velta/value/ErrorUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One row of the pressure-drop table. The fields are filled by position, so a new field must be
// added to each row in the same place.
struct PressureCase {
  const char *name;
  const char *option;
  // Inputs; a negative number marks the value the option computes.
  double deltaP, deltaPMax, beta, inP, P, k, Q;
  // Expected results.
  double deltaPOut, POut, kOut;
  // When true, the unit must hold exactly the one warning "DeltaP clipped"; when false, its
  // warning list must be empty.
  bool clipped;
};

// A negative number becomes a default-constructed Value, which is how the helper is told that a
// quantity is unknown. Zero still counts as a given number.
Value orUnknown(double number, const char *unit) {
  return number < 0 ? Value() : Value(number, unit);
}

} // namespace

// For each option the test passes one set of knowns and checks the pressure, the drop and the
// coefficient together.
TEST(ModelHelpers, PressureDropOptions) {
  // Hand calculations (Pa, m3/s, kg/m7):
  //  D: limit = 0.9 * 1e5 = 9e4 < 2e5, so P = 5e5 - 9e4 = 4.1e5; k = 2e5 / 2 / 2 = 5e4
  //     from the given deltaP. With deltaP 5e4 below the limit P = 4.5e5, k = 12500.
  //  P: deltaP = 5e5 - 4e5 = 1e5; k = 1e5 / 2 / 2 = 25000.
  //  K: deltaP = 1 * 1 * 1e5 = 1e5 below 0.5 * 1e6, so P = inP - 1e5. With Q = 4 the drop
  //     1.6e6 passes the limit: X = 0.5 * sqrt(0.5 * 1e6 / 1e5) / 0.5 = sqrt(5), and
  //     P = inP - 1e6 * 4 / (4 + 2.2360679775) = inP - 641429.83.
  //  K at the clipping flow Q = sqrt(5) (1 + 1e-12) both forms give inP - 0.5 * 1e6.
  const double clippingFlow = std::sqrt(5.0) * (1 + 1e-12);
  // In the last row the drop is k Q^2 = 1e5 * 5 * (1 + 1e-12)^2, a hair above the limit 0.5 * 1e6
  // = 5e5. It therefore counts as clipped, while the pressure must join the unclipped curve
  // without a jump.
  const std::vector<PressureCase> cases = {
      {"D clipped", "D", 2e5, 1e5, 0.9, 5e5, -1, -1, 2, 2e5, 4.1e5, 5e4, true},
      {"D", "D", 5e4, 1e5, 0.9, 5e5, -1, -1, 2, 5e4, 4.5e5, 12500, false},
      {"P", "P", -1, 1e5, 0.9, 5e5, 4e5, -1, 2, 1e5, 4e5, 25000, false},
      {"K", "K", -1, 1e6, 0.5, 5e5, -1, 1e5, 1, 1e5, 4e5, 1e5, false},
      {"K clipped", "K", -1, 1e6, 0.5, 1e6, -1, 1e5, 4, 1.6e6, 1e6 - 641429.83, 1e5, true},
      {"K at the clipping flow", "K", -1, 1e6, 0.5, 1e6, -1, 1e5, clippingFlow, 5e5, 5e5, 1e5,
       true},
  };
  for (const PressureCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh unit for each row keeps the warnings of one case out of the next.
    auto unit = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("U1", "Unit"));
    Value deltaP = orUnknown(c.deltaP, "Pa");
    Value P = orUnknown(c.P, "Pa");
    Value k = orUnknown(c.k, "kg/m7");
    unit->pressureDrop(c.option, deltaP, Value(c.deltaPMax, "Pa"), Value(c.beta),
                       Value(c.inP, "Pa"), P, k, Value(c.Q, "m3/s"), "Compressor::go");
    // The reported drop is the unclipped one: in "D clipped" it stays 2e5 although P lies just 9e4
    // below the inlet.
    EXPECT_NEAR(deltaP.value(), c.deltaPOut, 1e-6 * c.deltaPOut);
    EXPECT_NEAR(P.value(), c.POut, 0.01);
    EXPECT_NEAR(k.value(), c.kOut, 1e-9 * c.kOut);
    // Units are compared as well as numbers, since P or k may have gone in as an empty Value.
    EXPECT_EQ(P.units(), Value(1.0, "Pa").units());
    EXPECT_EQ(k.units(), Value(1.0, "kg/m7").units());
    EXPECT_EQ(unit->warnings.value(),
              c.clipped ? std::vector<std::string>{"DeltaP clipped"} : std::vector<std::string>{});
  }
}

// An unknown option is refused before anything is written; a quantity of the wrong dimension
// raises a unit error.
TEST(ModelHelpers, PressureDropRefusesOtherOptionsAndUnsuitableUnits) {
  auto unit = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("U1", "Unit"));
  // "DD" shows that the whole text has to match and not just its first letter, "d" that case
  // matters.
  for (const char *option : {"X", "DD", "", "d"}) {
    Value deltaP(1e5, "Pa"), P(4e5, "Pa"), k(1.0, "kg/m7");
    try {
      unit->pressureDrop(option, deltaP, Value(1e6, "Pa"), Value(0.5), Value(5e5, "Pa"), P, k,
                         Value(1.0, "m3/s"), "Compressor::go");
      FAIL() << option;
    } catch (const ErrorBrowsing &error) {
      EXPECT_EQ(error.message(), std::string("Error was thrown by function: pressureDrop\n") +
                                     "Model browsing error: Object " + option +
                                     " not found in model Compressor::go of type pressure "
                                     "option\n");
    }
    // The three in-out arguments must still hold their input values after the throw.
    EXPECT_EQ(deltaP.value(), 1e5);
    EXPECT_EQ(P.value(), 4e5);
    EXPECT_EQ(k.value(), 1.0);
  }
  // A drop in kelvin cannot be combined with pressures in pascal.
  Value deltaP(1e5, "K"), P(4e5, "Pa"), k;
  EXPECT_THROW(unit->pressureDrop("D", deltaP, Value(1e6, "Pa"), Value(0.5), Value(5e5, "Pa"), P, k,
                                  Value(1.0, "m3/s"), "Compressor::go"),
               ErrorUnit);
}

// The count and types are given to the case, yet the reactions must turn up in its unit U1.
TEST(ModelHelpers, SubObjectsAreCreatedFromTheNumberedStringOptions) {
  auto root = createModel<ModelTestCase>(
      "ModelTestCase", Defaults("CASE", "Case")
                           .setInteger("nReactions", 2)
                           .setString("embeddedTypeReactions[0]", "ReactionModelTest")
                           .setString("embeddedTypeReactions[1]", "ReactionModelTest"));
  auto &unit = *my_cast<ModelTestUnit *>(&root->at("U1"), "test");
  ASSERT_EQ(unit.reactions.size(), 2u);
  // The list points at the very nodes that the path lookup finds in the tree, not at copies.
  EXPECT_EQ(unit.reactions[0], &root->at("U1:reactions[0]"));
  EXPECT_EQ(unit.reactions[1], &root->at("U1:reactions[1]"));
  EXPECT_EQ(unit.reactions[1]->description(), "Reaction");
  EXPECT_EQ(unit.reactions[0]->parent(), &unit);

  // Count 0 without a connection creates nothing.
  std::vector<ReactionModelTest *> none{nullptr};
  unit.addSubObjects(-1, Defaults(), nullptr, 0, "embeddedTypeReactions", "Reaction", "more",
                     "Reaction", none);
  // The list went in with one null pointer, so finding it empty shows that the call resets it.
  EXPECT_TRUE(none.empty());
}

// Two children are requested but a type is given just for index 0, so creation stops at index 1.
TEST(ModelHelpers, SubObjectWithoutTypeFailsAfterCreatingThoseBefore) {
  auto unit = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("U1", "Unit"));
  Defaults options("U1", "Unit");
  options.setString("embeddedTypeReactions[0]", "ReactionModelTest");
  std::vector<ReactionModelTest *> reactions;
  try {
    unit->addSubObjects(-1, options, nullptr, 2, "embeddedTypeReactions", "Reaction", "reactions",
                        "Reaction", reactions);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: Model::addSubObjects<Reaction>\n"
                               "Generic Run-Time error: type unspecified for reactions[1]\n");
  }
  // There is no rollback: the child made before the failure stays in the tree.
  EXPECT_TRUE(unit->hasChild("reactions[0]"));
  EXPECT_FALSE(unit->hasChild("reactions[1]"));

  // A child that is not of the requested class.
  std::vector<StreamModelTest *> streams;
  // The option names a ReactionModelTest while the list wants StreamModelTest pointers. The tag
  // "other" avoids a clash with the existing reactions[0].
  EXPECT_THROW(unit->addSubObjects(-1, options, nullptr, 1, "embeddedTypeReactions", "Reaction",
                                   "other", "Reaction", streams),
               ErrorDynamicCast);
}

TEST(ModelHelpers, SubObjectsAreFoundAgainWhenTheTreeIsReadBack) {
  auto root = createModel<ModelTestCase>(
      "ModelTestCase", Defaults("CASE", "Case")
                           .setInteger("nReactions", 2)
                           .setString("embeddedTypeReactions[0]", "ReactionModelTest")
                           .setString("embeddedTypeReactions[1]", "ReactionModelTest"));
  MemoryPersistency store;
  // The returned id is what the factory needs below to find the root in the store.
  const int stored = root->insert(store);

  // The Defaults are empty here, so the count and the children can come from nothing but the
  // store.
  std::unique_ptr<Node> node =
      NodeFactory().create("ModelTestCase", Defaults(), stored, &store, nullptr, nullptr);
  auto &unit = *my_cast<ModelTestUnit *>(&my_cast<Model *>(node.get(), "test")->at("U1"), "test");
  // Asserted, not merely expected, because the lines below index into the list.
  ASSERT_EQ(unit.nReactions.value(), 2);
  ASSERT_EQ(unit.reactions.size(), 2u);
  EXPECT_EQ(unit.reactions[0]->tag(), "reactions[0]");
  EXPECT_EQ(unit.reactions[1]->tag(), "reactions[1]");
  EXPECT_EQ(unit.reactions[1]->parent(), &unit);

  // A stored count that disagrees with the stored children is an error of
  // the data: the unit refuses it.
  std::vector<ReactionModelTest *> reactions;
  // Two children are stored but three are asked for; indices 0 and 1 are found and the search
  // fails at i = 2.
  try {
    unit.addSubObjects(-1, Defaults(), &store, 3, "", "Reaction", "reactions", "", reactions);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_NE(error.message().find(
                  "inconsistency while adding sub-Objects of type Reaction, i = 2 count = 3"),
              std::string::npos)
        << error.message();
  }
}

TEST(ModelHelpers, CastsGiveTheTargetOfEveryTypeAndRefuseOthersAfterEarlierCasts) {
  // Nodes of several classes, cast in turn and again: a cast that has met a
  // class before must land where dynamic_cast does.
  auto leaf = createModel<ModelTestLeaf>("ModelTestLeaf", Defaults("L", "Unit"));
  auto unit = createModel<ModelTestUnit>("ModelTestUnit", Defaults("U", "Unit"));
  auto stream = createModel<StreamModelTest>("StreamModelTest", Defaults("S", "Stream"));
  const std::vector<Node *> nodes = {leaf.get(), unit.get(), stream.get()};
  // The first round meets each class for the first time, the later ones repeat casts already made.
  for (int round = 0; round < 3; ++round)
    for (Node *node : nodes) {
      EXPECT_EQ(my_cast<Model *>(node, "test"), dynamic_cast<Model *>(node));
      EXPECT_EQ(my_cast<const Object *>(static_cast<const Node *>(node), "test"),
                dynamic_cast<const Object *>(node));
    }
  // Success and refusal alternate on the same target type, so neither outcome may leak from one
  // source class to another, in the first round or the second.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(my_cast<ModelTestUnit *>(static_cast<Node *>(unit.get()), "test"), unit.get());
    EXPECT_THROW(my_cast<ModelTestUnit *>(static_cast<Node *>(leaf.get()), "test"),
                 ErrorDynamicCast);
    EXPECT_THROW(my_cast<ModelTestUnit *>(static_cast<Node *>(stream.get()), "test"),
                 ErrorDynamicCast);
  }
}
