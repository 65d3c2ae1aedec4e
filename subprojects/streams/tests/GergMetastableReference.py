#!/usr/bin/env python3
"""One-phase GERG-2004 states against a vapour-liquid split, independently of
the kernel. A GERG-2004 phase holds the states of its Soave-Redlich-Kwong
engine (the GERG-2004 equation is evaluated alongside, feeding no property),
so its split is SRK's: the equations of CubicMetastableReference.py with the
critical constants and acentric factors of the 18 GERG-2004 fluids of the
tests (useGergFluids in StreamIapwsGergTest.cpp). Components absent from a
state take no part. Run: /usr/bin/python3 GergMetastableReference.py"""
from mpmath import mp, mpf

from CubicMetastableReference import psat, stability

# (Tc K, Pc Pa, omega) in the equation's order: methane, nitrogen, carbon
# dioxide, ethane, propane, n-butane, isobutane, n-pentane, isopentane,
# n-hexane, n-heptane, n-octane, hydrogen, oxygen, carbon monoxide, water,
# helium, argon.
FLUIDS = [(190.564, 4.5992e6, 0.01142), (126.192, 3.3958e6, 0.0372),
          (304.1282, 7.3773e6, 0.22394), (305.322, 4.8722e6, 0.0995),
          (369.825, 4.2512e6, 0.1521), (425.125, 3.796e6, 0.201),
          (407.817, 3.629e6, 0.184), (469.7, 3.37e6, 0.251), (460.35, 3.378e6, 0.2274),
          (507.82, 3.034e6, 0.299), (540.13, 2.736e6, 0.349), (569.32, 2.497e6, 0.393),
          (33.19, 1.2964e6, -0.219), (154.595, 5.043e6, 0.0222), (132.8, 3.494e6, 0.0497),
          (647.096, 22.064e6, 0.3443), (5.1953, 0.2276e6, -0.382), (150.687, 4.863e6, -0.00219)]


def split(fractions, T, P, vapour):
    """sum Y of the split test of {fluid index: fraction} held as a vapour or a liquid."""
    comps = [FLUIDS[i] for i in sorted(fractions)]
    z = [mpf(fractions[i]) for i in sorted(fractions)]
    return stability("SRK", comps, T, P, z, vapour)


if __name__ == "__main__":
    mp.dps = 25
    print("n-butane Psat(300 K)", mp.nstr(psat("SRK", FLUIDS[5], 300, 2.5e5), 12))
    rows = [({5: 1}, 300, 10e5, True), ({5: 1}, 300, 2.6e5, True), ({5: 1}, 300, 2.5e5, True),
            ({5: 1}, 300, 2.5e5, False), ({5: 1}, 300, 2.6e5, False),
            ({0: 0.7, 5: 0.3}, 300, 20e5, True), ({0: 0.7, 5: 0.3}, 300, 10e5, True),
            ({0: 0.2, 5: 0.8}, 300, 30e5, False), ({0: 0.2, 5: 0.8}, 300, 100e5, False),
            ({0: 0.9, 9: 0.1}, 300, 20e5, True), ({0: 0.9, 9: 0.1}, 300, 2e5, True)]
    for fractions, T, P, vapour in rows:
        print(fractions, T, P, "vapour" if vapour else "liquid",
              "sumY", mp.nstr(split(fractions, T, P, vapour), 12))
