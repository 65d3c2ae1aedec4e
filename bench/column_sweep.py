#!/usr/bin/python3
"""Random ordinary distillation columns, calculated by the kernel as a user would.

Draws N columns from a seed: binaries and ternaries of H2O, H2, Chemical1 and
Chemical2 (hydrogen as a minor component), 4 to 40 stages, reflux and boil-up
ratios from 1 to 5, ideal, Peng-Robinson and SRK vapour-liquid stream types,
fed 0.01 kmol/s at 1 atm subcooled, at its bubble point or partly vaporised.
The feed temperature comes from the kernel's own flashes of the feed stream
(bisection on the vapour fraction of PT flashes), so the feed condition is
the model's. Each column is created with `kernel new Column` and calculated
with `kernel calculate` under a timeout; one line per case, then a summary
by outcome class.

  bench/column_sweep.py --kernel build/rel/subprojects/user/kernel --seed 1212 -n 90 -j 6
  bench/column_sweep.py ... --only 17          # one case of the draw again
  bench/column_sweep.py ... -n 400 --within Chemical1 Chemical2 --models PR SRK
  bench/column_sweep.py ... --draw water --seed 2 --only 2   # a case of another draw

--draw pressure, water or hydrogen draws other classes of columns (see
draw_kind): under pressure with pressure drops, water with Chemical1 or
Chemical2 on the cubics, ideal columns with hydrogen under pressure; their
cases are named kind:seed/#k.

--home DIR runs every kernel with HOME=DIR and a private SQLite store there
(created from the schema), leaving the user's store alone.

--compare OTHER runs every case with a second kernel too, the two in turn
(the first one first in even cases, the other in odd ones, so that a busy
machine weighs on both alike), and reports the classes that moved, the CPU
time of each by model, and the converged columns whose results (product
flows and fractions, end temperatures, duties) moved. Every converged
column's component and energy balances are checked on its exported
numbers. --json FILE keeps every result; --against FILE compares --kernel
with the results kept there, on the same feeds, without running the
kernel they came from again (a rule of the column's start-up taken out,
against the kernel with it).

  bench/column_sweep.py --kernel before/kernel --compare after/kernel \
      --seeds 2026 2027 2028 2029 -n 40 -j 4 --json sweep.json
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COMPONENTS = ["H2O", "H2", "Chemical1", "Chemical2", "Chemical3", "Chemical4", "Inert",
              "Metal1", "Metal2", "Salt1", "Salt2"]
VOLATILE = ["H2O", "H2", "Chemical1", "Chemical2"]
TYPES = {"ideal": "StreamIdealLiquidVapor", "PR": "StreamPengRobinsonLiquidVapor",
         "SRK": "StreamKwongRedlichSoaveLiquidVapor"}
CONDITIONS = ["subcooled", "bubble", "vaporised"]
P = 101325.0
FLOW = 0.01

# Outcome classes, worst first: crash (a signal, an assertion, or an error
# that escaped the calculation before its summary), timeout, unexplained
# (errors, none naming a physical reason), physical, converged, nofeed (the
# kernel could not flash the drawn feed).
CLASSES = ["crash", "timeout", "unexplained", "physical", "converged", "nofeed"]
# Error sentences that name a physical reason for a column without a steady state.
PHYSICAL = [r"has no bubble point", r"is unstable: the model predicts a second liquid phase"]
CRASH = [r"[Ff]atal assertion", r"[Aa]ssertion .* failed", r"unknown error code",
         r"Segmentation fault", r"terminate called"]


class Kernel:
    def __init__(self, path, home):
        self.path = os.path.abspath(path)
        self.env = dict(os.environ)
        if home:
            self.env["HOME"] = os.path.abspath(home)
            # unixODBC finds the user's data sources through the password
            # database, not HOME: name the private file outright.
            self.env["ODBCINI"] = os.path.join(os.path.abspath(home), ".odbc.ini")

    def run(self, args, timeout, cwd):
        """(status, stdout, stderr, seconds, cpu seconds); status None after the
        timeout. The output goes through files: a column's log runs to
        megabytes, and the child's own CPU time tells a slow column from a
        busy machine."""
        start = time.monotonic()
        with tempfile.TemporaryFile("w+") as out, tempfile.TemporaryFile("w+") as err:
            proc = subprocess.Popen([self.path] + args, cwd=cwd, env=self.env, text=True,
                                    stdout=out, stderr=err, start_new_session=True)
            status = None
            while True:
                pid, wstatus, usage = os.wait4(proc.pid, os.WNOHANG)
                if pid == proc.pid:
                    status = os.waitstatus_to_exitcode(wstatus)
                    break
                if time.monotonic() - start > timeout:
                    os.killpg(proc.pid, signal.SIGKILL)
                    pid, wstatus, usage = os.wait4(proc.pid, 0)
                    break
                time.sleep(0.05)
            proc.returncode = status if status is not None else -9
            out.seek(0)
            err.seek(0)
            return (status, out.read(), err.read(), time.monotonic() - start,
                    usage.ru_utime + usage.ru_stime)


def private_store(home, schema):
    """A private data source "persistency" under home, created once."""
    os.makedirs(home, exist_ok=True)
    db = os.path.join(os.path.abspath(home), "persistency.sqlite")
    if not os.path.exists(db):
        with open(schema) as sql:
            subprocess.run(["sqlite3", db], stdin=sql, stdout=subprocess.DEVNULL, check=True)
    with open(os.path.join(home, ".odbc.ini"), "w") as ini:
        ini.write("[persistency]\nDriver=SQLite3\nDatabase=%s\nTimeout=60000\n" % db)


def stream_quantities(prefix, fractions, T, pressure=P):
    q = {prefix + "T": T, prefix + "P": pressure, prefix + "Tphase.ndot": FLOW}
    for c in COMPONENTS:
        q[prefix + "Tphase.x[%s]" % c] = fractions.get(c, 0.0)
    return q


def last_line(text):
    lines = text.strip().splitlines()
    return lines[-1].strip() if lines else ""


class Flasher:
    """Vapour fractions of the feed from the kernel's PT flashes of a stream."""

    def __init__(self, kernel, typeU, fractions, pressure, workdir):
        self.kernel, self.typeU, self.fractions, self.workdir = kernel, typeU, fractions, workdir
        self.pressure = pressure
        self.cache = {}

    def vf(self, T):
        """The vapour fraction at T, or None where the kernel cannot flash it."""
        T = round(T, 4)
        if T not in self.cache:
            self.cache[T] = self._flash(T)
        return self.cache[T]

    def _flash(self, T):
        d = json.dumps({"quantities": stream_quantities("", self.fractions, T, self.pressure)})
        status, out, _, _, _ = self.kernel.run(["new", self.typeU, "S", "feed", d], 60, self.workdir)
        if status != 0:
            return None
        sid = last_line(out)
        try:
            status, _, _, _, _ = self.kernel.run(["calculate", sid], 60, self.workdir)
            if status != 0:
                return None
            self.kernel.run(["txt", sid], 60, self.workdir)
            with open(os.path.join(self.workdir, sid + ".txt")) as f:
                text = f.read()
        except OSError:
            return None
        finally:
            self.kernel.run(["remove", sid], 60, self.workdir)
        m = re.search(r"TAG = Vphase .*?\nfraction = ([-+0-9.eE]+)", text, re.S)
        return float(m.group(1)) if m else None

    def bisect(self, lo, hi, above, tol):
        """The lowest T in [lo, hi] (within tol) where above(vf) holds, given it
        fails at lo and holds at hi."""
        while hi - lo > tol:
            mid = 0.5 * (lo + hi)
            v = self.vf(mid)
            if v is None:  # a failed flash: look a hair aside
                v = self.vf(mid + 0.1 * tol)
            if v is None:
                return None
            if above(v):
                hi = mid
            else:
                lo = mid
        return hi


