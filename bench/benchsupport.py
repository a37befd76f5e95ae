"""What the bench/ scripts share: the build tree they measure, the child process each figure is
taken in (a fresh process per run, since the host and its registrations are once per process),
with or without the stand-in's floor (VELMOR_STANDIN_FLOOR=1: the benchmarked entries answer at
once, so a figure shows our own code), the best of several such processes, the timing loop a
child runs, and callgrind's instruction counts of the sections bench_probe marks.

A child's code imports this module too (bench/ is on its path) for `per_call` and `timed`.
"""
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
BUILD = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", HERE.parent / "build"))


def environment(floor=False, paths=("bench", "site")):
    """The child's environment: the build tree's `paths` (and bench/ itself) first, the platform
    folders, no stand-in test control but the floor."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(HERE)] + [str(BUILD / p) for p in paths]
                                        + [p for p in [env.get("PYTHONPATH")] if p])
    env.setdefault("NETCORE_WRAPPER_NETCORE_DIR_velmor", str(BUILD / "dotnet"))
    env.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_velmor", str(BUILD / "assemblies"))
    env.pop("VELMOR_STANDIN_CALL_LOG", None)
    env.pop("VELMOR_STANDIN_THROW", None)
    env["VELMOR_STANDIN_FLOOR"] = "1" if floor else "0"
    return env


def run(code, *args, floor=False, paths=("bench", "site"), prefix=(), timeout=None):
    """Runs `code` in a child interpreter; returns the last line it printed (exits with the
    child's output when it fails)."""
    done = subprocess.run([*prefix, sys.executable, "-c", code, *args], env=environment(floor, paths),
                          capture_output=True, text=True, timeout=timeout)
    if done.returncode != 0:
        raise SystemExit(done.stdout + done.stderr)
    return done.stdout.strip().splitlines()[-1]


def run_json(code, *args, **options):
    return json.loads(run(code, *args, **options))


def pick_min(a, b):
    """The smaller of two figures, item by item through lists and dictionaries."""
    if isinstance(a, dict):
        return {k: pick_min(v, b[k]) for k, v in a.items()}
    if isinstance(a, list):
        return [pick_min(x, y) for x, y in zip(a, b)]
    return min(a, b)


def best_of(runs, rounds=5):
    """{name: figures} from {name: callable}, each the best of `rounds` processes, run in turn so
    that a change of the machine's load tilts no column against another (a process's speed
    also varies from one start to the next with where its memory lands)."""
    best = {}
    for _ in range(rounds):
        for key, fn in runs.items():
            got = fn()
            best[key] = got if key not in best else pick_min(best[key], got)
    return best


def available(module):
    return any((BUILD / "bench").glob(module + ".*.so"))


def require(*modules):
    missing = [m for m in modules if not available(m)]
    if missing:
        raise SystemExit("build/bench/%s missing: build the tree first (./run build)" % ", ".join(missing))


# ---- the child's side ----

def timed(fn, rounds=5):
    """The best wall time of `rounds` runs of fn()."""
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def per_call(loops, n, rounds=15):
    """{name: seconds per call} of {name: fn}, each fn a loop of `n` calls, the cost of an empty
    loop of `n` taken off."""
    def empty():
        for _ in range(n):
            pass
    loop = timed(empty, rounds) / n
    return {name: max(timed(fn, rounds) / n - loop, 0.0) for name, fn in loops.items()}


# ---- callgrind ----

def valgrind():
    return shutil.which("valgrind")


class Dump:
    """One callgrind dump: the instructions each object file ran in its own code (`own`), and
    the inclusive instructions of the calls from one object file into another (`calls`,
    {(caller, callee): instructions})."""

    def __init__(self, text):
        self.own, self.calls = {}, {}
        names = {}
        current = callee = None
        after_call = False
        for line in text.splitlines():
            if not line:
                continue
            if line[0].isdigit() or line[0] in "+-*":
                parts = line.split()
                cost = int(parts[1]) if len(parts) > 1 else 0
                if after_call:
                    key = (current, callee or current)
                    self.calls[key] = self.calls.get(key, 0) + cost
                    after_call, callee = False, None
                else:
                    self.own[current] = self.own.get(current, 0) + cost
            elif line.startswith(("ob=", "cob=")):
                key, _, value = line.partition("=")
                compressed = re.match(r"\((\d+)\)(?: (.*))?$", value)
                if compressed:
                    if compressed.group(2) is not None:
                        names[compressed.group(1)] = compressed.group(2)
                    value = names.get(compressed.group(1), "?")
                if key == "ob":
                    current = value
                else:
                    callee = value
            elif line.startswith("calls="):
                after_call = True

    def total(self):
        return sum(self.own.values())

    def share(self, inside, outside):
        """The instructions run on behalf of the object files `inside(name)` accepts: the calls
        into them from the others, less their calls back into those `outside(name)` accepts
        (what they call elsewhere, the C library say, stays theirs)."""
        into = sum(v for (a, b), v in self.calls.items() if not inside(a) and inside(b))
        back = sum(v for (a, b), v in self.calls.items() if inside(a) and outside(b))
        return into - back


def callgrind(code, *args, keep=None, **options):
    """Runs `code` under callgrind with the collection off but inside bench_probe's sections;
    returns {label: Dump} of the sections. With `keep`, the dumps stay in that folder
    (callgrind_annotate reads them)."""
    folder = keep or tempfile.mkdtemp(prefix="velmor-bench-")
    try:
        os.makedirs(folder, exist_ok=True)
        out = os.path.join(folder, "callgrind.out")
        run(code, *args, prefix=("valgrind", "--tool=callgrind", "--collect-atstart=no",
                                 "--callgrind-out-file=" + out), **options)
        counts = {}
        dumps = [name for name in os.listdir(folder) if re.fullmatch(r"callgrind\.out\.\d+", name)]
        # In dump order: a label measured again keeps its last count.
        for name in sorted(dumps, key=lambda name: int(name.rpartition(".")[2])):
            with open(os.path.join(folder, name)) as dump:
                text = dump.read()
            label = re.search(r"^desc: Trigger: Client Request: (.*)$", text, re.M)
            if label:
                dump = Dump(text)
                summary = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
                if summary is None or int(summary.group(1)) != dump.total():
                    raise SystemExit("%s: the own costs do not add up to the dump's total" % name)
                counts[label.group(1)] = dump
        return counts
    finally:
        if keep is None:
            shutil.rmtree(folder, ignore_errors=True)
