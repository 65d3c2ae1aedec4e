// The vapour-liquid streams with an inert solid phase: the fluid splits as
// a two-phase stream of the fluid alone would (the KRS case also against
// the independent reference of StreamTwoReference.py: methane + n-butane
// at 300 K and 30 bar, alfa 0.479762998785), the fractions sum to 1 over
// the three phases, PA returns to the PT state, and the fluid-basis alfa
// restored from stored whole-stream fractions.

#include "StreamMoreTypesSupport.h"

#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/SharedEnumerations.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace streammoretest;
using Velta::Utility::FlashMode;
using Velta::Utility::PhaseIndex;

namespace {

template <class S> std::unique_ptr<S> makeByName(const std::string &type, const char *tag) {
  return makeNamed<S>(type, Defaults(tag, "test stream"));
}

// The fluids of a case and, last, an inert solid.
void useFluidsAndSolid(const Fluid &a, const Fluid &b) {
  useFluids({&a, &b});
  components.add(new SolidComponent("catalyst", PureData(), 3000.0, 1e8, 0.0));
}

void flashAs(Stream &s, FlashMode mode) {
  s.flashoption = Velta::Utility::flashModeName(static_cast<int>(mode));
  s.go(SolutionMode::sequential);
  ASSERT_TRUE(s.errors.value().empty()) << s.errors.value().front();
}

struct SolidCase {
  const char *name;
  const char *alias, *twoPhase, *vapor, *liquid;
  bool gas;
  double T, P, alfa; // alfa of the fluid alone, < 0 when taken from the reference stream
};

void PrintTo(const SolidCase &c, std::ostream *os) { *os << c.name; }

class StreamTwoSolidFlash : public StreamTwoFixture,
                            public testing::WithParamInterface<SolidCase> {};

template <class S, class R> void checkAgainstFluidAlone(const SolidCase &c) {
  if (c.gas)
    useFluidsAndSolid(methane, butane);
  else
    useFluidsAndSolid(pentane, hexane);
  auto reference = makeTwo<R>(c.twoPhase, c.vapor, c.liquid, "R");
  setFeed(*reference, {0.5, 0.5, 0.0}, c.T, c.P);
  flashAs(*reference, FlashMode::PT);
  const double alfa = c.alfa > 0.0 ? c.alfa : reference->alfa.value();
  EXPECT_NEAR(reference->alfa.value(), alfa, 1e-6);

  auto s = makeByName<S>(c.alias, "S");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->type(), S::typeName()) << "an alias is its base type";
  EXPECT_EQ(s->embeddedTypePhase[1].value(), c.liquid);
  setFeed(*s, {0.25, 0.25, 0.5}, c.T, c.P);
  flashAs(*s, FlashMode::PT);
  const double V = s->Vphase->fraction.value(), L = s->Lphase->fraction.value(),
               S_ = s->Sphase->fraction.value();
  EXPECT_NEAR(V + L + S_, 1.0, 1e-14);
  EXPECT_NEAR(S_, 0.5, 1e-15);
  EXPECT_NEAR(s->alfa.value(), alfa, 1e-6);
  EXPECT_NEAR(V, 0.5 * alfa, 1e-6);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(s->Vphase->fracs()[i].value(), reference->Vphase->fracs()[i].value(), 1e-6);
    EXPECT_NEAR(s->Lphase->fracs()[i].value(), reference->Lphase->fracs()[i].value(), 1e-6);
  }
  EXPECT_EQ(s->Sphase->fracs()[2].value(), 1.0);
  EXPECT_EQ(s->Vphase->fracs()[2].value(), 0.0);

  // PA at the PT state's whole-stream vapour fraction returns to its T.
  auto pa = makeByName<S>(c.alias, "PA");
  setFeed(*pa, {0.25, 0.25, 0.5}, c.T - 5.0, c.P);
  pa->Vphase->fraction = V;
  pa->Lphase->fraction = L;
  pa->Sphase->fraction = S_;
  flashAs(*pa, FlashMode::PA);
  EXPECT_NEAR(pa->T.value(), c.T, 1e-4);
  EXPECT_NEAR(pa->Vphase->fraction.value(), V, 1e-15) << "PA keeps the set point";
  EXPECT_NEAR(pa->Vphase->fraction.value() + pa->Lphase->fraction.value() +
                  pa->Sphase->fraction.value(),
              1.0, 1e-9);
}

TEST_P(StreamTwoSolidFlash, FluidSplitsAsTheTwoPhaseStreamOfTheFluidAlone) {
  const SolidCase &c = GetParam();
  if (std::string(c.twoPhase) == "StreamVlT")
    checkAgainstFluidAlone<StreamSolidVlT, StreamVlT>(c);
  else
    checkAgainstFluidAlone<StreamSolidVlTx, StreamVlTx>(c);
}

