// The stream base: flash specification, balances over the phases and their
// checks, the services for units, and the simple mass-balance streams.

#include "StreamTestSupport.h"

#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/StreamSimple.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace streamtest;
using Velta::Utility::FlashMode;

namespace {

// Checks what the stream base does for its derived types: routing components to phases, closing
// the balances, copying between stream types, mixing inlets, and accepting or refusing flash
// specifications. The fixtures fill a shared component list, and the tests create streams by type
// name, set a feed, run go or call a single service, and then read the phases and messages. Errors
// and warnings collected on a stream are matched by their whole text, while refused input is
// expected as an exception.
bool has(const StringVector &messages, const std::string &text) {
  const auto &v = messages.value();
  return std::find(v.begin(), v.end(), text) != v.end();
}

// Water-like (Tc 647 K), nitrogen-like (126 K), a component at exactly
// 298.15 K and a solid.
class SimpleStreams : public ComponentsFixture {
protected:
  // The order matters: feed, Routing::home and the loops over four components address them by this
  // index. The list is cleared first so that indices start at 0.
  void SetUp() override {
    components.clear();
    components.add(new CriticalComponent("Water", PureData(), 647.1, 220.6e5, 0.344));
    components.add(new CriticalComponent("Nitrogen", PureData(), 126.2, 33.9e5, 0.04));
    // Sits exactly on the limit between liquid and vapour. The routing table expects it in the
    // liquid, so only a critical temperature below 298.15 K sends a component to the vapour.
    components.add(new CriticalComponent("Exact", PureData(), 298.15, 50e5, 0.1));
    components.add(new SolidComponent("Salt", PureData(), 3000.0, 100e5, 0.1));
  }
  // 1, 2, 3 and 4 kg/s of the four components.
  static void feed(Stream &s) {
    s.Tphase->mdot = Value(10.0, "kg/s");
    for (int i = 0; i < 4; ++i)
      s.Tphase->w[static_cast<std::size_t>(i)] = Value((i + 1) / 10.0);
  }
};

// One case of the routing test: a stream type and the phase expected for each component, in the
// order in which SimpleStreams adds them.
struct Routing {
  const char *type;
  // Tag of the phase that receives Water, Nitrogen, Exact, Salt.
  const char *home[4];
};

class SimpleRouting : public SimpleStreams, public testing::WithParamInterface<Routing> {};

// Checks that a component's whole flow lands in one phase and nothing in the others. For
// StreamSimpleLiquidSolidVapor the liquid gets 1 + 3 = 4 kg/s, the vapour 2 and the solid 4, which
// gives fractions 0.4, 0.2 and 0.4 of the 10 kg/s.
TEST_P(SimpleRouting, EachComponentGoesToItsPhase) {
  const Routing &r = GetParam();
  auto s = makeStream(r.type);
  feed(*s);
  s->go(SolutionMode::sequential);
  EXPECT_TRUE(s->errors.value().empty());
  Value fractions(0.0);
  for (Phase::Mass *p : s->phases()) {
    fractions += p->fraction;
    for (int i = 0; i < 4; ++i) {
      // Component i enters with i + 1 kg/s, so that is the flow its home phase must show.
      const double expected = p->tag() == r.home[i] ? i + 1.0 : 0.0;
      EXPECT_NEAR(p->mdotcomps[static_cast<std::size_t>(i)].value(), expected, 1e-12)
          << p->tag() << " component " << i;
    }
    EXPECT_NEAR(p->fraction.value(), p->mdot.value() / 10.0, 1e-15) << p->tag();
  }
  EXPECT_NEAR(fractions.value(), 1.0, 1e-15);
}

// The stream type becomes part of the test name, so it must be unique in the list and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Instances, SimpleRouting,
    testing::Values(
        Routing{"StreamSimpleLiquidSolidVapor", {"Lphase[0]", "Vphase[0]", "Lphase[0]", "Sphase[0]"}},
        Routing{"StreamSimpleVapor", {"Vphase[0]", "Vphase[0]", "Vphase[0]", "Vphase[0]"}},
        Routing{"StreamSimpleLiquidSolid", {"Lphase[0]", "Lphase[0]", "Lphase[0]", "Sphase[0]"}},
        Routing{"StreamSimpleLiquid", {"Lphase[0]", "Lphase[0]", "Lphase[0]", "Lphase[0]"}},
        Routing{"StreamSimpleSolid", {"Sphase[0]", "Sphase[0]", "Sphase[0]", "Sphase[0]"}}),
    [](const auto &info) { return std::string(info.param.type); });

