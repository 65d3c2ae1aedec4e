// The roles that docs/units.md gives the units' variables, held to what
// the calculations do: a unit is calculated in a small flowsheet under
// each of its options, with every quantity that its role calls computed
// first set to a value no calculation gives (x 1.37 + 0.123456789 in SI);
// then every quantity called given must hold exactly the value it had, and
// every one called computed another than that.

#include "velta/user/UnitRoles.h"
#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/StringVector.h"
#include "velta/streams/Stream.h"
#include "velta/user/KernelInitialization.h"
#include "velta/utility/Diagnostic.h"

#include "StreamSpecification.h"
#include "TestFlowSheet.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Velta::User::unitRoles::givenNow;
using Velta::User::unitRoles::indexPattern;
using Velta::User::unitRoles::roleOf;

// A feed: T in K, P in bar, component flows in kmol/h.
struct Feed {
  // The numbers are kept as entered: the test passes them to specifyFlows, with "bar" as the unit
  // of P.
  double T, P;
  std::vector<std::pair<const char *, double>> flows;
};
// The flows are small: 3.6 kmol/h is 0.001 kmol/s, and the 0.36 of hydrogen in the wet feed a
// tenth of that.
const Feed water{300.0, 2.0, {{"H2O", 3.6}}};
const Feed wet{350.0, 2.0, {{"H2O", 3.6}, {"H2", 0.36}}};
const Feed gas{350.0, 1.0, {{"H2", 3.6}, {"H2O", 0.036}}};
const Feed hot{360.0, 2.0, {{"H2O", 3.6}}};

// One run of the test. The position in inlets and outlets numbers the streams, so inlets[0]
// becomes F1 and outlets[1] becomes P2. A port that takes several streams is listed once for each,
// as the Mixer's "in" and the Separator's "out" are.
struct UnitCase {
  const char *name;
  const char *type;
  std::vector<std::pair<std::string, Feed>> inlets; // port, feed
  std::vector<std::string> outlets;                 // ports
  std::map<std::string, std::string> strings;       // the unit's options
  std::map<std::string, double> quantities;         // given values, SI
  int nOutlets = 0;                                 // 0: not an option
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of UnitCase. Failures then show the case's name instead of the bytes of the struct.
void PrintTo(const UnitCase &c, std::ostream *os) { *os << c.name; }

// The case that OneUnitLayout::build reads. The flowsheet's constructor calls build with only the
// flowsheet and its defaults, so the case reaches it through this pointer, which must be set
// before the flowsheet is created.
const UnitCase *current = nullptr;

// Feeds F1, F2, ... into the unit U, its outlets P1, P2, ... into the sink.
struct OneUnitLayout {
  static constexpr const char *type = "OneUnitForRoles";
  static void build(FlowSheet &fs, const Defaults &) {
    Defaults unit("U", "unit");
    // With 0 the option is left out and the unit keeps its own default, as for the Divider, which
    // still gets two outlet streams.
    if (current->nOutlets > 0)
      unit.setInteger("nOutlets", current->nOutlets);
    fs.addUnit(current->type, unit);
    const std::string stream = "StreamIdealLiquidVapor";
    for (std::size_t i = 0; i < current->inlets.size(); ++i)
      fs.addStream(stream, Defaults("F" + std::to_string(i + 1), "feed"), "source", "out", "U",
                   current->inlets[i].first);
    for (std::size_t i = 0; i < current->outlets.size(); ++i)
      fs.addStream(stream, Defaults("P" + std::to_string(i + 1), "product"), "U",
                   current->outlets[i], "sink", "in");
  }
};

// The options of a unit are varied so that one variable is met in both roles. A drum's T, for
// example, is a set value under PT, DT and KT and is left unset under PH, DH, PA and DS.
const std::vector<UnitCase> &cases() {
  using Q = std::map<std::string, double>;
  static const std::vector<UnitCase> all = {
      {"DrumPT",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "PT"}},
       Q{{"T", 330.0}, {"P", 1.5e5}}},
      {"DrumPH",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "PH"}},
       Q{{"duty", 0.0}, {"P", 1.5e5}}},
      {"DrumDT",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "DT"}},
       Q{{"deltaP", 2e4}, {"T", 330.0}}},
      {"DrumDH",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "DH"}},
       Q{{"deltaP", 2e4}, {"duty", -1000.0}}},
      {"DrumKT",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "KT"}},
       Q{{"flowcoefficient", 5e9}, {"T", 330.0}}},
      {"DrumPA",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "PA"}},
       Q{{"alfa", 0.1}, {"P", 1.5e5}}},
      {"DrumDS",
       "FlashDrum",
       {{"in", wet}},
       {"out"},
       {{"option", "DS"}},
       Q{{"deltaP", 2e4}, {"deltas", 0.0}}},
      {"Degasser",
       "FlashDegasser",
       {{"in", wet}},
       {"vapor", "condensate"},
       {{"option", "PT"}},
       Q{{"T", 330.0}, {"P", 1.5e5}}},
      {"Pump", "Pump", {{"in", water}}, {"out"}, {}, Q{{"P", 5e5}}},
      {"Pipe", "Pipe", {{"in", water}}, {"out"}, {}, Q{{"L", 200.0}, {"h", 5.0}}},
      {"CompressorP", "Compressor", {{"in", gas}}, {"out"}, {{"option", "P"}}, Q{{"P", 3e5}}},
      {"CompressorD", "Compressor", {{"in", gas}}, {"out"}, {{"option", "D"}}, Q{{"deltaP", -2e5}}},
      {"SeparatorP",
       "Separator",
       {{"in", wet}},
       {"out", "out"},
       {{"option", "P"}},
       Q{{"P", 1.5e5}, {"T", 320.0}},
       2},
      {"SeparatorD",
       "Separator",
       {{"in", wet}},
       {"out", "out"},
       {{"option", "D"}},
       Q{{"deltaP", 2e4}, {"T", 320.0}},
       2},
      {"SeparatorK",
       "Separator",
       {{"in", wet}},
       {"out", "out"},
       {{"option", "K"}},
       Q{{"flowcoefficient", 5e9}, {"T", 320.0}},
       2},
      {"SeparatorS",
       "Separator",
       {{"in", wet}},
       {"out", "out"},
       {{"option", "S"}},
       Q{{"deltaPstream[0]", 1e4}, {"deltaPstream[1]", 2e4}, {"T", 320.0}},
       2},
      {"Mixer", "Mixer", {{"in", water}, {"in", wet}}, {"out"}, {}, Q{}},
      {"Divider", "Divider", {{"in", wet}}, {"out", "out"}, {}, Q{{"outSplit[0]", 0.3}}},
      {"ExchangerUA",
       "Exchanger",
       {{"hotin", hot}, {"coldin", water}},
       {"hotout", "coldout"},
       {{"option", "UA"}},
       Q{{"U", 500.0}, {"A", 1.0}}},
      {"ExchangerThot",
       "Exchanger",
       {{"hotin", hot}, {"coldin", water}},
       {"hotout", "coldout"},
       {{"option", "Thot"}},
       Q{{"hotT", 340.0}}},
      {"ExchangerTcold",
       "Exchanger",
       {{"hotin", hot}, {"coldin", water}},
       {"hotout", "coldout"},
       {{"option", "Tcold"}, {"hotoption", "P"}},
       Q{{"coldT", 320.0}, {"hotP", 1.8e5}}},
  };
  return all;
}

