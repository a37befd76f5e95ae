"""Benchmark of the generated value-type wrappers, run on demand (not a test):

    ./run python bench/bench_values.py

Measures three calls on velmor.polyra.utilities' wrappers, each beside the same shape on a small
Python class with __slots__, a hand-written C-API extension type (bench/ext/capi_values.cpp) and
a pybind11 binding of an equivalent native struct (bench/ext/pybind_values.cpp):
  - a property read, `v.x`;
  - a Vector3 addition, `Vector3(a.x + b.x, a.y + b.y, a.z + b.z)` (the managed type has no
    operator, so the sum is built from six reads and a constructor call, the same on every column);
  - a Matrix4 multiplication, `m.concatenate(n)`, a new matrix each time.
The wrapper figures run twice, each in its own process: against the stand-in's entries (which
compute), and with VELMOR_STANDIN_FLOOR=1, under which those entries return at once (a read gives
0, a constructor or product a new handle of one kept value); the floor is what our own code costs.
The goal at the floor: within 2x of the C-API type.
"""
import json
import os
import pathlib
import subprocess
import sys

BUILD = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))

CALLS = r"""
import importlib, json, sys, time
which = sys.argv[1]
N, ROUNDS = 20000, 15

if which == "velmor":
    from velmor.polyra import utilities as m
elif which == "python":
    class Vector3:
        __slots__ = ("x", "y", "z")
        def __init__(self, x=0.0, y=0.0, z=0.0):
            self.x, self.y, self.z = x, y, z

    class Matrix4:
        __slots__ = ("m",)
        def __init__(self, m=None):
            self.m = m or [1.0 if i % 5 == 0 else 0.0 for i in range(16)]
        def concatenate(self, m2):
            a, b = self.m, m2.m
            return Matrix4([sum(a[i * 4 + k] * b[k * 4 + j] for k in range(4)) for i in range(4) for j in range(4)])

    class m:
        pass
    m.Vector3, m.Matrix4 = Vector3, Matrix4
else:
    m = importlib.import_module(which)

V, M = m.Vector3, m.Matrix4
a, b = V(1.0, 2.0, 3.0), V(4.0, 5.0, 6.0)
p, q = M(), M()

def read():
    v = a
    for _ in range(N):
        v.x

def add():
    for _ in range(N):
        V(a.x + b.x, a.y + b.y, a.z + b.z)

def multiply():
    c = p.concatenate
    for _ in range(N):
        c(q)

def empty():
    for _ in range(N):
        pass

def per_call(fn):
    best = float("inf")
    for _ in range(ROUNDS):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best / N

loop = per_call(empty)
print(json.dumps({name: max(per_call(fn) - loop, 0.0) for name, fn in
                  (("read", read), ("add", add), ("multiply", multiply))}))
"""

SHAPES = (("read", "property read v.x"),
          ("add", "Vector3 addition (6 reads, 1 construction)"),
          ("multiply", "Matrix4 multiplication m.concatenate(n)"))


def run(which, floor=False):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD / "bench"), str(BUILD / "site"), env.get("PYTHONPATH", "")])
    env.setdefault("NETCORE_WRAPPER_NETCORE_DIR_velmor", str(BUILD / "dotnet"))
    env.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_velmor", str(BUILD / "assemblies"))
    env.pop("VELMOR_STANDIN_CALL_LOG", None)
    env.pop("VELMOR_STANDIN_THROW", None)
    env["VELMOR_STANDIN_FLOOR"] = "1" if floor else "0"
    done = subprocess.run([sys.executable, "-c", CALLS, which], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(done.stderr)
    return json.loads(done.stdout.strip().splitlines()[-1])


def available(module):
    return any((BUILD / "bench").glob(module + ".*.so"))


def best_of(runs, rounds=5):
    """Each figure the best of `rounds` processes, run in turn so that a change of the machine's
    load tilts no column against another."""
    best = {}
    for _ in range(rounds):
        for key, fn in runs.items():
            got = fn()
            best[key] = got if key not in best else {k: min(v, got[k]) for k, v in best[key].items()}
    return best


def main():
    if not available("bench_capi_values"):
        raise SystemExit("build/bench/bench_capi_values is missing: build the tree first (./run build)")
    runs = {"velmor": lambda: run("velmor"), "floor": lambda: run("velmor", floor=True),
            "python": lambda: run("python"), "capi": lambda: run("bench_capi_values")}
    if available("bench_pybind_values"):
        runs["pybind"] = lambda: run("bench_pybind_values")
    got = best_of(runs)
    pybind = got.get("pybind")
    print("  %-44s %9s %9s %9s %9s %9s  %-8s %-8s" % ("ns per call", "velmor", "floor", "Python", "C-API",
                                                      "pybind11", "fl/C-API", "fl/pyb"))
    for key, what in SHAPES:
        floor, capi = got["floor"][key], got["capi"][key]
        print("  %-44s %9.1f %9.1f %9.1f %9.1f %9s  x%-7.2f %s" % (
            what, got["velmor"][key] * 1e9, floor * 1e9, got["python"][key] * 1e9, capi * 1e9,
            "%.1f" % (pybind[key] * 1e9) if pybind else "-", floor / capi if capi else float("inf"),
            "x%.2f" % (floor / pybind[key]) if pybind and pybind[key] else "-"))


if __name__ == "__main__":
    main()