TEST_F(SimpleStreams, PhaseFractionChecksAndTheLastPhaseClosingTheSum) {
  // A fraction of -1e-7 is still accepted as rounding and -2e-7 is reported.
  const struct {
    double first;
    bool error;
  } cases[] = {{-1e-7, false}, {-2e-7, true}};
  for (const auto &c : cases) {
    auto s = makeStream("StreamSimpleLiquidSolidVapor");
    feed(*s);
    s->phases()[0]->fraction = Value(c.first);
    s->phases()[1]->fraction = Value(0.4);
    // This value is overwritten: with -1e-7 and 0.4 in the first two phases, the last becomes 1 -
    // 0.4 + 1e-7 = 0.6000001.
    s->phases()[2]->fraction = Value(0.9);
    s->calculateXnoFlash(Stream::MassBalanceMode::Mw);
    EXPECT_EQ(has(s->errors, "negative phase fraction in Stream::calculateXnoFlash"), c.error)
        << c.first;
    // The last fraction is 1 - the others, and its flows follow it.
    EXPECT_NEAR(s->phases()[2]->fraction.value(), 0.6 - c.first, 1e-15);
    double flow = 0;
    for (Phase::Mass *p : s->phases())
      flow += p->mdot.value();
    EXPECT_NEAR(flow, 10.0, 1e-12);
  }
  auto s = makeStream("StreamSimpleLiquidSolidVapor");
  feed(*s);
  // 0.7 + 0.5 = 1.2 leaves -0.2 for the last phase, which is reported as a sum above one.
  s->phases()[0]->fraction = Value(0.7);
  s->phases()[1]->fraction = Value(0.5);
  s->calculateXnoFlash(Stream::MassBalanceMode::Mw);
  EXPECT_TRUE(has(s->errors, "sum of phase fractions exceeds one"));
}

TEST_F(SimpleStreams, AStreamWithoutFlowSkipsTheFlashAndSharesTheFractions) {
  auto s = makeStream("StreamSimpleLiquidSolidVapor");
  s->Tphase->mdot = Value(0.0, "kg/s");
  s->T = Value(350.0, "K");
  s->go(SolutionMode::sequential);
  // A missing flow is a warning, not an error, so a flowsheet can contain an idle stream.
  EXPECT_TRUE(has(s->warnings, "zero material flow"));
  EXPECT_TRUE(s->errors.value().empty());
  // Without a flow there is nothing to divide by; equal shares of 1/3 keep the sum of the
  // fractions at one.
  for (Phase::Mass *p : s->phases())
    EXPECT_NEAR(p->fraction.value(), 1.0 / 3.0, 1e-15);
  EXPECT_EQ(s->iterations(), 0u);
  EXPECT_DOUBLE_EQ(s->T.value(), 350.0);
}

TEST_F(SimpleStreams, ClonesKeepQuantitiesButNotIntegersAndStrings) {
  auto s = makeStream("StreamSimpleLiquidSolid", "S07");
  feed(*s);
  s->go(SolutionMode::sequential);
  s->flashoption = "PH";
  s->T = Value(333.0, "K");
  auto copy = s->clone();
  auto &c = dynamic_cast<Stream &>(*copy);
  EXPECT_EQ(c.type(), "StreamSimpleLiquidSolid");
  EXPECT_DOUBLE_EQ(c.T.value(), 333.0);
  EXPECT_DOUBLE_EQ(c.Tphase->mdot.value(), 10.0);
  // The clone starts as if never calculated: the counter is back at -1 and the PH set on the
  // source is back at PT. Code that needs the same flash specification must set it again on the
  // copy.
  EXPECT_EQ(c.NITER_NLEFlash.value(), -1);
  EXPECT_EQ(c.flashoption.value(), "PT");
  EXPECT_EQ(c.flowoption.value(), "Mw");
}

