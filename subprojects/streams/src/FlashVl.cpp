#include "velta/streams/FlashVl.h"

#include "velta/components/ListComponents.h"
#include "velta/core/ScopeExit.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <algorithm>
#include <cmath>

using Velta::Utility::FlashMode;
using Velta::Utility::ScalingMode;

namespace {

constexpr double epsilon = 2.220446049250313e-16;

} // namespace

FlashVl::FlashVl()
    : alfa(0.5), kVL_(static_cast<std::size_t>(std::max(NCOMPONENTS, 0)), Value(1.0)),
      x(kVL_.size(), Value(0.0)), y(kVL_.size(), Value(0.0)), zk_(0.0), kz_(0.0), den_(0.0),
      oneMinusAlfa_(0.5), sumy_(0.0), alfaClipped_(0.5) {
  setName("FlashVl");
}

FlashVl::~FlashVl() = default;

void FlashVl::fillkvl(const Value &, const Value &, bool) {}

void FlashVl::computealfaminmax(Vector z) {
  static const char *const name = "FlashVl::computealfaminmax";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered");
  alfamin_ = 0.0;
  alfamax_ = 1.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const double zi = std::min(z[i].value(), 1.0);
    if (!(zi > 0.0))
      continue;
    const double K = kVL_[static_cast<std::size_t>(i)].value();
    VELTA_LOG(flashVerbosity(), 2, name,
              "Tphase->x[" << i << "] = " << zi << " kVL_[" << i << "] = " << K
                           << " alfamax &> " << (zi - 1.0) / (K - 1.0) << " alfamin &< "
                           << (K * zi - 1.0) / (K - 1.0));
    if (K < 1.0) {
      const double v = (zi - 1.0) / (K - 1.0);
      if (v < alfamax_)
        alfamax_ = v;
    } else {
      const double v = (K * zi - 1.0) / (K - 1.0);
      if (v > alfamin_)
        alfamin_ = v;
    }
  }
  if (std::isnan(alfamin_))
    alfamin_ = 0.0;
  if (std::isnan(alfamax_))
    alfamax_ = 1.0;
  if (alfamax_ < alfamin_)
    VELTA_LOG(flashVerbosity(), 2, name,
              "inconsistency: alfamin_ = " << alfamin_ << " should be <= alfamax_ = " << alfamax_);
  alfamax_ = std::clamp(alfamax_, 0.0, 1.0);
  alfamin_ = std::clamp(alfamin_, 0.0, 1.0);
  if (alfamax_ - alfamin_ < 1e4 * epsilon) {
    const double oldMax = alfamax_;
    alfamin_ = std::min(alfamin_, alfamax_) - 5e3 * epsilon;
    alfamax_ = std::max(oldMax, alfamin_) + 5e3 * epsilon;
  }
  VELTA_LOG(flashVerbosity(), 2, name, "alfamin = " << alfamin_ << " alfamax = " << alfamax_);
  VELTA_TRACE_END(name)
}

void FlashVl::hardclipalfa(Value &v) {
  static const char *const name = "FlashVl::hardclipalfa";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with alfa = " << v);
  // A clipped fraction does not move with alfa: its slope is the value's.
  // Kept, the slope described the unclipped split while the values stood
  // still, and a Newton step across the dew point of a packed column's gas
  // outlet raised the merit it predicted to lower. (Where the split's root
  // lies inside, calculateSplit gives it alfa's slope again: see there.)
  if (v.value() < 0.0)
    v = Value(0.0);
  else if (v.value() > 1.0)
    v = Value(1.0);
  VELTA_LOG(flashVerbosity(), 2, name, "alfa = " << v << " in [0, 1]");
  VELTA_TRACE_END(name)
}

