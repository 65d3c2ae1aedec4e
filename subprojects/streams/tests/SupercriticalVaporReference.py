#!/usr/bin/env python3
"""Dense supercritical states of one-phase cubic vapours, and gas-like ones
of one-phase cubic liquids, independently of the kernel: SRK (Omega_a
0.42747, Omega_b 0.08664, m = 0.48 + 1.574 w - 0.176 w^2) and PR
(0.4572355289, 0.0777960739, m = 0.37464 + 1.54226 w - 0.26992 w^2),
a_i = Omega_a R^2 Tc^2 / Pc (1 + m (1 - sqrt(T/Tc)))^2, b_i = Omega_b R
Tc / Pc, van der Waals mixing without interaction parameters, R 8314.4
J/(kmol K); mpmath at 30 digits. CO2 (304.1282 K, 7.3773 MPa, 0.22394)
and methane (190.564 K, 4.5992 MPa, 0.01142), whose
ideal gas is the tests' LinearComponent: cp 30000 J/(kmol K), h = s = 0 at
298.15 K and 101325 Pa, ideal mixing. Residual properties at (T, P) from
the departure functions
  h_r = R T (Z - 1) + (T a' - a) / (b (d1 - d2)) ln((Z + d1 B) / (Z + d2 B)),
  s_r = R ln(Z - B) + a' / (b (d1 - d2)) ln((Z + d1 B) / (Z + d2 B)),
ln phi_i = b_i/b (Z - 1) - ln(Z - B) - A/(B (d1 - d2)) (2 sum_j x_j
sqrt(a_i a_j) / a - b_i / b) ln((Z + d1 B) / (Z + d2 B)). Every state has
one real root (T above the mixture's pseudo-critical a Omega_b / (R b
Omega_a)) with b/v beyond 1.2 times the critical packing fraction (the
vapours) or below 0.8 times it (the liquids), except the subcritical rows,
which list all roots, and the dense SRK CO2 at 310 K and 200 bar, which
both streams hold."""
from mpmath import mp, mpf, sqrt, log, polyroots

mp.dps = 30
R = mpf("8314.4")
EOS = {"PR": (mpf("0.4572355289"), mpf("0.0777960739"), 1 + sqrt(2), 1 - sqrt(2),
              lambda w: mpf("0.37464") + mpf("1.54226") * w - mpf("0.26992") * w * w),
       "SRK": (mpf("0.42747"), mpf("0.08664"), mpf(1), mpf(0),
               lambda w: mpf("0.48") + mpf("1.574") * w - mpf("0.176") * w * w)}
CO2 = (mpf("304.1282"), mpf("7.3773e6"), mpf("0.22394"))
CH4 = (mpf("190.564"), mpf("4.5992e6"), mpf("0.01142"))
T0, P0, CP = mpf("298.15"), mpf(101325), mpf(30000)


def state(eos, comps, T, P, x):
    T, P, x = mpf(T), mpf(P), [mpf(v) for v in x]
    Oa, Ob, d1, d2, mf = EOS[eos]
    a, da, b = [], [], []
    for Tc, Pc, w in comps:
        m = mf(w)
        al = 1 + m * (1 - sqrt(T / Tc))
        ac = Oa * R * R * Tc * Tc / Pc
        a.append(ac * al * al)
        da.append(-ac * al * m / sqrt(T * Tc))
        b.append(Ob * R * Tc / Pc)
    n = range(len(x))
    am = sum(x[i] * x[j] * sqrt(a[i] * a[j]) for i in n for j in n)
    dam = sum(x[i] * x[j] * (da[i] * a[j] + a[i] * da[j]) / (2 * sqrt(a[i] * a[j]))
              for i in n for j in n)
    bm = sum(x[i] * b[i] for i in n)
    A, B = am * P / (R * T) ** 2, bm * P / (R * T)
    u, w = d1 + d2, d1 * d2
    c = [1, (u - 1) * B - 1, A + (w - u) * B * B - u * B, -(A * B + w * B * B + w * B ** 3)]
    real = sorted(r.real for r in polyroots(c, maxsteps=400, extraprec=80)
                  if abs(r.imag) < mpf(10) ** -20 and r.real > B)
    hig = CP * (T - T0)
    sig = CP * log(T / T0) - R * log(P / P0) - R * sum(xi * log(xi) for xi in x if xi > 0)
    rows = []
    for Z in real:
        lg = log((Z + d1 * B) / (Z + d2 * B))
        hr = R * T * (Z - 1) + (T * dam - am) / (bm * (d1 - d2)) * lg
        sr = R * log(Z - B) + dam / (bm * (d1 - d2)) * lg
        lnphi = [b[i] / bm * (Z - 1) - log(Z - B)
                 - A / (B * (d1 - d2)) * (2 * sum(x[j] * sqrt(a[i] * a[j]) for j in n) / am
                                          - b[i] / bm) * lg for i in n]
        rows.append((P / (Z * R * T), bm * P / (Z * R * T), hig + hr, sig + sr, lnphi))
    return am * Ob / (R * bm * Oa), rows


if __name__ == "__main__":
    cases = [("SRK", [CO2], [1], 310, 100e5), ("SRK", [CO2], [1], 310, 200e5),
             ("SRK", [CO2], [1], 350, 300e5), ("PR", [CO2], [1], 310, 100e5),
             ("SRK", [CH4], [1], 200, 100e5), ("PR", [CH4], [1], 200, 100e5),
             ("SRK", [CO2, CH4], [0.8, 0.2], 300, 200e5),
             ("PR", [CO2, CH4], [0.8, 0.2], 300, 200e5),
             ("SRK", [CO2], [1], 290, 100e5), ("SRK", [CO2], [1], 280, 45e5),
             # the liquids
             ("SRK", [CO2], [1], 350, 50e5), ("SRK", [CO2], [1], 400, 150e5),
             ("PR", [CO2], [1], 320, 60e5), ("SRK", [CH4], [1], 250, 50e5),
             ("PR", [CH4], [1], 300, 150e5), ("SRK", [CO2, CH4], [0.5, 0.5], 300, 80e5),
             ("PR", [CO2, CH4], [0.8, 0.2], 350, 120e5), ("SRK", [CO2], [1], 300, 50e5)]
    for eos, comps, x, T, P in cases:
        Tcm, rows = state(eos, comps, T, P, x)
        print(eos, x, T, P, "Tcm", mp.nstr(Tcm, 8))
        for rho, beta, H, S, lnphi in rows:
            print("  rho", mp.nstr(rho, 15), "b/v", mp.nstr(beta, 6), "H", mp.nstr(H, 15),
                  "S", mp.nstr(S, 15), "lnphi", ", ".join(mp.nstr(l, 15) for l in lnphi))
