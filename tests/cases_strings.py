"""Python strs on their way to managed text, over every path one takes (string parameters and
setters, list items, object values, what a Python implementation returns, file names, error
texts), in a fresh interpreter that imports velmor.polyra (a case file, see isolated.py).

Managed text is UTF-16: a str holding a surrogate code point (lone, or a pair written as two code
points) has no form there and is refused with the interpreter's own UnicodeEncodeError before
anything changes; a character outside the Basic Multilingual Plane written as one code point
goes there and back."""
import ctypes
import io
import os

import pytest

from velmor.polyra import FileFormat, INamedObject, Node, Scene
from velmor.polyra import entities, formats

from protocol_helpers import ledger_back_at_its_start, standin_assembly  # noqa: F401 (autouse fixture)

ASSEMBLY = standin_assembly()
ASSEMBLY.velmor_standin_name_of.argtypes = [ctypes.py_object]
ASSEMBLY.velmor_standin_name_of.restype = ctypes.py_object


class Text(str):
    pass


class NamedByProperty(INamedObject):
    def __init__(self, name):
        self._name = name

    @property
    def name(self):
        return self._name


# Each path: make(folder) -> (write(value), read()), the folder a fresh empty directory; `read`
# gives what the managed side holds, and after write(v) it gives shown(v).
def node_name(folder):
    node = Node("old")
    return (lambda v: setattr(node, "name", v)), (lambda: node.name)


def child_name(folder):  # an overloaded method's string parameter
    node = Node("parent")
    node.create_child_node("old")
    return (lambda v: node.create_child_node(v)), (lambda: [c.name for c in node.child_nodes])


def clip_name(folder):  # a single overload's string parameter
    scene = Scene()
    scene.create_animation_clip("old")
    return (lambda v: scene.create_animation_clip(v)), (lambda: [c.name for c in scene.animation_clips])


def object_property(folder):
    node = Node()
    node.set_property("p", "old")
    return (lambda v: node.set_property("p", v)), (lambda: node.get_property("p"))


def object_property_subclass(folder):
    node = Node()
    node.set_property("p", "old")
    return (lambda v: node.set_property("p", Text(v))), (lambda: node.get_property("p"))


def object_setter(folder):
    element = entities.VertexElementUserData()
    element.data = "old"
    return (lambda v: setattr(element, "data", v)), (lambda: element.data)


def options():
    made = formats.ObjLoadOptions()
    made.lookup_paths = ["old"]
    return made


def list_of_strs(folder):
    made = options()
    return (lambda v: setattr(made, "lookup_paths", ["a", v])), (lambda: list(made.lookup_paths))


def tuple_of_strs(folder):
    made = options()
    return (lambda v: setattr(made, "lookup_paths", (v,))), (lambda: list(made.lookup_paths))


def str_as_sequence(folder):
    made = options()
    return (lambda v: setattr(made, "lookup_paths", "a" + v)), (lambda: list(made.lookup_paths))


def managed_list_append(folder):
    items = options().lookup_paths
    return (lambda v: items.append(v)), (lambda: list(items))


def managed_list_item(folder):
    items = options().lookup_paths

    def write(v):
        items[0] = v
    return write, (lambda: list(items))


def managed_list_slice(folder):
    items = options().lookup_paths

    def write(v):
        items[0:1] = [v]
    return write, (lambda: list(items))


def file_name(folder):
    return (lambda v: Scene().save(os.path.join(folder, "a%s.gltf" % v))), (lambda: sorted(os.listdir(folder)))


def python_implementation(folder):  # what the managed side reads from a Python class's property
    return (lambda v: ASSEMBLY.velmor_standin_name_of(NamedByProperty(v))), (lambda: None)


PATHS = {
    "setter": (node_name, "old", lambda v: v),
    "overloaded parameter": (child_name, ["old"], lambda v: ["old", v]),
    "parameter": (clip_name, ["old"], lambda v: ["old", v]),
    "object value": (object_property, "old", lambda v: v),
    "object value of a str subclass": (object_property_subclass, "old", lambda v: v),
    "object setter": (object_setter, "old", lambda v: v),
    "list item": (list_of_strs, ["old"], lambda v: ["a", v]),
    "tuple item": (tuple_of_strs, ["old"], lambda v: [v]),
    "str as a sequence": (str_as_sequence, ["old"], lambda v: ["a"] + list(v)),
    "managed list append": (managed_list_append, ["old"], lambda v: ["old", v]),
    "managed list item": (managed_list_item, ["old"], lambda v: [v]),
    "managed list slice": (managed_list_slice, ["old"], lambda v: [v]),
    "file name": (file_name, [], lambda v: ["a%s.gltf" % v]),
    "Python implementation's result": (python_implementation, None, lambda v: None),
}

SURROGATES = {"lone": "\ud800", "pair as two code points": "\ud83d\ude00",
              "wide storage": "\U0001F600x\udfff"}


@pytest.mark.parametrize("value", SURROGATES.values(), ids=SURROGATES.keys())
@pytest.mark.parametrize("path", PATHS)
def test_a_str_with_a_surrogate_is_refused_and_the_old_value_kept(path, value, tmp_path):
    make, old, _ = PATHS[path]
    write, read = make(str(tmp_path))
    with pytest.raises(UnicodeEncodeError) as refused:
        write(value)
    assert refused.value.encoding == "utf-16" and refused.value.reason == "surrogates not allowed"
    assert 0xD800 <= ord(refused.value.object[refused.value.start]) <= 0xDFFF
    assert read() == old


@pytest.mark.parametrize("path", PATHS)
def test_a_character_outside_the_basic_plane_goes_there_and_back(path, tmp_path):
    make, _, shown = PATHS[path]
    write, read = make(str(tmp_path))
    value = "\U0001F600"
    result = write(value)
    if path == "Python implementation's result":
        assert result == value
    assert read() == shown(value)


def test_an_error_text_with_a_surrogate_still_reaches_the_message():
    # What Python code the managed side calls raises is told as text; a surrogate in it is escaped.
    class Failing(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise ValueError("bad \ud800 write")

    with pytest.raises(RuntimeError) as raised:
        Scene().save(Failing(), FileFormat.GLTF2)
    assert "ValueError: bad \\ud800 write" in str(raised.value)