void FlashVl::calculateSplit(Vector z) {
  static const char *const name = "FlashVl::calculateSplit";
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with alfa = " << alfa);
  kz_.setZero();
  zk_.setZero();
  sumx_.setZero();
  sumy_.setZero();
  computealfaminmax(z);
  alfaClipped_ = alfa;
  hardclipalfa(alfaClipped_);
  const bool pa = mode == static_cast<int>(FlashMode::PA);
  // Past the pole of a large K (a trace of a supercritical solute) a
  // denominator changes sign and the corrected residual has roots beyond
  // [0, 1], states whose enthalpy misses the set point once alfa is
  // clipped; with the sides held at the bound it has none there.
  const bool inside = alfa.value() >= 0.0 && alfa.value() <= 1.0;
  // With K from T alone a fraction at the rounding of the others' sum is left
  // out, as a negative one is: it is the noise a flowsheet's Newton steps
  // leave of a component no feed brings. Held at the dew point, 6.6e-18 of
  // a non-volatile component (K = 1e-20) made a liquid side of sum 660 and
  // gave the split's residual a slope of -6.6e22 in alfa: a packed column's
  // gas recycle at 95 % stepped from a residual of 0.2 to one of 6e19.
  const double present = holdsTheBoundSplitBeyond() ? epsilon : 0.0;
  // Held at a bound whose split residual points back inside, the sides and
  // the fraction keep the bound's values but take the slopes of the split
  // just inside, compositions' slopes included: the solution lies inside,
  // and Newton's step goes there. Without slopes, a washed gas 1.1e-9 past
  // its dew point, with the root 2e-6 inside, gave the recycle's enthalpy
  // residual a slope of 0 in alfa where the two-phase side has -4.4; the
  // step crossed the kink, the merit rose and the line search stalled one
  // step from the balance. Where the root lies beyond, the state is one
  // phase and the held sides stand still; so they do farther beyond than a
  // hair (1e-6), where slopes without moving values misled the steps of the
  // column's private flashes (1.17 with the root inside).
  const bool atBound = alfa.value() == 0.0 || alfa.value() == 1.0;
  rootInsideAtBound_ = (atBound || (!inside && beyondBounds_() <= 1e-6)) && !pa &&
                       holdsTheBoundSplitBeyond() &&
                       splitPointsInside_(z, alfa.value() > 0.5 ? 1.0 : 0.0, present);
  const bool rootInsideBeyond = rootInsideAtBound_ && !inside;
  if (rootInsideBeyond)
    alfaClipped_ =
        Value(alfa.activeValue().derivativePart(), dimensionless) + alfaClipped_.value();
  VELTA_LOG(flashVerbosity(), 2, name, "alfaClipped_ = " << alfaClipped_);
  const Value a = inside || !holdsTheBoundSplitBeyond() ? alfa
                  : rootInsideBeyond                    ? alfaClipped_
                                                        : Value(alfaClipped_.value());
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const Value &zi = z[i];
    const Value &K = kVL_[k];
    if (!(zi.value() > present)) {
      x[k] = 0.0;
      y[k] = 0.0;
    } else if (K.value() > 0.0) {
      // The absolute value keeps a liquid-side fraction positive when alfa
      // leaves [0, 1]; near the liquid with K >= 1 the plain form suffices.
      if (a.value() > 0.5 || K.value() < 1.0)
        den_ = fabs(a * K + (1.0 - a));
      else
        den_ = 1.0 + a * (K - 1.0);
      VELTA_LOG(flashVerbosity(), 2, name, "den_ = " << den_);
      x[k] = zi / den_;
      y[k] = K * x[k];
      if (!pa) {
        kz_ += K * zi;
        zk_ += zi / K;
      }
    } else {
      // A component that does not enter the vapour side.
      y[k] = 0.0;
      x[k] = zi / ((1.0 - a) + epsilon);
      if (!pa) {
        kz_ += K * zi;
        zk_ += zi / (K + epsilon);
      }
    }
    if (zi.value() > present) {
      sumx_ += x[k];
      sumy_ += y[k];
    }
    VELTA_LOG(flashVerbosity(), 2, name,
              "z[" << i << "] = " << zi << " y[" << i << "] = " << y[k] << " x[" << i
                   << "] = " << x[k]);
  }
}

