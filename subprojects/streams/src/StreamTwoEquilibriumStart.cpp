// The start of a two-phase flash from the equilibrium at the flash state,
// and the solve that takes it (solveFlash), for streams whose K-values are
// unknowns and whose two sides are equation-of-state phases or a vapour
// and an activity liquid, and for those whose K-values follow from T
// alone. The starts, one per kind of model, are in FlashStart*.h; the
// equilibrium of equation-of-state sides in Equilibrium.h; the search over
// temperature of PH, PS and PA in TemperatureSearch.h. Here: which start a
// stream takes (chooseStart_), the tests of a held state against the
// equilibrium at its T and P, and the solve in its steps: Newton from the
// last state, the equilibrium start and Newton from there, the checks of
// the state it ends at and its acceptance; for the other flashes Newton
// from the estimate with the starts again of activity models.
//
// The substitution iterations of the starts count among the flash's
// iterations (Flash::startIterations_): from such a start Newton's method
// often has one step left, which its own count leaves out.

#include "velta/streams/StreamTwo.h"

#include "Equilibrium.h"
#include "FlashStart.h"
#include "FlashStartActivityLiquid.h"
#include "FlashStartComponentK.h"
#include "FlashStartEquationOfState.h"
#include "RachfordRice.h"
#include "TemperatureSearch.h"

#include "velta/streams/LiquidStability.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/NumericHelpers.h"
#include "velta/core/ScopeExit.h"
#include "velta/phases/ActivityLiquid.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Velta::Utility::FlashMode;

namespace {

using namespace tangentplane;

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

} // namespace


template <class F> bool StreamTwo<F>::startsFromEquilibrium(bool simultaneous, bool skip) {
  if constexpr (!temperatureDependent || liquidLiquid) {
    return false;
  } else {
    if (simultaneous || skip)
      return false;
    // A column's passes, which test their profile themselves, keep Newton's
    // method from the estimate for a vapour fraction.
    const bool vaporFraction = is(mode, FlashMode::PA) && this->eachSolveTested();
    if (!is(mode, FlashMode::PT) && !is(mode, FlashMode::PH) && !is(mode, FlashMode::PS) &&
        !vaporFraction)
      return false;
    return equilibriumTestsApply();
  }
}

template <class F> bool StreamTwo<F>::equilibriumTestsApply() {
  if constexpr (compositionDependent) {
    if (isIdeal)
      return false;
    if (!dynamic_cast<Phase::EosInterface *>(&VphaseGeneric_->model()) ||
        !dynamic_cast<Phase::EosInterface *>(&LphaseGeneric_->model()))
      return false;
  }
  // A stream without flow holds no matter to test: an empty drum outlet
  // keeps the default composition, solids and all, whose fluid splits into
  // two liquids.
  if (!(std::fabs(Tphase->totalFlow().value()) > 100.0 * std::numeric_limits<double>::epsilon()))
    return false;
  // The tests split the fluid, solids held in the liquid: solids alone
  // have none.
  bool solid = false, fluid = false;
  for (int i = 0; i < NCOMPONENTS; ++i)
    if (TphaseProperties_->x[static_cast<std::size_t>(i)].value() > 0.0)
      (components[i]->isSolid() ? solid : fluid) = true;
  return fluid || !solid;
}

template <class F>
template <class Test>
bool StreamTwo<F>::withFeedEquilibrium_(bool withoutFeed, Test test) {
  std::optional<Equilibrium> equilibrium =
      equilibriumOf(VphaseGeneric_->model(), Vphase->phaseType(), LphaseGeneric_->model(),
                    Lphase->phaseType(), TphaseProperties_->x, this->kVL_.size());
  if (!equilibrium)
    return withoutFeed;
  auto &veos = dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model());
  auto &leos = dynamic_cast<Phase::EosInterface &>(LphaseGeneric_->model());
  // The test moves both sides' models: back to the flash's state, however
  // it ends.
  const Value betaV = veos.beta, betaL = leos.beta;
  const auto restore = [&] {
    veos.beta = betaV;
    leos.beta = betaL;
    prepare_residuals();
  };
  bool result = false;
  try {
    result = test(*equilibrium);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

template <class F> bool StreamTwo<F>::isEquilibrium() {
  // With K from T alone a split in [0, 1] that solves the flash's equations
  // is the equilibrium (acceptSolution has checked the bounds).
  if constexpr (!compositionDependent)
    return true;
  return withFeedEquilibrium_(true, [&](Equilibrium &equilibrium) {
    const std::optional<Split> fluid = equilibrium.at(FlashBase::T.value(), FlashBase::P.value());
    const std::optional<Split> s = equilibrium.ofWholeFeed(fluid);
    if (!fluid)
      return true;
    return s && sameSplit(*s, this->alfa.value(), this->kVL_, TphaseProperties_->x);
  });
}

template <class F> bool StreamTwo<F>::vaporIsMetastable() {
  if constexpr (!compositionDependent) {
    return false;
  } else {
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, this->y.size());
    if (!y)
      return false;
    return withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
      return equilibrium.liquidRootBelowVapor(FlashBase::T.value(), FlashBase::P.value(), *y);
    });
  }
}

