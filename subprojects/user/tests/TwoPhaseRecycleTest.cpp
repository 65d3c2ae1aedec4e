// The flash drum with a purged recycle of the library's worked example, with
// Peng-Robinson (or ideal) vapour-liquid streams throughout, on the kernel's components
// and from the start-up a user gets: feed F and the torn recycle Rbis mixed
// (MIX), cooled (HEATER, DT), flashed (DRUM, PT), the two-phase drum outlet
// S3 divided (DIV) into the product P and the recycle R. No estimate but
// the plain one of the recycle that the cut starts from.
//
// A divider's outlets are the inlet's state in other amounts, and the torn
// copy Rbis is R's: the same temperature, pressure and phase split, also
// after the flowsheet's Newton solution, which does not flash the divider's
// outlets. Every duty closes the enthalpy balance of the whole flowsheet.

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelComponents.h"
#include "velta/utility/Diagnostic.h"

#include "QuietKernelComponents.h"
#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *pengRobinson = "StreamPengRobinsonLiquidVapor";

struct TwoPhaseLoopLayout {
  static constexpr const char *type = "TwoPhaseRecycle";
  static void build(FlowSheet &fs, const Defaults &defaults) {
    const std::string twoPhase = defaults.getString("streamType");
    fs.addUnit("Mixer", Defaults("MIX", "mixer"));
    fs.addUnit("FlashDrum", Defaults("HEATER", "heater"));
    fs.addUnit("FlashDrum", Defaults("DRUM", "drum"));
    fs.addUnit("Divider", Defaults("DIV", "purge divider"));
    fs.addStream(twoPhase, Defaults("F", "feed"), "source", "out", "MIX", "in");
    fs.addStream(twoPhase, Defaults("S1", "mixed"), "MIX", "out", "HEATER", "in");
    fs.addStream(twoPhase, Defaults("S2", "cooled"), "HEATER", "out", "DRUM", "in");
    fs.addStream(twoPhase, Defaults("S3", "flashed"), "DRUM", "out", "DIV", "in");
    fs.addStream(twoPhase, Defaults("P", "product"), "DIV", "out", "sink", "in");
    fs.addStream(twoPhase, Defaults("R", "recycle"), "DIV", "out", "MIX", "in");
  }
};

void registerTypes() {
  static const bool registered = [] {
    registerLibraryTypes();
    kerneltest::registerTestFlowSheet<TwoPhaseLoopLayout>("two-phase recycle");
    return true;
  }();
  (void)registered;
}

// Temperature, 20 bar and component flows in kmol/h.
void specifyStream(FlowSheet &fs, const std::string &stream, double T,
                   std::initializer_list<std::pair<const char *, double>> flows) {
  kerneltest::specifyFlows(fs, stream, T, 20.0, "bar", flows);
}

// Water with hydrogen and Chemical1 at 350 K, cooled to 300 K, flashed at
// the drum's temperature and 15 bar; the product takes the purge share. The
// recycle starts from water and hydrogen at 280 K, or from the plain
// estimate of a new stream.
std::unique_ptr<FlowSheet> create(const char *streamType) {
  registerTypes();
  std::unique_ptr<Node> node = NodeFactory().create(
      "TwoPhaseRecycle", Defaults("FR", "recycle").setString("streamType", streamType), 0, nullptr,
      nullptr, nullptr);
  std::unique_ptr<FlowSheet> fs(dynamic_cast<FlowSheet *>(node.release()));
  fs->FlowSheet::setup();
  return fs;
}

std::unique_ptr<FlowSheet> makeRecycleCase(double purge, double drumT, bool estimated = true) {
  auto fs = create(pengRobinson);
  specifyStream(*fs, "F", 350.0, {{"H2O", 100.0}, {"H2", 10.0}, {"Chemical1", 5.0}});
  fs->S("HEATER.option") = "DT";
  fs->Q("HEATER.T").set(300.0, "K");
  fs->Q("HEATER.deltaP").set(0.0, "Pa");
  fs->S("DRUM.option") = "PT";
  fs->Q("DRUM.T").set(drumT, "K");
  fs->Q("DRUM.P").set(15.0, "bar");
  fs->Q("DIV.outSplit[0]").set(purge, "");
  if (estimated)
    specifyStream(*fs, "R", 280.0, {{"H2O", 50.0}, {"H2", 20.0}});
  fs->addCut("R");
  return fs;
}

void solve(FlowSheet &fs) {
  fs.resetErrors();
  fs.calculate(0);
  fs.reportMessages();
  for (const std::string &error : fs.errors.value())
    ADD_FAILURE() << error;
}

