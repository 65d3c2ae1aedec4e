// The flash side of the solid-bearing streams: the inert-solid split before
// every residual evaluation and estimate, the equilibrium residuals of the
// fluid (Rachford-Rice, and for StreamSolidVlTx one K-value residual per
// component, K_i itself for a solid), the estimates and the ideal
// pre-solve of StreamSolidVlTx, and the solve and tests of the fluid
// through the vapour-liquid stream of the same phases.

#include "velta/streams/StreamTwoSolid.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <cmath>

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;

namespace {

// About 2.2e-14, one hundred times the double-precision epsilon. A total flow no larger than this
// in magnitude is treated as zero.
constexpr double flowThreshold = 100.0 * 2.220446049250313e-16;

// True for the two modes in which the vapour fraction is specified and not computed.
bool fractionMode(int mode) {
  return mode == static_cast<int>(FlashMode::PA) || mode == static_cast<int>(FlashMode::SA);
}

// Gives null when the phase's model is not an equation of state. The callers use that as their
// test, so the result must be checked before use.
Phase::EosInterface *engineOf(Phase::Generic &phase) {
  return dynamic_cast<Phase::EosInterface *>(&phase.model());
}

} // namespace

// Divides the overall composition into the solid phase and the fluid, and sets fluidx_, the
// solid's fraction and fluidFraction_. The equilibrium is then computed on fluidx_ alone. Anything
// that changes the overall composition makes these values stale until the next call.
template <class F> void StreamTwoSolid<F>::splitInertSolids() {
  this->calculateInertSolids(TphaseProperties_->x, Sphase->fracs(), Vector(&fluidx_),
                             Sphase->fraction, fluidFraction_);
  if constexpr (compositionDependent) {
    if (fluidFraction_.value() > 0.0)
      return;
    // Solids alone: the empty vapour and liquid still need a composition
    // for their equations of state, which have none at zero fractions.
    int fluids = 0;
    for (int i = 0; i < NCOMPONENTS; ++i)
      fluids += !components[i]->isSolid();
    // The fluid components share the composition equally: with four components of which one is
    // solid, the other three get 1/3 each. If every component is a solid, all entries are zero and
    // the division by zero is avoided.
    for (int i = 0; i < NCOMPONENTS; ++i)
      fluidx_[static_cast<std::size_t>(i)] =
          Value(components[i]->isSolid() || fluids == 0 ? 0.0 : 1.0 / fluids);
  }
}

// Evaluates the present iterate from the top down: solids are taken out, the fluid is split at
// alfa, the whole-stream fractions and sums follow, and the three property models are prepared
// last. Each step uses the results of the one before, so the order must stay.
template <class F> void StreamTwoSolid<F>::prepare_residuals() {
  static const std::string name = qualified("prepare_residuals");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered for " << fullTag());
  this->prepare_Flash_residuals();
  splitInertSolids();
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "fluidFraction_ = " << fluidFraction_ << " Solid fraction = " << Sphase->fraction);
  const Value &ff = fluidFraction_;
  this->oneMinusAlfa_ = 1.0 - this->alfa;
  this->calculateSplit(Vector(&fluidx_));
  // After the split, which clips alfa: the clipped fractions belong to
  // this alfa, not to the previous evaluation's.
  vaporFraction_ = this->alfa * ff;
  // The plain fractions follow alfa even beyond its range. For a fluid fraction of 0.6, alfa = 1.1
  // and a clipped alfa of 1, the vapour is 0.66 plain and 0.6 clipped, and the liquid is -0.06
  // plain and 0 clipped.
  vaporFractionClipped_ = this->alfaClipped_ * ff;
  liquidFraction_ = (1.0 - this->alfa) * ff;
  liquidFractionClipped_ = (1.0 - this->alfaClipped_) * ff;
  this->sumx_ = Vector(&this->x).sum();
  this->sumy_ = Vector(&this->y).sum();
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Now prepare residuals for phase " << Vphase->fullTag());
  VphaseGeneric_->model().prepare(FlashBase::T, Vector(&this->y));
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Now prepare residuals for phase " << Lphase->fullTag());
  LphaseGeneric_->model().prepare(FlashBase::T, Vector(&this->x));
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Now prepare residuals for phase " << Sphase->fullTag());
  // The solid takes no part in the equilibrium, but its model also needs the present temperature
  // and composition.
  SphaseGeneric_->model().prepare(FlashBase::T, Vector(&Sphase->fracs()));
  VELTA_TRACE_END(name.c_str())
}

