// Reactions written to the real stores and read back through the factory
// keep their options, stoichiometry and results.

#include "OdbcTestStore.h"
#include "ReactionTestSupport.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/units/MultiReaction.h"
#include "velta/units/ReactionBuiltIn.h"
#include "velta/units/ReactionTypes.h"

using namespace odbctest;
using namespace reactiontest;

namespace {

// Each test builds a node through the factory, inserts it and rebuilds it with readBack(), so what
// the second object holds has passed through the database. The fixture derives from StoreTest for
// the connection and therefore sets up components, types and quiet logging itself.
class ReactionStore : public StoreTest {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override {
    StoreTest::SetUp();
    // A skip raised in the base SetUp() only leaves that function, so it has to be checked again
    // here before going on.
    if (IsSkipped())
      return;
    fillComponents();
    Velta::Units::registerReactionTypes();
    Velta::Units::registerMultiReactionTypes();
  }
  void TearDown() override { components.clear(); }

  // The stored tree read back as the front end does: by id, with the type
  // of its row.
  static std::unique_ptr<Node> readBack(Persistency &store, int storedId) {
    std::string uuid, tag, description, type;
    int parent = 0, root = 0;
    double createdAt = 0, updatedAt = 0;
    store.retrieveObject(storedId, uuid, tag, description, type, parent, root, createdAt,
                         updatedAt);
    // Defaults() is empty, so a tag seen on the result, such as "R1", must come from the stored
    // row.
    return NodeFactory().create(type, Defaults(), storedId, &store, nullptr, nullptr);
  }
};

} // namespace

TEST_P(ReactionStore, OptionsStoichiometryAndResultsSurviveTheRoundTrip) {
  PersistencyOdbc store(dsn_);
  // One kmol/s of C2H6 needs 3.5 kmol/s of O2, so with 20 available the requested extent is not
  // cut.
  auto phase = molarPhase({{C2H6, 4}, {O2, 20}});
  std::unique_ptr<Node> node = NodeFactory().create(
      "ReactionOxidationC2H6", Defaults("R1", "burner"), 0, nullptr, nullptr, nullptr);
  auto &burner = dynamic_cast<ReactionYield &>(*node);
  burner.setOutlet(phase.get());
  burner.option = "conv";
  burner.conv = Value(1.0, "kmol/s");
  burner.calculate(0);
  // The node was created with id 0 and no store; insert() yields the id under which it can be read
  // back.
  const int id = node->insert(store);

  std::unique_ptr<Node> back = readBack(store, id);
  auto &restored = dynamic_cast<ReactionYield &>(*back);
  // The row carries the general type instead of the alias used for creation, so x and y must be
  // stored to tell which fuel it is.
  EXPECT_EQ(restored.type(), "ReactionOxidationHydrocarbon");
  EXPECT_EQ(restored.tag(), "R1");
  EXPECT_EQ(restored.I("x"), 2);
  EXPECT_EQ(restored.I("y"), 6);
  EXPECT_EQ(restored.keycomp.value(), C2H6);
  EXPECT_EQ(restored.option.value(), "conv");
  EXPECT_EQ(restored.conv.toDouble("kmol/s"), 1.0);
  EXPECT_EQ(restored.actconv.units(), burner.actconv.units());
  // The extent was given and z follows from it: 1 kmol/s of the 4 kmol/s C2H6 is 0.25.
  EXPECT_DOUBLE_EQ(restored.z.value(), 0.25);
  // Total combustion takes x + y/4 = 2 + 6/4 = 3.5 O2 per C2H6, negative because it is consumed.
  EXPECT_EQ(restored.coeff[O2].value(), -3.5);
  EXPECT_EQ(restored.coeffm[CO2].value(), burner.coeffm[CO2].value());
  EXPECT_EQ(restored.nCalculations.value(), 1);
}

TEST_P(ReactionStore, EquilibriumReactionKeepsItsTemperatureApproach) {
  PersistencyOdbc store(dsn_);
  std::unique_ptr<Node> node = NodeFactory().create(
      "ReactionWaterGasShiftEquilibrium", Defaults("WGS", "shift"), 0, nullptr, nullptr, nullptr);
  auto &shift = dynamic_cast<ReactionWaterGasShiftEquilibrium &>(*node);
  shift.deltaT = Value(-25.0, "K");
  shift.Kgibbs = 3.0;
  const int id = node->insert(store);
  std::unique_ptr<Node> back = readBack(store, id);
  auto &restored = dynamic_cast<ReactionWaterGasShiftEquilibrium &>(*back);
  EXPECT_EQ(restored.deltaT.value(), -25.0);
  EXPECT_EQ(restored.Kgibbs.value(), 3.0);
  // Pressure, key component and option were not set above, so these are the values the reaction
  // was created with.
  EXPECT_EQ(restored.P.toDouble("Pa"), 101325.0);
  EXPECT_EQ(restored.keycomp.value(), CO2);
  EXPECT_EQ(restored.option.value(), "z");
}

TEST_P(ReactionStore, TransferBlockKeepsItsCoefficientsAndSplits) {
  PersistencyOdbc store(dsn_);
  std::unique_ptr<Node> node = NodeFactory().create(
      "MultiReactionTransfer", Defaults("B1", "block"), 0, nullptr, nullptr, nullptr);
  auto &block = dynamic_cast<MultiReactionTransfer &>(*node);
  // Written by its textual name but checked below through the array, which also ties the name to
  // the right element.
  block.Q("coeffv[1][2]") = -0.5;
  block.keyphase = 1;
  block.keycomp = 0;
  block.theta[3] = 0.4;
  block.factor = 0.25;
  const int id = node->insert(store);
  std::unique_ptr<Node> back = readBack(store, id);
  auto &restored = dynamic_cast<MultiReactionTransfer &>(*back);
  EXPECT_EQ(restored.coeffv[1][2].value(), -0.5);
  // An untouched element must stay zero, which would reveal mixed-up indices.
  EXPECT_EQ(restored.coeffv[0][2].value(), 0.0);
  EXPECT_EQ(restored.keyphase.value(), 1);
  EXPECT_EQ(restored.keycomp.value(), 0);
  EXPECT_EQ(restored.theta[3].value(), 0.4);
  EXPECT_EQ(restored.factor.value(), 0.25);
  EXPECT_EQ(restored.nPhases.value(), 2);
}

// Every test above runs once per database listed here.
INSTANTIATE_TEST_SUITE_P(Odbc, ReactionStore,
                         testing::Values(Database::sqlite, Database::postgresql),
                         databaseParameterName);
