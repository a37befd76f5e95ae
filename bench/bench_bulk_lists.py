"""Bulk changes of the live lists of the stand-in library, run on demand (not a test):

    ./run python bench/bench_bulk_lists.py [--sizes 5000,50000,300000,1000000] [--timeout S]

Four operations over N items, each beside the Python list operation that does the same to a
list of the same items, timed in the same process:
  - `Node("o").merge(p)` of a node p of N children    (list: a.extend(b); b.clear())
  - `o.child_nodes.extend(p.child_nodes)`              (list: a.extend(b); b.clear())
  - `del p.child_nodes[::2]`                           (list: del a[::2])
  - `del mesh.control_points[::2]`                     (list: del a[::2])
Each figure is one run in a fresh process (the operations change what they time), the
best of --rounds such processes. A bulk change is linear when ten times the items cost about
ten times the time; the ratio column gives each size's time over the size before's. A process
that does not end within --timeout seconds is reported as such.
"""
import argparse
import json
import subprocess

import benchsupport as bs

CHILD = r"""
import json, sys, time
from velmor.polyra import Node, entities as e, utilities as u
op, n = sys.argv[1], int(sys.argv[2])

def timed(fn):
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start

def node_of(count):
    p = Node("p")
    p.child_nodes.extend([Node() for _ in range(count)])
    return p

def warm():
    # What a process does once (binding the entries, declaring the types) before the figure.
    o, p = Node("o"), node_of(4)
    o.merge(p)
    o.child_nodes.extend(node_of(4).child_nodes)
    del o.child_nodes[::2]
    m = e.Mesh("m")
    m.control_points.extend([u.Vector4(1.0, 2.0, 3.0, 1.0)] * 4)
    del m.control_points[::2]

warm()
if op == "points":
    mesh = e.Mesh("m")
    mesh.control_points.extend([u.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(n)])
    items = list(mesh.control_points)
else:
    p = node_of(n)
    items = list(p.child_nodes)
o = Node("o")

def managed():
    if op == "merge":
        o.merge(p)
    elif op == "extend":
        o.child_nodes.extend(p.child_nodes)
    elif op == "delete":
        del p.child_nodes[::2]
    else:
        del mesh.control_points[::2]

a, b = [], list(items)
def python():
    if op in ("merge", "extend"):
        a.extend(b)
        b.clear()
    else:
        del b[::2]

got = [timed(managed), timed(python)]
left = len(mesh.control_points) if op == "points" else len(p.child_nodes)
moved = len(o.child_nodes)
assert (left, moved) == ((n - (n + 1) // 2, 0) if op in ("delete", "points") else (0, n)), (left, moved)
print(json.dumps(got))
"""

ROWS = (("merge", 'Node("o").merge(p)'),
        ("extend", "o.child_nodes.extend(p.child_nodes)"),
        ("delete", "del p.child_nodes[::2]"),
        ("points", "del mesh.control_points[::2]"))


def figure(op, n, timeout):
    try:
        return bs.run_json(CHILD, op, str(n), timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", default="5000,50000,300000,1000000")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=300.0,
                        help="seconds a process may take (set-up included)")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    print("Seconds (best of %d processes): managed / Python list / managed over the size before" % args.rounds)
    print("  %-38s%s" % ("", "".join("%30s" % ("N=%d" % n) for n in sizes)))
    for op, what in ROWS:
        cells, before = [], None
        for n in sizes:
            got = None
            for _ in range(args.rounds):
                one = figure(op, n, args.timeout)
                if one is None:
                    break
                got = one if got is None else bs.pick_min(got, one)
            if got is None:
                cells.append("%30s" % ("> %g s (whole process)" % args.timeout))
                before = None
                continue
            ratio = "x%.1f" % (got[0] / before) if before else "-"
            cells.append("%30s" % ("%.4f / %.4f / %s" % (got[0], got[1], ratio)))
            before = got[0]
        print("  %-38s%s" % (what, "".join(cells)), flush=True)


if __name__ == "__main__":
    main()
