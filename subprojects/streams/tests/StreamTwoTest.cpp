// The two-phase streams: construction and refusal of unusable embedded
// types, and one table of flash cases per flash class against values
// computed independently (StreamTwoReference.py, run once with
// /usr/bin/python3; the figures are copied below).

#include "StreamTwoTestSupport.h"

#include "velta/components/PureComponents.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace streamtwotest;
using Velta::Utility::FlashMode;
using Velta::Utility::PhaseIndex;

namespace {

int index(PhaseIndex p) { return static_cast<int>(p); }

// Flashes the stream in mode and requires a clean, converged calculation.
void flash(Stream &s, const char *mode) {
  s.flashoption = mode;
  s.go(SolutionMode::sequential);
  EXPECT_TRUE(s.errors.value().empty()) << (s.errors.value().empty() ? "" : s.errors.value().front());
  EXPECT_TRUE(s.converged());
}

// max over the components of |ln y_i + ln phiV_i - ln x_i - ln phiL_i| from
// the phases' own compositions at the stream's T and P.
template <class S> double fugacityMismatch(S &s) {
  std::vector<Quantity> &y = s.Vphase->fracs();
  std::vector<Quantity> &x = s.Lphase->fracs();
  auto &v = s.VphaseGeneric_->model();
  auto &l = s.LphaseGeneric_->model();
  const Value T = s.FlashBase::T, P = s.FlashBase::P;
  v.prepare(T, Vector(&y));
  l.prepare(T, Vector(&x));
  v.preparefugacity(P, T, Vector(&y), Vector(&y).sum());
  l.preparefugacity(P, T, Vector(&x), Vector(&x).sum());
  double worst = 0.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const double d = std::log(y[i].value()) + v.fugacity(i).value() - std::log(x[i].value()) -
                     l.fugacity(i).value();
    worst = std::max(worst, std::fabs(d));
  }
  return worst;
}

using StreamTwoBuild = StreamTwoFixture;

TEST_F(StreamTwoBuild, FourInstancesWithTheirPhasesNamesAndIndices) {
  useFluids({&pentane, &hexane});
  struct Case {
    const char *type, *vapor, *liquid;
    PhaseIndex vi, li;
    bool ideal;
  };
  for (const Case &c : {Case{"StreamVl", "PhaseIdeal<vapor>", "PhaseIdeal<liquid>",
                             PhaseIndex::vapor, PhaseIndex::liquid1, true},
                        Case{"StreamVlT", "PhaseIdeal<vapor>", "PhaseNrtl1", PhaseIndex::vapor,
                             PhaseIndex::liquid1, true},
                        Case{"StreamVlTx", "PhasePengRobinson<vapor>", "PhasePengRobinson<liquid>",
                             PhaseIndex::vapor, PhaseIndex::liquid1, false},
                        Case{"StreamLlTx", "PhaseIdeal<liquid>", "PhaseIdeal<liquid>",
                             PhaseIndex::liquid1, PhaseIndex::liquid2, false}}) {
    SCOPED_TRACE(c.type);
    auto s = makeTwo<Stream>(c.type, c.vapor, c.liquid);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type(), c.type);
    EXPECT_EQ(s->representation(), Stream::MassBalanceMode::Nx);
    EXPECT_EQ(s->ideal(), c.ideal);
    ASSERT_EQ(s->phases().size(), 2u);
    EXPECT_EQ(s->phases()[0]->tag(), "Vphase");
    EXPECT_EQ(s->phases()[1]->tag(), "Lphase");
    EXPECT_EQ(s->phases()[0]->phaseIndex(), index(c.vi));
    EXPECT_EQ(s->phases()[1]->phaseIndex(), index(c.li));
    EXPECT_EQ(s->S("embeddedTypePhase[0]"), c.vapor);
    EXPECT_EQ(s->S("embeddedTypePhase[1]"), c.liquid);
    const std::string flashName = std::string(c.type) == "StreamVl"     ? "FlashVl"
                                  : std::string(c.type) == "StreamVlT"  ? "FlashVlT"
                                  : std::string(c.type) == "StreamVlTx" ? "FlashVlTx"
                                                                        : "FlashLlTx";
    EXPECT_EQ(s->objectiveFunction()->name(), flashName + "/StreamTwo[Liquid:" + c.liquid +
                                                  ", Vapor:" + c.vapor + "]:" + s->fullTag());
    std::unique_ptr<Node> copy = s->clone();
    EXPECT_EQ(copy->type(), c.type);
    EXPECT_EQ(dynamic_cast<Object &>(*copy).S("embeddedTypePhase[1]"), c.liquid);
  }
}