double value(FlowSheet &fs, const std::string &path) { return fs.Q(path).value(); }

double enthalpyFlow(FlowSheet &fs, const std::string &stream) {
  auto &total = dynamic_cast<Phase::MassMolarProperties &>(*dynamic_cast<Stream &>(fs.at(stream)).Tphase);
  return total.mdot.value() * total.h.value();
}

// The intensive state of a stream equals that of the stream it copies.
void expectSameState(FlowSheet &fs, const std::string &copy, const std::string &of,
                     double tolerance) {
  SCOPED_TRACE(copy + " as " + of);
  EXPECT_NEAR(value(fs, copy + ".T"), value(fs, of + ".T"), tolerance * value(fs, of + ".T"));
  EXPECT_NEAR(value(fs, copy + ".P"), value(fs, of + ".P"), tolerance * value(fs, of + ".P"));
  EXPECT_NEAR(value(fs, copy + ":Tphase.H"), value(fs, of + ":Tphase.H"),
              tolerance * std::fabs(value(fs, of + ":Tphase.H")));
  EXPECT_NEAR(value(fs, copy + ":Vphase.fraction"), value(fs, of + ":Vphase.fraction"),
              tolerance);
  for (const char *component : {"H2O", "H2", "Chemical1"})
    for (const char *phase : {":Vphase.x", ":Lphase.x"})
      EXPECT_NEAR(fs.Q(copy + phase, component).value(), fs.Q(of + phase, component).value(),
                  tolerance)
          << phase << " " << component;
}

// The heater and drum remove what the feed brings in above the product.
void expectEnergyBalance(FlowSheet &fs) {
  const double removed = enthalpyFlow(fs, "F") - enthalpyFlow(fs, "P");
  EXPECT_NEAR(value(fs, "HEATER.duty") + value(fs, "DRUM.duty"), removed,
              1e-7 * std::fabs(removed));
}

class TwoPhaseRecycleTest : public kerneltest::QuietKernelComponents {};

} // namespace

TEST_P(TwoPhaseRecycleTest, DividerOutletsAndTornCopyKeepTheDrumState) {
  auto fs = makeRecycleCase(GetParam(), 280.0);
  solve(*fs);
  EXPECT_NEAR(value(*fs, "S3.T"), 280.0, 1e-9);
  // Two phases leave the drum.
  EXPECT_GT(value(*fs, "S3:Vphase.fraction"), 0.05);
  EXPECT_LT(value(*fs, "S3:Vphase.fraction"), 0.95);
  for (const char *outlet : {"P", "R"})
    expectSameState(*fs, outlet, "S3", 1e-12);
  expectSameState(*fs, "Rbis", "R", 1e-9);
  EXPECT_NEAR(value(*fs, "P:Tphase.mdot"), value(*fs, "F:Tphase.mdot"),
              1e-9 * value(*fs, "F:Tphase.mdot"));
  expectEnergyBalance(*fs);
}

INSTANTIATE_TEST_SUITE_P(Purges, TwoPhaseRecycleTest, testing::Values(0.1, 0.3, 0.7),
                         [](const testing::TestParamInfo<double> &info) {
                           return "purge" + std::to_string(static_cast<int>(info.param * 100));
                         });

// A reset (as a study does after a failed round) makes every stream
// pristine; the next calculation of the flowsheet is Newton's alone, in
// which the torn copy follows the cut, not its last temperature.
TEST_F(TwoPhaseRecycleTest, NewtonAfterAResetFollowsTheCut) {
  auto reset = makeRecycleCase(0.3, 280.0);
  solve(*reset);
  reset->setPristineRecursive();
  reset->Q("DRUM.T").set(290.0, "K");
  solve(*reset);
  auto fresh = makeRecycleCase(0.3, 290.0);
  solve(*fresh);
  expectSameState(*reset, "Rbis", "R", 1e-9);
  EXPECT_NEAR(value(*reset, "Rbis.T"), 290.0, 1e-9);
  for (const char *tag : {"S1", "P"}) {
    EXPECT_NEAR(value(*reset, std::string(tag) + ".T"), value(*fresh, std::string(tag) + ".T"),
                1e-6)
        << tag;
    EXPECT_NEAR(value(*reset, std::string(tag) + ":Vphase.fraction"),
                value(*fresh, std::string(tag) + ":Vphase.fraction"), 1e-8)
        << tag;
  }
  expectEnergyBalance(*reset);
}

