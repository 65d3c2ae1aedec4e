// The phase splitter and the degasser, and their revert, on the simple
// mass-balance streams (vapour, liquid and solid phases by component).

#include "UnitTestSupport.h"

#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <vector>

using namespace unittest;

namespace {

// Nitrogen goes to the vapour, water to the liquid, salt to the solid: an
// inlet of 10 kg/s with mass fractions 0.5, 0.3, 0.2 has phase fractions
// 0.5, 0.3 and 0.2 (their mass shares).
class PhaseUnits : public ComponentsFixture {
protected:
  // The order of adding fixes the indices used throughout: 0 nitrogen, 1 water, 2 salt. The list
  // is cleared first because a leftover component would shift them.
  void SetUp() override {
    components.clear();
    components.add(new CriticalComponent("Nitrogen", PureData(), 126.2, 33.9e5, 0.04));
    components.add(new CriticalComponent("Water", PureData(), 647.1, 220.6e5, 0.344));
    components.add(new SolidComponent("Salt", PureData(), 3000.0, 100e5, 0.1));
  }
  // Returns a calculated inlet at 330 K and 3e5 Pa, the values the outlets are later checked
  // against. The vector w needs at least three entries, since the loop reads w[0] to w[2] without
  // a check; an mdot of 0 gives the empty inlet of the fault test.
  std::unique_ptr<Stream> inlet(std::vector<double> w = {0.5, 0.3, 0.2}, double mdot = 10.0) {
    auto s = makeStream("StreamSimpleLiquidSolidVapor", "IN");
    s->Tphase->mdot = Value(mdot, "kg/s");
    for (std::size_t i = 0; i < 3; ++i)
      s->Tphase->w[i] = Value(w[i]);
    s->T = Value(330.0, "K");
    s->P = Value(3e5, "Pa");
    s->go(SolutionMode::sequential);
    return s;
  }
  // The port is taken by value, so a literal can be passed and attach works on a local copy.
  static void join(Connectivity &unit, Stream &s, std::string port) { unit.attach(&s, port); }
};

// Runs the splitter forwards from one inlet to three single-phase outlets, then rescales the
// outlets and runs it backwards with revert, which must replace the inlet's phase shares and
// flows.
TEST_F(PhaseUnits, SplitterSendsEachPhaseToItsOutlet) {
  auto in = inlet();
  auto splitter = makeUnit<Splitter>("Splitter");
  join(*splitter, *in, "in");
  std::vector<std::unique_ptr<Stream>> outs;
  // All three join the same port "out", so the order of attaching pairs outlets with phases:
  // vapour, liquid, solid, as in the inlet.
  for (const char *type : {"StreamSimpleVapor", "StreamSimpleLiquid", "StreamSimpleSolid"}) {
    // The size is read before the push, so the tags run O0, O1, O2.
    outs.push_back(makeStream(type, std::string("O") + std::to_string(outs.size())));
    join(*splitter, *outs.back(), "out");
  }
  splitter->go(SolutionMode::sequential, 0);
  // The text after << is evaluated only on failure, so front() is not called on an empty list.
  ASSERT_TRUE(splitter->errors.value().empty()) << splitter->errors.value().front();
  // 10 kg/s times the shares 0.5, 0.3 and 0.2.
  const double mdot[] = {5.0, 3.0, 2.0};
  for (std::size_t i = 0; i < 3; ++i) {
    flash(*outs[i]);
    EXPECT_NEAR(outs[i]->Tphase->mdot.value(), mdot[i], 1e-12) << i;
    // Phase i holds only component i, so that component's flow equals the whole outlet flow.
    EXPECT_NEAR(outs[i]->Tphase->mdotcomps[i].value(), mdot[i], 1e-12) << i;
    EXPECT_DOUBLE_EQ(outs[i]->Tphase->fraction.value(), 1.0);
    EXPECT_DOUBLE_EQ(outs[i]->T.value(), 330.0);
    EXPECT_DOUBLE_EQ(outs[i]->P.value(), 3e5);
  }
  EXPECT_EQ(splitter->nCalculations.value(), 1);

  // Composing back: outlet flows 1, 3 and 4 kg/s give the shares 1/8, 3/8, 1/2.
  const double flows[] = {1.0, 3.0, 4.0};
  // The factors 1/5, 3/3 and 4/2 turn the outlet flows 5, 3, 2 into 1, 3, 4, a total of 8 kg/s.
  for (std::size_t i = 0; i < 3; ++i)
    *outs[i] *= Value(flows[i] / mdot[i]);
  splitter->revert();
  for (std::size_t i = 0; i < 3; ++i) {
    // The shares become 0.125, 0.375 and 0.5, all different from the original 0.5, 0.3 and 0.2, so
    // a revert that left the inlet alone would fail.
    EXPECT_NEAR(in->phases()[i]->fraction.value(), flows[i] / 8.0, 1e-15) << i;
    EXPECT_NEAR(in->phases()[i]->mdot.value(), flows[i], 1e-12) << i;
  }
}

// Here each outlet could hold all three phases. Outlet i must keep phase i alone, with share 1 and
// the inlet's flow of that phase, while the other two are set to zero share and zero flow.
TEST_F(PhaseUnits, SplitterIntoMultiPhaseOutletsEmptiesTheOtherPhases) {
  auto in = inlet();
  auto splitter = makeUnit<Splitter>("Splitter");
  join(*splitter, *in, "in");
  std::vector<std::unique_ptr<Stream>> outs;
  for (int i = 0; i < 3; ++i) {
    outs.push_back(makeStream("StreamSimpleLiquidSolidVapor", "O" + std::to_string(i)));
    join(*splitter, *outs.back(), "out");
  }
  splitter->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(splitter->errors.value().empty()) << splitter->errors.value().front();
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      const Phase::Mass &p = *outs[i]->phases()[j];
      EXPECT_DOUBLE_EQ(p.fraction.value(), i == j ? 1.0 : 0.0) << i << "," << j;
      EXPECT_NEAR(p.mdot.value(), i == j ? in->phases()[j]->mdot.value() : 0.0, 1e-12);
    }
}