class UnitRoles : public testing::TestWithParam<UnitCase> {
protected:
  static void SetUpTestSuite() {
    initializeKernel();
    kerneltest::registerTestFlowSheet<OneUnitLayout>("one unit, for the roles of its variables");
  }
  static void TearDownTestSuite() { uninitializeKernel(); }
};

TEST_P(UnitRoles, GivenValuesAreReadAndComputedOnesWritten) {
  const UnitCase &c = GetParam();
  // Must come before the create call below, whose constructor already builds the unit from this
  // case.
  current = &c;
  // The null persistency makes the constructor call build instead of waiting for a store to
  // restore the units. The node owns the flowsheet to the end of the test; fs and unit only refer
  // into it.
  std::unique_ptr<Node> node = NodeFactory().create("OneUnitForRoles", Defaults("FS", "roles"), 0,
                                                    nullptr, nullptr, nullptr);
  auto &fs = dynamic_cast<FlowSheet &>(*node);
  for (std::size_t i = 0; i < c.inlets.size(); ++i) {
    const Feed &feed = c.inlets[i].second;
    kerneltest::specifyFlows(fs, "F" + std::to_string(i + 1), feed.T, feed.P, "bar", feed.flows);
  }
  auto &unit = dynamic_cast<Object &>(fs.child("U"));
  for (const auto &[tag, value] : c.strings)
    unit.S(tag) = value;
  // The number is taken in the quantity's own units, without conversion: 1.5e5 for P means 1.5
  // bar.
  for (const auto &[tag, value] : c.quantities)
    unit.Q(tag).set(Value(value, unit.Q(tag).units()));
  // The Separator's split has one value per component, which the map of tags to single numbers
  // cannot express. Half of each component is sent to the first outlet.
  if (std::string(c.type) == "Separator")
    for (int j = 0; j < components.count(); ++j)
      unit.Q("outSplit[0]", j).set(Value(0.5));
  // Set-up runs before the values are recorded below, so the comparison at the end shows the
  // effect of calculate alone.
  fs.setup();

  struct Watched {
    Quantity *quantity;
    bool given;
    double value; // before the calculation: as given, or the mark
  };
  std::vector<Watched> watched;
  for (const auto &[tag, quantity] : unit.quantities()) {
    // A quantity for which givenNow returns no value is neither marked nor checked.
    const std::optional<bool> given = givenNow(unit, roleOf(unit, indexPattern(tag)));
    if (!given)
      continue;
    // A value of 330 becomes 452.223456789 and a zero becomes 0.123456789, so the offset marks
    // zeros too. Only a value near -0.333667 would be left as it was.
    if (!*given)
      quantity->set(Value(quantity->value() * 1.37 + 0.123456789, quantity->units()));
    // Read back after the mark is set, so a computed quantity is compared with its mark and a
    // given one with its input.
    watched.push_back({quantity, *given, quantity->value()});
  }
  {
    const VerbosityScope quiet(-20);
    fs.calculate(0);
  }
  // Stops here on an error, since an unfinished calculation could leave marks in place and report
  // them as wrong roles. The message, with its front(), is evaluated only on failure, when the
  // list is not empty.
  ASSERT_TRUE(unit.element<StringVector>("errors").value().empty())
      << unit.element<StringVector>("errors").value().front();
  for (const Watched &w : watched) {
    // The comparison is exact on purpose: a given value that is recalculated and differs only by
    // rounding also fails. One written back unchanged passes.
    if (w.given)
      EXPECT_EQ(w.quantity->value(), w.value) << w.quantity->tag() << " is given but written";
    else
      EXPECT_NE(w.quantity->value(), w.value) << w.quantity->tag() << " is computed but unwritten";
  }
}

INSTANTIATE_TEST_SUITE_P(Units, UnitRoles, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<UnitCase> &info) {
                           // GoogleTest accepts only letters, digits and underscores here, and
                           // each name must be unique, which binds the names chosen in cases().
                           return std::string(info.param.name);
                         });

} // namespace
