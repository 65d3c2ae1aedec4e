#!/usr/bin/env python3
"""One-phase cubic states against the vapour-liquid split of the same
equation, independently of the kernel: Peng-Robinson (Omega_a 0.4572355289,
Omega_b 0.0777960739, m = 0.37464 + 1.54226 w - 0.26992 w^2) and
Soave-Redlich-Kwong (0.42747, 0.08664, m = 0.48 + 1.574 w - 0.176 w^2),
van der Waals (27/64, 1/8, a independent of T),
a_i = Omega_a R^2 Tc^2 / Pc (1 + m (1 - sqrt(T/Tc)))^2, b_i = Omega_b R Tc / Pc,
van der Waals mixing without interaction parameters, R 8314.4 J/(kmol K);
mpmath at 30 digits. A state is metastable where the other root at its
composition has a lower Gibbs energy or a trial phase of the other kind
(successive substitution from near each pure component) has sum Y > 1;
saturation (pure) by equal fugacities of the two roots, dew and bubble
temperatures of mixtures by sum K z = 1 with K from both roots."""
from mpmath import mp, mpf, sqrt, log, exp, findroot, polyroots
mp.dps = 30
R = mpf("8314.4")
EOS = {"PR": (mpf("0.4572355289"), mpf("0.0777960739"), 1 + sqrt(2), 1 - sqrt(2),
              lambda w: mpf("0.37464") + mpf("1.54226") * w - mpf("0.26992") * w * w),
       "SRK": (mpf("0.42747"), mpf("0.08664"), mpf(1), mpf(0),
               lambda w: mpf("0.48") + mpf("1.574") * w - mpf("0.176") * w * w),
       "VDW": (mpf(27) / 64, mpf(1) / 8, mpf(0), mpf(0), lambda w: mpf(0))}


def params(eos, comps, T):
    Oa, Ob, d1, d2, mf = EOS[eos]
    a, b = [], []
    for Tc, Pc, w in comps:
        Tc, Pc, w = mpf(Tc), mpf(Pc), mpf(w)
        a.append(Oa * R * R * Tc * Tc / Pc * (1 + mf(w) * (1 - sqrt(T / Tc))) ** 2)
        b.append(Ob * R * Tc / Pc)
    return a, b, d1, d2


def roots(eos, comps, T, P, x):
    T, P = mpf(T), mpf(P)
    a, b, d1, d2 = params(eos, comps, T)
    n = len(x)
    am = sum(x[i] * x[j] * sqrt(a[i] * a[j]) for i in range(n) for j in range(n))
    bm = sum(x[i] * b[i] for i in range(n))
    A, B = am * P / (R * T) ** 2, bm * P / (R * T)
    u, w = d1 + d2, d1 * d2
    c = [1, (u - 1) * B - 1, A + (w - u) * B * B - u * B, -(A * B + w * B * B + w * B ** 3)]
    rs = polyroots(c, maxsteps=400, extraprec=80)
    real = sorted(r.real for r in rs if abs(r.imag) < mpf(10) ** -20 and r.real > B)
    out = []
    for Z in real:
        L = log((Z + d1 * B) / (Z + d2 * B)) / (B * (d1 - d2)) if d1 != d2 else 1 / (Z + d1 * B)
        lnphi = []
        for i in range(n):
            si = 2 * sum(x[j] * sqrt(a[i] * a[j]) for j in range(n)) / am
            lnphi.append(b[i] / bm * (Z - 1) - log(Z - B) - A * (si - b[i] / bm) * L)
        out.append((Z, lnphi))
    return out, bm * P / (R * T)


def root(eos, comps, T, P, x, vapour):
    rs, _ = roots(eos, comps, T, P, x)
    return rs[-1] if vapour else rs[0]


def gibbs(x, lnphi):
    return sum(xi * (log(xi) + l) for xi, l in zip(x, lnphi) if xi > 0)


def stability(eos, comps, T, P, z, vapour):
    """Largest sum Y of the other kind (and the other root at z)."""
    z = [mpf(v) for v in z]
    Z, lp = root(eos, comps, T, P, z, vapour)
    d = [log(zi) + l if zi > 0 else 0 for zi, l in zip(z, lp)]
    best = mpf(0)
    other = root(eos, comps, T, P, z, not vapour)
    rs, _ = roots(eos, comps, T, P, z)
    if len(rs) > 1:
        best = exp(gibbs(z, lp) - gibbs(z, other[1]))
    n = len(z)
    for k in range(n):
        if z[k] == 0:
            continue
        Y = [mpf(1) if i == k else mpf("1e-3") for i in range(n)]
        Y = [Y[i] if z[i] > 0 else 0 for i in range(n)]
        for _ in range(3000):
            s = sum(Y)
            W = [y / s for y in Y]
            rsW, _ = roots(eos, comps, T, P, W)
            _, l = rsW[0] if vapour else rsW[-1]
            new = [exp(d[i] - l[i]) if z[i] > 0 else 0 for i in range(n)]
            ch = max(abs(log(new[i] / Y[i])) for i in range(n) if z[i] > 0)
            Y = new
            if ch < mpf(10) ** -20:
                break
        s = sum(Y)
        W = [y / s for y in Y]
        if max(abs(log(W[i] / z[i])) for i in range(n) if z[i] > 0) > 1e-5 and s > best:
            best = s
    return best