// Writes its rows from index first onward and returns how many it wrote: one for FlashVlT,
// NCOMPONENTS + 1 for FlashVlTx. The first row belongs to alfa and row first + 1 + i to the
// K-value of component i. The caller must provide room for them and must have run
// prepare_residuals for this iterate.
template <class F>
int StreamTwoSolid<F>::calculateResidualsEquilibrium(std::vector<Value> &residuals,
                                                     unsigned first) {
  static const std::string name = qualified("calculateResidualsEquilibrium");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered with isIdeal = " << (isIdeal ? "true" : "false"));
  if (fluidFraction_.value() > 0.0)
    residuals[first] = this->calculateResidualsRrg();
  else
    // No fluid: the row of alfa, so that the Newton step leaves it alone.
    residuals[first] =
        dimensionlessZero + Value(this->alfa.activeValue().derivativePart(), dimensionless);
  if constexpr (!compositionDependent) {
    return 1;
  } else {
    const int v = this->vaporIndex_, l = this->liquidIndex_;
    // The models were prepared at T by prepare_residuals. The fugacities also need the pressure
    // and the sums of the phase compositions, which that method computed as well.
    VphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, X(v), this->sumx(v));
    LphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, X(l), this->sumx(l));
    std::vector<Value> &K = this->kVL_;
    for (int i = 0; i < NCOMPONENTS; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      Value &r = residuals[first + 1 + k];
      if (components[i]->isSolid()) {
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "kvl_solid(" << i << ") = " << K[k]);
        // A solid has no fugacity balance, so its K-value gets a residual of its own. The row is
        // still needed to keep the system square.
        r = this->solidKResidual(K[k]);
      } else if (isIdeal) {
        const Value ideal = components[i]->kvli(FlashBase::T, FlashBase::P);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "kvl(" << i << ") = " << K[k]);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "kvl ideal (" << i << ") = " << ideal);
        // Comparing logarithms makes the residual a relative deviation: K = 2.2 against an ideal
        // 2.0 gives ln 1.1, about 0.095, and the same holds for 0.022 against 0.020.
        r = log(K[k]) - log(ideal);
      } else {
        const Value &lnphiV = VphaseGeneric_->model().fugacity(i);
        const Value &lnphiL = LphaseGeneric_->model().fugacity(i);
        // Zero when K equals phiL/phiV, the same relation from which estimateFlash computes its
        // K-values.
        r = log(K[k]) + lnphiV - lnphiL;
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "log(kvl(" << i << ")) = " << log(K[k]));
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "log(phiv) = " << lnphiV);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "log(phil) = " << lnphiL);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "numerator = " << r);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                  "denominator = " << ((1.0 + K[k]) + exp(lnphiL - lnphiV)));
      }
    }
    return NCOMPONENTS + 1;
  }
  VELTA_TRACE_END(name.c_str())
}

// Gives Newton's method a starting alfa and split. If the vapour fraction is specified, alfa
// follows from the phase fractions. Otherwise the K-values are filled at the estimates Pe and Te,
// bounds for alfa are computed and alfa is centred between them.
template <class F> void StreamTwoSolid<F>::estimateEquilibrium(const Value &Pe, const Value &Te) {
  static const std::string name = qualified("estimateEquilibrium");
  VELTA_TRACE_BEGIN
  const Value &V = Vphase->fraction, &L = Lphase->fraction, &S = Sphase->fraction;
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered with fm = " << flashModeName(mode) << " Vphase->fraction = " << V
                                 << " Lphase->fraction = " << L << " Sphase->fraction = " << S);
  if (fractionMode(mode)) {
    this->alfa = fluidAlfa(V, L, S);
  } else {
    // The K-values must be in place before the bounds of alfa are computed, and the bounds before
    // alfa is centred.
    this->fillkvl(Pe, Te, true);
    this->computealfaminmax(Vector(&TphaseProperties_->x));
    this->centeralfa();
  }
  // alfa is known by now, and calculateSplit needs fluidx_ to match the present overall
  // composition.
  splitInertSolids();
  this->calculateSplit(Vector(&fluidx_));
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done estimating alfa = " << this->alfa);
  VELTA_TRACE_END(name.c_str())
}