INSTANTIATE_TEST_SUITE_P(
    Flash, StreamTwoSolidFlash,
    testing::Values(SolidCase{"Ideal", "StreamIdealLiquidSolidVapor", "StreamVlT",
                              "PhaseIdeal<vapor>", "PhaseIdeal<liquid>", false, 322.0, 101325.0,
                              -1.0},
                    SolidCase{"KwongRedlichSoave", "StreamKwongRedlichSoaveLiquidSolidVapor",
                              "StreamVlTx", "PhaseKwongRedlichSoave<vapor>",
                              "PhaseKwongRedlichSoave<liquid>", true, 300.0, 3e6,
                              0.479762998785}),
    [](const testing::TestParamInfo<SolidCase> &info) { return info.param.name; });

// A feed without solids is the fluid of the vapour-liquid stream of the
// same phases, and splits as that stream does: SRK water, hydrogen,
// Chemical1 and Chemical2 (a solid in the list, absent from the feed), PT
// from a new stream and PH back from 25 K above. Newton's method from the
// ideal pre-solve ended at splits of higher Gibbs energy (G/RT -2.9003
// against -2.9683 at 250 K, alfa 0.43146, whose liquid would still split;
// -1.8707 against -1.8947 at 390 K and 50 bar), and failed on the two
// vapours. Rows from CubicFlashStabilityReference.py: the split of lower
// G/RT, whose liquid would still split (three phases, which the stream
// does not hold: the warning names the second liquid), and the vapours,
// where no liquid trial lowers the feed (largest sum Y 0 and 0.057); the
// last row from its flash of water and Chemical1 (5/7, 2/7) at 350 K and
// 1 bar (G/RT -0.8611, no second liquid).
struct FluidAloneRow {
  std::array<double, 4> z; // H2O, H2, Chemical1, Chemical2
  double T, P;
  double alfa;
  std::array<double, 4> x, y;
  const char *warning; // nullptr for none
};

// clang-format off
const FluidAloneRow fluidAloneRows[] = {
    {{0.3, 0.1, 0.3, 0.3}, 250.0, 1e5, 0.700200630791504,
     {0.999367683246442, 1.70546782806856e-09, 0.000557636450045436, 7.46785980448736e-05},
     {0.000557267357671404, 0.142816208799558, 0.428209869798459, 0.428416654044312},
     "the liquid is unstable: the model predicts a second liquid phase (H2O 0.005967, H2 4.117e-06, Chemical1 0.9872, Chemical2 0.006816), which a vapour-liquid stream does not hold"},
    {{0.3, 0.1, 0.3, 0.3}, 390.0, 50e5, 0.731984160439695,
     {0.979788461448971, 3.882318002761e-05, 0.0136362011948578, 0.00653651417614381},
     {0.0510956041600525, 0.136600762935564, 0.404852042030985, 0.407451590873399},
     "the liquid is unstable: the model predicts a second liquid phase (H2O 0.1878, H2 0.004133, Chemical1 0.6864, Chemical2 0.1216), which a vapour-liquid stream does not hold"},
    {{0.0, 0.0, 0.6, 0.4}, 420.0, 0.5e5, 1.0, {}, {0.0, 0.0, 0.6, 0.4}, nullptr},
    {{0.5, 0.0, 0.5, 0.0}, 450.0, 1e5, 1.0, {}, {0.5, 0.0, 0.5, 0.0}, nullptr},
    {{5.0 / 7.0, 0.0, 2.0 / 7.0, 0.0}, 350.0, 1e5, 0.449135251139544,
     {0.999487999758875, 0.0, 0.000512000241125387, 0.0},
     {0.364484880432243, 0.0, 0.635515119567757, 0.0}, nullptr},
};
// clang-format on