def feed_temperature(kernel, case, workdir):
    """(T, bubble point or None, feed vapour fraction) for the case's feed
    condition, or None where the kernel cannot flash its feed."""
    f = Flasher(kernel, TYPES[case["model"]], case["x"], feed_pressure(case), workdir)
    lo, hi = 120.0, 700.0
    vlo, vhi = f.vf(lo), f.vf(hi)
    if vlo is None or vhi is None or not vhi > 0:
        return None
    bubble = None
    if vlo <= 0:
        bubble = f.bisect(lo, hi, lambda v: v > 0, 0.05)
    rnd = random.Random(case["seed"])
    if case["condition"] == "subcooled" and bubble is not None:
        T = bubble - rnd.uniform(5.0, 30.0)
        # below the liquid's range of an ideal component the flash may fail
        while f.vf(T) is None and T < bubble - 1:
            T += 1.0
    elif case["condition"] == "bubble" and bubble is not None:
        T = bubble
    else:
        # partly vaporised (and the fallback of a feed without bubble point)
        target = rnd.uniform(0.1, 0.7)
        start = bubble if bubble is not None else lo
        if f.vf(start) is not None and f.vf(start) >= target:
            T = start
        else:
            T = f.bisect(start, hi, lambda v: v >= target, 0.05)
    if T is None or f.vf(T) is None:
        return None
    return T, bubble, f.vf(T)