// A liquid copied into a slurry (a flowsheet's inlet relayed into a
// sub-flowsheet) gives it the liquid and the total; its solid phase held
// its construction defaults (fraction 1, 10000 kg/h), stored and exported
// beside them. It now holds nothing.
TEST_F(SimpleStreams, APhaseTheCopiedStreamHasNotHoldsNothing) {
  auto liquid = makeStream("StreamSimpleLiquid");
  feed(*liquid);
  liquid->go(SolutionMode::sequential);
  auto slurry = makeStream("StreamSimpleLiquidSolid");
  slurry->assignFrom(*liquid);
  EXPECT_DOUBLE_EQ(slurry->Tphase->mdot.value(), liquid->Tphase->mdot.value());
  const Phase::Mass &copied = dynamic_cast<const Phase::Mass &>(slurry->child("Lphase[0]"));
  const Phase::Mass &solid = dynamic_cast<const Phase::Mass &>(slurry->child("Sphase[0]"));
  // The source has one phase, so its total is also its liquid and serves as the reference here.
  EXPECT_DOUBLE_EQ(copied.mdot.value(), liquid->Tphase->mdot.value());
  EXPECT_EQ(solid.fraction.value(), 0.0);
  EXPECT_EQ(solid.mdot.value(), 0.0);
}

// A one-phase stream copied into a vapour-liquid stream (the reflux fed to
// a column section): the phase of its type holds the whole, the other
// nothing, not their construction defaults.
TEST_F(SimpleStreams, AOnePhaseStreamCopiedIsThePhaseOfItsType) {
  for (const auto &[phaseType, holder, empty] :
       {std::tuple{"PhaseIdeal<liquid>", "Lphase", "Vphase"},
        std::tuple{"PhaseIdeal<vapor>", "Vphase", "Lphase"}}) {
    auto one = makeStreamOne(phaseType);
    // The last argument is the molar flow, which the matching phase must take over in full.
    setFeed(*one, {0.5, 0.3, 0.2, 0.0}, 300.0, 1e5, 0.25);
    one->go(SolutionMode::sequential);
    auto two = makeStream("StreamIdealLiquidVapor");
    two->assignFrom(*one);
    const auto &whole = dynamic_cast<const Phase::MassMolar &>(*one->Tphase);
    // The phases of this stream type are looked up without an index, unlike the "Lphase[0]" of the
    // simple streams.
    const auto &held = dynamic_cast<const Phase::MassMolar &>(two->child(holder));
    const auto &other = dynamic_cast<const Phase::Mass &>(two->child(empty));
    EXPECT_EQ(held.fraction.value(), 1.0) << phaseType;
    EXPECT_DOUBLE_EQ(held.ndot.value(), 0.25) << phaseType;
    EXPECT_DOUBLE_EQ(held.mdot.value(), whole.mdot.value()) << phaseType;
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(held.x[i].value(), whole.x[i].value()) << phaseType << " x[" << i << "]";
    EXPECT_EQ(other.fraction.value(), 0.0) << phaseType;
    EXPECT_EQ(other.mdot.value(), 0.0) << phaseType;
  }
}

TEST_F(SimpleStreams, TotalsOfPhasesWithoutPropertiesAreZero) {
  auto s = makeStream("StreamSimpleLiquidSolidVapor");
  feed(*s);
  // Phases that carry no enthalpy, entropy or density give a total of zero rather than an
  // exception.
  EXPECT_EQ(s->calculateTotalH().value(), 0.0);
  EXPECT_EQ(s->calculateTotalS().value(), 0.0);
  EXPECT_EQ(s->calculateTotalRho().value(), 0.0);
  std::vector<Value> y(2);
  EXPECT_EQ(s->calculateResidualsEos(y, 0), 0);
}