TEST_F(StreamTwoBuild, RefusesEmbeddedTypesItCannotFlash) {
  useFluids({&pentane, &hexane});
  // A phase without property model (offered among the phase types) and a
  // second vapour phase are errors that name the type, not a crash.
  try {
    makeTwo<Stream>("StreamVlT", "PhaseSimple<vapor>", "PhaseIdeal<liquid>");
    FAIL() << "no error";
  } catch (const ErrorDynamicCast &error) {
    EXPECT_NE(std::string(error.message()).find("PhaseSimple<vapor>"), std::string::npos)
        << error.message();
  }
  try {
    makeTwo<Stream>("StreamVlTx", "PhaseIdeal<vapor>", "PhasePengRobinson<vapor>");
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_NE(std::string(error.message()).find("PhasePengRobinson<vapor>"), std::string::npos)
        << error.message();
  }
  // Blank types: the factory refuses the blank type name. Omitted ones take
  // the ideal phases that the listing shows.
  registerStreamTwoTypes();
  const Defaults blank = Defaults("S01", "d").setString("embeddedTypePhase[1]", " ");
  EXPECT_THROW(NodeFactory().create("StreamVl", blank, 0, nullptr, nullptr, nullptr), Error);
  auto bare = NodeFactory().create("StreamVl", Defaults("S01", "d"), 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(bare->child("Lphase").type(), "PhaseIdeal");
}

// StreamVl (K-values as the owner sets them) and StreamVlT (K = psat / P
// from the DIPPR-101 records) over ideal phases, n-pentane + n-hexane,
// z = (0.4, 0.6) at 101325 Pa. Reference: Raoult's law,
//   PT 328 K: K = (1.8206066300784591, 0.6346423268213657),
//             Rachford-Rice root alfa = 0.363651164744
//   bubble (sum z K = 1): 324.7391082268 K; dew (sum z / K = 1): 332.6336614566 K.
struct RaoultCase {
  const char *name;
  const char *type;
  const char *mode;
  double alfa; // set point in PA, expected in PT
  double T;    // given in PT, expected in PA
};

void PrintTo(const RaoultCase &c, std::ostream *os) { *os << c.name; }

class StreamTwoRaoult : public StreamTwoFixture, public testing::WithParamInterface<RaoultCase> {};

TEST_P(StreamTwoRaoult, MatchesTheHandCalculation) {
  const RaoultCase &c = GetParam();
  useFluids({&pentane, &hexane});
  const double K[2] = {1.8206066300784591, 0.6346423268213657};
  auto s = makeTwo<Stream>(c.type, "PhaseIdeal<vapor>", "PhaseIdeal<liquid>");
  FlashVl &f = dynamic_cast<FlashVl &>(*s);
  Phase::Mass &vapour = *s->phases()[0];
  Phase::Mass &liquid = *s->phases()[1];
  setFeed(*s, {0.4, 0.6}, std::string(c.mode) == "PT" ? c.T : 330.0, 101325.0);
  vapour.fraction = Value(c.alfa);
  if (std::string(c.type) == "StreamVl") {
    // The owner's K-values: fillkvl of FlashVl leaves them alone.
    f.kVL_[0] = Value(K[0]);
    f.kVL_[1] = Value(K[1]);
  }
  flash(*s, c.mode);
  EXPECT_NEAR(s->T.value(), c.T, 1e-6);
  // Within the solver's tolerances (1e-7 on the scaled unknowns).
  EXPECT_NEAR(f.alfa.value(), c.alfa, 1e-7);
  EXPECT_NEAR(vapour.fraction.value(), c.alfa, 1e-7);
  EXPECT_NEAR(liquid.fraction.value(), 1.0 - c.alfa, 1e-7);
  // y = K x at the solution temperature, on the phases.
  const double T = s->T.value();
  auto psat = [&](const Fluid &f) {
    return std::exp(f.c1 + f.c2 / T + f.c3 * std::log(T) + f.c4 * std::pow(T, f.c5));
  };
  const double Ks[2] = {psat(pentane) / 101325.0, psat(hexane) / 101325.0};
  double sumy = 0.0, sumx = 0.0;
  for (int i = 0; i < 2; ++i) {
    const double x = liquid.fracs()[static_cast<std::size_t>(i)].value();
    const double y = vapour.fracs()[static_cast<std::size_t>(i)].value();
    EXPECT_NEAR(y, Ks[i] * x, 1e-8) << i;
    sumx += x;
    sumy += y;
  }
  EXPECT_NEAR(sumx, 1.0, 1e-8);
  EXPECT_NEAR(sumy, 1.0, 1e-8);
}

INSTANTIATE_TEST_SUITE_P(
    Flash, StreamTwoRaoult,
    testing::Values(RaoultCase{"VlPT", "StreamVl", "PT", 0.363651164744, 328.0},
                    RaoultCase{"VlTPT", "StreamVlT", "PT", 0.363651164744, 328.0},
                    RaoultCase{"VlTBubble", "StreamVlT", "PA", 0.0, 324.7391082268},
                    RaoultCase{"VlTDew", "StreamVlT", "PA", 1.0, 332.6336614566}),
    [](const testing::TestParamInfo<RaoultCase> &info) { return info.param.name; });

// StreamVlTx: PT flashes after the ideal pre-solve. Reference values:
//   methane + n-butane, z = (0.5, 0.5), 300 K, 3 MPa, by successive
//   substitution on the cubic's fugacity coefficients (no interaction
//   parameters): PR alfa 0.479089104696, x0 0.156599835596, y0 0.873377071893;
//   SRK alfa 0.479762998785, x0 0.153633235019, y0 0.875587128624.
//   n-pentane + n-hexane, z = (0.4, 0.6), 101325 Pa, ideal vapour, modified
//   Raoult y P = x gamma psat: NRTL (alpha 0.3, b01 200 K, b10 100 K) at
//   322 K alfa 0.464019258204, x0 0.235772918979, y0 0.589695904108;
//   UNIFAC (CH3/CH2, combinatorial part only) at 328 K alfa 0.352211797676,
//   x0 0.311199818792, y0 0.563321359847.
struct TxCase {
  const char *name;
  const char *vapor, *liquid;
  bool gas; // methane + n-butane, else n-pentane + n-hexane
  double T, P, z0;
  double alfa, x0, y0;
};

void PrintTo(const TxCase &c, std::ostream *os) { *os << c.name; }

class StreamTwoVlTx : public StreamTwoFixture, public testing::WithParamInterface<TxCase> {};

TEST_P(StreamTwoVlTx, ConvergesToEqualFugacities) {
  const TxCase &c = GetParam();
  if (c.gas)
    useFluids({&methane, &butane});
  else
    useFluids({&pentane, &hexane});
  setNrtlBinary(0.3, 200.0, 100.0);
  setUnifacAlkanes();
  auto s = makeTwo<StreamVlTx>("StreamVlTx", c.vapor, c.liquid);
  setFeed(*s, {c.z0, 1.0 - c.z0}, c.T, c.P);
  flash(*s, "PT");
  EXPECT_FALSE(s->ideal()) << "the ideal pre-solve gives the flag back";
  // The equation-of-state pairs start from the equilibrium found by the
  // stability test and successive substitution, where Newton may have
  // nothing left to do: the count is the solve's, whatever it is.
  EXPECT_EQ(s->NITER_NLEFlash.value(), static_cast<int>(s->iterations()));
  // Equal fugacities to the solver's tolerances (1e-8 on the residuals,
  // 1e-7 on the scaled unknowns).
  EXPECT_LT(fugacityMismatch(*s), 1e-6);
  EXPECT_NEAR(s->alfa.value(), c.alfa, 1e-6);
  EXPECT_NEAR(s->Lphase->fracs()[0].value(), c.x0, 1e-6);
  EXPECT_NEAR(s->Vphase->fracs()[0].value(), c.y0, 1e-6);
  EXPECT_NEAR(s->kVL_[0].value(), c.y0 / c.x0, 1e-5 * c.y0 / c.x0);
}

INSTANTIATE_TEST_SUITE_P(
    Flash, StreamTwoVlTx,
    testing::Values(TxCase{"PengRobinson", "PhasePengRobinson<vapor>",
                           "PhasePengRobinson<liquid>", true, 300.0, 3e6, 0.5, 0.479089104696,
                           0.156599835596, 0.873377071893},
                    TxCase{"KwongRedlichSoave", "PhaseKwongRedlichSoave<vapor>",
                           "PhaseKwongRedlichSoave<liquid>", true, 300.0, 3e6, 0.5,
                           0.479762998785, 0.153633235019, 0.875587128624},
                    TxCase{"Nrtl", "PhaseIdeal<vapor>", "PhaseNrtl1", false, 322.0, 101325.0,
                           0.4, 0.464019258204, 0.235772918979, 0.589695904108},
                    TxCase{"Unifac", "PhaseIdeal<vapor>", "PhaseUnifac", false, 328.0, 101325.0,
                           0.4, 0.352211797676, 0.311199818792, 0.563321359847}),
    [](const testing::TestParamInfo<TxCase> &info) { return info.param.name; });

// A PT flash of an equation-of-state pair from its estimate finds the split
// by successive substitution in its equilibrium start, and Newton's method
// has at most a step left: the flash's count holds the substitutions. A
// second calculation from the solved state has no such start, and its count
// is Newton's alone.
TEST_F(StreamTwoFixture, CountOfAFlashHoldsItsEquilibriumStart) {
  useFluids({&methane, &butane});
  auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhasePengRobinson<vapor>",
                               "PhasePengRobinson<liquid>");
  setFeed(*s, {0.5, 0.5}, 300.0, 3e6);
  flash(*s, "PT");
  const auto newton = [&] { return static_cast<unsigned>(s->solver().iterations()); };
  EXPECT_GT(s->iterations(), newton() + 1);
  EXPECT_EQ(s->NITER_NLEFlash.value(), static_cast<int>(s->iterations()));
  s->go(SolutionMode::sequential);
  EXPECT_EQ(s->iterations(), newton());
  EXPECT_EQ(s->NITER_NLEFlash.value(), static_cast<int>(newton()));
}