def condition(T, bubble, vf):
    """The feed's condition as the kernel's flash has it."""
    if vf > 0:
        return "vaporised" if bubble is None or T > bubble else "bubble"
    return "subcooled"



def draw(seed, n):
    rnd = random.Random(seed)
    cases = []
    for k in range(n):
        comps = rnd.sample(VOLATILE, rnd.choice([2, 2, 3]))
        h2 = round(rnd.uniform(0.001, 0.05), 4) if "H2" in comps else 0.0
        x = fractions(rnd, comps, h2)
        stages = rnd.randint(4, 40)
        feed = min(stages - 1, max(1, int(round(stages * rnd.uniform(0.3, 0.7)))))
        cases.append(dict(k=k, seed=seed * 1000 + k, model=rnd.choice(list(TYPES)), x=x,
                          stages=stages, feedStage=feed, RR=round(rnd.uniform(1, 5), 1),
                          BR=round(rnd.uniform(1, 5), 1), condition=rnd.choice(CONDITIONS)))
    return cases


def feed_pressure(case):
    """The pressure of the feed stage (Pa), at which the feed comes in and
    its condition is drawn: the condenser's, its drop, and the feed stage's
    share of the column's drop (as the column spreads it)."""
    if "P1" not in case:
        return P
    return case["P1"] + case["dPc"] + case["feedStage"] * case["dPcol"] / (case["stages"] - 1)


def fractions(rnd, comps, h2):
    """Mole fractions of comps (rounded to 4 digits, summing to 1), with a
    share h2 of hydrogen where it is one of them."""
    x = {}
    if "H2" in comps:
        x["H2"] = h2
    rest = [c for c in comps if c != "H2"]
    weights = [rnd.uniform(0.1, 1.0) for _ in rest]
    left = 1.0 - x.get("H2", 0.0)
    for c, w in zip(rest, weights):
        x[c] = round(left * w / sum(weights), 4)
    x[rest[-1]] = round(1.0 - sum(v for c, v in x.items() if c != rest[-1]), 4)
    return x


def draw_pressure(rnd, pressurised):
    """The condenser's pressure and the two drops (Pa): 1 atm without drops,
    or 2 to 5 bar with a condenser drop of up to 0.2 bar and a column drop
    of up to 0.5 bar, each present in half the columns."""
    if not pressurised:
        return dict(P1=P, dPc=0.0, dPcol=0.0)
    return dict(P1=round(rnd.uniform(2e5, 5e5), -2),
                dPc=round(rnd.uniform(0.0, 2e4), -2) if rnd.random() < 0.5 else 0.0,
                dPcol=round(rnd.uniform(0.0, 5e4), -2) if rnd.random() < 0.5 else 0.0)


