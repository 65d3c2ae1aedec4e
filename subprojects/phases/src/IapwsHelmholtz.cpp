#include "velta/phases/IapwsHelmholtz.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Phase {

namespace {

using Second = IapwsGradient<IapwsGradient<double>>;

struct PressureSlope {
  double reduced; // p / (rhoc R T) = delta (1 + delta phir_delta)
  double slope;   // its derivative over delta
};

// phir to second order in delta at constant tau.
PressureSlope reducedPressure(double delta, double tau) {
  const Second d(IapwsGradient<double>::variable(delta, 0), IapwsGradient<double>(1.0),
                 IapwsGradient<double>(0.0));
  const Second t(IapwsGradient<double>(tau), IapwsGradient<double>(0.0),
                 IapwsGradient<double>(0.0));
  const Second phir = iapwsPhir(d, t);
  const double phirD = phir.value.gradient[0];
  const double phirDD = phir.gradient[0].gradient[0];
  return {delta + delta * delta * phirD, 1.0 + 2.0 * delta * phirD + delta * delta * phirDD};
}

constexpr double deltaCeiling = 4.5;

} // namespace

IapwsDensitySolution solveIapwsDelta(double P, double T, double delta0, int maxEvaluations) {
  namespace c = IapwsCoefficients;
  const double tau = c::criticalTemperature / T;
  const double target = P / (c::criticalDensity * c::gasConstant * 1000.0 * T);
  IapwsDensitySolution solution;
  // A start beyond the ceiling (the ideal gas at hundreds of MPa) would
  // leave no step that the halving below brings back inside.
  double delta = std::clamp(delta0, 1e-12, deltaCeiling);
  double lastNewton = std::numeric_limits<double>::infinity();
  while (solution.evaluations < maxEvaluations) {
    const PressureSlope at = reducedPressure(delta, tau);
    ++solution.evaluations;
    // Newton on p; an increase is capped at 30 %, since near the critical
    // temperature the flat isotherm would throw a liquid-side start far
    // into the stiff compressed region.
    const double newton = (target - at.reduced) / at.slope;
    double step = std::min(newton, 0.3 * delta);
    if (!(at.slope > 0.0) || !std::isfinite(step))      // unstable or broken point:
      step = delta0 > 1.0 ? 0.1 * delta : -0.5 * delta; // away, on the start's side
    double next = delta + step;
    while (!(next > 0.0 && next <= deltaCeiling)) {
      step *= 0.5;
      next = delta + step;
    }
    delta = next;
    // Only a full Newton step tells that p meets P: one halved at the
    // ceiling shrinks to nothing there with p far below P (300 K, 10 GPa).
    // Near the critical point the rounding of p over its small slope keeps
    // the steps at some 3e-13 of delta (220 bar, 646.86 K): a tiny step no
    // smaller than the one before has reached that floor.
    if (step == newton && (std::fabs(step) <= 1e-13 * delta ||
                           (std::fabs(step) <= 1e-10 * delta && std::fabs(step) >= lastNewton))) {
      solution.converged = true;
      break;
    }
    lastNewton = step == newton ? std::fabs(step) : std::numeric_limits<double>::infinity();
  }
  solution.delta = delta;
  return solution;
}

namespace {

double theta(double T) { return 1.0 - T / IapwsCoefficients::criticalTemperature; }

} // namespace

double iapwsSaturatedLiquidDelta(double T) {
  if (!(T < IapwsCoefficients::criticalTemperature))
    return 1.0;
  const double b[] = {1.99274064,  1.09965342,  -0.510839303,
                      -1.75493479, -45.5170352, -6.74694450e5};
  const double e[] = {1.0 / 3.0, 2.0 / 3.0, 5.0 / 3.0, 16.0 / 3.0, 43.0 / 3.0, 110.0 / 3.0};
  double delta = 1.0;
  for (int k = 0; k < 6; ++k)
    delta += b[k] * std::pow(theta(T), e[k]);
  return delta;
}

