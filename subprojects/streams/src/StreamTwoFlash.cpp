// The flash-side operations of the two-phase streams: the flash
// specification, the preparation of both property models before every
// residual evaluation, the ideal pre-solve of the Tx flashes, the flash
// unknowns rebuilt from the phases (estimateFlash) and the solution written
// back into them (updateFlash), and the rebuilding of the non-persistent
// state of a restored stream.

#include "velta/streams/StreamTwo.h"

#include "velta/streams/EmbeddedType.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <cmath>

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;

namespace {

// This is 100 times the double-precision machine epsilon, about 2.2e-14. A total flow at or below
// it in magnitude counts as no flow in the ideal pre-solve.
constexpr double flowThreshold = 100.0 * 2.220446049250313e-16;

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

// Restores a flag when the scope ends, whichever way it ends.
class RestoreFlag {
public:
  // saved_ copies the caller's flag in the initializer list, before the body overwrites it.
  // Assigning the new value any earlier would lose the one to restore.
  RestoreFlag(bool &flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~RestoreFlag() { flag_ = saved_; }
  // Copying is disabled because a second guard on the same flag would write the saved value back a
  // second time, at the end of another scope.
  RestoreFlag(const RestoreFlag &) = delete;
  RestoreFlag &operator=(const RestoreFlag &) = delete;

private:
  // The guard holds a reference, so the flag has to outlive it.
  bool &flag_;
  bool saved_;
};

} // namespace

// The specification is set inside the callback given to changeFlashMode, and it follows the mode
// handed to that callback rather than fm itself. PA and SA need the vapour fraction as a set
// point, so they are dealt with here. The other modes go to Stream::setFlash.
template <class F> void StreamTwo<F>::setFlash(int fm) {
  static const std::string name = qualified("setFlash");
  VELTA_TRACE_BEGIN
  changeFlashMode(flashoption, fm, name.c_str(), [&](int chosen) {
    VELTA_LOG(streamVerbosity(), 1, name.c_str(),
              "Entered with fm = " << flashoption.value() << " P = " << Stream::P
                                   << " T = " << Stream::T << " H = " << TphaseProperties_->H
                                   << " S = " << TphaseProperties_->S
                                   << " rho = " << TphaseProperties_->rho);
    // PA pairs the pressure with the vapour fraction and SA pairs the entropy with it. Both read
    // the fraction from the vapour phase, so it must hold the wanted value before this call.
    if (is(chosen, FlashMode::PA))
      this->setFlash_(chosen, Stream::P, Vphase->fraction, false);
    else if (is(chosen, FlashMode::SA))
      this->setFlash_(chosen, TphaseProperties_->S, Vphase->fraction, false);
    else
      Stream::setFlash(chosen);
  });
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
  VELTA_TRACE_END(name.c_str())
}

// Brings everything the residuals read up to the present iterate. The order matters: the feed is
// split first, the sums of x and y are taken from the result, and only then are the two property
// models prepared with the phase compositions.
template <class F> void StreamTwo<F>::prepare_residuals() {
  static const std::string name = qualified("prepare_residuals");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered for " << fullTag());
  this->prepare_Flash_residuals();
  this->calculateSplit(feed());
  const int v = this->vaporIndex_, l = this->liquidIndex_;
  // The sums are computed, not taken to be one, because during the iteration the mole fractions of
  // a phase need not add up to one.
  this->sumx_ = Vector(&this->x).sum();
  this->sumy_ = Vector(&this->y).sum();
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Now prepare residuals for phase " << Vphase->fullTag());
  VphaseGeneric_->model().prepare(FlashBase::T, this->X(v));
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Now prepare residuals for phase " << Lphase->fullTag());
  LphaseGeneric_->model().prepare(FlashBase::T, this->X(l));
  VELTA_TRACE_END(name.c_str())
}

// Answers false without evaluating anything when the K-values depend on composition or both phases
// are liquids. For the other flashes the residuals are first prepared at the present state, so
// that takeStartAsSolution_ decides on current values.
template <class F> bool StreamTwo<F>::acceptSolvedState() {
  if constexpr (compositionDependent || liquidLiquid) {
    return false;
  } else {
    prepare_residuals();
    return this->takeStartAsSolution_();
  }
}

// Solves the flash once with isIdeal set, which makes estimateFlash take its K-values from
// idealKValues instead of the fugacities. A stream that is already ideal is left alone, so a
// nested call does no second solve.
template <class F> void StreamTwo<F>::precompute_isIdeal() {
  static const std::string name = qualified("precompute_isIdeal");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  if (!isIdeal) {
    // isIdeal goes back to false also when the ideal solve throws, so that
    // later solves use the fugacities.
    RestoreFlag ideal(isIdeal, true);
    // The magnitude is tested, so a tiny negative flow counts as none: -1e-15 is below the
    // threshold, while -0.001 is not.
    this->solveFlash(false, std::fabs(Tphase->totalFlow().value()) <= flowThreshold);
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

// The liquid-liquid stream has no ideal pre-solve. It only logs, and leaves isIdeal and the flash
// unknowns as they are.
template <> void StreamTwo<FlashLlTx>::precompute_isIdeal() {
  static const std::string name = qualified("precompute_isIdeal");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

// Fills kVL_ from the present T and P alone, without looking at x or y. A solid component gets the
// fixed solidK in place of a correlation. The log lines carry the name of estimateFlash, the
// method that calls this one.
template <class F> void StreamTwo<F>::idealKValues() {
  static const std::string name = qualified("estimateFlash");
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    this->kVL_[k] = components[i]->isSolid() ? Value(this->solidK)
                                             : components[i]->kvli(FlashBase::T, FlashBase::P);
    VELTA_LOG(streamVerbosity(), 2, name.c_str(),
              "KVL[" << components[i]->name() << "] = " << this->kVL_[k]);
  }
}

// Runs opposite to updateFlash: the compositions and vapour fraction stored in the phases become
// the unknowns x, y, kVL_ and alfa. A flash type whose K-values depend on neither composition nor
// temperature keeps the kVL_ it has.
template <class F> void StreamTwo<F>::estimateFlash() {
  static const std::string name = qualified("estimateFlash");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered for " << fullTag() << " with P = " << FlashBase::P
                           << ", T = " << FlashBase::T);
  std::vector<Quantity> &vapor = Vphase->fracs();
  std::vector<Quantity> &liquid = Lphase->fracs();
  for (std::size_t i = 0; i < this->y.size(); ++i) {
    this->y[i] = vapor[i];
    this->x[i] = liquid[i];
  }
  this->sumx_ = Vector(&this->x).sum();
  this->sumy_ = Vector(&this->y).sum();
  const int v = this->vaporIndex_, l = this->liquidIndex_;
  // Both models are prepared at T before any fugacity is asked for, because each K-value below
  // needs the fugacity coefficients of both phases.
  VphaseGeneric_->model().prepare(FlashBase::T, this->X(v));
  LphaseGeneric_->model().prepare(FlashBase::T, this->X(l));
  if constexpr (compositionDependent) {
    if (isIdeal) {
      VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Estimating as an ideal FlashVlTx");
      idealKValues();
    } else {
      VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Estimating as a non-ideal FlashVlTx");
      VphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, this->X(v),
                                              this->sumx(v));
      LphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, this->X(l),
                                              this->sumx(l));
      for (int i = 0; i < NCOMPONENTS; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // Equal fugacities in both phases give K = y/x = phiL/phiV, and the models return the
        // logarithms. With ln phiL = 0.7 and ln phiV = -0.1, K is exp(0.8), about 2.23.
        this->kVL_[k] = components[i]->isSolid()
                            ? Value(this->solidK)
                            : exp(LphaseGeneric_->model().fugacity(i) -
                                  VphaseGeneric_->model().fugacity(i));
        VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                  "KVL[" << components[i]->name() << "] = " << this->kVL_[k]);
      }
    }
  } else if constexpr (temperatureDependent) {
    VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Estimating as a FlashVlT");
    idealKValues();
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Setting alfa_ = " << Vphase->fraction);
  this->takeAlfa(Vphase->fraction);
  // The qualified call runs the base class's version. This class's own updateFlash would write the
  // unknowns straight back into the phases they were just read from.
  Stream::updateFlash();
  VELTA_TRACE_END(name.c_str())
}

