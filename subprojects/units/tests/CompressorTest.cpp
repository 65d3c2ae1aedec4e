// The isentropic compressor and expander against the ideal-gas formula,
// the pressure options, and a Peng-Robinson gas against its own PS flash.

#include "UnitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace unittest;
using Velta::Utility::FlashMode;

namespace {

std::unique_ptr<Compressor> connect(Stream &in, Stream &out) {
  auto c = makeUnit<Compressor>("Compressor");
  std::string port = "in";
  c->attach(&in, port);
  port = "out";
  c->attach(&out, port);
  return c;
}

// Air as an ideal gas with constant cp = 3.5 R (R = 8314.4 J/(kmol*K)),
// 1 kmol/s. Hand calculation (python3):
//   T2s = 300 K * 10^(R/cp) = 300 * 10^(1/3.5) = 579.2093186649751 K
//   Wfis = cp (T2s - 300 K) = 8125102.85687824 W
//   with theta = 0.8: Wf = Wfis / 0.8, T2 = 300 + (T2s - 300) / 0.8 = 649.0116483312188 K
class IdealAir : public ComponentsFixture {
protected:
  void SetUp() override {
    PureData air;
    air.mw = 28.96;
    air.cpv = cp;
    use({{"Air", air}});
  }
  std::unique_ptr<Stream> air(const std::string &tag, double T, double P) {
    auto s = makeStreamOne("PhaseIdeal<vapor>", tag);
    setFeed(*s, {1.0}, T, P, 1.0);
    s->go(SolutionMode::sequential);
    return s;
  }
  static constexpr double cp = 3.5 * 8314.4;
  static constexpr double T2s = 579.2093186649751;
  static constexpr double Wis = 8125102.85687824;
};

TEST_F(IdealAir, CompressionFromOneToTenBarFollowsTheIsentropicFormula) {
  auto in = air("IN", 300.0, 1e5);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "OUT");
  auto c = connect(*in, *out);
  c->P = Value(1e6, "Pa");
  c->theta = Value(0.8);
  c->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(c->errors.value().empty()) << c->errors.value().front();
  EXPECT_NEAR(c->Tis.value(), T2s, 1e-4);
  EXPECT_NEAR(c->Wfis.value() / Wis, 1.0, 1e-7);
  EXPECT_NEAR(c->Wf.value(), c->Wfis.value() / 0.8, 1e-6);
  EXPECT_NEAR(c->Wm.value(), c->Wf.value() / 0.9, 1e-6);
  EXPECT_NEAR(c->We.value(), c->Wm.value() / 0.9, 1e-6);
  EXPECT_NEAR(c->duty.value(), -c->Wf.value(), 1e-6);
  EXPECT_NEAR(c->T.value(), 649.0116483312188, 1e-4);
  EXPECT_NEAR(out->T.value(), c->T.value(), 0.0);
  EXPECT_DOUBLE_EQ(out->P.value(), 1e6);
  EXPECT_DOUBLE_EQ(c->deltaP.value(), -9e5);
  EXPECT_DOUBLE_EQ(c->cr.value(), 10.0);
  EXPECT_NEAR(c->i.value(), c->We.value() / (380.0 * 0.9 * std::sqrt(3.0)), 1e-6);
  EXPECT_DOUBLE_EQ(c->alfa.value(), 1.0);
  // The entropy produced by the losses: cp ln(T2 / T2s) per kmol.
  EXPECT_NEAR(c->deltas.value(), -cp * std::log(649.0116483312188 / T2s), 1e-2);
  c->checkBalance();
  EXPECT_NEAR(c->cduty.value() / c->duty.value(), 1.0, 1e-8);
  EXPECT_TRUE(c->warnings.value().empty());
  EXPECT_EQ(c->nCalculations.value(), 1);
  EXPECT_EQ(c->locationFromPort("out1"), 1);
  EXPECT_EQ(c->locationFromPort("in1"), 0);
  // A second set-up registers the two flash systems only once.
  const unsigned size = c->size();
  c->setup_of();
  EXPECT_EQ(c->size(), size);
  EXPECT_EQ(size, out->objectiveFunction()->size() + c->isentropic()->objectiveFunction()->size());
}

TEST_F(IdealAir, ExpanderMultipliesByTheEfficiencies) {
  auto in = air("IN", T2s, 1e6);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "OUT");
  auto c = connect(*in, *out);
  c->P = Value(1e5, "Pa");
  c->theta = Value(0.8);
  c->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(c->errors.value().empty()) << c->errors.value().front();
  EXPECT_NEAR(c->Tis.value(), 300.0, 1e-4);
  EXPECT_NEAR(c->Wfis.value() / -Wis, 1.0, 1e-7);
  EXPECT_NEAR(c->Wf.value(), 0.8 * c->Wfis.value(), 1e-6);
  EXPECT_NEAR(c->Wm.value(), 0.9 * c->Wf.value(), 1e-6);
  EXPECT_NEAR(c->We.value(), 0.9 * c->Wm.value(), 1e-6);
  EXPECT_GT(c->duty.value(), 0.0);
  EXPECT_NEAR(out->T.value(), T2s - 0.8 * (T2s - 300.0), 1e-4);
}