double iapwsSaturatedVaporDelta(double T) {
  if (!(T < IapwsCoefficients::criticalTemperature))
    return 1.0;
  const double c[] = {-2.03150240, -2.68302940, -5.38626492, -17.2991605, -44.7586581, -63.9201063};
  const double e[] = {2.0 / 6.0, 4.0 / 6.0, 8.0 / 6.0, 18.0 / 6.0, 37.0 / 6.0, 71.0 / 6.0};
  double lnDelta = 0.0;
  for (int k = 0; k < 6; ++k)
    lnDelta += c[k] * std::pow(theta(T), e[k]);
  return std::exp(lnDelta);
}

double iapwsSpinodalDelta(double T, bool vapor) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  if (!(T > 0.0 && T < IapwsCoefficients::criticalTemperature))
    return none;
  const double tau = IapwsCoefficients::criticalTemperature / T;
  const double start = vapor ? iapwsSaturatedVaporDelta(T) : iapwsSaturatedLiquidDelta(T);
  const double saturatedSlope = reducedPressure(start, tau).slope;
  if (!(saturatedSlope > 0.0))
    return none;
  // The spinodal proper has dp/ddelta = 0, where a phase's heat capacity is
  // infinite; the state where the slope has fallen to a thousandth of its
  // value at saturation is as deep in the metastable region and finite.
  const auto stable = [tau, floor = 1e-3 * saturatedSlope](double delta) {
    return reducedPressure(delta, tau).slope > floor;
  };
  // From the saturated state towards the critical density in 32 steps,
  // geometric for the vapour (whose densities span decades), even for the
  // liquid; the loop between the spinodals is wider than a step away from
  // the critical point, so the first unstable point brackets the spinodal.
  const int steps = 32;
  double inside = start;
  for (int k = 1; k <= steps; ++k) {
    const double f = static_cast<double>(k) / steps;
    const double next = vapor ? start * std::pow(1.0 / start, f) : start + (1.0 - start) * f;
    if (!stable(next)) {
      double outside = next;
      // Bisection to the resolution of the doubles.
      for (int i = 0; i < 60 && std::fabs(outside - inside) > 1e-14 * inside; ++i) {
        const double middle = 0.5 * (inside + outside);
        (stable(middle) ? inside : outside) = middle;
      }
      return inside;
    }
    inside = next;
  }
  return none;
}

IapwsStableState iapwsStableState(double P, double T) {
  namespace c = IapwsCoefficients;
  IapwsStableState best;
  if (!(P > 0.0 && T > 0.0))
    return best;
  const double tau = c::criticalTemperature / T;
  const double idealGas = P / (c::criticalDensity * c::gasConstant * 1000.0 * T);
  const double liquid =
      T < c::criticalTemperature ? std::max(iapwsSaturatedLiquidDelta(T), 1.0) : 3.0;
  const double molarR = c::gasConstant * c::molarMass * 1000.0; // J/(kmol K)
  double leastGibbs = std::numeric_limits<double>::infinity();
  // Where the vapour has a root, Newton's method from the ideal gas finds it
  // in a few evaluations (at most 11 from 250 to 1500 K and 100 Pa to 22
  // MPa, the most near the critical point); where it has none, the
  // iterations would run on in the unstable region.
  for (const auto &[start, evaluations] : {std::pair{idealGas, 30}, std::pair{liquid, 50}}) {
    const IapwsDensitySolution root = solveIapwsDelta(P, T, start, evaluations);
    if (!root.converged || !(reducedPressure(root.delta, tau).slope > 0.0))
      continue;
    // Between the spinodals IAPWS-95 has roots of positive slope that are
    // no states (at 600.5 K and 1 MPa one at delta 1.065 of a Gibbs energy
    // below the vapour's): below the critical temperature a root counts
    // only on its side of saturation, within 2 % of the saturated density.
    const bool subcritical = T < c::criticalTemperature;
    if (subcritical && root.delta < 1.0 && root.delta > 1.02 * iapwsSaturatedVaporDelta(T))
      continue;
    if (subcritical && root.delta >= 1.0 && root.delta < 0.98 * iapwsSaturatedLiquidDelta(T))
      continue;
    using First = IapwsGradient<double>;
    const First d = First::variable(root.delta, 0), t = First::variable(tau, 1);
    const First phi0 = iapwsPhi0(d, t), phir = iapwsPhir(d, t);
    const double z = 1.0 + root.delta * phir.dDelta();
    const double gibbs = phi0.value + phir.value + z; // g / RT
    if (!(gibbs < leastGibbs))
      continue;
    leastGibbs = gibbs;
    const double tauDerivative = tau * (phi0.dTau() + phir.dTau());
    best = {root.delta, molarR * T * (tauDerivative + z),
            molarR * (tauDerivative - phi0.value - phir.value), true};
  }
  return best;
}

