#pragma once
// rootBetween (NumericHelpers.h) for any callable f: a search that calls f
// millions of times (a packing fraction at each fugacity evaluation) saves
// the indirect call of a std::function. The same steps, so the same root.

#include <boost/math/tools/toms748_solve.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

template <class F>
std::optional<double> rootBetweenOf(const F &f, double a, double b, double fa, double fb,
                                    int bits) {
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
