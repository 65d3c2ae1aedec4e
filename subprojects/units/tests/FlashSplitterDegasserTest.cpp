// The flash splitter and the flash degasser: their internal stream and
// separator, the defaults of a plain creation, port names and sides, and
// the routing of the flashed vapour and liquid.

#include "FlashDrumTestSupport.h"

#include "velta/core/PortTable.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace flashdrumtest;

namespace {

// The feeds and the reference outlet of FlashDrumTest.cpp: 320 K, 1.2 bar,
// alfa = 0.491320311021222 of 2 kmol/s, vapour y_A = 0.673272469417941,
// liquid x_A = 0.136053320828460, duty -1200736.39119902 W.
constexpr double drumAlfa = 0.491320311021222;
constexpr double drumX = 0.136053320828460, drumY = 0.673272469417941;
constexpr double drumDuty = -1200736.39119902;

class FlashSeparators : public testing::Test {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override {
    useClausiusPair();
    registerDrumTypes();
  }
  void TearDown() override { components.clear(); }

  // Two feeds joined, the outlets joined by the given port names.
  void wire(FlashDrumSeparator &unit, const std::vector<std::pair<std::string, Stream *>> &outs) {
    f1 = feed("F1", {0.5, 0.5}, 300.0, 2e5);
    f2 = feed("F2", {0.3, 0.7}, 400.0, 3e5);
    join(unit, *f1, "in");
    join(unit, *f2, "in");
    for (auto [port, stream] : outs) {
      unit.translate(port);
      join(unit, *stream, port);
    }
    unit.option = "PT";
    unit.T = Value(320.0, "K");
    unit.P = Value(1.2e5, "Pa");
  }
  static Phase::MassMolar &molar(Stream &s) { return dynamic_cast<Phase::MassMolar &>(*s.Tphase); }
  // A flash splitter whose internal stream is of the given type.
  static std::unique_ptr<FlashSplitter> splitter(const std::string &internalType) {
    Defaults options("FS", "splitter");
    options.setString("embeddedTypeStream", internalType);
    return makeDrum<FlashSplitter>("FlashSplitter", options);
  }

