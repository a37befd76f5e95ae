"""Benchmark of the generated value-type wrappers, run on demand (not a test):

    ./run python bench/bench_values.py

Measures three calls on velmor.polyra.utilities' wrappers, each beside the same shape on a small
Python class with __slots__, the two hand-written C-API baselines (bench_capi: the generated
methods' calling form; bench_capi_fast: the interpreter's fast forms, a vectorcall construction)
and a pybind11 binding of an equivalent native struct (bench/ext/pybind_values.cpp):
  - a property read, `v.x`;
  - a Vector3 addition, `Vector3(a.x + b.x, a.y + b.y, a.z + b.z)` (the managed type has no
    operator, so the sum is built from six reads and a constructor call, the same on every column);
  - a Matrix4 multiplication, `m.concatenate(n)`, a new matrix each time (the C-API baselines'
    native product does nothing).
The wrapper figures run twice, each in its own process: against the stand-in's entries (which
compute), and with VELMOR_STANDIN_FLOOR=1, under which those entries return at once (a read gives
0, a constructor or product a new handle of one kept value); the floor is what our own code costs.
bench_k3.py counts the instructions of a read and a construction.
"""
import benchsupport as bs

CALLS = r"""
import importlib, json, sys
import benchsupport as bs
which = sys.argv[1]
N = 20000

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

print(json.dumps(bs.per_call({"read": read, "add": add, "multiply": multiply}, N)))
"""

SHAPES = (("read", "property read v.x"),
          ("add", "Vector3 addition (6 reads, 1 construction)"),
          ("multiply", "Matrix4 multiplication m.concatenate(n)"))


def main():
    bs.require("bench_capi", "bench_capi_fast")

    def column(which, floor=False):
        return lambda: bs.run_json(CALLS, which, floor=floor)
    runs = {"velmor": column("velmor"), "floor": column("velmor", True), "python": column("python"),
            "capi": column("bench_capi"), "fast": column("bench_capi_fast")}
    if bs.available("bench_pybind_values"):
        runs["pybind"] = column("bench_pybind_values")
    got = bs.best_of(runs)
    pybind = got.get("pybind")
    print("  %-44s %8s %8s %8s %8s %8s %8s  %-8s %-8s %-8s" % ("ns per call", "velmor", "floor", "Python", "C-API",
                                                               "fast", "pybind11", "fl/C-API", "fl/fast", "fl/pyb"))
    for key, what in SHAPES:
        floor, capi, fast = got["floor"][key], got["capi"][key], got["fast"][key]
        print("  %-44s %8.1f %8.1f %8.1f %8.1f %8.1f %8s  x%-7.2f x%-7.2f %s" % (
            what, got["velmor"][key] * 1e9, floor * 1e9, got["python"][key] * 1e9, capi * 1e9, fast * 1e9,
            "%.1f" % (pybind[key] * 1e9) if pybind else "-", floor / capi if capi else float("inf"),
            floor / fast if fast else float("inf"),
            "x%.2f" % (floor / pybind[key]) if pybind and pybind[key] else "-"))


if __name__ == "__main__":
    main()