template <class F> int StreamTwo<F>::checkCalculatedState(int status) {
  // Nor is a vapour on a root of its own whose composition has a liquid
  // root of lower Gibbs energy a state of the feed: a supersaturated vapour
  // (nearly pure Chemical1 at 10 bar and 282 K, where its vapour pressure
  // is 0.54 bar) that a second liquid would replace. Units that flash
  // their outlet for a start of their own solution keep such a state as a
  // start: the passes of a column go through them.
  if (status > 0 || !startsFromEquilibrium(false, false))
    return status;
  return holdsSupersaturatedVapor() ? Flash::secondLiquid : status;
}

template <class F> bool StreamTwo<F>::holdsSupersaturatedVapor() {
  const double a = this->alfa.value();
  return a > 1e-9 && a < 1.0 - 1e-9 && vaporIsMetastable();
}

template <class F> bool StreamTwo<F>::heldStateIsEquilibrium() {
  if constexpr (!compositionDependent) {
    return true;
  } else {
    const double T = FlashBase::T.value(), P = FlashBase::P.value(), a = this->alfa.value();
    const std::size_t n = this->kVL_.size();
    const std::optional<std::vector<double>> x = moleFractionsOf(this->x, n);
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, n);
    return withFeedEquilibrium_(true, [&](Equilibrium &equilibrium) {
      const std::optional<Split> fluid = equilibrium.at(T, P);
      const std::optional<Split> s = equilibrium.ofWholeFeed(fluid);
      if (!fluid)
        return true;
      if (!s)
        return false;
      if (sameSplit(*s, a, this->kVL_, TphaseProperties_->x))
        return true;
      // Gibbs energies compare splits of the fluid alone.
      return !x || !y ||
             (!equilibrium.holdsSolids() && equilibrium.sameGibbsAs(*s, T, P, a, *x, *y));
    });
  }
}

template <class F> int StreamTwo<F>::phaseOffItsRoot() {
  if constexpr (!compositionDependent) {
    return 0;
  } else {
    static const Value anyDensity(1.0, "kmol/m3");
    const double P = FlashBase::P.value(), a = this->alfa.value();
    // Each phase present is evaluated afresh at its held packing fraction
    // and composition, not read from the state its model was last left in:
    // a unit's solution evaluates the phases its own way.
    prepare_residuals();
    const auto onItsRoot = [&](Phase::Generic *phase, int index) {
      const Value p =
          phase->model().calculate_P_(anyDensity, FlashBase::T, this->X(index), this->sumx(index));
      return std::fabs(p.value() / P - 1.0) < 1e-6 &&
             realRoot(dynamic_cast<Phase::EosInterface &>(phase->model()), P);
    };
    const bool vapor = a > 1e-9 && !onItsRoot(VphaseGeneric_, this->vaporIndex_);
    const bool liquid = a < 1.0 - 1e-9 && !onItsRoot(LphaseGeneric_, this->liquidIndex_);
    if (!vapor && !liquid)
      return 0;
    if (endsInDenseFluid())
      return Flash::denseFluid;
    return vapor && a < 1.0 - 1e-9 ? Flash::secondLiquid : Flash::specificationMissed;
  }
}

template <class F> bool StreamTwo<F>::endsInDenseFluid() {
  if constexpr (!compositionDependent) {
    return false;
  } else {
    const double T = FlashBase::T.value(), P = FlashBase::P.value();
    return std::isfinite(T) && withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
             return !equilibrium.at(T, P) && equilibrium.denseFluid();
           });
  }
}

template <class F> int StreamTwo<F>::checkHeldState() {
  if constexpr (!temperatureDependent || liquidLiquid) {
    return 0;
  } else {
    if (!equilibriumTestsApply())
      return 0;
    // The state of a failed calculation can be outside the models' domain:
    // a test that cannot be evaluated finds nothing.
    try {
      if (holdsSupersaturatedVapor())
        return Flash::secondLiquid;
      if (const int branch = phaseOffItsRoot(); branch != 0)
        return branch;
      if (!heldStateIsEquilibrium())
        return Flash::specificationMissed;
    } catch (const Error &) {
    }
    return 0;
  }
}

