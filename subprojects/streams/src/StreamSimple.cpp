/*
 * Distributes a stream's total flow over its phases without solving an equilibrium: a component
 * goes whole to one phase, chosen from its solid flag and critical temperature. The base
 * constructor fills the table of home phases, the template constructor builds the total phase and
 * the vapour, liquid and solid phases, and updateFlash() uses both to set flows and fractions. The
 * table is static and so shared between streams of these types; it must match the component list
 * in force when updateFlash() runs.
 */
#include "velta/streams/StreamSimple.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/phases/Total.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <string>

using Velta::Utility::PhaseIndex;
using Velta::Utility::phaseIndexName;
using Velta::Utility::phaseTypeName;

// One PhaseIndex per component, stored as int. Constructing another stream rebuilds it for the
// existing ones too, which changes nothing for them as long as the components stay the same.
std::vector<int> StreamBaseSimple::componentPhase_;

namespace {

// The PhaseType of a PhaseIndex (0 outside the table).
int phaseTypeOfIndex(int index) {
  if (index == static_cast<int>(PhaseIndex::vapor))
    return 1;
  // The range tests rely on liquid1 to liquid3, and below solid1 to solid9, being consecutive
  // values. updateFlash() compares the result with phaseType().
  if (index >= static_cast<int>(PhaseIndex::liquid1) &&
      index <= static_cast<int>(PhaseIndex::liquid3))
    return 2;
  if (index >= static_cast<int>(PhaseIndex::solid1) &&
      index <= static_cast<int>(PhaseIndex::solid9))
    return 3;
  return 0;
}

std::string logName(int nV, int nL, int nS, const char *operation) {
  return "StreamSimple<" + std::to_string(nV) + "," + std::to_string(nL) + "," +
         std::to_string(nS) + ">::" + operation;
}

} // namespace

// These specialisations stand ahead of the constructor that calls typeName(), since a
// specialisation has to be declared before a use that would instantiate the template.
template <> const char *StreamSimple<1, 1, 1>::typeName() { return "StreamSimpleLiquidSolidVapor"; }
template <> const char *StreamSimple<1, 0, 0>::typeName() { return "StreamSimpleVapor"; }
template <> const char *StreamSimple<0, 1, 1>::typeName() { return "StreamSimpleLiquidSolid"; }
template <> const char *StreamSimple<0, 1, 0>::typeName() { return "StreamSimpleLiquid"; }
template <> const char *StreamSimple<0, 0, 1>::typeName() { return "StreamSimpleSolid"; }

StreamBaseSimple::StreamBaseSimple(Defaults defaults, int id, Persistency *persistency,
                                   Node *parent, Node *root)
    : Stream(defaults, id, persistency, parent, root) {
  flowoption = "Mw";
  // A negative count would become a huge size_t, hence the lower bound of 0.
  componentPhase_.assign(static_cast<std::size_t>(std::max(NCOMPONENTS, 0)), 0);
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const ComponentGeneric &c = *components[i];
    int home = static_cast<int>(PhaseIndex::liquid1);
    // Solids are sorted out first, so Tc decides for fluids alone: one with Tc below the reference
    // temperature cannot condense there and goes to the vapour, one at or above it keeps liquid1.
    if (c.isSolid())
      home = static_cast<int>(PhaseIndex::solid1);
    else if (c.Tc() < referenceTemperature)
      home = static_cast<int>(PhaseIndex::vapor);
    componentPhase_[static_cast<std::size_t>(i)] = home;
  }
}

StreamBaseSimple::~StreamBaseSimple() = default;

