/*
 * Specializes the generic separator into a unit with two named outlets, described by a static
 * record. Port lookup, attaching and reverting are passed on to the inner separator_, while the
 * checks on the outlets stay here. Attaching needs both outlets connected; the stand-alone check
 * also asks for a vapor phase in outlet 0.
 */
#include "velta/units/FlashDegasser.h"

#include "velta/units/Degasser.h"
#include "velta/streams/Stream.h"
#include "velta/utility/SharedEnumerations.h"

#include <utility>

const char *const FlashDegasser::typeName = "FlashDegasser";

namespace {
const FlashDrumSeparator::Kind &degasserKind() {
  // A function-local static is built on the first call, so the reference given to the base
  // constructor does not dangle afterwards.
  static const FlashDrumSeparator::Kind kind{FlashDegasser::typeName, "StreamIdealLiquidVapor", "STREAM",
                                             Degasser::typeName, "DEGAS", 0};
  return kind;
}
} // namespace

FlashDegasser::FlashDegasser(Defaults defaults, int id, Persistency *persistency, Node *parent,
                             Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlashDrumSeparator(defaults, id, persistency, degasserKind()) {
  VELTA_TRACE_BEGIN
  maxNOut = 2;
  inletRequired(0);
  registerSynonym("vapor", "out1");
  registerSynonym("condensate", "out2");
  VELTA_TRACE_END("FlashDegasser::FlashDegasser")
}

FlashDegasser::~FlashDegasser() = default;

// The internal degasser draws its ports by the same rule.
int FlashDegasser::locationFromPort(std::string port) {
  return separator_->locationFromPort(std::move(port));
}

std::string FlashDegasser::standAloneShortfall() {
  // A shortfall found by the base takes precedence; the phase test needs a connected outlet whose
  // stream it can search.
  std::string lack = Connectivity::standAloneShortfall();
  if (lack.empty() && outletConnected(0) &&
      outletStream(0, "FlashDegasser::standAloneShortfall")
              ->findPhaseIndex(static_cast<int>(Velta::Utility::PhaseIndex::vapor)) == -1)
    lack = "its vapor outlet " + outlet(0)->tag() + " has no vapor phase";
  return lack;
}

bool FlashDegasser::attachOutlets_() {
  if (!outletConnected(0) || !outletConnected(1)) {
    setError("vapor and condensate outlets must both be connected, nothing to do");
    return false;
  }
  for (unsigned i : {0u, 1u}) {
    std::string port = "out";
    separator_->attach(outlet(i), port);
  }
  return true;
}

void FlashDegasser::revert_() { static_cast<Degasser &>(*separator_).revert(); }
