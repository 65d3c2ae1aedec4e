# Reference values of the ideal rows of CubicFlashTest.cpp: the ideal
# vapour-liquid flash (K = psat / P, Henry's law for hydrogen; ideal
# mixtures of the components' vapour and liquid enthalpies) with the kernel
# components' own correlations as ColumnReference.py writes them out,
# independent of the C++ code. The split is the Rachford-Rice root in
# [0, 1] (brentq), a one-phase state at the bound it passes.
# Run: /usr/bin/python3 IdealFlashReference.py
import os
import sys

import numpy as np
from scipy.optimize import brentq

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "user",
                                "tests"))
from ColumnReference import K, hl, hv  # noqa: E402

P = 101325.0
NAMES = ["H2O", "H2", "Chemical1"]


def flash(z, T):
    z = np.array(z)
    k = np.array([K(c, T) if zi > 0 else 1.0 for c, zi in zip(NAMES, z)])
    rr = lambda a: np.sum(z * (k - 1) / (1 + a * (k - 1)))
    if rr(0.0) <= 0:
        a = 0.0
    elif rr(1.0) >= 0:
        a = 1.0
    else:
        a = brentq(rr, 0.0, 1.0, xtol=1e-16, rtol=1e-15)
    x = z / (1 + a * (k - 1))
    y = k * x
    if a == 1.0:
        x = y / k / np.sum(y / k)  # the incipient liquid
    hL = sum(xi * hl(c, T) for c, xi in zip(NAMES, x) if xi > 0)
    hV = sum(yi * hv(c, T) for c, yi in zip(NAMES, y) if yi > 0)
    H = (1 - a) * hL + a * hV if 0 < a < 1 else (hL if a == 0 else hV)
    return a, x, y, H


for z, T in [((0.0, 1e-5, 0.99999), 269.6981), ((0.0, 1e-5, 0.99999), 285.0),
             ((0.0, 1e-5, 0.99999), 300.0)]:
    a, x, y, H = flash(z, T)
    f = lambda v: "{" + ", ".join(repr(float(e)) for e in v) + "}"
    print('{"ideal", %s, %r, %r, %r, %s, %s, %r},' % (f(z), T, P, float(a), f(x), f(y), float(H)))


# PH of the stage of a 40-stage Chemical1/hydrogen column whose drum Newton
# stalled (CubicFlashTest.cpp, IdealFlashNewton): the temperature where the
# enthalpy of the equilibrium at T meets the set point (brentq on T).
def ph(z, H, lo=200.0, hi=400.0):
    T = brentq(lambda t: flash(z, t)[3] - H, lo, hi, xtol=1e-13, rtol=1e-15)
    return T, flash(z, T)[0]


z, H = (0.0, 0.069487508642032431, 0.93051249135796765), -266720125.99040303
print("PH", repr(H), "T = %r, alfa = %r" % tuple(float(v) for v in ph(z, H)))
