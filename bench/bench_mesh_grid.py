"""What a mesh the size of a scan costs in the stand-in library, run on demand (not a test):

    ./run python bench/bench_mesh_grid.py [--side 2000]

A side x side grid built as a user builds one: each point a new Vector4 appended to the mesh's
live `control_points` list, then one `create_polygon(a, b, c, d)` per square of the grid; then
triangulate (checked to give two triangles per quadrilateral), optimize(True) and a PLY encode to
a file. Printed: the resident memory per point after the points and after the quadrilaterals (over
the process's memory before the mesh), the peak over that start for the whole run, and the time
of each step with the peak reached by its end. One child process runs it, so that its peak is the run's alone.
"""
import argparse
import json
import tempfile

import benchsupport as bs

CHILD = r"""
import json, os, sys, time
from velmor.polyra import FileFormat, entities as e, utilities as u

side, path = int(sys.argv[1]), sys.argv[2]

def status(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) * 1024
    raise SystemExit("no " + field)

# Every step once on a tiny mesh first, so that what a process does once stays out.
def build(side):
    mesh = e.Mesh("grid")
    add = mesh.control_points.append
    for y in range(side):
        for x in range(side):
            add(u.Vector4(float(x), float(y), 0.0, 1.0))
    return mesh

def squares(mesh, side):
    create = mesh.create_polygon
    for y in range(side - 1):
        row = y * side
        for x in range(side - 1):
            a = row + x
            create(a, a + 1, a + 1 + side, a + side)

warm = build(3)
squares(warm, 3)
warm.triangulate()
warm.optimize(True)
FileFormat.PLY.encode(warm, path)
del warm

n, quads = side * side, (side - 1) * (side - 1)
start = status("VmRSS")
got = {"points": n, "quadrilaterals": quads}
t = time.perf_counter()
mesh = build(side)
got["append_s"] = time.perf_counter() - t
got["append_peak"] = status("VmHWM") - start
got["bytes_per_point"] = (status("VmRSS") - start) / n
t = time.perf_counter()
squares(mesh, side)
got["create_polygon_s"] = time.perf_counter() - t
got["create_polygon_peak"] = status("VmHWM") - start
got["bytes_per_point_and_quad"] = (status("VmRSS") - start) / n
t = time.perf_counter()
triangles = mesh.triangulate()
got["triangulate_s"] = time.perf_counter() - t
got["triangulate_peak"] = status("VmHWM") - start
got["triangles"] = triangles.polygon_count if hasattr(triangles, "polygon_count") else len(triangles.polygons)
del triangles
t = time.perf_counter()
mesh.optimize(True)
got["optimize_s"] = time.perf_counter() - t
got["optimize_peak"] = status("VmHWM") - start
t = time.perf_counter()
FileFormat.PLY.encode(mesh, path)
got["ply_encode_s"] = time.perf_counter() - t
got["ply_encode_peak"] = status("VmHWM") - start
got["ply_bytes"] = os.path.getsize(path)
got["peak_over_start"] = status("VmHWM") - start
print(json.dumps(got))
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--side", type=int, default=2000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        got = json.loads(bs.run(CHILD, str(args.side), tmp + "/grid.ply"))
    print("Grid of %d x %d: %d points, %d quadrilaterals" % (args.side, args.side, got["points"],
                                                             got["quadrilaterals"]))
    print("  bytes per point after the points:            %8.1f" % got["bytes_per_point"])
    print("  bytes per point once the quadrilaterals are in: %5.1f" % got["bytes_per_point_and_quad"])
    print("  peak over the start (whole run):              %6.0f MB" % (got["peak_over_start"] / 1e6))
    twice = "yes" if got["triangles"] == 2 * got["quadrilaterals"] else "NO"
    print("  triangles: %d (two per quadrilateral: %s)" % (got["triangles"], twice))
    print("  PLY file: %.0f MB" % (got["ply_bytes"] / 1e6))
    for step in ("append", "create_polygon", "triangulate", "optimize", "ply_encode"):
        print("  %-16s %8.2f s   peak over the start after it: %6.0f MB" % (step, got[step + "_s"],
                                                                          got[step + "_peak"] / 1e6))


if __name__ == "__main__":
    main()
