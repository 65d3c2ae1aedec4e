// The pipe, the pump and the heat transfer unit with a rating, written to
// the real stores and read back through the factory, keep their inputs and
// options and recalculate to the same results.

#include "OdbcTestStore.h"
#include "PipeTestSupport.h"

#include "velta/persistency/PersistencyOdbc.h"

#include <gtest/gtest.h>

using namespace odbctest;
using namespace pipetest;

namespace {

// Calculates a pipe, a pump and a heat transfer unit in memory, inserts them into the store named
// by the test parameter, and rebuilds them from their stored ids. Restored values are compared
// with the originals first and recalculated results after that, because a new calculation
// overwrites what was read. The originals stay alive to the end, since they supply the expected
// values. Streams are never restored: a rebuilt unit is joined to new ones.
class PipePumpHeatTransferStore : public StoreTest {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override {
    StoreTest::SetUp();
    // A skip in the base SetUp only ends that function, so it has to be asked for here before
    // going on.
    if (IsSkipped())
      return;
    // Streams need the component first: single() divides the mass flow by components[0]'s molar
    // mass.
    useWater();
  }
  void TearDown() override { components.clear(); }

  // Looks up the type name recorded under the id and lets the factory build that type from the
  // same store. The other retrieved fields are just outputs the call requires. The node has no
  // parent or root, and the caller owns it.
  static std::unique_ptr<Node> readBack(Persistency &store, int storedId) {
    std::string uuid, tag, description, type;
    int parent = 0, root = 0;
    double createdAt = 0, updatedAt = 0;
    store.retrieveObject(storedId, uuid, tag, description, type, parent, root, createdAt,
                         updatedAt);
    return NodeFactory().create(type, Defaults(), storedId, &store, nullptr, nullptr);
  }
  // Joins the unit to a fresh liquid inlet of 2 kg/s at 300 K and 5 bar and
  // a fresh outlet, and calculates it; returns the outlet pressure.
  static double run(FlashDrum &unit) {
    // Both streams end with this function, so the pressure is returned as a number.
    auto in = single("StreamLiquid", "IN", 2.0, 300.0, 5e5);
    auto out = makeStream<Stream>("StreamLiquid", "OUT");
    join(unit, *in, "in");
    join(unit, *out, "out");
    unit.go(SolutionMode::sequential, 0);
    EXPECT_TRUE(unit.errors.value().empty()) << messages(unit);
    return out->P.value();
  }

  // COLD heats 1 kmol/s of liquid from 300 to 350 K; the unit cools 1
  // kmol/s of vapour from 400 to 380 K.
  struct Exchange {
    // Owns COLD and the unit under test, so that the processSide tag COLD names a sibling in the
    // same model.
    Holder holder{"FS"};
    std::unique_ptr<Stream> f1, o1, f2, o2;
    FlashDrum *cold = nullptr;

    void calculate(HeatTransfer &hot) {
      f1 = single("StreamLiquid", "F1", 18.0, 300.0, 2e5);
      o1 = makeStream<Stream>("StreamLiquid", "O1");
      f2 = single("StreamVapor", "F2", 18.0, 400.0, 1e5);
      o2 = makeStream<Stream>("StreamVapor", "O2");
      // The tag must equal the processSide set by heatTransferOptions. Since COLD is added here,
      // call calculate once per Exchange.
      cold = &holder.add<FlashDrum>("FlashDrum", Defaults("COLD", "process side"));
      join(*cold, *f1, "in");
      join(*cold, *o1, "out");
      join(hot, *f2, "in");
      join(hot, *o2, "out");
      cold->T = Value(350.0, "K");
      cold->P = Value(2e5, "Pa");
      // COLD goes first, so that its 300 and 350 K are known when the unit forms its temperature
      // differences.
      cold->go(SolutionMode::sequential, 0);
      hot.go(SolutionMode::sequential, 0);
      EXPECT_TRUE(hot.errors.value().empty()) << messages(hot);
    }
  };
};

} // namespace