TEST_F(StreamTwoBuild, FailedIdealPreSolveGivesTheFlagBack) {
  useFluids({&pentane, &hexane});
  // No NRTL parameters: the liquid model throws during the ideal solve.
  auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseNrtl1");
  setFeed(*s, {0.4, 0.6}, 322.0, 101325.0);
  s->setFlash(static_cast<int>(FlashMode::PT));
  EXPECT_THROW(s->precompute_isIdeal(), Error);
  EXPECT_FALSE(s->ideal());
}

// StreamLlTx over one NRTL liquid model (alpha 0.2, b01 1000 K, b10 700 K)
// at 300 K: the liquid-liquid equilibrium (equal activities, solved by
// scipy) has x0 = 0.990724588450 in the rich and 0.020966493430 in the lean
// liquid; an equimolar feed puts 0.493972165873 of it into the rich liquid.
// A feed of x0 = 0.01 lies outside the gap and stays one liquid (the
// K-values of the vanished side: see the test).
struct LlCase {
  const char *name;
  double z0;
  double rich;  // x0 of the rich liquid (Vphase, K0 > 1), or the feed
  double lean;  // x0 of the lean liquid (Lphase)
  double alfa;  // fraction of the rich liquid
};

void PrintTo(const LlCase &c, std::ostream *os) { *os << c.name; }

