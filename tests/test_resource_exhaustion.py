"""Running out: of the handle ledger's tickets (under the stand-in's ticket limit, so that a few
hundred objects stand for the millions that exhaust it), where every call that needs a new handle
raises OutOfMemoryException and keeps nothing null, and work goes on once handles are freed; and
of memory, where freeing a large mesh still works, since freeing takes none."""
import json
import os

import pytest

from isolated import run_python

UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")

OUT_OF_MEMORY = "Proxy error(System.OutOfMemoryException): Insufficient memory to continue the execution of the program."
LIMIT = 500

_AT_THE_LIMIT = r"""
import json, sys
import velmor.polyra as polyra
E, U = polyra.entities, polyra.utilities
seen = {}

def outcome(fn):
    try:
        fn()
        return "made"
    except RuntimeError as error:
        return str(error)

mesh = E.Mesh()
points, polygons = mesh.control_points, mesh.polygons
for i in range(6):
    points.append(U.Vector4(float(i), 0.0, 0.0, 1.0))
mesh.create_polygon(0, 1, 2, 3)
mesh.create_polygon(2, 3, 4, 5)

held = []
for _ in range(int(sys.argv[1])):
    try:
        held.append(U.Vector4(1.0, 2.0, 3.0, 1.0))
    except RuntimeError as error:
        seen["value constructor"] = str(error)
        break
seen["class constructor"] = outcome(lambda: polyra.Node("n"))
seen["item read"] = outcome(lambda: points[0])
seen["polygon read"] = outcome(lambda: polygons[1])
seen["triangulate"] = outcome(mesh.triangulate)
seen["optimize"] = outcome(lambda: mesh.optimize(True))
seen["append"] = outcome(lambda: points.append(held[0]))
# A little room, less than a new mesh of copies takes today: each either fails whole or makes a
# whole mesh.
del held[-3:]
made = {}
for name, fn in (("triangulate", mesh.triangulate), ("optimize", lambda: mesh.optimize(True))):
    try:
        made[name] = fn()
    except RuntimeError as error:
        made[name] = str(error)

del held[:]  # work goes on
seen["later points"] = [None if p is None else p.x for p in points]
seen["later polygons"] = [None if p is None else list(p) for p in mesh.polygons]
seen["later triangles"] = [list(p) for p in mesh.triangulate().polygons]
seen["later node"] = polyra.Node("n").name
seen["near the limit"] = {name: m if isinstance(m, str) else [None if p is None else list(p) for p in m.polygons]
                          for name, m in made.items()}
print(json.dumps(seen))
"""


def test_running_out_of_tickets_raises_and_keeps_nothing_null():
    done = run_python(_AT_THE_LIMIT, str(LIMIT), VELMOR_STANDIN_TICKET_LIMIT=LIMIT)
    assert (done.returncode, done.stderr) == (0, ""), done.stdout + done.stderr
    seen = json.loads(done.stdout)
    for name in ("value constructor", "class constructor", "item read", "polygon read", "triangulate", "optimize"):
        assert seen.pop(name, "made") == OUT_OF_MEMORY, name
    # Appending a point needs a ticket where the list keeps the point's own object, none where it
    # keeps a copy of its value: either way nothing null is kept.
    appended = seen.pop("append")
    assert appended in (OUT_OF_MEMORY, "made")
    assert seen.pop("later points") == [0.0, 1.0, 2.0, 3.0, 4.0, 5.0] + ([1.0] if appended == "made" else [])
    assert seen.pop("later polygons") == [[0, 1, 2, 3], [2, 3, 4, 5]]
    assert seen.pop("later triangles") == [[0, 1, 2], [0, 2, 3], [2, 3, 4], [2, 4, 5]]
    assert seen.pop("later node") == "n"
    near = seen.pop("near the limit")
    assert near["triangulate"] in (OUT_OF_MEMORY, [[0, 1, 2], [0, 2, 3], [2, 3, 4], [2, 4, 5]])
    assert near["optimize"] == OUT_OF_MEMORY or (near["optimize"] and None not in near["optimize"])
    assert seen == {}