  std::unique_ptr<Stream> f1, f2;
};

TEST_F(FlashSeparators, PlainNamesTakeTheListedInternalStreamType) {
  // Without the option the registration's listed default is used.
  auto degasser = makeDrum<FlashDegasser>("FlashDegasser", Defaults("FD", "degasser"));
  ASSERT_NE(degasser, nullptr);
  EXPECT_EQ(degasser->type(), "FlashDegasser");
  EXPECT_EQ(degasser->embeddedTypeStream.value(), "StreamIdealLiquidVapor");
  EXPECT_EQ(degasser->internalStream().type(), "StreamVlT");
  EXPECT_EQ(degasser->internalStream().tag(), "STREAM");
  EXPECT_EQ(degasser->separator().tag(), "DEGAS");
  EXPECT_EQ(degasser->myout(), &degasser->internalStream());

  auto splitter = makeDrum<FlashSplitter>("FlashSplitter", Defaults("FS", "splitter"));
  ASSERT_NE(splitter, nullptr);
  EXPECT_EQ(splitter->embeddedTypeStream.value(), "StreamIdealLiquidSolid");
  EXPECT_EQ(splitter->internalStream().tag(), "STREAM");
  EXPECT_EQ(splitter->separator().tag(), "SPLIT");

  // An alias presets the type; a type that is no stream is refused.
  auto three = makeDrum<FlashSplitter>("FlashSplitter<StreamIdealLiquidSolidVapor>",
                                       Defaults("FS3", "splitter"));
  EXPECT_EQ(three->type(), "FlashSplitter");
  ASSERT_EQ(three->internalStream().nphases(), 3);
  for (int i = 0; i < 3; ++i) {
    std::string port = Velta::Utility::phaseIndexName(three->internalStream().phaseIndex(i));
    three->translate(port);
    EXPECT_EQ(port, "out" + std::to_string(i + 1));
  }
  Defaults notAStream("FX", "x");
  notAStream.setString("embeddedTypeStream", "Mixer");
  try {
    makeDrum<FlashDegasser>("FlashDegasser", notAStream);
    ADD_FAILURE() << "no error";
  } catch (const ErrorDynamicCast &e) {
    EXPECT_NE(e.message().find("FlashDegasser::FlashDegasser"), std::string::npos) << e.message();
  }
}

TEST_F(FlashSeparators, PortSides) {
  auto degasser = makeDrum<FlashDegasser>("FlashDegasser", Defaults("FD", "degasser"));
  auto splitter = makeDrum<FlashSplitter>("FlashSplitter", Defaults("FS", "splitter"));
  const struct {
    const char *port;
    int degasserSide, splitterSide;
  } rows[] = {
      {"out1", PortTable::north, PortTable::north},
      {"out2", PortTable::south, PortTable::south},
      {"out3", PortTable::west, PortTable::south},
      {"in1", PortTable::west, PortTable::west},
  };
  for (const auto &row : rows) {
    EXPECT_EQ(degasser->locationFromPort(row.port), row.degasserSide) << row.port;
    EXPECT_EQ(splitter->locationFromPort(row.port), row.splitterSide) << row.port;
  }
}

TEST_F(FlashSeparators, DegasserSendsVapourUpAndLiquidDown) {
  auto unit = makeDrum<FlashDegasser>("FlashDegasser", Defaults("FD", "degasser"));
  auto vapor = vaporLiquid("V"), condensate = vaporLiquid("C"), third = vaporLiquid("X");
  wire(*unit, {{"vapor", vapor.get()}, {"condensate", condensate.get()}});
  EXPECT_THROW(join(*unit, *third, "out"), ErrorConnectivity);
  unit->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(unit->errors.value().empty()) << messages(*unit);
  EXPECT_NEAR(unit->alfa.value(), drumAlfa, 1e-9);
  EXPECT_NEAR(unit->duty.value(), drumDuty, 1e-6 * std::fabs(drumDuty));
  EXPECT_NEAR(molar(*vapor).ndot.value(), 2.0 * drumAlfa, 1e-9);
  EXPECT_NEAR(molar(*vapor).x[0].value(), drumY, 1e-9);
  EXPECT_NEAR(molar(*condensate).ndot.value(), 2.0 * (1.0 - drumAlfa), 1e-9);
  EXPECT_NEAR(molar(*condensate).x[0].value(), drumX, 1e-9);
  for (Stream *s : {vapor.get(), condensate.get()}) {
    EXPECT_DOUBLE_EQ(s->T.value(), 320.0) << s->tag();
    EXPECT_DOUBLE_EQ(s->P.value(), 1.2e5) << s->tag();
  }
  EXPECT_DOUBLE_EQ(vapor->phases()[0]->fraction.value(), 1.0);
  // The flash counts once and the unit once.
  EXPECT_EQ(unit->nCalculations.value(), 2);
}

// Outlets as between the stages of a column (a one-phase vapour, and a
// one-phase or two-phase condensate) take the drum's solved phases as their
// own flash's solution: the flash solved again from that state leaves it
// where it is, and an outlet changed after the drum is flashed from its
// change.
TEST_F(FlashSeparators, OutletsTakeTheDrumsSolvedPhases) {
  for (const char *condensateType : {"StreamLiquid", "StreamIdealLiquidVapor"}) {
    SCOPED_TRACE(condensateType);
    Defaults options("FD", "degasser");
    options.setString("embeddedTypeStream", "StreamIdealLiquidVapor");
    auto unit = makeDrum<FlashDegasser>("FlashDegasser", options);
    auto vapor = makeStream<Stream>("StreamVapor", "V");
    auto condensate = makeStream<Stream>(condensateType, "C");
    wire(*unit, {{"vapor", vapor.get()}, {"condensate", condensate.get()}});
    // The first calculation of each outlet estimates and solves its flash.
    for (int pass = 0; pass < 2; ++pass) {
      unit->go(SolutionMode::sequential, 0);
      ASSERT_TRUE(unit->errors.value().empty()) << messages(*unit);
      for (Stream *s : {vapor.get(), condensate.get()})
        s->go(SolutionMode::sequential);
    }
    EXPECT_NEAR(molar(*vapor).ndot.value(), 2.0 * drumAlfa, 1e-9);
    EXPECT_NEAR(molar(*vapor).x[0].value(), drumY, 1e-9);
    EXPECT_NEAR(molar(*condensate).ndot.value(), 2.0 * (1.0 - drumAlfa), 1e-9);
    EXPECT_NEAR(molar(*condensate).x[0].value(), drumX, 1e-9);
    if (condensate->nphases() > 1) {
      const int vaporIndex = static_cast<int>(Velta::Utility::PhaseIndex::vapor);
      EXPECT_NEAR(condensate->findPhase(vaporIndex)->fraction.value(), 0.0, 1e-12);
    }
    for (Stream *s : {vapor.get(), condensate.get()}) {
      ASSERT_TRUE(s->errors.value().empty()) << s->tag() << "\n" << messages(*s);
      EXPECT_EQ(s->NITER_NLEFlash.value(), 0) << s->tag();
      EXPECT_DOUBLE_EQ(s->T.value(), 320.0) << s->tag();
      auto &p = props(*s);
      const double H = p.H.value(), S = p.S.value(), rho = p.rho.value(), Cp = p.Cp.value(),
                   vdot = p.vdot.value();
      s->go(SolutionMode::sequential);
      EXPECT_EQ(s->NITER_NLEFlash.value(), 0) << s->tag();
      EXPECT_NEAR(s->T.value(), 320.0, 1e-12 * 320.0) << s->tag();
      EXPECT_NEAR(p.H.value(), H, 1e-12 * std::fabs(H)) << s->tag();
      EXPECT_NEAR(p.S.value(), S, 1e-12 * std::fabs(S)) << s->tag();
      EXPECT_NEAR(p.rho.value(), rho, 1e-12 * rho) << s->tag();
      EXPECT_NEAR(p.Cp.value(), Cp, 1e-12 * Cp) << s->tag();
      EXPECT_NEAR(p.vdot.value(), vdot, 1e-12 * vdot) << s->tag();
    }
    // More enthalpy than the drum gave: the vapour's own flash warms it.
    unit->go(SolutionMode::sequential, 0);
    auto &p = props(*vapor);
    p.H = p.H + Value(1e5, "J/kmol");
    vapor->go(SolutionMode::sequential);
    EXPECT_TRUE(vapor->errors.value().empty()) << messages(*vapor);
    EXPECT_GT(vapor->NITER_NLEFlash.value(), 0);
    EXPECT_GT(vapor->T.value(), 320.5);
  }
}

TEST_F(FlashSeparators, SplitterRoutesEachPhaseToItsOutlet) {
  auto unit = splitter("StreamIdealLiquidVapor");
  auto vapor = vaporLiquid("V"), liquid = vaporLiquid("L");
  wire(*unit, {{"vapor", vapor.get()}, {"liquid1", liquid.get()}});
  unit->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(unit->errors.value().empty()) << messages(*unit);
  EXPECT_NEAR(molar(*vapor).ndot.value(), 2.0 * drumAlfa, 1e-9);
  EXPECT_NEAR(molar(*vapor).x[0].value(), drumY, 1e-9);
  EXPECT_NEAR(molar(*liquid).ndot.value(), 2.0 * (1.0 - drumAlfa), 1e-9);
  EXPECT_NEAR(molar(*liquid).x[0].value(), drumX, 1e-9);
  EXPECT_NEAR(unit->energyBalance().value(), drumDuty, 1e-6 * std::fabs(drumDuty));

  // Inlets without flow: no flash, the splitter still empties the outlets.
  for (Stream *s : {f1.get(), f2.get()})
    setFeed(*s, {0.5, 0.5}, 300.0, 2e5, 0.0);
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(unit->warnings, "Empty inlet stream, bypassing block")) << messages(*unit);
  EXPECT_EQ(molar(*vapor).ndot.value(), 0.0);
  EXPECT_EQ(molar(*liquid).ndot.value(), 0.0);

