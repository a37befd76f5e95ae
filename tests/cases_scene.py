"""Scenes saved and opened again, over file names, Python file objects and managed streams, in a
fresh interpreter that imports velmor.polyra (a case file, see isolated.py)."""
import gc
import io

import pytest

import velmor.polyra as polyra
from velmor.polyra import FileFormat, Node, Scene

import velmor_probe as ledger_probe
from protocol_helpers import call_log

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def build():
    scene = Scene()
    root = scene.root_node
    root.name = "root"
    left, right = Node("left"), Node("right \u00e9\u00e8 \U0001F600")
    root.add_child_node(left)
    root.add_child_node(right)
    left.add_child_node(Node("leaf"))
    left.visible = False
    return scene


def walk(node, depth=0):
    out = [(depth, node.name, node.visible)]
    i = 0
    while True:
        try:
            child = node.get_child(i)
        except RuntimeError:
            return out
        out.extend(walk(child, depth + 1))
        i += 1


EXPECTED = [(0, "root", True), (1, "left", False), (2, "leaf", True), (1, "right \u00e9\u00e8 \U0001F600", True)]


def test_round_trip_through_a_file(tmp_path):
    path = str(tmp_path / "scene.txt")
    build().save(path)
    again = Scene()
    again.open(path)
    assert walk(again.root_node) == EXPECTED
    assert walk(Scene.from_file(path).root_node) == EXPECTED


def test_round_trip_through_python_files(tmp_path):
    memory = io.BytesIO()
    build().save(memory, FileFormat.GLTF2)
    memory.seek(0)
    again = Scene()
    again.open(memory)
    assert walk(again.root_node) == EXPECTED
    with open(str(tmp_path / "scene.bin"), "wb") as f:
        build().save(f, FileFormat.FBX7400ASCII)
    with open(str(tmp_path / "scene.bin"), "rb") as f:
        third = Scene()
        third.open(f)
    assert walk(third.root_node) == EXPECTED


@pytest.mark.parametrize("call, entry", [
    (lambda s, p: s.save(p), "call_002_Save"),
    (lambda s, p: s.save(p, FileFormat.GLTF2), "call_003_Save"),
    (lambda s, p: s.save(file_name=p, format=None), "call_003_Save"),
    (lambda s, p: s.save(io.BytesIO(), FileFormat.GLTF2), "call_000_Save"),
    (lambda s, p: s.open(p), "call_002_Open"),
])
def test_save_and_open_overloads(tmp_path, call, entry):
    scene = build()
    path = str(tmp_path / "s.txt")
    scene.save(path)
    with call_log() as calls:
        call(scene, path)
    assert [m for m, _ in calls if m.startswith("call_")] == [entry]


def test_failures():
    with pytest.raises(RuntimeError, match="FileNotFoundException"):
        Scene.from_file("/nonexistent/scene.txt")
    with pytest.raises(RuntimeError, match="InvalidDataException"):
        Scene().open(io.BytesIO(b"not a scene"))
    with pytest.raises(TypeError) as error:
        Scene().save(5)
    assert isinstance(error.value.args[0], list) and len(error.value.args[0]) == 5



def test_a_scene_file_cut_short_is_refused_wherever_it_is_cut():
    whole = io.BytesIO()
    build().save(whole, FileFormat.GLTF2)
    data = whole.getvalue()
    header = data.index(b"\n") + 1
    # Every cut past the header but the last newline's leaves a file that does not end as it should.
    for cut in range(header, len(data) - 1):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.InvalidDataException\): The scene file is "
                                               r"(cut short|damaged: .*)\.$"):
            Scene().open(io.BytesIO(data[:cut]))
    for complete in (data, data[:-1]):
        again = Scene()
        again.open(io.BytesIO(complete))
        assert walk(again.root_node) == EXPECTED
    # A file of the first version, which marks no end, is read as it is.
    first = data.replace(b"velmor-scene 2", b"velmor-scene 1")[:data.rindex(b"end ")]
    again = Scene()
    again.open(io.BytesIO(first))
    assert walk(again.root_node) == EXPECTED


def scene_named(escaped):
    """A scene file of one root node whose name is written as `escaped` (bytes)."""
    return b"velmor-scene 2\nnode 0 1 =" + escaped + b"\nend 1\n"