// Every row with the share solid of the feed a solid: PT from a new
// stream, PH back from 25 K above; the fluid splits as the row says.
void checkFluidRows(double solid) {
  useFluids({&kernelFluids[0], &kernelFluids[1], &kernelFluids[2], &kernelFluids[3]});
  components.add(new SolidComponent("catalyst", PureData(), 3000.0, 1e8, 0.0));
  const double fluid = 1.0 - solid;
  for (const FluidAloneRow &r : fluidAloneRows) {
    for (const FlashMode mode : {FlashMode::PT, FlashMode::PH}) {
      SCOPED_TRACE(testing::Message() << "T " << r.T << ", P " << r.P << ", "
                                      << Velta::Utility::flashModeName(static_cast<int>(mode)));
      auto s = makeByName<StreamSolidVlTx>("StreamKwongRedlichSoaveLiquidSolidVapor", "S");
      const std::vector<double> z = {fluid * r.z[0], fluid * r.z[1], fluid * r.z[2],
                                     fluid * r.z[3], solid};
      if (mode == FlashMode::PT) {
        setFeed(*s, z, r.T, r.P);
      } else {
        auto pt = makeByName<StreamSolidVlTx>("StreamKwongRedlichSoaveLiquidSolidVapor", "PT");
        setFeed(*pt, z, r.T, r.P);
        flashAs(*pt, FlashMode::PT);
        setFeed(*s, z, r.T + 25.0, r.P);
        dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H =
            dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase).H;
      }
      flashAs(*s, mode);
      EXPECT_NEAR(s->T.value(), r.T, 1e-6);
      EXPECT_NEAR(s->Vphase->fraction.value(), fluid * r.alfa, 1e-8);
      EXPECT_NEAR(s->Sphase->fraction.value(), solid, 1e-15);
      for (std::size_t i = 0; i < 4; ++i) {
        if (r.alfa < 1.0) {
          EXPECT_NEAR(s->Lphase->fracs()[i].value(), r.x[i], 1e-8) << "x[" << i << "]";
        }
        EXPECT_NEAR(s->Vphase->fracs()[i].value(), r.y[i], 1e-8) << "y[" << i << "]";
      }
      if (r.warning == nullptr) {
        EXPECT_TRUE(s->warnings.value().empty()) << s->warnings.value().front();
      } else {
        ASSERT_EQ(s->warnings.value().size(), 1u);
        EXPECT_EQ(s->warnings.value().front(), r.warning);
      }
    }
  }
}

class StreamTwoSolidFluidAlone : public StreamTwoFixture {};

TEST_F(StreamTwoSolidFluidAlone, SplitsAsTheVapourLiquidStream) { checkFluidRows(0.0); }

// Beside a solid the fluid splits the same: the stream's Newton's method
// from the ideal pre-solve alone stopped at "exceeded maximum iterations
// limit" on every two-phase row (water and Chemical1 with 12.5 % silica at
// 350 K and 1 bar among them, where a flash degasser of this stream type
// then held alfa 0.873 for the fluid's 0.449 with no error of its own).
TEST_F(StreamTwoSolidFluidAlone, WithASolidSplitsAsTheVapourLiquidStream) {
  checkFluidRows(0.25);
}

class StreamTwoSolidState : public StreamTwoFixture {
protected:
  void SetUp() override {
    StreamTwoFixture::SetUp();
    useFluidsAndSolid(pentane, hexane);
  }
};

TEST_F(StreamTwoSolidState, RestoredFractionsGiveTheFluidAlfa) {
  const struct {
    double V, L, S, alfa, fluid;
  } rows[] = {{0.3, 0.5, 0.2, 0.375, 0.8},
              {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0, 0.5, 2.0 / 3.0},
              {0.0, 0.0, 1.0, 0.5, 0.0},
              {0.0, 0.7, 0.3, 0.0, 0.7},
              // Fractions that do not add up: no fluid side, no NaN.
              {0.0, 0.0, 0.5, 0.5, 0.5}};
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << r.V << " " << r.L << " " << r.S);
    auto s = makeByName<StreamSolidVlT>("StreamIdealLiquidSolidVapor", "S");
    s->Vphase->fraction = r.V;
    s->Lphase->fraction = r.L;
    s->Sphase->fraction = r.S;
    s->initializeNonPersistentsCommon();
    EXPECT_NEAR(s->alfa.value(), r.alfa, 1e-15);
    EXPECT_NEAR(s->fluidFraction_.value(), r.fluid, 1e-15);
    EXPECT_NEAR(s->vaporFraction_.value(), r.alfa * r.fluid, 1e-15);
    EXPECT_NEAR(s->liquidFraction_.value(), (1.0 - r.alfa) * r.fluid, 1e-15);
  }
}

TEST_F(StreamTwoSolidState, PaEstimateTakesTheFluidBasis) {
  const struct {
    double V, L, S, alfa;
  } rows[] = {{0.0, 0.8, 0.2, 0.0}, {0.2, 0.6, 0.2, 0.25}, {0.2, 0.0, 1.0, 0.5}};
  for (const auto &r : rows) {
    auto s = makeByName<StreamSolidVlT>("StreamIdealLiquidSolidVapor", "S");
    setFeed(*s, {0.4, 0.4, 0.2}, 322.0, 101325.0);
    s->Vphase->fraction = r.V;
    s->Lphase->fraction = r.L;
    s->Sphase->fraction = r.S;
    s->setFlash(static_cast<int>(FlashMode::PA));
    s->estimateEquilibrium(s->P, s->T);
    EXPECT_NEAR(s->alfa.value(), r.alfa, 1e-15) << r.V << " " << r.L;
  }
}

