/*
 * Separates a stream into its vapour and everything else without solving a new equilibrium: the
 * inlet's phases are copied to the two outlets at the inlet's temperature and pressure. The first
 * outlet takes the vapour and the second each other phase, with fractions rescaled to the
 * condensate. Both outlets are then prepared for their own flash. The streams_ check must succeed
 * before phases are moved, since the copying steps rely on the phases it has found. The reverse
 * calculation, revert, rebuilds the inlet from the outlets.
 */
#include "velta/units/Degasser.h"

#include "velta/phases/Mass.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

using Velta::Utility::MassBalanceMode;
using Velta::Utility::PhaseIndex;
using Velta::Utility::PhaseType;

namespace {

const int vaporIndex = static_cast<int>(PhaseIndex::vapor);
constexpr const char *goName = "Degasser::go";

// A total phase of its own (every multi-phase stream, and the simple
// single-phase streams) is built up from the phases it receives.
bool ownsTotal(Stream &s) {
  return std::find(s.phases().begin(), s.phases().end(), s.Tphase) == s.phases().end();
}

// An outlet phase that received the inlet's only phase of its side whole,
// into a phase of the same type, holds that phase's solved state; a
// condensate's emptied vapour phase is no state of its own.
void holdSolvedState(Stream &in, Stream &outlet, bool vaporSide) {
  Phase::Mass *source = nullptr;
  for (Phase::Mass *p : in.phases())
    if ((p->phaseIndex() == vaporIndex) == vaporSide) {
      // A second phase on this side means the inlet's side was split, so no single state can be
      // handed on.
      if (source)
        return;
      source = p;
    }
  Phase::Mass *target = source ? outlet.findPhase(source->phaseIndex()) : nullptr;
  const bool ownPhases = outlet.nphases() == 1 || !vaporSide;
  // The types must match exactly; a derived or different phase class could hold quantities that
  // the copy did not fill.
  if (target && ownPhases && typeid(*target) == typeid(*source))
    outlet.holdSolvedState({target});
}

} // namespace

const char *const Degasser::typeName = "Degasser";

Degasser::Degasser(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      SimpleUnit(defaults, id, persistency, typeName) {
  maxNIn = 1;
  maxNOut = 2;
  inletRequired(0);
  // Users may name the ports by content; the code below relies on slot 0 being vapour and slot 1
  // condensate.
  registerSynonym("vapor", "out1");
  registerSynonym("condensate", "out2");
}

Degasser::~Degasser() = default;

int Degasser::locationFromPort(std::string port) {
  if (port == "out1")
    return PortTable::north;
  if (port == "out2")
    return PortTable::south;
  return PortTable::west;
}

// Fetches the three streams and reports the first obstacle as an error. The pointers may be used
// only if it returns true.
bool Degasser::streams_(const char *caller, Stream *&in, Stream *&vapor, Stream *&condensate) {
  if (!inletConnected(0)) {
    setError("no inlet connected, nothing to do");
    return false;
  }
  if (!outletConnected(0) || !outletConnected(1)) {
    setError("no outlet connected, nothing to do");
    return false;
  }
  in = inletStream(0, caller);
  vapor = outletStream(0, caller);
  condensate = outletStream(1, caller);
  if (in->findPhaseIndex(vaporIndex) == -1 || vapor->findPhaseIndex(vaporIndex) == -1) {
    setError("inlet and vapor outlet need a vapor phase, nothing to do");
    return false;
  }
  // Each non-vapour phase of the inlet needs a counterpart in the condensate. Because of this
  // test, toCondensate_ and revert can dereference findPhase without checking for null.
  for (Phase::Mass *p : in->phases())
    if (p->phaseIndex() != vaporIndex && condensate->findPhaseIndex(p->phaseIndex()) == -1) {
      setError("condensate outlet has no phase " + Velta::Utility::phaseIndexName(p->phaseIndex()) +
               ", nothing to do");
      return false;
    }
  return true;
}

void Degasser::go(SolutionMode mode, int) {
  // The flag is used up by every call, even one that returns early or runs in a simultaneous
  // solution, so it vouches for a single calculation and must be set again for the next.
  const bool inletSolved = std::exchange(inletSolved_, false) && !inSimultaneousSolution(mode);
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, goName, "Entered for " << fullTag());
  Stream *in = nullptr, *vaporStream = nullptr, *condensateStream = nullptr;
  if (!streams_(goName, in, vaporStream, condensateStream))
    return;
  vaporStream->T = in->T;
  condensateStream->T = in->T;
  vaporStream->P = in->P;
  condensateStream->P = in->P;
  // The vapour fraction is needed to rescale the fractions of the other phases.
  const Value f = inletVapor_(*in).fraction;
  splitPhases_(*in, *vaporStream, *condensateStream, f);
  // The flashes are prepared after the split, since their estimates start from the phase values
  // just copied.
  prepareOutletFlash(*vaporStream);
  prepareOutletFlash(*condensateStream);
  if (inletSolved) {
    holdSolvedState(*in, *vaporStream, true);
    holdSolvedState(*in, *condensateStream, false);
  }
  incrementCalculations();
  VELTA_LOG(verbosity(), 2, goName, "Done");
  VELTA_TRACE_END(goName)
}

