"""The 3D module's live lists and objects while Python code runs in the middle of an operation (a
finalizer, another thread, an `__index__`), and the core module's casting functions over the 3D
module's objects. A case file, run in a fresh interpreter (see isolated.py)."""
import gc
import sys
import threading

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
import velmor.tivorn as tivorn
from velmor.polyra import Node, Scene

from protocol_helpers import Finalizer
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)


def doom(obj, action):
    """`obj` keeps a value that runs `action` once `obj` is destroyed."""
    obj.set_property("doomed", [Finalizer(action)])


def names(nodes):
    return [None if n is None else n.name for n in nodes]


def owner_of(count):
    owner = Node("owner")
    for i in range(count):
        owner.create_child_node("k%d" % i)
    return owner


# ---- Dropping an element runs Python code: the change is complete before it runs ----

def _del_index(cn):
    del cn[1]


def _del_slice(cn):
    del cn[0:2]


def _del_stepped(cn):
    del cn[1::2]


def _set_item(cn):
    cn[1] = Node("x")


@pytest.mark.parametrize("operation, left", [
    (lambda cn: cn.clear(), []),
    (_del_index, ["k0", "k2", "k3"]),
    (_del_slice, ["k2", "k3"]),
    (_del_stepped, ["k0", "k2"]),
    (_set_item, ["k0", "x", "k2", "k3"]),
], ids=["clear", "del index", "del slice", "del stepped slice", "set item"])
def test_a_finalizer_run_by_a_removal_finds_the_list_changed(operation, left):
    owner = owner_of(4)
    cn = owner.child_nodes
    seen = []

    def extend():
        seen.append(names(owner.child_nodes))
        cn.extend([Node("d%d" % i) for i in range(8)])

    doom(cn[1], extend)
    operation(cn)
    added = ["d%d" % i for i in range(8)]
    assert seen == [left]
    assert names(cn) == left + added
    assert len(cn) == len(left) + 8


def test_a_finalizer_that_lets_another_thread_change_the_list():
    owner = owner_of(4)
    cn = owner.child_nodes
    running, appended, ran = threading.Event(), threading.Event(), []

    def wait_for_the_other_thread():
        ran.append(True)
        running.set()
        appended.wait()  # lets the interpreter lock go until the other thread is done

    def append():
        try:
            running.wait()
            for i in range(20):
                cn.append(Node("t%d" % i))
        finally:
            appended.set()

    other = threading.Thread(target=append)
    other.start()
    doom(cn[1], wait_for_the_other_thread)
    cn.clear()
    running.set()  # the other thread ends even when the finalizer did not run
    other.join()
    assert ran == [True]
    assert names(cn) == ["t%d" % i for i in range(20)]


def test_a_replaced_property_value_is_released_after_the_new_one_is_in_place():
    node = Node("n")
    seen = []

    def look():
        seen.append(node.get_property("p"))
        node.find_property("p").bind_points  # the property object keeps one more value
        for i in range(20):
            node.set_property("q%d" % i, i)

    node.set_property("p", [Finalizer(look)])
    node.set_property("p", 5)
    assert seen == [5]
    assert node.get_property("p") == 5 and node.get_property("q19") == 19


def test_a_scene_clear_is_complete_before_what_it_drops_runs():
    scene = Scene()
    root = scene.root_node
    seen = []

    def look():
        seen.append((names(root.child_nodes), len(scene.animation_clips)))
        root.transform, root.entity, root.set_property("x", 1)  # the root node keeps more values
        root.create_child_node("after")
        scene.create_animation_clip("late")

    scene.create_animation_clip("early")
    doom(root.create_child_node("c"), look)
    scene.clear()
    assert seen == [([], 0)]
    assert names(root.child_nodes) == ["after"]
    assert [c.name for c in scene.animation_clips] == ["late"]


# ---- Slice bounds and indices are read after the Python code that converting them runs ----

class Index:
    """An index whose conversion changes the list first."""

    def __init__(self, value, change):
        self.value, self.change = value, change

    def __index__(self):
        self.change()
        return self.value


def emptied(l, make):
    return lambda: l.clear()


def grown(l, make):
    return lambda: l.extend([make("g%d" % i) for i in range(3)])


def contents(value):
    if value is None or isinstance(value, str):
        return value
    if isinstance(value, Node):
        return value.name
    return [contents(item) for item in value]


def outcome(l, make, change, operation, value):
    """What the operation gives or raises, and what the list holds afterwards."""
    try:
        result = ("gives", contents(operation(l, Index(value, change(l, make)))))
    except Exception as error:  # noqa: BLE001 - the exception is the outcome
        result = ("raises", type(error))
    return result, contents(l)