template <class F> std::unique_ptr<FlashStart> StreamTwo<F>::chooseStart_() {
  const double P = Pset_.value();
  if constexpr (!compositionDependent) {
    return std::make_unique<ComponentKStart>(*this, feedFractions_(), P);
  } else if (!dynamic_cast<Phase::EosInterface *>(&LphaseGeneric_->model())) {
    return std::make_unique<ActivityLiquidStart>(*this, *VphaseGeneric_, *LphaseGeneric_,
                                                 feedFractions_(), P);
  } else {
    auto &veos = dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model());
    auto &leos = dynamic_cast<Phase::EosInterface &>(LphaseGeneric_->model());
    std::optional<Equilibrium> equilibrium =
        equilibriumOf(VphaseGeneric_->model(), Vphase->phaseType(), LphaseGeneric_->model(),
                      Lphase->phaseType(), TphaseProperties_->x, this->kVL_.size());
    if (!equilibrium)
      return nullptr;
    const bool throughDenseFluid = is(mode, FlashMode::PH) || is(mode, FlashMode::PS);
    return std::make_unique<EquationOfStateStart>(*this, veos, leos, std::move(*equilibrium), P,
                                                  throughDenseFluid, secondLiquid_);
  }
}

template <class F> bool StreamTwo<F>::equilibriumStart() {
  secondLiquid_.clear();
  twoLiquidFeed_ = false;
  const std::unique_ptr<FlashStart> start = chooseStart_();
  if (!start)
    return false;
  // Its substitutions count among the flash's iterations, however the
  // start ends.
  const ScopeExit counted(
      [&] { this->startIterations_ += static_cast<unsigned>(start->substitutions()); });
  if (is(mode, FlashMode::PT)) {
    const bool applied = start->at(Tset_.value());
    twoLiquidFeed_ = !applied && start->twoLiquids();
    return applied;
  }
  return startThroughTemperature_(*start);
}

template <class F> bool StreamTwo<F>::startThroughTemperature_(FlashStart &start) {
  // PH, PS, PA: the specification residual of the equilibrium state at T;
  // NaN where the stream holds no state (a second liquid, no split found).
  // In PA the vapour fraction is the set point, not an unknown: the
  // equilibrium's own fraction against it, and the set point back at the
  // end, whatever the start found.
  const bool vaporFraction = is(mode, FlashMode::PA);
  const Value alfaSet = Vphase->fraction;
  const ScopeExit keepSetPoint([&] {
    if (vaporFraction)
      this->takeAlfa(alfaSet);
  });
  std::vector<Value> residuals(this->size());
  const auto f = [&](double T) {
    if (!start.at(T))
      return notANumber;
    if (vaporFraction)
      return this->alfa.value() - alfaSet.value();
    this->calculateResiduals(residuals, 0);
    return residuals[0].value();
  };
  // The residual of PH and PS is relative to the set point (to the set
  // point plus 1 near zero) and carries its sign.
  const double set = vaporFraction             ? 1.0
                     : is(mode, FlashMode::PH) ? this->Hset_.value()
                                               : this->Sset_.value();
  const double rising = std::fabs(set) < 0.1 || set > 0.0 ? 1.0 : -1.0;
  const std::optional<TemperatureFound> found =
      searchTemperature(f, FlashBase::T.value(), rising);
  if (!found)
    return false;
  if (found->exact)
    return start.at(found->T);
  const double T = found->T;

  // A feed that one component holds (almost) whole is liquid below its
  // boiling point and vapour above it: the residual jumps there, and the
  // root above is the jump, with the specification between the liquid and
  // the vapour at that temperature. Started from either, Newton's steps
  // went past the bound of alfa and stalled there. The residual is linear
  // in alfa at one temperature (the lever rule): the start takes the alfa
  // that meets the specification, with the vapour side's K-values and
  // packing fractions, whose incipient liquid is the liquid.
  const double fT = f(T);
  if (std::isfinite(fT) && std::fabs(fT) < 1e-8)
    return true; // the root's state is in place
  if (std::isfinite(fT)) {
    const double dT = 1e-9 * T;
    const double fLow = f(T - dT), alfaLow = this->alfa.value();
    const double fHigh = f(T + dT), alfaHigh = this->alfa.value();
    if (std::isfinite(fLow) && std::isfinite(fHigh) && fLow * fHigh < 0.0 && alfaLow != alfaHigh) {
      this->takeAlfa(Value(alfaLow + (alfaHigh - alfaLow) * fLow / (fLow - fHigh)));
      return true;
    }
  }
  return start.at(T);
}