class StreamTwoLlTx : public StreamTwoFixture, public testing::WithParamInterface<LlCase> {};

TEST_P(StreamTwoLlTx, SplitsInsideTheGapOnly) {
  const LlCase &c = GetParam();
  useFluids({&pentane, &hexane});
  setNrtlBinary(0.2, 1000.0, 700.0);
  kllEstimates = {{0, 20.0}, {1, 0.05}};
  auto s = makeTwo<StreamLlTx>("StreamLlTx", "PhaseNrtl1", "PhaseNrtl1");
  setFeed(*s, {c.z0, 1.0 - c.z0}, 300.0, 101325.0);
  flash(*s, "PT");
  EXPECT_NEAR(s->Vphase->fraction.value(), c.alfa, 1e-6);
  EXPECT_NEAR(s->Lphase->fracs()[0].value(), c.lean, 1e-6);
  if (c.alfa > 0.0) {
    EXPECT_NEAR(s->Vphase->fracs()[0].value(), c.rich, 1e-6);
    EXPECT_LT(fugacityMismatch(*s), 1e-6);
  } else {
    // The rich side has vanished (sum K z < 1) and the remaining liquid is
    // the feed. With the vanished-phase correction the K-values solve
    //   ln K_i + ln gamma_i(y / sum y) - ln gamma_i(z) - ln(sum K z) z_i = 0
    // (scipy: K = (7.682337580477, 0.169370910711), sum K z =
    // 0.244500577409); without it K0 would be about 34.
    EXPECT_NEAR(s->kz()->value(), 0.244500577409, 1e-8);
    EXPECT_NEAR(s->kVL_[0].value(), 7.682337580477, 1e-6);
    EXPECT_NEAR(s->kVL_[1].value(), 0.169370910711, 1e-8);
    EXPECT_NEAR(s->Lphase->fraction.value(), 1.0, 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flash, StreamTwoLlTx,
    testing::Values(LlCase{"InsideTheGap", 0.5, 0.990724588450, 0.020966493430, 0.493972165873},
                    LlCase{"OutsideTheGap", 0.01, 0.0, 0.01, 0.0}),
    [](const testing::TestParamInfo<LlCase> &info) { return info.param.name; });

// Without K estimates the flash starts from identical liquids. Feeds outside
// the gap (the binodal above: 0.020966493430 and 0.990724588450) came out as
// two identical halves, alfa 0.5 (a decanter drew half of a single liquid as
// the second); they are one liquid, the feed, while a feed inside splits.
// Water/ethyl acetate in NRTL (alpha 0.3, b01 500 K, b10 100 K) at 1 atm
// has an azeotrope at x0 = 0.172895453789 and 349.459566 K (scipy on the
// model with the fluids' vapour pressures); feeds near it boil within
// 1e-6 K (x0 = 0.1729: bubble 349.4595661331 K, dew 349.4595661335 K; x0 =
// 0.173: 349.4595663642 and 349.4595665976 K). Just above the dew point
// Newton's method stopped on the flat residuals as "converged to a local
// minimum" with 0.008 % to 10 % liquid and K-values all above 1 or not,
// the enthalpy up to 31 MJ/kmol low; the states are vapour.
TEST_F(StreamTwoFixture, VapourJustAboveTheDewPointOfANearAzeotropicFeed) {
  useFluids({&water, &ethylAcetate});
  setNrtlBinary(0.3, 500.0, 100.0);
  const struct {
    double z0, T;
  } rows[] = {{0.1729, 349.465}, {0.1729, 349.47}, {0.173, 349.46}, {0.173, 349.465}};
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.z0 << " at " << row.T << " K");
    auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseNrtl1");
    setFeed(*s, {row.z0, 1.0 - row.z0}, row.T, 101325.0);
    flash(*s, "PT");
    EXPECT_NEAR(s->Vphase->fraction.value(), 1.0, 1e-6);
  }
}

