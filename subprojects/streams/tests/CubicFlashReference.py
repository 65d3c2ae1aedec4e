#!/usr/bin/env python3
"""Reference states of CubicFlashTest.cpp: Peng-Robinson and Soave-Redlich-
Kwong vapour-liquid flashes of water, hydrogen and Chemical1, independent
of the C++ code.

Model, as the kernel's phases use it: R = 8314.4 J/(kmol K); critical
constants and acentric factors of the kernel's components; a_i = OmegaA
R^2 Tc^2 / Pc (1 + m (1 - sqrt(T/Tc)))^2, b_i = OmegaB R Tc / Pc with PR
OmegaA 0.4572355289, OmegaB 0.0777960739, m = 0.37464 + 1.54226 w -
0.26992 w^2 and SRK 0.42747, 0.08664, m = 0.48 + 1.574 w - 0.176 w^2;
one-fluid mixing a = (sum x sqrt a_i)^2, b = sum x b_i (no interaction
parameters). A liquid takes the smallest root of the cubic above b, a
vapour the largest. Enthalpy: the ideal gas of the components' vapour
routes (water: the polynomial in ln T; hydrogen and Chemical1: the DIPPR
107 integral; each from its formation enthalpy at 298.15 K) plus the
residual enthalpy of the cubic.

Flash: a tangent-plane stability test of the feed (vapour-like and liquid-
like trials from Wilson K-values; a vapour-like trial that ends as a
second liquid does not count, see vapor_like), then successive substitution and Newton on ln K with
the Rachford-Rice equation solved by brentq, to fugacity residuals below
1e-13. The script also reports whether a second liquid (trials near each pure
component) would lower the Gibbs energy of the result.
PH rows: the enthalpy of the PT state, which a PH flash must turn back
into the same T.
Run: /usr/bin/python3 CubicFlashReference.py
"""
from math import exp, log, sqrt
import numpy as np
from scipy.optimize import brentq, fsolve

R = 8314.4
T0 = 298.15
NAMES = ("H2O", "H2", "Chemical1")
# Tc (K), Pc (Pa), omega
CRIT = {"H2O": (647.13, 2.2055e7, 0.344861), "H2": (33.19, 1313000.0, -0.215993),
        "Chemical1": (461.15, 6480000.0, 0.382283)}
EOS = {
    "PR": (0.4572355289, 0.0777960739,
           lambda w: 0.37464 + 1.54226 * w - 0.26992 * w * w, 1 + sqrt(2), 1 - sqrt(2)),
    "SRK": (0.42747, 0.08664, lambda w: 0.48 + 1.574 * w - 0.176 * w * w, 1.0, 0.0),
}
# b / v at the critical point of each equation
BETAC = {"PR": 0.25321709393744, "SRK": 0.25992}


def vapor_like(eos, T, P, y):
    """Whether the vapour root of y is a vapour the stream can hold: b/v at
    most the critical packing fraction, or T above the mixture's pseudo-
    critical temperature a OmegaB / (R b OmegaA). Anything else is a second
    liquid, which a vapour-liquid stream does not hold: such a feed stays
    one liquid."""
    OA, OB = EOS[eos][0], EOS[eos][1]
    y = np.asarray(y) / np.sum(y)
    ai, _, bi = params(eos, T)
    am, bm = np.dot(y, np.sqrt(ai))**2, np.dot(y, bi)
    Z = phase(eos, T, P, y, "vapor")[2]
    beta = bm * P / (Z * R * T)
    return beta <= BETAC[eos] or T >= am * OB / (R * bm * OA)


def dippr107(C, t):
    return (C[0] * t + 4 * C[1] * C[2]**2 / (2 * C[2] * exp(2 * C[2] / t) - 2 * C[2]) +
            4 * C[3] * C[4]**2 / (2 * C[4] * exp(2 * C[4] / t) + 2 * C[4]))


def h_ideal(name, T):
    if name == "H2O":
        c = (-2558.7254408, 1954.64102748, -573.43988184, 81.5422031, -5.6045238, 0.14904476)
        h = list(c)  # h(T) = T sum h_k (ln T)^k, whose derivative in T is cp
        for k in range(4, -1, -1):
            h[k] = c[k] - (k + 1) * h[k + 1]
        poly = lambda t: sum(hk * log(t)**k for k, hk in enumerate(h))
        return 1000.0 * (T * poly(T) - T0 * poly(T0)) - 2.41814e8
    if name == "H2":
        C = (27617, 9560, 2466, 3760, 567.6)
        return dippr107(C, T) - dippr107(C, T0)
    C = (29134, 9325.2, 2905, 195, 1326)
    return dippr107(C, T) - dippr107(C, T0) - 273300000.0