template <class F> bool StreamTwo<F>::sidesOnDistinctRoots_() {
  if constexpr (!compositionDependent) {
    return true;
  } else {
    const double betaV = dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model()).beta.value();
    const double betaL = dynamic_cast<Phase::EosInterface &>(LphaseGeneric_->model()).beta.value();
    return std::fabs(betaL - betaV) > 1e-6 * std::fabs(betaL);
  }
}

template <class F> bool StreamTwo<F>::oneFluidWithoutIncipientPhase_() {
  if constexpr (liquidLiquid) {
    // A liquid of an activity model whose tangent plane has no stationary
    // point but the feed (n-pentane with 0.01 % n-hexane, far outside the
    // gap): no second liquid, not even an incipient one.
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, feedFractions_(), FlashBase::T.value(), FlashBase::P.value());
    return trial && trial->W.empty();
  } else if constexpr (!compositionDependent) {
    return false;
  } else {
    if (!equilibriumTestsApply() || sidesOnDistinctRoots_())
      return false;
    const double T = FlashBase::T.value(), P = FlashBase::P.value(), a = this->alfa.value();
    return withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
      const std::optional<Split> s = equilibrium.at(T, P);
      if (!s || (s->alfa < 0.5) != (a < 0.5))
        return false;
      for (std::size_t i = 0; i < s->K.size(); ++i)
        if (TphaseProperties_->x[i].value() > 0.0 && !(std::fabs(std::log(s->K[i])) <= 1e-6))
          return false;
      return true;
    });
  }
}

template <class F> std::vector<double> StreamTwo<F>::secondActivityLiquid_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return {};
  } else {
    if (this->isIdeal || !(this->alfa.value() < 1.0 - 1e-9))
      return {}; // no liquid held, or the ideal pre-solve's
    std::vector<double> x(this->x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      x[i] = this->x[i].value();
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, x, FlashBase::T.value(), FlashBase::P.value());
    if (!trial || !trial->splits())
      return {};
    return trial->W;
  }
}

template <class F> std::vector<double> StreamTwo<F>::feedFractions_() const {
  std::vector<double> z(this->kVL_.size());
  for (std::size_t i = 0; i < z.size(); ++i)
    z[i] = std::max(TphaseProperties_->x[i].value(), 0.0);
  return z;
}

template <class F> void StreamTwo<F>::warnOfSecondLiquid_(const std::vector<double> &second) {
  if constexpr (compositionDependent && !liquidLiquid) {
    // Once, although a flash that starts again tests its liquid again.
    const std::string warning = "the liquid is unstable: the model predicts a second liquid "
                                "phase (" +
                                moleFractionsText(second) +
                                "), which a vapour-liquid stream does not hold";
    this->setWarningOnce(warning);
  }
}

template <class F> bool StreamTwo<F>::startFromActivitySplit_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    if (!is(mode, FlashMode::PT))
      return false;
    const std::size_t n = this->kVL_.size();
    const std::vector<double> z = feedFractions_();
    std::vector<double> K(n, 1.0);
    double beta = 0.0;
    if (!activityVaporLiquidSplit(*VphaseGeneric_, *LphaseGeneric_, z, FlashBase::T.value(),
                                  FlashBase::P.value(), K, beta))
      return false;
    takeSplit(*this, K, beta);
    return true;
  }
}

template <class F> bool StreamTwo<F>::activityThroughTemperature_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    return !this->isIdeal && (is(mode, FlashMode::PH) || is(mode, FlashMode::PS)) &&
           dynamic_cast<Phase::Activity::Liquid *>(&LphaseGeneric_->model()) != nullptr;
  }
}

template <class F> bool StreamTwo<F>::vaporCondenses_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    if (this->isIdeal || !(this->alfa.value() >= 1.0 - 1e-9))
      return false;
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, this->y.size());
    if (!y)
      return false;
    const std::optional<LiquidStabilityTrial> trial = activityVaporStabilityTrial(
        *VphaseGeneric_, *LphaseGeneric_, *y, FlashBase::T.value(), FlashBase::P.value());
    return trial && trial->splits();
  }
}