// A split at vapour fraction exactly 0 (a bubble point) or 1 (a dew
// point), as a flowsheet's Newton iteration meets it with the fraction
// among its unknowns: the total enthalpy keeps its value, and its slope in
// alfa is the one inside [0, 1] (a one-sided difference of the same totals,
// 1e-7 in), vanished side included. n-pentane + n-hexane 0.4/0.6, ideal
// phases at 340 K, K = (2, 1/3) at the bubble point and (2, 0.75) at the
// dew point (sum K z = 1, sum z / K = 1). The phases' totals alone dropped
// the vanished side and gave the slope -hL (or hV).
TEST_F(StreamTwoFixture, EnthalpySlopeAtAVanishedSideIsTheSlopeInside) {
  useFluids({&pentane, &hexane});
  auto s = makeTwo<StreamVl>("StreamVl", "PhaseIdeal<vapor>", "PhaseIdeal<liquid>");
  setFeed(*s, {0.4, 0.6}, 340.0, 101325.0);
  s->FlashBase::T = Value(340.0, "K");
  s->FlashBase::P = Value(101325.0, "Pa");
  auto totalH = [&](double alfa, bool slope) {
    s->alfa = Value(alfa);
    if (slope)
      s->alfa.activeValue().setDerivative(0, 1.0);
    s->prepare_residuals();
    const Value &H = s->calculateTotalH();
    return std::pair{H.value(), slope ? H.activeValue().derivative(0) : 0.0};
  };
  const struct {
    double bound, heavyK;
  } bounds[] = {{0.0, 1.0 / 3.0}, {1.0, 0.75}};
  for (const auto &b : bounds) {
    SCOPED_TRACE(b.bound);
    s->kVL_[0] = Value(2.0);
    s->kVL_[1] = Value(b.heavyK);
    const double h = 1e-7, in = b.bound > 0.5 ? b.bound - h : b.bound + h;
    pushDerivativeContext(1);
    const auto [value, automatic] = totalH(b.bound, true);
    popDerivativeContext();
    const double plain = totalH(b.bound, false).first;
    EXPECT_EQ(value, plain);
    const double inside = (plain - totalH(in, false).first) / (b.bound - in);
    EXPECT_NEAR(automatic, inside, 1e-5 * std::fabs(inside));
  }
}