@pytest.mark.parametrize("escaped, name", [
    (b"plain", "plain"),
    (b"%41%62", "Ab"),
    (b"100%25", "100%"),
    (b"a%00b", "a\x00b"),
    (b"%C3%A9", "\u00e9"),
    (b"%DF%BF", "\u07ff"),
    (b"%E0%A0%80", "\u0800"),
    (b"%ED%9F%BF%EE%80%80", "\ud7ff\ue000"),  # either side of the surrogates
    (b"%E2%82%AC", "\u20ac"),
    (b"%F0%90%80%80", "\U00010000"),
    (b"%F4%8F%BF%BF", "\U0010ffff"),
    (b"\xc3\xa9", "\u00e9"),  # written by hand, unescaped
])
def test_a_name_of_escaped_utf8_reads_as_its_text(escaped, name):
    scene = Scene()
    scene.open(io.BytesIO(scene_named(escaped)))
    assert scene.root_node.name == name


@pytest.mark.parametrize("escaped", [
    b"%FFab", b"%BFab", b"a%80",  # no lead byte
    b"%C0%80", b"%C1%BF", b"%E0%9F%BF", b"%F0%8F%BF%BF",  # overlong forms
    b"%ED%A0%80", b"%ED%BF%BF",  # surrogates
    b"%F4%90%80%80", b"%F5%80%80%80", b"%F8%88%80%80%80",  # above U+10FFFF
    b"%C3", b"%E2%82", b"%F0%9F%98", b"%E2%82a",  # cut short
    b"%C3%28", b"%E2%28%AC", b"%F0%9F%28%80",  # a lead byte without its continuation
    b"\xff", b"\xed\xa0\x80",  # written by hand, unescaped
    b"%4", b"%zz", b"ab%",  # no escape
])
def test_a_name_of_damaged_escapes_is_refused_with_its_line(escaped, tmp_path):
    data = scene_named(escaped)
    # A byte of no text in the line is shown escaped.
    shown = "".join("%%%02X" % b if b >= 0x80 else chr(b) for b in escaped)
    error = "Proxy error(System.IO.InvalidDataException): The scene file is damaged: 'node 0 1 =%s'." % shown
    with pytest.raises(RuntimeError) as refused:
        Scene().open(io.BytesIO(data))
    assert str(refused.value) == error
    path = tmp_path / "damaged.txt"
    path.write_bytes(data)
    with pytest.raises(RuntimeError) as refused:
        Scene.from_file(str(path))
    assert str(refused.value) == error


V2, OPTIONS, BITMAP = polyra.utilities.Vector2, polyra.ImageRenderOptions, polyra.render.TextureData
# The arguments are made by each case, so that none outlives it.
RENDERS = [
    (lambda: (None, "out.png"), {}, "call_000_Render"),
    (lambda: (None, None), {}, "call_000_Render"),  # None is a null file name
    (lambda: (), {"camera": None, "file_name": "out.png"}, "call_000_Render"),
    (lambda: (None, "out.png", V2(4.0, 3.0), "png"), {}, "call_001_Render"),
    (lambda: (None, "out.png", V2(4.0, 3.0), None, OPTIONS()), {}, "call_002_Render"),
    (lambda: (None, BITMAP()), {}, "call_003_Render"),
    (lambda: (polyra.entities.Camera(), BITMAP(), OPTIONS()), {}, "call_004_Render"),
    # Three arguments fit the bitmap-and-options form alone.
    (lambda: (None, None, None), {}, "call_004_Render"),
    (lambda: (None,), {"bitmap": None}, "call_003_Render"),
]


@pytest.mark.parametrize("args, kwargs, entry", RENDERS)
def test_render_takes_the_first_form_its_arguments_fit(args, kwargs, entry):
    scene, args = Scene(), args()
    with call_log() as calls:
        try:
            scene.render(*args, **kwargs)
        except RuntimeError:
            pass  # the stand-in need not draw into every destination: the entry chosen is the point
    assert [m for m, _ in calls if m.endswith("_Render")] == [entry]


@pytest.mark.parametrize("args, messages", [
    # The size must be a Vector2; the counts of the other forms do not fit.
    ((None, "out.png", (4, 3), "png"), ["function takes at most 2 arguments (4 given)",
                                        "can't build Vector2 value from 'tuple'", "can't build Vector2 value from 'tuple'",
                                        "function takes at most 2 arguments (4 given)",
                                        "function takes at most 3 arguments (4 given)"]),
    ((None, 1.5), ["can't build String from 'float'"] * 3 + ["can't build TextureData value from 'float'"] * 2),
])
def test_render_lists_every_forms_message_when_none_fits(args, messages):
    with call_log() as calls:
        with pytest.raises(TypeError) as e:
            Scene().render(*args)
    assert e.value.args[0] == messages
    assert [m for m, _ in calls if m.endswith("_Render")] == []


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
