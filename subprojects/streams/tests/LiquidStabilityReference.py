#!/usr/bin/env python3
"""Reference rows of LiquidStabilityTest.cpp: tangent-plane stability tests
of liquids of the cubic equations, independent of the C++ code.

Model, as the kernel's phases use it: R = 8314.4 J/(kmol K); the kernel's
critical constants and acentric factors; a_i = OmegaA R^2 Tc^2 / Pc (1 + m
(1 - sqrt(T/Tc)))^2, b_i = OmegaB R Tc / Pc with Peng-Robinson OmegaA
0.4572355289, OmegaB 0.0777960739, m = 0.37464 + 1.54226 w - 0.26992 w^2 and
Soave-Redlich-Kwong 0.42747, 0.08664, m = 0.48 + 1.574 w - 0.176 w^2;
one-fluid mixing a = (sum x sqrt a_i)^2, b = sum x b_i, no interaction
parameters. A liquid takes the smallest root of the cubic above b, a
vapour the largest; a liquid trial whose only root lies below the critical
packing fraction b/v of its equation is no liquid.

Test of a liquid of composition z at (T, P): d_i = ln z_i + ln phi_i(z);
from trial phases near each pure component (the others at 1e-3) the
successive substitution ln Y_i = d_i - ln phi_i(Y / sum Y) runs to a
change below 1e-13; a stationary point away from z (some |ln(W_i / z_i)|
above 1e-5) whose sum Y exceeds 1 shows that the liquid splits. The
trials take the liquid root for a second liquid and the vapour root for
an incipient vapour (below the bubble point every vapour trial sums to
less than 1). Printed: the largest sum Y of each kind and its trial's
composition; and, for water with a little hydrogen at 1 atm, the smallest
vapour sum Y over the temperatures where it is a liquid (no bubble point
when it stays above 1).
Run: /usr/bin/python3 LiquidStabilityReference.py
"""
from math import exp, log, sqrt
import numpy as np

R = 8314.4
# Tc (K), Pc (Pa), omega
CRIT = {"H2O": (647.13, 2.2055e7, 0.344861), "H2": (33.19, 1313000.0, -0.215993),
        "Chemical1": (461.15, 6480000.0, 0.382283), "Chemical2": (324.65, 8310000.0, 0.131544)}
EOS = {
    "PR": (0.4572355289, 0.0777960739,
           lambda w: 0.37464 + 1.54226 * w - 0.26992 * w * w, 1 + sqrt(2), 1 - sqrt(2)),
    "SRK": (0.42747, 0.08664, lambda w: 0.48 + 1.574 * w - 0.176 * w * w, 1.0, 0.0),
}
# b / v at the critical point of each equation
BETAC = {"PR": 0.25321709393744, "SRK": 0.25992}


def lnphi(eos, names, T, P, x, kind):
    OA, OB, m, d1, d2 = EOS[eos]
    x = np.asarray(x) / np.sum(x)
    a, b = [], []
    for n in names:
        Tc, Pc, w = CRIT[n]
        al = 1 + m(w) * (1 - sqrt(T / Tc))
        a.append(OA * R * R * Tc * Tc / Pc * al * al)
        b.append(OB * R * Tc / Pc)
    sa, bi = np.sqrt(a), np.array(b)
    am, bm = np.dot(x, sa)**2, np.dot(x, bi)
    A, B = am * P / (R * T)**2, bm * P / (R * T)
    c2 = (d1 + d2 - 1) * B - 1
    c1 = A + d1 * d2 * B * B - (d1 + d2) * B * (B + 1)
    c0 = -(A * B + d1 * d2 * B * B * (B + 1))
    real = sorted(r.real for r in np.roots([1, c2, c1, c0])
                  if abs(r.imag) < 1e-10 * max(1, abs(r.real)) and r.real > B)
    Z = real[0] if kind == "liquid" else real[-1]
    for _ in range(3):
        f = ((Z + c2) * Z + c1) * Z + c0
        Z -= f / ((3 * Z + 2 * c2) * Z + c1)
    L = log((Z + d1 * B) / (Z + d2 * B)) / (d1 - d2)
    return (bi / bm * (Z - 1) - log(Z - B) - A / B * (2 * sa * np.dot(x, sa) / am - bi / bm) * L,
            B / Z)