// The recycle left at the plain estimate of a new stream: all eleven
// components in equal shares, 36 % of them solids, which the Peng-Robinson
// liquid holds apart from the fluid's liquid (an independent Gibbs-energy
// minimisation of the equations, SolidInLiquidFlashReference.py's model,
// gives at 300 K and 1 bar a vapour 0.3749, the fluid's liquid 0.2615 and a
// liquid of the solids 0.3636, each stable: three phases). That estimate
// filled the loop with solids that no feed brings, every flash of the loop
// failed as two liquids and Newton's method ended with "simultaneous
// convergence failure". The recycle now starts empty and reaches the state
// that an estimate of the feed's components reaches.
TEST_F(TwoPhaseRecycleTest, RecycleLeftAtThePlainEstimateStartsEmpty) {
  auto plain = makeRecycleCase(0.3, 280.0, false);
  solve(*plain);
  auto estimated = makeRecycleCase(0.3, 280.0);
  solve(*estimated);
  for (const char *tag : {"S1", "S3", "P", "Rbis"}) {
    const std::string s(tag);
    EXPECT_NEAR(value(*plain, s + ".T"), value(*estimated, s + ".T"), 1e-7) << tag;
    EXPECT_NEAR(value(*plain, s + ":Vphase.fraction"), value(*estimated, s + ":Vphase.fraction"),
                1e-9)
        << tag;
    EXPECT_NEAR(value(*plain, s + ":Tphase.mdot"), value(*estimated, s + ":Tphase.mdot"),
                1e-9 * value(*estimated, s + ":Tphase.mdot"))
        << tag;
  }
  for (const char *solid : {"Inert", "Metal1", "Metal2", "Salt2"})
    EXPECT_NEAR(plain->Q("Rbis:Tphase.ndotcomps", solid).value(), 0.0, 1e-15) << solid;
  EXPECT_NEAR(value(*plain, "P:Tphase.mdot"), value(*plain, "F:Tphase.mdot"),
              1e-9 * value(*plain, "F:Tphase.mdot"));
  expectEnergyBalance(*plain);
}

// Water with a tenth of Chemical1 at 400 K and 5 bar, ideal streams; the
// heater left at its defaults (PT at 298.15 K and 1 atm), the drum at the
// dew point at 1 bar (PA, alfa 1), 10 % purged, the recycle at the plain
// estimate. That estimate's solids have no vapour pressure: the drum's feed
// had no dew point, its first flash ran to 14820 K, and Newton's method
// ended with "simultaneous convergence failure", the drum at 130 K. Now all
// leaves the drum as vapour of the feed's composition: the recycle carries
// 9 times the feed, at the dew point 370.417557817 K (Raoult's law with the
// components' vapour-pressure records, mpmath findroot of sum y P / psat =
// 1).
TEST_F(TwoPhaseRecycleTest, DewPointDrumFromTheStartUp) {
  auto fs = create("StreamIdealLiquidVapor");
  specifyStream(*fs, "F", 400.0, {{"H2O", 100.0}, {"Chemical1", 10.0}});
  fs->Q("F.P").set(5.0, "bar");
  fs->S("DRUM.option") = "PA";
  fs->Q("DRUM.alfa").set(1.0, "");
  fs->Q("DRUM.P").set(1.0, "bar");
  fs->Q("DIV.outSplit[0]").set(0.1, "");
  fs->addCut("R");
  solve(*fs);
  EXPECT_NEAR(value(*fs, "DRUM.T"), 370.417557817, 1e-6);
  EXPECT_NEAR(value(*fs, "S3:Vphase.fraction"), 1.0, 1e-9);
  for (const char *component : {"H2O", "Chemical1"}) {
    const double fed = fs->Q("F:Tphase.ndotcomps", component).value();
    EXPECT_NEAR(fs->Q("R:Tphase.ndotcomps", component).value(), 9.0 * fed, 1e-9 * fed)
        << component;
    EXPECT_NEAR(fs->Q("P:Tphase.ndotcomps", component).value(), fed, 1e-9 * fed) << component;
  }
  expectEnergyBalance(*fs);
}

