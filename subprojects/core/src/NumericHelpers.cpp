/*
 * Compares doubles with a tolerance and searches for a root between two bounds.
 */
#include "velta/core/NumericHelpers.h"
#include "velta/core/RootBetween.h"

#include <cmath>

bool nearlyEqual(double a, double b, double c) {
  return (std::fabs(a + b) + c) * c > std::fabs(a - b);
}

std::optional<double> rootBetween(const std::function<double(double)> &f, double a, double b,
                                  double fa, double fb, int bits) {
  return rootBetweenOf(f, a, b, fa, fb, bits);
}

std::optional<double> rootWithin(const std::function<double(double)> &f, double a, double b,
                                 int bits) {
  double fa = f(a), fb = f(b);
  // While only one end gives NaN, that end moves halfway towards the other, at most 40 times. If f
  // is NaN below 3, the bounds 0 and 8 become 4 and 8.
  for (int i = 0; i < 40 && std::isnan(fa) && !std::isnan(fb); ++i)
    fa = f(a = 0.5 * (a + b));
  for (int i = 0; i < 40 && std::isnan(fb) && !std::isnan(fa); ++i)
    fb = f(b = 0.5 * (a + b));
  return rootBetween(f, a, b, fa, fb, bits);
}
