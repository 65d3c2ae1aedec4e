/*
 * Specializes the flash drum with separator for a Splitter, with one outlet for each phase of the
 * internal stream. The Kind defined here tells the base class which stream and separator to build,
 * and the base calls back attachOutlets_ and revert_ when it connects or restores them. Phase
 * names are registered as synonyms of the outlet ports.
 */
#include "velta/units/FlashSplitter.h"

#include "velta/core/PortTable.h"
#include "velta/streams/Stream.h"
#include "velta/units/Splitter.h"
#include "velta/utility/SharedEnumerations.h"

const char *const FlashSplitter::typeName = "FlashSplitter";

namespace {
const FlashDrumSeparator::Kind &splitterKind() {
  static const FlashDrumSeparator::Kind kind{FlashSplitter::typeName, "StreamIdealLiquidSolid",
                                             "STREAM", Splitter::typeName, "SPLIT", 1};
  return kind;
}
} // namespace

// The base constructor has already built stream_, so its phases can be read here. Phase indices
// start at 0 and outlet numbers at 1: the name of phase 0 becomes a synonym of portOutlet(1).
FlashSplitter::FlashSplitter(Defaults defaults, int id, Persistency *persistency, Node *parent,
                             Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlashDrumSeparator(defaults, id, persistency, splitterKind()) {
  VELTA_TRACE_BEGIN
  for (int i = 0; i < stream_->nphases(); ++i)
    registerSynonym(Velta::Utility::phaseIndexName(stream_->phaseIndex(i)), portOutlet(i + 1));
  VELTA_TRACE_END("FlashSplitter::FlashSplitter")
}

FlashSplitter::~FlashSplitter() = default;

int FlashSplitter::locationFromPort(std::string port) {
  if (port == "out1")
    return PortTable::north;
  // A starts-with test. It must follow the exact test for out1, which it would also match: out2
  // goes south, in1 falls through to west.
  if (port.rfind("out", 0) == 0)
    return PortTable::south;
  return PortTable::west;
}

bool FlashSplitter::attachOutlets_() {
  // Said here, in the unit's words: the splitter knows the internal stream
  // only by its private tag, which the user never sees.
  if (nOut.value() != stream_->nphases()) {
    std::string phases;
    for (int i = 0; i < stream_->nphases(); ++i)
      phases += (i ? ", " : "") + Velta::Utility::phaseIndexName(stream_->phaseIndex(i));
    setError(std::to_string(nOut.value()) + " outlets connected, " +
             std::to_string(stream_->nphases()) + " expected: one for each phase (" + phases +
             ") of the unit's internal stream of type " + embeddedTypeStream.value() +
             ", nothing to do");
    // Nothing has been attached yet, so the separator's outlet count stays zero and the next
    // calculation checks again.
    return false;
  }
  for (std::size_t i = 0; i < outlets_.size(); ++i)
    if (outlets_[i]) {
      std::string port = "out";
      separator_->attach(outlets_[i], port);
    }
  return true;
}

// The cast is unchecked and relies on splitterKind naming Splitter as the separator type; the base
// class verified no more than SimpleUnit.
void FlashSplitter::revert_() { static_cast<Splitter &>(*separator_).revert(); }