template <class F> bool StreamTwo<F>::startFromCondensingLiquid_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    const bool dewPoint = is(mode, FlashMode::PA) && Vphase->fraction.value() >= 1.0 - 1e-9;
    if (this->isIdeal || !(is(mode, FlashMode::PT) || dewPoint))
      return false;
    const std::size_t n = this->kVL_.size();
    const std::vector<double> z = feedFractions_();
    const double P = FlashBase::P.value();
    const auto condensing = [&](double T) {
      return activityVaporStabilityTrial(*VphaseGeneric_, *LphaseGeneric_, z, T, P);
    };
    std::optional<LiquidStabilityTrial> trial;
    if (dewPoint) {
      // Sum Y of the liquid that would condense falls with T: above 1
      // below the dew point, below 1 above it. From the estimate outwards
      // on growing steps to a bracket, then to the point itself.
      const auto excess = [&](double T) {
        const std::optional<LiquidStabilityTrial> t = condensing(T);
        return t ? t->sumY - 1.0 : notANumber;
      };
      double a = std::clamp(FlashBase::T.value(), searchTmin, searchTmax), fa = excess(a);
      if (!std::isfinite(fa))
        return false;
      double b = a, fb = fa;
      for (double step = 5.0; fa * fb > 0.0; step *= 1.6) {
        a = b;
        fa = fb;
        b = std::clamp(b + (fb > 0.0 ? step : -step), searchTmin, searchTmax);
        if (b == a)
          return false;
        fb = excess(b);
        if (!std::isfinite(fb))
          return false;
      }
      if (b < a) {
        std::swap(a, b);
        std::swap(fa, fb);
      }
      const std::optional<double> dew = rootBetween(excess, a, b, fa, fb, 60);
      if (!dew)
        return false;
      FlashBase::T = Value(*dew, "K");
      trial = condensing(*dew);
      if (!trial || trial->W.empty())
        return false;
      for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0.0)
          this->kVL_[i] = Value(z[i] / std::max(trial->W[i], 1e-300));
      return true;
    }
    trial = condensing(FlashBase::T.value());
    if (!trial || !trial->splits())
      return false;
    // The condensing liquid against the feed, then the split it starts.
    std::vector<double> K(n, 1.0);
    condensingK(z, trial->W, K);
    double beta = 1.0;
    if (!activityVaporLiquidSplit(*VphaseGeneric_, *LphaseGeneric_, z, FlashBase::T.value(), P, K,
                                  beta))
      return false;
    takeSplit(*this, K, beta);
    return true;
  }
}

template <class F> bool StreamTwo<F>::startLiquidsApart_(bool evenIfApart) {
  if constexpr (!liquidLiquid) {
    return false;
  } else {
    const std::size_t n = this->kVL_.size();
    for (std::size_t i = 0; i < n && !evenIfApart; ++i)
      if (std::fabs(this->x[i].value() - this->y[i].value()) > 1e-6)
        return false; // two liquids apart
    const std::vector<double> z = feedFractions_();
    std::vector<double> K(n, 1.0);
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, z, FlashBase::T.value(), FlashBase::P.value());
    if (!trial)
      return false;
    if (!trial->splits()) {
      // One liquid indeed, which two identical halves stood for: a
      // decanter took half of a feed outside the gap (pentane/hexane in
      // NRTL without K estimates) for a second liquid. The start is the
      // feed in one liquid and the trial's stationary point as the
      // vanished one (sum Y < 1); without one, the feed itself, which is
      // already one liquid at the bound.
      if (trial->W.empty() && !(this->alfa.value() > 1e-9))
        return false;
      for (std::size_t i = 0; i < n && !trial->W.empty(); ++i)
        if (z[i] > 0.0)
          K[i] = std::max(trial->W[i] * trial->sumY, 1e-12) / z[i];
      takeSplit(*this, K, 0.0);
      return true;
    }
    // The second liquid's stationary point Y (sum Y > 1) against the
    // feed, whose Rachford-Rice root then lies inside (0, 1).
    for (std::size_t i = 0; i < n; ++i)
      if (z[i] > 0.0)
        K[i] = std::max(trial->W[i] * trial->sumY, 1e-12) / z[i];
    double beta = std::clamp(rachfordRiceRoot(z, K), 0.0, 1.0);
    // Newton's method from there stalled at the bound of an equimolar
    // feed: successive substitution brings the split near first.
    std::vector<double> settled = K;
    if (activityLiquidSplit(*LphaseGeneric_, z, FlashBase::T.value(), FlashBase::P.value(),
                            settled, beta))
      K = settled;
    takeSplit(*this, K, beta);
    return true;
  }
}