using StreamTwoLlStart = StreamTwoFixture;

TEST_F(StreamTwoLlStart, FeedOutsideTheGapIsOneLiquidWithoutKEstimates) {
  useFluids({&pentane, &hexane});
  setNrtlBinary(0.2, 1000.0, 700.0);
  const struct {
    double z0, alfa;
  } rows[] = {{0.01, 0.0}, {0.995, 0.0}, {0.9999, 0.0}, {1.0, 0.0}, {0.5, 0.493972165873}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.z0);
    auto s = makeTwo<StreamLlTx>("StreamLlTx", "PhaseNrtl1", "PhaseNrtl1");
    setFeed(*s, {row.z0, 1.0 - row.z0}, 300.0, 101325.0);
    flash(*s, "PT");
    EXPECT_NEAR(s->Vphase->fraction.value(), row.alfa, 1e-6);
    if (row.alfa == 0.0) {
      EXPECT_NEAR(s->Lphase->fracs()[0].value(), row.z0, 1e-12);
    }
  }
}

// Ethanol/water (0.3/0.7) with an NRTL liquid (alpha 0.3, b01 -20 K, b10
// 650 K) at 1 atm has its dew point at 364.4487 K. Fresh PT flashes of the
// vapour just above it ran out of iterations from the ideal K-values
// (364.6 to 365 K, and 368 K, while 366 K converged); successive
// substitution of the split now starts them again. Each is the vapour of
// the feed, and its enthalpy is linear in T there (an ideal gas of nearly
// constant heat capacity over 10 K).
TEST_F(StreamTwoBuild, ActivityVapourJustAboveItsDewPointFlashes) {
  static const Fluid ethanol{"ethanol", 46.069, 514.0, 6.137e6, 0.6436,
                             74.475, -7164.3, -7.327, 3.134e-6, 2, 159.05, 514};
  components.clear();
  components.add(dipprComponent(ethanol));
  components.add(new purecomps::water("H2O"));
  setNrtlBinary(0.3, -20.0, 650.0);
  std::vector<double> H;
  for (const double T : {364.7, 365.0, 368.0, 375.0}) {
    SCOPED_TRACE(T);
    auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseNrtl1");
    setFeed(*s, {0.3, 0.7}, T, 101325.0);
    flash(*s, "PT");
    EXPECT_NEAR(s->alfa.value(), 1.0, 1e-9);
    EXPECT_NEAR(s->Vphase->fracs()[0].value(), 0.3, 1e-9);
    H.push_back(dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H.value());
  }
  // The heat capacity of 368 to 375 K carries to 364.7 K within 0.3 %; a
  // wrong state (some liquid) would be off by a heat of vaporisation.
  const double slope = (H[3] - H[2]) / 7.0;
  EXPECT_NEAR(H[1] - H[0], 0.3 * slope, 3e-3 * 0.3 * std::fabs(slope));
  EXPECT_NEAR(H[2] - H[1], 3.0 * slope, 3e-3 * 3.0 * std::fabs(slope));
}

// Without K-value estimates (the kernel program sets none) the flash
// started from K = 1 and stopped on its trivial root: two identical
// liquids, 5 % off in enthalpy. The activity test of the feed now starts
// it from its second liquid: the same split as from the estimates, and for
// x0 = 0.3 the lever rule's (0.3 - 0.020966493430) / (0.990724588450 -
// 0.020966493430) = 0.287735166124 in the rich liquid.
TEST_F(StreamTwoBuild, LiquidLiquidWithoutEstimatesFindsTheSplit) {
  useFluids({&pentane, &hexane});
  setNrtlBinary(0.2, 1000.0, 700.0);
  kllEstimates.clear();
  for (const auto &[z0, alfa] : {std::pair{0.5, 0.493972165873}, std::pair{0.3, 0.287735166124}}) {
    SCOPED_TRACE(z0);
    auto s = makeTwo<StreamLlTx>("StreamLlTx", "PhaseNrtl1", "PhaseNrtl1");
    setFeed(*s, {z0, 1.0 - z0}, 300.0, 101325.0);
    flash(*s, "PT");
    EXPECT_NEAR(s->Vphase->fraction.value(), alfa, 1e-6);
    EXPECT_NEAR(s->Vphase->fracs()[0].value(), 0.990724588450, 1e-6);
    EXPECT_NEAR(s->Lphase->fracs()[0].value(), 0.020966493430, 1e-6);
  }
}

