/*
 * Builds, copies and restores a stream that holds a vapour, a liquid and an inert solid phase, and
 * converts between its two kinds of phase fraction. The flash unknown alfa is the vapour share of
 * the fluid alone, while the phases store shares of the whole stream; fluidFraction_ links the
 * two. Restoring goes from the stored phases to alfa and the whole-stream fractions, and
 * updateFlash carries a solved state back into the phases. Fraction and X give access by phase
 * index, so the indices read in the constructor must match those of the phases.
 */
#include "velta/streams/StreamTwoSolid.h"

#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/Total.h"
#include "velta/streams/EmbeddedType.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;
using Velta::Utility::PhaseIndex;

template <> const char *StreamTwoSolid<FlashVlT>::typeName() { return "StreamSolidVlT"; }
template <> const char *StreamTwoSolid<FlashVlTx>::typeName() { return "StreamSolidVlTx"; }
template <> const char *StreamTwoSolid<FlashVlT>::flashName() { return "FlashVlT"; }
template <> const char *StreamTwoSolid<FlashVlTx>::flashName() { return "FlashVlTx"; }

// Builds the name that the logs and errors of each method carry, including the flash type, so that
// messages from the two instantiations can be told apart.
template <class F> std::string StreamTwoSolid<F>::qualified(const char *operation) {
  return std::string("StreamTwoSolid<class ") + flashName() + ">::" + operation;
}