def saturation(eos, comp, P, guess):
    f = lambda T: root(eos, [comp], T, P, [1], True)[1][0] - root(eos, [comp], T, P, [1], False)[1][0]
    return findroot(f, mpf(guess))


def dewbubble(eos, comps, P, z, dew, guess):
    """Dew (vapour z) or bubble (liquid z) temperature: sum of the incipient phase 1."""
    z = [mpf(v) for v in z]
    n = len(z)

    def incipient(T):
        own = root(eos, comps, T, P, z, dew)[1]
        W = list(z)
        for _ in range(500):
            l = root(eos, comps, T, P, W, not dew)[1]
            Y = [z[i] * exp(own[i] - l[i]) for i in range(n)]
            s = sum(Y)
            W = [y / s for y in Y]
        return s - 1
    lo, hi = mpf(guess[0]), mpf(guess[1])
    return findroot(incipient, (lo, hi), solver="illinois", tol=mpf(10) ** -24)


def psat(eos, comp, T, guess):
    f = lambda P: (root(eos, [comp], T, P, [1], True)[1][0]
                   - root(eos, [comp], T, P, [1], False)[1][0])
    return findroot(f, mpf(guess))


def edge(eos, comps, z, P, vapour, a, b):
    """Dew (vapour z) or bubble (liquid z) temperature: the split test's sum Y 1."""
    z = [mpf(v) for v in z]
    return findroot(lambda T: stability(eos, comps, T, P, z, vapour) - 1, (mpf(a), mpf(b)),
                    solver="anderson", tol=mpf(10) ** -20)


if __name__ == "__main__":
    mp.dps = 25
    # useMethanePropane, useCriticalWater; Chemical1 of KernelComponents.cpp
    C1, C3 = (190.6, 45.99e5, 0.011), (369.8, 42.48e5, 0.152)
    W, chemical1 = (647.096, 22.064e6, 0.3443), (461.15, 6480000, 0.382283)
    print("propane PR Psat(300 K)", mp.nstr(psat("PR", C3, 300, 1e6), 12))
    print("propane SRK Psat(250 K)", mp.nstr(psat("SRK", C3, 250, 2e5), 12))
    print("water PR Tsat(20 bar)", mp.nstr(saturation("PR", W, mpf(2e6), 485), 12))
    print("Chemical1 vdW Psat(320 K)", mp.nstr(psat("VDW", chemical1, 320, 1.3e6), 12))
    for eos in ("PR", "SRK"):
        print(eos, "dew 0.3/0.7 5 bar", mp.nstr(edge(eos, [C1, C3], [0.3, 0.7], 5e5, True, 255, 268), 12))
        print(eos, "bubble 0.1/0.9 20 bar",
              mp.nstr(edge(eos, [C1, C3], [0.1, 0.9], 20e5, False, 275, 285), 12))
    rows = [("PR", [C3], [1], 300, 11e5, True), ("PR", [C3], [1], 300, 8e5, False),
            ("SRK", [C3], [1], 250, 5e5, True), ("PR", [C3], [1], 300, 9.9e5, True),
            ("PR", [C3], [1], 300, 10.1e5, False), ("SRK", [C3], [1], 250, 2.1e5, True),
            ("PR", [C1, C3], [0.3, 0.7], 262.0, 5e5, True),
            ("PR", [C1, C3], [0.3, 0.7], 263.5, 5e5, True),
            ("PR", [C1, C3], [0.1, 0.9], 282.0, 20e5, False),
            ("PR", [C1, C3], [0.1, 0.9], 280.0, 20e5, False),
            ("SRK", [C1, C3], [0.3, 0.7], 262.2, 5e5, True),
            ("SRK", [C1, C3], [0.3, 0.7], 263.2, 5e5, True),
            ("SRK", [C1, C3], [0.1, 0.9], 280.5, 20e5, False),
            ("SRK", [C1, C3], [0.1, 0.9], 279.0, 20e5, False),
            ("PR", [W], [1], 476.46, 20e5, True), ("PR", [W], [1], 486, 20e5, True),
            ("PR", [W], [1], 490, 20e5, False), ("PR", [W], [1], 480, 20e5, False),
            ("PR", [C1, C3], [0.6, 0.4], 350, 2e5, True), ("PR", [C3], [1], 250, 20e5, False),
            ("VDW", [chemical1], [1], 320, 5e5, False)]
    for eos, comps, z, T, P, vapour in rows:
        rs, _ = roots(eos, comps, T, P, [mpf(v) for v in z])
        print(eos, z, T, P, "vapour" if vapour else "liquid",
              "sumY", mp.nstr(stability(eos, comps, T, P, z, vapour), 12),
              "Z", mp.nstr(rs[-1][0] if vapour else rs[0][0], 16))
