// Balances of the molar phase in every mode, with derivatives, and the
// zero-total rules.

#include "TestPhases.h"

#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace phasetest;
using Phase::MassBalanceMode;

namespace {

// A value with the derivatives (d0, d1) in the two directions of the test.
// An empty unit text stands for a dimensionless value.
Value seededValue(double value, const char *unit, double d0, double d1) {
  // Some mode inputs, such as fractions, carry no unit, so the empty text selects the constructor
  // without one instead of passing "" on as a unit.
  Value v = *unit ? Value(value, unit) : Value(value);
  // Both directions are written on every call. Callers pass the bool seed as a derivative, which
  // converts to 1 or 0, so an unseeded input carries explicit zero slopes.
  v.activeValue().setDerivative(0, d0);
  v.activeValue().setDerivative(1, d1);
  return v;
}

// Writes the given variables of a mode: the first perturbed input gets
// value + delta0 and derivative direction 0, the second value + delta1 and
// direction 1 (the derivatives are set only when seed is true).
using Give = std::function<void(IdealPhase &, double delta0, double delta1, bool seed)>;

// Pairs a mode with the function that writes the variables this mode takes as given. Everything
// else in the phase is left for calculateX to derive, so give has to run before the balance.
struct ModeCase {
  const char *name;
  MassBalanceMode mode;
  Give give;
};

// Readable in the test names that CTest shows.
void PrintTo(const ModeCase &c, std::ostream *stream) { *stream << c.name; }

// Every case describes the same state: 1 kmol/s of an equimolar mixture of
// MW 2 and 18 kg/kmol, that is AMW 10 kg/kmol, 10 kg/s, w = (0.1, 0.9).
// Some give unnormalised fractions to exercise the normalisation.
std::vector<ModeCase> modeCases() {
  return {
      {"Nx", MassBalanceMode::Nx,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         // The fractions 1 and 1 sum to 2 and must come out as 0.5 each. With the perturbation
         // x[0] becomes (1 + d0) / (2 + d0), whose slope at 0 is 1/4, so the derivative has to
         // pass through the normalisation as well.
         p.x[0] = seededValue(1 + d0, "", seed, 0);
         p.x[1] = Value(1.0);
         p.ndot = seededValue(1 + d1, "kmol/s", 0, seed);
       }},
      {"Mx", MassBalanceMode::Mx,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         p.x[0] = seededValue(0.5 + d0, "", seed, 0);
         p.x[1] = Value(0.5);
         p.mdot = seededValue(10 + d1, "kg/s", 0, seed);
       }},
      {"Nw", MassBalanceMode::Nw,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         // Moles per kg of mixture are 0.1/2 = 0.05 and 0.9/18 = 0.05 kmol. Their sum of 0.1 gives
         // AMW 10 and equal mole fractions.
         p.w[0] = seededValue(0.1 + d0, "", seed, 0);
         p.w[1] = Value(0.9);
         p.ndot = seededValue(1 + d1, "kmol/s", 0, seed);
       }},
      {"Mw", MassBalanceMode::Mw,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         // These mass fractions sum to 2 and normalise to 0.1 and 0.9, the same state as in Nw but
         // with the total given as a mass flow.
         p.w[0] = seededValue(0.2 + d0, "", seed, 0);
         p.w[1] = Value(1.8);
         p.mdot = seededValue(10 + d1, "kg/s", 0, seed);
       }},
      {"N", MassBalanceMode::N,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         // No total is given here: ndot is the sum of the two component flows, so each
         // perturbation changes the total and the fractions together.
         p.ndotcomps[0] = seededValue(0.5 + d0, "kmol/s", seed, 0);
         p.ndotcomps[1] = seededValue(0.5 + d1, "kmol/s", 0, seed);
       }},
      {"M", MassBalanceMode::M,
       [](IdealPhase &p, double d0, double d1, bool seed) {
         // 1/2 and 9/18 are both 0.5 kmol/s, which makes this the equimolar state again.
         p.mdotcomps[0] = seededValue(1 + d0, "kg/s", seed, 0);
         p.mdotcomps[1] = seededValue(9 + d1, "kg/s", 0, seed);
       }},
  };
}

