/*
 * Evaluates liquid and vapour conductivity, liquid and vapour viscosity and surface tension from
 * records of five coefficients followed by the lower and upper temperature bound in entries 5 and
 * 6. Each property first gets a plain value and its slope in T; onTemperature then joins them into
 * a Value that carries the derivatives of T. Outside the bounds the conductivities go through
 * continued and the viscosities through continuedInReciprocal, both starting from the value and
 * slope at the nearer bound. Surface tension has its own branches and stays constant above its
 * range.
 */
#include "velta/components/RouteTransportDippr.h"

#include "RouteSupport.h"

#include "velta/utility/Error.h"

#include <cmath>

namespace {

// DIPPR 100 and its slope.
double dippr100(const ParametersDippr &c, double T) {
  return c[0] + T * (c[1] + T * (c[2] + T * (c[3] + T * c[4])));
}
// The term-by-term derivative c1 + 2 c2 T + 3 c3 T^2 + 4 c4 T^3, nested like dippr100; change both
// together, or values and derivatives disagree.
double dippr100Slope(const ParametersDippr &c, double T) {
  return c[1] + T * (2.0 * c[2] + T * (3.0 * c[3] + T * 4.0 * c[4]));
}

// DIPPR 102 and its slope.
double dippr102(const ParametersDippr &c, double T) {
  return c[0] * std::pow(T, c[1]) / (1.0 + c[2] / T + c[3] / (T * T));
}
// Quotient rule on c0 T^c1 / D, with dD/dT = -c2/T^2 - 2 c3/T^3.
double dippr102Slope(const ParametersDippr &c, double T) {
  const double D = 1.0 + c[2] / T + c[3] / (T * T);
  return c[0] * c[1] * std::pow(T, c[1] - 1.0) / D -
         c[0] * std::pow(T, c[1]) * (-c[2] / (T * T) - 2.0 * c[3] / (T * T * T)) / (D * D);
}

// A correlation's value and its slope in T.
struct Sample {
  double value;
  double slope;
};

// Slopes of RouteTransportDippr::extrapolateLow/High at T.
double extrapolatedLowSlope(double T, double Tb, double fb, double sb) {
  // The exponential differentiates to its own value times sb / fb. The sign test must match the
  // one in extrapolateLow, so that the slope belongs to the branch the value took.
  return sb < 0.0 ? sb : RouteTransportDippr::extrapolateLow(T, Tb, fb, sb) * (sb / fb);
}
double extrapolatedHighSlope(double T, double Tb, double fb, double sb) {
  // The power law's slope is its value times the exponent, divided by T; at T = Tb this gives back
  // sb, so the slope does not jump at the bound.
  return sb > 0.0 ? sb : RouteTransportDippr::extrapolateHigh(T, Tb, fb, sb) * (Tb * sb / fb) / T;
}

// A correlation inside its range, continued by extrapolateLow/High outside.
template <class F, class S>
Sample continued(const ParametersDippr &c, double T, F f, S slope) {
  const double tmin = c[5], tmax = c[6];
  // Strict comparisons leave the bounds themselves, and a NaN temperature, to the correlation at
  // the end.
  if (T < tmin) {
    const double fb = f(c, tmin), sb = slope(c, tmin);
    return {RouteTransportDippr::extrapolateLow(T, tmin, fb, sb),
            extrapolatedLowSlope(T, tmin, fb, sb)};
  }
  if (T > tmax) {
    const double fb = f(c, tmax), sb = slope(c, tmax);
    return {RouteTransportDippr::extrapolateHigh(T, tmax, fb, sb),
            extrapolatedHighSlope(T, tmax, fb, sb)};
  }
  return {f(c, T), slope(c, T)};
}

// A viscosity whose logarithm is continued linearly in 1/T beyond the range,
// with s = d ln f / d(1/T) at the bound.
template <class F, class S, class D>
Sample continuedInReciprocal(const ParametersDippr &c, double T, F f, D slope, S s) {
  const double tmin = c[5], tmax = c[6];
  double bound;
  if (T < tmin)
    bound = tmin;
  else if (T > tmax)
    bound = tmax;
  else
    return {f(c, T), slope(c, T)};
  const double sb = s(c, bound);
  const double value = f(c, bound) * std::exp(sb * (1.0 / T - 1.0 / bound));
  // The factor -1/T^2 is d(1/T)/dT, which turns the slope in 1/T into one in T.
  return {value, -value * sb / (T * T)};
}

// The correlation's value with the derivatives of T carried through its slope.
Value onTemperature(const Value &T, const Sample &sample, const UnitArray &units) {
  // The product scales each derivative of T by the slope; its value, T times the slope, is then
  // replaced by the sampled one.
  Active number = T.activeValue() * sample.slope;
  number.value() = sample.value;
  return Value(number, units);
}

double dippr101(const ParametersDippr &c, double T) {
  return std::exp(c[0] + c[1] / T + c[2] * std::log(T) + c[3] * std::pow(T, c[4]));
}
double dippr101Slope(const ParametersDippr &c, double T) {
  return dippr101(c, T) * (-c[1] / (T * T) + c[2] / T + c[3] * c[4] * std::pow(T, c[4] - 1.0));
}
// With x = 1/T, ln T is -ln x and T^c4 is x^-c4, whose derivatives in x are -T and -c4 T^(c4 + 1).
double dippr101ReciprocalSlope(const ParametersDippr &c, double Tb) {
  return c[1] - c[2] * Tb - c[3] * c[4] * std::pow(Tb, c[4] + 1.0);
}
// Derivative in x = 1/T of ln c0 - c1 ln x - ln(1 + c2 x + c3 x^2).
double dippr102ReciprocalSlope(const ParametersDippr &c, double Tb) {
  return -c[1] * Tb - (c[2] + 2.0 * c[3] / Tb) / (1.0 + c[2] / Tb + c[3] / (Tb * Tb));
}

} // namespace

