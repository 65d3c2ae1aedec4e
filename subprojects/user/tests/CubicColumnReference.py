# Reference values of the cubic columns (CubicColumnTest.cpp): the same
# stage-by-stage (MESH) column as ColumnReference.py, with both phases of
# the column described by one cubic equation of state, independently of the
# C++ code:
#   - K_i = phiL_i / phiV_i from Soave-Redlich-Kwong or Peng-Robinson with
#     the kernel's critical constants (CubicVolumesReference.py's engines:
#     R = 8314.4 J/(kmol K), one-fluid rules with the geometric mean, the
#     liquid on the smallest root above b, the vapour on the largest);
#   - h = the ideal-gas routes of ColumnReference.py plus the cubic's
#     residual enthalpy RT(Z - 1) + (a - T da/dT) / ((d1 - d2) b)
#     ln((v + d2 b) / (v + d1 b)), for the liquid and the vapour alike.
# The unknowns of each stage are x, y, ln T, V and L; the equations are the
# component balances, ln y_i + ln phiV_i = ln x_i + ln phiL_i, the sums of
# x and y and the enthalpy balance. The condenser is the bubble point of the
# top vapour (total condensation, reflux = RR distillate), the reboiler a
# partial flash boiling up BR times the bottoms. Solved with scipy's hybr
# from the ideal column of ColumnReference.py (Levenberg-Marquardt where hybr
# stalls); residuals below 1e-12.
# Run: /usr/bin/python3 CubicColumnReference.py
from math import log, sqrt
import numpy as np
from scipy.optimize import brentq, root

import ColumnReference as ideal

R = 8314.4
P = 101325.0
CRIT = {  # Tc (K), Pc (Pa), omega
    "H2O": (647.13, 2.2055e7, 0.344861),
    "Chemical1": (461.15, 6480000.0, 0.382283),
    "Chemical2": (324.65, 8310000.0, 0.131544),
}
ENGINES = {
    "KwongRedlichSoave": (0.42747, 0.08664, lambda w: 0.48 + 1.574 * w - 0.176 * w**2, 1.0, 0.0),
    "PengRobinson": (0.4572355289, 0.0777960739,
                     lambda w: 0.37464 + 1.54226 * w - 0.26992 * w**2, 1 + sqrt(2), 1 - sqrt(2)),
}


def pure(engine, c, T):
    """a, T da/dT and b of one component."""
    OA, OB, m, _, _ = ENGINES[engine]
    Tc, Pc, w = CRIT[c]
    k = m(w)
    s = 1 + k * (1 - sqrt(T / Tc))
    ac = OA * R * R * Tc * Tc / Pc
    return ac * s * s, -ac * s * k * sqrt(T / Tc), OB * R * Tc / Pc


def phase(engine, comps, x, T, liquid):
    """ln phi of each component and the residual molar enthalpy."""
    _, _, _, d1, d2 = ENGINES[engine]
    p = [pure(engine, c, T) for c in comps]
    sa = sum(xi * sqrt(ai) for xi, (ai, _, _) in zip(x, p))
    a = sa * sa
    # T da/dT of the mixture: sum_ij x_i x_j (T a'_i / (2 a_i) + T a'_j / (2 a_j)) sqrt(a_i a_j)
    Tda = sa * sum(xi * Tdai / sqrt(ai) for xi, (ai, Tdai, _) in zip(x, p))
    b = sum(xi * bi for xi, (_, _, bi) in zip(x, p))
    A, B = a * P / (R * T)**2, b * P / (R * T)
    # Z^3 + c2 Z^2 + c1 Z + c0 = 0
    s, q = d1 + d2, d1 * d2
    c2 = B * (s - 1) - 1
    c1 = A + q * B * B - s * B * (B + 1)
    c0 = -(A * B + q * B * B * (B + 1))
    roots = sorted(r.real for r in np.roots([1, c2, c1, c0]) if abs(r.imag) < 1e-10 and r.real > B)
    Z = roots[0] if liquid else roots[-1]
    for _ in range(3):  # polish the root
        f = ((Z + c2) * Z + c1) * Z + c0
        Z -= f / ((3 * Z + 2 * c2) * Z + c1)
    L = log((Z + d1 * B) / (Z + d2 * B)) / (d1 - d2)
    lnphi = [bi / b * (Z - 1) - log(Z - B) - A / B * (2 * sqrt(ai / a) - bi / b) * L
             for (ai, _, bi) in p]
    hres = R * T * (Z - 1) - (a - Tda) / b * L
    return np.array(lnphi), hres


def hV(engine, comps, y, T):
    return sum(yi * ideal.hv(c, T) for c, yi in zip(comps, y)) + phase(engine, comps, y, T, False)[1]


def hL(engine, comps, x, T):
    return sum(xi * ideal.hv(c, T) for c, xi in zip(comps, x)) + phase(engine, comps, x, T, True)[1]