// Sets up the object in a fixed order: the types of the embedded phases are read and checked
// first, because the vapour and liquid phases are created from them. Next come the phases, the
// typed pointers to them and the phase indices.
template <class F>
StreamTwoSolid<F>::StreamTwoSolid(Defaults defaults, int id, Persistency *persistency,
                                  Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      Stream(defaults, id, persistency, parent, root), fluidFraction_(0.0),
      vaporFraction_(0.0), vaporFractionClipped_(0.0), liquidFraction_(0.0),
      liquidFractionClipped_(0.0), fluidx_(static_cast<std::size_t>(NCOMPONENTS)) {
  static const std::string name = qualified("StreamTwoSolid");
  setType(typeName());
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered with " << id);
  addVector(embeddedTypePhase, "embeddedTypePhase", "type of the embedded phase", 2, " ");
  readEmbeddedTypePair(*this, embeddedTypePhase, defaults, id, persistency);
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  // The check follows both sources, the defaults and the stored data, so it judges the pair that
  // will really be used.
  requireEmbeddedTypePair(embeddedTypePhase, name.c_str());
  phases_.assign(3, nullptr);
  // The total phase gets index -1, apart from the vapour, liquid and solid at 0, 1 and 2, for
  // which the three slots above are made.
  Tphase = addPhase("PhaseTotal", "Tphase", "Total phase", -1, persistency);
  my_cast<Phase::Total *>(static_cast<Node *>(Tphase), name.c_str())->setStream(this);
  Vphase = addPhase(embeddedTypePhase[0].value(), "Vphase", "Vapor phase", 0, persistency);
  Lphase = addPhase(embeddedTypePhase[1].value(), "Lphase", "Liquid phase", 1, persistency);
  Sphase = addPhase("PhaseIdeal<solid>", "Sphase", "Solid phase", 2, persistency);
  // These are typed views of the phases just added, cast once here so that the flash methods need
  // not repeat the cast at every evaluation. A dynamic_cast on a pointer gives null if the type
  // does not fit.
  TphaseProperties_ = dynamic_cast<Phase::MassMolarProperties *>(Tphase);
  VphaseGeneric_ = dynamic_cast<Phase::Generic *>(Vphase);
  LphaseGeneric_ = dynamic_cast<Phase::Generic *>(Lphase);
  SphaseGeneric_ = dynamic_cast<Phase::Generic *>(Sphase);
  // The flash prepares both fluid phases' property models.
  for (Phase::Mass *phase : {Vphase, Lphase})
    if (!dynamic_cast<Phase::Generic *>(phase))
      throw ErrorDynamicCast(name.c_str(), phase->type().c_str(), "Phase::Generic",
                             phase->tag().c_str());
  // The indices are taken from the phases themselves. Fraction and X compare their argument with
  // them.
  this->vaporIndex_ = Vphase->phaseIndex();
  this->liquidIndex_ = Lphase->phaseIndex();
  postconstruct_(id);
  // The name lists the liquid first, although the pair is stored with the vapour at 0 and the
  // liquid at 1.
  this->appendToName("StreamTwoSolid[Liquid:" + embeddedTypePhase[1].value() +
                     ", Vapor:" + embeddedTypePhase[0].value() + "]:" + fullTag());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Finished");
}

template <class F> StreamTwoSolid<F>::~StreamTwoSolid() {
  static const std::string name = qualified("~StreamTwoSolid");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered with " << id());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

// The phase types go into the options because the constructor creates the phases from them. Only
// then is the content assigned, to an object that already has the same kinds of phases. The copy
// starts with id 0 and without parent, root or persistency.
template <class F> std::unique_ptr<Node> StreamTwoSolid<F>::clone() const {
  Defaults options = defaults();
  options.setString("embeddedTypePhase[0]", embeddedTypePhase[0].value());
  options.setString("embeddedTypePhase[1]", embeddedTypePhase[1].value());
  auto copy = std::make_unique<StreamTwoSolid<F>>(options, 0, nullptr, nullptr, nullptr);
  copy->Object::operator=(static_cast<const Node &>(*this));
  copy->registerVariables();
  return copy;
}

// Returns the share of the whole stream, not of the fluid. The result is a reference to a member,
// so its value changes with the next evaluation; copy it if it has to last. The solid has no
// separate clipped value, and an unknown index gives zero.
template <class F> const Value &StreamTwoSolid<F>::Fraction(int phaseIndex, bool clipped) {
  VELTA_LOG(streamVerbosity(), 1, qualified("Fraction").c_str(), "Entered");
  if (phaseIndex == this->vaporIndex_)
    return clipped ? vaporFractionClipped_ : vaporFraction_;
  if (phaseIndex == this->liquidIndex_)
    return clipped ? liquidFractionClipped_ : liquidFraction_;
  if (phaseIndex == static_cast<int>(PhaseIndex::solid1))
    return Sphase->fraction;
  return dimensionlessZero;
}

// Unlike Fraction, this throws for an unknown phase index, since no composition could stand in for
// a phase that does not exist.
template <class F> Vector StreamTwoSolid<F>::X(int phaseIndex) {
  static const std::string name = qualified("X");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  if (phaseIndex == this->vaporIndex_)
    return Vector(&this->y);
  if (phaseIndex == this->liquidIndex_)
    return Vector(&this->x);
  if (phaseIndex == Sphase->phaseIndex())
    return Vector(&Sphase->fracs());
  throw ErrorBrowsing(name.c_str(), tag().c_str(), type().c_str(), "PhaseIndex",
                      Velta::Utility::phaseIndexName(phaseIndex).c_str());
}

// Turns whole-stream fractions into the vapour share of the fluid. For V = 0.45, L = 0.15 and S =
// 0.4 the result is 0.45 / 0.6 = 0.75. Without vapour it is exactly 0, whatever L and S are.
template <class F>
Value StreamTwoSolid<F>::fluidAlfa(const Value &V, const Value &L, const Value &S) {
  if (V.value() == 0.0)
    return Value(0.0);
  // Stored fractions that leave no fluid (V + L = 0) must not give NaN.
  if (S.value() < 1.0 && (V + L).value() != 0.0)
    return V / (V + L);
  // With no fluid present any share would do, and the middle of the range is returned.
  return Value(0.5);
}

// Reverses fluidAlfa: alfa = 0.75 with a fluid fraction of 0.6 gives 0.45 vapour and 0.15 liquid.
// The clipped values equal the plain ones here, whereas prepare_residuals computes them from a
// separate clipped alfa.
template <class F> void StreamTwoSolid<F>::wholeStreamFractions() {
  vaporFraction_ = this->alfa * fluidFraction_;
  vaporFractionClipped_ = vaporFraction_;
  liquidFraction_ = (1.0 - this->alfa) * fluidFraction_;
  liquidFractionClipped_ = liquidFraction_;
}

template <class F> void StreamTwoSolid<F>::initializeNonPersistentsCommon() {
  static const std::string name = qualified("initializeNonPersistentsCommon");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  Stream::initializeNonPersistents();
  const Value &V = Vphase->fraction, &L = Lphase->fraction, &S = Sphase->fraction;
  // With S < 1 and V = 0 this is V / (V + L) = 0; V + L = 0 gives 0.5.
  this->alfa = S.value() < 1.0 && (V + L).value() != 0.0 ? Value(V / (V + L)) : Value(0.5);
  this->oneMinusAlfa_ = 1.0 - this->alfa;
  // This must be set before wholeStreamFractions, which multiplies by it. A solid fraction of 0.4
  // leaves 0.6 for the fluid.
  fluidFraction_ = 1.0 - S;
  wholeStreamFractions();
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

template <class F> void StreamTwoSolid<F>::initializeNonPersistents() {
  static const std::string name = qualified("initializeNonPersistents");
  if constexpr (compositionDependent) {
    // These lines are written at any verbosity.
    VELTA_LOG(streamVerbosity() + 1000, 1, name.c_str(),
              "Entered for " << fullTag() << " with Flash type = FlashVlTx");
    // The models are prepared from the stored phase compositions, as x and y are loaded only by
    // estimateFlash at the end.
    VphaseGeneric_->model().prepare(FlashBase::T, Vector(&Vphase->fracs()));
    LphaseGeneric_->model().prepare(FlashBase::T, Vector(&Lphase->fracs()));
    initializeNonPersistentsCommon();
    VELTA_LOG(streamVerbosity() + 1000, 2, name.c_str(), "Initializing KVLs");
    estimateFlash();
    VELTA_LOG(streamVerbosity() + 1000, 2, name.c_str(), "Done");
  } else {
    VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered for " << fullTag());
    initializeNonPersistentsCommon();
    VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
  }
}

// Only PA and SA are handled here, since they take the vapour fraction as second set point. It is
// read from the vapour phase and so refers to the whole stream, solid included.
template <class F> void StreamTwoSolid<F>::setFlash(int fm) {
  static const std::string name = qualified("setFlash");
  VELTA_TRACE_BEGIN
  changeFlashMode(flashoption, fm, name.c_str(), [&](int chosen) {
    VELTA_LOG(streamVerbosity(), 1, name.c_str(),
              "Entered with fm = " << flashoption.value() << " P = " << Stream::P
                                   << " T = " << Stream::T << " H = " << TphaseProperties_->H
                                   << " S = " << TphaseProperties_->S
                                   << " rho = " << TphaseProperties_->rho);
    if (chosen == static_cast<int>(FlashMode::PA))
      this->setFlash_(chosen, Stream::P, Vphase->fraction, false);
    else if (chosen == static_cast<int>(FlashMode::SA))
      this->setFlash_(chosen, TphaseProperties_->S, Vphase->fraction, false);
    else
      Stream::setFlash(chosen);
  });
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
  VELTA_TRACE_END(name.c_str())
}

template <class F> void StreamTwoSolid<F>::updateFlash() {
  static const std::string name = qualified("updateFlash");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered for " << fullTag() << " with flashMode = " << flashModeName(mode));
  std::vector<Quantity> &vapor = Vphase->fracs();
  std::vector<Quantity> &liquid = Lphase->fracs();
  for (std::size_t i = 0; i < this->y.size(); ++i) {
    vapor[i] = this->y[i];
    liquid[i] = this->x[i];
  }
  // A mode outside 1 to 7 throws before any phase fraction is written, though the compositions
  // above have been copied by then.
  if (mode < 1 || mode > 7)
    throw ErrorSmartEnum(name.c_str(), tag().c_str(), "Flash mode",
                         flashModeName(mode).c_str());
  // In PA and SA the vapour phase holds the specified fraction, which a computed value must not
  // overwrite.
  if (mode != static_cast<int>(FlashMode::PA) && mode != static_cast<int>(FlashMode::SA))
    Vphase->fraction = Fraction(this->vaporIndex_, true);
  Lphase->fraction = Fraction(this->liquidIndex_, true);
  // Fraction returns a reference to Sphase->fraction itself, so a temporary copy is assigned. The
  // amount of solid was already fixed by splitInertSolids.
  Sphase->fraction = Value(Fraction(static_cast<int>(PhaseIndex::solid1), true));
  Stream::updateFlash();
  VELTA_TRACE_END(name.c_str())
}

// This instantiates the members defined in this file. Those defined in StreamTwoSolidFlash.cpp are
// instantiated there.
template class StreamTwoSolid<FlashVlT>;
template class StreamTwoSolid<FlashVlTx>;