TEST_P(PipePumpHeatTransferStore, StoredUnitsRecalculateToTheSameResults) {
  PersistencyOdbc store(dsn_);

  auto pipe = makeUnit<Pipe>("Pipe", Defaults("P1", "pipe"));
  // The inputs differ from the defaults, so a lost one shows. A rise of 5 m over the default 10 m
  // gives theta = pi/6.
  pipe->h = Value(5.0, "m");
  pipe->eps = Value(0.1, "mm");
  pipe->vhConcentrated = Value(2.0);
  const double pipeOut = run(*pipe);
  const int pipeId = pipe->insert(store);

  auto pump = makeUnit<Pump>("Pump", Defaults("PU", "pump"));
  pump->P = Value(8e5, "Pa");
  pump->T = Value(300.0, "K");
  // With etaE at 0.9, Wf = -600 W gives We = -600 / 0.72 = -833.3 W; a fallback to the default
  // etaM of 0.9 would give -740.7 W.
  pump->etaM = Value(0.8);
  run(*pump);
  const int pumpId = pump->insert(store);

  Exchange first;
  auto &hot = first.holder.add<HeatTransfer>("HeatTransfer", heatTransferOptions("HOT", 1));
  hot.T = Value(380.0, "K");
  hot.P = Value(1e5, "Pa");
  hot.eta = Value(0.9);
  // The process side counts as 350 K throughout: 400 - 350 = 50 K and 380 - 350 = 30 K. Their
  // linear mean is 40 K, a logarithmic one about 39.15 K.
  hot.flowoption1 = "mixed";
  hot.MTDoption = "linear";
  first.calculate(hot);
  const int hotId = hot.insert(store);

  std::unique_ptr<Node> node = readBack(store, pipeId);
  auto &pipe2 = dynamic_cast<Pipe &>(*node);
  EXPECT_EQ(pipe2.type(), "Pipe");
  EXPECT_EQ(pipe2.option.value(), "DH");
  EXPECT_EQ(pipe2.tpfm.value(), "beggs-brill");
  EXPECT_EQ(pipe2.maxNIn.value(), 1);
  EXPECT_EQ(pipe2.h.value(), 5.0);
  EXPECT_EQ(pipe2.vhConcentrated.value(), 2.0);
  // Exact, and before run(), because this is the stored result itself.
  EXPECT_EQ(pipe2.deltaP.value(), pipe->deltaP.value());
  EXPECT_NEAR(run(pipe2), pipeOut, 1e-9 * pipeOut);
  EXPECT_NEAR(pipe2.deltaP.value(), pipe->deltaP.value(), 1e-9 * pipe->deltaP.value());
  EXPECT_NEAR(pipe2.theta.value(), pipe->theta.value(), 1e-15);

  // Assigning node destroys the restored pipe, so pipe2 must not be used from here on.
  node = readBack(store, pumpId);
  auto &pump2 = dynamic_cast<Pump &>(*node);
  EXPECT_EQ(pump2.etaM.value(), 0.8);
  EXPECT_EQ(pump2.Wf.value(), pump->Wf.value());
  EXPECT_EQ(pump2.maxNIn.value(), 1);
  run(pump2);
  // The powers and the current are negative, hence fabs: a negative tolerance would fail even on
  // equal values.
  for (auto [again, before] : {std::pair{&pump2.Wf, &pump->Wf}, {&pump2.We, &pump->We},
                               {&pump2.i, &pump->i}, {&pump2.cr, &pump->cr}})
    EXPECT_NEAR(again->value(), before->value(), 1e-9 * std::fabs(before->value()));

  node = readBack(store, hotId);
  auto *restored = dynamic_cast<HeatTransfer *>(node.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->processSide.value(), "COLD");
  EXPECT_EQ(restored->flowoption1.value(), "mixed");
  EXPECT_EQ(restored->MTDoption.value(), "linear");
  EXPECT_EQ(restored->nRatings.value(), 1);
  ASSERT_EQ(restored->ratings.size(), 1u);
  EXPECT_EQ(restored->ratings[0]->type(), CountingRating::typeName);
  EXPECT_EQ(restored->ratings[0]->Areq.value(), hot.ratings[0]->Areq.value());
  EXPECT_EQ(restored->MTD.value(), hot.MTD.value());

  Exchange second;
  // The holder takes ownership and node becomes empty. The unit needs this parent before it is
  // calculated, to find the new COLD.
  auto &hot2 = dynamic_cast<HeatTransfer &>(second.holder.addChild(std::move(node)));
  second.calculate(hot2);
  for (auto [again, before] :
       {std::pair{&hot2.duty2, &hot.duty2}, {&hot2.factor, &hot.factor}, {&hot2.MTD, &hot.MTD},
        {&hot2.approach2, &hot.approach2}, {&hot2.ratings[0]->Areq, &hot.ratings[0]->Areq}})
    EXPECT_NEAR(again->value(), before->value(), 1e-9 * std::fabs(before->value()));
  // Mixed against backward flow, averaged linearly: approaches 30 and 50 K.
  EXPECT_NEAR(hot2.MTD.value(), 40.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Odbc, PipePumpHeatTransferStore,
                         testing::Values(Database::sqlite, Database::postgresql),
                         databaseParameterName);
