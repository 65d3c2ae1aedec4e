// The mixer, the divider and multiplier, and the selector on single-phase
// ideal-gas streams.

#include "UnitTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace unittest;

namespace {

// Pure heavy component (18 kg/kmol, vapour cp 30000 J/(kmol*K), ideal gas):
// the molar enthalpy is linear in T and independent of P.
class SimpleUnits : public ComponentsFixture {
protected:
  void SetUp() override { use(lightAndHeavy()); }
  // Pure second component at a molar mass of 18, so kgPerS / 18 is the molar flow in kmol/s: 18
  // kg/s gives 1 kmol/s. The stream is calculated here, before a unit reads it.
  std::unique_ptr<Stream> gas(const std::string &tag, double kgPerS, double T, double P) {
    auto s = makeStreamOne("PhaseIdeal<vapor>", tag);
    setFeed(*s, {0.0, 1.0}, T, P, kgPerS / 18.0);
    s->go(SolutionMode::sequential);
    return s;
  }
  static void join(Connectivity &unit, Stream &s, std::string port) { unit.attach(&s, port); }
};

TEST_F(SimpleUnits, MixerTakesTheLowestPressureAndTheMassWeightedTemperature) {
  auto mixer = makeUnit<Mixer>("Mixer");
  // The idle inlet has no flow but the lowest pressure and the highest temperature of the three.
  // Were it counted, the outlet pressure would drop to 1e3 Pa instead of the 2e5 Pa expected from
  // the streams that flow.
  auto a = gas("A", 1.0, 300.0, 3e5), b = gas("B", 3.0, 400.0, 2e5), idle = gas("Z", 0.0, 900.0, 1e3);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "OUT");
  join(*mixer, *a, "in");
  join(*mixer, *b, "in");
  join(*mixer, *idle, "in");
  join(*mixer, *out, "out");
  mixer->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(mixer->errors.value().empty()) << mixer->errors.value().front();
  EXPECT_NEAR(mixer->Tavg.value(), 375.0, 1e-12);
  EXPECT_DOUBLE_EQ(out->P.value(), 2e5);
  // Constant cp: the mixed enthalpy sits at (1 * 300 + 3 * 400) / 4 K.
  EXPECT_NEAR(out->T.value(), 375.0, 1e-6);
  // 1 + 3 kg/s; the idle inlet adds nothing.
  EXPECT_NEAR(out->Tphase->mdot.value(), 4.0, 1e-12);
  EXPECT_GT(mixer->NITER.value(), -1);
  EXPECT_EQ(mixer->nCalculations.value(), 1);
  EXPECT_EQ(mixer->objectiveFunction(), out->objectiveFunction());
  // A simultaneous step leaves NITER alone.
  mixer->NITER = 77;
  mixer->go(SolutionMode::simultaneous, 0);
  // 77 is only a marker: finding it unchanged shows that the simultaneous call did not write the
  // counter.
  EXPECT_EQ(mixer->NITER.value(), 77);

  // With nothing attached the unit records an error and returns without throwing, and the
  // calculation count stays at 0.
  auto lonely = makeUnit<Mixer>("Mixer");
  lonely->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(lonely->errors, "no outlet connected, nothing to do"));
  EXPECT_EQ(lonely->nCalculations.value(), 0);
}

// Here the streams are given by mass flow and mass fractions. The outlet is expected in "PT" mode,
// with its temperature set to the flow-weighted mean of the inlets, (1 * 300 + 3 * 400) / 4 = 375
// K.
TEST_F(SimpleUnits, MixerFlashesAMassOnlyOutletAtTheMeanTemperature) {
  auto mixer = makeUnit<Mixer>("Mixer");
  std::unique_ptr<Stream> ins[2];
  const double mdot[] = {1.0, 3.0}, T[] = {300.0, 400.0};
  for (int i = 0; i < 2; ++i) {
    ins[i] = makeStream("StreamSimpleLiquid", "I" + std::to_string(i));
    ins[i]->Tphase->mdot = Value(mdot[i], "kg/s");
    ins[i]->Tphase->w[0] = Value(0.5);
    ins[i]->Tphase->w[1] = Value(0.5);
    ins[i]->T = Value(T[i], "K");
    ins[i]->go(SolutionMode::sequential);
    join(*mixer, *ins[i], "in");
  }
  auto out = makeStream("StreamSimpleLiquid", "OUT");
  join(*mixer, *out, "out");
  mixer->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(mixer->errors.value().empty()) << mixer->errors.value().front();
  EXPECT_EQ(out->flashoption.value(), "PT");
  EXPECT_NEAR(out->T.value(), 375.0, 1e-9);
  EXPECT_NEAR(out->Tphase->mdot.value(), 4.0, 1e-12);
}

