#pragma once
// The reduced Helmholtz energy of IAPWS-95, phi(delta, tau) = phi0 + phir,
// with delta = rho / 322 kg/m3 and tau = 647.096 K / T, written once over
// the number type N: double gives the value alone, IapwsGradient<M> adds
// the derivatives over (delta, tau) when the arguments are seeded with
// IapwsGradient<M>::variable, and nesting IapwsGradient<IapwsGradient<double>>
// gives the second derivatives too.
//
// No range checks: outside the formulation's range the same formulas are
// evaluated. At delta = 0 phi0 is -infinity (ln 0); every power goes through
// powWithGradient, so powers of 0 have zero derivatives.

#include "velta/phases/IapwsCoefficients.h"
#include "velta/phases/IapwsGradient.h"

#include <cmath>

namespace Phase {

// Ideal-gas part: ln delta + n1 + n2 tau + n3 ln tau
//                 + sum_{i=4..8} n_i ln(1 - exp(-gamma_i tau)).
template <class N> N iapwsPhi0(const N &delta, const N &tau) {
  namespace c = IapwsCoefficients;
  using std::exp;
  using std::log;
  N acc(0.0);
  for (std::size_t i = 4; i <= 8; ++i)
    acc += c::idealN[i] * log(1.0 - exp(-c::idealGamma[i] * tau));
  return (((log(delta) + c::idealN[1]) + c::idealN[2] * tau) + c::idealN[3] * log(tau)) + acc;
}

// Residual part, the 56 terms added in table order.
template <class N> N iapwsPhir(const N &delta, const N &tau) {
  namespace c = IapwsCoefficients;
  using std::exp;
  N acc(0.0);
  for (std::size_t i = 1; i <= 7; ++i)
    acc += c::residualN[i] *
           (powWithGradient(delta, c::residualD[i]) * powWithGradient(tau, c::residualT[i]));
  for (std::size_t i = 8; i <= 51; ++i)
    acc += c::residualN[i] *
           (powWithGradient(delta, c::residualD[i]) * powWithGradient(tau, c::residualT[i]) *
            exp(-powWithGradient(delta, c::residualC[i])));
  const N deltaOff = delta - 1.0;
  const N s = deltaOff * deltaOff;
  const N deltaCube = powWithGradient(delta, c::gaussianD);
  for (std::size_t i = 1; i <= 3; ++i) {
    const N tauOff = tau - c::gaussianGamma[i];
    acc += c::gaussianN[i] * (deltaCube * powWithGradient(tau, c::gaussianT[i]) *
                              exp(-static_cast<double>(c::gaussianAlpha) * s -
                                  static_cast<double>(c::gaussianBeta[i]) * (tauOff * tauOff)));
  }
  const N tauOne = tau - 1.0;
  const N theta =
      (1.0 - tau) + c::nonAnalyticBigA * powWithGradient(s, 1.0 / (2.0 * c::nonAnalyticBeta));
  const N distance = theta * theta + c::nonAnalyticBigB * powWithGradient(s, c::nonAnalyticA);
  for (std::size_t i = 1; i <= 2; ++i) {
    const N psi = exp(-c::nonAnalyticC[i] * s - c::nonAnalyticD[i] * (tauOne * tauOne));
    acc += c::nonAnalyticN[i] * (powWithGradient(distance, c::nonAnalyticB[i]) * delta * psi);
  }
  return acc;
}

// Reduced density of water at pressure P (Pa) and temperature T (K), by
// Newton's method on p(delta) = rhoc R T delta (1 + delta phir_delta) from
// delta0 (brought into (0, 4.5]), in plain doubles. An increase is capped
// at 30 % of delta, and a step that would leave (0, 4.5] is halved; at a
// point of the unstable region (dp/ddelta <= 0) the iterate moves away from
// it on the side of the start: up by 10 % from a liquid-like start
// (delta0 > 1), down by half from a gas-like one. Converged once a full
// Newton step is below 1e-13 of delta, or below 1e-10 of it and no smaller
// than the full step before (the rounding floor near the critical point).
struct IapwsDensitySolution {
  double delta = 0.0;
  int evaluations = 0; // evaluations of phir with its delta derivatives
  bool converged = false;
};
IapwsDensitySolution solveIapwsDelta(double P, double T, double delta0, int maxEvaluations = 50);

// Reduced densities rho'/rhoc and rho''/rhoc of the saturated liquid and
// vapour at T by the auxiliary equations of Wagner and Pruss (2002, eqs.
// 2.6 and 2.7), within 0.1 % of IAPWS-95 from the triple point to the
// critical point; 1 at and above the critical temperature.
double iapwsSaturatedLiquidDelta(double T);
double iapwsSaturatedVaporDelta(double T);

// The spinodal of one side of the two-phase region at T below the critical
// temperature: the reduced density where dp/ddelta first falls to a
// thousandth of its value at saturation (just short of zero, so that the
// state's heat capacity stays finite) when delta moves from the saturated
// vapour towards 1 (vapor true) or from the saturated liquid towards 1
// (vapor false). Beyond it the isotherm of IAPWS-95 has no state of that
// phase, and its pressure oscillates wildly (at 300 K it reaches 1e15 Pa
// just below delta = 1). NaN when T is at or above the critical temperature
// or when dp/ddelta stays above that floor up to 1.
double iapwsSpinodalDelta(double T, bool vapor);

// The state of water at pressure P (Pa) and temperature T (K) on plain
// numbers: of the mechanically stable roots of p(delta) = P (dp/ddelta > 0),
// the one of least Gibbs energy, with its molar enthalpy and entropy on the
// model's reference. Below the critical temperature a root counts only
// within 2 % of its side's saturated density or beyond it (away from the
// critical density). The roots are looked for from the ideal gas and from a
// liquid start (the saturated liquid below the critical temperature, three
// times the critical density above it); found is false when neither start
// reaches one.
struct IapwsStableState {
  double delta = 0.0;
  double h = 0.0; // J/kmol
  double s = 0.0; // J/(kmol K)
  bool found = false;
  // On the vapour's side of the critical density (a flash's vapour phase).
  bool vaporSide() const { return delta < 1.0; }
};
IapwsStableState iapwsStableState(double P, double T);

// The saturation temperature of water at P (K) to 1e-6 K, where the stable
// state turns from liquid to vapour between 250 K and the critical
// temperature; NaN at and above the critical pressure, or where P gives no
// state there.
double iapwsSaturationTemperature(double P);

// The temperature between 250 and 1500 K at which the stable state of water
// at P has the molar enthalpy (enthalpy true, J/kmol) or entropy
// (J/(kmol K)) target, on iapwsStableState: within one phase to 1e-4 K,
// lo = hi; across the jump at saturation to 1e-6 K, where low and high are
// then the saturated liquid and vapour. found is false where the target
// lies outside the states of the range, or where P gives no state.
struct IapwsTemperatureBracket {
  double lo = 0.0, hi = 0.0; // K
  IapwsStableState low, high;
  bool enthalpy = true;
  bool found = false;
  // The enthalpy or the entropy of a state, as the target is one.
  double of(const IapwsStableState &state) const { return enthalpy ? state.h : state.s; }
};
IapwsTemperatureBracket iapwsTemperatureOf(double P, double target, bool enthalpy);

} // namespace Phase