Value FlashVl::calculateResidualsRrg() {
  static const char *const name = "FlashVl::calculateResidualsRrg";
  Value res(0.0);
  VELTA_LOG(flashVerbosity(), 1, name,
            "Entered with vapor fraction in the fluid phases = " << alfa);
  bool split = false;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (x[k].value() + y[k].value() <= 0.0)
      continue;
    if (kVL_[k].value() <= 0.0) {
      res -= x[k];
    } else {
      VELTA_LOG(flashVerbosity(), 2, name, "y[" << i << "] " << y[k] << " x[" << i << "] = " << x[k]);
      res += y[k] - x[k];
      split = split || std::fabs(kVL_[k].value() - 1.0) > std::sqrt(epsilon);
    }
  }
  if (mode == static_cast<int>(FlashMode::PA))
    return res;
  VELTA_LOG(flashVerbosity(), 2, name, "zk_ " << zk_ << " kz_ = " << kz_);
  VELTA_LOG(flashVerbosity(), 2, name, "1-zk_ " << (1.0 - zk_) << " kz_-1 = " << (kz_ - 1.0));
  VELTA_LOG(flashVerbosity(), 2, name, "res = " << res);
  if (singlePhaseCorrections_ && zk_.value() <= 1.0 && kz_.value() > 1.0) {
    VELTA_LOG(flashVerbosity(), 2, name,
              "subtract correction " << (1.0 - zk_) << " since vapor-only");
    res -= 1.0 - zk_;
  } else if (singlePhaseCorrections_ && kz_.value() <= 1.0 && zk_.value() > 1.0) {
    VELTA_LOG(flashVerbosity(), 2, name,
              "subtract correction " << (kz_ - 1.0) << " since liquid-only");
    res -= kz_ - 1.0;
  }
  if (!split)
    // Keeps the residual's value but gives it slope 1 in alfa, so that the
    // Jacobian stays regular when every K-value is 1.
    res += Value(alfa.activeValue().derivativePart(), dimensionless);
  // Between 0 and 1 every denominator is positive and sum(y - x) falls
  // with alfa, so a root there is the only one and a valid split. The pull
  // back acts only beyond [0, 1]: the narrower bounds where no fraction
  // exceeds 1 sit on the root itself for an almost pure feed, and there they
  // switch on and off with the last digits of T.
  // Linear beyond a held bound split, quadratic where the split itself
  // continues. The held split goes on with the split's own slope at the
  // bound, which is negative: its residual has the sign that points back,
  // and a Newton step from a hair beyond the bound (where a one-phase
  // state ends) sees the Jacobian of the split inside, not a kink. It goes
  // on from 0 and 1 themselves, as the sides are held there: from the bounds
  // widened by 1e-12 for an almost pure feed, the residual had no slope in
  // alfa just beyond 1, and pure hydrogen fed at 330 K and 0.2 bar, whose
  // flash ended one rounding step above 1, left a flowsheet's Newton
  // system singular.
  const bool linear = holdsTheBoundSplitBeyond();
  const double lower = linear ? 0.0 : std::min(alfamin_, 0.0);
  const double upper = linear ? 1.0 : std::max(alfamax_, 1.0);
  const double r = std::fabs(res.value());
  // Where the held sides carry the slopes inside, the residual has the
  // split's slope already; the continuation adds its value only.
  const auto beyond = [&](const Value &c) { return rootInsideAtBound_ ? Value(c.value()) : c; };
  if (alfa.value() > upper) {
    const Value d = alfa - upper;
    if (linear)
      res += beyond(splitSlopeAtBound_(1.0) * d);
    else
      res -= (1.0 + r) * d * d;
    VELTA_LOG(flashVerbosity(), 2, name,
              "alfa = " << alfa << " > alfamax = " << upper
                        << ", negative correction set residual to " << res);
  } else if (alfa.value() < lower) {
    const Value d = lower - alfa;
    if (linear)
      res -= beyond(splitSlopeAtBound_(0.0) * d);
    else
      res += (1.0 + r) * d * d;
    VELTA_LOG(flashVerbosity(), 2, name,
              "alfa = " << alfa << " < alfamin = " << lower
                        << ", positive correction set residual to " << res);
  }
  VELTA_LOG(flashVerbosity(), 2, name, "res = " << res);
  return res;
}

bool FlashVl::splitUnderCorrection() const {
  // The corrected residual of a split inside (0, 1) lies sum z (K - 1)^2
  // alfa / den from the plain one, whose first-order term in ln K it
  // cancels. Chemical1 with 1e-12 of Chemical2, PH at 30 % vapour, ended
  // 8e-5 K below its boiling point, its vapour then supersaturated, and
  // the flash failed.
  return splitInside_() && (zk_.value() <= 1.0 || kz_.value() <= 1.0);
}