// An estimate the user gave is the recycle's start even where it holds a
// component that no feed brings (a loop's own inventory of a solvent, say):
// only the plain estimate of a new stream starts empty. Here it is given by
// its component flows alone.
TEST_F(TwoPhaseRecycleTest, AnEstimateTheUserGaveIsKept) {
  auto fs = create("StreamIdealLiquidVapor");
  specifyStream(*fs, "F", 350.0, {{"H2O", 100.0}, {"Chemical1", 5.0}});
  specifyStream(*fs, "R", 280.0, {{"H2O", 50.0}, {"H2", 20.0}});
  fs->addCut("R");
  for (const char *stream : {"R", "Rbis"})
    EXPECT_NEAR(fs->Q(std::string(stream) + ":Tphase.ndotcomps", "H2").value(), 20.0 / 3600.0,
                1e-15)
        << stream;
}

// The plain estimate of a new stream holds every component in equal shares,
// hydrogen among them, which the feed (water and Chemical1) does not bring:
// the recycle starts empty. The feeds are found at the flowsheet's inlets.
TEST_F(TwoPhaseRecycleTest, ThePlainEstimateOfARecycleStartsEmpty) {
  auto fs = create("StreamIdealLiquidVapor");
  specifyStream(*fs, "F", 350.0, {{"H2O", 100.0}, {"Chemical1", 5.0}});
  fs->addCut("R");
  for (const char *stream : {"R", "Rbis"})
    for (const char *component : {"H2O", "H2", "Chemical1"})
      EXPECT_EQ(fs->Q(std::string(stream) + ":Tphase.ndotcomps", component).value(), 0.0)
          << stream << " " << component;
}

// As the kernel program runs: the library initialised, with its derivative
// context.
class TwoPhaseRecycleInKernel : public kerneltest::QuietKernel {};

// Chemical1 and Chemical2 with a trace of water, heated adiabatically (DH,
// no duty) and flashed to half vapour at 0.5 bar (PA), 70 % recycled. All
// the flow passes the drum's one outlet, so the recycle carries 0.7 / 0.3 =
// 7/3 of the feed of each component.
//
// The residuals of the flowsheet's Newton system are a function of its
// unknowns: at the same unknowns they are the same, whichever point was
// evaluated before. The mixer's outlet used to write its phases, which the
// heater reads, from the phase split of the previous evaluation: after a
// step in that outlet's vapour fraction alone, the heater outlet's residual
// at the solution read 4.2e-4 instead of 1e-9. Newton's line search, so
// misled, stopped such a recycle (the same streams and units, other tags)
// with its torn flows 4.7e-5 (relative) from the recycle's, reported as
// converged with mass flow unbalance warnings.
TEST_F(TwoPhaseRecycleInKernel, ResidualsFollowTheUnknownsAlone) {
  auto fs = makeRecycleCase(0.3, 330.0);
  specifyStream(*fs, "F", 350.0, {{"H2O", 0.01}, {"Chemical1", 10.0}, {"Chemical2", 10.0}});
  fs->S("HEATER.option") = "DH";
  fs->Q("HEATER.duty").set(0.0, "W");
  fs->S("DRUM.option") = "PA";
  fs->Q("DRUM.alfa").set(0.5, "");
  fs->Q("DRUM.P").set(0.5, "bar");
  specifyStream(*fs, "R", 330.0, {{"H2O", 0.01}, {"Chemical1", 10.0}, {"Chemical2", 10.0}});
  fs->Q("R.P").set(1.0, "bar");
  solve(*fs);
  EXPECT_TRUE(fs->warnings.value().empty()) << fs->warnings.value().front();
  for (const char *component : {"H2O", "Chemical1", "Chemical2"}) {
    const double fed = fs->Q("F:Tphase.ndotcomps", component).value();
    for (const char *recycle : {"R", "Rbis"})
      EXPECT_NEAR(fs->Q(std::string(recycle) + ":Tphase.ndotcomps", component).value(),
                  7.0 / 3.0 * fed, 1e-9 * fed)
          << recycle << " " << component;
  }
  expectEnergyBalance(*fs);

  const std::size_t n = fs->size();
  std::vector<double> x(n), stepped(n), first(n), again(n);
  fs->init(x.data());
  fs->scalex(x.data());
  (*fs)(x.data(), first.data(), nullptr);
  for (std::size_t d = 0; d < n; ++d) {
    stepped = x;
    stepped[d] += 1e-4 * std::max(1.0, std::fabs(x[d]));
    (*fs)(stepped.data(), again.data(), nullptr);
    (*fs)(x.data(), again.data(), nullptr);
    std::size_t changed = 0;
    for (std::size_t r = 0; r < n; ++r)
      if (!(std::fabs(again[r] - first[r]) <= 1e-12 * (1.0 + std::fabs(first[r]))))
        ++changed;
    EXPECT_EQ(changed, 0u) << "residuals changed after a step in unknown " << d;
  }
}