template <class F> int StreamTwo<F>::acceptSolution(int status) {
  if (status > 0)
    return status;
  const double a = this->alfa.value();
  if (!(a >= -1e-9 && a <= 1.0 + 1e-9))
    return Flash::specificationMissed;
  // A negative mole fraction on either side is no state either (a
  // denominator of the split that changed sign).
  for (std::size_t i = 0; i < this->x.size(); ++i)
    if (this->x[i].value() < -1e-12 || this->y[i].value() < -1e-12)
      return Flash::specificationMissed;
  const bool onePhase = a <= 1e-9 || a >= 1.0 - 1e-9;
  if (compositionDependent && a > 1e-9) {
    // A vapour on the corrected branch of its model is no vapour: a state
    // of the equation's own roots has none there (in practice a second
    // liquid, with made-up properties; for the feed alone, a dense fluid
    // below its pseudo-critical temperature).
    if (!realRoot(dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model()),
                  FlashBase::P.value()))
      return onePhase ? Flash::specificationMissed : Flash::secondLiquid;
  }
  if (onePhase) {
    // A one-phase state must be the feed on one side and the incipient
    // phase on the other, not the trivial split of identical sides.
    bool split = false;
    int present = 0;
    for (std::size_t i = 0; i < this->kVL_.size(); ++i)
      if (TphaseProperties_->x[i].value() > 0.0) {
        ++present;
        split = split || std::fabs(std::log(this->kVL_[i].value())) > 1e-6;
      }
    // One component at its bubble or dew point has K = 1 between two
    // distinct phases; only sides on one root of the equation are trivial.
    if (!split && present == 1)
      split = sidesOnDistinctRoots_();
    if (!split)
      split = oneFluidWithoutIncipientPhase_();
    if (!split)
      return Flash::specificationMissed;
    this->takeAlfa(Value(a < 0.5 ? 0.0 : 1.0));
    prepare_residuals();
  }
  return status;
}