// Loads x, y, the K-values and alfa from the phases, as when a stored state is restored. The
// K-values come from the fugacities, or from the correlation at T and P if the flash is ideal or
// its K-values do not depend on composition.
template <class F> void StreamTwoSolid<F>::estimateFlash() {
  static const std::string name = qualified("estimateFlash");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered for " << fullTag());
  std::vector<Quantity> &vapor = Vphase->fracs();
  std::vector<Quantity> &liquid = Lphase->fracs();
  for (std::size_t i = 0; i < this->y.size(); ++i) {
    this->y[i] = vapor[i];
    this->x[i] = liquid[i];
  }
  this->sumx_ = Vector(&this->x).sum();
  this->sumy_ = Vector(&this->y).sum();
  VphaseGeneric_->model().prepare(FlashBase::T, Vector(&this->y));
  LphaseGeneric_->model().prepare(FlashBase::T, Vector(&this->x));
  // isIdeal matters only for composition-dependent K-values. FlashVlT takes the correlation in
  // either case.
  const bool fugacities = compositionDependent && !isIdeal;
  if (fugacities) {
    VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Estimating as a non-ideal FlashVlTx");
    const int v = this->vaporIndex_, l = this->liquidIndex_;
    VphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, X(v), this->sumx(v));
    LphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, X(l), this->sumx(l));
  } else {
    VELTA_LOG(streamVerbosity(), 2, name.c_str(),
              (compositionDependent ? "Estimating as an ideal FlashVlTx"
                                    : "Estimating as a FlashVlT"));
  }
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (components[i]->isSolid())
      this->kVL_[k] = Value(this->solidK);
    else if (fugacities)
      this->kVL_[k] =
          exp(LphaseGeneric_->model().fugacity(i) - VphaseGeneric_->model().fugacity(i));
    else
      this->kVL_[k] = components[i]->kvli(FlashBase::T, FlashBase::P);
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Setting alfa_");
  const Value &V = Vphase->fraction, &L = Lphase->fraction, &S = Sphase->fraction;
  // The phases store shares of the whole stream, so they are copied unchanged. alfa refers to the
  // fluid only and has to go through fluidAlfa.
  vaporFraction_ = V;
  vaporFractionClipped_ = V;
  liquidFraction_ = L;
  liquidFractionClipped_ = L;
  this->alfa = fluidAlfa(V, L, S);
  // Calls the base version by name. This class's updateFlash would write the unknowns back into
  // the phases.
  Stream::updateFlash();
  VELTA_TRACE_END(name.c_str())
}

