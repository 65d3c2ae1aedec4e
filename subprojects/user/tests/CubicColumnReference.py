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
# x and y and the enthalpy balance. The feed is flashed at its temperature
# with the same cubic (successive substitution, Rachford-Rice): its liquid
# enters the first stripping stage, its vapour the enriching stage above. The
# condenser is the bubble point of the
# top vapour (total condensation, reflux = RR distillate), the reboiler a
# partial flash boiling up BR times the bottoms. Solved with scipy's hybr
# from the ideal column of ColumnReference.py, or from a row's coarse profile
# where the column has more than one solution (Levenberg-Marquardt where hybr
# stalls); residuals below 1e-12.
# Each row's liquids, from the condenser's down to the reboiler's, are then
# tested for a split into two liquids by the independent tangent-plane test
# of LiquidStabilityReference.py (streams' tests); the first that splits is
# printed with its second-liquid trial.
# Run: /usr/bin/python3 CubicColumnReference.py
import os
import sys
from math import log, sqrt
import numpy as np
from scipy.optimize import brentq, root

import ColumnReference as ideal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "streams", "tests"))
from LiquidStabilityReference import largest_sum  # noqa: E402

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


def feed_flash(engine, comps, z, T):
    """Vapour fraction and phase compositions of the feed at T and P: one
    phase at the feed composition outside its bubble and dew points, else
    successive substitution on the cubic's K with Rachford-Rice. The bubble
    point test takes K between the feed as liquid and its incipient vapour
    (sum K z <= 1: all liquid), the dew point test between the feed as
    vapour and its incipient liquid (sum z / K <= 1: all vapour); K of the
    feed's composition on both sides would take a feed just above its
    bubble point for a liquid."""
    lnK = lambda x, y: phase(engine, comps, x, T, True)[0] - phase(engine, comps, y, T, False)[0]

    def incipient(vapour):
        k = np.exp(lnK(z, z))
        for _ in range(500):
            w = z * k if vapour else z / k
            w = w / np.sum(w)
            k_new = np.exp(lnK(z, w) if vapour else lnK(w, z))
            if np.max(np.abs(k_new / k - 1)) < 1e-15:
                break
            k = k_new
        return k_new

    k = incipient(True)
    if np.sum(z * k) <= 1:
        return 0.0, z, k * z
    kd = incipient(False)
    if np.sum(z / kd) <= 1:
        return 1.0, z / kd, z
    for _ in range(500):
        rr = lambda a: np.sum(z * (k - 1) / (1 + a * (k - 1)))
        a = brentq(rr, 0, 1, xtol=1e-16, rtol=1e-15)
        x = z / (1 + a * (k - 1))
        x, y = x / np.sum(x), k * x / np.sum(k * x)
        k_new = np.exp(lnK(x, y))
        if np.max(np.abs(k_new / k - 1)) < 1e-15:
            break
        k = k_new
    return a, x, y


