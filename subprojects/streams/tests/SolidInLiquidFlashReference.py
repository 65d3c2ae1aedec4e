#!/usr/bin/env python3
"""Reference states of CubicFlashTest.cpp's rows with a solid: Peng-Robinson
and Soave-Redlich-Kwong vapour-liquid flashes of water, hydrogen and
Chemical1 with FeF2, independent of the C++ code.

Model, as the kernel's phases use it: R = 8314.4 J/(kmol K); critical
constants and acentric factors of the kernel's components, a solid's the
placeholders of a component known by its molar mass alone (Tc 2000 K, Pc
1500 bar, omega 0.1); a_i = OmegaA R^2 Tc^2 / Pc (1 + m (1 - sqrt(T/Tc)))^2,
b_i = OmegaB R Tc / Pc (PR: 0.4572355289, 0.0777960739; SRK: 0.42747,
0.08664); one-fluid mixing a = (sum x sqrt a_i)^2, b = sum x b_i. A liquid
takes the smallest root of the cubic above b, a vapour the largest.

A solid has K = 0: it is never in the vapour, and in the liquid it is a
component of the liquid's equation like any other. The split of the whole
feed: the fluid (the feed without its solids) flashed alone (tangent-plane
test from Wilson's trials, then successive substitution and Newton on ln K),
then the whole feed's equations, y_i phiV_i = x_i phiL_i for the fluid
components with the solid in x and the Rachford-Rice equation, solved by
successive substitution and fsolve from the fluid's K-values (where the fluid
is one vapour, from the K-values of the fluid dissolved in a liquid of the
solids alone), to residuals below 1e-13. A feed whose fluid is one liquid
stays one liquid (x = z) with its incipient vapour.

The columns printed after each row: the fluid's own vapour fraction and the
fluid's vapour fraction in the whole feed's split (the solid in the liquid
dilutes it: the two differ).
Run: /usr/bin/python3 SolidInLiquidFlashReference.py

With --three-phases: the states of THREE_PHASE_ROWS as a vapour, the fluid's
liquid and a liquid of the solids (Gibbs energy and each phase's least
tangent-plane distance), beside the fluid all vapour over the solids' liquid.
The solids and the fluid's liquid are two liquids there: the model's
equilibrium has three phases, lower in Gibbs energy, each phase stable."""
import sys
from math import exp, log, sqrt
import numpy as np
from scipy.optimize import brentq, fsolve

R = 8314.4
EOS = {
    "PR": (0.4572355289, 0.0777960739,
           lambda w: (0.37464 + 1.54226 * w - 0.26992 * w * w) if w < 0.5 else
           (0.3796 + 1.485 * w - 0.1644 * w * w + 0.01666 * w ** 3), 1 + sqrt(2), 1 - sqrt(2)),
    "SRK": (0.42747, 0.08664, lambda w: 0.48 + 1.574 * w - 0.176 * w * w, 1.0, 0.0),
}
# name: Tc (K), Pc (Pa), omega, solid (the kernel's components, and FeF2 of the tests)
COMP = {
    "H2O": (647.13, 2.2055e7, 0.344861, False),
    "H2": (33.19, 1313000.0, -0.215993, False),
    "Chemical1": (461.15, 6480000.0, 0.382283, False),
    "Chemical2": (324.65, 8310000.0, 0.131544, False),
    "Chemical3": (647.13, 22055000.0, 0.344861, False),
    "Chemical4": (647.13, 22055000.0, 0.344861, False),
    "Inert": (2000.0, 1.5e8, 0.1, True),
    "Metal1": (2000.0, 1.5e8, 0.1, True),
    "Metal2": (2000.0, 1.5e8, 0.1, True),
    "Salt1": (259.0, 3720000.0, 0.38584, False),
    "Salt2": (2000.0, 1.5e8, 0.1, True),
    "FeF2": (2000.0, 1.5e8, 0.1, True),
}
# b / v at the critical point of each equation
BETAC = {"PR": 0.25321709393744, "SRK": 0.25992}