// Covers three irregular cases that end differently: a phase of the wrong type throws
// ErrorRunTime, too few outlets leave an entry in errors, and an empty inlet gives only a warning
// and zero outlets.
TEST_F(PhaseUnits, SplitterFaults) {
  auto in = inlet();
  auto wrong = makeUnit<Splitter>("Splitter");
  join(*wrong, *in, "in");
  std::vector<std::unique_ptr<Stream>> outs;
  // Liquid and vapour are swapped against the inlet's phase order, so the vapour meets the liquid
  // outlet O0 first.
  for (const char *type : {"StreamSimpleLiquid", "StreamSimpleVapor", "StreamSimpleSolid"}) {
    outs.push_back(makeStream(type, std::string("O") + std::to_string(outs.size())));
    join(*wrong, *outs.back(), "out");
  }
  try {
    wrong->go(SolutionMode::sequential, 0);
    FAIL() << "no error";
  } catch (const ErrorRunTime &e) {
    // The message must name both the phase and the stream, as that is what lets a user find the
    // wrong connection.
    EXPECT_NE(e.message().find("incompatible phase type vapor for stream O0"), std::string::npos)
        << e.message();
  }
  // Fewer outlets than phases: an error of the unit, no abort.
  auto few = makeUnit<Splitter>("Splitter");
  join(*few, *in, "in");
  // This lone outlet is the liquid one, which would also clash with the vapour. No throw is
  // expected, so the number of outlets has to be checked before the phase types.
  join(*few, *outs[0], "out");
  few->go(SolutionMode::sequential, 0);
  EXPECT_EQ(few->errors.value().size(), 1u);
  EXPECT_EQ(few->nCalculations.value(), 0);
  // An empty inlet: a warning and outlets without flow at its T and P.
  auto empty = inlet({0.5, 0.3, 0.2}, 0.0);
  auto bypass = makeUnit<Splitter>("Splitter");
  join(*bypass, *empty, "in");
  std::vector<std::unique_ptr<Stream>> zeros;
  for (int i = 0; i < 3; ++i) {
    zeros.push_back(makeStream("StreamSimpleLiquidSolidVapor", "Z" + std::to_string(i)));
    // Starts from a flow other than zero, so the zero found afterwards must have been written by
    // the splitter.
    zeros.back()->Tphase->mdot = Value(1.0, "kg/s");
    join(*bypass, *zeros.back(), "out");
  }
  bypass->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(bypass->warnings, "Empty inlet stream, bypassing block"));
  for (auto &z : zeros) {
    EXPECT_EQ(z->Tphase->mdot.value(), 0.0);
    EXPECT_DOUBLE_EQ(z->T.value(), 330.0);
  }
}