  // The flow back (a recycle that starts empty): the warning of the empty
  // pass is gone, and it kept coming back from the internal splitter.
  setFeed(*f1, {0.5, 0.5}, 300.0, 2e5, 1.0);
  setFeed(*f2, {0.3, 0.7}, 400.0, 3e5, 1.0);
  for (Stream *s : {f1.get(), f2.get()})
    s->go(SolutionMode::sequential);
  unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(unit->errors.value().empty() && unit->warnings.value().empty()) << messages(*unit);
  EXPECT_NEAR(molar(*vapor).ndot.value(), 2.0 * drumAlfa, 1e-9);
}

// A fault of the connections is filed once per calculation, however many
// calculations there were: the internal splitter kept every earlier one.
TEST_F(FlashSeparators, SplitterFilesEachMessageOnce) {
  auto unit = splitter("StreamIdealLiquidVapor");
  auto vapor = vaporLiquid("V");
  wire(*unit, {{"vapor", vapor.get()}});
  for (int calculation = 0; calculation < 3; ++calculation)
    unit->go(SolutionMode::sequential, 0);
  EXPECT_EQ(unit->errors.size(), 1u) << messages(*unit);
}

// The splitter's faults name the unit and the type of its internal stream,
// which the user chose; they named the internal stream's private tag:
// "inlet STREAM has 2 phases and 1 outlets are connected in 1 slots" and
// "... which STREAM has not".
TEST_F(FlashSeparators, SplitterFaultsNameWhatTheUserCanFind) {
  auto unit = splitter("StreamIdealLiquidVapor");
  auto vapor = vaporLiquid("V");
  wire(*unit, {{"vapor", vapor.get()}});
  unit->go(SolutionMode::sequential, 0);
  EXPECT_EQ(unit->errors.value(),
            std::vector<std::string>{"1 outlets connected, 2 expected: one for each phase "
                                     "(vapor, liquid1) of the unit's internal stream of type "
                                     "StreamIdealLiquidVapor, nothing to do"});

  auto noVapour = splitter("StreamIdealLiquidSolid");
  auto liquid = makeStream<Stream>("StreamIdealLiquidSolid", "L");
  auto solid = makeStream<Stream>("StreamIdealLiquidSolid", "S");
  wire(*noVapour, {{"liquid1", liquid.get()}, {"solid1", solid.get()}});
  noVapour->option = "PA";
  try {
    noVapour->go(SolutionMode::sequential, 0);
    ADD_FAILURE() << "PA without a vapour phase";
  } catch (const ErrorRunTime &e) {
    EXPECT_NE(e.message().find("the vapour fraction that option PA of FS sets needs an outlet "
                               "with a vapour phase, which its internal stream of type "
                               "StreamIdealLiquidSolid has not"),
              std::string::npos)
        << e.message();
  }
}