class Model:
    def __init__(self, eos, names):
        self.eos, self.names = eos, names
        self.n = len(names)
        self.solid = np.array([COMP[c][3] for c in names])

    def params(self, T):
        OA, OB, m, _, _ = EOS[self.eos]
        a, b = [], []
        for c in self.names:
            Tc, Pc, w, _ = COMP[c]
            al = 1 + m(w) * (1 - sqrt(T / Tc))
            a.append(OA * R * R * Tc * Tc / Pc * al * al)
            b.append(OB * R * Tc / Pc)
        return np.array(a), np.array(b)

    def lnphi(self, T, P, x, kind):
        _, _, _, d1, d2 = EOS[self.eos]
        x = np.asarray(x, float)
        x = x / x.sum()
        ai, bi = self.params(T)
        sa = np.sqrt(ai)
        am, bm = np.dot(x, sa) ** 2, np.dot(x, bi)
        A, B = am * P / (R * T) ** 2, bm * P / (R * T)
        c2 = (d1 + d2 - 1) * B - 1
        c1 = A + d1 * d2 * B * B - (d1 + d2) * B * (B + 1)
        c0 = -(A * B + d1 * d2 * B * B * (B + 1))
        roots = np.roots([1, c2, c1, c0])
        real = sorted(r.real for r in roots if abs(r.imag) < 1e-9 * max(1, abs(r.real)) and r.real > B)
        Z = real[0] if kind == "liquid" else real[-1]
        for _ in range(4):
            f = ((Z + c2) * Z + c1) * Z + c0
            Z -= f / ((3 * Z + 2 * c2) * Z + c1)
        L = log((Z + d1 * B) / (Z + d2 * B)) / (d1 - d2)
        lp = bi / bm * (Z - 1) - log(Z - B) - A / B * (2 * sa * np.dot(x, sa) / am - bi / bm) * L
        return lp, Z, len(real)

    def wilson(self, T, P):
        return np.array([0.0 if COMP[c][3] else COMP[c][1] / P * exp(5.373 * (1 + COMP[c][2]) * (1 - COMP[c][0] / T))
                         for c in self.names])


def rr(z, K):
    m = z > 0
    f = lambda a: np.sum(z[m] * (K[m] - 1) / (1 + a * (K[m] - 1)))
    lo, hi = 1 / (1 - K[m].max()), 1 / (1 - K[m].min())
    eps = 1e-15 * (hi - lo)
    return brentq(f, lo + eps, hi - eps, xtol=1e-17, rtol=1e-15)


def tpd(mod, T, P, z, ref, Y, kind):
    m = (z > 0)
    d = np.where(m, np.log(np.where(m, z, 1)) + ref, 0)
    Y = np.where(m, Y, 0.0)
    for _ in range(5000):
        Yn = np.where(m, np.exp(d - mod.lnphi(T, P, Y / Y.sum(), kind)[0]), 0.0)
        if np.max(np.abs(np.log(Yn[m]) - np.log(Y[m]))) < 1e-13:
            Y = Yn
            break
        Y = Yn
    W = Y / Y.sum()
    return Y.sum(), W, np.max(np.abs(np.log(W[m] / z[m]))) < 1e-5


def solve_split(mod, z, T, P, lnK):
    """Successive substitution then Newton (fsolve) on ln K of the fluid
    components; a solid has K = 0."""
    fl = (z > 0) & ~mod.solid
    Kof = lambda u: np.where(mod.solid, 0.0, np.exp(u))
    for _ in range(3000):
        K = Kof(lnK)
        a = rr(z, K)
        x = z / (1 + a * (K - 1))
        y = K * x
        new = mod.lnphi(T, P, x, "liquid")[0] - mod.lnphi(T, P, y, "vapor")[0]
        done = np.max(np.abs(new[fl] - lnK[fl])) < 1e-12
        lnK = np.where(fl, new, lnK)
        if done:
            break

    def eqs(u):
        v = lnK.copy()
        v[fl] = u
        K = Kof(v)
        a = rr(z, K)
        x = z / (1 + a * (K - 1))
        y = K * x
        return u - (mod.lnphi(T, P, x, "liquid")[0] - mod.lnphi(T, P, y, "vapor")[0])[fl]

    u = fsolve(eqs, lnK[fl], xtol=1e-15)
    lnK[fl] = u
    K = Kof(lnK)
    a = rr(z, K)
    x = z / (1 + a * (K - 1))
    y = K * x
    return a, x / x.sum(), y / y.sum(), np.max(np.abs(eqs(u)))


