#include "velta/core/NumericHelpers.h"

#include <boost/math/tools/toms748_solve.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

bool nearlyEqual(double a, double b, double c) {
  return (std::fabs(a + b) + c) * c > std::fabs(a - b);
}

std::optional<double> rootBetween(const std::function<double(double)> &f, double a, double b,
                                  double fa, double fb, int bits) {
  if (!(fa * fb <= 0.0))
    return std::nullopt;
  if (a > b) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  struct NotANumber {};
  // By reference: the solver copies its function at every step.
  const auto checked = [&](double x) {
    const double y = f(x);
    if (std::isnan(y))
      throw NotANumber{};
    return y;
  };
  try {
    std::uintmax_t iterations = 200;
    const auto r = boost::math::tools::toms748_solve(
        std::cref(checked), a, b, fa, fb, boost::math::tools::eps_tolerance<double>(bits),
        iterations);
    const double root = 0.5 * (r.first + r.second);
    if (std::isnan(f(root)))
      return std::nullopt;
    return root;
  } catch (const NotANumber &) {
    return std::nullopt;
  } catch (const std::exception &) { // the solver's own evaluation errors
    return std::nullopt;
  }
}

std::optional<double> rootWithin(const std::function<double(double)> &f, double a, double b,
                                 int bits) {
  double fa = f(a), fb = f(b);
  for (int i = 0; i < 40 && std::isnan(fa) && !std::isnan(fb); ++i)
    fa = f(a = 0.5 * (a + b));
  for (int i = 0; i < 40 && std::isnan(fb) && !std::isnan(fa); ++i)
    fb = f(b = 0.5 * (a + b));
  return rootBetween(f, a, b, fa, fb, bits);
}