# A value list filled from items that Python code makes as they are taken: each item's handle is
# given back once the list has copied its value, so a fill longer than the ticket limit goes in
# whole, and one refused or failing part way through leaves the list as it was.
_LONG_VALUE_FILLS = r"""
import gc, json, sys
import velmor.polyra as polyra
import velmor_probe
U = polyra.utilities
N = int(sys.argv[1])

class Points:  # a sized sequence that makes each point as it is read
    def __len__(self):
        return N
    def __getitem__(self, i):
        if not 0 <= i < N:
            raise IndexError(i)
        return U.Vector4(float(i), 1.0, 0.0, 1.0)

def tickets():
    gc.collect()
    counts = velmor_probe.ledger()
    return counts["live"] + counts["kept"], counts["issued"]

def fill(points, source):
    try:
        points.extend(source)
        return "filled"
    except (TypeError, ValueError, RuntimeError) as error:
        return str(error)

def failing():
    for i in range(N):
        yield U.Vector4(float(i), 2.0, 0.0, 1.0)
    raise ValueError("the source failed")

points = polyra.entities.Mesh().control_points
seen = {}
for name, source in [("generator", (U.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(N))),
                     ("sequence", Points()),
                     ("refused", (U.Vector4(0.0, 3.0, 0.0, 1.0) if i < N - 1 else "x" for i in range(N))),
                     ("failing", failing())]:
    held, issued = tickets()
    outcome = fill(points, source)
    after, issued_after = tickets()
    seen[name] = {"outcome": outcome, "tickets kept": after - held, "issued": issued_after - issued >= N - 1,
                  "length": len(points)}
seen["values"] = [(p.x, p.y) for p in (points[0], points[N - 1], points[N], points[2 * N - 1])]
print(json.dumps(seen))
"""


def test_a_value_list_filled_from_made_items_holds_one_handle_at_a_time():
    n = 5000
    done = run_python(_LONG_VALUE_FILLS, str(n), VELMOR_STANDIN_TICKET_LIMIT=2000)
    assert (done.returncode, done.stderr) == (0, ""), done.stdout + done.stderr
    seen = json.loads(done.stdout)
    assert seen.pop("values") == [[0.0, 0.0], [n - 1.0, 0.0], [0.0, 1.0], [n - 1.0, 1.0]]
    assert seen == {
        "generator": {"outcome": "filled", "tickets kept": 0, "issued": True, "length": n},
        "sequence": {"outcome": "filled", "tickets kept": 0, "issued": True, "length": 2 * n},
        "refused": {"outcome": "can't build Vector4 value from 'str'", "tickets kept": 0, "issued": True,
                    "length": 2 * n},
        "failing": {"outcome": "the source failed", "tickets kept": 0, "issued": True, "length": 2 * n},
    }


_FREE_WITH_NO_MEMORY_LEFT = r"""
import gc, resource
import velmor.polyra as polyra
E, U = polyra.entities, polyra.utilities
N = 1 << 20
mesh = E.Mesh()
add, create, Vector4 = mesh.control_points.append, mesh.create_polygon, U.Vector4
for i in range(N):
    add(Vector4(float(i), 0.0, 0.0, 1.0))
for i in range(0, N, 4):
    create(i, i + 1, i + 2, i + 3)

def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024

soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (address_space() + 128 * 1024, hard))
del mesh, add, create
gc.collect()
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print("freed")
"""


@pytest.mark.skipif(UNDER_SANITIZER, reason="the sanitizer's allocator maps memory of its own as it frees, "
                    "and ends the process when it cannot")
def test_a_large_mesh_is_freed_with_no_memory_left():
    done = run_python(_FREE_WITH_NO_MEMORY_LEFT)
    assert (done.returncode, done.stdout, done.stderr) == (0, "freed\n", ""), done.stderr


