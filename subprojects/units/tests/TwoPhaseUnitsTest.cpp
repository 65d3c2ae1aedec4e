// The splitter and the degasser on a vapour-liquid stream.

#include "StreamTwoTestSupport.h"
#include "UnitTestSupport.h"

#include <gtest/gtest.h>

using namespace unittest;
using streamtwotest::makeTwo;

namespace {

// Ideal phases, vapour pressures 5e5 and 2e4 Pa at every temperature: at
// 1e5 Pa the K-values are 5 and 0.2, and an equimolar feed splits by
// Rachford-Rice 0.5 * 4 / (1 + 4a) = 0.5 * 0.8 / (1 - 0.8a) into a = 0.5,
// vapour y = (5/6, 1/6), liquid x = (1/6, 5/6).
class VaporLiquid : public ComponentsFixture {
protected:
  // Light is component 0 and Heavy component 1 in the x[] checks below. Those checks are molar, so
  // the molar masses do not enter the expected numbers.
  void SetUp() override {
    PureData light;
    light.mw = 2.0;
    light.psat = 5e5;
    PureData heavy;
    heavy.mw = 18.0;
    heavy.psat = 2e4;
    use({{"Light", light}, {"Heavy", heavy}});
  }
  // Gives 2 kmol/s of the equimolar feed, so each phase carries 1 kmol/s. The check is an EXPECT
  // because the ASSERT macros return without a value, which a function returning a stream cannot
  // do.
  std::unique_ptr<Stream> feed() {
    auto s = makeTwo<Stream>("StreamVlT", "PhaseIdeal<vapor>", "PhaseIdeal<liquid>", "IN");
    setFeed(*s, {0.5, 0.5}, 300.0, 1e5, 2.0);
    s->go(SolutionMode::sequential);
    EXPECT_TRUE(s->errors.value().empty());
    return s;
  }
  // A two-phase stream without a feed; the unit it is joined to has to fill it.
  std::unique_ptr<Stream> two(const std::string &tag) {
    return makeTwo<Stream>("StreamVlT", "PhaseIdeal<vapor>", "PhaseIdeal<liquid>", tag);
  }
  static void join(Connectivity &unit, Stream &s, std::string port) { unit.attach(&s, port); }
  // phases() and Tphase give a Phase::Mass, while ndot and x are reached through MassMolar. The
  // cast is to a reference, so a phase that is not molar throws std::bad_cast instead of yielding
  // null.
  static Phase::MassMolar &molar(Phase::Mass *p) { return dynamic_cast<Phase::MassMolar &>(*p); }
};

// Sends one feed through three splitters: into single-phase outlets, into two-phase outlets whose
// other phase must be emptied, and into outlets in the wrong order.
TEST_F(VaporLiquid, SplitterIntoSinglePhaseAndTwoPhaseOutlets) {
  auto in = feed();
  // The numbers below all rest on this half-and-half split, so the test stops here if the flash
  // missed it.
  ASSERT_NEAR(in->phases()[0]->fraction.value(), 0.5, 1e-8);
  auto splitter = makeUnit<Splitter>("Splitter");
  auto vapor = makeStreamOne("PhaseIdeal<vapor>", "V");
  auto liquid = makeStreamOne("PhaseIdeal<liquid>", "L");
  join(*splitter, *in, "in");
  // Vapour is attached before liquid because the outlets take the phases in the order of
  // attaching.
  join(*splitter, *vapor, "out");
  join(*splitter, *liquid, "out");
  splitter->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(splitter->errors.value().empty()) << splitter->errors.value().front();
  for (Stream *out : {vapor.get(), liquid.get()}) {
    EXPECT_DOUBLE_EQ(out->P.value(), 1e5);
    flash(*out);
    EXPECT_NEAR(out->T.value(), 300.0, 1e-6) << out->tag();
    // 2 kmol/s times the share 0.5, the same for both outlets.
    EXPECT_NEAR(molar(out->Tphase).ndot.value(), 1.0, 1e-8) << out->tag();
  }
  EXPECT_NEAR(molar(vapor->Tphase).x[0].value(), 5.0 / 6.0, 1e-8);

  auto twoOuts = makeUnit<Splitter>("Splitter");
  auto first = two("A"), second = two("B");
  join(*twoOuts, *in, "in");
  join(*twoOuts, *first, "out");
  join(*twoOuts, *second, "out");
  twoOuts->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(twoOuts->errors.value().empty()) << twoOuts->errors.value().front();
  EXPECT_DOUBLE_EQ(first->phases()[0]->fraction.value(), 1.0);
  EXPECT_DOUBLE_EQ(first->phases()[1]->fraction.value(), 0.0);
  EXPECT_EQ(molar(first->phases()[1]).ndot.value(), 0.0);
  EXPECT_DOUBLE_EQ(second->phases()[1]->fraction.value(), 1.0);
  // Heavy in the liquid: light is 0.5 / (1 + 4 * 0.5) = 1/6, which leaves 5/6.
  EXPECT_NEAR(molar(second->phases()[1]).x[1].value(), 5.0 / 6.0, 1e-8);

  // A vapour phase into a single-phase liquid outlet.
  auto wrong = makeUnit<Splitter>("Splitter");
  // Attached first, so it is offered the vapour. A second outlet is attached as well, so the
  // number of outlets cannot be the cause of the throw.
  auto liquid2 = makeStreamOne("PhaseIdeal<liquid>", "L2");
  join(*wrong, *in, "in");
  join(*wrong, *liquid2, "out");
  join(*wrong, *vapor, "out");
  EXPECT_THROW(wrong->go(SolutionMode::sequential, 0), ErrorRunTime);
}

// Both outlets can hold two phases, so the degasser must fill one phase of each and empty the
// other. The revert then rebuilds the inlet from the two outlets.
TEST_F(VaporLiquid, DegasserSendsTheVapourUpAndTheLiquidDown) {
  auto in = feed();
  auto degasser = makeUnit<Degasser>("Degasser");
  auto vapor = two("V"), condensate = two("C");
  join(*degasser, *in, "in");
  join(*degasser, *vapor, "out1");
  join(*degasser, *condensate, "out2");
  degasser->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(degasser->errors.value().empty()) << degasser->errors.value().front();
  EXPECT_DOUBLE_EQ(vapor->phases()[0]->fraction.value(), 1.0);
  EXPECT_EQ(molar(vapor->phases()[1]).ndot.value(), 0.0);
  EXPECT_NEAR(molar(vapor->Tphase).ndot.value(), 1.0, 1e-8);
  EXPECT_NEAR(condensate->phases()[1]->fraction.value(), 1.0, 1e-8);
  EXPECT_DOUBLE_EQ(condensate->phases()[0]->fraction.value(), 0.0);
  EXPECT_NEAR(molar(condensate->Tphase).ndot.value(), 1.0, 1e-8);
  EXPECT_NEAR(molar(condensate->Tphase).x[1].value(), 5.0 / 6.0, 1e-8);
  EXPECT_DOUBLE_EQ(condensate->T.value(), 300.0);

  // Back: vapour 1 and condensate 1 kmol/s give the inlet's vapour share 1/2.
  degasser->revert();
  // The outlets were not rescaled, so revert must reproduce the original feed: 1 + 1 = 2 kmol/s,
  // half of it vapour.
  EXPECT_NEAR(in->phases()[0]->fraction.value(), 0.5, 1e-8);
  EXPECT_NEAR(molar(in->Tphase).ndot.value(), 2.0, 1e-8);
}

} // namespace