TEST_F(SimpleStreams, InertSolidsSplitFromTheFluid) {
  auto s = makeStreamOne("PhaseIdeal<liquid>");
  auto &x = dynamic_cast<Phase::MassMolar &>(*s->Tphase).x;
  // Copied from x to get the right length; the values are replaced by the call below.
  std::vector<Quantity> inert = x;
  std::vector<Value> fluid(4);
  Value inertFraction, fluidFraction;
  // In the first case Salt makes up 0.5 of the total, and the rest is scaled to sum to one: 0.2 /
  // 0.5 = 0.4 and 0.3 / 0.5 = 0.6. The other two cases have no solid or nothing but solid; the
  // absent part then gets zeros instead of a division by zero.
  const struct {
    std::vector<double> total, inert, fluid;
    double inertFraction, fluidFraction;
  } cases[] = {{{0.2, 0.3, 0.0, 0.5}, {0, 0, 0, 1}, {0.4, 0.6, 0, 0}, 0.5, 0.5},
               {{0.5, 0.5, 0.0, 0.0}, {0, 0, 0, 0}, {0.5, 0.5, 0, 0}, 0.0, 1.0},
               {{0.0, 0.0, 0.0, 1.0}, {0, 0, 0, 1}, {0, 0, 0, 0}, 1.0, 0.0}};
  // inert and fluid are reused from case to case, so the call must also write the zeros: the
  // second case has to clear the 1 left for Salt by the first.
  for (const auto &c : cases) {
    for (int i = 0; i < 4; ++i)
      x[static_cast<std::size_t>(i)] = Value(c.total[static_cast<std::size_t>(i)]);
    s->calculateInertSolids(x, inert, Vector(&fluid), inertFraction, fluidFraction);
    EXPECT_DOUBLE_EQ(inertFraction.value(), c.inertFraction);
    EXPECT_DOUBLE_EQ(fluidFraction.value(), c.fluidFraction);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(inert[i].value(), c.inert[i]) << i;
      EXPECT_DOUBLE_EQ(fluid[i].value(), c.fluid[i]) << i;
    }
  }
}

// Services of the stream base on single-phase ideal streams.
class StreamServices : public ComponentsFixture {
protected:
  void SetUp() override { use(lightAndHeavy()); }
};

TEST_F(StreamServices, GatherWeighsTemperaturesByMassFlow) {
  auto a = makeStreamOne("PhaseIdeal<liquid>", "A");
  auto b = makeStreamOne("PhaseIdeal<liquid>", "B");
  auto empty = makeStreamOne("PhaseIdeal<liquid>", "E");
  auto out = makeStreamOne("PhaseIdeal<liquid>", "O");
  // 1 kg/s at 300 K and 3e5 Pa, 3 kg/s at 400 K and 2e5 Pa (different
  // molar flows), an empty inlet at 1e5 Pa.
  setFeed(*a, {0.5, 0.5}, 300.0, 3e5, 0.1);
  setFeed(*b, {0.1, 0.9}, 400.0, 2e5, 0.1);
  // Overwrites the mass flow that setFeed left, so calculateX has to follow to bring the phase in
  // line with it.
  a->Tphase->mdot = Value(1.0, "kg/s");
  a->Tphase->calculateX(Stream::MassBalanceMode::Mx);
  b->Tphase->mdot = Value(3.0, "kg/s");
  b->Tphase->calculateX(Stream::MassBalanceMode::Mx);
  setFeed(*empty, {0.5, 0.5}, 500.0, 1e5, 0.0);
  Value P, T;
  gather(0, out.get(), {a.get(), empty.get(), b.get()}, P, T);
  // (1 * 300 + 3 * 400) / 4 = 375 K. The molar flows were made different so that a molar weighting
  // would give another result.
  EXPECT_NEAR(T.value(), 375.0, 1e-12);
  // The lowest pressure among inlets with flow; the empty inlet at 1e5 Pa does not count.
  EXPECT_DOUBLE_EQ(P.value(), 2e5);
  EXPECT_NEAR(out->Tphase->mdot.value(), 4.0, 1e-12);

  // With no flowing inlet there is nothing to average, so T and P fall back to 298.15 K and 101325
  // Pa, not to the 500 K and 1e5 Pa of the empty stream.
  gather(0, out.get(), {empty.get()}, P, T);
  EXPECT_EQ(T.value(), 298.15);
  EXPECT_EQ(P.value(), 101325.0);
  EXPECT_EQ(out->Tphase->totalFlow().value(), 0.0);

  auto simple = makeStream("StreamSimpleLiquid", "L");
  // A simple stream is refused as an inlet here, not converted.
  EXPECT_THROW(gather(0, out.get(), {simple.get()}, P, T), ErrorRunTime);
}