bool FlashVl::splitInside_() const {
  const double a = alfa.value();
  return mode != static_cast<int>(FlashMode::PA) && a > 1e-9 && a < 1.0 - 1e-9;
}

double FlashVl::beyondBounds_() const {
  const double a = alfa.value();
  return std::max({-a, a - 1.0, 0.0});
}

bool FlashVl::justBeyondBound_() const {
  const double beyond = beyondBounds_();
  return mode != static_cast<int>(FlashMode::PA) && beyond > 1e-9 && beyond <= 1e-6;
}

int FlashVl::polishSolution_(int status) {
  // Also a solve that failed inside (0, 1): the corrections that switch on
  // and off along its way stall it (Chemical1 with 1e-9 of Chemical2, PH
  // at 30 % vapour, stopped at a residual of 1.4e-7 with both sums above 1).
  const bool missed = !landed(status);
  // And a solve that ended a hair beyond a bound, which a one-phase state
  // does not: near a trivial split the residual's slope in alfa is of the
  // order of (ln K)^2, so a residual at rounding level leaves alfa free by
  // 1e-8 (Chemical1 with 1e-9 of hydrogen, PH at a vapour fraction of
  // 1 - 1e-9, ended at alfa 1 + 1.4e-9, and with 1e-12 of water 6e-5 K
  // above its boiling point at 1 + 7e-9).
  const bool firstBeyond = justBeyondBound_();
  // And one that ended on a dubious code with residuals above 1e-9, at a
  // bound or inside (0, 1): a split of 1e-6 of Chemical1 with 1e-9 of water at 5 bar (PR)
  // ended as its liquid 3e-5 K above its bubble point, "converged to a
  // local minimum" with its enthalpy 7.9e-8 off. Below 1e-9 the state stays:
  // solving the stages of a column's passes again there changed the passes
  // enough that a 35-stage SRK column no longer converged.
  const bool dubious = status < 0 && mode != static_cast<int>(FlashMode::PA) &&
                       beyondBounds_() <= 1e-6 && largestResidual() > 1e-9;
  if (!splitUnderCorrection() && !(missed && splitInside_()) && !firstBeyond && !dubious)
    return status;
  VELTA_LOG(flashVerbosity(), 2, "FlashVl::polishSolution_",
            "alfa = " << alfa << " with zk_ = " << zk_ << " and kz_ = " << kz_
                      << ": the split again without the single-phase corrections");
  std::vector<double> first(static_cast<std::size_t>(solver_.size()));
  init(first.data());
  int polished;
  {
    singlePhaseCorrections_ = false;
    const ScopeExit corrected([this] { singlePhaseCorrections_ = true; });
    init(solver_.x());
    polished = solver_.solve(newtonOptions);
    clip_();
  }
  const double b = alfa.value();
  const bool polishLanded = landed(polished);
  // The residuals the solver reports are the corrected ones at the state kept.
  solver_.verifySolution();
  // A hair beyond a bound, as the first solve can end too: there the
  // one-phase state at the bound.
  const double beyond = beyondBounds_();
  const bool taken = polishLanded && (beyond == 0.0 || (beyond <= 1e-6 && landsOnBound_()));
  VELTA_LOG(flashVerbosity(), 2, "FlashVl::polishSolution_",
            (taken ? "taken" : "not taken") << ": status " << polished << ", alfa = " << b);
  if (taken)
    return polished;
  setValues(first.data());
  if (!(firstBeyond && !missed && landsOnBound_())) {
    setValues(first.data());
    solver_.verifySolution();
  }
  return status;
}

bool FlashVl::landsOnBound_() {
  takeAlfa(Value(alfa.value() < 0.5 ? 0.0 : 1.0));
  solver_.verifySolution();
  const bool lands = largestResidual() <= landingTolerance;
  VELTA_LOG(flashVerbosity(), 2, "FlashVl::landsOnBound_",
            "alfa = " << alfa << ": largest residual " << largestResidual()
                      << (lands ? ", taken" : ", not taken"));
  return lands;
}