def params(eos, T):
    OA, OB, m, _, _ = EOS[eos]
    a, da, b = [], [], []
    for n in NAMES:
        Tc, Pc, w = CRIT[n]
        ac = OA * R * R * Tc * Tc / Pc
        al = 1 + m(w) * (1 - sqrt(T / Tc))
        a.append(ac * al * al)
        da.append(ac * 2 * al * (-m(w) * 0.5 / sqrt(T * Tc)))
        b.append(OB * R * Tc / Pc)
    return np.array(a), np.array(da), np.array(b)


def phase(eos, T, P, x, kind):
    """ln phi and residual molar enthalpy of composition x on root kind."""
    _, _, _, d1, d2 = EOS[eos]
    x = np.asarray(x) / np.sum(x)
    ai, dai, bi = params(eos, T)
    sa = np.sqrt(ai)
    am = np.dot(x, sa)**2
    dam = sum(x[i] * x[j] * 0.5 * (dai[i] * sa[j] / sa[i] + dai[j] * sa[i] / sa[j])
              for i in range(3) for j in range(3))
    bm = np.dot(x, bi)
    A, B = am * P / (R * T)**2, bm * P / (R * T)
    # Z^3 + c2 Z^2 + c1 Z + c0 for the generic cubic with d1, d2
    c2 = (d1 + d2 - 1) * B - 1
    c1 = A + d1 * d2 * B * B - (d1 + d2) * B * (B + 1)
    c0 = -(A * B + d1 * d2 * B * B * (B + 1))
    roots = np.roots([1, c2, c1, c0])
    real = sorted(r.real for r in roots if abs(r.imag) < 1e-10 * max(1, abs(r.real)) and r.real > B)
    Z = real[0] if kind == "liquid" else real[-1]
    # polish
    for _ in range(3):
        f = ((Z + c2) * Z + c1) * Z + c0
        Z -= f / ((3 * Z + 2 * c2) * Z + c1)
    if d1 == d2:
        raise ValueError
    L = log((Z + d1 * B) / (Z + d2 * B)) / (d1 - d2)
    bb = bi / bm
    aa = 2 * sa * np.dot(x, sa) / am
    lnphi = bb * (Z - 1) - log(Z - B) - A / B * (aa - bb) * L
    hres = R * T * (Z - 1) + (T * dam - am) / bm * L
    return lnphi, hres, Z


def wilson(T, P):
    return np.array([CRIT[n][1] / P * exp(5.373 * (1 + CRIT[n][2]) * (1 - CRIT[n][0] / T))
                     for n in NAMES])


def rr(z, K):
    m = z > 0
    f = lambda a: np.sum(z[m] * (K[m] - 1) / (1 + a * (K[m] - 1)))
    lo, hi = 1 / (1 - K[m].max()), 1 / (1 - K[m].min())
    eps = 1e-15 * (hi - lo)
    return brentq(f, lo + eps, hi - eps, xtol=1e-17, rtol=1e-15)


def tpd_min(eos, T, P, z, ref_lnphi, Y, kind):
    m = z > 0
    d = np.zeros(3)
    d[m] = np.log(z[m]) + ref_lnphi[m]
    Y = np.where(m, Y, 0.0)
    for _ in range(5000):
        lnphi, _, _ = phase(eos, T, P, Y / Y.sum(), kind)
        Yn = np.where(m, np.exp(d - lnphi), 0.0)
        if np.max(np.abs(np.log(Yn[m]) - np.log(Y[m]))) < 1e-13:
            Y = Yn
            break
        Y = Yn
    W = Y / Y.sum()
    trivial = np.max(np.abs(np.log(W[m] / z[m]))) < 1e-5 if kind else False
    return Y.sum(), W, trivial


