/*
 * Builds a stream of two phases whose types are chosen at run time, on top of a flash given as
 * template parameter. The constructor settles the pair of type names first, from options or a
 * stored case, then creates the total phase and the two sides, and last takes from them the
 * pointers and indices that the equilibrium code uses. Entry 0 of the pair is the vapour side and
 * entry 1 the liquid side; these are positions, so a liquid type may fill the vapour side.
 */
#include "velta/streams/StreamTwo.h"

#include "velta/streams/EmbeddedType.h"

#include "velta/core/MyCast.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/Total.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

using Velta::Utility::PhaseType;

template <> const char *StreamTwo<FlashVl>::typeName() { return "StreamVl"; }
template <> const char *StreamTwo<FlashVlT>::typeName() { return "StreamVlT"; }
template <> const char *StreamTwo<FlashVlTx>::typeName() { return "StreamVlTx"; }
template <> const char *StreamTwo<FlashLlTx>::typeName() { return "StreamLlTx"; }
template <> const char *StreamTwo<FlashVl>::flashName() { return "FlashVl"; }
template <> const char *StreamTwo<FlashVlT>::flashName() { return "FlashVlT"; }
template <> const char *StreamTwo<FlashVlTx>::flashName() { return "FlashVlTx"; }
template <> const char *StreamTwo<FlashLlTx>::flashName() { return "FlashLlTx"; }

// Gives log and error names such as "StreamTwo<class FlashVl>::solveFlash".
template <class F> std::string StreamTwo<F>::qualified(const char *operation) {
  return std::string("StreamTwo<class ") + flashName() + ">::" + operation;
}

template <class F>
StreamTwo<F>::StreamTwo(Defaults defaults, int id, Persistency *persistency, Node *parent,
                        Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      Stream(defaults, id, persistency, parent, root) {
  static const std::string name = qualified("StreamTwo");
  setType(typeName());
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered with " << id);
  // The vector is registered with its two entries before anything fills it. The check further down
  // follows both sources, options and stored case, so that it sees the final names.
  addVector(embeddedTypePhase, "embeddedTypePhase", "type of the embedded phase", 2, " ");
  readEmbeddedTypePair(*this, embeddedTypePhase, defaults, id, persistency);
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  requireEmbeddedTypePair(embeddedTypePhase, name.c_str());
  phases_.assign(2, nullptr);
  Tphase = addPhase("PhaseTotal", "Tphase", "Total phase", -1, persistency);
  my_cast<Phase::Total *>(static_cast<Node *>(Tphase), name.c_str())->setStream(this);
  VphaseGeneric_ = addEmbeddedPhase(embeddedTypePhase[0].value(), "Vphase", "Vapor phase", 0,
                                    persistency);
  // Both pointers refer to the same phase: the Generic one gives access to the property model, the
  // other serves the code common to streams.
  Vphase = VphaseGeneric_;
  LphaseGeneric_ = addEmbeddedPhase(embeddedTypePhase[1].value(), "Lphase", "Liquid phase", 1,
                                    persistency);
  Lphase = LphaseGeneric_;
  // feed() and the equilibrium tests read the overall composition x through this pointer.
  TphaseProperties_ = dynamic_cast<Phase::MassMolarProperties *>(Tphase);
  // The flash addresses the composition and its sum on each side by these indices, so they can be
  // read only once both phases exist.
  this->vaporIndex_ = Vphase->phaseIndex();
  this->liquidIndex_ = Lphase->phaseIndex();
  postconstruct_(id);
  this->appendToName("StreamTwo[Liquid:" + embeddedTypePhase[1].value() +
                     ", Vapor:" + embeddedTypePhase[0].value() + "]:" + fullTag());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Finished");
}

template <class F>
Phase::Generic *StreamTwo<F>::addEmbeddedPhase(const std::string &type, const std::string &tag,
                                               const std::string &description, int index,
                                               Persistency *persistency) {
  static const std::string name = qualified("StreamTwo");
  // The embedded types come from user options and stored cases: a phase
  // without a property model, or a second vapour phase, is refused here
  // before the stream holds it (the flash needs both property models, the
  // stream base admits one vapour phase).
  std::unique_ptr<Node> probe;
  // With a stored case the node already held under the tag is examined; otherwise a throwaway
  // phase without parent is created just to learn its type.
  const Node *candidate = nullptr;
  if (persistency) {
    candidate = &at(tag);
  } else {
    probe = NodeFactory().create(type, Defaults(tag, description), 0, nullptr, nullptr, nullptr);
    candidate = probe.get();
  }
  // A null candidate gives a null result as well and ends in the same error.
  const auto *generic = dynamic_cast<const Phase::Generic *>(candidate);
  if (!generic)
    throw ErrorDynamicCast(name.c_str(), type.c_str(), "Phase::Generic", tag.c_str());
  const int vapor = static_cast<int>(PhaseType::vapor);
  // Works because the sides are added one after the other: the first vapour phase finds vphases_
  // at 0, and a second is refused once the first has been counted.
  if (generic->phaseType() == vapor && vphases_ > 0)
    throw ErrorRunTime(name.c_str(), ("phase " + tag + " of type " + type +
                                      " would be a second vapour phase of the stream")
                                         .c_str());
  // Without a stored case, generic points to the probe and must not be used from here on.
  probe.reset();
  return dynamic_cast<Phase::Generic *>(addPhase(type, tag, description, index, persistency));
}

template <class F> StreamTwo<F>::~StreamTwo() {
  static const std::string name = qualified("~StreamTwo");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered with " << id());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

template <class F> std::unique_ptr<Node> StreamTwo<F>::clone() const {
  Defaults options = defaults();
  // The embedded types travel with the copy even where the registered
  // descriptor does not list them.
  options.setString("embeddedTypePhase[0]", embeddedTypePhase[0].value());
  // Set before construction, because the constructor creates the phases from these names and has
  // no stored case to consult here.
  options.setString("embeddedTypePhase[1]", embeddedTypePhase[1].value());
  auto copy = std::make_unique<StreamTwo<F>>(options, 0, nullptr, nullptr, nullptr);
  copy->Object::operator=(static_cast<const Node &>(*this));
  copy->registerVariables();
  return copy;
}

// A further flash type needs an entry here, its typeName() and flashName(), and a line in the
// instantiation lists of StreamTwoEquilibrium.cpp and StreamTwoEquilibriumStart.cpp, where the
// other members are defined.
template class StreamTwo<FlashVl>;
template class StreamTwo<FlashVlT>;
template class StreamTwo<FlashVlTx>;
template class StreamTwo<FlashLlTx>;