def column(engine, comps, z, TF, N, f, RR, BR, F=0.01, start=None):
    """A column whose feed is flashed at its own temperature: its liquid
    enters stage f, its vapour stage f - 1. start, where given, is a coarse
    profile of a binary (temperatures, vapour and liquid flows of the stages
    from the top) to start from instead of the ideal column: a column
    may have more than one solution. The reboiler's temperature closes the
    profile."""
    nc = len(comps)
    z = np.array(z)
    alfa, xF, yF = feed_flash(engine, comps, z, TF)
    FV, FL = alfa * F, (1 - alfa) * F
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
            fl = FL if j == f else 0.0
            fv = FV if j == f - 1 else 0.0
            r.extend((Lin * xin + Vin * yin + fl * xF + fv * yF - L[j] * x[j] - V[j] * y[j]) / F)
            r.extend(equilibrium(x[j], y[j], T[j]))
            r.append(np.sum(y[j]) - 1)
            r.append(np.sum(x[j]) - 1)
            r.append((Lin * hin + Vin * hvin + (fl * hL(engine, comps, xF, TF) if fl else 0) +
                      (fv * hV(engine, comps, yF, TF) if fv else 0) -
                      L[j] * hL(engine, comps, x[j], T[j]) -
                      V[j] * hV(engine, comps, y[j], T[j])) / F / 1e7)
        r.extend((L[-1] * x[-1] - VR * yB - (1 - a) * L[-1] * xB) / F)
        r.extend(equilibrium(xB, yB, TR))
        r.append(np.sum(yB) - 1)
        r.extend(equilibrium(y[0], yc, Tc))
        r.append(np.sum(yc) - 1)
        return np.array(r)

    if start is None:
        # Start: the ideal column of the same specifications, its feed at the
        # ideal model's dew point where that model has it superheated.
        s = ideal.column(comps, z, min(TF, ideal_dew(comps, z) - 0.01), N, f, RR, BR)
        xi, Ti, Vi, Li, xBi, TRi, Tci = ideal_unpack(s["u"], N, nc)
        u0 = []
        for j in range(N):
            yj = np.array([ideal.K(c, Ti[j]) for c in comps]) * xi[j]
            u0 += list(xi[j]) + list(yj) + [log(Ti[j]), Vi[j], Li[j]]
        yBi = np.array([ideal.K(c, TRi) for c in comps]) * xBi
        yci = np.array([ideal.K(c, Tci) for c in comps]) * u0[nc:2 * nc]
        u0 = np.array(u0 + list(xBi) + list(yBi) + [log(TRi)] + list(yci) + [log(Tci)])
    else:
        # A binary's stages at their bubble points at the given temperatures.
        Ts, Vs, Ls, TRs = start
        u0 = []
        for j in range(N):
            x, y = binary_bubble(engine, comps, Ts[j])
            u0 += list(x) + list(y) + [log(Ts[j]), Vs[j], Ls[j]]
        xBi, yBi = binary_bubble(engine, comps, TRs)
        # The condenser's vapour: the top vapour's first component reduced.
        yc = np.array(u0[nc:2 * nc]) * [1e-3, 1]
        u0 = np.array(u0 + list(xBi) + list(yBi) + [log(TRs)] + list(yc / np.sum(yc)) +
                      [log(Ts[0])])
    sol = root(residuals, u0, method="hybr", options=dict(xtol=1e-14, maxfev=200000))
    if np.max(np.abs(residuals(sol.x))) > 1e-12:
        sol = root(residuals, sol.x, method="lm",
                   options=dict(xtol=1e-15, ftol=1e-15, maxiter=200000))
    x, y, T, V, L, xB, yB, TR, yc, Tc = unpack(sol.x)
    D, B = V[0] / (1 + RR), (1 - a) * L[-1]
    # The equilibrium takes ln |x| and ln |y|, so a root can hold a liquid and
    # its vapour of opposite signs: the PR Chemical1/Chemical2 0.4/0.6
    # column at 185 K (12 stages, feed on 6, RR 1, BR 2) solves from the
    # ideal start with Chemical1 at -5.2e-4 above the feed. Rounding leaves
    # the traces of a pure section at about +-1e-16.
    smallest = min(np.min(x), np.min(y), np.min(xB), np.min(yB), np.min(yc))
    return dict(res=np.max(np.abs(residuals(sol.x))), D=D, B=B, xD=y[0], xB=xB, Tc=Tc, TR=TR, T=T,
                V=V, L=L, x=x, smallest=smallest)


def binary_bubble(engine, comps, T):
    """Liquid and vapour of a binary boiling at T (the second component alone
    where no liquid of at most 0.99 of the first boils there, the first one
    alone where T lies at its own boiling point)."""
    k = lambda x: np.exp(phase(engine, comps, x, T, True)[0] - phase(engine, comps, x, T, False)[0])
    f = lambda x1: np.sum(np.array([x1, 1 - x1]) * k([x1, 1 - x1])) - 1
    if f(1e-14) * f(0.99) < 0:
        x1 = brentq(f, 1e-14, 0.99)
    elif f(0.99) * f(1 - 1e-14) < 0:
        x1 = brentq(f, 0.99, 1 - 1e-14)
    else:
        x1 = 1e-12
    x = np.array([x1, 1 - x1])
    return x, x * k(x)


