/*
 * Separates a feed into vapour and two liquids: DRUM flashes it, and SEP divides the drum's liquid
 * L12 by component fractions into light L1 and heavy L2. setup gives the units their
 * specifications and the first split fractions. The assignments of makeUserEquations then correct
 * the water fraction towards the target xH2O in L1 and give SEP the temperature of L12.
 */
#include "velta/flowsheet/Decanter.h"

#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <array>

const char *const Decanter::typeName = "Decanter";

namespace {

// Fractions of the first nine components sent to the light liquid.
constexpr std::array<double, 9> lightSplits = {0.2, 0.5, 0.5, 1.0, 0.8, 0.5, 1.0, 1.0, 1.0};

} // namespace

Decanter::Decanter(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      xH2O("xH2O", "Molar fraction of water in the light phase", Value(0.01), nullptr) {
  static const char *const name = "Decanter::Decanter";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  maxNIn = 1;
  maxNOut = 3;
  inletRequired(0);
  addVariable(xH2O);
  if (persistency == nullptr) {
    VELTA_LOG(verbosity(), 1, name, "Define unit operations");
    addUnit("FlashDegasser<StreamIdealLiquidVapor>", defaults.relay("DRUM", "VL Flash"));
    addUnit("Separator<2>", defaults.relay("SEP", "Split organics"));
    VELTA_LOG(verbosity(), 1, name, "Define stream objects and connect");
    addStream("StreamIdealLiquidVapor", defaults.relay("L12", "Liquid"), "DRUM", "out2", "SEP",
              "in");
    VELTA_LOG(verbosity(), 2, name, "Setting input streams");
    addStream("StreamIdealLiquidVapor", defaults.relay("F", "Feed stream"), "source", "out", "DRUM",
              "in");
    VELTA_LOG(verbosity(), 2, name, "Setting output streams");
    addStream("StreamVapor", defaults.relay("V", "Vapor Phase"), "DRUM", "out1", "sink", "in");
    addStream("StreamIdealLiquidVapor", defaults.relay("L1", "Light Liquid Phase"), "SEP", "out1",
              "sink", "in");
    addStream("StreamIdealLiquidVapor", defaults.relay("L2", "Heavy Liquid Phase"), "SEP", "out2",
              "sink", "in");
    // The limits are the ports the decanter has: one inlet, three outlets.
    maxNIn = 1;
    // Adding the four outer streams raised the limits, the inlets from 1 to 2 and the outlets from
    // 3 to 6.
    maxNOut = 3;
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

Decanter::~Decanter() = default;

// The codes do not follow the port numbers: out2 gives 2 and out3 gives 1. Any other name, the
// inlet's included, gives 3.
int Decanter::locationFromPort(std::string port) {
  if (port == "out1")
    return 0;
  if (port == "out2")
    return 2;
  if (port == "out3")
    return 1;
  return 3;
}

void Decanter::makeUserEquations(Position &position) {
  static const char *const name = "Decanter::makeUserEquations";
  VELTA_TRACE_BEGIN
  // Written at every assembly whatever the verbosity.
  const int always = verbosity() + 100;
  VELTA_LOG(always, 1, name, "Entered for " << tag());
  // A reference, since the assignment below writes the new fraction back into SEP.
  Value &split = Q("SEP.outSplit", 0, "H2O");
  const Value &x = Q("L1:Tphase.x", "H2O");
  VELTA_LOG(always, 2, name, "SEP.outSplit[0][H2O] = " << split);
  VELTA_LOG(always, 2, name, "L1.Tphase.x[H2O] = " << x);
  // Equals split * xH2O / x, so the split stays put once x has reached xH2O. With split 0.2, x
  // 0.02 and xH2O 0.01 it gives 0.2 * (1 - 0.5) = 0.1. x must not be zero.
  const Value rhs = split * (dimensionlessOne + (xH2O - x) / x);
  // The text spells out the same formula as rhs; change the two together.
  makeAssignment(position, &split, rhs, "water content of organic phase",
                 "Q(\"SEP.outSplit\", 0, \"H2O\") * (One + (xH2O - (Q(\"L1:Tphase.x\", \"H2O\"))) "
                 "/ (Q(\"L1:Tphase.x\", \"H2O\")))",
                 0, Velta::Utility::ScalingMode::arctangent, 0.0, 1.0, dimensionlessOne);
  // The separator flashes its outlets at its own T: the liquids part at the
  // drum's temperature, not at the 298.15 K it starts from.
  makeAssignment(position, &Q("SEP.T"), Value(Q("L12.T")), "temperature of the liquids",
                 "Q(\"L12.T\")", 0, Velta::Utility::ScalingMode::noscaling, 0.0, 1.0,
                 dimensionlessOne);
  VELTA_TRACE_END(name)
}

void Decanter::setup() {
  static const char *const name = "Decanter::setup";
  VELTA_TRACE_BEGIN
  const int always = verbosity() + 100;
  VELTA_LOG(always, 1, name, "Entered for " << tag());
  S("DRUM.option") = "DH";
  Q("DRUM.deltaP").set(0.0, "Pa");
  Q("DRUM.duty").set(0.0, "W");
  S("SEP.option") = "D";
  Q("SEP.deltaP").set(0.0, "Pa");
  // Set by position in the component list, so the order of the table matters. If H2O is among
  // these components, its value is just a start that makeUserEquations corrects.
  for (std::size_t j = 0; j < lightSplits.size(); ++j)
    Q("SEP.outSplit", 0, static_cast<int>(j)).set(Value(lightSplits[j]));
  FlowSheet::setup();
  VELTA_LOG(always, 2, name, "Done");
  VELTA_TRACE_END(name)
}