@pytest.mark.parametrize("change, operation", [
    (emptied, lambda l, i: l[i:5]),
    (grown, lambda l, i: l[i:5]),
    (grown, lambda l, i: l[i::-1]),
    (grown, lambda l, i: l[1:i]),
    (emptied, lambda l, i: l[i]),
    (grown, lambda l, i: l[i]),
    (emptied, lambda l, i: l.__delitem__(slice(i, 2))),
    (grown, lambda l, i: l.__delitem__(slice(i, None, 2))),
    (grown, lambda l, i: l.__delitem__(i)),
], ids=["emptied get", "grown get", "grown get backwards", "grown stop", "emptied index", "grown index",
        "emptied del", "grown del stepped", "grown del index"])
@pytest.mark.parametrize("value", [0, -1])
def test_a_key_is_adjusted_to_the_length_after_its_conversion_as_a_python_list_does(change, operation, value):
    expected = outcome(["k0", "k1"], str, change, operation, value)
    assert outcome(owner_of(2).child_nodes, Node, change, operation, value) == expected


def test_a_slice_assignment_keeps_the_length_the_list_has_once_the_key_is_read():
    cn = owner_of(2).child_nodes
    with pytest.raises(ValueError, match="attempt to assign sequence of size 2 to extended slice of size 0"):
        cn[Index(0, emptied(cn, Node)):2] = [Node("a"), Node("b")]
    assert names(cn) == []
    cn.extend([Node("k0"), Node("k1")])
    cn[Index(3, grown(cn, Node)):5] = [Node("a"), Node("b")]
    assert names(cn) == ["k0", "k1", "g0", "a", "b"]


class Source:
    """A sequence of two nodes whose item reads change the target list."""

    def __init__(self, change):
        self.change = change

    def __len__(self):
        return 2

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError(i)
        self.change()
        return Node("s%d" % i)


def test_a_slice_assignment_keeps_the_length_the_list_has_once_the_source_is_read():
    cn = owner_of(2).child_nodes
    with pytest.raises(ValueError, match="attempt to assign sequence of size 2 to extended slice of size 0"):
        cn[0:2] = Source(emptied(cn, Node))
    assert names(cn) == []
    cn.extend([Node("k0")])
    cn[0:2] = Source(lambda: len(cn) < 2 and cn.append(Node("g")))
    assert names(cn) == ["s0", "s1"]


# ---- The core module's casting functions over the 3D module's objects ----

Vector3 = polyra.utilities.Vector3


@pytest.mark.parametrize("make, origin, expected", [
    (lambda: Node("a"), Node, True),
    (lambda: Node("a"), polyra.SceneObject, False),  # the exact type only
    (lambda: Node("a"), Scene, False),
    (lambda: tivorn.as_of(Node("a"), polyra.SceneObject), Node, True),  # the managed object's type
    (lambda: Scene(), Scene, True),
    (lambda: Scene().root_node, Node, True),
    (lambda: Vector3(1.0, 2.0, 3.0), Vector3, True),
    (lambda: Vector3(1.0, 2.0, 3.0), polyra.utilities.Vector2, False),
    (lambda: polyra.animation.KeyFrame(None, 1.0), polyra.animation.KeyFrame, True),
    (lambda: None, Node, False),
])
def test_is_typeof_eq_answers_for_the_3d_modules_types(make, origin, expected):
    assert tivorn.is_typeof_eq(make(), origin) is expected


def test_the_casting_functions_work_on_the_3d_modules_objects():
    node = Node("a")
    as_base = tivorn.as_of(node, polyra.SceneObject)
    assert type(as_base) is polyra.SceneObject and as_base == node
    back = tivorn.cast(Node, as_base)
    assert type(back) is Node and back.name == "a"
    assert tivorn.is_assignable(node, polyra.SceneObject) is True
    assert tivorn.is_assignable(node, Scene) is False
    assert tivorn.is_assignable(5, Node) is False
    assert type(tivorn.type_of(Node)) is brenlow.Type
    for call in (lambda: tivorn.cast(Scene, node), lambda: tivorn.as_of(node, Scene)):
        with pytest.raises(ValueError, match=r"^Unable to cast a 'Velmor.Polyra.Node' .Net object to "
                                             r"velmor.polyra.Scene type$"):
            call()
    vector = tivorn.as_of(Vector3(1.0, 2.0, 3.0), Vector3)
    assert type(vector) is Vector3 and (vector.x, vector.y, vector.z) == (1.0, 2.0, 3.0)


def test_argument_reference_counts_are_unchanged():
    node, scene = Node("a"), Scene()
    watched = (node, scene, Node, Scene, polyra.SceneObject)
    gc.collect()
    gc.disable()
    try:
        before = [sys.getrefcount(o) for o in watched]
        for _ in range(3):
            tivorn.is_typeof_eq(node, Node)
            tivorn.is_typeof_eq(scene, Node)
            tivorn.as_of(node, polyra.SceneObject)
            tivorn.is_assignable(node, Scene)
            with pytest.raises(ValueError):
                tivorn.cast(Scene, node)
        after = [sys.getrefcount(o) for o in watched]
    finally:
        gc.enable()
    assert after == before