# Calls that make several objects (a mesh and the lists it keeps, a list and its items), each
# refused at every point of its run in turn by leaving it that many tickets: every refused call
# gives back each ticket it took. Each is made once first, so that what a first call makes for
# good (the source mesh's list of elements) is there before the count.
_REFUSED_CALLS = r"""
import gc, io, json, sys, threading
import velmor.polyra as polyra
import velmor_probe
from velmor.polyra import FileFormat, Node, Scene, entities as e, utilities as u
PM = e.PolygonModifier
OUT_OF_MEMORY = sys.argv[1]

def v4(x, y):
    return u.Vector4(float(x), float(y), 0.0, 1.0)

SQUARE = [v4(0, 0), v4(1, 0), v4(1, 1), v4(0, 1)]

def square_mesh():
    mesh = e.Mesh("square")
    mesh.control_points.extend(SQUARE)
    mesh.create_polygon(0, 1, 2, 3)
    mesh.vertex_elements.append(PM.generate_normal(mesh))
    return mesh

mesh, scene = square_mesh(), Scene()
scene.root_node.create_child_node("a", square_mesh())
scene.root_node.create_child_node("b", square_mesh())
ply = io.BytesIO()
FileFormat.PLY.encode(mesh, ply)
calls = {
    "Mesh.triangulate": mesh.triangulate,
    "Mesh.optimize": lambda: mesh.optimize(True),
    "Mesh.optimize with a tolerance": lambda: mesh.optimize(True, 0.5, 0.5, 0.5),
    "PolygonModifier.triangulate of a mesh": lambda: PM.triangulate(mesh),
    "PolygonModifier.triangulate with normals": lambda: PM.triangulate(SQUARE, [[0, 1, 2, 3]], True, []),
    "PolygonModifier.merge_mesh": lambda: PM.merge_mesh(scene),
    "PolygonModifier.generate_normal": lambda: PM.generate_normal(mesh),
    "TriMesh.from_mesh": lambda: e.TriMesh.from_mesh(mesh, True),
    "PLY decode": lambda: FileFormat.PLY.decode(io.BytesIO(ply.getvalue())),
    "Line.from_points": lambda: e.Line.from_points([u.Vector3(0.0, 0.0, 0.0), u.Vector3(1.0, 0.0, 0.0)]),
    "a new mesh's list": lambda: e.Mesh().vertex_elements,
}
for primitive in (e.Box, e.Cylinder, e.Dish, e.Plane, e.Pyramid, e.RectangularTorus, e.Sphere, e.Torus):
    calls[primitive.__name__ + ".to_mesh"] = primitive().to_mesh

def tickets():
    gc.collect()
    ledger = velmor_probe.ledger()
    return ledger["live"], ledger["kept"]

def leaving(room):
    # Objects held until `room` tickets are left.
    held = []
    while True:
        try:
            held.append(Node("n"))
        except RuntimeError:
            break
    del held[len(held) - room:]
    return held

seen = {}
for name, call in calls.items():
    call()
    before, refused = tickets(), 0
    for room in range(40):
        held = leaving(room)
        try:
            call()
        except RuntimeError as error:
            assert str(error) == OUT_OF_MEMORY, (name, str(error))
            refused += 1
        del held
    after = tickets()
    seen[name] = {"refused": refused > 0, "tickets kept": [a - b for a, b in zip(after, before)]}

# Threads that keep what they make until they are refused, then drop it all, and go on.
meshes = [square_mesh() for _ in range(8)]
for m in meshes:
    m.triangulate(), m.optimize(True)
before, refusals = tickets(), []

def work(m):
    made = []
    for i in range(200):
        try:
            made.append(m.triangulate() if i % 2 else m.optimize(True))
        except RuntimeError as error:
            refusals.append(str(error))
            made.clear()

threads = [threading.Thread(target=work, args=(m,)) for m in meshes]
for t in threads:
    t.start()
for t in threads:
    t.join()
seen["threads"] = {"refused": bool(refusals) and set(refusals) == {OUT_OF_MEMORY},
                   "tickets kept": [a - b for a, b in zip(tickets(), before)]}
print(json.dumps(seen))
"""


def test_a_refused_call_gives_back_every_ticket_it_took():
    done = run_python(_REFUSED_CALLS, OUT_OF_MEMORY, VELMOR_STANDIN_TICKET_LIMIT=300)
    assert (done.returncode, done.stderr) == (0, ""), done.stdout + done.stderr
    seen = json.loads(done.stdout)
    assert seen == {name: {"refused": True, "tickets kept": [0, 0]} for name in seen}
