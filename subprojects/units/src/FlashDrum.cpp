/*
 * Mixes the connected inlets into one outlet stream and flashes it with the core inherited from
 * FlashDrumBase. That core works through myout_, so set-up and initialization bind the outlet
 * stream first. A calculation clears old errors, sets up once, mixes, and then runs the core or,
 * for an outlet without flow, only normalizes the composition state and warns.
 */
#include "velta/units/FlashDrum.h"

#include "velta/phases/Mass.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

using Velta::Utility::MassBalanceMode;

const char *const FlashDrum::typeName = "FlashDrum";

FlashDrum::FlashDrum(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlashDrumBase(defaults, id, persistency), Connectivity(defaults, id, persistency),
      Tavg("Tavg", "Mass-weighted average inlet temperature", 298.15, "K", nullptr) {
  static const char *const name = "FlashDrum::FlashDrum";
  VELTA_TRACE_BEGIN
  setType(typeName);
  addVariable(Tavg);
  maxNIn = -1;
  maxNOut = 1;
  inletRequired(0);
  setIcon("FlashDrum", 60, 99.985695);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id);
  VELTA_TRACE_END(name)
}

FlashDrum::~FlashDrum() = default;

void FlashDrum::bindOutletStream_(const char *caller) { bindOutlet_(outletStream(0, caller)); }

void FlashDrum::setup() {
  static const char *const name = "FlashDrum::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  bindOutletStream_(name);
  FlashDrumBase::setup();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

void FlashDrum::setup_of() {
  // The flag keeps go from binding the outlet and repeating the set-up on later passes.
  if (isSetUp())
    return;
  bindOutletStream_("FlashDrum::setup_of");
  FlashDrumBase::setup_of();
  setSetUp(true);
}

void FlashDrum::initializeNonPersistents() {
  static const char *const name = "FlashDrum::initializeNonPersistents";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  bindOutletStream_(name);
  setFlash_();
  myout_->initializeNonPersistents();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

void FlashDrum::go(SolutionMode mode, int level) {
  static const char *const name = "FlashDrum::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  resetErrors();
  // Leaving before set-up means that a drum without inlets does not touch its outlet.
  if (nIn.value() == 0) {
    setError("no inlet connected, nothing to do");
    return;
  }
  setup_of();
  // False means a total flow of zero or less. The core must not run then, since its enthalpy and
  // entropy set points divide by the outlet's molar flow.
  if (mixInlets_(connectedInlets(), Tavg, mode, name)) {
    FlashDrumBase::go(mode, level);
  } else {
    myout_->calculateXnoFlash(outletFlowMode(*myout_));
    setWarning("Empty inlet stream");
    // No flash evaluates the residuals on this branch, so they are cleared here.
    if (inSimultaneousSolution(mode))
      zeroResiduals_();
  }
  incrementCalculations();
  VELTA_TRACE_END(name)
}