// The order is a contract: solve returns its values in it, and the expected numbers of
// CompletesTheEquimolarState are matched to it by index. A tag added here needs a number at the
// same place there.
const std::vector<std::string> balanceTags = {
    "AMW", "ndot", "mdot", "vdot", "x[0]", "x[1]", "w[0]", "w[1]",
    "ndotcomps[0]", "ndotcomps[1]", "mdotcomps[0]", "mdotcomps[1]"};

// The parameter comes in through WithParamInterface because ComponentsFixture is already a test
// fixture. TestWithParam would add a second testing::Test base.
class MassBalance : public ComponentsFixture,
                    public testing::WithParamInterface<ModeCase> {
protected:
  void SetUp() override { use(lightAndHeavy()); }

  // SI values of balanceTags after completing the case with the inputs
  // perturbed by (delta0, delta1).
  std::vector<double> solve(double delta0, double delta1) {
    // A new phase for every solve keeps results of an earlier perturbation out of this one.
    auto phase = makePhase("liquid");
    GetParam().give(*phase, delta0, delta1, false);
    phase->calculateX(GetParam().mode);
    std::vector<double> values;
    for (const std::string &tag : balanceTags)
      values.push_back(phase->Q(tag).value());
    return values;
  }
};

// Runs each mode from its own inputs and expects one common state, so a mode that derives any
// quantity differently from the others fails on the tag concerned.
TEST_P(MassBalance, CompletesTheEquimolarState) {
  auto phase = makePhase("liquid");
  GetParam().give(*phase, 0, 0, false);
  phase->calculateX(GetParam().mode);
  // Hand values: AMW = 0.5 * 2 + 0.5 * 18 = 10; vdot uses the stored
  // density 1000 kg/m3.
  const std::vector<double> expected = {10, 1, 10, 0.01, 0.5, 0.5, 0.1, 0.9, 0.5, 0.5, 1, 9};
  for (std::size_t k = 0; k < balanceTags.size(); ++k)
    EXPECT_NEAR(phase->Q(balanceTags[k]).value(), expected[k], 1e-12) << balanceTags[k];
  // The loop above compares bare numbers, so the units of derived quantities are checked
  // separately.
  EXPECT_EQ(phase->ndotcomps[1].uom(), Value(1.0, "kmol/s").uom());
  EXPECT_EQ(phase->mdotcomps[1].uom(), Value(1.0, "kg/s").uom());
  EXPECT_EQ(phase->AMW.uom(), Value(1.0, "kg/kmol").uom());
}

// Seeds both inputs once, runs a single balance and compares the derivatives it carried with
// central differences of unseeded balances, for each tag and both directions.
TEST_P(MassBalance, DerivativesFollowTheInputs) {
  // The context needs two directions, one for each perturbed input, and must exist before the
  // inputs are seeded.
  pushDerivativeContext(2);
  auto phase = makePhase("liquid");
  GetParam().give(*phase, 0, 0, true);
  phase->calculateX(GetParam().mode);
  // The inputs are of order 0.1 to 10, so this step keeps both the truncation error, of order h
  // squared, and the rounding error divided by 2h well below the tolerance of 1e-6.
  const double h = 1e-6;
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<double> up = solve(direction == 0 ? h : 0, direction == 1 ? h : 0);
    const std::vector<double> down = solve(direction == 0 ? -h : 0, direction == 1 ? -h : 0);
    for (std::size_t k = 0; k < balanceTags.size(); ++k)
      EXPECT_NEAR(phase->Q(balanceTags[k]).activeValue().derivative(direction),
                  (up[k] - down[k]) / (2 * h), 1e-6)
          << balanceTags[k] << " direction " << direction;
  }
  // The phase holds values with derivatives of this context, so it is destroyed before the context
  // is popped rather than at the end of the scope.
  phase.reset();
  popDerivativeContext();
}