TEST_F(IdealAir, PressureDropOptionClipsAndUnknownOptionsStop) {
  auto in = air("IN", 300.0, 1e6);
  auto out = makeStreamOne("PhaseIdeal<vapor>", "OUT");
  auto c = connect(*in, *out);
  c->option = "D";
  c->deltaP = Value(9.5e5, "Pa");
  c->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(c->warnings, "DeltaP clipped"));
  EXPECT_NEAR(c->P.value(), 1e5, 1e-6);
  EXPECT_NEAR(out->P.value(), 1e5, 1e-6);

  auto idle = makeStreamOne("PhaseIdeal<vapor>", "IDLE");
  auto d = connect(*in, *idle);
  d->option = "K";
  d->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(d->errors, "pressure option K unsupported, P or D expected, nothing to do"));
  EXPECT_EQ(d->nCalculations.value(), 0);
  EXPECT_DOUBLE_EQ(idle->T.value(), 298.15);
}

// Methane-propane 60/40 as a Peng-Robinson vapour, compressed without
// losses: the outlet is the state of an independent PS flash at the outlet
// pressure and the inlet's molar entropy.
class PengRobinsonGas : public ComponentsFixture {
protected:
  void SetUp() override { useMethanePropane(); }
};

TEST_F(PengRobinsonGas, CompressorFollowsTheIsentropicFlash) {
  auto in = makeStreamOne("PhasePengRobinson<vapor>", "IN");
  setFeed(*in, {0.6, 0.4}, 350.0, 2e5);
  in->go(SolutionMode::sequential);
  auto out = makeStreamOne("PhasePengRobinson<vapor>", "OUT");
  auto c = connect(*in, *out);
  c->P = Value(1e6, "Pa");
  for (Quantity *eta : {&c->theta, &c->etaM, &c->etaE})
    *eta = Value(1.0);
  c->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(c->errors.value().empty()) << c->errors.value().front();

  auto reference = makeStreamOne("PhasePengRobinson<vapor>", "REF");
  setFeed(*reference, {0.6, 0.4}, 400.0, 1e6);
  props(*reference).S = props(*in).S;
  reference->flashoption = "PS";
  reference->go(SolutionMode::sequential);
  ASSERT_TRUE(reference->errors.value().empty());
  EXPECT_NEAR(c->Tis.value(), reference->T.value(), 1e-6);
  EXPECT_NEAR(c->T.value(), c->Tis.value(), 1e-5);
  EXPECT_NEAR(props(*out).S.value(), props(*in).S.value(), 1e-3);
  const double ndot = props(*in).ndot.value();
  EXPECT_NEAR(c->Wfis.value(), ndot * (props(*reference).H.value() - props(*in).H.value()), 1.0);
  EXPECT_DOUBLE_EQ(c->We.value(), c->Wfis.value());
  EXPECT_GT(c->T.value(), 350.0);
}

// Steam at 673.15 K and 4 MPa expanded to 10 kPa without losses, where the
// isentropic state is wet steam. SteamTurbineReference.py (mpmath at 40
// digits, independent of the kernel) gives Tsat(10 kPa) = 318.9563289239364
// K, a vapour fraction of 0.8163289394148579 and an isentropic work of
// -19275704.03490637 J/kmol. Both outlets start from a new stream's state,
// 298.15 K: the isentropic flash used to stop off the inlet's entropy and
// the compressor reported that state's work, -54.4 MJ/kmol, without an
// error. A vapour-only outlet has no state there, and says so.
class Steam : public ComponentsFixture {
protected:
  void SetUp() override {
    useCriticalWater();
  }
  std::unique_ptr<Compressor> expand(Stream &in, Stream &out) {
    auto c = connect(in, out);
    c->P = Value(1e4, "Pa");
    for (Quantity *eta : {&c->theta, &c->etaM, &c->etaE})
      *eta = Value(1.0);
    c->go(SolutionMode::sequential, 0);
    return c;
  }
};

