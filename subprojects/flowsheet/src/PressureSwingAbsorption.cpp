/*
 * Models hydrogen recovery from a gas as a fixed-yield separator followed by a flash of the
 * offgas. The constructor wires the two units: feed S01 enters SEPARATOR, S02 leaves it as
 * product, and S03 passes through F2 to become S04. Before each solution pre turns recovery and
 * purity into split fractions for the separator and sets the flash conditions; afterwards post
 * compares the feed with the operating window and issues warnings. The split names H2 and six
 * impurities, and standAloneShortfall reports which of these the component list lacks.
 */
#include "velta/flowsheet/PressureSwingAbsorption.h"

#include "velta/components/ListComponents.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <cmath>

const char *const PressureSwingAbsorption::typeName = "PressureSwingAbsorption";

namespace {

const char *const calculated = "calculated";
const char *const fixed = "fixed";

} // namespace

PressureSwingAbsorption::PressureSwingAbsorption(Defaults defaults, int id,
                                                 Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      recovery("recovery", "H2 recovery", Value(0.7), nullptr),
      purity("purity", "H2 purity", Value(0.99999), nullptr),
      option("option", "Recovery mode", calculated, nullptr) {
  static const char *const name = "PressureSwingAbsorption::PressureSwingAbsorption";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  maxNIn = 1;
  maxNOut = 2;
  inletRequired(0);
  addVariable(recovery);
  addVariable(purity);
  addVariable(option);
  // The variables above are registered in both cases, but the units and streams are defined only
  // when there is no persistency.
  if (persistency == nullptr) {
    VELTA_LOG(verbosity(), 1, name, "Define unit operations");
    addUnit("Separator<2>",
            defaults.relay("SEPARATOR", "PressureSwingAbsorption fixed yield separation"));
    addUnit("FlashDrum", defaults.relay("F2", "Flash offgas outlet"));
    VELTA_LOG(verbosity(), 1, name, "Define stream objects and connect");
    const std::string type = "StreamIdealLiquidVapor";
    addStream(type, defaults.relay("S03", "Offgas"), "SEPARATOR", "out2", "F2", "in");
    VELTA_LOG(verbosity(), 2, name, "Setting input streams");
    addStream(type, defaults.relay("S01", "Syngas or fluegas"), "source", "out", "SEPARATOR", "in");
    VELTA_LOG(verbosity(), 2, name, "Setting output streams");
    addStream(type, defaults.relay("S02", "H2"), "SEPARATOR", "out1", "sink", "in");
    addStream(type, defaults.relay("S04", "Flashed Offgas"), "F2", "out", "sink", "in");
    // The limits are the ports the unit has: one inlet, two outlets.
    maxNIn = 1;
    maxNOut = 2;
  }
  registerSynonym("h2", "out1");
  registerSynonym("offgas", "out2");
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

PressureSwingAbsorption::~PressureSwingAbsorption() = default;

// These share one split fraction in pre, which sets it for each by name. standAloneShortfall walks
// the same array, so a component added here is covered by both.
const std::array<const char *, 6> PressureSwingAbsorption::impurities = {"H2O", "N2", "O2",
                                                                         "CH4", "CO",  "CO2"};

// Returns an empty string when H2 and all the impurities are found. Otherwise it returns a
// sentence fragment for a message, for example "the components N2, O2, which its split names, are
// not in the component list".
std::string PressureSwingAbsorption::standAloneShortfall() {
  std::string missing;
  std::size_t count = 0;
  const auto note = [&](const char *component) {
    try {
      // The lookup is made only for its exception: an Error means that the component is absent,
      // and the search goes on so that one message can list them all.
      components.lookup(component);
    } catch (const Error &) {
      // The postfix increment tests the old count, so the first name gets no comma before it while
      // count still ends as the number missing, which selects singular or plural below.
      missing += (count++ == 0 ? "" : ", ") + std::string(component);
    }
  };
  note("H2");
  for (const char *impurity : impurities)
    note(impurity);
  if (count == 0)
    return {};
  return "the component" + std::string(count == 1 ? " " : "s ") + missing +
         ", which its split names, " + (count == 1 ? "is" : "are") +
         " not in the component list";
}

// Only the literal port names are matched. Anything else, the synonyms h2 and offgas included,
// gives 3, which is neither outlet index.
int PressureSwingAbsorption::locationFromPort(std::string port) {
  if (port == "out1")
    return 0;
  if (port == "out2")
    return 1;
  return 3;
}

// The recovery rises with pressure and stays below 1. At 1500000 the exponent is -0.7 - 0.07 =
// -0.77, the power is 0.170 and the recovery 0.830; at 3000000 it is 0.966.
double PressureSwingAbsorption::calculatedRecovery(double pressure) {
  return 1.0 - std::pow(10.0, pressure * -0.7 / 1500000.0 - 0.07);
}

void PressureSwingAbsorption::setup() {
  VELTA_LOG(verbosity(), 1, "PressureSwingAbsorption::setup", "Entered for " << tag());
}

void PressureSwingAbsorption::pre(SolutionMode, int) {
  static const char *const name = "PressureSwingAbsorption::pre";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Value atm(1.0, "atm");
  VELTA_LOG(verbosity(), 2, name, "Setting input values");
  S("SEPARATOR.option") = "D";
  Q("SEPARATOR.deltaP") = Value(0.4, "bar");
  Q("SEPARATOR.T") = Q("S01.T");
  // In calculated mode the recovery variable is overwritten from the feed pressure on each call;
  // in fixed mode the value it holds is used. Any other option throws.
  if (option.value() == calculated)
    recovery = Value(calculatedRecovery(Q("S01.P").value()));
  else if (option.value() != fixed)
    throw ErrorBrowsing(name, tag().c_str(), option.description().c_str(), option.value().c_str());
  // The product takes x * recovery of H2 per mole of feed, and (1 - purity) / purity moles of
  // impurity with each mole of it. Dividing by the impurity in the feed, 1 - x, gives the fraction
  // of each impurity that goes to the product. With x = 0.75, recovery 0.8 and purity 0.99 that is
  // 0.6 * 0.0101 / 0.25 = 0.0242. The formula needs x below 1 and counts everything except H2 as
  // impurity.
  const Value x = Q("S01:Tphase.x", "H2");
  const Value f = x * recovery * (dimensionlessOne - purity) / purity / (dimensionlessOne - x);
  for (const char *impurity : impurities)
    Q("SEPARATOR.outSplit", 0, impurity) = f;
  // Index 0 is the outlet out1, the H2 product, as in locationFromPort.
  Q("SEPARATOR.outSplit", 0, "H2") = recovery;
  S("F2.option") = "PT";
  // Adding one atmosphere turns a gauge pressure of 2 psi into an absolute one, about 1.15 bar.
  // The temperature below is 40 degrees Celsius.
  Q("F2.P") = atm + Value(2.0, "psi");
  Q("F2.T") = Value(313.15, "K");
  VELTA_TRACE_END(name)
}

void PressureSwingAbsorption::post(SolutionMode, int) {
  static const char *const name = "PressureSwingAbsorption::post";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const Value atm(1.0, "atm");
  const Value &p = Q("S01.P");
  const Value &t = Q("S01.T");
  const double x = Q("S01:Tphase.x", "H2").value();
  // The pressure limits are gauge values made absolute, about 21.7 bar here and 4.5 bar below. The
  // comparisons in this method are strict, so a feed exactly on a limit gives no warning, and a
  // warning does not stop the calculation.
  if (p > Value(300.0, "psi") + atm)
    reportWarning("Warning: inlet pressure too high");
  if (p < Value(50.0, "psi") + atm)
    reportWarning("Warning: inlet pressure too low");
  if (t > Value(323.15, "K"))
    reportWarning("Warning: inlet temperature too high");
  if (t < Value(277.15, "K"))
    reportWarning("Warning: inlet temperature too low");
  if (x > 0.99999)
    reportWarning("Warning: inlet hydrogen concentration too high");
  if (x < 0.25)
    reportWarning("Warning: inlet hydrogen concentration too low");
  VELTA_LOG(verbosity(), 2, name, "Calculating output values");
  incrementCalculations();
  VELTA_TRACE_END(name)
}
