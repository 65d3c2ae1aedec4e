#pragma once
// A forward-mode number with a fixed number K of derivative slots, for
// property code whose derivative context has K dense directions. It follows
// the rules of the process-wide number (velta/value/Active.h) operation by
// operation (quotient rule without squaring the divisor, the one-sided
// slopes of sqrt and log at 0), so that a calculation gives the same
// derivatives on either up to rounding (the quotient's derivatives are
// formed from the divisor's reciprocal). No number checks the context's
// mode or owns a sparse list.
//
// The value is a plain double and the derivatives lie in pairs of lanes of
// the width every x86-64 processor has (two doubles): each operation is one
// scalar operation and a few vector instructions with no shuffles, and the
// number passes through calls in registers whatever the target's vector
// extensions (wider vector types change the calling convention without
// AVX).

#include "velta/value/Active.h"

#include <cmath>
#include <cstring>

namespace Phase {

template <int K> class DenseDual {
  static_assert(K >= 1 && K <= 16);
  typedef double Pair __attribute__((vector_size(2 * sizeof(double))));
  static constexpr int pairs = (K + 1) / 2; // an odd K leaves the last lane 0

public:
  DenseDual() : v_(0.0), d_{} {}
  DenseDual(double value) : v_(value), d_{} {}
  // The value and the dense derivatives of a process-wide number (the
  // slots beyond the context's directions stay 0: a context may have fewer
  // directions than K).
  explicit DenseDual(const Active &a) : v_(a.value()), d_{} {
    const double *d = a.denseDerivatives();
    const int count = slotsInUse();
    if (count == K && K <= denseDirections) [[likely]] {
      // Whole lanes: writing them one double at a time and reading them
      // as pairs stalls the store forwarding.
      for (int p = 0; p < K / 2; ++p)
        std::memcpy(&d_[p], d + 2 * p, sizeof(Pair));
      if constexpr (K % 2 == 1)
        d_[pairs - 1] = Pair{d[K - 1], 0.0};
      return;
    }
    // Over the fixed slots: a copy up to the context's count becomes a
    // library call that costs more than the few slots.
    for (int i = 0; i < K; ++i)
      d_[i / 2][i % 2] = i < count ? d[i] : 0.0;
  }
  // A variable of value v: derivative 1 in slot i, 0 elsewhere.
  static DenseDual variable(double v, int i) {
    DenseDual a(v);
    a.d_[i / 2] = i % 2 == 0 ? Pair{1.0, 0.0} : Pair{0.0, 1.0};
    return a;
  }

  double value() const { return v_; }
  double &value() { return v_; }
  double derivative(int i) const { return d_[i / 2][i % 2]; }
  // The same value and derivatives (NaN never is).
  bool identical(const DenseDual &b) const {
    bool same = v_ == b.v_;
    for (int p = 0; p < pairs; ++p)
      same = same && d_[p][0] == b.d_[p][0] && d_[p][1] == b.d_[p][1];
    return same;
  }

  // As a process-wide number of the current dense context.
  Active toActive() const {
    Active a(v_);
    writeTo(a);
    return a;
  }

  // Writes the value and the context's derivatives into a process-wide
  // number of the current dense context, as assigning toActive() would, over
  // the fixed slots (a copy up to numdir becomes a library call).
  void writeTo(Active &a) const {
    a.value() = v_;
    double *d = a.denseDerivatives();
    const int count = numdir;
    if (count == K && K <= denseDirections) [[likely]] {
      // The context's slots, whole lanes where they pair; the slots beyond
      // the context's count stay as they are.
      for (int p = 0; p < K / 2; ++p)
        std::memcpy(d + 2 * p, &d_[p], sizeof(Pair));
      if constexpr (K % 2 == 1)
        d[K - 1] = d_[pairs - 1][0];
      return;
    }
    for (int i = 0; i < denseDirections; ++i)
      d[i] = i < count ? (i < K ? d_[i / 2][i % 2] : 0.0) : d[i];
  }

  // this += factor * b (value and derivatives).
  void addScaled(const DenseDual &b, double factor) {
    v_ += b.v_ * factor;
    for (int p = 0; p < pairs; ++p)
      d_[p] += b.d_[p] * factor;
  }
  void addScaled(const Active &b, double factor) {
    v_ += factor * b.value();
    const double *d = b.denseDerivatives();
    const int count = slotsInUse();
    for (int i = 0; i < count; ++i)
      d_[i / 2][i % 2] += factor * d[i];
  }
  // The derivatives only: this' += factor * b'.
  void addScaledDerivatives(const DenseDual &b, double factor) {
    for (int p = 0; p < pairs; ++p)
      d_[p] += b.d_[p] * factor;
  }

  DenseDual &operator+=(const DenseDual &b) {
    v_ += b.v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] += b.d_[p];
    return *this;
  }
  DenseDual &operator-=(const DenseDual &b) {
    v_ -= b.v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] -= b.d_[p];
    return *this;
  }
  DenseDual &operator*=(const DenseDual &b) {
    const double av = v_, bv = b.v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] = d_[p] * bv + b.d_[p] * av;
    v_ = av * bv;
    return *this;
  }
  DenseDual &operator/=(const DenseDual &b) {
    // The derivatives as a' / b - a b' / b^2 wait for 1 / b only, not for
    // the quotient: the two divisions run side by side.
    const double bv = b.v_, q = v_ / bv, inverse = 1.0 / bv;
    if (std::isfinite(q)) [[likely]] {
      const double scale = v_ * inverse * inverse;
      for (int p = 0; p < pairs; ++p)
        d_[p] = d_[p] * inverse - b.d_[p] * scale;
    } else {
      divideWithoutFiniteQuotient(b, q);
    }
    v_ = q;
    return *this;
  }
  DenseDual &operator+=(double x) {
    v_ += x;
    return *this;
  }
  DenseDual &operator-=(double x) {
    v_ -= x;
    return *this;
  }
  DenseDual &operator*=(double x) {
    v_ *= x;
    for (int p = 0; p < pairs; ++p)
      d_[p] *= x;
    return *this;
  }
  DenseDual &operator/=(double x) {
    const double inverse = 1.0 / x;
    for (int p = 0; p < pairs; ++p)
      d_[p] *= inverse;
    v_ /= x;
    return *this;
  }

  friend DenseDual operator+(DenseDual a, const DenseDual &b) { return a += b; }
  friend DenseDual operator-(DenseDual a, const DenseDual &b) { return a -= b; }
  friend DenseDual operator*(DenseDual a, const DenseDual &b) { return a *= b; }
  friend DenseDual operator/(DenseDual a, const DenseDual &b) { return a /= b; }
  friend DenseDual operator+(DenseDual a, double x) { return a += x; }
  friend DenseDual operator+(double x, DenseDual a) {
    a.v_ = x + a.v_;
    return a;
  }
  friend DenseDual operator-(DenseDual a, double x) { return a -= x; }
  friend DenseDual operator-(double x, DenseDual a) {
    a.negate();
    a.v_ += x;
    return a;
  }
  friend DenseDual operator-(DenseDual a) {
    a.negate();
    return a;
  }
  friend DenseDual operator*(DenseDual a, double x) { return a *= x; }
  friend DenseDual operator*(double x, DenseDual a) { return a *= x; }
  friend DenseDual operator/(DenseDual a, double x) { return a /= x; }
  friend DenseDual operator/(double x, const DenseDual &b) {
    DenseDual r(x);
    return r /= b;
  }

  friend DenseDual sqrt(DenseDual a) {
    const double r = std::sqrt(a.v_);
    if (r > 0) [[likely]] {
      a.scaleDerivatives(1.0 / (r * 2));
    } else {
      for (int i = 0; i < K; ++i) {
        double &d = a.d_[i / 2][i % 2];
        d = (r == 0 && d >= 0) ? d / (r * 2) : quietNan();
      }
    }
    a.v_ = r;
    return a;
  }
  friend DenseDual log(DenseDual a) {
    const double v = a.v_;
    if (v > 0) [[likely]] {
      a.scaleDerivatives(1.0 / v);
    } else {
      for (int i = 0; i < K; ++i) {
        double &d = a.d_[i / 2][i % 2];
        d = (v == 0 && d >= 0) ? d / v : quietNan();
      }
    }
    a.v_ = std::log(v);
    return a;
  }
  friend DenseDual exp(DenseDual a) {
    const double r = std::exp(a.v_);
    a.scaleDerivatives(r);
    a.v_ = r;
    return a;
  }

  // d(a^p) = a^(p-1) p da; p = 0 gives 0 even at a = 0, and a zero
  // derivative stays 0 whatever the factor.
  friend DenseDual pow(DenseDual a, double p) {
    const double v = a.v_;
    const double factor = p != 0 ? std::pow(v, p - 1) * p : 0.0;
    if (std::isfinite(factor)) [[likely]] {
      a.scaleDerivatives(factor);
    } else {
      for (int i = 0; i < K; ++i) {
        double &d = a.d_[i / 2][i % 2];
        d = d != 0 ? factor * d : 0.0;
      }
    }
    a.v_ = std::pow(v, p);
    return a;
  }
  friend DenseDual sinh(DenseDual a) {
    a.scaleDerivatives(std::cosh(a.v_));
    a.v_ = std::sinh(a.v_);
    return a;
  }
  friend DenseDual cosh(DenseDual a) {
    a.scaleDerivatives(std::sinh(a.v_));
    a.v_ = std::cosh(a.v_);
    return a;
  }
  // At 0 the derivatives become their absolute values, as the process-wide
  // number does.
  friend DenseDual fabs(DenseDual a) {
    const double v = a.v_;
    if (v < 0) {
      a.negate();
    } else if (!(v > 0)) {
      for (int i = 0; i < K; ++i) {
        double &d = a.d_[i / 2][i % 2];
        d = std::fabs(d);
      }
      a.v_ = std::fabs(v);
    }
    return a;
  }