TEST_F(Steam, ExpansionIntoWetSteamFollowsTheReference) {
  auto in = makeStreamOne("PhaseIapws<vapor>", "IN");
  setFeed(*in, {1.0}, 673.15, 4e6);
  in->go(SolutionMode::sequential);
  ASSERT_TRUE(in->errors.value().empty()) << in->errors.value().front();

  auto wet = makeStream("StreamIapwsLiquidVapor", "OUT");
  auto c = expand(*in, *wet);
  ASSERT_TRUE(c->errors.value().empty()) << c->errors.value().front();
  EXPECT_NEAR(c->Tis.value(), 318.9563289239364, 1e-6);
  EXPECT_NEAR(c->Wfis.value() / -19275704.03490637, 1.0, 1e-8);
  EXPECT_NEAR(c->alfa.value(), 0.8163289394148579, 1e-7);
  EXPECT_NEAR(props(*wet).S.value() / props(*in).S.value(), 1.0, 1e-9);

  auto vapour = makeStreamOne("PhaseIapws<vapor>", "V");
  auto d = expand(*in, *vapour);
  // The isentropic state is found on a stream that splits; the outlet,
  // wet too, is none of the vapour's states, which it held silently as a
  // "vapour" at 275.2 K.
  EXPECT_NEAR(d->Wfis.value() / -19275704.03490637, 1.0, 1e-8);
  EXPECT_EQ(d->errors.value(),
            std::vector<std::string>{
                "the outlet's state is two-phase (vapour fraction 0.816329 at 318.956 K and "
                "10000 Pa), which its stream of one phase (PhaseIapws<vapor>) holds only as a "
                "metastable state; a vapour-liquid outlet stream holds it"});
}

// Water expanded to a superheated outlet whose isentropic state is wet,
// through a vapour-only outlet stream: the isentropic state used to be the
// vapour's metastable continuation (the first row: Tis 339.31 K, Wfis
// -8280320 W, T 377.10 K, without a warning). WetIsentropicReference.py
// gives the rows (python3-iapws for IAPWS-95; mpmath from the Peng-Robinson
// equations for the tests' water), 1 kmol/s.
TEST_F(Steam, WetIsentropicStateOfAVapourOutletFollowsTheReference) {
  const struct {
    const char *type;
    double T, P, Pout, theta;
    double Tis, Wfis, Tout;
  } rows[] = {
      {"StreamIapwsVapor", 573.15, 1e6, 1e5, 0.8, 372.755928897, -8358969.171722, 375.404766918},
      {"StreamIapwsVapor", 493.15, 5e5, 1.2e5, 0.7, 377.933549629, -4890520.771245,
       390.091423258},
      {"StreamPengRobinsonVapor", 573.15, 1e6, 1e5, 0.5, 374.1720583548, -8162872.327471,
       426.5237916574},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::string(row.type) + " " + std::to_string(row.T));
    auto in = makeStream(row.type, "IN");
    setFeed(*in, {1.0}, row.T, row.P);
    in->go(SolutionMode::sequential);
    auto out = makeStream(row.type, "OUT");
    auto c = connect(*in, *out);
    c->P = Value(row.Pout, "Pa");
    c->theta = Value(row.theta);
    c->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(c->errors.value().empty()) << c->errors.value().front();
    EXPECT_TRUE(c->warnings.value().empty()) << c->warnings.value().front();
    EXPECT_NEAR(c->Tis.value(), row.Tis, 1e-5);
    EXPECT_NEAR(c->Wfis.value() / row.Wfis, 1.0, 1e-7);
    EXPECT_NEAR(c->T.value(), row.Tout, 1e-5);
    EXPECT_NEAR(out->T.value(), row.Tout, 1e-5);
  }
}

// Without inlet flow nothing is compressed: every power is 0 and the drum's
// warning is filed. Steam at 400 K, 1 bar, no flow, to 5 bar used to report
// an expander's Wfis = -50 W (We = -40.5 W) from the empty streams' default
// enthalpies.
TEST_F(Steam, NoInletFlowDoesNoWork) {
  for (const char *type : {"StreamIapwsVapor", "StreamIapwsLiquidVapor"}) {
    auto in = makeStream(type, "IN");
    setFeed(*in, {1.0}, 400.0, 1e5, 0.0);
    in->go(SolutionMode::sequential);
    auto out = makeStream(type, "OUT");
    auto c = connect(*in, *out);
    c->P = Value(5e5, "Pa");
    c->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(c->errors.value().empty()) << type;
    EXPECT_TRUE(has(c->warnings, "Empty inlet stream")) << type;
    for (const Quantity *q : {&c->Wfis, &c->Wf, &c->Wm, &c->We, &c->duty, &c->deltas})
      EXPECT_EQ(q->value(), 0.0) << type << " " << q->tag();
    EXPECT_EQ(out->P.value(), 5e5) << type;
    EXPECT_EQ(c->nCalculations.value(), 1) << type;
  }
}

} // namespace
