"""The 3D module used from eight threads at once: the first use of hosts (each binds once), one
managed list, one scene, and objects of each thread's own. A case file, run in a fresh interpreter
(see isolated.py): its first case is the process's first use of the types it makes."""
import collections
import os
import sys
import tempfile
import threading
import time

import pytest

import velmor.polyra as polyra
from velmor.polyra import Node, Scene

Camera, Light, Skeleton = polyra.entities.Camera, polyra.entities.Light, polyra.entities.Skeleton
BoundingBox, Matrix4, Vector3 = polyra.utilities.BoundingBox, polyra.utilities.Matrix4, polyra.utilities.Vector3

from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from standin_controls import controls

THREADS = 8


@pytest.fixture(autouse=True)
def switch_often():
    """Threads switch inside the calls, not only between them."""
    saved = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(saved)


def run_together(work, count=THREADS):
    """Runs work(i) in `count` threads released together; returns their results in order and
    re-raises the first exception one of them raised."""
    start = threading.Barrier(count)
    results, errors = [None] * count, []

    def body(i):
        try:
            start.wait()
            results[i] = work(i)
        except BaseException as e:  # noqa: B902 (handed to the main thread)
            errors.append(e)
    threads = [threading.Thread(target=body, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


@pytest.mark.runs_once
def test_hosts_used_first_from_eight_threads_bind_each_entry_once():
    fd, path = tempfile.mkstemp(prefix="velmor-binds-")
    os.close(fd)

    def first_use(i):
        camera = Camera("c%d" % i)
        camera.field_of_view = 10.0 + i
        light = Light("l%d" % i)
        skeleton = Skeleton("s%d" % i)
        box = BoundingBox(Vector3(0.0, 0.0, 0.0), Vector3(float(i), float(i), float(i)))
        return camera.name, camera.field_of_view, light.name, skeleton.name, box.size.x
    try:
        with controls(CALL_LOG=path):
            results = run_together(first_use)
        with open(path) as log:
            binds = [line.split()[2] for line in log if line.startswith("bind ")]
    finally:
        os.unlink(path)
    assert results == [("c%d" % i, 10.0 + i, "l%d" % i, "s%d" % i, float(i)) for i in range(THREADS)]
    assert any("WrpCs_Camera_" in b for b in binds), "the case must be the cameras' first use"
    twice = [entry for entry, n in collections.Counter(binds).items() if n > 1]
    assert not twice, twice


def test_eight_threads_append_to_read_and_iterate_one_managed_list():
    owner = Node("owner")
    children = owner.child_nodes
    per_thread = 40

    def work(i):
        walks = 0
        for k in range(per_thread):
            children.append(Node("t%d-%d" % (i, k)))
            assert len(children) >= k + 1
            children[k].name
            try:
                walks += sum(1 for _ in children) > 0
            except RuntimeError as e:
                # An iteration that another thread's append overtakes ends as the library's
                # enumerators end, with a message: never a wrong item or a crash.
                assert "Collection was modified" in str(e), e
        return walks
    assert all(0 <= walks <= per_thread for walks in run_together(work))
    names = [n.name for n in owner.child_nodes]
    assert sorted(names) == sorted("t%d-%d" % (i, k) for i in range(THREADS) for k in range(per_thread))
    assert all(n.parent_node == owner for n in children)


def test_eight_threads_build_and_read_one_scene():
    scene = Scene()
    root = scene.root_node

    def work(i):
        branch = root.create_child_node("b%d" % i)
        for k in range(20):
            branch.create_child_node("b%d-%d" % (i, k)).add_entity(Camera("cam%d-%d" % (i, k)))
        found = root.get_child("b%d" % i)
        return found == branch, [n.name for n in branch.child_nodes]
    results = run_together(work)
    for i, (same, names) in enumerate(results):
        assert same and names == ["b%d-%d" % (i, k) for k in range(20)]
    assert sorted(n.name for n in root.child_nodes) == sorted("b%d" % i for i in range(THREADS))
    cameras = [e.name for branch in root.child_nodes for n in branch.child_nodes for e in n.entities]
    assert len(cameras) == THREADS * 20 and len(set(cameras)) == THREADS * 20


def test_eight_threads_with_objects_of_their_own():
    def work(i):
        m = Matrix4.translate(float(i), 0.0, 0.0)
        out = []
        for k in range(50):
            v = Vector3(float(k), float(i), 1.0)
            out.append(v.x + v.y + v.z)
            m = m.concatenate(Matrix4.translate(1.0, 0.0, 0.0))
            node = Node("n%d" % k)
            node.visible = bool(k % 2)
            out.append(node.visible)
        return out, m.m30
    results = run_together(work)
    for i, (out, last) in enumerate(results):
        assert out[0::2] == [k + i + 1.0 for k in range(50)]
        assert out[1::2] == [bool(k % 2) for k in range(50)]
        assert last == i + 50.0
    assert polyra.Node  # the module is intact


def test_eight_threads_change_one_managed_list_every_way():
    # Appends, extensions from a generator that lets other threads in between its items,
    # insertions, pops, deletions, assignments, reversals, walks and clears, all at once: each
    # ends in a result or an exception with a message, and the list holds only its own nodes.
    owner = Node("owner")
    children = owner.child_nodes

    def nodes(i, k, count):
        for j in range(count):
            time.sleep(0)
            yield Node("g%d-%d-%d" % (i, k, j))

    operations = [
        lambda i, k: children.append(Node("a%d-%d" % (i, k))),
        lambda i, k: children.extend(nodes(i, k, 3)),
        lambda i, k: children.insert(k % 7 - 3, Node("i%d-%d" % (i, k))),
        lambda i, k: children.pop(),
        lambda i, k: children.pop(0),
        lambda i, k: children.__delitem__(0),
        lambda i, k: children.__setitem__(0, Node("s%d-%d" % (i, k))),
        lambda i, k: children.remove(children[-1]),
        lambda i, k: [n.name for n in children],
        lambda i, k: children.index(children[0]),
        lambda i, k: children.reverse(),
        lambda i, k: children.copy(),
        lambda i, k: k % 50 == 0 and children.clear(),
    ]

    def work(i):
        raised = collections.Counter()
        for k in range(300):
            try:
                operations[(i + k * 5) % len(operations)](i, k)
            except (IndexError, ValueError, RuntimeError) as e:
                assert str(e) and not isinstance(e, SystemError), repr(e)
                raised[type(e).__name__] += 1
        return raised
    run_together(work)
    assert all(isinstance(n, Node) and n.parent_node == owner for n in children)
    names = [n.name for n in children]
    assert len(set(names)) == len(names)