// Runs one solve with ideal K-values as a start for the real one. While isIdeal is set,
// fluidStream_ returns null, so this solve stays with the stream's own Newton's method and does
// not turn to the embedded fluid stream.
template <class F> void StreamTwoSolid<F>::precompute_isIdeal() {
  static const std::string name = qualified("precompute_isIdeal");
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered");
  if (!isIdeal) {
    isIdeal = true;
    try {
      this->solveFlash(false, std::fabs(Tphase->totalFlow().value()) <= flowThreshold);
    } catch (...) {
      // Later solves use the fugacities whatever happened here.
      isIdeal = false;
      throw;
    }
    isIdeal = false;
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done");
}

// Returns the vapour-liquid stream that can solve and test the fluid part, or null if that route
// does not apply: for FlashVlT, during an ideal solve, when either fluid model is not an equation
// of state, or when no fluid component has a positive fraction. Callers must handle null.
template <class F> StreamTwo<F> *StreamTwoSolid<F>::fluidStream_() {
  if constexpr (!compositionDependent) {
    return nullptr;
  } else {
    if (isIdeal || !engineOf(*VphaseGeneric_) || !engineOf(*LphaseGeneric_))
      return nullptr;
    // Solids alone have no fluid to split.
    bool fluid = false;
    for (int i = 0; i < NCOMPONENTS; ++i)
      fluid = fluid || (!components[i]->isSolid() &&
                        TphaseProperties_->x[static_cast<std::size_t>(i)].value() > 0.0);
    if (!fluid)
      return nullptr;
    // The stream is built on first need with the same phase types, then kept in fluid_, which owns
    // it. It carries values over from its previous use, so flashTo_ has to run before it is solved
    // or tested.
    if (!fluid_) {
      Defaults options = defaults();
      options.setString("embeddedTypePhase[0]", embeddedTypePhase[0].value());
      options.setString("embeddedTypePhase[1]", embeddedTypePhase[1].value());
      fluid_ = std::make_unique<StreamTwo<F>>(options, 0, nullptr, nullptr, nullptr);
    }
    return fluid_.get();
  }
}

// Copies this stream's state and specification into the fluid stream, with the fluid's composition
// as its total. Only values pass over, because the derivatives refer to this stream's unknowns and
// not to those of the other. It also renews this stream's own solid split, so even the checks that
// call it change members here.
template <class F> void StreamTwoSolid<F>::flashTo_(StreamTwo<F> &fluid) {
  splitInertSolids();
  for (std::size_t i = 0; i < fluidx_.size(); ++i)
    fluid.TphaseProperties_->x[i] = fluidx_[i].withoutDerivatives();
  // Beside a solid, a set point of enthalpy, entropy, density or vapour
  // fraction is one of the whole stream, not of its fluid: the fluid is then
  // split at the present T and P, the start from which this stream's own
  // Newton's method meets its set point.
  const bool solidPresent = Sphase->fraction.value() > 0.0;
  fluid.mode = solidPresent ? static_cast<int>(FlashMode::PT) : mode;
  fluid.Pset_ = solidPresent ? FlashBase::P.withoutDerivatives() : Pset_;
  fluid.Tset_ = solidPresent ? FlashBase::T.withoutDerivatives() : Tset_;
  fluid.Hset_ = Hset_;
  fluid.Sset_ = Sset_;
  fluid.rhoset_ = rhoset_;
  fluid.alfaset = this->alfaset;
  // The vapour fraction of a PA flash, which the fluid stream's start reads
  // from its vapour phase.
  fluid.Vphase->fraction = Vphase->fraction.withoutDerivatives();
  fluid.testEachSolve(this->eachSolveTested());
  fluid.FlashBase::T = FlashBase::T.withoutDerivatives();
  fluid.FlashBase::P = FlashBase::P.withoutDerivatives();
  fluid.takeAlfa(this->alfa.withoutDerivatives());
  for (std::size_t k = 0; k < this->kVL_.size(); ++k)
    fluid.kVL_[k] = this->kVL_[k].withoutDerivatives();
  // beta is part of the starting state of an equation of state. It is copied phase by phase, and
  // only where both sides have such a model.
  for (auto [from, to] : {std::pair{VphaseGeneric_, fluid.VphaseGeneric_},
                          std::pair{LphaseGeneric_, fluid.LphaseGeneric_}})
    if (Phase::EosInterface *eos = engineOf(*from))
      if (Phase::EosInterface *target = engineOf(*to))
        target->beta = eos->beta.withoutDerivatives();
  // This comes last because it needs all values above. It can throw an Error for a state that
  // cannot be evaluated, which is why the callers wrap flashTo_ in a try block.
  fluid.prepare_residuals();
}

// Takes back only the solved unknowns: T, P, alfa, the K-values and beta. The composition and set
// points stay this stream's own. alfa needs no scaling, since in both streams it is the vapour
// share of the fluid.
template <class F> void StreamTwoSolid<F>::flashFrom_(StreamTwo<F> &fluid) {
  FlashBase::T = fluid.FlashBase::T.withoutDerivatives();
  FlashBase::P = fluid.FlashBase::P.withoutDerivatives();
  this->takeAlfa(fluid.alfa.withoutDerivatives());
  for (std::size_t k = 0; k < this->kVL_.size(); ++k)
    this->kVL_[k] = fluid.kVL_[k].withoutDerivatives();
  for (auto [from, to] : {std::pair{fluid.VphaseGeneric_, VphaseGeneric_},
                          std::pair{fluid.LphaseGeneric_, LphaseGeneric_}})
    if (Phase::EosInterface *eos = engineOf(*from))
      if (Phase::EosInterface *target = engineOf(*to))
        target->beta = eos->beta.withoutDerivatives();
}

// First solves with the stream's own Newton's method. If that fails, or the result does not pass
// the tests, the fluid is solved through the vapour-liquid stream and its answer becomes the start
// of a second solve here. A simultaneous or skipped solve ends after the first step. Throughout, a
// status above zero means the solve did not succeed.
template <class F> int StreamTwoSolid<F>::solveFlash(bool simultaneous, bool skip) {
  static const std::string name = qualified("solveFlash");
  const int status = Flash::solveFlash(simultaneous, skip);
  StreamTwo<F> *fluid = simultaneous || skip ? nullptr : fluidStream_();
  if (!fluid)
    return status;
  // The state is kept where the vapour-liquid stream would keep it: it
  // tests a solve from a state of its own only where each solve is tested.
  const bool tested = this->eachSolveTested() || isPristine();
  try {
    flashTo_(*fluid);
    // If the fluid stream would not start from an equilibrium calculation, the first result
    // stands, whatever its status.
    if (!fluid->startsFromEquilibrium(false, false))
      return status;
    const double a = this->alfa.value();
    // A converged state is kept if no test is wanted, or if alfa lies within 0 to 1, with 1e-9 to
    // spare on both sides for rounding, and the fluid stream finds nothing against it. For
    // example, alfa = 1.0000000005 still passes, while 1.001 leads to the second route.
    if (status <= 0 && (!tested || (a >= -1e-9 && a <= 1.0 + 1e-9 &&
                                    fluid->checkHeldState() == 0)))
      return status;
  } catch (const Error &) {
    // The fluid stream could not evaluate this state, so there is nothing better to offer than the
    // first result.
    return status;
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(),
            "Solving the fluid as the vapour-liquid stream does, from the equilibrium at the "
            "flash state");
  const auto solveFluid = [&] {
    // This status remains if the solve below throws, so an exception is reported as a missed
    // specification and does not leave this method.
    int fluidStatus = Flash::specificationMissed;
    try {
      // The fluid stream is reused between solves, so its errors are reset before each one.
      fluid->resetErrors();
      fluidStatus = fluid->solveFlash(false, false);
    } catch (const Error &e) {
      VELTA_LOG(streamVerbosity(), 2, name.c_str(), "The fluid's flash failed: " << e.message());
    }
    return fluidStatus;
  };
  // The fluid stream is internal, so its warnings have to be passed on to reach this stream's
  // user.
  const auto takeWarnings = [&] {
    for (const std::string &warning : fluid->warnings.value())
      setWarningOnce(warning);
  };
  const int fluidStatus = solveFluid();
  // The modes agree when there is no solid, or when this stream is itself a PT flash. The fluid
  // was then solved to the real specification, so its warnings apply and its answer only needs a
  // final solve here.
  if (fluidStatus > 0 || fluid->mode == mode) {
    takeWarnings();
    if (fluidStatus > 0)
      return fluidStatus;
    flashFrom_(*fluid);
    return Flash::solveFlash(false, false);
  }
  // The fluid was split at the start's T and P (a solid beside it): what
  // it warns of there is no word on the state this solve reaches, whose
  // own split is asked instead.
  flashFrom_(*fluid);
  // Starting from the fluid's equilibrium, this solve moves T and P to the set point of the whole
  // stream, for example a given enthalpy that includes the solid's part.
  const int solved = Flash::solveFlash(false, false);
  if (solved > 0)
    return solved;
  // Splits the fluid once more at the T and P just reached. This is done for its warnings only:
  // nothing is copied back, and a failure leaves the solved state and its status untouched.
  try {
    flashTo_(*fluid);
  } catch (const Error &) {
    return solved;
  }
  if (solveFluid() <= 0)
    takeWarnings();
  return solved;
}

// A status above zero passes through untested, as does any state for which there is no fluid
// stream or which it cannot evaluate. Otherwise the fluid stream's verdict on the present state is
// returned.
template <class F> int StreamTwoSolid<F>::checkCalculatedState(int status) {
  StreamTwo<F> *fluid = status > 0 ? nullptr : fluidStream_();
  if (!fluid)
    return status;
  try {
    flashTo_(*fluid);
  } catch (const Error &) {
    return status;
  }
  return fluid->checkCalculatedState(status);
}

// Tests the state held now without solving. Zero means that nothing was found, and that is also
// the answer when no fluid stream applies.
template <class F> int StreamTwoSolid<F>::checkHeldState() {
  StreamTwo<F> *fluid = fluidStream_();
  if (!fluid)
    return 0;
  // A state that cannot be evaluated finds nothing, as in the fluid
  // stream's own test.
  try {
    flashTo_(*fluid);
  } catch (const Error &) {
    return 0;
  }
  // flashTo_ has just made the fluid stream hold this stream's state, so its verdict applies to
  // the state here.
  return fluid->checkHeldState();
}

#define VELTA_STREAMTWOSOLID_FLASH(F)                                                              \
  template void StreamTwoSolid<F>::splitInertSolids();                                             \
  template void StreamTwoSolid<F>::prepare_residuals();                                            \
  template int StreamTwoSolid<F>::calculateResidualsEquilibrium(std::vector<Value> &, unsigned);   \
  template void StreamTwoSolid<F>::estimateEquilibrium(const Value &, const Value &);              \
  template void StreamTwoSolid<F>::estimateFlash();                                                \
  template void StreamTwoSolid<F>::precompute_isIdeal();                                           \
  template StreamTwo<F> *StreamTwoSolid<F>::fluidStream_();                                        \
  template void StreamTwoSolid<F>::flashTo_(StreamTwo<F> &);                                       \
  template void StreamTwoSolid<F>::flashFrom_(StreamTwo<F> &);                                     \
  template int StreamTwoSolid<F>::solveFlash(bool, bool);                                          \
  template int StreamTwoSolid<F>::checkCalculatedState(int);                                       \
  template int StreamTwoSolid<F>::checkHeldState();

VELTA_STREAMTWOSOLID_FLASH(FlashVlT)
VELTA_STREAMTWOSOLID_FLASH(FlashVlTx)