// A negative fraction given is an error of the divider; the outlets still
// carry the effective fractions, which a flowsheet's solution follows.
struct SplitCase {
  // Also becomes the suffix of the generated test name, so it must be unique and hold only
  // letters, digits or underscores.
  const char *name;
  // Its length sets the number of outlets. A first entry of -9 means that outSplit is left at the
  // unit's defaults; the entries after it then only count outlets.
  std::vector<double> given;
  // Needs one entry per entry of given, as both are indexed by outlet.
  std::vector<double> expected;
  // Null when the case must run without errors; otherwise the one message the divider must report.
  const char *error = nullptr;
};

class DividerFractions : public SimpleUnits, public testing::WithParamInterface<SplitCase> {};

TEST_P(DividerFractions, OutletsCarryTheEffectiveFractions) {
  const SplitCase &c = GetParam();
  Defaults options("D1", "divider");
  // The count has to be declared in the options, because the divider refuses to calculate when the
  // connected outlets differ from it.
  options.setInteger("nOutlets", static_cast<int>(c.given.size()));
  auto divider = makeUnit<Divider>("Divider", options);
  // 18 kg/s at 18 kg/kmol is 1 kmol/s, so each outlet's molar flow can be compared directly with
  // its fraction.
  auto in = gas("IN", 18.0, 350.0, 2e5);
  std::vector<std::unique_ptr<Stream>> outs;
  join(*divider, *in, "in");
  for (std::size_t i = 0; i < c.given.size(); ++i) {
    outs.push_back(makeStreamOne("PhaseIdeal<vapor>", "O" + std::to_string(i)));
    // All outlets share the port name "out"; the order of joining ties outlet i to outSplit[i] and
    // expected[i].
    join(*divider, *outs.back(), "out");
    if (!c.given.empty() && c.given[0] != -9.0)
      divider->outSplit[i] = Value(c.given[i]);
  }
  divider->go(SolutionMode::sequential, 0);
  if (c.error) {
    // Compares the whole list, so a second message would fail too. The outlet checks below still
    // run for these cases.
    EXPECT_EQ(divider->errors.value(), std::vector<std::string>{c.error});
  } else {
    ASSERT_TRUE(divider->errors.value().empty()) << divider->errors.value().front();
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    // The outlets are left in "PH" mode, so each is flashed before its temperature is read; an
    // unchanged enthalpy and pressure must give back the inlet's 350 K.
    flash(*outs[i]);
    EXPECT_NEAR(outs[i]->Tphase->totalFlow().value(), c.expected[i], 1e-14) << i;
    EXPECT_NEAR(outs[i]->T.value(), 350.0, 1e-6);
    EXPECT_EQ(outs[i]->flashoption.value(), "PH");
  }
}