def largest_sum(eos, names, z, T, P, kind):
    z = np.asarray(z, float)
    d = np.log(z) + lnphi(eos, names, T, P, z, "liquid")[0]
    best = (0.0, None)
    for j in range(len(names)):
        Y = np.full(len(names), 1e-3)
        Y[j] = 1.0
        for _ in range(20000):
            Yn = np.exp(d - lnphi(eos, names, T, P, Y / Y.sum(), kind)[0])
            done = np.max(np.abs(np.log(Yn / Y))) < 1e-13
            Y = Yn
            if done:
                break
        W = Y / Y.sum()
        if kind == "liquid" and lnphi(eos, names, T, P, W, kind)[1] < BETAC[eos]:
            continue  # the only root is no liquid
        if np.max(np.abs(np.log(W / z))) > 1e-5 and Y.sum() > best[0]:
            best = (Y.sum(), W)
    return best


ROWS = [
    # eos, components, liquid z, T (K), P (Pa)
    ("PR", ("H2O", "Chemical1"), (0.5, 0.5), 300.0, 101325.0),
    ("SRK", ("H2O", "Chemical1"), (0.5, 0.5), 300.0, 101325.0),
    ("PR", ("H2O", "Chemical1"), (0.2, 0.8), 300.0, 101325.0),
    ("PR", ("H2O", "Chemical1"), (0.02, 0.98), 300.0, 101325.0),
    ("PR", ("H2O", "Chemical2"), (0.4, 0.6), 200.0, 101325.0),
    ("SRK", ("H2O", "Chemical2"), (0.05, 0.95), 200.0, 101325.0),
    ("PR", ("Chemical1", "Chemical2"), (0.4, 0.6), 200.0, 101325.0),
    ("PR", ("Chemical1", "Chemical2"), (0.4, 0.6), 170.0, 101325.0),
    ("PR", ("H2O", "Chemical1", "Chemical2"), (0.3, 0.4, 0.3), 250.0, 101325.0),
    ("PR", ("H2O", "H2"), (0.99, 0.01), 300.0, 101325.0),
]

def smallest_boiling_sum(eos, names, z, P, low, high):
    """The smallest largest-vapour-trial sum Y of liquid z over T from low to
    high (steps of 2 %), where z has a liquid root: above 1, z has no bubble
    point at P in that range."""
    smallest, T = float("inf"), low
    while T < high:
        if lnphi(eos, names, T, P, z, "liquid")[1] >= BETAC[eos]:
            smallest = min(smallest, largest_sum(eos, names, z, T, P, "vapor")[0])
        T *= 1.02
    return smallest


if __name__ == "__main__":
    # Water with a little hydrogen at 1 atm, from half H2's critical
    # temperature to water's: the smallest sum Y stays far above 1.
    for xh in (1e-5, 0.01, 0.1):
        print("    // PR H2O/H2 %g: smallest vapour sum Y %.4g from 16.595 to 647.13 K" %
              (xh, smallest_boiling_sum("PR", ("H2O", "H2"), (1 - xh, xh), 101325.0, 16.595,
                                        647.13)))
    for eos, names, z, T, P in ROWS:
        sl, wl = largest_sum(eos, names, z, T, P, "liquid")
        sv, wv = largest_sum(eos, names, z, T, P, "vapor")
        fmt = lambda w: "{}" if w is None else "{" + ", ".join("%.10g" % e for e in w) + "}"
        print('    {"%s", {%s}, {%s}, %g, %g, %.10g, %s, %.10g},' %
              (eos, ", ".join('"%s"' % n for n in names), ", ".join("%g" % e for e in z), T, P,
               sl, fmt(wl), sv))
