#pragma once
// The search of the two-phase flash's start over temperature (PH, PS, PA):
// the temperature where the equilibrium states at T meet the flash's
// specification. Enthalpy, entropy and the vapour fraction of the
// equilibrium states rise with T, also across a phase boundary, so the sign
// of the specification's residual says on which side the specification
// lies; where the stream holds no state at T (a second liquid, no split
// found) the residual is NaN, a gap in T.

#include "velta/core/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// The temperature found, and whether it is a state met on the way whose
// residual is exactly 0 (no root solved).
struct TemperatureFound {
  double T;
  bool exact;
};

// From the state nearest the estimate, on growing steps below and above
// it, a walk towards the specification with a growing step until the
// residual f (rising with T when rising is 1, falling when -1) changes
// sign, then its root (TOMS 748). A gap without states is crossed only
// when the residual has the same sign on both its edges; else the
// specification lies in the gap, where no state of the stream meets it,
// and nothing is found. Nothing either without a state in [60, 1490] K.
// The temperatures at which the flash's starts look for a state (K).
constexpr double searchTmin = 60.0, searchTmax = 1490.0;

template <class Residual>
std::optional<TemperatureFound> searchTemperature(const Residual &f, double estimate,
                                                  double rising) {
  const double Tmin = searchTmin, Tmax = searchTmax;
  const double T0 = std::clamp(estimate, Tmin, Tmax);
  double step = std::max(5.0, 0.02 * T0);
  // The first state: at the estimate, else the nearest one on growing
  // steps below and above it.
  double a = T0, fa = f(a);
  for (double d = step; !std::isfinite(fa) && (T0 - d >= Tmin || T0 + d <= Tmax); d *= 1.6)
    for (double t : {T0 - d, T0 + d})
      if (!std::isfinite(fa) && t >= Tmin && t <= Tmax) {
        a = t;
        fa = f(t);
      }
  if (!std::isfinite(fa))
    return std::nullopt;
  if (fa == 0.0)
    return TemperatureFound{a, true};
  const double direction = fa * rising > 0.0 ? -1.0 : 1.0;
  // Moves `from`, a state, to the last state before a gap without states
  // that begins by `to`.
  auto edge = [&](double &from, double &fFrom, double to) {
    for (int k = 0; k < 24; ++k) {
      const double m = 0.5 * (from + to), fm = f(m);
      if (std::isfinite(fm)) {
        from = m;
        fFrom = fm;
      } else {
        to = m;
      }
    }
  };
  // One growing step on from `from`; false at the end of the range.
  auto stepOn = [&](double from, double &to, double &fTo) {
    to = std::clamp(from + direction * step, Tmin, Tmax);
    step *= 1.6;
    if (to == from)
      return false;
    fTo = f(to);
    return true;
  };
  double b = a, fb = fa;
  while (fa * fb > 0.0) {
    a = b;
    fa = fb;
    if (!stepOn(a, b, fb))
      return std::nullopt;
    if (std::isfinite(fb))
      continue;
    double near = a, fNear = fa;
    edge(near, fNear, b);
    if (fNear * fa <= 0.0) {
      b = near;
      fb = fNear;
      break;
    }
    double gap = b;
    while (!std::isfinite(fb)) {
      gap = b;
      if (!stepOn(gap, b, fb))
        return std::nullopt;
    }
    double far = b, fFar = fb;
    edge(far, fFar, gap);
    if (fFar * fNear <= 0.0)
      return std::nullopt;
    a = far;
    fa = fFar;
  }
  if (b < a) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  const std::optional<double> root = rootBetween(
      [&](double t) {
        const double r = f(t);
        return std::isfinite(r) ? r : 0.0;
      },
      a, b, fa, fb, 40);
  if (!root)
    return std::nullopt;
  return TemperatureFound{*root, false};
}
