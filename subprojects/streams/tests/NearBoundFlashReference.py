#!/usr/bin/env python3
"""Reference states of CubicFlashTest.cpp's PhAHairFromEitherBound: Chemical1
with traces of water or hydrogen, PH at the enthalpy of a vapour fraction a
hair from 0 or 1 of the pure component at its boiling point. The set points
are the pure liquid's and vapour's enthalpies there (CubicFlashReference.py's
enthalpy() of each root, whose ln phi agree to 3e-15; for the ideal row
ColumnReference.py's hl and hv at K = 1); the temperature is the one where
the enthalpy of the reference flash of the trace mixture meets the set point
(brentq on T).
Run: /usr/bin/python3 NearBoundFlashReference.py
"""
import contextlib
import io
import warnings

import numpy as np
from scipy.optimize import brentq

import CubicFlashReference as R

with contextlib.redirect_stdout(io.StringIO()):  # it prints its own rows
    import IdealFlashReference as I

warnings.filterwarnings("ignore")

# eos, boiling point (K), P (Pa), pure liquid and vapour enthalpies (J/kmol)
SATURATED = [("SRK", 297.0504025965039, 101325.0, -303390777.75839335, -273486940.940502),
             ("PR", 296.69822648481085, 101325.0, -302892169.7252902, -273497373.93114036),
             ("PR", 342.46335552326036, 5e5, -298927362.7976821, -272655724.6196533),
             ("ideal", 292.7764449953587, 101325.0, -298762390.6925828, -273456563.88361883)]


def enthalpy(eos, z, T, P):
    if eos == "ideal":
        return I.flash(z, T)[3]
    a, x, y = R.pt_flash(eos, np.array(z), T, P)
    return R.enthalpy(eos, a, x, y, T, P)


if __name__ == "__main__":
    for i, (eos, Tb, P, hl, hv) in enumerate(SATURATED):
        for f in (1e-9, 1e-6, 1 - 1e-6, 1 - 1e-9):
            for water, hydrogen in ((1e-12, 0.0), (1e-9, 0.0), (0.0, 1e-9)):
                z = (water, hydrogen, 1.0 - water - hydrogen)
                H = hl + f * (hv - hl)
                T = brentq(lambda t: enthalpy(eos, z, t, P) - H, Tb - 0.01, Tb + 0.01,
                           xtol=1e-13, rtol=1e-15)
                print("    {%d, %r, %r, %r, %r}," % (i, f, water, hydrogen, T))