template <class F> int StreamTwo<F>::solveFlash(bool simultaneous, bool skip) {
  const std::string name = qualified("solveFlash");
  VELTA_TRACE_BEGIN
  // Only the starts of this solve count with its Newton iterations.
  this->startIterations_ = 0;
  if (!startsFromEquilibrium(simultaneous, skip))
    return solveFromEstimate_(simultaneous, skip);
  if (!isPristine()) {
    if (const std::optional<int> status = solveFromLastState_(simultaneous, skip, name))
      return *status;
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Starting from the equilibrium at the flash state");
  // Without an equilibrium start, Newton from where the estimate left it;
  // it may end at a split that solves the flash's equations but is not the
  // equilibrium at its temperature (the stability test finds another split
  // there, or none the stream holds): a failure, never a silent number.
  const bool started = equilibriumStart();
  const int status = acceptSolution(Flash::solveFlash(simultaneous, skip));
  return acceptFromEquilibriumStart_(status, started);
  VELTA_TRACE_END(name.c_str())
}

template <class F> int StreamTwo<F>::solveFromEstimate_(bool simultaneous, bool skip) {
  int status = Flash::solveFlash(simultaneous, skip);
  if (simultaneous || skip)
    return status;
  // On a feed near an azeotrope, whose residuals are flat in alfa,
  // Newton's method stopped within the landing tolerance on a dubious
  // code ("converged to a local minimum"), at a split whose K-values all
  // lay on one side of 1, which solves no Rachford-Rice equation, or at a
  // near-bubble liquid: water/ethyl acetate in NRTL 0.005 K above its dew
  // point came out 10 % liquid, its enthalpy 31 MJ/kmol low. Neither is
  // taken for a state: the starts below follow.
  const bool activityVaporLiquid =
      compositionDependent && !liquidLiquid && !this->isIdeal &&
      dynamic_cast<Phase::Activity::Liquid *>(&LphaseGeneric_->model()) != nullptr;
  if (activityVaporLiquid && (status < 0 || splitWithoutRoot_(status)))
    status = Flash::specificationMissed;
  // Two identical liquids of a feed that splits stood for its split,
  // 5 % off in enthalpy (pentane/hexane in NRTL without K estimates);
  // a failure from the given estimates starts again from the split too.
  if (startLiquidsApart_(status > 0)) {
    status = Flash::solveFlash(simultaneous, skip);
    if (status <= 0 && startLiquidsApart_(false))
      return Flash::specificationMissed;
  }
  // Newton's method from the ideal K-values failed on vapours of an
  // activity liquid just above their dew point (ethanol/water in NRTL
  // from 364.6 to 365 K and at 368 K, 1 atm): successive substitution
  // of the split first.
  if (status > 0 && startFromActivitySplit_())
    status = Flash::solveFlash(simultaneous, skip);
  return solveAgainFromActivityStates_(simultaneous, skip, status);
}

template <class F> bool StreamTwo<F>::splitWithoutRoot_(int status) {
  const double a = this->alfa.value();
  if (status > 0 || !(a > 1e-9 && a < 1.0 - 1e-9))
    return false;
  bool above = false, below = false;
  for (std::size_t i = 0; i < this->kVL_.size(); ++i)
    if (TphaseProperties_->x[i].value() > 0.0) {
      above = above || this->kVL_[i].value() > 1.0;
      below = below || this->kVL_[i].value() < 1.0;
    }
  return !(above && below);
}

template <class F>
int StreamTwo<F>::solveAgainFromActivityStates_(bool simultaneous, bool skip, int status) {
  // What the solution holds that is no state of the stream, tested once
  // per solve: a vapour from which a liquid of the model would condense,
  // or a liquid that would split.
  enum class Held { state, condensing, splitting };
  std::vector<double> second;
  const auto test = [&] {
    second.clear();
    if (status > 0)
      return Held::state;
    if (vaporCondenses_())
      return Held::condensing;
    second = secondActivityLiquid_();
    return second.empty() ? Held::state : Held::splitting;
  };
  Held held = test();
  // Newton's method from the ideal K-values ended at dew points 3 to 56 K
  // low in partly miscible systems (n-hexane/water in UNIFAC), with a
  // liquid inside the gap, and a PT flash below the dew point as one
  // vapour: a start from the condensing liquid.
  if ((status > 0 || held == Held::condensing) && startFromCondensingLiquid_()) {
    status = Flash::solveFlash(simultaneous, skip);
    held = test();
  }
  // A PH or PS flash from its estimate failed on a third of the states
  // of binaries with an activity liquid, ideal ones too (benzene/toluene
  // in UNIFAC): a start from the split at the temperature where the
  // specification is met, as for the equations of state.
  if (activityThroughTemperature_() && (status > 0 || held != Held::state) &&
      equilibriumStart()) {
    status = Flash::solveFlash(simultaneous, skip);
    held = test();
  }
  if (status > 0)
    return status;
  if (held == Held::condensing)
    return Flash::specificationMissed;
  // A liquid in an activity model's miscibility gap was held as one,
  // with its bubble point 25 K low (n-hexane/water in UNIFAC).
  if (held == Held::splitting) {
    warnOfSecondLiquid_(second);
    return Flash::secondLiquid;
  }
  return status;
}

template <class F>
std::optional<int> StreamTwo<F>::solveFromLastState_(bool simultaneous, bool skip,
                                                     const std::string &name) {
  const int status = acceptSolution(Flash::solveFlash(simultaneous, skip));
  // Newton from the last state can end at a root of the flash's
  // equations that is not the equilibrium at the flash state (SRK
  // water/Chemical1 at 300 K from 320 K ended as one vapour, whose
  // liquid would still form).
  const bool elsewhere = status <= 0 && this->eachSolveTested() && checkHeldState() != 0;
  if (elsewhere)
    VELTA_LOG(streamVerbosity(), 2, name.c_str(),
              "The solution from the last state is not the equilibrium at the flash state");
  if (status <= 0 && !elsewhere)
    return warnIfLiquidSplits_(status, true);
  return std::nullopt;
}

template <class F> int StreamTwo<F>::acceptFromEquilibriumStart_(int status, bool started) {
  // A feed that splits into two liquids and no vapour has no state the
  // stream holds: Newton's method from the estimate fails on it, and the
  // reason is the second liquid, not the iterations it ran out of.
  if (!started && twoLiquidFeed_ && (status > 0 || !isEquilibrium()))
    return Flash::secondLiquid;
  // Nor can it hold a dense fluid without an incipient vapour: Newton's
  // method ends at a split with a "vapour" on the corrected branch, or
  // nowhere. Only at the temperature it is given: the temperature where a
  // PH or PS flash ended says nothing of the state its specification has.
  if (status > 0 && !started && is(mode, FlashMode::PT) && endsInDenseFluid())
    return Flash::denseFluid;
  if (status <= 0 && !started && !isEquilibrium())
    return Flash::specificationMissed;
  // The split of least Gibbs energy the stream holds, whose liquid would
  // still split: the feed forms three phases.
  if (status <= 0 && started && !secondLiquid_.empty()) {
    this->setWarning(
        "the liquid is unstable: the model predicts a second liquid phase (" +
        moleFractionsText(secondLiquid_) + "), which a vapour-liquid stream does not hold");
    return status;
  }
  return warnIfLiquidSplits_(status, false);
}

template <class F> int StreamTwo<F>::warnIfLiquidSplits_(int status, bool splitsToo) {
  // A single liquid that the model would split into two is held, as a
  // split whose liquid would split is, with a warning naming the second
  // liquid: tested once, on the flash's result, where each solve is tested
  // (a column tests its liquids itself). A split from the last state is
  // tested too, as the equilibrium start tests its split: the warning of a
  // first calculation went missing in the next one.
  if constexpr (compositionDependent) {
    const double a = this->alfa.value();
    const bool oneLiquid = !(a > 1e-9);
    if (status <= 0 && this->eachSolveTested() && (oneLiquid || (splitsToo && a < 1.0 - 1e-9))) {
      const std::vector<double> second = secondLiquidOfHeldState_(oneLiquid);
      if (!second.empty())
        warnOfSecondLiquid_(second);
    }
  }
  return status;
}

template <class F> std::vector<double> StreamTwo<F>::secondLiquidOfHeldState_(bool oneLiquid) {
  // A trial that leaves the models' domain finds nothing: the state
  // stands.
  const double a = this->alfa.value();
  std::vector<double> K(this->kVL_.size(), 1.0);
  if (!oneLiquid)
    for (std::size_t i = 0; i < K.size(); ++i)
      K[i] = this->kVL_[i].value();
  std::vector<double> second;
  try {
    withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
      second = equilibrium.secondLiquidOf(FlashBase::T.value(), FlashBase::P.value(),
                                          oneLiquid ? 0.0 : a, K);
      return true;
    });
  } catch (const Error &) {
  }
  return second;
}