// An inlet that keeps its balance otherwise than the internal stream was
// refused in words that named that stream by its private tag ("the outlet
// STREAM as Nx"; the degasser's was empty: "the outlet  as Nx"), not the
// unit.
TEST_F(FlashSeparators, AnInletOfAnotherBalanceNamesTheUnitAndItsInternalStream) {
  // Beside the two feeds, a mass-only inlet.
  const auto refused = [](FlashDrumSeparator &unit, Stream &massOnly) {
    join(unit, massOnly, "in");
    try {
      unit.go(SolutionMode::sequential, 0);
    } catch (const ErrorRunTime &e) {
      return e.message();
    }
    return std::string("no error");
  };
  {
    auto simple = makeStream<Stream>("StreamSimpleLiquid", "M1");
    auto vapor = vaporLiquid("V"), condensate = vaporLiquid("C");
    auto unit = makeDrum<FlashDegasser>("FlashDegasser", Defaults("FD", "degasser"));
    wire(*unit, {{"vapor", vapor.get()}, {"condensate", condensate.get()}});
    const std::string message = refused(*unit, *simple);
    EXPECT_NE(message.find("inlet M1 of FD keeps its balance as Mw, the unit's internal stream "
                           "of type StreamIdealLiquidVapor as Nx"),
              std::string::npos)
        << message;
  }
  auto simple = makeStream<Stream>("StreamSimpleLiquid", "M1");
  auto liquid = makeStream<Stream>("StreamIdealLiquidSolid", "L");
  auto solid = makeStream<Stream>("StreamIdealLiquidSolid", "S");
  auto unit = makeDrum<FlashSplitter>("FlashSplitter", Defaults("FS", "splitter"));
  wire(*unit, {{"liquid1", liquid.get()}, {"solid1", solid.get()}});
  const std::string message = refused(*unit, *simple);
  EXPECT_NE(message.find("inlet M1 of FS keeps its balance as Mw, the unit's internal stream "
                         "of type StreamIdealLiquidSolid as Nx"),
            std::string::npos)
      << message;
}

} // namespace