def ideal_dew(comps, z):
    return brentq(lambda T: np.sum(z / np.array([ideal.K(c, T) for c in comps])) - 1, 150, 700)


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
    # Two solutions: from the ideal column's start D = 0.0043798 kmol/s with
    # the stripping stages at 193.670 K; from this coarse start (near the
    # kernel's profile) D = 0.0043976 kmol/s with them at 193.660 K.
    ("KwongRedlichSoave", ("Chemical1", "Chemical2"), (0.4, 0.6), 200.0, 8, 4, 2.0, 2.0,
     ([189.1445, 189.1445, 189.1445, 189.1510, 193.6596, 193.6596, 193.6609, 193.8441],
      [0.0132, 0.0132, 0.0132, 0.0132, 0.0117, 0.0116, 0.0116, 0.0116],
      [0.0088, 0.0088, 0.0088, 0.0087, 0.0172, 0.0172, 0.0172, 0.0168], 212.933)),
    # Just above its bubble point. Two solutions: from the ideal column's
    # start D = 0.0046768 kmol/s; from this coarse start (near the kernel's
    # profile) D = 0.0046956 kmol/s.
    ("PengRobinson", ("Chemical1", "Chemical2"), (0.37, 0.63), 197.2788, 13, 6, 1.7, 2.2,
     ([188.652] * 5 + [188.658] + [192.826] * 5 + [192.827, 193.004],
      [0.0127] * 6 + [0.0122] + [0.0121] * 6,
      [0.00798] * 5 + [0.00788] + [0.0174] * 6 + [0.017], 211.73)),
    # At its bubble point, 33 stages. Three solutions at least: from the
    # ideal column's start D = 0.0039297 kmol/s with the reboiler at 227.76 K
    # (the next row: the kernel's stage profile reaches it); from a coarse
    # start of 189.1445 K above the feed, 192.937 K below it and the
    # reboiler at 275.185 K, D = 0.0047361 kmol/s with it at 275.18 K; from
    # this coarse start (near the profile of the kernel's passes) D =
    # 0.0048708 kmol/s with an almost pure Chemical1 bottoms at 297.02 K.
    ("KwongRedlichSoave", ("Chemical1", "Chemical2"), (0.5129, 0.4871), 201.881103515625, 33, 22,
     3.4, 2.6,
     ([189.1445] * 21 + [189.1479] + [192.8638] * 6 + [192.8643, 192.9479, 203.5881, 276.4897,
                                                       296.2345],
      [0.02143] * 22 + [0.02129] + [0.0211] * 7 + [0.02069, 0.01385, 0.01256],
      [0.01656] * 21 + [0.01642] + [0.02623] * 7 + [0.02582, 0.01898, 0.01769, 0.01846],
      297.021)),
    ("KwongRedlichSoave", ("Chemical1", "Chemical2"), (0.5129, 0.4871), 201.881103515625, 33, 22,
     3.4, 2.6),
]

if __name__ == "__main__":
    for engine, comps, z, TF, N, f, RR, BR, *start in CASES:
        r = column(engine, comps, z, TF, N, f, RR, BR, start=start[0] if start else None)
        assert r["res"] < 1e-12, r["res"]
        assert r["smallest"] > -1e-12, "a fraction of %g: not a physical solution" % r["smallest"]
        alfa = feed_flash(engine, comps, np.array(z), TF)[0]
        state = "subcooled" if alfa == 0 else "vapour" if alfa == 1 else "%.4g vaporised" % alfa
        print("    // %s, residual %.1e" % (state, r["res"]))
        liquids = ([("the condenser liquid", r["xD"], r["Tc"])] +
                   [("the liquid of stage %d" % (j + 1), r["x"][j], r["T"][j]) for j in range(N)] +
                   [("the reboiler liquid", r["xB"], r["TR"])])
        eos = "PR" if engine == "PengRobinson" else "SRK"
        split, last = "", float("nan")
        for what, x, T in liquids:
            # Rounding leaves a pure section's trace at about -1e-17.
            sumY, W = largest_sum(eos, comps, np.maximum(x, 1e-300), T, P, "liquid")
            if sumY > 1 + 1e-6:
                print("    // %s splits: sum Y %.6g (the liquid above: %.4g)" % (what, sumY, last))
                split = ', {"%s", %.10g, %.10f, %.10g}' % (what, x[0], T, W[0])
                break
            last = sumY
        print('    {"Stream%sLiquidVapor", "%s", "%s", %g, %.10g, %d, %d, %g, %g, %.12g, %.12g, '
              '%.12g, %.12g, %.10f, %.10f%s},' %
              (engine, comps[0], comps[1], z[0], TF, N, f, RR, BR, r["D"], r["B"], r["xD"][0],
               r["xB"][0], r["Tc"], r["TR"], split))
