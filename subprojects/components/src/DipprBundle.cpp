/*
 * Computes vapour pressure, heat of vaporisation, liquid entropy and liquid heat capacity from one
 * Antoine record and the density and vapour routes. psat comes first, with two derivatives in T;
 * the Clapeyron equation turns them and the two densities into dhvl, and the liquid properties are
 * the vapour's less the dhvl part. The last psat and dhvl are remembered under owner_, because the
 * routes ask for them repeatedly at one temperature.
 */
#include "velta/components/DipprBundle.h"

#include "RouteMemory.h"
#include "RouteSupport.h"

#include "velta/value/Constants.h"
#include "velta/value/DerivativeContext.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// psatAt uses this same number in X and in the exponent, so the slopes meet at tmin whatever its
// digits.
const double R = 8314.4; // J/(kmol*K)

// ln(psat/Pa) as a function of t = T/K.
template <class X> X lnPsat(const ParametersAntoine &a, const X &t) {
  using std::log;
  using std::pow;
  // X is double at the range bounds and Value inside the range; the unqualified log and pow pick
  // the matching overload.
  return a[0] + a[1] / (t + a[2]) + a[3] * t + a[4] * log(t) + a[5] * pow(t, a[6]);
}

// Derivative of lnPsat in t, term by term; a change to lnPsat must be repeated here and in
// lnPsatCurvature.
double lnPsatSlope(const ParametersAntoine &a, double t) {
  return a[5] * a[6] * std::pow(t, a[6] - 1.0) - a[1] / ((t + a[2]) * (t + a[2])) + a[4] / t +
         a[3];
}

double lnPsatCurvature(const ParametersAntoine &a, double t) {
  return a[5] * a[6] * (a[6] - 1.0) * std::pow(t, a[6] - 2.0) +
         2.0 * a[1] / ((t + a[2]) * (t + a[2]) * (t + a[2])) - a[4] / (t * t);
}

Value pascals(Value dimensionlessPressure) {
  dimensionlessPressure.setUnits(routeSupport::pascal);
  return dimensionlessPressure;
}

// first and second are plain derivatives in T (Pa/K, Pa/K2), whatever derivatives psat itself
// carries.
struct Psat {
  Value psat;
  double first = 0.0, second = 0.0;
};

// derT stays empty when the slope was not asked for, which differs from a slope of 0.
struct Dhvl {
  Value dhvl;
  std::optional<double> derT;
};

// The vapour pressure of the record a (heat-of-vaporisation constant A,
// J/kmol) at T in K, with its first and second derivatives in T.
Psat psatAt(const ParametersAntoine &a, double A, const Value &T) {
  const double Tv = T.value();
  const double tmin = a[7], tmax = a[8];
  double first = 0.0, second = 0.0;
  Value psat;
  // A temperature at or below zero can come from a solver step: no vapour
  // pressure there.
  if (a[0] == 0.0 || Tv <= 0.0) {
    psat = Value(0.0, routeSupport::pascal);
  } else if (Tv < tmin) {
    const double P1 = std::exp(lnPsat(a, tmin));
    const double X = R * tmin * tmin * lnPsatSlope(a, tmin);
    // Below tmin the heat of vaporisation is taken as A + b T. This b makes it equal X at tmin, so
    // pressure and slope both continue without a jump.
    const double b = (X - A) / tmin;
    const Value t = routeSupport::reduced(T);
    psat = pascals(P1 * exp((b * log(t / tmin) - A * (1.0 / t - 1.0 / tmin)) / R));
    const double g = (A + b * Tv) / (R * Tv * Tv);
    first = psat.value() * g;
    second = psat.value() * (g * g - (b / (Tv * Tv) + 2.0 * A / (Tv * Tv * Tv)) / R);
  } else if (Tv < tmax) {
    const Value t = routeSupport::reduced(T);
    psat = pascals(exp(lnPsat(a, t)));
    const double slope = lnPsatSlope(a, Tv);
    first = psat.value() * slope;
    // From p = exp(f): p' = p f' and p'' = p (f'' + f'^2).
    second = psat.value() * (lnPsatCurvature(a, Tv) + slope * slope);
  } else {
    const double P2 = std::exp(lnPsat(a, tmax));
    // Above tmax ln p is linear in 1/T, and this B keeps the slope at tmax. A temperature of
    // exactly tmax falls in this branch, where the exponent is 0 and the result P2.
    const double B = tmax * tmax * lnPsatSlope(a, tmax);
    const Value t = routeSupport::reduced(T);
    psat = pascals(P2 * exp(B / tmax - B / t));
    first = psat.value() * B / (Tv * Tv);
    second = psat.value() * (B * B / (Tv * Tv * Tv * Tv) - 2.0 * B / (Tv * Tv * Tv));
  }
  return Psat{psat, first, second};
}

} // namespace

DipprBundle::DipprBundle(const Value &dhvl0, const ParametersAntoine &antoine)
    : antoine_(antoine), dhvl0_(dhvl0.value()), owner_(routeMemory::newOwner()) {
  // dhvl0_ is kept as a bare number, so its unit can only be checked here.
  dhvl0.checkuom("J/kmol");
}

Value DipprBundle::computePsat(const Value &T, double *d1, double *d2) const {
  // psatAt divides by these bounds and takes their logarithm.
  VELTA_ROUTE_ASSERT(antoine_[7] > 0.0, "antoine_[7] > 0.0");
  VELTA_ROUTE_ASSERT(antoine_[8] > 0.0, "antoine_[8] > 0.0");
  routeSupport::requireKelvin(T);
  const Psat &p = routeMemory::lastOf<Psat>(owner_).recall(
      T, [&] { return psatAt(antoine_, dhvl0_, T); });
  if (d1)
    *d1 = p.first;
  if (d2)
    *d2 = p.second;
  return p.psat;
}