TEST_F(StreamServices, AddingTakesTheLowerPressureOfStreamsWithFlow) {
  auto lhs = makeStreamOne("PhaseIdeal<vapor>", "L");
  auto rhs = makeStreamOne("PhaseIdeal<vapor>", "R");
  setFeed(*lhs, {1.0, 0.0}, 300.0, 2e5, 1.0);
  setFeed(*rhs, {0.0, 1.0}, 300.0, 1e5, 0.0);
  *lhs += *rhs; // empty: changes nothing
  EXPECT_DOUBLE_EQ(lhs->P.value(), 2e5);
  EXPECT_NEAR(dynamic_cast<Phase::MassMolar &>(*lhs->Tphase).ndot.value(), 1.0, 1e-15);
  // The flows add up to 1 + 2 = 3, but the pressure stays at 2e5 Pa because the added stream's is
  // higher.
  setFeed(*rhs, {0.0, 1.0}, 300.0, 3e5, 2.0);
  *lhs += *rhs;
  EXPECT_DOUBLE_EQ(lhs->P.value(), 2e5);
  EXPECT_NEAR(dynamic_cast<Phase::MassMolar &>(*lhs->Tphase).ndot.value(), 3.0, 1e-12);
  setFeed(*rhs, {0.0, 1.0}, 300.0, 1.5e5, 1.0);
  *lhs += *rhs;
  EXPECT_DOUBLE_EQ(lhs->P.value(), 1.5e5);
}

TEST_F(StreamServices, FlashSpecificationAndUpdate) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  try {
    s->setFlash(static_cast<int>(FlashMode::PA));
    ADD_FAILURE() << "PA accepted";
  } catch (const ErrorSmartEnum &e) {
    // The whole message is compared, including the function names in it, so renaming setFlash or
    // rewording the error changes this expectation.
    EXPECT_EQ(e.message(), "Error was thrown by function: Stream::setFlash\n"
                           "Smart enumerator error: Unrecognized Flash mode: PA\n"
                           "Called from function: Stream::setFlash\n");
  }
  s->setFlash(static_cast<int>(FlashMode::PS));
  EXPECT_EQ(s->flashoption.value(), "PS");
  s->flashoption = "PH";
  // Zero reverses the direction: mode is then read from flashoption, whereas a non-zero argument
  // sets flashoption, as with PS above.
  s->setFlash(0);
  EXPECT_EQ(s->mode, static_cast<int>(FlashMode::PH));

  s->setFlash(static_cast<int>(FlashMode::RT));
  // The qualified names reach the flash variables in FlashBase, which are separate from the
  // stream's own T and P. updateFlash carries results over to the stream: in RT mode the pressure
  // is taken, while the temperature is 298.15 K and not 400 K.
  s->FlashBase::T = Value(400.0, "K");
  s->FlashBase::P = Value(5e5, "Pa");
  s->updateFlash();
  EXPECT_DOUBLE_EQ(s->T.value(), 298.15);
  EXPECT_DOUBLE_EQ(s->P.value(), 5e5);
}

TEST_F(StreamServices, SequentialAndSimultaneousGo) {
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 350.0, 2e5);
  // In simultaneous mode go runs no flash of its own, so both counters keep their initial values.
  s->go(SolutionMode::simultaneous);
  EXPECT_EQ(s->NITER_NLEFlash.value(), -1);
  EXPECT_EQ(s->nCalculations.value(), 0);
  s->go(SolutionMode::sequential);
  // 0 means flashed without iterating, as T and P are given; -1 means not flashed yet.
  EXPECT_EQ(s->NITER_NLEFlash.value(), 0);
  EXPECT_EQ(s->nCalculations.value(), 1);
  // 30000 * 51.85 = 1555500 J/kmol, with zero enthalpy at 298.15 K.
  EXPECT_NEAR(dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H.value(),
              30000.0 * (350.0 - 298.15), 1e-6);
}