RouteTransportDippr::RouteTransportDippr(const ParametersDippr &kl, const ParametersDippr &kv,
                                         const ParametersDippr &mul, const ParametersDippr &muv,
                                         const ParametersDippr &sigma)
    : kldip_(kl), kvdip_(kv), muldip_(mul), muvdip_(muv), sigmadip_(sigma) {}

// A negative slope continues as a straight line, which rises below the bound. Otherwise an
// exponential keeps the sign of fb: fb = 0.5, sb = 0.01 and T 100 K below Tb give 0.5 exp(-2) =
// 0.068, where a line would give -0.5. That branch needs a nonzero fb.
double RouteTransportDippr::extrapolateLow(double T, double Tb, double fb, double sb) {
  if (sb < 0.0)
    return fb + (T - Tb) * sb;
  return fb * std::exp((sb / fb) * (T - Tb));
}

// The mirror case: a positive slope goes on as a line, any other as a power law that cannot cross
// zero. With fb = 0.1, sb = -0.001, Tb = 400 and T = 800 the exponent is -4 and the result 0.1 /
// 16 = 0.00625; a line would give -0.3.
double RouteTransportDippr::extrapolateHigh(double T, double Tb, double fb, double sb) {
  if (sb > 0.0)
    return fb + (T - Tb) * sb;
  return fb * std::pow(T / Tb, Tb * sb / fb);
}

Value RouteTransportDippr::kl(const Value &T) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  return onTemperature(T, continued(kldip_, T.value(), dippr100, dippr100Slope),
                       routeSupport::wattPerMetreKelvin);
  VELTA_TRACE_END("RouteTransportDippr::kl")
}

Value RouteTransportDippr::kv(const Value &T) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  return onTemperature(T, continued(kvdip_, T.value(), dippr102, dippr102Slope),
                       routeSupport::wattPerMetreKelvin);
  VELTA_TRACE_END("RouteTransportDippr::kv")
}

// Both bounds and T must be positive, since the continuation divides by them and dippr101 takes a
// logarithm.
Value RouteTransportDippr::mul(const Value &T) const {
  VELTA_TRACE_BEGIN
  VELTA_ROUTE_ASSERT(muldip_[5] > 0.0, "muldip_[5] > 0.0");
  VELTA_ROUTE_ASSERT(muldip_[6] > 0.0, "muldip_[6] > 0.0");
  routeSupport::requirePositiveTemperature("RouteTransportDippr::mul", T);
  routeSupport::requireKelvin(T);
  return onTemperature(T,
                       continuedInReciprocal(muldip_, T.value(), dippr101, dippr101Slope,
                                             dippr101ReciprocalSlope),
                       routeSupport::pascalSecond);
  VELTA_TRACE_END("RouteTransportDippr::mul")
}

Value RouteTransportDippr::muv(const Value &T) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  return onTemperature(T,
                       continuedInReciprocal(muvdip_, T.value(), dippr102, dippr102Slope,
                                             dippr102ReciprocalSlope),
                       routeSupport::pascalSecond);
  VELTA_TRACE_END("RouteTransportDippr::muv")
}

// Computes c0 (1 - Tr)^E, where E is a cubic in Tr = T / Tc, so the result depends on the
// component's critical temperature as well as on the record.
Value RouteTransportDippr::sigma(const Value &T) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  const ParametersDippr &c = sigmadip_;
  const double tc = Tc().value();
  const auto value = [&c, tc](double t) {
    const double tr = t / tc;
    const double E = c[1] + tr * (c[2] + tr * (c[3] + tr * c[4]));
    return c[0] * std::pow(1.0 - tr, E);
  };
  // d sigma / dT at t: sigma (dE/dTr ln(1 - Tr) - E / (1 - Tr)) / Tc; at
  // the critical point, where sigma vanishes, 0 (not 0 times -infinity).
  const auto slope = [&c, tc, &value](double t) {
    const double tr = t / tc;
    if (tr >= 1.0)
      return 0.0;
    const double E = c[1] + tr * (c[2] + tr * (c[3] + tr * c[4]));
    const double dE = c[2] + 2.0 * c[3] * tr + 3.0 * c[4] * tr * tr;
    return value(t) * (dE * std::log(1.0 - tr) - E / (1.0 - tr)) / tc;
  };
  const double Tv = T.value(), tmin = c[5], tmax = c[6];
  Sample result;
  if (Tv < tmin) {
    const double f = value(tmin), s = slope(tmin);
    result = {extrapolateLow(Tv, tmin, f, s), extrapolatedLowSlope(Tv, tmin, f, s)};
  } else if (Tv > tmax) {
    // Held constant with zero slope; extrapolateHigh would divide by the value at tmax, which is 0
    // when tmax equals Tc and E is positive there.
    result = {value(tmax), 0.0};
  } else {
    result = {value(Tv), slope(Tv)};
  }
  return onTemperature(T, result, routeSupport::newtonPerMetre);
  VELTA_TRACE_END("RouteTransportDippr::sigma")
}
