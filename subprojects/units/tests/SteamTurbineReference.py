#!/usr/bin/env python3
"""Isentropic expansion of IAPWS-95 steam, independently of the kernel:
673.15 K and 4 MPa expanded to 10 kPa, where the isentropic state is wet
steam. The residual Helmholtz energy comes from the published coefficient
table (shared/data/iapws95/residual.csv), the ideal-gas part from the
release's Table 1 (n1 = -8.32044648201, n2 = 6.6832105268, as the 1995
release prints them), R = 0.46151805 kJ/(kg K), M = 18.015268 kg/kmol,
Tc = 647.096 K, rhoc = 322 kg/m3; mpmath at 40 digits solves the inlet's
density, then saturation at 10 kPa (equal pressure and Gibbs energy, with
IapwsSaturationReference.py's residual part), and
the lever rule on the entropy gives the outlet:
  s / R = tau (phi0_tau + phir_tau) - phi0 - phir,
  h / (R T) = 1 + tau (phi0_tau + phir_tau) + delta phir_delta."""
import os
import sys
from mpmath import mp, mpf, exp, log, diff, findroot

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "streams", "tests"))
from IapwsSaturationReference import R, Tc, rhoc, phir, pressure, gibbs  # noqa: E402

mp.dps = 40
M = mpf("18.015268")
n0 = [mpf(v) for v in ("-8.32044648201", "6.6832105268", "3.00632", "0.012436", "0.97315",
                       "1.2795", "0.96956", "0.24873")]
g0 = [mpf(v) for v in ("1.28728967", "3.53734222", "7.74073708", "9.24437796", "27.5075105")]


def phi0(d, t):
    return (log(d) + n0[0] + n0[1] * t + n0[2] * log(t)
            + sum(n * log(1 - exp(-g * t)) for n, g in zip(n0[3:], g0)))


def molar(d, T):
    """h (J/kmol) and s (J/(kmol K)) at reduced density d and T."""
    t = Tc / T
    tauDerivative = t * diff(lambda y: phi0(d, y) + phir(d, y), t)
    h = R * T * (1 + tauDerivative + d * diff(lambda x: phir(x, t), d))
    s = R * (tauDerivative - phi0(d, t) - phir(d, t))
    return h * M, s * M


Tin, Pin, Pout = mpf("673.15"), mpf(4000000), mpf(10000)
din = findroot(lambda d: pressure(d, Tin) / Pin - 1, mpf("13.7") / 322)
hin, sin = molar(din, Tin)
Ts, dl, dv = findroot(lambda T, a, b: [pressure(a, T) / Pout - 1, pressure(b, T) / Pout - 1,
                                       gibbs(a, T) - gibbs(b, T)],
                      (mpf("318.96"), mpf("989.8") / 322, mpf("0.0682") / 322))
hl, sl = molar(dl, Ts)
hv, sv = molar(dv, Ts)
x = (sin - sl) / (sv - sl)
hout = hl + x * (hv - hl)
print("inlet h =", mp.nstr(hin, 16), "J/kmol, s =", mp.nstr(sin, 16), "J/(kmol K)")
print("Tsat(10 kPa) =", mp.nstr(Ts, 16), "K, vapour fraction =", mp.nstr(x, 16))
print("isentropic work =", mp.nstr(hout - hin, 16), "J/kmol")
