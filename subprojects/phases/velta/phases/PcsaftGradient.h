#pragma once
// A plain forward-mode number for the PC-SAFT equations when the
// composition carries derivatives: a value and its partial derivatives in
// the temperature (partial 0), the packing fraction (partial 1) and the
// mole fractions x_0 ... (partials 2 ...). The engine turns each result
// into a derivative-carrying number by the chain rule over T, eta and the
// x_i, which costs a few plain operations per operation instead of one
// derivative-carrying operation over every direction of the context.
//
// The partials lie in lanes of the width every x86-64 processor has (two
// doubles), all of them in every operation: a fixed count of vector
// instructions without a loop over the partials in use costs less than the
// partials it spares. Partials of no variable stay 0. Instances: every table
// size (PcsaftGradient), and two components (PcsaftBinaryGradient).

#include "velta/phases/PcsaftParameters.h"

#include <cmath>

namespace Phase {

template <int Pairs> class PcsaftGradientOf {
  typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
  using PcsaftGradient = PcsaftGradientOf;

public:
  static constexpr int pairs = Pairs;
  static constexpr int capacity = 2 * Pairs;

  PcsaftGradientOf() = default;
  PcsaftGradientOf(double value) : v_(value) {}
  // The independent variable of partial index.
  static PcsaftGradient variable(double value, int index) {
    PcsaftGradient r(value);
    r.d_[index / 2][index % 2] = 1.0;
    return r;
  }

  double value() const { return v_; }
  double &value() { return v_; }
  double partial(int i) const { return d_[i / 2][i % 2]; }

  PcsaftGradient &operator+=(const PcsaftGradient &b) {
    v_ += b.v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] += b.d_[p];
    return *this;
  }
  PcsaftGradient &operator-=(const PcsaftGradient &b) {
    v_ -= b.v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] -= b.d_[p];
    return *this;
  }
  PcsaftGradient &operator*=(const PcsaftGradient &b) { return *this = *this * b; }
  PcsaftGradient &operator/=(const PcsaftGradient &b) { return *this = *this / b; }

  friend PcsaftGradient operator+(PcsaftGradient a, const PcsaftGradient &b) { return a += b; }
  friend PcsaftGradient operator-(PcsaftGradient a, const PcsaftGradient &b) { return a -= b; }
  friend PcsaftGradient operator-(const PcsaftGradient &a) { return a * -1.0; }
  friend PcsaftGradient operator*(const PcsaftGradient &a, const PcsaftGradient &b) {
    PcsaftGradient r(a.v_ * b.v_);
    for (int p = 0; p < pairs; ++p)
      r.d_[p] = a.d_[p] * b.v_ + a.v_ * b.d_[p];
    return r;
  }
  friend PcsaftGradient operator*(const PcsaftGradient &a, double b) {
    PcsaftGradient r(a.v_ * b);
    for (int p = 0; p < pairs; ++p)
      r.d_[p] = a.d_[p] * b;
    return r;
  }
  friend PcsaftGradient operator*(double a, const PcsaftGradient &b) { return b * a; }
  friend PcsaftGradient operator/(const PcsaftGradient &a, const PcsaftGradient &b) {
    const double inverse = 1.0 / b.v_, q = a.v_ * inverse;
    PcsaftGradient r(q);
    for (int p = 0; p < pairs; ++p)
      r.d_[p] = (a.d_[p] - q * b.d_[p]) * inverse;
    return r;
  }
  friend PcsaftGradient operator/(const PcsaftGradient &a, double b) { return a * (1.0 / b); }
  friend PcsaftGradient operator/(double a, const PcsaftGradient &b) {
    const double inverse = 1.0 / b.v_, q = a * inverse;
    PcsaftGradient r = b * (-q * inverse);
    r.v_ = q;
    return r;
  }
  friend PcsaftGradient operator+(PcsaftGradient a, double b) {
    a.v_ += b;
    return a;
  }
  friend PcsaftGradient operator+(double a, PcsaftGradient b) { return b + a; }
  friend PcsaftGradient operator-(PcsaftGradient a, double b) {
    a.v_ -= b;
    return a;
  }
  friend PcsaftGradient operator-(double a, const PcsaftGradient &b) { return b * -1.0 + a; }

  friend PcsaftGradient exp(const PcsaftGradient &a) {
    const double r = std::exp(a.v_);
    PcsaftGradient result = a * r;
    result.v_ = r;
    return result;
  }
  friend PcsaftGradient log(const PcsaftGradient &a) {
    PcsaftGradient result = a * (1.0 / a.v_);
    result.v_ = std::log(a.v_);
    return result;
  }

private:
  double v_ = 0.0;
  Pair d_[pairs] = {};
};

// T, eta and the mole fractions of every table size.
using PcsaftGradient = PcsaftGradientOf<(NC + 3) / 2>;
// T, eta and two mole fractions.
using PcsaftBinaryGradient = PcsaftGradientOf<2>;

} // namespace Phase