#define VELTA_STREAMTWO_START(F)                                                                   \
  template bool StreamTwo<F>::startsFromEquilibrium(bool, bool);                                   \
  template bool StreamTwo<F>::equilibriumStart();                                                  \
  template bool StreamTwo<F>::isEquilibrium();                                                     \
  template bool StreamTwo<F>::vaporIsMetastable();                                                 \
  template int StreamTwo<F>::checkCalculatedState(int);                                            \
  template bool StreamTwo<F>::holdsSupersaturatedVapor();                                          \
  template int StreamTwo<F>::checkHeldState();                                                     \
  template bool StreamTwo<F>::heldStateIsEquilibrium();                                            \
  template bool StreamTwo<F>::equilibriumTestsApply();                                             \
  template int StreamTwo<F>::acceptSolution(int);                                                  \
  template bool StreamTwo<F>::sidesOnDistinctRoots_();                                             \
  template bool StreamTwo<F>::oneFluidWithoutIncipientPhase_();                                    \
  template void StreamTwo<F>::warnOfSecondLiquid_(const std::vector<double> &);                    \
  template std::vector<double> StreamTwo<F>::feedFractions_() const;                               \
  template std::vector<double> StreamTwo<F>::secondActivityLiquid_();                              \
  template bool StreamTwo<F>::startLiquidsApart_(bool);                                            \
  template bool StreamTwo<F>::startFromActivitySplit_();                                           \
  template bool StreamTwo<F>::vaporCondenses_();                                                   \
  template bool StreamTwo<F>::activityThroughTemperature_();                                       \
  template bool StreamTwo<F>::startFromCondensingLiquid_();                                        \
  template int StreamTwo<F>::phaseOffItsRoot();                                                    \
  template bool StreamTwo<F>::endsInDenseFluid();                                                  \
  template std::unique_ptr<FlashStart> StreamTwo<F>::chooseStart_();                               \
  template bool StreamTwo<F>::startThroughTemperature_(FlashStart &);                              \
  template int StreamTwo<F>::solveFromEstimate_(bool, bool);                                       \
  template bool StreamTwo<F>::splitWithoutRoot_(int);                                              \
  template int StreamTwo<F>::solveAgainFromActivityStates_(bool, bool, int);                       \
  template std::optional<int> StreamTwo<F>::solveFromLastState_(bool, bool, const std::string &);  \
  template int StreamTwo<F>::acceptFromEquilibriumStart_(int, bool);                               \
  template std::vector<double> StreamTwo<F>::secondLiquidOfHeldState_(bool);                       \
  template int StreamTwo<F>::warnIfLiquidSplits_(int, bool);                                       \
  template int StreamTwo<F>::solveFlash(bool, bool);

VELTA_STREAMTWO_START(FlashVl)
VELTA_STREAMTWO_START(FlashVlT)
VELTA_STREAMTWO_START(FlashVlTx)
VELTA_STREAMTWO_START(FlashLlTx)