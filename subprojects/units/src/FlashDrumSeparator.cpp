/*
 * Mixes a unit's inlets into an internal stream, flashes it and lets an embedded separator unit
 * distribute the result to the outlets. The constructor builds both the stream and the separator
 * from a Kind supplied by the derived class, and owns them outside the flowsheet tree. A
 * calculation connects the separator on demand, checks and mixes the inlets, runs the base class's
 * flash and then the separator, and copies the separator's messages to the unit.
 * initializeNonPersistents goes the other way after a case is read, bringing the internal stream
 * back without running the flash. Derived classes supply attachOutlets_ and revert_.
 */
#include "velta/units/FlashDrumSeparator.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

using Velta::Utility::PhaseIndex;

namespace {

// Said here, before the inlets are summed into the internal stream: the
// summing names its outlet by a private tag the user never sees.
void requireInternalBalance(const FlashDrumSeparator &unit, const std::vector<Node *> &inlets,
                            const char *caller) {
  const Stream &internal = unit.internalStream();
  for (const Node *node : inlets) {
    // A node that is no Stream gives null here and is passed over, so this check refuses nothing
    // but a differing balance mode.
    const auto *inlet = dynamic_cast<const Stream *>(node);
    if (inlet && inlet->representation() != internal.representation())
      throw ErrorRunTime(caller,
                         ("inlet " + inlet->tag() + " of " + unit.tag() + " keeps its balance as " +
                          Velta::Utility::massBalanceModeName(inlet->representation()) +
                          ", the unit's internal stream of type " +
                          unit.embeddedTypeStream.value() + " as " +
                          Velta::Utility::massBalanceModeName(internal.representation()))
                             .c_str());
  }
}

} // namespace

FlashDrumSeparator::FlashDrumSeparator(Defaults defaults, int id, Persistency *persistency,
                                       const Kind &kind)
    : FlashDrumBase(defaults, id, persistency), Connectivity(defaults, id, persistency),
      Tavg("Tavg", "Mass-weighted average inlet temperature", 298.15, "K", nullptr),
      embeddedTypeStream("embeddedTypeStream", "Type of the internal mixed stream",
                         kind.defaultStreamType, nullptr),
      kind_(kind) {
  const std::string name = std::string(kind.typeName) + "::" + kind.typeName;
  VELTA_TRACE_BEGIN
  setType(kind.typeName);
  addVariable(Tavg);
  addVariable(embeddedTypeStream);
  VELTA_LOG(verbosity(), 1, name.c_str(), "Entered with " << id);
  // The type must be settled, from the defaults or the stored case, before the factory below uses
  // it to choose the class of the stream.
  embeddedTypeStream = retrieveString(defaults, id, persistency, "embeddedTypeStream",
                                      kind.defaultStreamType);
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  VELTA_LOG(verbosity(), 2, name.c_str(), "Now making subobjects");

  NodeFactory factory;
  std::unique_ptr<Node> node = factory.create(embeddedTypeStream.value(),
                                              Defaults(kind.streamTag, ""), 0, nullptr, nullptr,
                                              nullptr);
  // The cast is tested while node still owns the object, so a type that is no Stream is freed when
  // the error is thrown. Ownership moves to stream_ only after the cast has succeeded; the
  // separator below follows the same pattern.
  auto *stream = dynamic_cast<Stream *>(node.get());
  if (!stream)
    throw ErrorDynamicCast(name.c_str(), node->type().c_str(), "Stream", node->tag().c_str());
  node.release();
  stream_.reset(stream);
  // The base class gets a plain pointer and stream_ keeps the ownership. This binding makes the
  // flash write its result where the separator reads its feed.
  bindOutlet_(stream);

  node = factory.create(kind.separatorType, defaults.relay(kind.separatorTag, ""), 0, nullptr,
                        nullptr, nullptr);
  auto *separator = dynamic_cast<SimpleUnit *>(node.get());
  if (!separator)
    throw ErrorDynamicCast(name.c_str(), node->type().c_str(), kind.separatorType,
                           node->tag().c_str());
  node.release();
  separator_.reset(separator);
  VELTA_TRACE_END(name.c_str())
}

