#!/usr/bin/env python3
"""Reference rows of CubicFlashTest.cpp's three-component Soave-Redlich-Kwong
flashes of water, Chemical1 and Chemical2 at 1 atm, independent of the C++
code; the cubic and the liquid stability test are LiquidStabilityReference.py's.

Flash: a vapour trial from Wilson K-values run to its stationary point,
then successive substitution on ln K (Rachford-Rice by brentq) to changes
below 1e-14. The liquid of that split is tested against second liquids
(trials near each pure component); when one lowers its Gibbs energy the
split is solved again from K = y / W of that trial, and the split of lower
G / RT = (1 - alfa) sum x (ln x + ln phiL) + alfa sum y (ln y + ln phiV) is
the answer. Printed per row: alfa, x, y, G / RT, the largest sum Y of a
second-liquid trial of the answer's liquid with its composition, and the
smallest tangent-plane distance of that liquid over 200 random liquid
compositions (negative: it would still split, three phases).
Run: /usr/bin/python3 CubicFlashStabilityReference.py
"""
import numpy as np
from scipy.optimize import brentq

from LiquidStabilityReference import CRIT, largest_sum, lnphi

NAMES = ("H2O", "Chemical1", "Chemical2")
P = 101325.0


def rachford_rice(z, K):
    f = lambda a: np.sum(z * (K - 1) / (1 + a * (K - 1)))
    lo, hi = 1 / (1 - K.max()), 1 / (1 - K.min())
    w = hi - lo
    return brentq(f, lo + 1e-14 * w, hi - 1e-14 * w, xtol=1e-16, rtol=1e-15)


def substitution(eos, z, T, K):
    for _ in range(20000):
        a = rachford_rice(z, K)
        x = z / (1 + a * (K - 1))
        Kn = np.exp(lnphi(eos, NAMES, T, P, x, "liquid")[0] -
                    lnphi(eos, NAMES, T, P, K * x, "vapor")[0])
        done = np.max(np.abs(np.log(Kn / K))) < 1e-14
        K = Kn
        if done:
            break
    a = rachford_rice(z, K)
    x = z / (1 + a * (K - 1))
    return a, x / x.sum(), K * x / np.sum(K * x)


def g(eos, w, T, kind):
    return float(np.sum(w * (np.log(w) + lnphi(eos, NAMES, T, P, w, kind)[0])))


def smallest_distance(eos, x, T, n=200):
    rng = np.random.default_rng(1)
    d = np.log(x) + lnphi(eos, NAMES, T, P, x, "liquid")[0]
    return min(float(np.sum(w * (np.log(w) + lnphi(eos, NAMES, T, P, w, "liquid")[0] - d)))
               for w in rng.dirichlet(np.ones(3), n))


def flash(eos, z, T):
    z = np.where(np.asarray(z) > 0, z, 1e-30)  # an absent component as a trace
    d = np.log(z) + lnphi(eos, NAMES, T, P, z, "liquid")[0]
    K = np.array([CRIT[n][1] / P * np.exp(5.373 * (1 + CRIT[n][2]) * (1 - CRIT[n][0] / T))
                  for n in NAMES])
    Y = z * K
    for _ in range(5000):
        Y = np.exp(d - lnphi(eos, NAMES, T, P, Y / Y.sum(), "vapor")[0])
    splits = [substitution(eos, z, T, Y / Y.sum() / z)]
    s, W = largest_sum(eos, NAMES, splits[0][1], T, P, "liquid")
    if s > 1 + 1e-6:
        splits.append(substitution(eos, z, T, splits[0][2] / W))
    G = lambda r: (1 - r[0]) * g(eos, r[1], T, "liquid") + r[0] * g(eos, r[2], T, "vapor")
    return min(splits, key=G), [G(r) for r in splits]


ROWS = [("SRK", (0.02, 0.59, 0.39), 277.4407), ("SRK", (0.0, 0.63, 0.37), 260.0),
        ("SRK", (0.43, 0.28, 0.29), 322.3398), ("SRK", (0.18, 0.3, 0.52), 263.3355)]

if __name__ == "__main__":
    for eos, z, T in ROWS:
        (a, x, y), gs = flash(eos, z, T)
        s, W = largest_sum(eos, NAMES, x, T, P, "liquid")
        f = lambda v: ", ".join("%.15g" % (e if e > 1e-20 else 0) for e in v)
        print('    {{%s}, %.7g, %.15g, {%s}, {%s}},  // G/RT of the splits found %s; second liquid sum Y'
              ' %.6g W %s; smallest distance %.4g' % (f(z), T, a, f(x), f(y),
                                                      " ".join("%.10f" % e for e in gs), s, W,
                                                      smallest_distance(eos, x, T)))
