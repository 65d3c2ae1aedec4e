# Reference values of a column under pressure (HydrogenColumnTest.cpp): the
# stage-by-stage solution of ColumnReference.py, with its models, but each
# stage at its own pressure: the condenser at P1, stage j (from the top) at
# P1 + dPc + j dPcol / (N - 1), the reboiler at the last stage's pressure
# and the feed flashed at the pressure of stage f. Only K depends on the
# pressure (ideal K = psat / P, Henry's law over P for H2). Started from a
# linear temperature profile and constant molar flows, solved with scipy's
# hybr (Levenberg-Marquardt where it stalls) to residuals below 1e-12.
# Run: /usr/bin/python3 PressureColumnReference.py
from math import exp, log

import numpy as np
from scipy.optimize import brentq, root

import ColumnReference as reference


def K(c, T, p):
    return reference.K(c, T) * reference.P / p


def column(comps, z, TF, N, f, RR, BR, P1, dPc, dPcol, x0, F=0.01):
    nc = len(comps)
    z = np.array(z)
    Ps = [P1 + dPc + j * dPcol / (N - 1) for j in range(N)]
    k = np.array([K(c, TF, Ps[f]) for c in comps])
    alfa = brentq(lambda a: np.sum(z * (k - 1) / (1 + a * (k - 1))), 0, 1, xtol=1e-16,
                  rtol=1e-15)
    xF = z / (1 + alfa * (k - 1))
    yF = k * xF
    FV, FL = alfa * F, (1 - alfa) * F
    a = BR / (1 + BR)
    hL, hV = reference.hL, reference.hV

    def unpack(u):
        s = u[:N * (nc + 3)].reshape(N, nc + 3)
        return (s[:, :nc], np.exp(s[:, nc]), s[:, nc + 1], s[:, nc + 2],
                u[N * (nc + 3):N * (nc + 3) + nc], exp(u[-2]), exp(u[-1]))

    def residuals(u):
        x, T, V, L, xB, TR, Tc = unpack(u)
        y = np.array([[K(c, t, Ps[j]) for c in comps] for j, t in enumerate(T)]) * x
        yB = np.array([K(c, TR, Ps[-1]) for c in comps]) * xB
        L0 = RR / (1 + RR) * V[0]
        VR = a * L[-1]
        r = []
        for j in range(N):
            Lin, xin, Tin = (L0, y[0], Tc) if j == 0 else (L[j - 1], x[j - 1], T[j - 1])
            Vin, yin, Tv = (VR, yB, TR) if j == N - 1 else (V[j + 1], y[j + 1], T[j + 1])
            fl = FL if j == f else 0.0
            fv = FV if j == f - 1 else 0.0
            r.extend((Lin * xin + Vin * yin + fl * xF + fv * yF - L[j] * x[j] - V[j] * y[j]) / F)
            r.append(np.sum(y[j]) - 1)
            r.append(np.sum(x[j]) - 1)
            r.append((Lin * hL(comps, xin, Tin) + Vin * hV(comps, yin, Tv) +
                      fl * hL(comps, xF, TF) + fv * hV(comps, yF, TF) -
                      L[j] * hL(comps, x[j], T[j]) - V[j] * hV(comps, y[j], T[j])) / F / 1e7)
        r.extend((L[-1] * x[-1] - VR * yB - (1 - a) * L[-1] * xB) / F)
        r.append(np.sum(yB) - np.sum(xB))
        r.append(sum(K(c, Tc, P1) * xi for c, xi in zip(comps, y[0])) - 1)
        return np.array(r)

    # x0: the liquid fractions of the enriching stages, the stripping
    # stages and the reboiler; temperatures from 200 K at the top to 327 K
    # at the bottom, the condenser at 59 K.
    D = F * (1 + RR - alfa) / (RR + BR + 1)
    Vs = BR * (F - D)
    Ve, Ls = Vs + FV, Vs + F - D
    u0 = []
    for j in range(N):
        u0 += list(x0[0] if j < f else x0[1]) + [log(200.0 + 127.0 * j / (N - 1)),
                                                 Ve if j < f else Vs, Ve - D if j < f else Ls]
    u0 = np.array(u0 + list(x0[2]) + [log(327.0), log(59.0)])
    sol = root(residuals, u0, method="hybr", options=dict(xtol=1e-14, maxfev=200000))
    if np.max(np.abs(residuals(sol.x))) > 1e-12:
        sol = root(residuals, sol.x, method="lm",
                   options=dict(xtol=1e-15, ftol=1e-15, maxiter=200000))
    x, T, V, L, xB, TR, Tc = unpack(sol.x)
    xD = np.array([K(c, T[0], Ps[0]) for c in comps]) * x[0]
    return dict(res=np.max(np.abs(residuals(sol.x))), D=V[0] / (1 + RR), xD=xD, Tc=Tc, TR=TR)


if __name__ == "__main__":
    # column_sweep.py --draw hydrogen --seed 2 --only 18
    r = column(("H2", "Chemical1", "Chemical2"), (0.0279, 0.2572, 0.7149), 222.130126953125,
               12, 7, 2.7, 4.9, 298500.0, 5800.0, 300.0,
               ((0.001, 0.2, 0.799), (1e-6, 0.6, 0.399999), (1e-8, 0.999, 0.001)))
    assert r["res"] < 1e-12, r["res"]
    print("D %.15g, distillate H2 %.15g, condenser %.6f K, reboiler %.6f K, residual %.1e" %
          (r["D"], r["xD"][0], r["Tc"], r["TR"], r["res"]))
