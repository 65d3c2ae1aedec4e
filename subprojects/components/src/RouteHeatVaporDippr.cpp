#include "velta/components/RouteHeatVaporDippr.h"

#include "RouteMemory.h"
#include "RouteSupport.h"

#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <cmath>

namespace {

const double t0 = 298.15;

// The formulas below raise e to +C3/t, +C5/t or twice these. Past this
// exponent they are evaluated in e to the minus exponent instead: exp(600) is
// 3.8e260, so up to there the values and their automatic slopes (products of
// the exponential with a few coefficients and exponents) stay finite, while
// exp(709.8) overflows, where the entropy and every slope turned NaN (water's
// record below 7.4 K). No record reaches 600 above 10 K, and below the
// switch the original expressions are kept as they were, operation for
// operation.
const double largestExponent = 600.0;

double plain(double x) { return x; }
double plain(const Value &x) { return x.value(); }

// 4 C2 C3^2 / (2 C3 exp(2 C3/t) - 2 C3) = 2 C2 C3 u / (1 - u), u = exp(-2 C3/t).
template <class X> X enthalpySinhTerm(const ParametersDippr &c, const X &t) {
  using std::exp;
  if (2.0 * c[2] / plain(t) <= largestExponent)
    return 4.0 * c[1] * c[2] * c[2] / (2.0 * c[2] * exp(2.0 * c[2] / t) - 2.0 * c[2]);
  const X u = exp(-2.0 * c[2] / t);
  return 2.0 * c[1] * c[2] * u / (1.0 - u);
}

// 4 C4 C5^2 / (2 C5 exp(2 C5/t) + 2 C5) = 2 C4 C5 w / (1 + w), w = exp(-2 C5/t).
template <class X> X enthalpyCoshTerm(const ParametersDippr &c, const X &t) {
  using std::exp;
  if (2.0 * c[4] / plain(t) <= largestExponent)
    return 4.0 * c[3] * c[4] * c[4] / (2.0 * c[4] * exp(2.0 * c[4] / t) + 2.0 * c[4]);
  const X w = exp(-2.0 * c[4] / t);
  return 2.0 * c[3] * c[4] * w / (1.0 + w);
}

// Integral of the DIPPR 107 heat capacity over t, in this grouping.
template <class X> X enthalpyIntegral(const ParametersDippr &c, const X &t) {
  return c[0] * t + enthalpySinhTerm(c, t) + enthalpyCoshTerm(c, t);
}

// With a = 2 C3/t and u = exp(-a) the sinh term below is
// C2 (a / (1 - u) - ln(exp(a) - 1)) = C2 (a u / (1 - u) - ln(1 - u)).
template <class X> X entropySinhTerm(const ParametersDippr &c, const X &t) {
  using std::exp;
  using std::log;
  const double C2 = c[1], C3 = c[2];
  if (2.0 * C3 / plain(t) <= largestExponent) {
    const X e3 = exp(2.0 * C3 / t);
    return 4.0 * C2 * C3 * C3 *
           (e3 / (2.0 * C3 * t * (e3 - 1.0)) - log(exp(C3 / t) + 1.0) / (4.0 * C3 * C3) -
            log(exp(C3 / t) - 1.0) / (4.0 * C3 * C3));
  }
  const X a = 2.0 * C3 / t, u = exp(-a);
  return C2 * (a * u / (1.0 - u) - log(1.0 - u));
}

// With b = 2 C5/t and w = exp(-b) the cosh term below is
// C4 (ln(exp(b) + 1) - b / (1 + w)) = C4 (b w / (1 + w) + ln(1 + w)).
template <class X> X entropyCoshTerm(const ParametersDippr &c, const X &t) {
  using std::exp;
  using std::log;
  const double C4 = c[3], C5 = c[4];
  if (2.0 * C5 / plain(t) <= largestExponent) {
    const X e5 = exp(2.0 * C5 / t);
    return 4.0 * C4 * C5 * C5 *
           (log(e5 + 1.0) / (4.0 * C5 * C5) - e5 / (2.0 * C5 * t * (e5 + 1.0)));
  }
  const X b = 2.0 * C5 / t, w = exp(-b);
  return C4 * (b * w / (1.0 + w) + log(1.0 + w));
}

// Integral of cp / t over t, in this grouping.
template <class X> X entropyIntegral(const ParametersDippr &c, const X &t) {
  using std::log;
  return c[0] * log(t) + entropySinhTerm(c, t) + entropyCoshTerm(c, t);
}

// x / sinh(x) = 2 y exp(-y) / (1 - exp(-2 y)), y = |x|, where sinh(x) would overflow.
template <class X> X overSinh(const X &x) {
  using std::exp;
  using std::fabs;
  if (std::fabs(plain(x)) <= largestExponent)
    return x / sinh(x);
  const X y = fabs(x);
  return 2.0 * y * exp(-y) / (1.0 - exp(-2.0 * y));
}

// x / cosh(x) = 2 x exp(-x) / (1 + exp(-2 x)) where cosh(x) would overflow.
template <class X> X overCosh(const X &x) {
  using std::exp;
  using std::fabs;
  if (std::fabs(plain(x)) <= largestExponent)
    return x / cosh(x);
  const X y = fabs(x);
  return 2.0 * x * exp(-y) / (1.0 + exp(-2.0 * y));
}

} // namespace