def fluid_flash(mod, z, T, P):
    """Flash of a solid-free feed: stability from Wilson's trials (and pure
    components for a vapour), then the split."""
    z = np.asarray(z, float)
    m = z > 0
    lpl, lpv = mod.lnphi(T, P, z, "liquid")[0], mod.lnphi(T, P, z, "vapor")[0]
    g = lambda lp: np.sum(z[m] * (np.log(z[m]) + lp[m]))
    liquid_feed = g(lpl) <= g(lpv)
    if mod.lnphi(T, P, z, "vapor")[2] == 1:
        # one root: a vapour when its packing fraction is below the critical one
        ai, bi = mod.params(T)
        Z = mod.lnphi(T, P, z, "vapor")[1]
        liquid_feed = np.dot(z, bi) * P / (Z * R * T) > BETAC[mod.eos]
    ref = lpl if liquid_feed else lpv
    K = mod.wilson(T, P)
    sv, Wv, tv = tpd(mod, T, P, z, ref, z * K, "vapor")
    sl, Wl, tl = tpd(mod, T, P, z, ref, z / np.where(m, K, 1), "liquid")
    if not liquid_feed and not (sl > 1 + 1e-9 and not tl):
        for j in range(mod.n):
            if m[j]:
                Y = np.where(m, 1e-3, 0.0)
                Y[j] = 1.0
                s, W, t = tpd(mod, T, P, z, ref, Y, "liquid")
                if s > 1 + 1e-9 and not t and s > sl:
                    sl, Wl, tl = s, W, t
    cand = []
    if sv > 1 + 1e-9 and not tv:
        cand.append(np.where(m, Wv / np.where(m, z, 1), 1.0))
    if sl > 1 + 1e-9 and not tl and not liquid_feed:
        cand.append(np.where(m, np.where(m, z, 1) / np.where(m, Wl, 1), 1.0))
    if cand:
        cand.append(np.where(m, mod.wilson(T, P), 1.0))
    for K in cand:
        try:
            a, x, y, res = solve_split(mod, z, T, P, np.log(K))
        except (np.linalg.LinAlgError, ValueError):
            continue
        if 0 < a < 1 and res < 1e-11:
            return a, x, y
    return (0.0, z, None) if liquid_feed else (1.0, None, z)


def with_solids(eos, names, z, T, P):
    """The split of the whole feed (solids in the liquid) next to the split
    of its fluid: the fluid flashed alone, then the whole feed's equations
    solved from the fluid's K-values."""
    mod = Model(eos, names)
    z = np.asarray(z, float) / np.sum(z)
    fluid = np.where(mod.solid, 0.0, z)
    ff = fluid.sum()
    af, xf, yf = fluid_flash(mod, fluid / ff, T, P)
    out = {"fluid_alfa": af, "fluid_fraction": ff}
    if 0 < af < 1:
        K = np.where(xf > 0, yf, 1) / np.where(xf > 0, xf, 1)
    elif af == 0:
        # one liquid: its incipient vapour
        lp = mod.lnphi(T, P, fluid / ff, "liquid")[0]
        s, W, _ = tpd(mod, T, P, fluid / ff, lp, fluid / ff * mod.wilson(T, P), "vapor")
        K = np.where(fluid > 0, W / np.where(fluid > 0, fluid / ff, 1), 1)
    else:
        # one vapour: over a liquid of the solids, the fluid dissolved in it
        solids = np.where(mod.solid, z, 0.0)
        K = np.exp(mod.lnphi(T, P, solids / solids.sum(), "liquid")[0] -
                   mod.lnphi(T, P, fluid / ff, "vapor")[0])
    lnK = np.where(mod.solid, 0.0, np.log(K))
    Kw = np.where(mod.solid, 0.0, K)
    if af == 0 and np.sum(z * Kw) <= 1:  # the whole feed stays one liquid
        x = z.copy()
        y = None
        for _ in range(5000):
            y = Kw * x
            new = mod.lnphi(T, P, x, "liquid")[0] - mod.lnphi(T, P, y / y.sum(), "vapor")[0]
            newK = np.where(mod.solid, 0.0, np.exp(new))
            if np.max(np.abs(np.log(newK[~mod.solid & (z > 0)]) - np.log(Kw[~mod.solid & (z > 0)]))) < 1e-13:
                Kw = newK
                break
            Kw = newK
        assert np.sum(z * Kw) <= 1
        y = Kw * x
        out.update(alfa=0.0, x=x, y=y / y.sum(), res=0.0)
        return out
    a, x, y, res = solve_split(mod, z, T, P, lnK)
    out.update(alfa=a, x=x, y=y, res=res)
    return out