namespace {

// A degasser's saturated vapour and condensate handed to one-phase outlets
// of the same equation of state hold their states without an error:
// methane/propane 0.3/0.7 at 250 K and 5 bar, between its bubble and dew
// points (dew 262.775 K by PR, 262.689 K by SRK, CubicMetastableReference.py
// in the streams' tests).
TEST(CubicDegasser, SaturatedPhasesStayCleanInOnePhaseOutlets) {
  const VerbosityScope quiet(0);
  useMethanePropane();
  registerDrumTypes();
  for (const std::string model : {"PengRobinson", "KwongRedlichSoave"}) {
    SCOPED_TRACE(model);
    Defaults options("FD", "degasser");
    options.setString("embeddedTypeStream", "Stream" + model + "LiquidVapor");
    auto unit = makeDrum<FlashDegasser>("FlashDegasser", options);
    auto feed = makeStream<Stream>("Stream" + model + "LiquidVapor", "F");
    setFeed(*feed, {0.3, 0.7}, 250.0, 5e5, 1.0);
    feed->go(SolutionMode::sequential);
    auto vapor = makeStream<Stream>("Stream" + model + "Vapor", "V");
    auto condensate = makeStream<Stream>("Stream" + model + "Liquid", "C");
    join(*unit, *feed, "in");
    for (auto [name, stream] :
         {std::pair{"vapor", vapor.get()}, std::pair{"condensate", condensate.get()}}) {
      std::string port = name;
      unit->translate(port);
      join(*unit, *stream, port);
    }
    unit->option = "PT";
    unit->T = Value(250.0, "K");
    unit->P = Value(5e5, "Pa");
    unit->go(SolutionMode::sequential, 0);
    ASSERT_TRUE(unit->errors.value().empty()) << messages(*unit);
    for (Stream *s : {vapor.get(), condensate.get()}) {
      SCOPED_TRACE(s->tag());
      ASSERT_GT(dynamic_cast<Phase::MassMolar &>(*s->Tphase).ndot.value(), 0.01);
      s->go(SolutionMode::sequential);
      EXPECT_TRUE(s->errors.value().empty()) << messages(*s);
      EXPECT_EQ(s->checkHeldState(), 0);
    }
  }
  components.clear();
}

} // namespace