// Attaches the outlets by the names "vapor" and "condensate", which translate rewrites in place to
// the numbered ports, then checks the separation and its revert. Unlike the splitter's outlets,
// these are told apart by port and not by order of attaching.
TEST_F(PhaseUnits, DegasserSeparatesTheVapourFromTheCondensate) {
  auto in = inlet();
  auto degasser = makeUnit<Degasser>("Degasser");
  auto vapor = makeStream("StreamSimpleVapor", "V");
  auto condensate = makeStream("StreamSimpleLiquidSolid", "C");
  join(*degasser, *in, "in");
  std::string port = "vapor";
  degasser->translate(port);
  EXPECT_EQ(port, "out1");
  degasser->attach(vapor.get(), port);
  port = "condensate";
  degasser->translate(port);
  degasser->attach(condensate.get(), port);
  EXPECT_EQ(port, "out2");
  degasser->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(degasser->errors.value().empty()) << degasser->errors.value().front();
  // The condensate shares are taken anew over liquid and solid only: 0.3 / 0.5 = 0.6 and 0.2 / 0.5
  // = 0.4.
  EXPECT_NEAR(condensate->phases()[0]->fraction.value(), 0.6, 1e-15);
  EXPECT_NEAR(condensate->phases()[1]->fraction.value(), 0.4, 1e-15);
  flash(*vapor);
  flash(*condensate);
  EXPECT_NEAR(vapor->Tphase->mdot.value(), 5.0, 1e-12);
  EXPECT_NEAR(condensate->Tphase->mdot.value(), 5.0, 1e-12);
  EXPECT_NEAR(condensate->phases()[0]->mdot.value(), 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(condensate->T.value(), 330.0);
  EXPECT_DOUBLE_EQ(vapor->P.value(), 3e5);
  EXPECT_EQ(degasser->locationFromPort("out1"), 0);
  EXPECT_EQ(degasser->locationFromPort("out2"), 1);
  EXPECT_EQ(degasser->locationFromPort("in1"), 3);

  // Vapour 1 kg/s and condensate 3 kg/s: the inlet's vapour share is 1/4.
  *vapor *= Value(0.2);
  *condensate *= Value(0.6);
  // The factors above turned 5 and 5 kg/s into 1 and 3. The inlet total is then 4 kg/s, and its
  // liquid share is the condensate's 0.6 times the condensate's part 3/4, which is 0.45.
  degasser->revert();
  EXPECT_NEAR(in->phases()[0]->fraction.value(), 0.25, 1e-15);
  EXPECT_NEAR(in->phases()[1]->fraction.value(), 0.45, 1e-15);
  EXPECT_NEAR(in->Tphase->mdot.value(), 4.0, 1e-12);
}

// Goes through the limit of no condensate, then two units whose outlets lack a phase they need.
// The streams are shared between the units, so only the outlet pairing differs.
TEST_F(PhaseUnits, DegasserOfAnAllVapourInletAndItsFaults) {
  auto in = inlet({1.0, 0.0, 0.0});
  auto degasser = makeUnit<Degasser>("Degasser");
  auto vapor = makeStream("StreamSimpleVapor", "V");
  auto condensate = makeStream("StreamSimpleLiquidSolid", "C");
  join(*degasser, *in, "in");
  join(*degasser, *vapor, "out1");
  join(*degasser, *condensate, "out2");
  degasser->go(SolutionMode::sequential, 0);
  // With a vapour share of 1 nothing is left to divide the condensate shares by; they must come
  // out as exactly 0, not as NaN.
  for (Phase::Mass *p : condensate->phases())
    EXPECT_EQ(p->fraction.value(), 0.0);
  // A condensate without the inlet's solid phase, a vapour outlet without
  // vapour phase: errors of the unit, no abort.
  auto liquidOnly = makeStream("StreamSimpleLiquid", "L");
  auto noSolid = makeUnit<Degasser>("Degasser");
  join(*noSolid, *in, "in");
  join(*noSolid, *vapor, "out1");
  join(*noSolid, *liquidOnly, "out2");
  // The inlet carries no salt here, yet the error is still expected: what counts is that the inlet
  // has a solid phase, not how much flows in it.
  noSolid->go(SolutionMode::sequential, 0);
  auto noVapour = makeUnit<Degasser>("Degasser");
  join(*noVapour, *in, "in");
  join(*noVapour, *liquidOnly, "out1");
  join(*noVapour, *condensate, "out2");
  noVapour->go(SolutionMode::sequential, 0);
  // A faulty unit reports a single error and does not count the attempt as a calculation.
  for (Degasser *d : {noSolid.get(), noVapour.get()}) {
    EXPECT_EQ(d->errors.value().size(), 1u);
    EXPECT_EQ(d->nCalculations.value(), 0);
  }
}

} // namespace