// Tries three places for a component: the phase with its home index, then a phase of the same
// kind, then the first phase. In StreamSimple<0,1,0> a component headed for the vapour fails the
// first two and ends in the liquid, so its flow still counts.
void StreamBaseSimple::updateFlash() {
  static const char *const name = "StreamBaseSimple::updateFlash";
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  VELTA_TRACE_BEGIN
  Value accumulated = Tphase->totalFlow();
  accumulated.setZero();
  for (int t = 0; t < NCOMPONENTS; ++t) {
    const int home = componentPhase_[static_cast<std::size_t>(t)];
    VELTA_LOG(streamVerbosity(), 2, name,
              "Component[" << t << "] = " << components[t]->name() << " is headed for phase "
                           << phaseIndexName(home));
    const Value &flow = Tphase->flow(t);
    bool placed = false;
    for (Phase::Mass *p : phases_) {
      VELTA_LOG(streamVerbosity(), 2, name, "Now looking at phase " << p->fullTag());
      if (p->phaseIndex() == home) {
        p->flow(t) = flow;
        accumulated += flow;
        VELTA_LOG(streamVerbosity(), 2, name, "Sending to " << phaseIndexName(home));
        placed = true;
      } else {
        // Clears what an earlier calculation left here. The fallbacks below depend on it, as they
        // write to the phase they choose and leave the others alone.
        p->flow(t).setZero();
      }
    }
    if (!placed) {
      const int homeType = phaseTypeOfIndex(home);
      for (Phase::Mass *p : phases_) {
        VELTA_LOG(streamVerbosity(), 2, name, "Now looking at phase " << p->fullTag());
        if (p->phaseType() == homeType) {
          p->flow(t) = flow;
          accumulated += flow;
          VELTA_LOG(streamVerbosity(), 2, name, "Sending to " << phaseTypeName(homeType));
          placed = true;
        }
      }
    }
    if (!placed && !phases_.empty()) {
      VELTA_LOG(streamVerbosity(), 2, name, "Sending to first phase, whatever");
      phases_.front()->flow(t) = flow;
      accumulated += flow;
    }
  }
  // A separate loop, because the fractions need the finished sum. With 3 units of flow placed in
  // the vapour and 1 in the liquid, accumulated is 4 and the fractions are 0.75 and 0.25.
  for (Phase::Mass *p : phases_) {
    p->calculateX(Phase::flowonly(Tphase->representation()));
    // A stream without flow leaves its phases at fraction 0 rather than
    // dividing by zero.
    if (accumulated.value() != 0.0)
      p->fraction = p->totalFlow() / accumulated;
    else
      p->fraction = Value(0.0);
    VELTA_LOG(streamVerbosity(), 2, name,
              p->fullTag() << ".fraction = " << p->fraction << " .accumulated = " << accumulated
                           << " .totalFlow = " << Tphase->totalFlow());
  }
  // The base class comes last, once the phases have their flows and fractions.
  Stream::updateFlash();
  VELTA_TRACE_END(name)
}

template <int nV, int nL, int nS>
StreamSimple<nV, nL, nS>::StreamSimple(Defaults defaults, int id, Persistency *persistency,
                                       Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      StreamBaseSimple(defaults, id, persistency, parent, root) {
  const std::string name = logName(nV, nL, nS, "StreamSimple");
  setType(typeName());
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  // The slots exist before the phases do. Phases are numbered vapour, liquid, solid: in
  // StreamSimple<0,1,1> the liquid has index 0 and the solid 1, which makes the liquid the first
  // phase that updateFlash() falls back on. The total phase gets -1, as it has no slot.
  phases_.assign(static_cast<std::size_t>(nV + nL + nS), nullptr);
  Tphase = addPhase("PhaseSimpleTotal", "Tphase", "Total phase", -1, persistency);
  my_cast<Phase::Total *>(Tphase, name)->setStream(this);
  auto tagOf = [](const char *kind, int i) { return std::string(kind) + "[" + std::to_string(i) + "]"; };
  for (int i = 0; i < nV; ++i)
    addPhase("PhaseSimple<vapor>", tagOf("Vphase", i), "Vapor phase", i, persistency);
  for (int i = 0; i < nL; ++i)
    addPhase("PhaseSimple<liquid>", tagOf("Lphase", i), "Liquid phase", nV + i, persistency);
  for (int i = 0; i < nS; ++i)
    addPhase("PhaseSimple<solid>", tagOf("Sphase", i), "Solid phase", nV + nL + i, persistency);
  postconstruct_(id);
  appendToName("StreamSimple<" + std::to_string(nV) + "," + std::to_string(nL) + "," +
               std::to_string(nS) + ">:" + fullTag());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

template <int nV, int nL, int nS> StreamSimple<nV, nL, nS>::~StreamSimple() {
  const std::string name = logName(nV, nL, nS, "~StreamSimple");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

template <int nV, int nL, int nS>
std::unique_ptr<Node> StreamSimple<nV, nL, nS>::clone() const {
  // The copy is built detached, without parent, root or stored case, and takes over the values by
  // assignment afterwards.
  auto copy = std::make_unique<StreamSimple<nV, nL, nS>>(defaults(), 0, nullptr, nullptr, nullptr);
  copy->Object::operator=(static_cast<const Node &>(*this));
  copy->registerVariables();
  return copy;
}

// The member templates are defined in this source file, so other sources can link only against the
// combinations instantiated here. A new one also needs its typeName().
template class StreamSimple<1, 1, 1>;
template class StreamSimple<1, 0, 0>;
template class StreamSimple<0, 1, 1>;
template class StreamSimple<0, 1, 0>;
template class StreamSimple<0, 0, 1>;