// The same NRTL liquid in a vapour-liquid stream at 1 atm: an equimolar
// feed lies in the gap, where the stream held one liquid, with a bubble
// point (PA at vapour fraction 0) of 291.73 K, 10 K below the
// heterogeneous one where the vapour meets both liquids (301.96 K, equal
// activities and modified Raoult by scipy). The liquid that would split is
// now an error naming the second liquid; outside the gap (x0 = 0.01, x0 =
// 0.995) the bubble point stands.
TEST_F(StreamTwoBuild, ActivityLiquidInItsMiscibilityGapIsNoState) {
  useFluids({&pentane, &hexane});
  setNrtlBinary(0.2, 1000.0, 700.0);
  for (const double z0 : {0.5, 0.01, 0.995}) {
    SCOPED_TRACE(z0);
    auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseNrtl1");
    setFeed(*s, {z0, 1.0 - z0}, 300.0, 101325.0);
    s->Vphase->fraction = Value(0.0);
    s->flashoption = "PA";
    s->go(SolutionMode::sequential);
    const std::vector<std::string> &errors = s->errors.value();
    const bool split = std::find(errors.begin(), errors.end(),
                                 "the feed splits into two liquids, which a vapour-liquid stream "
                                 "does not hold") != errors.end();
    EXPECT_EQ(split, z0 == 0.5) << (errors.empty() ? "" : errors.front());
    if (z0 != 0.5) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }
  }
}

// Dew points (PA at vapour fraction 1) and PT flashes below them of
// partly miscible binaries in UNIFAC at 1 atm. Newton's method from the
// ideal K-values ended at dew points 3 to 56 K low with a liquid inside the
// gap (n-hexane/water 0.5: 320.08 K against 354.82 K), or failed, and a PT
// flash below the dew point came out one vapour. Reference: an independent
// UNIFAC from the kernel's group tables with the same DIPPR-101 vapour
// pressures, modified Raoult's law (scipy): the dew point is the highest T
// where the minimum over the liquid x of the tangent-plane distance against
// the vapour is 0 (grid of 2000 points, then bounded minimisation and
// brentq to 1e-10 K); the PT splits solve sum(x K(x)) = 1 on the
// water-rich branch. No dew point lies in a three-phase region (n-hexane/
// water meets both liquids at 334.562 K, ethyl acetate/water at 344.042 K).
TEST_F(StreamTwoBuild, ActivityDewPointsOfPartlyMiscibleBinaries) {
  using Subgroups = Phase::Activity::ParametersUnifac::Subgroups;
  const Subgroups hexaneGroups{{1, 2}, {2, 4}}, waterGroups{{16, 1}},
      ethylAcetateGroups{{1, 1}, {2, 1}, {21, 1}};
  const struct {
    const Fluid *first;
    Subgroups groups;
    double z0, T, x0; // the dew point and its liquid's first fraction
  } dews[] = {{&hexane, hexaneGroups, 0.2, 367.028292, 2.01334e-05},
              {&hexane, hexaneGroups, 0.5, 354.822306, 6.2516e-05},
              {&hexane, hexaneGroups, 0.9, 338.562924, 0.999347},
              {&ethylAcetate, ethylAcetateGroups, 0.3, 363.550416, 0.0034409},
              {&ethylAcetate, ethylAcetateGroups, 0.5, 355.002504, 0.0078748}};
  auto &groups = Phase::Activity::ParametersUnifac::componentSubgroups();
  for (const auto &d : dews) {
    SCOPED_TRACE(testing::Message() << d.first->name << " " << d.z0);
    useFluids({d.first, &water});
    groups[0] = d.groups;
    groups[1] = waterGroups;
    auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseUnifac");
    setFeed(*s, {d.z0, 1.0 - d.z0}, 298.15, 101325.0);
    s->Vphase->fraction = Value(1.0);
    flash(*s, "PA");
    EXPECT_NEAR(s->T.value(), d.T, 1e-4);
    EXPECT_NEAR(s->x[0].value(), d.x0, 1e-3 * d.x0);
  }
  // Below the dew point of n-hexane/water a vapour and a water-rich liquid.
  useFluids({&hexane, &water});
  groups[0] = hexaneGroups;
  groups[1] = waterGroups;
  const struct {
    double z0, T, alfa, x0, y0;
  } splits[] = {{0.5, 350.0, 0.848841186, 8.069203442e-05, 0.5890239669},
                {0.2, 360.0, 0.5168032117, 4.402424149e-05, 0.3869533376}};
  for (const auto &c : splits) {
    SCOPED_TRACE(testing::Message() << c.z0 << " at " << c.T << " K");
    auto s = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseUnifac");
    setFeed(*s, {c.z0, 1.0 - c.z0}, c.T, 101325.0);
    flash(*s, "PT");
    EXPECT_NEAR(s->alfa.value(), c.alfa, 1e-8);
    EXPECT_NEAR(s->x[0].value(), c.x0, 1e-6 * c.x0);
    EXPECT_NEAR(s->y[0].value(), c.y0, 1e-8);
  }
}

