"""Managed calls of the 3D module that fail leave no change half made, value-type properties
always hold a value, and the exceptions of Python code the managed side calls back reach the
caller. A case file, run in a fresh interpreter (see isolated.py)."""
import gc
import io
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import BonePose, FileFormat, ImageRenderOptions, Node, Scene

from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

BindPoint, KeyFrame = polyra.animation.BindPoint, polyra.animation.KeyFrame
U = polyra.utilities
Matrix4, Quaternion, Vector2, Vector3 = U.Matrix4, U.Quaternion, U.Vector2, U.Vector3


OVERFLOW = r"^Proxy error\(System.OverflowException\): Value was either too large or too small for an Int64.$"
NOT_KEPT = r"^Proxy error\(System.NotSupportedException\): managed objects are not kept in these collections.$"


# ---- A managed call that fails changes nothing ----

def _channels(point):
    return point.channels_count, point.get_channel("c")


def _properties(node):
    return node.properties.count, node.find_property("c")


@pytest.mark.parametrize("make, call, observe, error", [
    (lambda: BindPoint(Scene(), None), lambda p: p.add_channel("c", 2 ** 63), _channels, OVERFLOW),
    (lambda: BindPoint(Scene(), None), lambda p: p.add_channel("c", Node._type_of(), 2 ** 63), _channels,
     OVERFLOW),
    (lambda: BindPoint(Scene(), None), lambda p: p.add_channel("c", Node("n")), _channels, NOT_KEPT),
    (lambda: Node("n"), lambda n: n.set_property("c", 2 ** 63), _properties, OVERFLOW),
    (lambda: Node("n"), lambda n: n.set_property("c", Scene()), _properties, NOT_KEPT),
], ids=["add_channel", "add_channel with a type", "add_channel of an object", "set_property",
        "set_property of an object"])
def test_a_failed_call_leaves_nothing_half_done(make, call, observe, error):
    target = make()
    before = observe(target)
    with pytest.raises(RuntimeError, match=error):
        call(target)
    assert observe(target) == before


def test_a_channel_and_a_property_are_added_once_their_values_convert():
    point = BindPoint(Scene(), None)
    assert point.add_channel("c", 1.5) is True
    assert point.channels_count == 1 and point.get_channel("c").name == "c"
    node = Node("n")
    node.set_property("c", 2 ** 63 - 1)
    assert node.get_property("c") == 2 ** 63 - 1 and node.properties.count == 1


def test_a_repeat_past_the_managed_list_size_changes_nothing():
    kept = ImageRenderOptions().asset_directories
    kept.extend(["a", "b", "c"])
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.OutOfMemoryException\): Array dimensions "
                                           r"exceeded supported range.$"):
        kept *= 2 ** 30
    assert kept[:] == ["a", "b", "c"]
    kept *= 2
    assert kept[:] == ["a", "b", "c"] * 2



class _ClaimsTooMany:
    """A sequence that claims more items than a managed list holds, and has three."""

    def __len__(self):
        return 2 ** 31 - 1

    def __getitem__(self, index):
        if index < 3:
            return "x"
        raise IndexError(index)


def test_an_extend_converts_every_item_before_the_list_changes():
    paths = ImageRenderOptions().asset_directories
    paths.append("kept")
    for refused, error in ((["a", "\ud800"], UnicodeEncodeError), ((s for s in ["a", "\ud800"]), UnicodeEncodeError),
                           (_ClaimsTooMany(), MemoryError)):
        with pytest.raises(error):
            paths.extend(refused)
        assert paths[:] == ["kept"]
    # A node appended to a list of children leaves its old parent: not unless every item is one.
    parent, child, old = Node("parent"), Node("child"), Node("old")
    old.child_nodes.append(child)
    children = parent.child_nodes
    with pytest.raises(TypeError, match="^can't build Node value from 'int'$"):
        children += [child, 5]
    assert len(children) == 0 and [n.name for n in old.child_nodes] == ["child"]
    children += [child]
    assert [n.name for n in children] == ["child"] and len(old.child_nodes) == 0


# ---- A value-type property always holds a value ----