// Copies the solved x and y into the phases, then the phase fractions, and leaves the rest to the
// base class, which therefore runs when the phases already hold the solution.
template <class F> void StreamTwo<F>::updateFlash() {
  static const std::string name = qualified("updateFlash");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered for " << fullTag() << " with flashMode = " << flashModeName(mode));
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Vphase->fraction = " << Vphase->fraction << " Lphase->fraction = "
                                  << Lphase->fraction << " alfa_ = " << this->alfa);
  std::vector<Quantity> &vapor = Vphase->fracs();
  std::vector<Quantity> &liquid = Lphase->fracs();
  for (std::size_t i = 0; i < this->y.size(); ++i) {
    vapor[i] = this->y[i];
    liquid[i] = this->x[i];
  }
  // Modes 1 to 7 are accepted, so 0 or 8 throws. At this point the compositions have been copied,
  // but no phase fraction has changed yet.
  if (mode < 1 || mode > 7)
    throw ErrorSmartEnum(name.c_str(), tag().c_str(), "Flash mode",
                         flashModeName(mode).c_str());
  // In PA and SA Vphase's fraction is the set point.
  if (!is(mode, FlashMode::PA) && !is(mode, FlashMode::SA))
    Vphase->fraction = this->Fraction(this->vaporIndex_, true);
  Lphase->fraction = this->Fraction(this->liquidIndex_, true);
  Stream::updateFlash();
  VELTA_TRACE_END(name.c_str())
}

