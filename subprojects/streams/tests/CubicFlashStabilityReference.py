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
A vapour row tests the feed as a vapour instead: trials near each pure
component on the liquid root, ln Y = ln z + ln phiV(z) - ln phiL(Y / sum Y),
to changes below 1e-13; the largest sum Y of those away from the feed (0
where every trial returns to it) at most 1 leaves it one vapour.
Run: /usr/bin/python3 CubicFlashStabilityReference.py
"""
import numpy as np
from scipy.optimize import brentq

from LiquidStabilityReference import CRIT, largest_sum, lnphi

NAMES = ("H2O", "Chemical1", "Chemical2")


def rachford_rice(z, K):
    f = lambda a: np.sum(z * (K - 1) / (1 + a * (K - 1)))
    lo, hi = 1 / (1 - K.max()), 1 / (1 - K.min())
    w = hi - lo
    return brentq(f, lo + 1e-14 * w, hi - 1e-14 * w, xtol=1e-16, rtol=1e-15)


def substitution(eos, names, z, T, P, K):
    for _ in range(20000):
        a = rachford_rice(z, K)
        x = z / (1 + a * (K - 1))
        Kn = np.exp(lnphi(eos, names, T, P, x, "liquid")[0] -
                    lnphi(eos, names, T, P, K * x, "vapor")[0])
        done = np.max(np.abs(np.log(Kn / K))) < 1e-14
        K = Kn
        if done:
            break
    a = rachford_rice(z, K)
    x = z / (1 + a * (K - 1))
    return a, x / x.sum(), K * x / np.sum(K * x)


def g(eos, names, w, T, P, kind):
    return float(np.sum(w * (np.log(w) + lnphi(eos, names, T, P, w, kind)[0])))


def smallest_distance(eos, names, x, T, P, n=200):
    rng = np.random.default_rng(1)
    d = np.log(x) + lnphi(eos, names, T, P, x, "liquid")[0]
    return min(float(np.sum(w * (np.log(w) + lnphi(eos, names, T, P, w, "liquid")[0] - d)))
               for w in rng.dirichlet(np.ones(len(names)), n))


def flash(eos, names, z, T, P):
    z = np.where(np.asarray(z) > 0, z, 1e-30)  # an absent component as a trace
    d = np.log(z) + lnphi(eos, names, T, P, z, "liquid")[0]
    K = np.array([CRIT[n][1] / P * np.exp(5.373 * (1 + CRIT[n][2]) * (1 - CRIT[n][0] / T))
                  for n in names])
    Y = z * K
    for _ in range(5000):
        Y = np.exp(d - lnphi(eos, names, T, P, Y / Y.sum(), "vapor")[0])
    splits = [substitution(eos, names, z, T, P, Y / Y.sum() / z)]
    s, W = largest_sum(eos, names, splits[0][1], T, P, "liquid")
    if s > 1 + 1e-6:
        splits.append(substitution(eos, names, z, T, P, splits[0][2] / W))
    G = lambda r: ((1 - r[0]) * g(eos, names, r[1], T, P, "liquid") +
                   r[0] * g(eos, names, r[2], T, P, "vapor"))
    return min(splits, key=G), [G(r) for r in splits]


def vapour_sum(eos, names, z, T, P):
    """The largest sum Y of liquid trials of the feed z as a vapour, 0 where
    every trial returns to the feed."""
    z = np.asarray(z, float)
    d = np.log(z) + lnphi(eos, names, T, P, z, "vapor")[0]
    best = 0.0
    for j in range(len(names)):
        Y = np.full(len(names), 1e-3)
        Y[j] = 1.0
        for _ in range(20000):
            Yn = np.exp(d - lnphi(eos, names, T, P, Y / Y.sum(), "liquid")[0])
            done = np.max(np.abs(np.log(Yn / Y))) < 1e-13
            Y = Yn
            if done:
                break
        if np.max(np.abs(np.log(Y / Y.sum() / z))) > 1e-5:
            best = max(best, Y.sum())
    return best


ATM = 101325.0
FOUR = ("H2O", "H2", "Chemical1", "Chemical2")
ROWS = [("SRK", NAMES, (0.02, 0.59, 0.39), 277.4407, ATM),
        ("SRK", NAMES, (0.0, 0.63, 0.37), 260.0, ATM),
        ("SRK", NAMES, (0.43, 0.28, 0.29), 322.3398, ATM),
        ("SRK", NAMES, (0.18, 0.3, 0.52), 263.3355, ATM),
        ("SRK", FOUR, (0.3, 0.1, 0.3, 0.3), 250.0, 1e5),
        ("SRK", FOUR, (0.3, 0.1, 0.3, 0.3), 390.0, 50e5)]
VAPOUR_ROWS = [("SRK", ("Chemical1", "Chemical2"), (0.6, 0.4), 420.0, 0.5e5),
               ("SRK", ("H2O", "Chemical1"), (0.5, 0.5), 450.0, 1e5)]

if __name__ == "__main__":
    for eos, names, z, T, P in ROWS:
        (a, x, y), gs = flash(eos, names, z, T, P)
        s, W = largest_sum(eos, names, x, T, P, "liquid")
        f = lambda v: ", ".join("%.15g" % (e if e > 1e-20 else 0) for e in v)
        print('    {{%s}, %.7g, %.15g, {%s}, {%s}},  // G/RT of the splits found %s; second liquid sum Y'
              ' %.6g W %s; smallest distance %.4g' % (f(z), T, a, f(x), f(y),
                                                      " ".join("%.10f" % e for e in gs), s, W,
                                                      smallest_distance(eos, names, x, T, P)))
    for eos, names, z, T, P in VAPOUR_ROWS:
        print("    // %s %s %s at %g K and %g Pa as a vapour: largest liquid sum Y %.6g" %
              (eos, names, z, T, P, vapour_sum(eos, names, z, T, P)))
