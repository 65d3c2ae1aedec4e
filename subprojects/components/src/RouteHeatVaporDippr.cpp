#include "velta/components/RouteHeatVaporDippr.h"

#include "RouteSupport.h"

#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <cmath>

namespace {

const double t0 = 298.15;

// Both terms of the heat capacity are even in C3 and in C5, so they are
// written in x = |C3|/t and y = |C5|/t through u = exp(-2x) and
// w = exp(-2y), which stay in (0, 1]: where exp(+2x) or sinh(x) overflowed
// (t below 2|C3|/709, hydrogen and Chemical1 below 7 to 8 K) the entropy and
// the slopes of the enthalpy and heat capacity came out NaN, while every
// term only fades to 0 there.
//   (x/sinh x)^2 = 4 x^2 u/(1 - u)^2,  (y/cosh y)^2 = 4 y^2 w/(1 + w)^2
template <class X> X heatCapacity(const ParametersDippr &c, const X &t) {
  using std::exp;
  const double a3 = std::fabs(c[2]), a5 = std::fabs(c[4]);
  const X x = a3 / t, y = a5 / t;
  const X u = exp(-2.0 * x), w = exp(-2.0 * y);
  const X ru = 1.0 - u, rw = 1.0 + w;
  return c[0] + 4.0 * c[1] * x * x * u / (ru * ru) + 4.0 * c[3] * y * y * w / (rw * rw);
}

// Integral of the heat capacity over t, up to a constant:
// C2 |C3| coth x + C4 |C5| (1 - tanh y) less constants.
template <class X> X enthalpyIntegral(const ParametersDippr &c, const X &t) {
  using std::exp;
  const double a3 = std::fabs(c[2]), a5 = std::fabs(c[4]);
  const X u = exp(-2.0 * a3 / t), w = exp(-2.0 * a5 / t);
  return c[0] * t + 2.0 * c[1] * a3 * u / (1.0 - u) + 2.0 * c[3] * a5 * w / (1.0 + w);
}

// Integral of the heat capacity over t divided by t, up to a constant:
// C2 (x coth x - ln sinh x) - C4 (y tanh y - ln cosh y) less constants.
template <class X> X entropyIntegral(const ParametersDippr &c, const X &t) {
  using std::exp;
  using std::log;
  const double a3 = std::fabs(c[2]), a5 = std::fabs(c[4]);
  const X x = a3 / t, y = a5 / t;
  const X u = exp(-2.0 * x), w = exp(-2.0 * y);
  return c[0] * log(t) + c[1] * (2.0 * x * u / (1.0 - u) - log(1.0 - u)) +
         c[3] * (2.0 * y * w / (1.0 + w) + log(1.0 + w));
}

} // namespace

RouteHeatVaporDippr::RouteHeatVaporDippr(const ComponentInterface *component,
                                         const ParametersDippr &cpig)
    : cpig_(cpig), component_(component) {}

Value RouteHeatVaporDippr::cpv(const Value &T, const Value &) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  routeSupport::requirePositiveTemperature("RouteHeatVaporDippr::cpv", T);
  if (cpig_[1] == 0.0)
    return Value(cpig_[0], routeSupport::joulePerKmolKelvin);
  Value cp = heatCapacity(cpig_, routeSupport::reduced(T));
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
  const Value t = routeSupport::reduced(T);
  Value dh;
  if (cpig_[1] != 0.0)
    dh = enthalpyIntegral(cpig_, t) - enthalpyIntegral(cpig_, t0);
  else
    dh = cpig_[0] * (t - t0);
  VELTA_ROUTE_LOG(2, "RouteHeatVaporDippr::hv", "Done, hv - dh0 = " << dh << " J/kmol");
  dh.setUnits(routeSupport::joulePerKmol);
  return dh + component_->dh0();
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
  const Value t = routeSupport::reduced(T);
  Value ds;
  if (cpig_[1] != 0.0)
    ds = entropyIntegral(cpig_, t) - entropyIntegral(cpig_, t0);
  else
    ds = cpig_[0] * log(t / t0);
  ds = ds - 8314.4 * log(P / referencePressure);
  ds.setUnits(routeSupport::joulePerKmolKelvin);
  return ds + (component_->dh0() - component_->dg0()) / referenceTemperature;
  VELTA_TRACE_END("RouteHeatVaporDippr::sv")
}