// PH flashes with a UNIFAC liquid return to the PT state whose enthalpy
// they are given, from 300 K and from 20 K above. Newton's method from the
// estimate failed on a third of such states, of ideal binaries too
// (n-pentane/n-hexane 0.5 at 329.606 K, benzene/toluene 0.2 at 379.337 K)
// and of partly miscible ones (n-hexane/water 0.6 at 346.346 K, below its
// dew point: vapour and a water-rich liquid).
TEST_F(StreamTwoBuild, ActivityPhFlashesReturnToTheirPtStates) {
  using Subgroups = Phase::Activity::ParametersUnifac::Subgroups;
  const struct {
    const Fluid *first, *second;
    Subgroups firstGroups, secondGroups;
    double z0, T;
  } cases[] = {{&pentane, &hexane, {{1, 2}, {2, 3}}, {{1, 2}, {2, 4}}, 0.5, 329.606},
               {&benzene, &toluene, {{9, 6}}, {{9, 5}, {11, 1}}, 0.2, 379.337},
               {&hexane, &water, {{1, 2}, {2, 4}}, {{16, 1}}, 0.6, 346.346}};
  auto &groups = Phase::Activity::ParametersUnifac::componentSubgroups();
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.first->name << "/" << c.second->name << " at " << c.T);
    useFluids({c.first, c.second});
    groups[0] = c.firstGroups;
    groups[1] = c.secondGroups;
    auto pt = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseUnifac");
    setFeed(*pt, {c.z0, 1.0 - c.z0}, c.T, 101325.0);
    flash(*pt, "PT");
    EXPECT_GT(pt->alfa.value(), 0.5);
    EXPECT_LT(pt->alfa.value(), 1.0);
    for (const double T0 : {300.0, c.T + 20.0}) {
      auto ph = makeTwo<StreamVlTx>("StreamVlTx", "PhaseIdeal<vapor>", "PhaseUnifac");
      setFeed(*ph, {c.z0, 1.0 - c.z0}, T0, 101325.0);
      dynamic_cast<Phase::MassMolarProperties &>(*ph->Tphase).H =
          dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase).H;
      flash(*ph, "PH");
      EXPECT_NEAR(ph->T.value(), c.T, 1e-5) << "from " << T0;
      EXPECT_NEAR(ph->alfa.value(), pt->alfa.value(), 1e-8) << "from " << T0;
    }
  }
}

TEST_F(StreamTwoBuild, LiquidLiquidRefusesEveryModeButPtAndKeepsTheStoredMode) {
  useFluids({&pentane, &hexane});
  auto s = makeTwo<StreamLlTx>("StreamLlTx", "PhaseIdeal<liquid>", "PhaseIdeal<liquid>");
  for (FlashMode m : {FlashMode::PA, FlashMode::PH, FlashMode::RH, FlashMode::RT, FlashMode::PS,
                      FlashMode::SA}) {
    try {
      s->setFlash(static_cast<int>(m));
      FAIL() << "accepted " << Velta::Utility::flashModeName(static_cast<int>(m));
    } catch (const ErrorSmartEnum &error) {
      const std::string text = error.message();
      EXPECT_NE(text.find("FlashLlTx::setFlash_"), std::string::npos) << text;
      EXPECT_NE(text.find("Flash mode"), std::string::npos) << text;
      EXPECT_NE(text.find("StreamTwo<class FlashLlTx>::setFlash"), std::string::npos) << text;
    }
    EXPECT_EQ(s->flashoption.value(), "PT");
    EXPECT_EQ(s->mode, static_cast<int>(FlashMode::PT));
  }
  EXPECT_THROW(s->setFlash(9), ErrorSmartEnum);
  EXPECT_EQ(s->flashoption.value(), "PT");
  s->setFlash(static_cast<int>(FlashMode::PT));
  EXPECT_EQ(s->flashoption.value(), "PT");
}

} // namespace