// The last fraction given is not used as such: 0.2, 0.3, 0.9 leaves 1 - 0.5 = 0.5 for the last
// outlet. When the others exceed one, they are scaled by their sum, 0.8 + 0.6 = 1.4, and the last
// gets nothing. A negative entry counts as zero: -0.2, 0.7, 0.1 gives 0, 0.7 and a remainder of
// 0.3.
INSTANTIATE_TEST_SUITE_P(
    Cases, DividerFractions,
    testing::Values(SplitCase{"DefaultThirds", {-9.0, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                    SplitCase{"LastTakesTheRemainder", {0.2, 0.3, 0.9}, {0.2, 0.3, 0.5}},
                    SplitCase{"ScaledAboveOne", {0.8, 0.6, 0.0}, {0.8 / 1.4, 0.6 / 1.4, 0.0}},
                    SplitCase{"ZeroSumGivesEqualShares", {0.5, -0.5}, {0.5, 0.5},
                              "split fraction outSplit[1] = -0.5 is negative: no outlet carries "
                              "a negative flow"},
                    SplitCase{"NegativeCountsAsZero", {-0.2, 0.7, 0.1}, {0.0, 0.7, 0.3},
                              "split fraction outSplit[0] = -0.2 is negative: no outlet carries "
                              "a negative flow"},
                    SplitCase{"NegativeLastIsRefusedToo", {0.3, -0.1}, {0.3, 0.7},
                              "split fraction outSplit[1] = -0.1 is negative: no outlet carries "
                              "a negative flow"},
                    SplitCase{"SingleOutletCopies", {0.3}, {1.0}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SimpleUnits, DividerWithAnOutletCountOtherThanDeclaredDoesNotCalculate) {
  // No nOutlets option is given, so the expected count of 2 in the message is the default.
  auto divider = makeUnit<Divider>("Divider");
  auto in = gas("IN", 1.0, 350.0, 2e5);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "O1");
  join(*divider, *in, "in");
  join(*divider, *out, "out");
  divider->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(divider->errors, "1 outlets connected, 2 expected, nothing to do"));
  EXPECT_EQ(divider->nCalculations.value(), 0);
}

TEST_F(SimpleUnits, MultiplierCopiesAndDeclaresTheCreatedMass) {
  auto multiplier = makeUnit<Multiplier>("Multiplier");
  auto in = gas("IN", 2.0, 350.0, 2e5);
  std::vector<std::unique_ptr<Stream>> outs;
  join(*multiplier, *in, "in");
  for (int i = 0; i < 3; ++i) {
    outs.push_back(makeStreamOne("PhaseIdeal<vapor>", "O" + std::to_string(i)));
    join(*multiplier, *outs.back(), "out");
  }
  multiplier->go(SolutionMode::sequential, 0);
  for (auto &out : outs) {
    flash(*out);
    EXPECT_NEAR(out->Tphase->mdot.value(), 2.0, 1e-12);
  }
  // The balance is inlet minus outlets: 2 - 3 * 2 = -4 kg/s, negative because mass is created.
  EXPECT_NEAR(multiplier->massBalance().value(), -4.0, 1e-12);
  // Fills cmdot and cduty, so it must run before they are compared and before checkBalance, which
  // must then accept the created mass without a warning.
  multiplier->calculateBalance();
  EXPECT_NEAR(multiplier->cmdot.value(), -4.0, 1e-12);
  EXPECT_NEAR(multiplier->energyBalance().value(), multiplier->cduty.value(), 1e-6);
  multiplier->checkBalance();
  EXPECT_TRUE(multiplier->warnings.value().empty());
}

TEST_F(SimpleUnits, SelectorPassesTheChosenInletAndDeclaresTheOthers) {
  auto selector = makeUnit<Selector>("Selector");
  // Flow, temperature and pressure differ between all three inlets, so passing on the wrong one,
  // or a mixture, would show in the checks.
  auto a = gas("A", 1.0, 300.0, 2e5), b = gas("B", 2.0, 400.0, 3e5), c = gas("C", 4.0, 500.0, 4e5);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "OUT");
  for (Stream *s : {a.get(), b.get(), c.get()})
    join(*selector, *s, "in");
  join(*selector, *out, "out");
  // The initial -1 selects nothing: an error of the unit, no abort.
  selector->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(selector->errors, "selected inlet -1 is not a connected inlet, nothing to do"));
  EXPECT_EQ(selector->nCalculations.value(), 0);
  // The index counts from zero in order of joining, so 1 picks b: 2 kg/s at 400 K and 3e5 Pa.
  selector->selectedInlet = 1;
  selector->go(SolutionMode::sequential, 0);
  flash(*out);
  EXPECT_NEAR(out->Tphase->mdot.value(), 2.0, 1e-12);
  EXPECT_NEAR(out->T.value(), 400.0, 1e-6);
  EXPECT_DOUBLE_EQ(out->P.value(), 3e5);
  // The inlets that are not selected remain in the balance: 1 + 2 + 4 kg/s enter and 2 leave, a
  // difference of 5. calculateBalance must then declare the same amounts in cmdot and cduty.
  EXPECT_NEAR(selector->massBalance().toDouble("kg/s"), 5.0, 1e-12);
  selector->calculateBalance();
  EXPECT_NEAR(selector->cmdot.value(), selector->massBalance().value(), 1e-12);
  EXPECT_NEAR(selector->cduty.value(), selector->energyBalance().value(), 1e-3);
}

} // namespace
