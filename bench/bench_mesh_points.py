"""What each point of a mesh costs in the stand-in library, run on demand (not a test):

    ./run python bench/bench_mesh_points.py [--sizes 1000,10000,100000] [--rounds R] [--no-callgrind]

A mesh of N control points, each appended to its live `control_points` list, and N
quadrilaterals over them (`mesh.create_polygon(a, b, c, d)`; the points and the corners of the
quadrilaterals are made beforehand, so that a step is the call alone); then, on that mesh,
get_bounding_box, triangulate, optimize, PLY and Draco encode and decode, and a plane
primitive of about N points turned into a mesh by to_mesh. Every figure is per point.

Two tables: instructions per point (callgrind, one process a size), the whole and the stand-in's
own (the instructions run inside the stand-in library and its assemblies, told apart by object
file as bench_k3.py does), and wall time per point (the best of R processes a size). Beside
them a yardstick: one step of a Python loop, `sum(float(i) for i in range(n))`, and each step's
whole cost over it ("steps": how many such loop steps one point costs). A per-point path costs
the same at every size: a column that grows with N is a cost per point that grows with the mesh.
Every step runs once on a small mesh before it is measured, so that what a process does once
(binding its entries, declaring types) stays out of the figures.
"""
import argparse
import json

import bench_k3
import benchsupport as bs

CHILD = r"""
import io, json, math, sys, time
from velmor.polyra import FileFormat, entities as e, utilities as u
n, mode = int(sys.argv[1]), sys.argv[2]
side = max(1, int(math.sqrt(n)) - 1)  # a plane of (side + 1)^2 points, about n
points = [u.Vector4(float(i % 1000), float(i // 1000), float(i % 7), 1.0) for i in range(n)]
# The corners of each quadrilateral, made beforehand as the points are: the step is the call.
quads = [(i, (i + 1) % n, (i + 2) % n, (i + 3) % n) for i in range(n)]
state = {}

def append():
    mesh = e.Mesh("bench")
    add = mesh.control_points.append
    for p in points:
        add(p)
    state["mesh"] = mesh

def polygons():
    create = state["mesh"].create_polygon
    for a, b, c, d in quads:
        create(a, b, c, d)

def bounding_box():
    state["mesh"].get_bounding_box()

def triangulate():
    state["triangles"] = state["mesh"].triangulate()

def optimize():
    state["mesh"].optimize(True)

def ply_encode():
    out = io.BytesIO()
    FileFormat.PLY.encode(state["mesh"], out)
    state["ply"] = out.getvalue()

def ply_decode():
    FileFormat.PLY.decode(io.BytesIO(state["ply"]))

def draco_encode():
    state["draco"] = FileFormat.DRACO.encode(state["mesh"], None)

def draco_decode():
    FileFormat.DRACO.decode(state["draco"])

def to_mesh():
    state["plane"].to_mesh()

def yardstick():
    sum(float(i) for i in range(n))

STEPS = [("append", append, n), ("create_polygon", polygons, n), ("get_bounding_box", bounding_box, n),
         ("triangulate", triangulate, n), ("optimize", optimize, n), ("ply_encode", ply_encode, n),
         ("ply_decode", ply_decode, n), ("draco_encode", draco_encode, n), ("draco_decode", draco_decode, n),
         ("to_mesh", to_mesh, (side + 1) ** 2), ("yardstick", yardstick, n)]
sizes = {key: items for key, _, items in STEPS}
# Every step once on a small mesh first: what a process does once (binding the entries, declaring
# the types) is then outside the figures, which are per point.
whole, n = (points, quads, n), 8
points = points[:n]
quads = [(i, (i + 1) % n, (i + 2) % n, (i + 3) % n) for i in range(n)]
state["plane"] = e.Plane("p", 2.0, 3.0, 2, 2)
for _, fn, _ in STEPS:
    fn()
points, quads, n = whole
state["plane"] = e.Plane("p", 2.0, 3.0, side, side)
if mode == "wall":
    got = {}
    for key, fn, items in STEPS:
        # The yardstick is cheap enough to take the best of a few runs (its first one warms up).
        best = float("inf")
        for _ in range(3 if key == "yardstick" else 1):
            start = time.perf_counter()
            fn()
            best = min(best, time.perf_counter() - start)
        got[key] = best / items
    print(json.dumps(got))
    sys.exit()

import bench_probe as probe
yardstick()  # the interpreter's adaptive steps settle first
for key, fn, _ in STEPS:
    probe.section(key, fn)
print(json.dumps(sizes))
"""

ROWS = (("append", "control_points.append(point)"),
        ("create_polygon", "mesh.create_polygon(a, b, c, d)"),
        ("get_bounding_box", "mesh.get_bounding_box()"),
        ("triangulate", "mesh.triangulate()"),
        ("optimize", "mesh.optimize(True)"),
        ("ply_encode", "PLY encode"),
        ("ply_decode", "PLY decode"),
        ("draco_encode", "Draco encode"),
        ("draco_decode", "Draco decode"),
        ("to_mesh", "Plane.to_mesh() (per point made)"))


def plane_points(n):
    """The points of the child's plane at size n (as the child computes them)."""
    return (max(1, int(n ** 0.5) - 1) + 1) ** 2


def instructions(n):
    """{step: (instructions per point, the stand-in's own per point)} at size n."""
    dumps = bs.callgrind(CHILD, str(n), "instructions")
    got = {}
    for key, dump in dumps.items():
        count = plane_points(n) if key == "to_mesh" else n
        got[key] = (dump.total() / count, bench_k3.standin_share(dump) / count)
    return got


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--callgrind-sizes", help="the sizes counted with callgrind (default: --sizes)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--no-callgrind", action="store_true")
    args = parser.parse_args()
    bs.require("bench_probe")
    sizes = [int(s) for s in args.sizes.split(",")]
    counted = [int(s) for s in (args.callgrind_sizes or args.sizes).split(",")]
    wall = bs.best_of({n: (lambda n=n: bs.run_json(CHILD, str(n), "wall")) for n in sizes}, args.rounds)

    if not args.no_callgrind:
        if not bs.valgrind():
            raise SystemExit("valgrind is missing (Debian package valgrind): use --no-callgrind")
        ir = {n: instructions(n) for n in counted}
        header = "".join("%26s" % ("N=%d" % n) for n in counted)
        print("Instructions per point (callgrind): all / the stand-in's own / steps of the yardstick")
        print("  %-36s%s" % ("", header))
        for key, what in ROWS + (("yardstick", "yardstick: one Python loop step"),):
            cells = []
            for n in counted:
                whole, own = ir[n][key]
                steps = whole / ir[n]["yardstick"][0]
                cells.append("%26s" % ("%.0f / %.0f / %.1f" % (whole, own, steps)))
            print("  %-36s%s" % (what, "".join(cells)))
        print()

    header = "".join("%18s" % ("N=%d" % n) for n in sizes)
    print("Wall time per point (us, best of %d processes): time / steps of the yardstick" % args.rounds)
    print("  %-36s%s" % ("", header))
    for key, what in ROWS + (("yardstick", "yardstick: one Python loop step"),):
        print("  %-36s%s" % (what, "".join("%18s" % ("%.3f / %.1f" % (wall[n][key] * 1e6,
                                                                        wall[n][key] / wall[n]["yardstick"]))
                                           for n in sizes)))


if __name__ == "__main__":
    main()
