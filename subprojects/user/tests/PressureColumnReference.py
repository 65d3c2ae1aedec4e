# Reference values of a column under pressure (HydrogenColumnTest.cpp): the
# stage-by-stage solution of ColumnReference.py, with its models, but each
# stage at its own pressure: the condenser at P1, stage j (from the top) at
# P1 + dPc + j dPcol / (N - 1), the reboiler at the last stage's pressure
# and the feed flashed at the pressure of stage f. Only K depends on the
# pressure (ideal K = psat / P, Henry's law over P for H2): the equations
# are ColumnReference.column's with those pressures. Started from a linear
# temperature profile and constant molar flows, solved with scipy's hybr
# (Levenberg-Marquardt where it stalls) to residuals of about 1e-12.
# Run: /usr/bin/python3 PressureColumnReference.py
from math import log

import numpy as np

import ColumnReference as reference


def column(comps, z, TF, N, f, RR, BR, P1, dPc, dPcol, x0, F=0.01, T0=(200.0, 327.0, 59.0)):
    Ps = [P1 + dPc + j * dPcol / (N - 1) for j in range(N)]
    alfa = reference.feed_flash(comps, np.array(z), TF, Ps[f])[0]
    # x0: the liquid fractions of the enriching stages, the stripping
    # stages and the reboiler; T0: the start's temperatures of the top
    # stage and of the bottom stage and reboiler (linear between them) and
    # of the condenser.
    D = F * (1 + RR - alfa) / (RR + BR + 1)
    Vs = BR * (F - D)
    Ve, Ls = Vs + alfa * F, Vs + F - D
    top, bottom, condenser = T0
    u0 = []
    for j in range(N):
        u0 += list(x0[0] if j < f else x0[1]) + [log(top + (bottom - top) * j / (N - 1)),
                                                 Ve if j < f else Vs, Ve - D if j < f else Ls]
    u0 = np.array(u0 + list(x0[2]) + [log(bottom), log(condenser)])
    return reference.column(comps, z, TF, N, f, RR, BR, F, u0, (Ps, P1))


def report(r, limit):
    assert r["res"] < limit, r["res"]
    print("D %.15g, distillate H2 %.15g, condenser %.6f K, reboiler %.6f K, residual %.1e" %
          (r["D"], r["xD"][0], r["Tc"], r["TR"], r["res"]))


if __name__ == "__main__":
    # column_sweep.py --draw hydrogen --seed 2 --only 18
    r = column(("H2", "Chemical1", "Chemical2"), (0.0279, 0.2572, 0.7149), 222.130126953125,
               12, 7, 2.7, 4.9, 298500.0, 5800.0, 300.0,
               ((0.001, 0.2, 0.799), (1e-6, 0.6, 0.399999), (1e-8, 0.999, 0.001)))
    report(r, 1e-12)
    # column_sweep.py --draw hydrogen --seed 1 --only 8, its start from 320 K
    # at the top to 364 K at the bottom, the condenser at 55 K.
    r = column(("H2", "H2O", "Chemical1"), (0.0139, 0.5287, 0.4574), 364.89990234375,
               15, 6, 4.2, 4.7, 242600.0, 14700.0, 32400.0,
               ((0.001, 0.05, 0.949), (1e-6, 0.6, 0.399999), (1e-8, 0.7, 0.3)),
               T0=(320.0, 364.0, 55.0))
    report(r, 2e-12)