FlashDrumSeparator::~FlashDrumSeparator() = default;

std::string FlashDrumSeparator::outletName_() const {
  return "its internal stream of type " + embeddedTypeStream.value();
}

// May be called before each calculation: ports are attached only while the separator's counts are
// zero, so repeated calls add no second connection. False means that attachOutlets_ refused and
// the caller must stop. The inlet stays attached in that case, and the next call tries just the
// outlets again.
bool FlashDrumSeparator::connectSeparator_() {
  if (separator_->nIn.value() == 0) {
    std::string port = "in";
    separator_->attach(stream_.get(), port);
  }
  if (separator_->nOut.value() == 0)
    return attachOutlets_();
  return true;
}

// The messages are copied and the separator keeps its own, so it has to be reset before each run
// or old messages would be handed over again.
void FlashDrumSeparator::fileSeparatorMessages_() {
  for (const std::string &e : separator_->errors.value())
    setError(e);
  for (const std::string &w : separator_->warnings.value())
    setWarning(w);
}

void FlashDrumSeparator::go(SolutionMode mode, int level) {
  const std::string name = std::string(kind_.typeName) + "::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name.c_str(),
            "Entered for " << fullTag() << " with option = " << option.value());
  // Must come first: the test after the flash reads empty error and warning lists as a clean
  // flash, which holds only if they carry nothing from an earlier calculation.
  resetErrors();
  if (nIn.value() == 0) {
    setError("no inlet connected, nothing to do");
    return;
  }
  // The refusal has already been recorded by attachOutlets_, so nothing is added here.
  if (!connectSeparator_())
    return;
  setup_of();
  VELTA_LOG(verbosity(), 2, name.c_str(), "Summing Phases");
  requireInternalBalance(*this, connectedInlets(), name.c_str());
  if (mixInlets_(connectedInlets(), Tavg, mode, name.c_str())) {
    // The offset from the Kind shifts the level passed to the flash: with an offset of 1, a call
    // at level 0 runs the flash at level 1.
    FlashDrumBase::go(mode, level + kind_.flashLevelOffset);
    // Only a flash that ended without a doubt hands its state on solved.
    if (!inSimultaneousSolution(mode) && errors.value().empty() && warnings.value().empty())
      separator_->inletSolved();
  } else {
    setWarning("Empty inlet stream, bypassing block");
    // The skipped flash computes no residuals, yet the enclosing system still holds its equations,
    // so they are set to zero.
    if (inSimultaneousSolution(mode))
      zeroResiduals_();
  }
  // The internal separator is no unit of the flowsheet, whose passes reset
  // the messages of its units: its own are those of this calculation only.
  separator_->resetErrors();
  // Runs after an empty feed as well, so that the outlets are still handled by the separator.
  separator_->go(mode, level + 1);
  fileSeparatorMessages_();
  incrementCalculations();
  VELTA_TRACE_END(name.c_str())
}

// Both objects were created without a parent, so a walk down the tree from the unit does not reach
// them; this hands them to the visitor explicitly.
void FlashDrumSeparator::forEachDetachedObject(const std::function<void(Object &)> &visit) {
  visit(*stream_);
  visit(*separator_);
}

void FlashDrumSeparator::initializeNonPersistents() {
  const std::string name = std::string(kind_.typeName) + "::initializeNonPersistents";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name.c_str(), "Entered for " << fullTag());
  // The unit's own temperature and pressure are the source here; they are copied before the
  // separator is reverted and the stream initialized.
  stream_->T = T;
  stream_->P = P;
  if (!connectSeparator_())
    return;
  separator_->resetErrors();
  revert_();
  fileSeparatorMessages_();
  // The first phase takes the vapor fraction only if the stream has a vapor phase. In a stream
  // type without one, phases()[0] is another phase and alfa would overwrite its fraction.
  if (stream_->findPhase(static_cast<int>(PhaseIndex::vapor)))
    stream_->phases()[0]->fraction = alfa;
  setFlash_();
  stream_->initializeNonPersistents();
  VELTA_LOG(verbosity(), 2, name.c_str(), "Done");
  VELTA_TRACE_END(name.c_str())
}
