"""Benchmark of the generated wrapper classes, run on demand (not a test):

    ./run python bench/bench_classes.py

Measures three calls on velmor.polyra's wrappers, each beside the same shape of call on the two
hand-written C-API baselines (bench_capi: the generated methods' calling form, METH_VARARGS |
METH_KEYWORDS through PyArg_ParseTupleAndKeywords; bench_capi_fast: the interpreter's fast forms)
and on a pybind11 binding (bench/ext/pybind_bench.cpp), whose native functions do nothing:
  - a property read, `node.visible`;
  - a method with one signature, `scene.get_animation_clip("x")`;
  - a method call that binds the fourth of five overloads, `scene.save(file_name, format)`
    (the earlier ones take a stream, or one argument).
The wrapper figures run twice, each in its own process: against the stand-in's entries, and with
VELMOR_STANDIN_FLOOR=1, under which those entries return their zero value at once (no property
is read, no file written); the floor is what our own code costs. bench_k3.py counts the
instructions of these shapes. Needs the comparison modules of build/bench (the pybind11 one only
when pybind11-dev was there at build).
"""
import os
import tempfile

import benchsupport as bs

CALLS = r"""
import importlib, json, os, sys
import benchsupport as bs
which, folder = sys.argv[1], sys.argv[2]
# The stand-in's real save writes a file per call: fewer calls and rounds there.
REAL = which == "velmor" and os.environ["VELMOR_STANDIN_FLOOR"] != "1"
N, ROUNDS = (1000, 5) if REAL else (20000, 15)

if which == "velmor":
    import velmor.polyra as m
    fmt = m.FileFormat.COLLADA
else:
    m = importlib.import_module(which)
    fmt = m.FileFormat()
node, scene = m.Node(), m.Scene()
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

print(json.dumps(bs.per_call({"read": read, "single": single, "fourth": fourth}, N, ROUNDS)))
"""

SHAPES = (("read", "property read node.visible"),
          ("single", "one signature get_animation_clip(\"x\")"),
          ("fourth", "4th of 5 overloads save(name, format)"))


def main():
    bs.require("bench_capi", "bench_capi_fast")
    with tempfile.TemporaryDirectory() as folder:
        def column(which, floor=False):
            return lambda: bs.run_json(CALLS, which, folder, floor=floor)
        runs = {"velmor": column("velmor"), "floor": column("velmor", True), "capi": column("bench_capi"),
                "fast": column("bench_capi_fast")}
        if bs.available("bench_pybind"):
            runs["pybind"] = column("bench_pybind")
        got = bs.best_of(runs)
    pybind = got.get("pybind")
    print("  %-40s %8s %8s %8s %8s %8s  %-8s %-8s %-8s" % ("ns per call", "velmor", "floor", "C-API", "fast",
                                                           "pybind11", "fl/C-API", "fl/fast", "fl/pyb"))
    for key, what in SHAPES:
        floor, capi, fast = got["floor"][key], got["capi"][key], got["fast"][key]
        print("  %-40s %8.1f %8.1f %8.1f %8.1f %8s  x%-7.2f x%-7.2f %s" % (
            what, got["velmor"][key] * 1e9, floor * 1e9, capi * 1e9, fast * 1e9,
            "%.1f" % (pybind[key] * 1e9) if pybind else "-", floor / capi if capi else float("inf"),
            floor / fast if fast else float("inf"),
            "x%.2f" % (floor / pybind[key]) if pybind and pybind[key] else "-"))
    for column in ("floor", "capi", "fast") + (("pybind",) if pybind else ()):
        f = got[column]
        print("  4th overload / one signature (%s): x%.2f" % (column, f["fourth"] / f["single"] if f["single"] else 0))


if __name__ == "__main__":
    main()