Phase::Mass &Degasser::inletVapor_(Stream &in) {
  // The fluid phase: "Vphase", or "Xphase" of solid-bearing streams, or
  // else the phase that carries the vapour index.
  Phase::Mass *V = nullptr;
  if (in.hasChild("Vphase"))
    V = my_cast<Phase::Mass *>(&in.child("Vphase"), goName);
  else if (in.hasChild("Xphase"))
    V = my_cast<Phase::Mass *>(&in.child("Xphase"), goName);
  else
    V = in.findPhase(vaporIndex);
  if (!V)
    throw ErrorBrowsing(goName, fullTag().c_str(), type().c_str(),
                        "Vphase or Xphase required in inlet stream");
  // A phase can be found by name or index and still be of another type, so the type is tested
  // separately. Unlike streams_, this throws.
  if (V->phaseType() != static_cast<int>(PhaseType::vapor))
    throw ErrorBrowsing(goName, fullTag().c_str(), type().c_str(),
                        "vapor phase required in inlet stream");
  return *V;
}

void Degasser::splitPhases_(Stream &in, Stream &vapor, Stream &condensate, const Value &f) {
  // A vapour outlet with several phases may hold liquid from an earlier calculation, which is
  // emptied here.
  if (vapor.nphases() > 1)
    for (Phase::Mass *p : vapor.phases())
      if (p->phaseType() != static_cast<int>(PhaseType::vapor)) {
        emptyPhase(*p);
      }
  const bool vaporTotal = ownsTotal(vapor);
  const bool condensateTotal = ownsTotal(condensate);
  // toCondensate_ adds each phase to this total, so flows from the last calculation must be
  // cleared first.
  if (condensateTotal) {
    emptyPhase(*condensate.Tphase);
  }
  for (Phase::Mass *p : in.phases()) {
    if (p->phaseIndex() == vaporIndex)
      toVaporOutlet_(*p, vapor, condensate, vaporTotal);
    else
      toCondensate_(*p, condensate, condensateTotal, f);
  }
  if (condensateTotal) {
    // The condensate's own flash state (phase split, densities of its
    // equation-of-state phases) follows the phases it has just received,
    // so that its total properties are those of these phases.
    condensate.initializeNonPersistents();
    condensate.prepare_residuals();
    condensate.Tphase->calculateProperties(condensate.P, condensate.T, true);
  }
}

void Degasser::toVaporOutlet_(const Phase::Mass &p, Stream &vapor, Stream &condensate,
                              bool vaporTotal) {
  VELTA_LOG(verbosity(), 2, goName, "Looking for vapor phase in vaporPhase");
  Phase::Mass &target = *vapor.findPhase(vaporIndex);
  assignPhaseValues(target, p);
  // Set after the copy, which may bring the inlet's fraction along: the vapour is now the whole of
  // its stream.
  target.fraction = Value(1.0);
  if (vaporTotal)
    assignPhaseValues(*vapor.Tphase, p);
  VELTA_LOG(verbosity(), 2, goName, "Looking for vapor phase in condensateStream");
  // A condensate stream that has a vapour phase keeps it, but without flow or share.
  if (Phase::Mass *m = condensate.findPhase(vaporIndex)) {
    m->clear();
    m->fraction = Value(0.0);
  }
}

void Degasser::toCondensate_(const Phase::Mass &p, Stream &condensate, bool condensateTotal,
                             const Value &f) {
  VELTA_LOG(verbosity(), 2, goName,
            "Looking for phase " << Velta::Utility::phaseIndexName(p.phaseIndex())
                                 << " in condensateStream");
  Phase::Mass &target = *condensate.findPhase(p.phaseIndex());
  assignPhaseValues(target, p);
  if (condensateTotal)
    *condensate.Tphase += p;
  // Rescales to the stream without vapour: with f = 0.6, phases of 0.3 and 0.1 become 0.75 and
  // 0.25. An inlet that is all vapour has f = 1 and gets 0 instead of a division by zero.
  target.fraction = f.value() == 1.0 ? Value(0.0) : p.fraction / (Value(1.0) - f);
}

// Works from the outlets back to the inlet, under the same conditions as go. Temperature and
// pressure come from the vapour outlet.
void Degasser::revert() {
  static const char *const name = "Degasser::revert";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  Stream *in = nullptr, *vaporStream = nullptr, *condensateStream = nullptr;
  if (!streams_(name, in, vaporStream, condensateStream))
    return;
  in->Q("T") = vaporStream->T;
  in->Q("P") = vaporStream->P;
  // The flow of both outlets together is the base of the fractions: 3 of vapour and 1 of liquid
  // give 0.75 and 0.25.
  const Value r = vaporStream->Tphase->totalFlow() + condensateStream->Tphase->totalFlow();
  const double n = static_cast<double>(in->nphases());
  for (Phase::Mass *p : in->phases()) {
    const Phase::Mass &source = p->phaseIndex() == vaporIndex
                                    ? *vaporStream->Tphase
                                    : *condensateStream->findPhase(p->phaseIndex());
    assignPhaseValues(*p, source);
    // Empty outlets give every phase an equal share.
    p->fraction = r.value() != 0.0 ? source.totalFlow() / r : Value(1.0 / n);
  }
  // The assignment must come before the addition, as it overwrites the inlet's old total.
  assignPhaseValues(*in->Tphase, *condensateStream->Tphase);
  *in->Tphase += *vaporStream->Tphase;
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
