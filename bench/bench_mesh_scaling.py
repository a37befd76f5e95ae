"""How the cost of building a mesh by hand grows with the mesh, run on demand (not a test):

    ./run python bench/bench_mesh_scaling.py [--sizes 1000,10000,100000] [--cap N] [--rounds R]

A mesh of N control points (appended to its live `control_points` list) and N quadrilaterals over
them, each made by `mesh.create_polygon(a, b, c, d)`; the mesh triangulated (`mesh.triangulate()`,
two triangles a quadrilateral) and the result encoded as PLY into an io.BytesIO. Beside them
`get_polygon_size` of every polygon and `node.add_child_node` of N new nodes under one node. Each
figure is the cost of one item (a point, a call, a polygon), the best of R processes a size (one
process builds one size): a member that costs what its own arguments and result cost gives the
same figure at every size, and the last column, the largest size's figure over the smallest's,
stays near 1.

--cap N makes at most N polygons (and calls) at every size, over all the points: the figures are
then those of a mesh of N polygons over many points (for a build whose calls grow with the mesh,
where the whole build would take hours).
"""
import argparse

import benchsupport as bs

CHILD = r"""
import io, json, sys, time
from velmor.polyra import FileFormat, Node, entities as e, utilities as u
n, cap = int(sys.argv[1]), int(sys.argv[2])
polygons = min(n, cap) if cap > 0 else n
got = {}

def timed(key, items, fn):
    start = time.perf_counter()
    result = fn()
    got[key] = (time.perf_counter() - start) / items
    return result

mesh = e.Mesh("bench")
points = [u.Vector4(float(i % 1000), float(i // 1000), 0.0, 1.0) for i in range(n)]
timed("points", n, lambda: mesh.control_points.extend(points))

def build():
    create = mesh.create_polygon
    for i in range(polygons):
        create(i, (i + 1) % n, (i + 2) % n, (i + 3) % n)
timed("create_polygon", polygons, build)

def sizes():
    size = mesh.get_polygon_size
    for i in range(polygons):
        size(i)
timed("get_polygon_size", polygons, sizes)
# Both read every point and polygon: per item is per point and polygon.
triangles = timed("triangulate", n + polygons, mesh.triangulate)
out = io.BytesIO()
timed("encode", n + 2 * polygons, lambda: FileFormat.PLY.encode(triangles, out))
assert b"element face %d\n" % (2 * polygons) in out.getvalue()

parent, children = Node("parent"), [Node() for _ in range(polygons)]
def adopt():
    add = parent.add_child_node
    for child in children:
        add(child)
timed("add_child_node", polygons, adopt)
print(json.dumps(got))
"""

ROWS = (("points", "control point appended (per point)"),
        ("create_polygon", "mesh.create_polygon(a, b, c, d) (per call)"),
        ("get_polygon_size", "mesh.get_polygon_size(i) (per call)"),
        ("triangulate", "mesh.triangulate() (per point and polygon)"),
        ("encode", "PLY encode of the result (per point and triangle)"),
        ("add_child_node", "node.add_child_node(child) (per call)"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--cap", type=int, default=0, help="at most this many polygons and calls a size")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    got = bs.best_of({n: (lambda n=n: bs.run_json(CHILD, str(n), str(args.cap))) for n in sizes}, args.rounds)
    header = "".join("%12s" % ("N=%d" % n) for n in sizes)
    print("  %-50s%s  %s" % ("us per item" + (" (at most %d polygons)" % args.cap if args.cap else ""), header,
                             "largest/smallest"))
    for key, what in ROWS:
        first, last = got[sizes[0]][key], got[sizes[-1]][key]
        print("  %-50s%s  x%.2f" % (what, "".join("%12.2f" % (got[n][key] * 1e6) for n in sizes),
                                    last / first if first else float("inf")))


if __name__ == "__main__":
    main()