ROWS = [
    # eos, z (H2O, H2, Chemical1, FeF2), T (K), P (bar)
    ("PR", (0.68, 0.0, 0.27, 0.05), 300.0, 1.0),
    ("PR", (0.68, 0.0, 0.27, 0.05), 350.0, 1.0),
    ("PR", (0.68, 0.0, 0.27, 0.05), 400.0, 1.0),
    ("PR", (0.68, 0.0, 0.27, 0.05), 600.0, 1.0),
    ("SRK", (0.68, 0.0, 0.27, 0.05), 300.0, 1.0),
    ("SRK", (0.68, 0.0, 0.27, 0.05), 350.0, 1.0),
    ("SRK", (0.68, 0.0, 0.27, 0.05), 400.0, 1.0),
    ("PR", (0.45, 0.27, 0.18, 0.1), 300.0, 5.0),
    ("PR", (0.9, 0.0, 0.0, 0.1), 360.0, 1.0),
    ("SRK", (0.6, 0.0, 0.2, 0.2), 330.0, 2.0),
    # the fluid's liquid driven out by the solid's: fluid basis 1
    ("PR", (0.35, 0.0, 0.35, 0.3), 300.0, 1.0),
]

def gibbs(mod, T, P, phases):
    """G / RT of the phases (amount, composition, root kind), each component
    from its fugacity: sum n x_i (ln x_i + ln phi_i)."""
    g = 0.0
    for amount, x, kind in phases:
        x = np.asarray(x, float) / np.sum(x)
        m = x > 0
        g += amount * np.sum(x[m] * (np.log(x[m]) + mod.lnphi(T, P, x, kind)[0][m]))
    return g


def least_tpd(mod, T, P, x, kind):
    """The least tangent-plane distance of the phase x (root kind) over trial
    liquids and vapours from each pure component and Wilson's K-values, by
    successive substitution; below 0 the phase is unstable."""
    x = np.asarray(x, float) / np.sum(x)
    m = x > 0
    d = np.where(m, np.log(np.where(m, x, 1)) + mod.lnphi(T, P, x, kind)[0], 0)
    K = mod.wilson(T, P)
    trials = []
    for j in range(mod.n):
        Y = np.full(mod.n, 1e-6)
        Y[j] = 1.0
        trials += [("liquid", Y)] + ([] if mod.solid[j] else [("vapor", Y)])
    trials += [("vapor", np.maximum(x * K, 1e-12)), ("liquid", x / np.where(K > 0, K, 1))]
    least = np.inf
    for trial, Y in trials:
        Y = np.where(m, Y, 0.0)
        for _ in range(3000):
            Yn = np.where(m, np.exp(d - mod.lnphi(T, P, Y / Y.sum(), trial)[0]), 0.0)
            done = np.max(np.abs(np.log(np.maximum(Yn[m], 1e-300) / np.maximum(Y[m], 1e-300)))) < 1e-12
            Y = Yn
            if done:
                break
        W = Y / Y.sum()
        w = W > 0
        least = min(least, np.sum(W[w] * (np.log(W[w]) + mod.lnphi(T, P, W, trial)[0][w] - d[w])))
    return least


