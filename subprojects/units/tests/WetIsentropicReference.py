#!/usr/bin/env python3
"""Expanders whose isentropic state is wet while the outlet is superheated,
independently of the kernel, 1 kmol/s:
- IAPWS-95 steam with python3-iapws: IAPWS95(T, P) for the inlet,
  IAPWS95(P, s) for the isentropic state, IAPWS95(P, h) at
  h_in + theta (h_is - h_in) for the outlet;
- Peng-Robinson water of the tests' CriticalComponent (Tc 647.096 K,
  Pc 22.064 MPa, omega 0.3443, ideal-gas cp 30000 J/(kmol K), h and s zero
  at 298.15 K and 101325 Pa, R 8314.4 J/(kmol K)), mpmath at 30 digits:
  h = cp (T - T0) + RT(Z - 1) + (T a' - a) / (2 sqrt2 b) L,
  s = cp ln(T/T0) - R ln(P/P0) + R ln(Z - B) + a' / (2 sqrt2 b) L,
  L = ln((Z + (1 + sqrt2) B) / (Z + (1 - sqrt2) B)); saturation by equal
  fugacity coefficients of the two roots, the lever rule on s."""
from iapws import IAPWS95
from mpmath import mp, mpf, sqrt, log, findroot, polyroots

M = 18.015268


def steam(T, P, Pout, theta):
    a = IAPWS95(T=T, P=P / 1e6)
    s = IAPWS95(P=Pout / 1e6, s=a.s)
    out = IAPWS95(P=Pout / 1e6, h=a.h + theta * (s.h - a.h))
    print("IAPWS-95", T, P, Pout, theta, "Tis %.9f x %.9f Wfis %.6f T %.9f"
          % (s.T, s.x, (s.h - a.h) * 1000 * M, out.T))


mp.dps = 30
R, T0, P0 = mpf("8314.4"), mpf("298.15"), mpf(101325)
Tc, Pc, om, cp = mpf("647.096"), mpf("22.064e6"), mpf("0.3443"), mpf(30000)
m = mpf("0.37464") + mpf("1.54226") * om - mpf("0.26992") * om ** 2
ac = mpf("0.4572355289") * R ** 2 * Tc ** 2 / Pc
b = mpf("0.0777960739") * R * Tc / Pc
s2 = sqrt(2)


def a(T):
    return ac * (1 + m * (1 - sqrt(T / Tc))) ** 2


def dadT(T):
    return -ac * m * (1 + m * (1 - sqrt(T / Tc))) / sqrt(T * Tc)


def props(T, P, vapour):
    """h, s and ln phi on the vapour or the liquid root."""
    A, B = a(T) * P / (R * T) ** 2, b * P / (R * T)
    roots = polyroots([1, -(1 - B), A - 3 * B ** 2 - 2 * B, -(A * B - B ** 2 - B ** 3)],
                      maxsteps=200, extraprec=50)
    real = sorted(r.real for r in roots if abs(r.imag) < 1e-20 and r.real > B)
    Z = real[-1] if vapour else real[0]
    L = log((Z + (1 + s2) * B) / (Z + (1 - s2) * B))
    h = cp * (T - T0) + R * T * (Z - 1) + (T * dadT(T) - a(T)) / (2 * s2 * b) * L
    s = cp * log(T / T0) - R * log(P / P0) + R * log(Z - B) + dadT(T) / (2 * s2 * b) * L
    return h, s, Z - 1 - log(Z - B) - A / (2 * s2 * B) * L


def pengRobinson(T, P, Pout, theta):
    T, P, Pout, theta = mpf(T), mpf(P), mpf(Pout), mpf(theta)
    hin, sin, _ = props(T, P, True)
    Ts = findroot(lambda t: props(t, Pout, True)[2] - props(t, Pout, False)[2], mpf(370))
    hl, sl, _ = props(Ts, Pout, False)
    hv, sv, _ = props(Ts, Pout, True)
    x = (sin - sl) / (sv - sl)
    his = hl + x * (hv - hl)
    hout = hin + theta * (his - hin)
    Tout = findroot(lambda t: props(t, Pout, True)[0] - hout, Ts + 20)
    print("Peng-Robinson", T, P, Pout, theta, "Tis", mp.nstr(Ts, 13), "x", mp.nstr(x, 10),
          "Wfis", mp.nstr(his - hin, 13), "T", mp.nstr(Tout, 13))


steam(573.15, 1e6, 1e5, 0.8)
steam(493.15, 5e5, 1.2e5, 0.7)
pengRobinson(573.15, 1e6, 1e5, 0.5)
