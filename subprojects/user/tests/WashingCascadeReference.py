#!/usr/bin/python3
"""Reference flows of an attack section (attack stage and N counter-current
washing stages) calculated from its defaults, for ExampleModelsTest.

Written from the process description alone, not from the kernel's code:
every stream enters at 10000 kg/h, 1/11 of it by mass for each of the 11
components; Inert, Metal1, Metal2 and Salt2 are solids, the rest liquid.
No reaction runs. A stage mixes its two inlets; its filter passes 0.0005 of
each solid to the filtrate and the same fraction s of every liquid, chosen
so that the cake keeps liquid = solid reaching the filter * hum / (1 - hum),
hum = 0.45. The attack stage takes S01 (solid) and S02 (reactant): its cake
S04 enters washing stage 0, its filtrate is S06. Washing stage k takes the
cake of stage k-1 and the filtrate of stage k+1; the last one takes the wash
water S03 and gives the washed solid S05; stage 0's filtrate is S07.

The cascade is solved with scipy's fsolve on the filtrates of stages 1..N-1,
then checked: the section's component balances and the washed cake's
liquid to 1e-12.
Prints, per N, the mass flow (kg/s) of one liquid and of one solid component
in S05, S06 and S07 (by symmetry every liquid component, and every solid
one, flows alike).

    /usr/bin/python3 WashingCascadeReference.py
"""
import numpy as np
from scipy.optimize import fsolve

N_COMPONENTS = 11
SOLIDS = [6, 7, 8, 10]  # Inert, Metal1, Metal2, Salt2
LIQUIDS = [i for i in range(N_COMPONENTS) if i not in SOLIDS]
HUM = 0.45
SOLID_TO_FILTRATE = 0.0005
FEED = np.full(N_COMPONENTS, 10000.0 / 3600.0 / N_COMPONENTS)


def stage(in1, in2):
    """Cake and filtrate of one stage."""
    mixed = in1 + in2
    solid = mixed[SOLIDS].sum()
    liquid = mixed[LIQUIDS].sum()
    kept = solid * HUM / (1.0 - HUM)
    split = np.zeros(N_COMPONENTS)
    split[SOLIDS] = SOLID_TO_FILTRATE
    split[LIQUIDS] = 1.0 - kept / liquid
    filtrate = split * mixed
    return mixed - filtrate, filtrate


def section(stages, s01=FEED, s02=FEED, s03=FEED):
    cake04, s06 = stage(s01, s02)

    def washing(torn):
        # torn[k-1] is the filtrate that stage k sends up (k = 1..N-1).
        filtrates = [None] + [torn[(k - 1) * N_COMPONENTS:k * N_COMPONENTS]
                              for k in range(1, stages)]
        cake = cake04
        out = []
        for k in range(stages):
            above = filtrates[k + 1] if k + 1 < stages else s03
            cake, filtrate = stage(cake, above)
            out.append(filtrate)
        return cake, out

    def residual(torn):
        _, out = washing(torn)
        return np.concatenate(out[1:]) - torn if stages > 1 else np.zeros(0)

    start = np.tile(s03, stages - 1)
    torn = fsolve(residual, start, xtol=1e-12) if stages > 1 else start
    s05, out = washing(torn)
    s07 = out[0]
    assert np.all(np.abs(residual(torn)) < 1e-12)
    # Every component balances over the section, and the washed cake keeps
    # the liquid of hum on the solid that reached its filter.
    assert np.max(np.abs(s01 + s02 + s03 - s05 - s06 - s07)) < 1e-12
    reached = s05[SOLIDS].sum() / (1.0 - SOLID_TO_FILTRATE)
    assert abs(s05[LIQUIDS].sum() - reached * HUM / (1.0 - HUM)) < 1e-12
    return s05, s06, s07


def feed(kg_per_s, fractions):
    flows = np.zeros(N_COMPONENTS)
    for i, w in fractions.items():
        flows[i] = kg_per_s * w
    return flows


if __name__ == '__main__':
    for n in (1, 2, 3, 4, 5):
        s05, s06, s07 = section(n)
        print('defaults, N = %d' % n)
        for tag, s in (('S05', s05), ('S06', s06), ('S07', s07)):
            print('  %s liquid %.17g solid %.17g' % (tag, s[LIQUIDS[0]], s[SOLIDS[0]]))
    # Washed with water: 0.3 kg/s of solid (Metal1 0.8, Inert 0.2), 1 kg/s of
    # reactant (H2O 0.9, Chemical1 0.1), 0.8 kg/s of water.
    H2O, CHEMICAL1, INERT, METAL1 = 0, 2, 6, 7
    for n in (3,):
        s05, s06, s07 = section(n, feed(0.3, {METAL1: 0.8, INERT: 0.2}),
                                feed(1.0, {H2O: 0.9, CHEMICAL1: 0.1}), feed(0.8, {H2O: 1.0}))
        print('washed with water, N = %d (H2O, Chemical1, Inert, Metal1)' % n)
        for tag, s in (('S05', s05), ('S06', s06), ('S07', s07)):
            print('  %s %s' % (tag, ' '.join('%.17g' % s[i] for i in (H2O, CHEMICAL1, INERT, METAL1))))
