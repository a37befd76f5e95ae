"""Benchmark of the generated wrapper classes, run on demand (not a test):

    ./run python bench/bench_classes.py

Measures three calls on velmor.polyra's wrappers, each beside the same shape of call on a
hand-written C-API extension type (bench/ext/capi_bench.cpp) and on a pybind11 binding
(bench/ext/pybind_bench.cpp) whose native functions do nothing:
  - a property read, `node.visible`;
  - a method with one signature, `scene.get_animation_clip("x")`;
  - a method call that binds the fourth of five overloads, `scene.save(file_name, format)`
    (the earlier ones take a stream, or one argument).
The wrapper figures run twice, each in its own process: against the stand-in's entries, and with
VELMOR_STANDIN_FLOOR=1, under which those entries return their zero value at once (no property
is read, no file written); the floor is what our own code costs. The goals at the floor: within
2x of the C-API type, and the fourth overload within 2x of the single-signature call. Needs the
comparison modules of build/bench (the pybind11 one only when pybind11-dev was there at build).
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

BUILD = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))

CALLS = r"""
import importlib, json, os, sys, time
which, folder = sys.argv[1], sys.argv[2]
# The stand-in's real save writes a file per call: fewer calls and rounds there.
REAL = which == "velmor" and os.environ["VELMOR_STANDIN_FLOOR"] != "1"
N, ROUNDS = (1000, 5) if REAL else (20000, 15)

if which == "velmor":
    import velmor.polyra as p
    node, scene, fmt = p.Node(), p.Scene(), p.FileFormat.COLLADA
else:
    m = importlib.import_module(which)
    node = scene = m.Thing()
    fmt = m.FileFormat()
target = os.path.join(folder, "bench.out")

def read():
    n = node
    for _ in range(N):
        n.visible

def single():
    get = scene.get_animation_clip
    for _ in range(N):
        get("x")

def fourth():
    save, t, f = scene.save, target, fmt
    for _ in range(N):
        save(t, f)

def empty():
    for _ in range(N):
        pass

def per_call(fn, rounds=ROUNDS):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best / N

loop = per_call(empty)
print(json.dumps({name: max(per_call(fn) - loop, 0.0) for name, fn in
                  (("read", read), ("single", single), ("fourth", fourth))}))
"""

SHAPES = (("read", "property read node.visible"),
          ("single", "one signature get_animation_clip(\"x\")"),
          ("fourth", "4th of 5 overloads save(name, format)"))


def run(which, folder, floor=False):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD / "bench"), str(BUILD / "site"), env.get("PYTHONPATH", "")])
    env.setdefault("NETCORE_WRAPPER_NETCORE_DIR_velmor", str(BUILD / "dotnet"))
    env.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_velmor", str(BUILD / "assemblies"))
    env.pop("VELMOR_STANDIN_CALL_LOG", None)
    env.pop("VELMOR_STANDIN_THROW", None)
    env["VELMOR_STANDIN_FLOOR"] = "1" if floor else "0"
    done = subprocess.run([sys.executable, "-c", CALLS, which, folder], env=env, capture_output=True, text=True)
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
    if not available("bench_capi"):
        raise SystemExit("build/bench/bench_capi is missing: build the tree first (./run build)")
    with tempfile.TemporaryDirectory() as folder:
        runs = {"velmor": lambda: run("velmor", folder), "floor": lambda: run("velmor", folder, floor=True),
                "capi": lambda: run("bench_capi", folder)}
        if available("bench_pybind"):
            runs["pybind"] = lambda: run("bench_pybind", folder)
        got = best_of(runs)
    pybind = got.get("pybind")
    print("  %-40s %10s %10s %10s %10s  %-8s %-8s" % ("ns per call", "velmor", "floor", "C-API", "pybind11",
                                                      "fl/C-API", "fl/pyb"))
    for key, what in SHAPES:
        floor, capi = got["floor"][key], got["capi"][key]
        print("  %-40s %10.1f %10.1f %10.1f %10s  x%-7.2f %s" % (
            what, got["velmor"][key] * 1e9, floor * 1e9, capi * 1e9,
            "%.1f" % (pybind[key] * 1e9) if pybind else "-", floor / capi if capi else float("inf"),
            "x%.2f" % (floor / pybind[key]) if pybind and pybind[key] else "-"))
    for column in ("floor", "capi") + (("pybind",) if pybind else ()):
        f = got[column]
        print("  4th overload / one signature (%s): x%.2f" % (column, f["fourth"] / f["single"] if f["single"] else 0))


if __name__ == "__main__":
    main()