def draw_kind(seed, n, kind):
    """The draws of the classes beside the ordinary one:
    - "pressure": binaries and ternaries of H2O, Chemical1 and Chemical2, a
      third of them with 0.3 to 3 % hydrogen, every model, 4 to 40 stages,
      at 1 atm or (half of them) 2 to 5 bar with pressure drops;
    - "water": water with Chemical1 or Chemical2 (and a third of them with
      the other too) on PR and SRK, 10 to 40 stages, at 1 atm or 2 to 5 bar;
    - "hydrogen": ideal columns of 1 to 3 % hydrogen with one or two of H2O,
      Chemical1 and Chemical2 at 2 to 5 bar with pressure drops.
    Every feed condition in each."""
    rnd = random.Random("%s-%d" % (kind, seed))
    cases = []
    for k in range(n):
        if kind == "pressure":
            comps = rnd.sample(["H2O", "Chemical1", "Chemical2"], rnd.choice([2, 2, 3]))
            if rnd.random() < 1.0 / 3.0:
                comps.insert(0, "H2")
            h2 = round(rnd.uniform(0.003, 0.03), 4)
            model = rnd.choice(list(TYPES))
            stages = rnd.randint(4, 40)
            pressure = draw_pressure(rnd, rnd.random() < 0.5)
        elif kind == "water":
            chemical = rnd.choice(["Chemical1", "Chemical2"])
            comps = ["H2O", chemical]
            if rnd.random() < 1.0 / 3.0:
                comps.append("Chemical2" if chemical == "Chemical1" else "Chemical1")
            h2 = 0.0
            model = rnd.choice(["PR", "SRK"])
            stages = rnd.randint(10, 40)
            pressure = draw_pressure(rnd, rnd.random() < 0.5)
        elif kind == "hydrogen":
            comps = ["H2"] + rnd.sample(["H2O", "Chemical1", "Chemical2"], rnd.choice([1, 2]))
            h2 = round(rnd.uniform(0.01, 0.03), 4)
            model = "ideal"
            stages = rnd.randint(4, 40)
            pressure = dict(P1=round(rnd.uniform(2e5, 5e5), -2),
                            dPc=round(rnd.uniform(0.0, 2e4), -2),
                            dPcol=round(rnd.uniform(0.0, 5e4), -2))
        else:
            raise ValueError("no draw of kind " + kind)
        feed = min(stages - 1, max(1, int(round(stages * rnd.uniform(0.3, 0.7)))))
        cases.append(dict(k=k, seed=seed * 1000 + k, kind=kind, model=model,
                          x=fractions(rnd, comps, h2), stages=stages, feedStage=feed,
                          RR=round(rnd.uniform(1, 5), 1), BR=round(rnd.uniform(1, 5), 1),
                          condition=rnd.choice(CONDITIONS), **pressure))
    return cases


