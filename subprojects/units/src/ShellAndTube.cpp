/*
 * Rates a shell-and-tube exchanger: it derives the exchange area and flow cross-section from the
 * tube geometry, and the overall heat transfer coefficient from the film, fouling and wall
 * resistances in series. calculateGeometry() has to run before preCalculate(), which needs the
 * inner tube diameter. Temperatures and streams come from the parent heat transfer unit, which is
 * looked up at each use.
 */
#include "velta/units/ShellAndTube.h"

#include "velta/core/MyCast.h"
#include "velta/streams/Stream.h"
#include "velta/units/HeatTransfer.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <numbers>
#include <sstream>

const char *const ShellAndTube::typeName = "ShellAndTube";

ShellAndTube::ShellAndTube(Defaults defaults, int id, Persistency *persistency, Node *parent,
                           Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      RatingHeat(defaults, id, persistency, parent, root),
      N("N", "Number of tubes", Value(1.0), nullptr),
      m("m", "Number of passes", Value(1.0), nullptr),
      L("L", "Length of tubes", 1.0, "m", nullptr),
      de("de", "Tube external diameter", 25.0, "mm", nullptr),
      s("s", "Tube thickness", 2.0, "mm", nullptr),
      R1f("R1f", "Process side fouling thermal resistance", 0.0, "m2*K/W", nullptr),
      R2f("R2f", "Utility side fouling thermal resistance", 0.0, "m2*K/W", nullptr),
      U1("U1", "Process side heat transfer coefficient", 300.0, "W/(m2*K)", nullptr),
      U2("U2", "Utility side heat transfer coefficient", 1000.0, "W/(m2*K)", nullptr),
      h("h", "Elevation positive for ascending", 0.0, "m", nullptr),
      eps("eps", "Rugosity", 0.0457, "mm", nullptr),
      D("D", "Shell inner diameter", 1.0, "m", nullptr),
      b("b", "Number of segmental baffles", Value(0.0), nullptr),
      c("c", "Fractional baffle cut", Value(0.0), nullptr),
      ns("ns", "Number of sealing strips pairs", Value(0.0), nullptr),
      d1("d1", "Inner diameter of inlet nozzle", 0.1, "m", nullptr),
      d2("d2", "Inner diameter of outlet nozzle", 0.1, "m", nullptr),
      di("di", "Tube internal diameter", 21.0, "mm", nullptr),
      At("At", "Tubes total cross-section available for fluid flow", 1.0, "m2", nullptr),
      km("km", "Thermal conductivity of the exchanger material", 1.0, "W/(m*K)", nullptr),
      Rm("Rm", "Heat transfer resistance of the exchanger material", 1.0, "m2*K/W", nullptr),
      theta("theta", "Angle positive for ascending", Value(0.0), nullptr),
      ed("ed", "Adimensional rugosity", Value(1e-6), nullptr) {
  static const char *const name = "ShellAndTube::ShellAndTube";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id);
  for (Quantity *q : {&N, &m, &L, &de, &s, &R1f, &R2f, &U1, &U2, &h, &eps, &D, &b, &c, &ns, &d1,
                      &d2, &di, &At, &km, &Rm, &theta, &ed})
    addVariable(*q);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

ShellAndTube::~ShellAndTube() = default;

void ShellAndTube::setup() {
  // The base class goes first, since the lines below change the roles of A and U: here they are
  // results of the geometry and the resistances, not inputs.
  RatingHeat::setup();
  A.unSetInput();
  U.unSetInput();
  for (Quantity *q : {&N, &m, &L, &de, &s, &U2, &U1, &D, &b, &c, &ns, &d1, &d2})
    q->setInput();
  for (Quantity *q : {&A, &U, &At, &km, &Rm, &di, &theta, &ed})
    q->setOutput();
}

// Computes the tube dimensions, the area and the inclination. Impossible input is reported by
// checkGeometry_() but does not stop the calculation, so the results may then be unusable.
void ShellAndTube::calculateGeometry() {
  static const char *const name = "ShellAndTube::calculateGeometry";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  constexpr double pi = std::numbers::pi;
  checkGeometry_();
  // The wall counts on both sides: 25 mm outside with a 2 mm wall leaves 21 mm.
  di = de - 2.0 * s;
  // The tubes are shared among the passes, so 100 tubes in 2 passes offer the cross-section of 50.
  At = N * di * di * pi / 4.0 / m;
  // The area is taken at the mean of the inner and outer diameter. One tube of 25 and 21 mm and 1
  // m length gives pi * 0.023 * 1 = 0.0723 m2.
  A = N * (di + de) * pi * L / 2.0;
  // The rise over the tube's own length: sin(theta) = h / L, so a
  // vertical tube (h = L) stands at 90 degrees. No tube rises more than
  // its length.
  Value rise = h / L;
  // The negated comparison also catches a NaN, which would pass a plain test for greater than 1.
  // Limiting the ratio to -1 or 1 keeps asin within its domain; a length that is not positive has
  // already been reported by checkGeometry_().
  if (L.value() > 0.0 && !(std::fabs(rise.value()) <= 1.0)) {
    setError("Elevation of the tubes greater than their length");
    rise = Value(rise.value() < 0.0 ? -1.0 : 1.0);
  }
  theta = asin(rise);
  ed = eps / di;
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

void ShellAndTube::checkGeometry_() {
  // Each of these made the rating's coefficients or area 0, infinite or
  // NaN without a word.
  std::ostringstream impossible;
  // Gathers all failed conditions into one message instead of stopping at the first. A stream
  // position above 0 means that something was written already, so a separator is due. The
  // conditions state what must hold, so a NaN fails them too.
  const auto require = [&](bool holds, const char *what) {
    if (!holds)
      impossible << (impossible.tellp() > 0 ? "; " : "") << what;
  };
  require(N.value() >= 1.0, "at least one tube (N >= 1)");
  require(m.value() >= 1.0, "at least one pass (m >= 1)");
  require(L.value() > 0.0, "a positive tube length L");
  require(s.value() >= 0.0 && de.value() - 2.0 * s.value() > 0.0,
          "a tube wall thinner than the tube's radius (0 <= s < de / 2)");
  require(D.value() > 0.0, "a positive shell diameter D");
  require(b.value() >= 0.0, "no negative number of baffles b");
  require(c.value() >= 0.0 && c.value() < 0.5, "a baffle cut c from 0 to below 0.5");
  require(d1.value() > 0.0 && d2.value() > 0.0, "positive nozzle diameters d1 and d2");
  if (impossible.tellp() > 0)
    setError("Impossible geometry of " + tag() + ": it needs " + impossible.str());
}

// Updates the wall conductivity, the wall resistance and U from the current temperatures of the
// parent unit, using the diameters left by calculateGeometry().
void ShellAndTube::preCalculate() {
  static const char *const name = "ShellAndTube::preCalculate";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  HeatTransfer &unit = owner(name);
  // deltaT is inlet minus outlet temperature, so each side's mean lies half
  // of it above its outlet.
  const Value Tm = ((unit.T1 + unit.deltaT1 / 2.0) + (unit.T2 + unit.deltaT2 / 2.0)) / 2.0;
  // The conductivity of the tube material grows linearly with temperature.
  km = (Value(7.54) + Tm / Value(50.0, "K")) * Value(1.0, "W/(m*K)");
  // This is the resistance of a cylindrical wall referred to the mean diameter, the same basis as
  // A. At a mean temperature of 350 K, km is 7.54 + 7 = 14.54 W/(m*K), and tubes of 25 and 21 mm
  // give about 1.38e-4 m2*K/W.
  Rm = (de + di) * log(de / di) / (4.0 * km);
  // Resistances in series add up, so the weaker film dominates. With that wall, no fouling and
  // films of 300 and 1000 W/(m2*K), U comes to about 224.
  U = 1.0 / (1.0 / U1 + 1.0 / U2 + R1f + R2f + Rm);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Describes a stream for messages. A phase type below 1 or one named Null falls through to the
// wording for several phases, which quotes the stream's type instead.
std::string ShellAndTube::phasesOf(const Stream &stream) {
  // The total phase of a stream of several phases has no phase type.
  const int kind = stream.Tphase->phaseType();
  const std::string &name = Velta::Utility::phaseTypeName(kind);
  if (kind >= 1 && name != "Null")
    return "a " + name + " stream";
  return "a stream of several phases (" + stream.type() + ")";
}

// The rating works only as a child of a HeatTransfer unit, since the parent is cast to that type.
HeatTransfer &ShellAndTube::owner(const char *caller) const {
  return *my_cast<HeatTransfer *>(parentNode(), caller);
}

namespace {

// Turns a null stream pointer into an error that names the rating, so the four accessors below can
// return references.
Stream &bound(Stream *stream, const ShellAndTube &rating, const char *caller) {
  if (!stream)
    throw ErrorRunTime(caller, ("the heat transfer unit of " + rating.tag() +
                                " has not bound its streams yet")
                                   .c_str());
  return *stream;
}

} // namespace

// Asks the parent at each call instead of keeping a pointer, so streams that are bound anew are
// picked up.
Stream &ShellAndTube::in1() const {
  static const char *const name = "ShellAndTube::in1";
  return bound(owner(name).in1(), *this, name);
}

Stream &ShellAndTube::out1() const {
  static const char *const name = "ShellAndTube::out1";
  return bound(owner(name).out1(), *this, name);
}

Stream &ShellAndTube::in2() const {
  static const char *const name = "ShellAndTube::in2";
  return bound(owner(name).in2(), *this, name);
}

Stream &ShellAndTube::out2() const {
  static const char *const name = "ShellAndTube::out2";
  return bound(owner(name).out2(), *this, name);
}