def three_phases(eos, names, z, T, P):
    """A vapour, the fluid's liquid and a liquid of the solids, started from
    the fluid's split and the solids alone, by successive substitution on the
    fugacity coefficients with the two phase amounts from their
    Rachford-Rice equations; the solids are in both liquids, not in the
    vapour. Returns the amounts, the compositions, G / RT and each phase's
    least tangent-plane distance, with the vapour-liquid split of the fluid
    as vapour over the solids' liquid and its G / RT."""
    mod = Model(eos, names)
    z = np.asarray(z, float) / np.sum(z)
    fluid = np.where(mod.solid, 0.0, z)
    ff = fluid.sum()
    af, xf, yf = fluid_flash(mod, fluid / ff, T, P)
    xs = np.where(z > 0, np.maximum(np.where(mod.solid, z, 0.0) / (1 - ff), 1e-30), 0.0)
    xf = xs if xf is None else xf
    yf = fluid / ff if yf is None else yf
    nV, nL, nS = af * ff * yf, (1 - af) * ff * xf, (1 - ff) * xs
    for _ in range(20000):
        phV, phL, phS = (np.exp(mod.lnphi(T, P, n, kind)[0])
                         for n, kind in ((nV, "vapor"), (nL, "liquid"), (nS, "liquid")))
        kV, kS = np.where(mod.solid, 0.0, phL / phV), phL / phS

        def rr2(b):
            x = z / ((1 - b[0] - b[1]) + b[0] * kV + b[1] * kS)
            return [np.sum(x * kV) - 1, np.sum(x * kS) - 1]

        bV, bS = fsolve(rr2, [nV.sum(), nS.sum()], xtol=1e-14)
        x = z / ((1 - bV - bS) + bV * kV + bS * kS)
        new = (bV * kV * x, (1 - bV - bS) * x, bS * kS * x)
        change = max(np.max(np.abs(a - b)) for a, b in zip(new, (nV, nL, nS)))
        nV, nL, nS = new
        if change < 1e-14:
            break
    phases = [(nV.sum(), nV / nV.sum(), "vapor"), (nL.sum(), nL / nL.sum(), "liquid"),
              (nS.sum(), nS / nS.sum(), "liquid")]
    lnK = np.where(mod.solid, 0.0, mod.lnphi(T, P, xs, "liquid")[0] - mod.lnphi(T, P, fluid / ff, "vapor")[0])
    a, x, y, _ = solve_split(mod, z, T, P, lnK)
    return {"phases": phases, "G": gibbs(mod, T, P, phases),
            "tpd": [least_tpd(mod, T, P, p[1], p[2]) for p in phases],
            "over_solids": (a, gibbs(mod, T, P, [(a, y, "vapor"), (1 - a, x, "liquid")]))}


KERNEL = ["H2O", "H2", "Chemical1", "Chemical2", "Chemical3", "Chemical4", "Inert", "Metal1", "Metal2",
          "Salt1", "Salt2"]
# States whose fluid's liquid the vapour-liquid split with the solids in the
# liquid loses: the plain estimate of a new stream (all eleven components in
# equal shares) and water/Chemical1 with 5 % solid just below the fluid's
# dew point.
THREE_PHASE_ROWS = [
    ("PR", KERNEL, [1.0] * 11, 300.0, 1.0),
    ("PR", KERNEL, [1.0] * 11, 350.0, 1.0),
    ("SRK", KERNEL, [1.0] * 11, 300.0, 1.0),
    ("PR", ["H2O", "H2", "Chemical1", "Inert"], [0.68, 0.0, 0.27, 0.05], 365.0, 1.0),
    ("SRK", ["H2O", "H2", "Chemical1", "Inert"], [0.68, 0.0, 0.27, 0.05], 365.0, 1.0),
]

if __name__ == "__main__" and sys.argv[1:2] == ["--three-phases"]:
    import warnings
    warnings.filterwarnings("ignore")
    for eos, names, z, T, bar in THREE_PHASE_ROWS:
        r = three_phases(eos, names, z, T, bar * 1e5)
        amounts = ", ".join(f"{p[0]:.10g}" for p in r["phases"])
        print(f"{eos} {names[-1]} {T} K {bar} bar: vapour, fluid's liquid, solids' liquid {amounts}; "
              f"G/RT {r['G']:.10g}; least tpd {', '.join(f'{t:.1e}' for t in r['tpd'])}; "
              f"fluid as vapour over the solids: alfa {r['over_solids'][0]:.10g}, G/RT {r['over_solids'][1]:.10g}")
    sys.exit(0)

if __name__ == "__main__":
    import sys, warnings
    warnings.filterwarnings("ignore")
    names = ["H2O", "H2", "Chemical1", "FeF2"]
    rows = ROWS
    if len(sys.argv) > 1:
        rows = [tuple(eval(a)) for a in sys.argv[1:]]
    for eos, z, T, bar in rows:
        r = with_solids(eos, names, z, T, bar * 1e5)
        x, y = r["x"], r["y"]
        print(f'{{"{eos}", {{{z[0]}, {z[1]}, {z[2]}, {z[3]}}}, {T}, {bar}e5, {r["alfa"]:.15g}, '
              f'{{{x[0]:.15g}, {x[1]:.15g}, {x[2]:.15g}, {x[3]:.15g}}}, {{{y[0]:.15g}, {y[1]:.15g}, {y[2]:.15g}, {y[3]:.15g}}}}},'
              f'  // fluid alone {r["fluid_alfa"]:.15g}, fluid basis here {r["alfa"] / r["fluid_fraction"]:.15g}, residual {r["res"]:.1e}')
