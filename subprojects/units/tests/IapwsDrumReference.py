#!/usr/bin/python3
"""Outlets of the IAPWS-95 water drums of FlashDrumTest.cpp (IapwsDrum), from
python3-iapws (IAPWS95, Debian's package), independently of the kernel.

1 kmol/s of water (18.015268 kg/kmol) enters at (Tin, Pin); the outlet is at
P (options P.) or Pin - deltaP (options D.) with T, the vapour fraction alfa
or the duty (inlet minus outlet enthalpy flow, W) set. Printed per case: T
(K), alfa, the liquid's and the vapour's mass densities (kg/m3; nan for an
absent phase) and the duty (W)."""
from iapws import IAPWS95

M = 18.015268
cases = [  # option, Tin, Pin, P, deltaP, T, alfa, duty
    ("PA", 410.0, 5e3, 2e4, 0.0, 0.0, 0.05, 0.0),
    ("PA", 373.0, 2e5, 5e3, 0.0, 0.0, 0.3, 0.0),
    ("PH", 360.0, 1e5, 2e4, 0.0, 0.0, 0.0, 0.0),
    ("DH", 330.0, 2e4, 0.0, 5e3, 0.0, 0.0, 0.0),
    ("DH", 300.0, 1e4, 0.0, 0.0, 0.0, 0.0, -2e7),
    ("PT", 344.682, 14913.9, 247624.0, 0.0, 319.559, 0.0, 0.0),
    ("PT", 417.003, 369708.0, 6475.01, 0.0, 330.061, 0.0, 0.0),
]
for option, Tin, Pin, P, dP, T, alfa, duty in cases:
    inlet = IAPWS95(T=Tin, P=Pin / 1e6)
    P = P if option[0] == "P" else Pin - dP
    if option[1] == "A":
        out = IAPWS95(P=P / 1e6, x=alfa)
    elif option[1] == "T":
        out = IAPWS95(P=P / 1e6, T=T)
    else:
        out = IAPWS95(P=P / 1e6, h=inlet.h - duty / M / 1000.0)
    # A single phase's density is out.rho; the absent phase's prints as nan.
    nan = float("nan")
    rhoL = out.Liquid.rho if 0 < out.x < 1 else out.rho if out.x == 0 else nan
    rhoV = out.Gas.rho if 0 < out.x < 1 else out.rho if out.x == 1 else nan
    print(option, Tin, Pin, "T %.9f alfa %.10f rhoL %.9f rhoV %.9g duty %.6f" %
          (out.T, out.x, rhoL, rhoV, M * (inlet.h - out.h) * 1000.0))
