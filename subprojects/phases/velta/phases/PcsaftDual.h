#pragma once
// A plain forward-mode number for the PC-SAFT equations: a value and its
// partial derivatives in the temperature and in the packing fraction. When
// the composition carries no derivatives (the common case in a flash), the
// engine evaluates the equations on these numbers and turns each result
// into a derivative-carrying number by the chain rule,
//     r' = (dr/dT) T' + (dr/deta) eta',
// which costs a few plain operations per operation instead of one
// derivative-carrying operation each.
//
// The two partials share one lane of the width every x86-64 processor has
// (two doubles): each operation is one scalar operation on the value and
// the same operations on both partials at once, in the order a scalar
// formula would take them, so the partials do not depend on the layout.

#include <cmath>

namespace Phase {

class PcsaftDual {
  typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

public:
  PcsaftDual() = default;
  PcsaftDual(double value) : v_(value) {}
  PcsaftDual(double value, double dT, double deta) : v_(value), d_{dT, deta} {}

  double value() const { return v_; }
  double &value() { return v_; }
  double dT() const { return d_[0]; }
  double deta() const { return d_[1]; }

  PcsaftDual &operator+=(const PcsaftDual &b) {
    v_ += b.v_;
    d_ += b.d_;
    return *this;
  }
  PcsaftDual &operator-=(const PcsaftDual &b) {
    v_ -= b.v_;
    d_ -= b.d_;
    return *this;
  }
  PcsaftDual &operator*=(const PcsaftDual &b) { return *this = *this * b; }
  PcsaftDual &operator/=(const PcsaftDual &b) { return *this = *this / b; }

  friend PcsaftDual operator+(const PcsaftDual &a, const PcsaftDual &b) {
    return {a.v_ + b.v_, a.d_ + b.d_};
  }
  friend PcsaftDual operator-(const PcsaftDual &a, const PcsaftDual &b) {
    return {a.v_ - b.v_, a.d_ - b.d_};
  }
  friend PcsaftDual operator-(const PcsaftDual &a) { return {-a.v_, -a.d_}; }
  friend PcsaftDual operator*(const PcsaftDual &a, const PcsaftDual &b) {
    return {a.v_ * b.v_, a.d_ * b.v_ + a.v_ * b.d_};
  }
  friend PcsaftDual operator*(const PcsaftDual &a, double b) { return {a.v_ * b, a.d_ * b}; }
  friend PcsaftDual operator*(double a, const PcsaftDual &b) { return b * a; }
  friend PcsaftDual operator/(const PcsaftDual &a, const PcsaftDual &b) {
    const double inverse = 1.0 / b.v_, q = a.v_ * inverse;
    return {q, (a.d_ - q * b.d_) * inverse};
  }
  friend PcsaftDual operator/(const PcsaftDual &a, double b) { return a * (1.0 / b); }
  friend PcsaftDual operator/(double a, const PcsaftDual &b) {
    const double inverse = 1.0 / b.v_, q = a * inverse, s = -q * inverse;
    return {q, s * b.d_};
  }
  friend PcsaftDual operator+(const PcsaftDual &a, double b) { return {a.v_ + b, a.d_}; }
  friend PcsaftDual operator+(double a, const PcsaftDual &b) { return b + a; }
  friend PcsaftDual operator-(const PcsaftDual &a, double b) { return {a.v_ - b, a.d_}; }
  friend PcsaftDual operator-(double a, const PcsaftDual &b) { return {a - b.v_, -b.d_}; }

  friend PcsaftDual exp(const PcsaftDual &a) {
    const double r = std::exp(a.v_);
    return {r, r * a.d_};
  }
  friend PcsaftDual log(const PcsaftDual &a) { return {std::log(a.v_), a.d_ / a.v_}; }

private:
  PcsaftDual(double value, Pair partials) : v_(value), d_(partials) {}

  double v_ = 0.0;
  Pair d_ = {0.0, 0.0};
};

// The value of a PcsaftDual alone, formed as PcsaftDual forms it (a
// quotient as the product with the divisor's reciprocal): when nothing
// carries derivatives the engine evaluates the equations on these numbers
// and gets the values of the partials' evaluation bit for bit.
class PcsaftValue {
public:
  PcsaftValue() = default;
  PcsaftValue(double value) : v_(value) {}

  double value() const { return v_; }
  double &value() { return v_; }

  PcsaftValue &operator+=(const PcsaftValue &b) {
    v_ += b.v_;
    return *this;
  }
  PcsaftValue &operator-=(const PcsaftValue &b) {
    v_ -= b.v_;
    return *this;
  }
  PcsaftValue &operator*=(const PcsaftValue &b) { return *this = *this * b; }
  PcsaftValue &operator/=(const PcsaftValue &b) { return *this = *this / b; }

  friend PcsaftValue operator+(PcsaftValue a, PcsaftValue b) { return a.v_ + b.v_; }
  friend PcsaftValue operator-(PcsaftValue a, PcsaftValue b) { return a.v_ - b.v_; }
  friend PcsaftValue operator-(PcsaftValue a) { return -a.v_; }
  friend PcsaftValue operator*(PcsaftValue a, PcsaftValue b) { return a.v_ * b.v_; }
  friend PcsaftValue operator/(PcsaftValue a, PcsaftValue b) { return a.v_ * (1.0 / b.v_); }
  friend PcsaftValue operator+(PcsaftValue a, double b) { return a.v_ + b; }
  friend PcsaftValue operator+(double a, PcsaftValue b) { return b.v_ + a; }
  friend PcsaftValue operator-(PcsaftValue a, double b) { return a.v_ - b; }
  friend PcsaftValue operator-(double a, PcsaftValue b) { return a - b.v_; }
  friend PcsaftValue operator*(PcsaftValue a, double b) { return a.v_ * b; }
  friend PcsaftValue operator*(double a, PcsaftValue b) { return b.v_ * a; }
  friend PcsaftValue operator/(PcsaftValue a, double b) { return a.v_ * (1.0 / b); }
  friend PcsaftValue operator/(double a, PcsaftValue b) { return a * (1.0 / b.v_); }

  friend PcsaftValue exp(PcsaftValue a) { return std::exp(a.v_); }
  friend PcsaftValue log(PcsaftValue a) { return std::log(a.v_); }

private:
  double v_ = 0.0;
};

} // namespace Phase