def pt_flash(eos, z, T, P):
    z = np.asarray(z, float)
    m = z > 0
    lpl = phase(eos, T, P, z, "liquid")[0]
    lpv = phase(eos, T, P, z, "vapor")[0]
    g = lambda lp: np.sum(z[m] * (np.log(z[m]) + lp[m]))
    liquid_feed = g(lpl) <= g(lpv)
    ref = lpl if liquid_feed else lpv
    K = wilson(T, P)
    sv, Wv, tv = tpd_min(eos, T, P, z, ref, z * K, "vapor")
    sl, Wl, tl = tpd_min(eos, T, P, z, ref, z / K, "liquid")
    # Wilson's start can miss the liquid that would form (a water-rich one
    # out of 5 % water in Chemical1 at 300 K): a vapour it finds stable is
    # tested from each pure component as well.
    if not liquid_feed and not (sl > 1 + 1e-9 and not tl):
        for j in range(3):
            if not m[j]:
                continue
            Y = np.where(m, 1e-3, 0.0)
            Y[j] = 1.0
            s, W, t = tpd_min(eos, T, P, z, ref, Y, "liquid")
            if s > 1 + 1e-9 and not t and s > sl:
                sl, Wl, tl = s, W, t
    cand = []
    if sv > 1 + 1e-9 and not tv and vapor_like(eos, T, P, Wv):
        cand.append(np.where(m, Wv / np.where(m, z, 1), 1.0))
    if sl > 1 + 1e-9 and not tl and not liquid_feed:
        cand.append(np.where(m, np.where(m, z, 1) / Wl, 1.0))
    for K in cand:
        lnK = np.log(K)
        for _ in range(3000):
            a = rr(z, np.exp(lnK))
            x = z / (1 + a * (np.exp(lnK) - 1))
            y = np.exp(lnK) * x
            new = phase(eos, T, P, x, "liquid")[0] - phase(eos, T, P, y, "vapor")[0]
            done = np.max(np.abs(new[m] - lnK[m])) < 1e-12
            lnK = np.where(m, new, lnK)
            if done:
                break

        def eqs(u):
            K = np.ones(3)
            K[m] = np.exp(u)
            a = rr(z, K)
            x = z / (1 + a * (K - 1))
            y = K * x
            return (u - (phase(eos, T, P, x, "liquid")[0] - phase(eos, T, P, y, "vapor")[0])[m])

        u = fsolve(eqs, lnK[m], xtol=1e-15)
        K = np.ones(3)
        K[m] = np.exp(u)
        a = rr(z, K)
        if 0 < a < 1 and vapor_like(eos, T, P, K * z / (1 + a * (K - 1))):
            x = z / (1 + a * (K - 1))
            y = K * x
            assert np.max(np.abs(eqs(u))) < 1e-12
            return a, x / x.sum(), y / y.sum()
    if liquid_feed:
        return 0.0, z.copy(), Wv
    return 1.0, Wl, z.copy()


def enthalpy(eos, a, x, y, T, P):
    h = 0.0
    if a < 1:
        h += (1 - a) * (np.dot(x, [h_ideal(n, T) for n in NAMES]) + phase(eos, T, P, x, "liquid")[1])
    if a > 0:
        h += a * (np.dot(y, [h_ideal(n, T) for n in NAMES]) + phase(eos, T, P, y, "vapor")[1])
    return h


def third_phase_stable(eos, T, P, a, x, y):
    """No trial (near each pure component, liquid root) lowers the Gibbs
    energy of the split."""
    w = x if a < 1 else y
    kind = "liquid" if a < 1 else "vapor"
    ref = phase(eos, T, P, w, kind)[0]
    for j in range(3):
        Y = np.full(3, 1e-3)
        Y[j] = 1.0
        Y = np.where(np.asarray(w) > 0, Y, 0)
        if Y.sum() == 0:
            continue
        s, W, _ = tpd_min(eos, T, P, np.asarray(w), ref, Y, "liquid")
        if s > 1 + 1e-7 and np.max(np.abs(W - w)) > 1e-4:
            return False
    return True


ROWS = [
    # eos, z (H2O, H2, Chemical1), T (K), P (bar)
    ("PR", (0.5, 0.3, 0.2), 300.0, 1.0),
    ("PR", (0.5, 0.3, 0.2), 330.0, 1.0),
    ("PR", (0.95, 0.0, 0.05), 260.0, 15.0),
    ("PR", (0.95, 0.0, 0.05), 261.0, 15.0),
    ("PR", (0.95, 0.0, 0.05), 260.0, 20.0),
    ("PR", (0.8, 0.05, 0.15), 350.0, 5.0),
    ("PR", (0.999, 0.001, 0.0), 360.0, 1.0),
    ("PR", (0.9999, 0.0001, 0.0), 400.0, 5.0),
    ("PR", (0.8, 0.0, 0.2), 417.0, 5.0),
    ("PR", (0.8, 0.0, 0.2), 418.0, 5.0),
    ("PR", (0.999, 0.0, 0.001), 370.0, 1.0),
    ("PR", (0.999, 0.0, 0.001), 376.0, 1.0),
    ("PR", (0.999, 0.0, 0.001), 400.0, 20.0),
    ("PR", (0.8, 0.05, 0.15), 337.8, 50.0),
    ("SRK", (0.5, 0.3, 0.2), 330.0, 5.0),
]

if __name__ == "__main__":
    import warnings
    warnings.filterwarnings("ignore")  # fsolve notes that 1e-15 cannot be bettered
    for eos, z, T, bar in ROWS:
        P = bar * 1e5
        a, x, y = pt_flash(eos, z, T, P)
        stable = third_phase_stable(eos, T, P, a, x, y)
        h = enthalpy(eos, a, x, y, T, P)
        print(f'{{"{eos}", {{{z[0]}, {z[1]}, {z[2]}}}, {T}, {bar}e5, {a:.15g}, '
              f'{{{x[0]:.15g}, {x[1]:.15g}, {x[2]:.15g}}}, {{{y[0]:.15g}, {y[1]:.15g}, {y[2]:.15g}}}, '
              f'{h:.15g}}},  // stable against a third phase: {stable}')