Value DipprBundle::computeDhvl(const char *name, const Value &T, double *derT) const {
  // With the route's lines logged, each call writes its own.
  if (Velta::Utility::logEnabled(verbosity() - 9, 2))
    return computeDhvlAnew(name, T, derT);
  routeMemory::LastAt<Dhvl> &last = routeMemory::lastOf<Dhvl>(owner_);
  // A result kept without its slope does not serve a caller who wants the slope; both are then
  // computed again and replace it.
  if (last.at(T) && (!derT || last.result().derT)) {
    if (derT)
      *derT = *last.result().derT;
    return last.result().dhvl;
  }
  // The slope only where it is asked for: it costs a density derivative of
  // its own.
  double slope = 0.0;
  const Value dhvl = computeDhvlAnew(name, T, derT ? &slope : nullptr);
  std::optional<double> kept;
  if (derT)
    kept = *derT = slope;
  last.keep(T, Dhvl{dhvl, kept});
  return dhvl;
}

Value DipprBundle::computeDhvlAnew(const char *name, const Value &T, double *derT) const {
  double d1 = 0.0, d2 = 0.0;
  const Value P = psat(T, &d1, &d2);
  VELTA_ROUTE_LOG(2, name,
                  "psat = " << P.activeValue().toString() << " dpsatdt = " << d1
                            << " d2psatdt2 = " << d2);
  // At a vanishing pressure the vapour volume 1 / rhov grows without bound, so the constant
  // dhvl0_, the limit of A + b T towards 0 K, is given instead, with slope 0.
  if (P.value() < 1e-100) {
    if (derT)
      *derT = 0.0;
    return Value(dhvl0_, routeSupport::joulePerKmol);
  }
  double dRhovdT = 0.0, dRhovdP = 0.0, dRhol = 0.0;
  const Value vv = 1.0 / rhov(T, P, &dRhovdT, &dRhovdP);
  const Value vl = 1.0 / rhol(T, P, &dRhol);
  VELTA_ROUTE_LOG(2, name, "vv = " << vv << " vl = " << vl);
  // Change of the vapour density along the saturation line.
  const double dRhov = dRhovdP * d1 + dRhovdT;
  VELTA_ROUTE_LOG(2, name,
                  "dRhovdT = " << dRhovdT << " dRhovdP = " << dRhovdP << " dRhol = " << dRhol
                               << " dRhov = " << dRhov);
  const Value deltav = vv - vl;
  // dpsat/dT whose own derivatives follow the chain rule through T.
  const Value Dpsatdt(routeSupport::withDerivatives(d1, T.activeValue(), d2),
                      routeSupport::pascalPerKelvin);
  // Clapeyron: with 3600 Pa/K, 373.15 K and a volume change of 30.1 m3/kmol this gives about
  // 4.04e7 J/kmol.
  const Value dhvl = Dpsatdt * T * deltav;
  if (derT) {
    const double Tv = T.value(), vvv = vv.value(), vlv = vl.value(), dv = deltav.value();
    // Like the vapour's, the liquid density changes along the saturation
    // line: a pressure-dependent liquid adds (drhol/dP) dpsat/dT.
    const double dRholSat = dRhol + liquidDensityPressureSlope(T, P) * d1;
    // Product rule on T d1 deltav. Since v = 1 / rho, each volume changes by -v^2 drho, which puts
    // the liquid term first.
    const double firstTerms = Tv * d1 * (dRholSat * vlv * vlv - dRhov * vvv * vvv) + d1 * dv;
    const double thirdTerm = Tv * dv * d2;
    *derT = firstTerms + thirdTerm;
    VELTA_ROUTE_LOG(2, name,
                    "derT = " << *derT << " dhvl = " << dhvl.activeValue().toString()
                              << " T*dpsatdt*(dRhol*vl2 - dRhov*vv2) + dpsatdt*deltav = "
                              << firstTerms << " T*deltav*d2psatdt2 = " << thirdTerm
                              << " Dpsatdt = " << Dpsatdt.activeValue().toString());
  } else {
    VELTA_ROUTE_LOG(2, name, "dhvl = " << dhvl.activeValue().toString());
  }
  return dhvl;
}

double DipprBundle::liquidDensityPressureSlope(const Value &T, const Value &P) const {
  // A context of its own, so the caller's derivatives are left alone.
  DerivativeContextScope scope(1);
  // Rebuilt from value and unit to drop the caller's derivatives; only p is made active, so
  // derivative 0 is drhol/dP at constant T.
  const Value t(T.value(), T.units());
  Value p(P.value(), P.units());
  p.activeValue().setActive(0);
  return rhol(t, p).activeValue().derivative(0);
}

Value DipprBundle::computeSl(const Value &T, const Value &P) const {
  const Value saturation = psat(T);
  // Vapour entropy at saturation less dhvl / T. P counts only where psat vanishes, by the same
  // 1e-100 bound as in computeDhvlAnew.
  return (saturation.value() < 1e-100 ? sv(T, P) : sv(T, saturation)) - dhvl(T) / T;
}

Value DipprBundle::computeCpl(const char *name, const Value &T, bool logTerms) const {
  double derT = 0.0;
  // Called for derT alone.
  dhvl(T, &derT);
  if (logTerms)
    VELTA_ROUTE_LOG(2, name,
                    "cpv(TT, p1) = " << cpv(T, referencePressure) << " dhvl(TT) = " << dhvl(T)
                                     << " derT = " << derT);
  // hl = hv - dhvl, differentiated in T.
  return cpv(T, referencePressure) - Value(derT, routeSupport::joulePerKmolKelvin);
}