RouteHeatVaporDippr::RouteHeatVaporDippr(const ComponentInterface *component,
                                         const ParametersDippr &cpig)
    : cpig_(cpig), component_(component), owner_(routeMemory::newOwner()) {}

Value RouteHeatVaporDippr::cpv(const Value &T, const Value &) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  routeSupport::requirePositiveTemperature("RouteHeatVaporDippr::cpv", T);
  const double C1 = cpig_[0], C2 = cpig_[1], C3 = cpig_[2], C4 = cpig_[3], C5 = cpig_[4];
  if (C2 == 0.0)
    return Value(C1, routeSupport::joulePerKmolKelvin);
  const Value t = routeSupport::reduced(T);
  const Value a = overSinh(C3 / t);
  const Value b = overCosh(C5 / t);
  Value cp = C1 + C2 * a * a + C4 * b * b;
  cp.setUnits(routeSupport::joulePerKmolKelvin);
  return cp;
  VELTA_TRACE_END("RouteHeatVaporDippr::cpv")
}

Value RouteHeatVaporDippr::hv(const Value &T, const Value &P) const {
  VELTA_TRACE_BEGIN
  VELTA_ROUTE_LOG(1, "RouteHeatVaporDippr::hv", "Entered with T = " << T);
  routeSupport::requireKelvin(T);
  routeSupport::requirePascal(P);
  // The closed form divides by t: no enthalpy at or below 0 K.
  routeSupport::requirePositiveTemperature("RouteHeatVaporDippr::hv", T);
  const auto fromReference = [&] {
    const Value t = routeSupport::reduced(T);
    Value dh;
    if (cpig_[1] != 0.0)
      dh = enthalpyIntegral(cpig_, t) - enthalpyIntegral(cpig_, t0);
    else
      dh = cpig_[0] * (t - t0);
    VELTA_ROUTE_LOG(2, "RouteHeatVaporDippr::hv", "Done, hv - dh0 = " << dh << " J/kmol");
    dh.setUnits(routeSupport::joulePerKmol);
    return routeMemory::IdealGasEnthalpy{dh};
  };
  // The liquid's enthalpy asks again at the vapour's temperature. With the
  // route's lines logged, each call writes its own.
  if (Velta::Utility::logEnabled(verbosity() - 9, 2))
    return fromReference().dh + component_->dh0();
  return routeMemory::lastOf<routeMemory::IdealGasEnthalpy>(owner_).recall(T, fromReference).dh +
         component_->dh0();
  VELTA_TRACE_END("RouteHeatVaporDippr::hv")
}

Value RouteHeatVaporDippr::sv(const Value &T, const Value &P) const {
  VELTA_TRACE_BEGIN
  routeSupport::requirePositiveTemperature("RouteHeatVaporDippr::sv", T);
  routeSupport::requirePositivePressure("RouteHeatVaporDippr::sv", P);
  VELTA_ROUTE_ASSERT(std::exp(2 * cpig_[4] / t0) + 1 > 0.0, "exp(2 * cpig_[4] / t0) + 1 > 0.0");
  VELTA_ROUTE_ASSERT(std::exp(cpig_[2] / t0) + 1 > 0.0, "exp(cpig_[2] / t0) + 1 > 0.0");
  routeSupport::requireKelvin(T);
  routeSupport::requirePascal(P);
  // The liquid's entropy asks again at the vapour's temperature, at its
  // vapour pressure.
  const routeMemory::IdealGasEntropy &kept =
      routeMemory::lastOf<routeMemory::IdealGasEntropy>(owner_).recall(T, [&] {
        const Value t = routeSupport::reduced(T);
        Value ds;
        if (cpig_[1] != 0.0)
          ds = entropyIntegral(cpig_, t) - entropyIntegral(cpig_, t0);
        else
          ds = cpig_[0] * log(t / t0);
        return routeMemory::IdealGasEntropy{ds};
      });
  Value ds = kept.ds - 8314.4 * log(P / referencePressure);
  ds.setUnits(routeSupport::joulePerKmolKelvin);
  return ds + (component_->dh0() - component_->dg0()) / referenceTemperature;
  VELTA_TRACE_END("RouteHeatVaporDippr::sv")
}
