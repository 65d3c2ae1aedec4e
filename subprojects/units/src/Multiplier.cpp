/*
 * Copies its single inlet in full to each connected outlet instead of dividing it. Mass and energy
 * are therefore not conserved across the unit, and the two balance methods return the resulting
 * imbalance.
 */
#include "velta/units/Multiplier.h"

#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

const char *const Multiplier::typeName = "Multiplier";

Multiplier::Multiplier(Defaults defaults, int id, Persistency *persistency, Node *parent,
                       Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      SimpleUnit(defaults, id, persistency, typeName) {
  maxNIn = 1;
  maxNOut = -1;
  inletRequired(0);
}

Multiplier::~Multiplier() = default;

void Multiplier::go(SolutionMode, int) {
  static const char *const name = "Multiplier::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  if (nIn.value() == 0) {
    setError("no inlet connected, nothing to do");
    return;
  }
  if (nOut.value() == 0) {
    setError("no outlet connected, nothing to do");
    return;
  }
  const Stream *in = inletStream(0, name);
  for (EdgeBase *edge : outlets_) {
    Stream *out = my_cast<Stream *>(edge, name);
    // The copy has to come first, since the flash is then prepared on the outlet's new contents.
    out->assign(*in);
    prepareOutletFlash(*out);
  }
  incrementCalculations();
  VELTA_TRACE_END(name)
}

// Inlet minus nOut copies of it: 2 kg/s with three outlets gives 2 * -(3 - 1) = -4 kg/s, and a
// single outlet gives zero. Without an inlet there is no stream to read, so zero is returned.
Value Multiplier::massBalance() {
  static const char *const name = "Multiplier::massBalance";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), -1, name, "Entered for " << fullTag());
  if (!inletConnected(0))
    return Value(0.0, "kg/s");
  const Stream *in = inletStream(0, name);
  return in->Tphase->mdot * -static_cast<double>(nOut.value() - 1);
  VELTA_TRACE_END(name)
}

// Same rule as the mass balance, applied to the inlet's enthalpy flow.
Value Multiplier::energyBalance() {
  static const char *const name = "Multiplier::energyBalance";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), -1, name, "Entered for " << fullTag());
  if (!inletConnected(0))
    return Value(0.0, "W");
  Stream *in = inletStream(0, name);
  return enthalpyFlow(*in) * -static_cast<double>(nOut.value() - 1);
  VELTA_TRACE_END(name)
}