def column(engine, comps, z, TF, N, f, RR, BR, F=0.01):
    """A column with a subcooled feed (checked below): all of it enters stage f."""
    nc = len(comps)
    z = np.array(z)
    a = BR / (1 + BR)
    n = 2 * nc + 3

    def unpack(u):
        s = u[:N * n].reshape(N, n)
        r = u[N * n:]
        return (s[:, :nc], s[:, nc:2 * nc], np.exp(s[:, 2 * nc]), s[:, 2 * nc + 1],
                s[:, 2 * nc + 2], r[:nc], r[nc:2 * nc], exp_(r[2 * nc]), r[2 * nc + 1:3 * nc + 1],
                exp_(r[3 * nc + 1]))

    def equilibrium(x, y, T):
        return (np.log(np.abs(y)) + phase(engine, comps, y, T, False)[0] - np.log(np.abs(x)) -
                phase(engine, comps, x, T, True)[0])

    def residuals(u):
        x, y, T, V, L, xB, yB, TR, yc, Tc = unpack(u)
        L0 = RR / (1 + RR) * V[0]
        VR = a * L[-1]
        r = []
        for j in range(N):
            Lin, xin, hin = ((L0, y[0], hL(engine, comps, y[0], Tc)) if j == 0 else
                             (L[j - 1], x[j - 1], hL(engine, comps, x[j - 1], T[j - 1])))
            Vin, yin, hvin = ((VR, yB, hV(engine, comps, yB, TR)) if j == N - 1 else
                              (V[j + 1], y[j + 1], hV(engine, comps, y[j + 1], T[j + 1])))
            fl = F if j == f else 0.0
            r.extend((Lin * xin + Vin * yin + fl * z - L[j] * x[j] - V[j] * y[j]) / F)
            r.extend(equilibrium(x[j], y[j], T[j]))
            r.append(np.sum(y[j]) - 1)
            r.append(np.sum(x[j]) - 1)
            r.append((Lin * hin + Vin * hvin + fl * hL(engine, comps, z, TF) -
                      L[j] * hL(engine, comps, x[j], T[j]) -
                      V[j] * hV(engine, comps, y[j], T[j])) / F / 1e7)
        r.extend((L[-1] * x[-1] - VR * yB - (1 - a) * L[-1] * xB) / F)
        r.extend(equilibrium(xB, yB, TR))
        r.append(np.sum(yB) - 1)
        r.extend(equilibrium(y[0], yc, Tc))
        r.append(np.sum(yc) - 1)
        return np.array(r)

    # The feed is subcooled: its bubble point lies above TF.
    bubble = lambda T: np.sum(z * np.exp(phase(engine, comps, z, T, True)[0] -
                                         phase(engine, comps, z, T, False)[0])) - 1
    assert bubble(TF) < 0, "feed not subcooled"
    # Start: the ideal column of the same specifications.
    s = ideal.column(comps, z, TF, N, f, RR, BR)
    xi, Ti, Vi, Li, xBi, TRi, Tci = ideal_unpack(s["u"], N, nc)
    u0 = []
    for j in range(N):
        yj = np.array([ideal.K(c, Ti[j]) for c in comps]) * xi[j]
        u0 += list(xi[j]) + list(yj) + [log(Ti[j]), Vi[j], Li[j]]
    yBi = np.array([ideal.K(c, TRi) for c in comps]) * xBi
    yci = np.array([ideal.K(c, Tci) for c in comps]) * u0[nc:2 * nc]
    u0 = np.array(u0 + list(xBi) + list(yBi) + [log(TRi)] + list(yci) + [log(Tci)])
    sol = root(residuals, u0, method="hybr", options=dict(xtol=1e-14, maxfev=200000))
    if np.max(np.abs(residuals(sol.x))) > 1e-12:
        sol = root(residuals, sol.x, method="lm",
                   options=dict(xtol=1e-15, ftol=1e-15, maxiter=200000))
    x, y, T, V, L, xB, yB, TR, yc, Tc = unpack(sol.x)
    D, B = V[0] / (1 + RR), (1 - a) * L[-1]
    return dict(res=np.max(np.abs(residuals(sol.x))), D=D, B=B, xD=y[0], xB=xB, Tc=Tc, TR=TR)


def exp_(v):
    return float(np.exp(v))


def ideal_unpack(u, N, nc):
    s = u[:N * (nc + 3)].reshape(N, nc + 3)
    return (s[:, :nc], np.exp(s[:, nc]), s[:, nc + 1], s[:, nc + 2],
            u[N * (nc + 3):N * (nc + 3) + nc], exp_(u[-2]), exp_(u[-1]))


# engine, pair, fractions, feed temperature, stages, feed stage, RR, BR
CASES = [
    ("KwongRedlichSoave", ("H2O", "Chemical1"), (0.3, 0.7), 300.0, 4, 2, 2.0, 2.0),
    ("PengRobinson", ("Chemical1", "Chemical2"), (0.3, 0.7), 190.0, 10, 5, 1.0, 2.0),
]

if __name__ == "__main__":
    for engine, comps, z, TF, N, f, RR, BR in CASES:
        r = column(engine, comps, z, TF, N, f, RR, BR)
        assert r["res"] < 1e-12, r["res"]
        print("    // subcooled, residual %.1e" % r["res"])
        print('    {"Stream%sLiquidVapor", "%s", "%s", %g, %.10g, %d, %d, %g, %g, %.12g, %.12g, '
              '%.12g, %.12g, %.10f, %.10f},' %
              (engine, comps[0], comps[1], z[0], TF, N, f, RR, BR, r["D"], r["B"], r["xD"][0],
               r["xB"][0], r["Tc"], r["TR"]))
