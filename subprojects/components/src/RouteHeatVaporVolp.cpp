/*
 * Gives ideal-gas properties from a heat capacity that is a six-term polynomial in ln T. The
 * constructor integrates it once into hPoly_ and sPoly_; hv and sv evaluate these, keep the part
 * that depends on temperature alone through routeMemory, and add the component's constants on each
 * call.
 */
#include "velta/components/RouteHeatVaporVolp.h"

#include "RouteMemory.h"
#include "RouteSupport.h"

#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <cmath>

namespace {

const double t0 = 298.15;

// For c0 + c1 x the integral is t (c0 - c1 + c1 x), so d1 = c1 and d0 = c0 - c1.
ParametersLnPolynomial enthalpyPolynomial(const ParametersLnPolynomial &c) {
  ParametersLnPolynomial d(c);
  // d5 = c5, dk = ck - (k + 1) d(k+1): d/dt [t sum dk x^k] = sum ck x^k.
  for (int k = 4; k >= 0; --k)
    d[k] = c[k] - (k + 1) * d[k + 1];
  return d;
}

// As dt/t = dx, c_i x^i integrates to c_i x^(i+1)/(i+1), which takes a seventh coefficient.
ParametersLnPolynomial entropyPolynomial(const ParametersLnPolynomial &c) {
  VELTA_ROUTE_ASSERT(t0 > 0.0, "t0 > 0.0");
  const double x0 = std::log(t0);
  std::vector<double> s(7);
  double s0 = 0.0;
  double x0Power = 1.0;
  for (int i = 0; i < 6; ++i) {
    s[i + 1] = c[i] / (i + 1);
    s0 += s[i + 1] * x0Power;
    x0Power *= x0;
  }
  // s0 was summed one power of x0 short, hence the factor; this constant makes the polynomial zero
  // at t0.
  s[0] = -x0 * s0;
  return ParametersLnPolynomial(s);
}

} // namespace

// Both derived polynomials read cpPoly_, because coefficients has been moved from; cpPoly_ must
// therefore be declared before them in the class.
RouteHeatVaporVolp::RouteHeatVaporVolp(const ComponentInterface *component,
                                       ParametersLnPolynomial coefficients)
    : cpPoly_(std::move(coefficients)), hPoly_(enthalpyPolynomial(cpPoly_)),
      sPoly_(entropyPolynomial(cpPoly_)), component_(component),
      owner_(routeMemory::newOwner()) {}

Value RouteHeatVaporVolp::cpv(const Value &T, const Value &) const {
  VELTA_TRACE_BEGIN
  routeSupport::requirePositiveTemperature("RouteHeatVaporVolp::cpv", T);
  // The polynomial is in kJ/(kmol K): water's coefficients give about 33.4 at 298.15 K, returned
  // as about 33400 J/(kmol K).
  return Value(1000.0 * cpPoly_(T.value()), routeSupport::joulePerKmolKelvin);
  VELTA_TRACE_END("RouteHeatVaporVolp::cpv")
}

Value RouteHeatVaporVolp::hv(const Value &T, const Value &) const {
  VELTA_TRACE_BEGIN
  routeSupport::requireKelvin(T);
  routeSupport::requirePositiveTemperature("RouteHeatVaporVolp::hv", T);
  // The liquid's enthalpy asks again at the vapour's temperature.
  const routeMemory::IdealGasEnthalpy &kept =
      routeMemory::lastOf<routeMemory::IdealGasEnthalpy>(owner_).recall(T, [&] {
        const Value t = routeSupport::reduced(T);
        Value dh = 1000.0 * (t * hPoly_(t) - t0 * hPoly_(t0));
        dh.setUnits(routeSupport::joulePerKmol);
        return routeMemory::IdealGasEnthalpy{dh};
      });
  return kept.dh + component_->dh0();
  VELTA_TRACE_END("RouteHeatVaporVolp::hv")
}

Value RouteHeatVaporVolp::sv(const Value &T, const Value &P) const {
  VELTA_TRACE_BEGIN
  routeSupport::requirePositivePressure("RouteHeatVaporVolp::sv", P);
  routeSupport::requireKelvin(T);
  routeSupport::requirePositiveTemperature("RouteHeatVaporVolp::sv", T);
  const routeMemory::IdealGasEntropy &kept =
      routeMemory::lastOf<routeMemory::IdealGasEntropy>(owner_).recall(T, [&] {
        return routeMemory::IdealGasEntropy{1000.0 * sPoly_(routeSupport::reduced(T))};
      });
  // The kept part is looked up by T alone, so the pressure term has to stay outside it.
  Value ds = kept.ds - 8314.4 * log(P / referencePressure);
  ds.setUnits(routeSupport::joulePerKmolKelvin);
  // At t0 and referencePressure only this term is left, so dh0 - referenceTemperature * s gives
  // dg0.
  return ds + (component_->dh0() - component_->dg0()) / referenceTemperature;
  VELTA_TRACE_END("RouteHeatVaporVolp::sv")
}