private:
  static int slotsInUse() { return numdir < K ? numdir : K; }
  void negate() {
    v_ = -v_;
    for (int p = 0; p < pairs; ++p)
      d_[p] = -d_[p];
  }
  void scaleDerivatives(double factor) {
    for (int p = 0; p < pairs; ++p)
      d_[p] *= factor;
  }
  // The quotient rule where a / b is infinite or NaN: a zero derivative of b
  // contributes nothing and a zero numerator stays 0.
  [[gnu::noinline]] void divideWithoutFiniteQuotient(const DenseDual &b, double q) {
    const double bv = b.v_;
    for (int i = 0; i < K; ++i) {
      double &d = d_[i / 2][i % 2];
      const double db = b.d_[i / 2][i % 2];
      const double numerator = db != 0 ? d - q * db : d;
      d = numerator != 0 ? numerator / bv : 0.0;
    }
  }
  // The NaN that 0 / 0 gives at run time, as the process-wide number uses.
  static double quietNan() {
    volatile double zero = 0.0;
    return zero / zero;
  }

  double v_;
  Pair d_[pairs];
};

template <int K> double plainValue(const DenseDual<K> &x) { return x.value(); }
template <int K> void setPlainValue(DenseDual<K> &x, double value) { x.value() = value; }

} // namespace Phase