TEST_F(StreamServices, RefusedPhasesAndModes) {
  // Two different refusals: a phase type that StreamOne does not accept, and a name for which the
  // factory can create nothing.
  EXPECT_THROW(makeStreamOne("PhaseSimple<vapor>"), ErrorRunTime);
  EXPECT_THROW(makeStreamOne(" "), ErrorObjectFactory);
  auto liquid = makeStreamOne("PhaseIdeal<liquid>");
  setFeed(*liquid, {0.5, 0.5}, 300.0, 1e5);
  liquid->flashoption = "RT";
  // RT is refused for a liquid; the vapour streams in the other tests take it.
  EXPECT_THROW(liquid->go(SolutionMode::sequential), ErrorRunTime);
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  // Asking for a phase the stream does not have throws in setphase but returns -1 from
  // findPhaseIndex, so callers of the latter must test the result.
  EXPECT_THROW(s->setphase(static_cast<int>(Velta::Utility::PhaseIndex::solid1)), ErrorBrowsing);
  EXPECT_EQ(s->findPhaseIndex(static_cast<int>(Velta::Utility::PhaseIndex::liquid1)), -1);
  // In a one-phase stream the total is the phase itself, so both pointers are the same.
  EXPECT_EQ(s->findPhase(static_cast<int>(Velta::Utility::PhaseIndex::vapor)), s->Tphase);
}

TEST_F(StreamServices, RefusesASetTemperatureThatIsNoAbsoluteTemperature) {
  // At 0 K the stream was calculated, its entropy NaN stored as 0. A set
  // temperature (PT and RT) at or below 0 K, or NaN, is refused; 20 K is
  // computed: H = cp (T - 298.15 K) with cp = 30000 J/(kmol K).
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const char *mode : {"PT", "RT"}) {
    // NaN needs its own case because a test such as T <= 0 is false for it.
    for (const double T : {0.0, -20.0, nan}) {
      auto s = makeStreamOne("PhaseIdeal<vapor>");
      setFeed(*s, {0.5, 0.5}, T, 2e5);
      s->flashoption = mode;
      try {
        s->go(SolutionMode::sequential);
        ADD_FAILURE() << mode << " " << T << " accepted";
      } catch (const ErrorRunTime &e) {
        EXPECT_NE(e.message().find("K is no absolute temperature above 0 K"), std::string::npos)
            << e.message();
      }
      // The refusal must come before the calculation is counted.
      EXPECT_EQ(s->nCalculations.value(), 0) << mode << " " << T;
    }
  }
  auto s = makeStreamOne("PhaseIdeal<vapor>");
  setFeed(*s, {0.5, 0.5}, 20.0, 2e5);
  s->go(SolutionMode::sequential);
  // 30000 * (20 - 298.15) = -8344500 J/kmol: a very low temperature is still calculated.
  EXPECT_NEAR(dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H.value(),
              30000.0 * (20.0 - 298.15), 1e-6);
}

TEST_F(StreamServices, ClonesKeepTheEmbeddedPhase) {
  auto s = makeStreamOne("PhaseIdeal<liquid>");
  setFeed(*s, {0.2, 0.8}, 330.0, 3e5);
  s->go(SolutionMode::sequential);
  auto copy = s->clone();
  auto &c = dynamic_cast<StreamOne &>(*copy);
  // Unlike flashoption, this string is kept by the clone, because it decides which phase class the
  // copy holds.
  EXPECT_EQ(c.embeddedTypePhase.value(), "PhaseIdeal<liquid>");
  EXPECT_DOUBLE_EQ(c.T.value(), 330.0);
  EXPECT_DOUBLE_EQ(c.P.value(), 3e5);
  EXPECT_EQ(c.NITER_NLEFlash.value(), -1);
  EXPECT_EQ(c.Tphase->phaseType(), 2);
  EXPECT_EQ(c.Fraction(static_cast<int>(Velta::Utility::PhaseIndex::vapor), false).value(), 1.0);
}

} // namespace