bool FlashVl::splitPointsInside_(Vector z, double bound, double present) const {
  // sum z (K - 1) / (1 + bound (K - 1)), which falls with alfa: at 1 the
  // root lies inside when it is negative, at 0 when it is positive. A
  // component that does not enter the vapour side has no finite term at 1.
  double residual = 0.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const double zi = z[i].value();
    const double K = kVL_[static_cast<std::size_t>(i)].value();
    if (!(zi > present))
      continue;
    if (!(K > 0.0)) {
      if (bound > 0.5)
        return true;
      residual -= zi;
    } else {
      residual += zi * (K - 1.0) / (bound > 0.5 ? K : 1.0);
    }
  }
  return bound > 0.5 ? residual < 0.0 : residual > 0.0;
}

Value FlashVl::splitSlopeAtBound_(double bound) {
  // d/dalfa of sum z (K - 1) / (1 + alfa (K - 1)) at the bound, where the
  // held side at the bound is the feed (y at 1, x at 0); components that do
  // not enter the vapour side are left out (their liquid fraction has no
  // finite slope at alfa 1).
  const std::vector<Value> &z = bound > 0.5 ? y : x;
  Value slope(0.0);
  for (std::size_t k = 0; k < kVL_.size(); ++k) {
    const Value &K = kVL_[k];
    if (z[k].value() > 0.0 && K.value() > 0.0) {
      // K at 1 and 1 at 0 exactly: 1 + (K - 1) cancels to 0 for a K below
      // the rounding of 1 (a non-volatile trace), and the slope became -inf.
      const Value den = bound > 0.5 ? K : Value(1.0);
      slope -= z[k] * (K - 1.0) * (K - 1.0) / (den * den);
    }
  }
  return slope;
}

void FlashVl::centeralfa() { alfa = Value((alfamin_ + alfamax_) * 0.5); }

void FlashVl::takeAlfa(const Value &fraction) {
  alfa = fraction;
  alfaClipped_ = fraction;
  hardclipalfa(alfaClipped_);
}

// ---------------------------------------------------------------- FlashBase

void FlashVl::addUnknowns(std::vector<Value *> unknowns, std::vector<const double *> lower,
                          std::vector<const double *> upper) {
  const int n = static_cast<int>(unknowns.size());
  Flash::addUnknowns(std::move(unknowns), std::move(lower), std::move(upper));
  addUnknown(&alfa, Scaler(ScalingMode::arctangent, 0.0, 1.0, 1.0, 100.0), "alfa");
  solver_.resize(n + 3);
}

Scaler FlashVl::enclosedScaler(unsigned i) const {
  if (unknown(i) == &alfa && holdsTheBoundSplitBeyond())
    return Scaler(ScalingMode::linear, 0.0, 1.0, 1.0, 100.0);
  return Flash::enclosedScaler(i);
}

void FlashVl::estimate(const Value &P, const Value &T) {
  static const char *const name = "FlashVl::estimate";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered");
  fillkvl(P, T, true);
  Flash::estimate(P, T);
  VELTA_LOG(flashVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

const Value &FlashVl::Fraction(int phaseIndex, bool clipped) {
  VELTA_LOG(flashVerbosity(), 1, "FlashVl::Fraction", "Entered");
  if (phaseIndex == vaporIndex_) {
    VELTA_LOG(flashVerbosity(), 2, "FlashVl::Fraction", "Fraction = " << alfa);
    return clipped ? alfaClipped_ : alfa;
  }
  if (phaseIndex == liquidIndex_) {
    oneMinusAlfa_ = 1.0 - (clipped ? alfaClipped_ : alfa);
    VELTA_LOG(flashVerbosity(), 2, "FlashVl::Fraction", "Fraction = " << oneMinusAlfa_);
    return oneMinusAlfa_;
  }
  return dimensionlessZero;
}

Vector FlashVl::X(int phaseIndex) { return Vector(phaseIndex == vaporIndex_ ? &y : &x); }

const Value &FlashVl::sumx(int phaseIndex) {
  if (phaseIndex == vaporIndex_)
    return sumy_;
  if (phaseIndex == liquidIndex_)
    return sumx_;
  return dimensionlessZero;
}