INSTANTIATE_TEST_SUITE_P(EveryMode, MassBalance, testing::ValuesIn(modeCases()),
                         [](const testing::TestParamInfo<ModeCase> &info) {
                           // GoogleTest builds the test name from this text, so case names must be
                           // unique and free of spaces and punctuation.
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- zero totals

struct ZeroCase {
  const char *name;
  MassBalanceMode mode;
  std::vector<std::string> given;     // set to zero before the balance
  std::vector<std::string> zeroed;    // 0 afterwards
  std::vector<std::string> unchanged; // as before the balance
  // A negative number switches this check off; only mode N sets it, to 0.5 for two components.
  double fractionsAfter;              // value of every x and w when not listed
};

void PrintTo(const ZeroCase &c, std::ostream *stream) { *stream << c.name; }

std::vector<ZeroCase> zeroCases() {
  const std::vector<std::string> allFlows = {"mdotcomps[0]", "mdotcomps[1]", "ndotcomps[0]",
                                             "ndotcomps[1]"};
  // Both lists are taken by value, so allFlows stays intact while the copy grows and can be reused
  // in each row.
  auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // In the four fraction modes the given total flow survives, while the component flows, the other
  // total and the other kind of fraction become zero. N and M have no separate total to keep, so
  // both totals become zero. AMW keeps its old value in every row.
  return {
      {"Nx", MassBalanceMode::Nx, {"x[0]", "x[1]"}, with(allFlows, {"mdot", "w[0]", "w[1]"}),
       {"ndot", "x[0]", "x[1]", "AMW"}, -1},
      {"Mx", MassBalanceMode::Mx, {"x[0]", "x[1]"}, with(allFlows, {"ndot", "w[0]", "w[1]"}),
       {"mdot", "AMW"}, -1},
      {"Nw", MassBalanceMode::Nw, {"w[0]", "w[1]"}, with(allFlows, {"mdot", "x[0]", "x[1]"}),
       {"ndot", "AMW"}, -1},
      {"Mw", MassBalanceMode::Mw, {"w[0]", "w[1]"}, with(allFlows, {"ndot", "x[0]", "x[1]"}),
       {"mdot", "AMW"}, -1},
      // An empty phase in mode N keeps equal fractions.
      {"N", MassBalanceMode::N, {"ndotcomps[0]", "ndotcomps[1]"},
       with(allFlows, {"mdot", "ndot"}), {"AMW"}, 0.5},
      {"M", MassBalanceMode::M, {"mdotcomps[0]", "mdotcomps[1]"},
       with(allFlows, {"mdot", "ndot", "x[0]", "x[1]", "w[0]", "w[1]"}), {"AMW"}, -1},
  };
}

class ZeroTotal : public ComponentsFixture, public testing::WithParamInterface<ZeroCase> {
protected:
  void SetUp() override { use(lightAndHeavy()); }
};

// Starts from a filled phase, zeroes only what the mode takes as given, runs the balance and then
// checks the three tag lists of the case.
TEST_P(ZeroTotal, FollowsTheRuleOfItsMode) {
  const ZeroCase &c = GetParam();
  pushDerivativeContext(1);
  auto phase = makePhase("liquid");
  // A nonzero state with 2 kmol/s makes the later zeros meaningful: they must come from the
  // balance. Its molar mass is 0.25 * 2 + 0.75 * 18 = 14, so the 123 set next cannot be mistaken
  // for a computed value.
  setComposition(*phase, {0.25, 0.75}, 2.0);
  phase->AMW = Value(123.0, "kg/kmol"); // marks AMW as untouched
  // Zero given values that still carry a derivative: what the balance
  // zeroes must lose it too.
  for (const std::string &tag : c.given) {
    phase->Q(tag).setZero();
    phase->Q(tag).activeValue().setDerivative(0, 1.0);
  }
  // Recorded after the given values were zeroed, so in mode Nx the unchanged x[0] and x[1] are
  // expected to stay 0, not 0.25 and 0.75.
  std::vector<double> before;
  for (const std::string &tag : c.unchanged)
    before.push_back(phase->Q(tag).value());

  phase->calculateX(c.mode);

  for (const std::string &tag : c.zeroed) {
    EXPECT_EQ(phase->Q(tag).value(), 0.0) << tag;
    // The given flows of modes N and M are left as they were.
    if (std::find(c.given.begin(), c.given.end(), tag) == c.given.end()) {
      // A value of 0 alone is not enough: a flow formed as a product with the seeded zero fraction
      // would also be 0 but still carry a slope.
      EXPECT_EQ(phase->Q(tag).activeValue().derivative(0), 0.0) << tag;
    }
  }
  for (std::size_t k = 0; k < c.unchanged.size(); ++k)
    EXPECT_EQ(phase->Q(c.unchanged[k]).value(), before[k]) << c.unchanged[k];
  if (c.fractionsAfter >= 0) {
    for (const char *tag : {"x[0]", "x[1]", "w[0]", "w[1]"})
      EXPECT_EQ(phase->Q(tag).value(), c.fractionsAfter) << tag;
  }
  EXPECT_EQ(phase->ndotcomps[0].uom(), Value(1.0, "kmol/s").uom());
  phase.reset();
  popDerivativeContext();
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ZeroTotal, testing::ValuesIn(zeroCases()),
                         [](const testing::TestParamInfo<ZeroCase> &info) {
                           return std::string(info.param.name);
                         });

// ---------------------------------------------------------------- molar phase

class MolarPhase : public ComponentsFixture {
protected:
  void SetUp() override { use(lightAndHeavy()); }
};

TEST_F(MolarPhase, FreshPhaseHoldsTheDefaults) {
  auto phase = makePhase("vapor");
  EXPECT_DOUBLE_EQ(phase->AMW.value(), 18.0);
  // 10000 kg/h at 18 kg/kmol is 555.56 kmol/h, or 0.154 kmol/s, which agrees with the default mdot
  // checked below.
  EXPECT_DOUBLE_EQ(phase->ndot.value(), 555.5555555555555 / 3600);
  EXPECT_DOUBLE_EQ(phase->ndotcomps[0].value(), 555.5555555555555 / 2); // kmol/s, not kmol/h
  EXPECT_DOUBLE_EQ(phase->mdot.value(), 10000.0 / 3600);
  EXPECT_DOUBLE_EQ(phase->w[1].value(), 0.5);
  EXPECT_EQ(phase->x[1].description(), "molar fraction of Heavy");
  EXPECT_DOUBLE_EQ(phase->rho.value(), 1000.0);
  EXPECT_DOUBLE_EQ(phase->Cp.value(), 232.60000000000002);
  EXPECT_EQ(phase->representation(), MassBalanceMode::Nx);
  EXPECT_EQ(phase->category(), 1);
  // The output flags follow the Nx representation: x is an input there, while mdot and w are
  // results.
  EXPECT_TRUE(phase->mdot.output());
  EXPECT_TRUE(phase->w[0].output());
  EXPECT_FALSE(phase->x[0].output());
}

TEST_F(MolarPhase, SettersWriteOnlyTheirMode) {
  auto phase = makePhase("vapor");
  // Equal masses of MW 2 and 18 as mole fractions: (1/2, 1/18) / (10/18).
  phase->setEquimass(MassBalanceMode::Nx);
  EXPECT_NEAR(phase->x[0].value(), 0.9, 1e-15);
  phase->setEquimolar(MassBalanceMode::Mw);
  // Equal moles weigh 2 and 18, so the light component has the mass fraction 2/20.
  EXPECT_NEAR(phase->w[0].value(), 0.1, 1e-15);
  phase->setEquimolar(MassBalanceMode::M);
  EXPECT_DOUBLE_EQ(phase->mdotcomps[1].value(), 18.0);
  // The second argument is the key component. It gets 1 - 0.1 and the other component receives the
  // impurity.
  phase->setImpure(MassBalanceMode::N, 1, 0.1);
  EXPECT_DOUBLE_EQ(phase->ndotcomps[1].value(), 0.9);
  EXPECT_DOUBLE_EQ(phase->ndotcomps[0].value(), 0.1);
  // The setter wrote only the component flows; mdot follows once the balance of the same mode has
  // run.
  phase->calculateX(MassBalanceMode::N);
  EXPECT_DOUBLE_EQ(phase->mdot.value(), 0.1 * 2 + 0.9 * 18);
  // Component 0 is left out of the equal split, so the single remaining component takes the whole.
  phase->setEquimolarNoKey(MassBalanceMode::Nx, 0);
  EXPECT_EQ(phase->x[0].value(), 0.0);
  EXPECT_EQ(phase->x[1].value(), 1.0);
}

TEST_F(MolarPhase, RejectsBadKeysAndModes) {
  auto phase = makePhase("vapor");
  // FAIL ends the test at once when nothing is thrown, so the later blocks run only if this call
  // raised an Error.
  try {
    phase->setPure(MassBalanceMode::Nx, 5);
    FAIL();
  } catch (const Error &e) {
    EXPECT_EQ(e.message(), "Error was thrown by function: Phase::MassMolar::setPure\n"
                           "Generic Run-Time error: Wrong component index = 5  NCOMPONENTS = 2\n");
  }
  try {
    phase->setImpure(MassBalanceMode::Mw, -1, 0.1);
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(e.message().find("Generic Run-Time error: -1\n"), std::string::npos);
  }
  try {
    phase->calculateX(static_cast<MassBalanceMode>(0));
    FAIL();
  } catch (const Error &e) {
    EXPECT_EQ(e.message(), "Error was thrown by function: Phase::MassMolar::calculateX\n"
                           "Smart enumerator error: Unrecognized massbalance: Null\n");
  }
  // Through a const reference the access to a flow cannot modify the phase, and a bad index
  // surfaces as std::out_of_range instead of an Error.
  const IdealPhase &readOnly = *phase;
  EXPECT_THROW(readOnly.flow(7), std::out_of_range);
  EXPECT_THROW(Phase::flowonly(static_cast<MassBalanceMode>(9)), ErrorSmartEnum);
  // The basis of the total flow decides the result, not the kind of fraction: Nw goes to N despite
  // its mass fractions, and Mx to M despite its mole fractions.
  EXPECT_EQ(Phase::flowonly(MassBalanceMode::Nw), MassBalanceMode::N);
  EXPECT_EQ(Phase::flowonly(MassBalanceMode::Mx), MassBalanceMode::M);
}

TEST_F(MolarPhase, PurityUsesATolerance) {
  auto phase = makePhase("vapor");
  struct Case {
    double x0, x1;
    bool pure;
  };
  // The pair 1, 1 shows that a fraction equal to 1 is not sufficient, and 0, 0 that an empty phase
  // does not count as pure.
  for (const Case &c : {Case{1 - 1e-15, 1e-15, true}, Case{0.999, 0.001, false},
                        Case{1, 1, false}, Case{0, 1, true}, Case{0, 0, false}}) {
    phase->x[0] = Value(c.x0);
    phase->x[1] = Value(c.x1);
    EXPECT_EQ(phase->isPure(), c.pure) << c.x0 << " " << c.x1;
  }
}

TEST_F(MolarPhase, AddingAndSubtractingMixesEnthalpy) {
  auto a = makePhase("liquid", "A");
  auto b = makePhase("liquid", "B");
  setComposition(*a, {1, 0}, 1.0);
  setComposition(*b, {0, 1}, 1.0);
  a->H = Value(1000.0, "J/kmol");
  b->H = Value(2000.0, "J/kmol");
  *a += *b;
  // Equal molar flows: H = (1000 + 2000) / 2; AMW = (2 + 18) / 2.
  EXPECT_DOUBLE_EQ(a->H.value(), 1500.0);
  EXPECT_DOUBLE_EQ(a->AMW.value(), 10.0);
  // The mass based enthalpy is updated with the sum: 1500 J/kmol over 10 kg/kmol.
  EXPECT_DOUBLE_EQ(a->h.value(), 150.0);
  EXPECT_DOUBLE_EQ(a->ndot.value(), 2.0);
  EXPECT_DOUBLE_EQ(a->x[1].value(), 0.5);
  // vdot follows the stored density (1000 kg/m3) in the completing balance.
  EXPECT_DOUBLE_EQ(a->vdot.value(), 20.0 / 1000.0);

  // Removing more than there is clips each component at zero and zeroes H.
  auto big = makePhase("liquid", "Big");
  // This phase holds 2 kmol/s of each component while a holds 1, so both differences would be -1
  // without the clipping.
  setComposition(*big, {0.5, 0.5}, 4.0);
  *a -= *big;
  EXPECT_EQ(a->ndotcomps[0].value(), 0.0);
  EXPECT_EQ(a->ndotcomps[0].uom(), Value(1.0, "kmol/s").uom());
  EXPECT_EQ(a->ndot.value(), 0.0);
  EXPECT_EQ(a->H.value(), 0.0);

  // Scaling by a dimensionless 2 doubles the flows only.
  setComposition(*a, {0.5, 0.5}, 1.0);
  *a *= Value(2.0);
  EXPECT_DOUBLE_EQ(a->ndot.value(), 2.0);
  EXPECT_DOUBLE_EQ(a->mdotcomps[1].value(), 18.0);
  // The flow is now 20 kg/s, divided by the density of 1000 kg/m3.
  EXPECT_DOUBLE_EQ(a->vdot.value(), 0.02);
  EXPECT_DOUBLE_EQ(a->x[1].value(), 0.5);
}

TEST_F(MolarPhase, CombinesComponentRangesOfTwoPhases) {
  auto a = makePhase("liquid", "A");
  auto b = makePhase("liquid", "B");
  setComposition(*a, {1, 0}, 1.0);
  setComposition(*b, {0.5, 0.5}, 2.0);
  // The end index is excluded: 2 equals the number of components, and only component 1 of b is
  // added. Its 1 kmol/s of Light stays out, otherwise the total would be 3.
  a->addComponents(*b, 1, 2);
  // a: 1 kmol/s of Light plus b's 1 kmol/s of Heavy.
  EXPECT_DOUBLE_EQ(a->ndot.value(), 2.0);
  EXPECT_DOUBLE_EQ(a->x[0].value(), 0.5);
  EXPECT_DOUBLE_EQ(a->mdot.value(), 20.0);
}

TEST_F(MolarPhase, NeedsComponents) {
  // The phase has to be built while the components still exist, since construction without them
  // throws as well. The list is emptied afterwards to reach the check inside each method.
  auto phase = makePhase("vapor");
  components.clear();
  using Call = std::function<void(IdealPhase &)>;
  // Each name is the function text expected in the error message, so it names the class that makes
  // the check, not the type of the phase being called.
  const std::vector<std::pair<const char *, Call>> calls = {
      {"Phase::MassMolar::calculateX", [](IdealPhase &p) { p.calculateX(MassBalanceMode::Nx); }},
      {"Phase::MassMolar::isPure", [](IdealPhase &p) { p.isPure(); }},
      {"Phase::Generic::calculate_rho",
       [](IdealPhase &p) { p.calculate_rho(Value(1e5, "Pa"), Value(300.0, "K")); }},
      {"Phase::Generic::mu", [](IdealPhase &p) { p.mu(Value(1e5, "Pa"), Value(300.0, "K")); }},
      {"Phase::Generic::fugacity", [](IdealPhase &p) { p.fugacity(0); }},
      {"Phase::Mass::setup", [](IdealPhase &p) { p.setup(); }},
  };
  for (const auto &[name, call] : calls) {
    try {
      call(*phase);
      // ADD_FAILURE records the failure without leaving the test, so the remaining calls are still
      // tried.
      ADD_FAILURE() << name;
    } catch (const Error &e) {
      EXPECT_EQ(e.message(), std::string("Error was thrown by function: ") + name +
                                 "\nGeneric Run-Time error: No components defined\n");
    }
  }
  try {
    makePhase("vapor");
    FAIL();
  } catch (const Error &e) {
    // Construction words its message differently, with a lower case "no", so only this fragment is
    // searched for.
    EXPECT_NE(e.message().find("no components defined"), std::string::npos);
  }
}

} // namespace
