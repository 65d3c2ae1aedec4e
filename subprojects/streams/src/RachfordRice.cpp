/*
 * Finds the vapour fraction of a two-phase split by bracketing the falling Rachford-Rice sum
 * between its two poles.
 */
#include "RachfordRice.h"

#include "velta/core/RootBetween.h"

#include <algorithm>
#include <cmath>
#include <limits>

double rachfordRiceRoot(const std::vector<double> &z, const std::vector<double> &K) {
  double kmax = 0.0, kmin = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0) {
      kmax = std::max(kmax, K[i]);
      kmin = std::min(kmin, K[i]);
    }
  // Without a positive z, kmin is still infinite and the result is 1.
  if (kmin >= 1.0)
    return 1.0;
  if (kmax <= 1.0)
    return 0.0;
  auto g = [&](double a) {
    double s = 0.0;
    for (std::size_t i = 0; i < z.size(); ++i)
      if (z[i] > 0.0)
        s += z[i] * (K[i] - 1.0) / (1.0 + a * (K[i] - 1.0));
    return s;
  };
  // For z = {0.5, 0.5} and K = {2, 0.5} the poles are -1 and 2, and the root is 0.5.
  const double lo = 1.0 / (1.0 - kmax), hi = 1.0 / (1.0 - kmin), w = hi - lo;
  double a = lo + 1e-14 * w, b = hi - 1e-14 * w;
  double ga = g(a), gb = g(b);
  // A negative sum means the root lies between the pole and a, so a is halved towards the pole.
  for (int k = 0; k < 40 && ga < 0.0; ++k) {
    a = lo + 0.5 * (a - lo);
    ga = g(a);
  }
  for (int k = 0; k < 40 && gb > 0.0; ++k) {
    b = hi - 0.5 * (hi - b);
    gb = g(b);
  }
  const double nearer = std::fabs(ga) < std::fabs(gb) ? a : b;
  return rootBetweenOf(g, a, b, ga, gb, 52).value_or(nearer);
}