// Rebuilds what a restored stream does not store. With composition-dependent K-values the property
// models come first, then the common part, and last estimateFlash, which recomputes the K-values
// from the restored phases. The other flash types need only the common part.
template <class F> void StreamTwo<F>::initializeNonPersistents() {
  static const std::string name = qualified("initializeNonPersistents");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered for " << fullTag()
                           << (compositionDependent
                                   ? std::string(" with Flash type = ") + flashName()
                                   : std::string()));
  if constexpr (compositionDependent) {
    // The phases' stored fractions are used directly because x and y are not filled until
    // estimateFlash runs.
    VphaseGeneric_->model().prepare(FlashBase::T, Vector(&Vphase->fracs()));
    LphaseGeneric_->model().prepare(FlashBase::T, Vector(&Lphase->fracs()));
  }
  initializeNonPersistentsCommon();
  if constexpr (compositionDependent) {
    VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Initializing KVLs");
    estimateFlash();
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

template <class F> void StreamTwo<F>::initializeNonPersistentsCommon() {
  static const std::string name = qualified("initializeNonPersistentsCommon");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  Stream::initializeNonPersistents();
  // In this stream the vapour phase's fraction is already the flash's alfa, so it needs no
  // rescaling.
  this->alfa = Vphase->fraction;
  // The liquid side's fraction as the flash reports it.
  this->Fraction(this->liquidIndex_, false);
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

// The member templates are defined in this source file, so other translation units can link only
// to what is instantiated here. A further member defined in this file needs a line in this list.
#define VELTA_STREAMTWO_FLASH(F)                                                                   \
  template void StreamTwo<F>::setFlash(int);                                                       \
  template void StreamTwo<F>::prepare_residuals();                                                 \
  template bool StreamTwo<F>::acceptSolvedState();                                                 \
  template void StreamTwo<F>::idealKValues();                                                      \
  template void StreamTwo<F>::estimateFlash();                                                     \
  template void StreamTwo<F>::updateFlash();                                                       \
  template void StreamTwo<F>::initializeNonPersistents();                                          \
  template void StreamTwo<F>::initializeNonPersistentsCommon();

VELTA_STREAMTWO_FLASH(FlashVl)
VELTA_STREAMTWO_FLASH(FlashVlT)
VELTA_STREAMTWO_FLASH(FlashVlTx)
VELTA_STREAMTWO_FLASH(FlashLlTx)
template void StreamTwo<FlashVl>::precompute_isIdeal();
// precompute_isIdeal is instantiated one flash type at a time because FlashLlTx has its own
// specialisation above.
template void StreamTwo<FlashVlT>::precompute_isIdeal();
template void StreamTwo<FlashVlTx>::precompute_isIdeal();