ZERO_MATRIX = "((0, 0, 0, 0), (0, 0, 0, 0), (0, 0, 0, 0), (0, 0, 0, 0))"


@pytest.mark.parametrize("make, read, value_type, text", [
    (ImageRenderOptions, lambda o: o.background_color, Vector3, "(0, 0, 0)"),
    (BonePose, lambda o: o.matrix, Matrix4, ZERO_MATRIX),
    (lambda: KeyFrame(None, 0.5), lambda o: o.out_tangent, Vector2, "(0, 0)"),
    (lambda: KeyFrame(None, 0.5), lambda o: o.next_in_tangent, Vector2, "(0, 0)"),
], ids=["background_color", "matrix", "out_tangent", "next_in_tangent"])
def test_a_value_type_property_starts_at_the_types_default_value(make, read, value_type, text):
    owner = make()
    value = read(owner)
    assert type(value) is value_type and str(value) == text


NULL = r"^Proxy error\(System.NullReferenceException\): Object reference not set to an instance of an object.$"


@pytest.mark.parametrize("make, name, value", [
    (ImageRenderOptions, "background_color", Vector3(1.0, 2.0, 3.0)),
    (lambda: Node("n").transform, "translation", Vector3(1.0, 2.0, 3.0)),
    (lambda: Node("n").transform, "rotation", Quaternion(0.5, 0.5, 0.5, 0.5)),
    (polyra.deformers.Bone, "transform", Matrix4(*[float(i) for i in range(16)])),
    (BonePose, "matrix", Matrix4(*[float(i) for i in range(16)])),
    (lambda: KeyFrame(None, 0.5), "out_tangent", Vector2(1.0, 2.0)),
], ids=["background_color", "translation", "rotation", "bone transform", "matrix", "out_tangent"])
def test_a_value_wrapper_without_a_value_is_refused_and_the_old_value_stays(make, name, value):
    owner = make()
    setattr(owner, name, value)
    value_type = type(value)
    with pytest.raises(RuntimeError, match=NULL):
        setattr(owner, name, value_type.__new__(value_type))
    kept = getattr(owner, name)
    assert type(kept) is value_type and str(kept) == str(value)


# ---- Exceptions of the Python code the managed side calls back ----

class FailingFile(io.RawIOBase):
    def __init__(self, error):
        self.error = error

    def writable(self):
        return True

    def write(self, data):
        raise self.error("stop")


class FailingSequence:
    def __init__(self, error):
        self.error = error

    def __len__(self):
        return 2

    def __getitem__(self, i):
        raise self.error("stop")


def _save(error):
    scene = Scene()
    scene.root_node.create_child_node("a")
    scene.save(FailingFile(error), FileFormat.GLTF2)


def _assign(error):
    ImageRenderOptions().asset_directories = FailingSequence(error)


@pytest.mark.parametrize("error", [KeyboardInterrupt, SystemExit, ValueError])
@pytest.mark.parametrize("call, where", [(_save, "write"), (_assign, "__getitem__")], ids=["write", "read"])
def test_an_exception_of_python_code_the_managed_side_calls_reaches_the_caller(call, where, error):
    with pytest.raises(RuntimeError) as raised:
        call(error)
    text = str(raised.value)
    assert text.startswith("Proxy error(Velmor.Loomix.Interop.PythonException): ")
    assert "Traceback (most recent call last):" in text and ", in %s\n" % where in text
    assert text.endswith("%s: stop\n" % error.__name__)
    assert sys.exc_info() == (None, None, None)


def test_argument_reference_counts_are_unchanged():
    point, node, value = BindPoint(Scene(), None), Node("n"), 2 ** 63
    watched = (point, node, value)
    gc.collect()
    gc.disable()
    try:
        before = [sys.getrefcount(o) for o in watched]
        for _ in range(3):
            with pytest.raises(RuntimeError):
                point.add_channel("c", value)
            with pytest.raises(RuntimeError):
                node.set_property("c", value)
        after = [sys.getrefcount(o) for o in watched]
    finally:
        gc.enable()
    assert after == before