double iapwsSaturationTemperature(double P) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  double lo = 250.0, hi = IapwsCoefficients::criticalTemperature;
  const IapwsStableState low = iapwsStableState(P, lo), high = iapwsStableState(P, hi);
  if (!low.found || !high.found || low.vaporSide() || !high.vaporSide())
    return none;
  while (hi - lo > 1e-6) {
    const double middle = 0.5 * (lo + hi);
    const IapwsStableState state = iapwsStableState(P, middle);
    if (!state.found)
      return none;
    (state.vaporSide() ? hi : lo) = middle;
  }
  return hi;
}

IapwsTemperatureBracket iapwsTemperatureOf(double P, double target, bool enthalpy) {
  IapwsTemperatureBracket bracket{250.0, 1500.0, iapwsStableState(P, 250.0),
                                  iapwsStableState(P, 1500.0), enthalpy, false};
  if (!bracket.low.found || !bracket.high.found ||
      !(bracket.of(bracket.low) <= target && target <= bracket.of(bracket.high)))
    return bracket;
  // Within one phase the property is smooth in T: false position (Illinois:
  // the residual of an end kept twice in a row is halved) until the secant
  // of the two ends puts the new point within 1e-4 K, which then closes the
  // bracket. Across the jump at saturation, bisection to 1e-6 K.
  double lowResidual = bracket.of(bracket.low) - target;
  double highResidual = bracket.of(bracket.high) - target;
  double lowWeight = 1.0, highWeight = 1.0;
  int kept = 0; // the end the last step kept: 1 high, -1 low
  while (bracket.hi - bracket.lo > 1e-6) {
    const double width = bracket.hi - bracket.lo;
    const bool onePhase = bracket.low.vaporSide() == bracket.high.vaporSide();
    const double below = lowWeight * lowResidual, above = highWeight * highResidual;
    const double middle =
        onePhase ? std::clamp(bracket.hi - above * width / (above - below),
                              bracket.lo + 1e-3 * width, bracket.hi - 1e-3 * width)
                 : 0.5 * (bracket.lo + bracket.hi);
    const IapwsStableState state = iapwsStableState(P, middle);
    if (!state.found)
      return bracket;
    const double residual = bracket.of(state) - target;
    if (onePhase && std::fabs(residual) * width <= 1e-4 * (highResidual - lowResidual)) {
      bracket.lo = bracket.hi = middle;
      bracket.low = bracket.high = state;
      break;
    }
    if (residual < 0.0) {
      bracket.lo = middle;
      bracket.low = state;
      lowResidual = residual;
      highWeight = kept == 1 ? 0.5 * highWeight : 1.0;
      lowWeight = 1.0;
      kept = 1;
    } else {
      bracket.hi = middle;
      bracket.high = state;
      highResidual = residual;
      lowWeight = kept == -1 ? 0.5 * lowWeight : 1.0;
      highWeight = 1.0;
      kept = -1;
    }
  }
  bracket.found = true;
  return bracket;
}

} // namespace Phase