TEST_F(StreamTwoSolidState, PhasesByIndex) {
  auto s = makeByName<StreamSolidVlTx>("StreamKwongRedlichSoaveLiquidSolidVapor", "S");
  EXPECT_EQ(s->Vphase->phaseIndex(), static_cast<int>(PhaseIndex::vapor));
  EXPECT_EQ(s->Lphase->phaseIndex(), static_cast<int>(PhaseIndex::liquid1));
  EXPECT_EQ(s->Sphase->phaseIndex(), static_cast<int>(PhaseIndex::solid1));
  s->Sphase->fraction = 0.25;
  EXPECT_EQ(s->Fraction(static_cast<int>(PhaseIndex::solid1), false).value(), 0.25);
  EXPECT_EQ(s->Fraction(static_cast<int>(PhaseIndex::liquid2), true).value(), 0.0);
  EXPECT_EQ(&s->X(static_cast<int>(PhaseIndex::solid1))[0], &s->Sphase->fracs()[0]);
  EXPECT_THROW(s->X(static_cast<int>(PhaseIndex::liquid2)), ErrorBrowsing);
  // One residual per component after the Rachford-Rice one; a solid's
  // is its K-value.
  std::vector<Value> residuals(s->size());
  setFeed(*s, {0.25, 0.25, 0.5}, 300.0, 3e6);
  s->setFlash(static_cast<int>(FlashMode::PT));
  s->estimate(s->P, s->T);
  s->prepare_residuals();
  EXPECT_EQ(s->calculateResidualsEquilibrium(residuals, 0), 4);
  EXPECT_EQ(residuals[3].value(), s->kVL_[2].value());
}

TEST_F(StreamTwoSolidState, NoFluidLeavesAlfaAlone) {
  auto s = makeByName<StreamSolidVlT>("StreamIdealLiquidSolidVapor", "S");
  std::vector<Value> residuals(s->size());
  setFeed(*s, {0.0, 0.0, 1.0}, 322.0, 101325.0);
  s->setFlash(static_cast<int>(FlashMode::PT));
  s->FlashBase::T = s->T;
  s->FlashBase::P = s->P;
  s->prepare_residuals();
  EXPECT_EQ(s->fluidFraction_.value(), 0.0);
  EXPECT_EQ(s->Sphase->fraction.value(), 1.0);
  EXPECT_EQ(s->vaporFraction_.value(), 0.0);
  EXPECT_EQ(s->calculateResidualsEquilibrium(residuals, 0), 1);
  EXPECT_EQ(residuals[0].value(), 0.0);
}

} // namespace

// Solids alone in a cubic stream: its empty vapour and liquid keep a
// composition for their equations of state, and it flashes as the ideal
// one does. Every flash of it stopped on "error when evaluating the
// residuals" (its fugacities and densities NaN at zero fractions), and so
// did the condensate of a flash degasser whose fluid had all boiled off.
TEST_F(StreamTwoSolidState, SolidsAloneFlashInACubicStream) {
  for (const FlashMode mode : {FlashMode::PT, FlashMode::PH}) {
    auto ideal = makeByName<StreamSolidVlT>("StreamIdealLiquidSolidVapor", "I");
    setFeed(*ideal, {0.0, 0.0, 1.0}, 380.0, 1e5);
    flashAs(*ideal, FlashMode::PT);
    auto s = makeByName<StreamSolidVlTx>("StreamKwongRedlichSoaveLiquidSolidVapor", "S");
    setFeed(*s, {0.0, 0.0, 1.0}, mode == FlashMode::PT ? 380.0 : 400.0, 1e5);
    if (mode == FlashMode::PH)
      dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H =
          dynamic_cast<Phase::MassMolarProperties &>(*ideal->Tphase).H;
    flashAs(*s, mode);
    EXPECT_NEAR(s->T.value(), 380.0, 1e-6);
    EXPECT_EQ(s->Sphase->fraction.value(), 1.0);
    EXPECT_EQ(s->Vphase->fraction.value(), 0.0);
    EXPECT_EQ(s->Lphase->fraction.value(), 0.0);
    EXPECT_NEAR(dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).h.value(),
                dynamic_cast<Phase::MassMolarProperties &>(*ideal->Tphase).h.value(), 1e-6);
  }
}