def case_name(case):
    """The case as its replay line names it: seed/#k, with its draw where it
    is not the ordinary one."""
    kind = case.get("kind")
    return "%s%d/#%d" % (kind + ":" if kind else "", case["seed"] // 1000, case["k"])


def describe(case):
    x = ",".join("%s=%g" % (c, v) for c, v in case["x"].items())
    text = "#%d %s %s N=%d f=%d RR=%g BR=%g %s" % (case["k"], case["model"], x, case["stages"],
                                                   case["feedStage"], case["RR"], case["BR"],
                                                   case["condition"])
    if "P1" in case:
        text += " P1=%g dPc=%g dPcol=%g" % (case["P1"], case["dPc"], case["dPcol"])
    if case.get("kind"):
        text = case["kind"] + ":" + str(case["seed"] // 1000) + text
    return text


def classify(status, out, err):
    text = out + err
    if status is None:
        return "timeout"
    if any(re.search(p, text) for p in CRASH) or status not in (0, 172):
        return "crash"
    m = re.search(r"Computation complete with (\d+) errors", out)
    # An error that escaped the calculation ends it without its summary.
    if not m:
        return "crash"
    if status == 0 and m.group(1) == "0":
        return "converged"
    if any(re.search(p, text) for p in PHYSICAL):
        return "physical"
    return "unexplained"


def first_error(out, err):
    """The error that says most: one naming a physical reason, else the first
    filed on the column itself, else the first."""
    logged = [l.strip() for l in re.findall(r"===== Logging error (.*)", out)]
    for line in logged:
        if any(re.search(p, line) for p in PHYSICAL):
            return line
    for line in logged:
        if line.endswith(" in C"):
            return line
    if logged:
        return logged[0]
    lines = [l for l in err.splitlines() if l.strip()]
    return lines[0].strip() if lines else ""


def exported(text):
    """The quantities of a txt export by their path below the root
    ("B/Tphase/H"), in SI units."""
    values, path = {}, []
    for line in text.splitlines():
        m = re.match(r"\*\*\* Begin (\S+)", line)
        if m and not line.endswith("attributes"):
            path.append(m.group(1))
            continue
        if line.startswith("*** End "):
            if path:
                path.pop()
            continue
        m = re.match(r"(\S+) = ([-+0-9.eE]+|nan|-?inf)( |$)", line)
        if m:
            values.setdefault("/".join(path + [m.group(1)]), float(m.group(2)))
    return values


def column_results(values):
    """The results of a calculated column that a user reads, and its
    balances: the largest component balance over the feed, and the energy
    balance (F H_F - D H_D - DV H_DV - B H_B - Q1 - QN) over its largest
    term."""
    flow = {s: values.get(s + "/Tphase/ndot", float("nan")) for s in ("F", "D", "DV", "B")}
    r = {"D": flow["D"], "DV": flow["DV"], "B": flow["B"], "Q1": values.get("Q1"),
         "QN": values.get("QN"), "Tcondenser": values.get("D/T"), "Treboiler": values.get("B/T")}
    for s in ("D", "DV", "B"):
        for i in range(len(COMPONENTS)):
            r["%s.x[%d]" % (s, i)] = values.get("%s/Tphase/x[%d]" % (s, i), 0.0)
    balance = 0.0
    for i in range(len(COMPONENTS)):
        n = lambda s: flow[s] * values.get("%s/Tphase/x[%d]" % (s, i), 0.0)
        balance = max(balance, abs(n("D") + n("DV") + n("B") - n("F")) / flow["F"])
    terms = [flow["F"] * values.get("F/Tphase/H", float("nan"))]
    terms += [-flow[s] * values.get(s + "/Tphase/H", 0.0) for s in ("D", "DV", "B") if flow[s]]
    terms += [-values.get("Q1", float("nan")), -values.get("QN", float("nan"))]
    biggest = max(abs(t) for t in terms)
    r["componentBalance"] = balance
    r["energyBalance"] = abs(sum(terms)) / biggest if biggest > 0 else abs(sum(terms))
    return r


def moved(a, b):
    """The largest relative move between two results, and what moved. A
    fraction is compared with the sum of the two when both are tiny."""
    worst, what = 0.0, ""
    for key in a:
        if key in ("componentBalance", "energyBalance") or a[key] is None or b.get(key) is None:
            continue
        x, y = a[key], b[key]
        scale = max(abs(x), abs(y))
        if ".x[" in key:
            scale = max(scale, 1e-6)
        if scale == 0:
            continue
        d = abs(x - y) / scale
        if not d <= worst:
            worst, what = d, key
    return worst, what


def calculate_column(kernel, case, info, timeout, logs, workdir, suffix=""):
    """Creates the case's column with kernel and calculates it; the result."""
    q = stream_quantities("F.", case["x"], info["T"], feed_pressure(case))
    q = {k.replace("F.Tphase", "F:Tphase"): v for k, v in q.items()}
    q.update(RR=case["RR"], BR=case["BR"])
    if "P1" in case:
        q.update(P1=case["P1"], consenserDeltaP=case["dPc"], columnDeltaP=case["dPcol"])
    d = json.dumps({"stringOptions": {"typeU": TYPES[case["model"]]},
                    "integerOptions": {"stages": case["stages"], "feedStage": case["feedStage"]},
                    "quantities": q})
    status, out, err, _, _ = kernel.run(["new", "Column", "C", "sweep column", d], 120, workdir)
    if status != 0:
        return dict(info, cls=classify(status, out, err) if status != 163 else "unexplained",
                    status=status, seconds=0.0, line="new: " + first_error(out, err))
    cid = last_line(out)
    status, out, err, seconds, cpu = kernel.run(["calculate", cid], timeout, workdir)
    if logs:
        name = "case-%s%d-%d%s.log" % (case["kind"] + "-" if case.get("kind") else "",
                                        case["seed"] // 1000, case["k"], suffix)
        with open(os.path.join(logs, name), "w") as log:
            log.write(out + "\n----- stderr\n" + err)
    m = re.search(r"Computation complete with (\d+) errors and (\d+) warnings", out)
    r = dict(info, id=cid, status="timeout" if status is None else status,
             cls=classify(status, out, err), seconds=seconds, cpu=cpu,
             errors=m.group(1) if m else "-", warnings=m.group(2) if m else "-",
             line=first_error(out, err))
    if r["cls"] == "converged":
        kernel.run(["txt", cid], 120, workdir)
        try:
            with open(os.path.join(workdir, cid + ".txt")) as f:
                r["results"] = column_results(exported(f.read()))
        except (OSError, ValueError, KeyError) as e:
            r["line"] = "no export: %s" % e
    return r


def run_case(kernel, case, timeout, logs, other=None, known=None):
    """The case's result with kernel, and with other too (as "other"); known,
    a stored result of the case, gives the feed and stands for the first
    kernel's."""
    workdir = tempfile.mkdtemp(prefix="column_sweep_")
    try:
        if known is not None:
            if known["cls"] == "nofeed":
                return dict(known, other=dict(known))
            info = {k: known[k] for k in list(case) + ["T", "bubble", "vf", "condition"]}
            return dict(known, other=calculate_column(kernel, case, info, timeout, logs, workdir))
        feed = feed_temperature(kernel, case, workdir)
        if feed is None:
            r = dict(case, cls="nofeed", status="-", line="the kernel cannot flash the feed")
            return dict(r, other=dict(r)) if other else r
        T, bubble, vf = feed
        info = dict(case, T=T, bubble=bubble, vf=vf, condition=condition(T, bubble, vf))
        if other is None:
            return calculate_column(kernel, case, info, timeout, logs, workdir)
        runs = [(kernel, ""), (other, "-other")]
        if case["k"] % 2:
            runs.reverse()
        results = {s: calculate_column(k, case, info, timeout, logs, workdir, s) for k, s in runs}
        return dict(results[""], other=results["-other"])
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def report(r):
    feed = ""
    if "T" in r:
        feed = " T=%.2f Tb=%s vf=%.3f" % (r["T"], "%.2f" % r["bubble"] if r["bubble"] else "-",
                                         r["vf"])
    return "%-11s %s%s | rc=%s e=%s w=%s %.1fs cpu=%.1fs id=%s | %s" % (
        r["cls"], describe(r), feed, r["status"], r.get("errors", "-"), r.get("warnings", "-"),
        r.get("seconds", 0.0), r.get("cpu", 0.0), r.get("id", "-"), r["line"][:200])


def balances_text(r):
    res = r.get("results")
    if not res:
        return ""
    return " bal=%.1e/%.1e" % (res["componentBalance"], res["energyBalance"])


def compare_text(r):
    o = r["other"]
    text = "%-11s -> %-11s %s | cpu %.1f -> %.1f s%s ->%s" % (
        r["cls"], o["cls"], describe(r), r.get("cpu", 0.0), o.get("cpu", 0.0), balances_text(r),
        balances_text(o))
    if r.get("results") and o.get("results"):
        d, what = moved(r["results"], o["results"])
        text += " moved %.1e (%s)" % (d, what)
    for x in (r, o):
        if x["cls"] not in ("converged", "nofeed"):
            text += " | " + x["line"][:160]
    return text


def percentile(values, share):
    values = sorted(values)
    if not values:
        return float("nan")
    return values[min(len(values) - 1, int(share * len(values)))]


def distribution(results, label):
    """CPU seconds by model: median, 90th percentile and largest, with the
    largest's case."""
    print("  %s:" % label)
    for model in TYPES:
        rs = [r for r in results if r["model"] == model and "cpu" in r]
        if not rs:
            continue
        cpu = [r["cpu"] for r in rs]
        top = max(rs, key=lambda r: r["cpu"])
        print("    %-5s %3d columns: median %6.2f s, 90%% %6.2f s, largest %6.2f s (%s, %s)" % (
            model, len(rs), percentile(cpu, 0.5), percentile(cpu, 0.9), top["cpu"],
            case_name(top), top["cls"]))
        for cls in ("converged", "physical"):
            c = [r["cpu"] for r in rs if r["cls"] == cls]
            if c:
                print("          %-9s %3d: median %6.2f s, largest %6.2f s" % (
                    cls, len(c), percentile(c, 0.5), max(c)))


def summarise_comparison(results):
    both = [(r, r["other"]) for r in results]
    print("\nClasses, first kernel -> other:")
    moves = {}
    for a, b in both:
        moves.setdefault((a["cls"], b["cls"]), []).append(case_name(a))
    for (x, y), ks in sorted(moves.items()):
        print("  %-11s -> %-11s %3d  %s" % (x, y, len(ks), " ".join(ks) if x != y else ""))
    print("\nCPU time of calculate:")
    distribution([a for a, _ in both], "first kernel")
    distribution([b for _, b in both], "other kernel")
    print("\nConverged by both, results that moved by more than 1e-9:")
    for a, b in both:
        if a.get("results") and b.get("results"):
            d, what = moved(a["results"], b["results"])
            if d > 1e-9:
                print("  %-60s %.2e in %s (%s -> %s)" % (describe(a)[:60], d, what,
                                                       a["results"][what], b["results"][what]))
    print("\nConverged columns whose balances are open by more than 1e-9:")
    for label, side in (("first", 0), ("other", 1)):
        for pair in both:
            r = pair[side]
            res = r.get("results")
            if res and not (res["componentBalance"] <= 1e-9 and res["energyBalance"] <= 1e-9):
                print("  %s %s: component %.1e, energy %.1e" % (
                    label, describe(r), res["componentBalance"], res["energyBalance"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--kernel", default="build/release/subprojects/user/kernel")
    ap.add_argument("--compare", help="a second kernel, run on every case in turn with the first")
    ap.add_argument("--seed", type=int, default=1212)
    ap.add_argument("--seeds", type=int, nargs="*", help="several draws, n cases each")
    ap.add_argument("--draw", choices=["ordinary", "pressure", "water", "hydrogen"],
                    default="ordinary", help="the class of columns drawn (see draw_kind)")
    ap.add_argument("-n", type=int, default=90)
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--timeout", type=float, default=120.0, help="seconds per calculation")
    ap.add_argument("--only", type=int, nargs="*", help="case numbers of the draw to run")
    ap.add_argument("--home", help="a private store under this directory")
    ap.add_argument("--logs", help="a directory for each calculation's output")
    ap.add_argument("--json", help="a file for every result")
    ap.add_argument("--against", help="the --json file of an earlier run of the same draws: "
                    "its feeds and results (its other kernel's, where it compared two) stand "
                    "for the first kernel's, and --kernel is the other")
    ap.add_argument("--within", nargs="*", help="only cases whose components are among these")
    ap.add_argument("--models", nargs="*", choices=list(TYPES), help="only cases of these models")
    a = ap.parse_args()
    if a.home:
        schema = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "subprojects",
                              "persistency", "sql", "schema-sqlite.sql")
        private_store(a.home, schema)
    kernel = Kernel(a.kernel, a.home)
    other = Kernel(a.compare, a.home) if a.compare else None
    if a.logs:
        os.makedirs(a.logs, exist_ok=True)
    seeds = a.seeds or [a.seed]
    cases = [c for seed in seeds
             for c in (draw(seed, a.n) if a.draw == "ordinary" else draw_kind(seed, a.n, a.draw))]
    if a.only:
        cases = [c for c in cases if c["k"] in a.only]
    if a.within:
        cases = [c for c in cases if set(c["x"]) <= set(a.within)]
    if a.models:
        cases = [c for c in cases if c["model"] in a.models]
    known = {}
    if a.against:
        with open(a.against) as f:
            # The other kernel's results where that run compared two.
            known = {(r.get("kind"), r["seed"], r["k"]): dict(r.get("other", r), other=None)
                     for r in json.load(f)}
        cases = [c for c in cases if (c.get("kind"), c["seed"], c["k"]) in known]
    compared = other is not None or a.against
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.j) as pool:
        futures = [pool.submit(run_case, kernel, c, a.timeout, a.logs, other,
                               known.get((c.get("kind"), c["seed"], c["k"]))) for c in cases]
        for future in concurrent.futures.as_completed(futures):
            r = future.result()
            results.append(r)
            print((compare_text(r) if compared else report(r) + balances_text(r)), flush=True)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(sorted(results, key=lambda r: r["seed"]), f, indent=1)
    print("\nSummary (seeds %s, %d cases, timeout %g s):" % (
        " ".join(map(str, seeds)), len(results), a.timeout))
    for cls in CLASSES:
        members = sorted((r for r in results if r["cls"] == cls), key=lambda r: r["seed"])
        if members:
            print("  %-11s %3d  %s" % (cls, len(members), " ".join(
                case_name(r) for r in members)))
    if compared:
        summarise_comparison(results)
    return 0


if __name__ == "__main__":
    sys.exit(main())
