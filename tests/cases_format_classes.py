"""The format classes and the options objects at work, from Python: scenes saved and opened with
options (to a real file, through a file system, to io.BytesIO) with the call log showing what the
managed side received; the options each format makes; geometries encoded and decoded as ASCII
PLY and as the stand-in's Draco data; 3MF build settings per node; the PDF and RVM operations'
overloads, and a PDF password that no log line shows (a case file, see isolated.py)."""
import gc
import io
import json
import math
import os
import pathlib
import shutil
import struct
import sys
import tempfile

import pytest

import velmor.polyra as p
from velmor.polyra import FileContentType, FileFormat

import isolated
import velmor_probe as ledger_probe
from protocol_helpers import call_log

f = p.formats
Matrix4 = p.utilities.Matrix4

PLY = b"""ply
format ascii 1.0
comment written by the test
element vertex 4
property float x
property float y
property float z
element face 2
property list uchar int vertex_indices
end_header
0 0 0
1 0 0
1 1 0
0 1 0.5
3 0 1 2
3 0 2 3
"""

# What the stand-in writes for that geometry.
WRITTEN = """ply
format ascii 1.0
comment made by the velmor stand-in
element {vertex} 4
property double x
property double y
property double z
{faces}end_header
{points}{polygons}"""
POINTS = "0 0 0\n1 0 0\n1 1 0\n0 1 0.5\n"
POLYGONS = "3 0 1 2\n3 0 2 3\n"
FACES = "element face 2\nproperty list uchar int vertex_indices\n"


def written(vertex="vertex", faces=FACES, points=POINTS, polygons=POLYGONS):
    return WRITTEN.format(vertex=vertex, faces=faces, points=points, polygons=polygons)


def entries(calls, prefix="call_"):
    return [m for m, _ in calls if m.startswith(prefix)]


def summary(calls, member):
    found = [s for m, s in calls if m == member]
    assert len(found) == 1, calls
    return found[0]


def geometry():
    return FileFormat.PLY.decode(io.BytesIO(PLY))


def walk(node):
    return [node.name] + [name for child in node.child_nodes for name in walk(child)]


def scene():
    s = p.Scene()
    s.root_node.name = "root"
    s.root_node.create_child_node("child")
    return s


# ---- Scenes with options ----

def test_a_save_and_an_open_with_options_through_a_file_system(tmp_path):
    fs = p.utilities.FileSystem.create_local_file_system(str(tmp_path))
    save = f.GltfSaveOptions(FileContentType.ASCII)
    save.file_system, save.pretty_print, save.buffer_file = fs, True, "data.bin"
    made = scene()
    with call_log() as calls:
        made.save("scene.txt", save)
    assert entries(calls) == ["call_004_Save"]
    assert summary(calls, "call_004_Save") == ("options=Velmor.Polyra.Formats.GltfSaveOptions "
                                               "file_system=Velmor.Polyra.Utilities.LocalFileSystem "
                                               "pretty_print=1 buffer_file='data.bin'")
    assert (tmp_path / "scene.txt").exists() and not pathlib.Path("scene.txt").exists()
    load = f.GltfLoadOptions()
    load.file_system = fs
    load.flip_tex_coord_v = False
    again = p.Scene()
    with call_log() as calls:
        again.open("scene.txt", load)
    assert summary(calls, "call_001_Open") == ("options=Velmor.Polyra.Formats.GltfLoadOptions "
                                               "file_system=Velmor.Polyra.Utilities.LocalFileSystem "
                                               "flip_tex_coord_v=0")
    assert walk(again.root_node) == ["root", "child"]
    with pytest.raises(RuntimeError, match="UnauthorizedAccessException"):
        again.open("/etc/passwd", load)  # the file system keeps the name inside its root


def test_a_save_and_an_open_with_options_to_a_real_file_and_to_bytesio(tmp_path):
    path = str(tmp_path / "scene.txt")
    options = f.FbxSaveOptions(FileContentType.BINARY)
    options.fold_repeated_curve_data = None
    options.embed_textures = True
    made = scene()
    with call_log() as calls:
        made.save(path, options)
        made.save(file_name=path + ".2", options=None)  # keywords: None is a format too
    assert [s for m, s in calls if m == "call_004_Save"] == [
        "options=Velmor.Polyra.Formats.FbxSaveOptions fold_repeated_curve_data=null embed_textures=1",
        "options=null"]
    memory = io.BytesIO()
    draco = f.DracoCompression()
    gltf = f.GltfSaveOptions(None)
    gltf.compression, gltf.image_format = draco, f.GltfEmbeddedImageFormat.PNG
    with call_log() as calls:
        made.save(memory, gltf)
    assert entries(calls) == ["call_001_Save"]
    assert summary(calls, "call_001_Save") == ("options=Velmor.Polyra.Formats.GltfSaveOptions "
                                               "compression=Velmor.Polyra.Formats.DracoCompression image_format=2")
    assert memory.getvalue() == pathlib.Path(path).read_bytes()
    memory.seek(0)
    again = p.Scene()
    again.open(memory)
    assert walk(again.root_node) == ["root", "child"]
    with call_log() as calls:
        again.open(path, None)
    assert summary(calls, "call_001_Open") == "options=null"


def test_an_open_looks_a_relative_name_up_in_the_lookup_paths(tmp_path):
    (tmp_path / "b").mkdir(exist_ok=True)
    scene().save(str(tmp_path / "b" / "s.txt"))
    options = f.ObjLoadOptions()
    options.lookup_paths = [str(tmp_path / "a"), str(tmp_path / "b")]
    again = p.Scene()
    again.open("s.txt", options)
    assert walk(again.root_node) == ["root", "child"]
    options.lookup_paths = []
    with pytest.raises(RuntimeError, match="FileNotFoundException"):
        again.open("s.txt", options)


def test_a_file_system_reads_and_writes_with_any_option_object(tmp_path):
    fs = p.utilities.FileSystem.create_local_file_system(str(tmp_path))
    save = f.ObjSaveOptions()
    save.file_name = "a.bin"
    with call_log() as calls:
        with fs.write_file("a.bin", save) as out:
            out.write(b"A")
        with fs.read_file(file_name="a.bin", options=f.StlLoadOptions()) as src:
            assert src.read() == b"A"
    assert summary(calls, "call_000_WriteFile") == "options=Velmor.Polyra.Formats.ObjSaveOptions file_name='a.bin'"
    assert summary(calls, "call_000_ReadFile") == "options=Velmor.Polyra.Formats.StlLoadOptions"
    for value, name in [(5, "int"), (f.DracoCompression(), "velmor.polyra.formats.DracoCompression")]:
        with pytest.raises(TypeError) as raised:
            fs.read_file("a.bin", value)
        assert str(raised.value) == "can't build IOConfig value from '%s'" % name


# (FileFormat constant, its load options class, its save options class; None: it makes none)
MADE = [
    ("GLTF2", "GltfLoadOptions", "GltfSaveOptions"), ("GLTF2_BINARY", "GltfLoadOptions", "GltfSaveOptions"),
    ("FBX7400ASCII", "FbxLoadOptions", "FbxSaveOptions"), ("STL_BINARY", "StlLoadOptions", "StlSaveOptions"),
    ("WAVEFRONT_OBJ", "ObjLoadOptions", "ObjSaveOptions"),
    ("DISCREET_3DS", "Discreet3dsLoadOptions", "Discreet3dsSaveOptions"),
    ("UNIVERSAL_3D", "U3dLoadOptions", "U3dSaveOptions"), ("PDF", "PdfLoadOptions", "PdfSaveOptions"),
    ("PLY", "PlyLoadOptions", "PlySaveOptions"), ("RVM_BINARY", "RvmLoadOptions", "RvmSaveOptions"),
    ("SIEMENS_JT10", "JtLoadOptions", "JtSaveOptions"), ("URDF", "UrdfLoadOptions", "UrdfSaveOptions"),
    ("COLLADA", None, "ColladaSaveOptions"), ("DRACO", None, "DracoSaveOptions"),
    ("MICROSOFT_3MF", None, "Microsoft3MFSaveOptions"), ("AMF", None, "AmfSaveOptions"),
    ("VELMOR_3D_WEB", None, "QorwSaveOptions"), ("HTML5", None, "Html5SaveOptions"), ("USDZ", None, "UsdSaveOptions"),
    ("X_TEXT", "XLoadOptions", None), ("XT", "XtLoadOptions", None), ("BLENDER", None, None),
]


@pytest.mark.parametrize("constant, load, save", MADE)
def test_each_format_makes_its_own_options(constant, load, save):
    fmt = getattr(FileFormat, constant)
    for method, base, cls in (("create_load_options", f.LoadOptions, load), ("create_save_options", f.SaveOptions, save)):
        if cls is None:
            with pytest.raises(RuntimeError, match=r"\.%s is not supported by the stand-in" % method.replace(
                    "create_load_options", "CreateLoadOptions").replace("create_save_options", "CreateSaveOptions")):
                getattr(fmt, method)()
            continue
        made = getattr(fmt, method)()
        assert type(made) is base  # always the base type; the cast narrows it
        narrowed = getattr(f, cls)._cast_to(made)
        assert narrowed.status == 1 and type(narrowed.value) is getattr(f, cls)
        assert made.file_format == fmt and type(made.file_format) is p.FileFormat


# ---- PLY and Draco ----

def test_ply_decodes_python_written_text_and_encodes_it_back(tmp_path):
    g = geometry()
    assert type(g) is p.entities.Geometry  # the declared type; a cast narrows it
    assert type(p.entities.Mesh._cast_to(g).value) is p.entities.Mesh
    out = io.BytesIO()
    FileFormat.PLY.encode(g, out)
    assert out.getvalue().decode() == written()
    path = tmp_path / "g.ply"
    FileFormat.PLY.encode(g, str(path))
    assert path.read_text() == written()
    again = FileFormat.PLY.decode(str(path))
    assert_same(again, g)



@pytest.mark.parametrize("encode", [lambda g: FileFormat.PLY.encode(g, io.BytesIO()),
                                    lambda g: FileFormat.DRACO.encode(g, None)], ids=["PLY", "Draco"])
def test_a_polygon_put_in_the_live_list_that_names_a_missing_point_is_refused_where_it_is_written(encode):
    g = p.entities.Mesh._cast_to(geometry()).value
    g.polygons.append([0, 1, 9])
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentOutOfRangeException\): The control point 9 "
                                           r"does not exist; the geometry has 4.$"):
        encode(g)



def point_cloud_options(options):
    options.point_cloud = True
    return options


@pytest.mark.parametrize("polygon, corners", [([0, 1], 2), ([3], 1), ([], 0), (None, 0)])
@pytest.mark.parametrize("encode", [
    lambda g, cloud: FileFormat.PLY.encode(g, io.BytesIO(), point_cloud_options(f.PlySaveOptions()) if cloud else None),
    lambda g, cloud: FileFormat.DRACO.encode(g, point_cloud_options(f.DracoSaveOptions()) if cloud else None),
], ids=["PLY", "Draco"])
def test_a_polygon_of_fewer_than_three_corners_in_the_live_list_is_refused_where_it_is_written(encode, polygon,
                                                                                               corners):
    # Decoding refuses such a face: what is written must read back.
    g = p.entities.Mesh._cast_to(geometry()).value
    g.polygons.append(polygon)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): The polygon 2 has %d vertices; "
                                           r"a polygon needs three or more. \(Parameter 'entity'\)$" % corners):
        encode(g, False)
    encode(g, True)  # the points alone: no face written


def _io_error(text):
    return pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): " + text)


@pytest.mark.parametrize("read", [p.Scene.from_file, lambda path: p.Scene().open(path),
                                  lambda path: p.Scene().open(path, f.PlyLoadOptions()), FileFormat.PLY.decode,
                                  FileFormat.DRACO.decode, p.profiles.FontFile.from_file],
                         ids=["Scene.from_file", "open", "open with options", "PLY", "Draco", "FontFile"])
def test_a_folder_given_as_an_input_file_is_an_io_error_in_the_systems_words(tmp_path, read):
    with _io_error("Could not read file '%s': Is a directory.$" % tmp_path):
        read(str(tmp_path))


# Every writer of a local file, by name (the ordinary user's children import them from here).
WRITERS = {
    "Scene.save": lambda path: p.Scene().save(path),
    "save with options": lambda path: p.Scene().save(path, f.PlySaveOptions()),
    "PLY": lambda path: FileFormat.PLY.encode(geometry(), path),
    "Draco": lambda path: FileFormat.DRACO.encode(geometry(), path, f.DracoSaveOptions()),
    "TextureData.save": lambda path: p.render.TextureData(2, 2, 8, 4, p.render.PixelFormat.B8G8R8A8,
                                                          bytes(range(16))).save(path, "tga"),
}
each_writer = pytest.mark.parametrize("name", list(WRITERS))


def content(write, folder):
    """The bytes `write` writes to a new file."""
    fresh = folder / "fresh"
    write(str(fresh))
    data = fresh.read_bytes()
    fresh.unlink()
    return data


@each_writer
def test_a_write_that_fails_says_why_and_leaves_no_file(tmp_path, name):
    (tmp_path / "loop").symlink_to("loop")
    for path, reason in (("/dev/full", "No space left on device"), (tmp_path, "Is a directory"),
                         (tmp_path / "missing" / "f", "No such file or directory"),
                         (tmp_path / "loop", "Too many levels of symbolic links")):
        with _io_error("Could not write file '%s': %s.$" % (path, reason)):
            WRITERS[name](str(path))
    assert [p.name for p in tmp_path.iterdir()] == ["loop"] and (tmp_path / "loop").is_symlink()


@each_writer
def test_a_save_keeps_the_file_the_path_names(tmp_path, name):
    write = WRITERS[name]
    data = content(write, tmp_path)
    # Any name the system takes, the longest too: the new file beside it fits as well.
    long_names = ["n" * 247, "n" * 255, "\u00e9" * 127 + "n"]
    for long_name in long_names:
        write(str(tmp_path / long_name))
        assert (tmp_path / long_name).read_bytes() == data
    # A link that dangles makes its target and stays.
    (tmp_path / "dangling").symlink_to("made")
    write(str(tmp_path / "dangling"))
    assert (tmp_path / "dangling").is_symlink() and (tmp_path / "made").read_bytes() == data
    # Hard links stay one file.
    (tmp_path / "one").write_bytes(b"old")
    os.link(str(tmp_path / "one"), str(tmp_path / "two"))
    write(str(tmp_path / "one"))
    assert (tmp_path / "two").read_bytes() == data and os.stat(str(tmp_path / "one")).st_nlink == 2
    # The mode stays, and (made by root) another user's owner and group.
    kept = tmp_path / "kept"
    kept.write_bytes(b"old")
    kept.chmod(0o640)
    owner = (65534, 65534) if os.geteuid() == 0 else (os.geteuid(), os.getegid())
    os.chown(str(kept), *owner)
    write(str(kept))
    st = os.stat(str(kept))
    assert (st.st_mode & 0o7777, st.st_uid, st.st_gid) == (0o640,) + owner and kept.read_bytes() == data
    # A file the process holds open, named through its descriptor, is written in place: the
    # descriptor still holds the file of that name.
    for through in ("/proc/self/fd/%d", "/dev/fd/%d"):
        with open(str(tmp_path / "open"), "wb") as held:
            write(through % held.fileno())
            assert os.fstat(held.fileno()).st_nlink == 1
            assert os.path.samestat(os.fstat(held.fileno()), os.stat(str(tmp_path / "open")))
        assert (tmp_path / "open").read_bytes() == data
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(long_names + ["dangling", "made", "one", "two", "kept",
                                                                              "open"])


@each_writer
def test_a_save_to_the_standard_output_goes_to_the_file_behind_it(tmp_path, name):
    # What the script prints after the save follows it into the same file.
    out = tmp_path / "out.txt"
    with open(str(out), "ab") as stdout:
        done = isolated.run_child([sys.executable, "-c", "import sys, cases_format_classes as c\n"
                                   "c.WRITERS[sys.argv[1]]('/dev/stdout')\nprint('after')", name],
                                  stdout=stdout, cwd=str(isolated.HERE), env=isolated.clean_environment())
    assert done.returncode == 0, done.stderr
    assert out.read_bytes() == content(WRITERS[name], tmp_path) + b"after\n"


# As an ordinary user (a child that drops to one as root), with what root made beside: (path,
# what is made there, the save's outcome, the file afterwards).
ORDINARY_USER_CASES = """
import json, os, sys
import cases_format_classes as c
outcomes = {}
for name, path in json.loads(sys.argv[1]):
    try:
        c.WRITERS[name](path)
        outcomes[path] = "saved"
    except RuntimeError as error:
        outcomes[path] = str(error)
print(json.dumps(outcomes))
"""


def test_an_ordinary_user_s_save_is_refused_or_written_in_place_as_open_would_be(tmp_path):
    root = os.geteuid() == 0
    user = (isolated.ORDINARY_ID,) * 2 if root else (os.geteuid(), os.getegid())
    base = pathlib.Path(tempfile.mkdtemp())  # the user's (pytest's own folder is root's alone)
    try:
        os.chown(str(base), *user)
        saves, checks = [], []
        for name in WRITERS:
            data = content(WRITERS[name], tmp_path)
            folder = base / name
            folder.mkdir()
            # A file the user may not write is refused, and kept.
            protected = folder / "protected"
            protected.write_bytes(b"old")
            protected.chmod(0o444)
            checks.append((protected, "Permission denied", b"old", 0o444, user))
            # A new file in a folder the user may not write is refused.
            (folder / "locked").mkdir()
            checks.append((folder / "locked" / "new", "Permission denied", None, None, None))
            if root:
                # Another user's writable file in a sticky folder: written in place.
                (folder / "sticky").mkdir()
                (folder / "sticky").chmod(0o1777)
                theirs = folder / "sticky" / "theirs"
                theirs.write_bytes(b"old")
                theirs.chmod(0o666)
                checks.append((theirs, None, data, 0o666, (0, 0)))
                # The user's file of a group the user is not in: written in place, the group kept.
                group = folder / "group"
                group.write_bytes(b"old")
                group.chmod(0o664)
                os.chown(str(group), user[0], 0)
                checks.append((group, None, data, 0o664, (user[0], 0)))
            for made in (folder, protected, folder / "locked"):
                os.chown(str(made), *user)
            (folder / "locked").chmod(0o555)
            saves += [(name, str(check[0])) for check in checks[len(saves):]]
        done = isolated.run_python(ORDINARY_USER_CASES, json.dumps(saves), ordinary_user=True)
        assert done.returncode == 0, done.stderr
        outcomes = json.loads(done.stdout)
        for path, reason, data, mode, owner in checks:
            message = "saved" if reason is None else (
                "Proxy error(System.IO.IOException): Could not write file '%s': %s." % (path, reason))
            assert outcomes[str(path)] == message, path
            if data is None:
                assert not path.exists()
                continue
            st = os.stat(str(path))
            assert (path.read_bytes(), st.st_mode & 0o7777, (st.st_uid, st.st_gid)) == (data, mode, owner), path
        for name in WRITERS:
            assert sorted(p.name for p in (base / name).iterdir()) == sorted(
                ["protected", "locked"] + (["sticky", "group"] if root else [])), name
    finally:
        for folder in base.glob("*/locked"):
            folder.chmod(0o755)
        shutil.rmtree(str(base))


def assert_same(a, b):
    one, two = io.BytesIO(), io.BytesIO()
    FileFormat.PLY.encode(a, one)
    FileFormat.PLY.encode(b, two)
    assert one.getvalue() == two.getvalue()


def test_ply_options_are_honoured_both_ways():
    g = geometry()
    options = f.PlySaveOptions(FileContentType.ASCII)
    options.vertex_element, options.face_element, options.face_property = "point", "polygon", "corners"
    out = io.BytesIO()
    FileFormat.PLY.encode(g, out, options)
    assert out.getvalue().decode() == written(
        vertex="point", faces="element polygon 2\nproperty list uchar int corners\n")
    options.point_cloud, options.flip_coordinate = True, True
    out = io.BytesIO()
    FileFormat.PLY.encode(g, out, options)
    assert out.getvalue().decode() == written(vertex="point", faces="", polygons="",
                                              points="0 -0 0\n1 -0 0\n1 -0 1\n0 -0.5 1\n")
    load = f.PlyLoadOptions()
    load.flip_coordinate_system = True
    flipped = io.BytesIO()
    options.point_cloud = False
    FileFormat.PLY.encode(g, flipped, options)
    flipped.seek(0)
    assert_same(FileFormat.PLY.decode(flipped, load), g)  # Z-up back to Y-up


# A name is written as one word of the header: refused where decoding would read more words or
# none, that is, with a blank of the C locale in it (vertical tab and form feed included).
@pytest.mark.parametrize("option, name", [
    ("vertex_element", "my\x0bpoints"), ("face_element", "my\x0cfaces"), ("face_property", "two words"),
    ("vertex_element", "a\tb"), ("face_property", "a\rb"), ("face_element", ""),
])
def test_a_ply_name_that_decoding_would_not_read_as_one_word_is_refused(option, name):
    options = f.PlySaveOptions()
    setattr(options, option, name)
    out = io.BytesIO()
    with pytest.raises(RuntimeError, match="ArgumentException.*of %s is not one word" % option):
        FileFormat.PLY.encode(geometry(), out, options)
    assert out.getvalue() == b""


def test_a_ply_name_of_other_characters_is_written_and_read_back():
    options = f.PlySaveOptions()
    options.vertex_element, options.face_element, options.face_property = "no\u00a0break", "unit\x1fsep", "\u00e9"
    out = io.BytesIO()
    FileFormat.PLY.encode(geometry(), out, options)
    assert "element no\u00a0break 4\n" in out.getvalue().decode() and "int \u00e9\n" in out.getvalue().decode()
    assert_same(FileFormat.PLY.decode(io.BytesIO(out.getvalue())), geometry())


# (call, the entry it reaches)
PLY_CHOSEN = [
    (lambda g, path: FileFormat.PLY.encode(g, io.BytesIO()), "call_000_Encode"),
    (lambda g, path: FileFormat.PLY.encode(g, io.BytesIO(), f.PlySaveOptions()), "call_001_Encode"),
    (lambda g, path: FileFormat.PLY.encode(g, io.BytesIO(), None), "call_001_Encode"),
    (lambda g, path: FileFormat.PLY.encode(g, path), "call_002_Encode"),
    (lambda g, path: FileFormat.PLY.encode(entity=g, file_name=path, opt=f.PlySaveOptions()), "call_003_Encode"),
    (lambda g, path: FileFormat.PLY.decode(path), "call_000_Decode"),
    (lambda g, path: FileFormat.PLY.decode(path, None), "call_001_Decode"),
    (lambda g, path: FileFormat.PLY.decode(io.BytesIO(PLY)), "call_002_Decode"),
    (lambda g, path: FileFormat.PLY.decode(stream=io.BytesIO(PLY), opt=f.PlyLoadOptions()), "call_003_Decode"),
]


@pytest.mark.parametrize("call, entry", PLY_CHOSEN)
def test_ply_overloads(tmp_path, call, entry):
    g = geometry()
    path = str(tmp_path / "g.ply")
    FileFormat.PLY.encode(g, path)
    with call_log() as calls:
        call(g, path)
    assert entries(calls) == [entry]


def test_refused_ply_and_draco_calls_list_every_overloads_message():
    g = geometry()
    with pytest.raises(TypeError) as raised:
        FileFormat.PLY.encode(g, io.BytesIO(), f.PlyLoadOptions())
    assert len(raised.value.args[0]) == 4
    assert "can't build PlySaveOptions value from 'velmor.polyra.formats.PlyLoadOptions'" in raised.value.args[0]
    with pytest.raises(TypeError) as raised:
        FileFormat.PLY.decode(5)
    assert len(raised.value.args[0]) == 4
    path = pathlib.Path("x.drc")
    with pytest.raises(TypeError) as raised:
        FileFormat.DRACO.encode(g, path, None)
    first, second, third = raised.value.args[0]
    assert (first, second) == ("can't build Stream from 'PosixPath'", "can't build String from 'PosixPath'")
    assert not third.startswith("can't build")  # the third overload takes two arguments
    with pytest.raises(TypeError) as raised:
        FileFormat.DRACO.decode(memoryview(b"abcdef")[::2])
    assert raised.value.args[0][1] in ("can't get internal buffer", "buffer is not contiguous")


def test_draco_encodes_to_bytes_a_stream_and_a_file_and_decodes_them(tmp_path):
    g = geometry()
    data = FileFormat.DRACO.encode(g, None)  # two arguments: the bytes overload
    assert type(data) is bytearray and data.decode() == "DRACO\n" + written()
    assert_same(FileFormat.DRACO.decode(data), g)
    assert_same(FileFormat.DRACO.decode(data=bytes(data)), g)
    out = io.BytesIO()
    assert FileFormat.DRACO.encode(g, out, f.DracoSaveOptions()) is None
    assert out.getvalue() == data
    path = str(tmp_path / "g.drc")
    with call_log() as calls:
        FileFormat.DRACO.encode(g, path, None)
        again = FileFormat.DRACO.decode(path)
    assert entries(calls) == ["call_001_Encode", "call_000_Decode"]
    assert_same(again, g)
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'stream'"):
        FileFormat.DRACO.encode(g, None, None)  # None is a stream first
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'fileName'"):
        FileFormat.DRACO.decode(None)  # and a file name before a byte array
    with pytest.raises(RuntimeError, match="InvalidDataException.*no Draco data"):
        FileFormat.DRACO.decode(PLY)


def test_draco_options_quantise_positions_and_leave_faces_out():
    g = FileFormat.PLY.decode(io.BytesIO(PLY.replace(b"0 1 0.5", b"0.3 1 1")))
    options = f.DracoSaveOptions()
    options.position_bits = 1  # two steps a coordinate: its lowest and its highest value
    options.point_cloud = True
    text = FileFormat.DRACO.encode(g, options).decode()
    assert text.endswith("end_header\n0 0 0\n1 0 0\n1 1 0\n0 1 1\n")
    assert "element face" not in text
    options.position_bits = 31
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        FileFormat.DRACO.encode(g, options)


def test_draco_quantisation_keeps_finite_coordinates_finite():
    g = p.entities.Mesh()
    for x, y in [(0.0, -1e308), (1e308, 1e308), (4e307, 0.0)]:
        g.control_points.append(p.utilities.Vector4(x, y, 0.0, 1.0))
    options = f.DracoSaveOptions()
    options.position_bits = 2  # four steps from the lowest to the highest value of each axis
    options.point_cloud = True
    rows = FileFormat.DRACO.encode(g, options).decode().split("end_header\n")[1].splitlines()
    got = [[float(v) for v in row.split()] for row in rows]
    # x over [0, 1e308] (its range is finite), y over [-1e308, 1e308] (twice the largest double).
    third = pytest.approx(1e308 / 3)
    assert got == [[0.0, -1e308, 0.0], [1e308, 1e308, 0.0], [third, third, 0.0]]


# A 2D mesh as it is written without z.
PLY_2D = b"""ply
format ascii 1.0
element vertex 3
property float x
property float y
element face 1
property list uchar int vertex_indices
end_header
0 0
1 0
0.5 1
3 0 1 2
"""


def test_ply_points_without_z_lie_in_the_plane_z_0():
    g = FileFormat.PLY.decode(io.BytesIO(PLY_2D))
    assert [(v.x, v.y, v.z, v.w) for v in g.control_points] == [
        (0.0, 0.0, 0.0, 1.0), (1.0, 0.0, 0.0, 1.0), (0.5, 1.0, 0.0, 1.0)]
    assert [list(face) for face in p.entities.Mesh._cast_to(g).value.polygons] == [[0, 1, 2]]
    # Without y the element gives no points, and the face over them is refused.
    with pytest.raises(RuntimeError, match="refers to the vertex 0, which does not exist"):
        FileFormat.PLY.decode(io.BytesIO(PLY_2D.replace(b"property float y\n", b"")
                                         .replace(b"end_header\n0 0\n1 0\n0.5 1\n", b"end_header\n0\n1\n0.5\n")))


@pytest.mark.parametrize("data, error", [
    (b"ply\nformat binary_little_endian 1.0\nend_header\n", "NotSupportedException"),
    (b"nope\n", "InvalidDataException.*no PLY document"),
    (b"ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nend_header\n1\n", "ends within the element"),
    (PLY.replace(b"3 0 2 3", b"3 0 2 9"), "refers to the vertex 9"),
    (PLY.replace(b"0 1 0.5", b"0 one 0.5"), "'one' is no number"),
    (PLY.split(b"end_header")[0], "the header has no end"),
])
def test_damaged_ply_data_is_refused(data, error):
    with pytest.raises(RuntimeError, match=error):
        FileFormat.PLY.decode(io.BytesIO(data))



def one_x(kind, token):
    """A document of one vertex whose x is `token` under `property <kind> x`."""
    return b"ply\nformat ascii 1.0\nelement vertex 1\nproperty %s x\nproperty float y\nend_header\n%s 0\n" % (
        kind, token)


# Each type of the header, by its name and its sized alias, at the ends of its range; a float is the
# float its text means (the nearest float, not the nearest double rounded again).
@pytest.mark.parametrize("kind, token, value", [
    (b"float", b"0.100000001", 0.10000000149011612),
    (b"float32", b"-0.1", -0.10000000149011612),
    (b"float", b"16777217", 16777216.0),
    (b"float", b"0x1.000001p0", 1.0),  # a form from_chars leaves to strtof
    (b"float", b"1.0000000596046448", 1.0000001192092896),  # the double nearest it is a tie between floats
    (b"double", b"0.100000001", 0.100000001),
    (b"float64", b"0.1", 0.1),
    (b"char", b"-128", -128.0), (b"int8", b"127", 127.0),
    (b"uchar", b"255", 255.0), (b"uint8", b"0", 0.0),
    (b"short", b"-32768", -32768.0), (b"int16", b"32767", 32767.0),
    (b"ushort", b"65535", 65535.0), (b"uint16", b"0", 0.0),
    (b"int", b"-2147483648", -2147483648.0), (b"int32", b"2147483647", 2147483647.0),
    (b"uint", b"4294967295", 4294967295.0), (b"uint32", b"0", 0.0),
    # An integer's sign of + as strtol reads it, as a real's is.
    (b"int", b"+1", 1.0), (b"uchar", b"+255", 255.0), (b"char", b"+0", 0.0), (b"uint", b"+4294967295", 4294967295.0),
    (b"float", b"+2.5", 2.5), (b"double", b"+2.5", 2.5),
])
def test_a_ply_property_reads_as_a_value_of_its_type(kind, token, value):
    x = FileFormat.PLY.decode(io.BytesIO(one_x(kind, token))).control_points[0].x
    assert repr(x) == repr(value)


@pytest.mark.parametrize("data, error", [
    (one_x(b"char", b"128"), "'128' is no value of the type char"),
    (one_x(b"int8", b"-129"), "'-129' is no value of the type char"),
    (one_x(b"uchar", b"-1"), "'-1' is no value of the type uchar"),
    (one_x(b"uint8", b"256"), "'256' is no value of the type uchar"),
    (one_x(b"short", b"32768"), "'32768' is no value of the type short"),
    (one_x(b"ushort", b"65536"), "'65536' is no value of the type ushort"),
    (one_x(b"int", b"2147483648"), "'2147483648' is no value of the type int"),
    (one_x(b"uint32", b"4294967296"), "'4294967296' is no value of the type uint"),
    (one_x(b"int", b"1.0"), "'1.0' is no value of the type int"),
    (one_x(b"int16", b"1e3"), "'1e3' is no value of the type short"),
    (one_x(b"int", b"+-1"), "'\\+-1' is no value of the type int"),
    (one_x(b"int", b"+"), "'\\+' is no value of the type int"),
    (one_x(b"uchar", b"+256"), "'\\+256' is no value of the type uchar"),
    (one_x(b"float", b"one"), "'one' is no number"),
    (one_x(b"real", b"1"), "the property 'x' has the unknown type 'real'"),
    # A list's count and items: of their types, the face list's items vertex indices.
    (PLY.replace(b"list uchar int", b"list byte int"), "the property 'vertex_indices' has the unknown type 'byte'"),
    (PLY.replace(b"list uchar int", b"list char int").replace(b"3 0 2 3", b"-3 0 2 3"), "'-3' is no count in range"),
    (PLY.replace(b"list uchar int", b"list uchar ushort").replace(b"3 0 2 3", b"3 0 2 65536"),
     "'65536' is no value of the type ushort"),
    (PLY.replace(b"list uchar int", b"list uchar float").replace(b"3 0 2 3", b"3 0 2 2.5"), "'2.5' is no index in range"),
    (PLY.replace(b"3 0 2 3", b"3 0 2 -1"), "'-1' is no index in range"),
])
def test_a_ply_value_outside_its_type_is_refused(data, error):
    with pytest.raises(RuntimeError, match="InvalidDataException.*" + error):
        FileFormat.PLY.decode(io.BytesIO(data))


@pytest.mark.parametrize("count, items", [(b"uint8", b"uint16"), (b"int", b"uint"), (b"uchar", b"float"),
                                          (b"ushort", b"double")])
def test_ply_face_lists_of_any_type_read_as_their_indices(count, items):
    g = FileFormat.PLY.decode(io.BytesIO(PLY.replace(b"list uchar int", b"list %s %s" % (count, items))))
    assert [list(face) for face in p.entities.Mesh._cast_to(g).value.polygons] == [[0, 1, 2], [0, 2, 3]]


@pytest.mark.parametrize("kind", [b"uchar int", b"int uint", b"ushort float"])
def test_ply_face_counts_and_indices_read_a_sign_of_plus(kind):
    data = PLY.replace(b"list uchar int", b"list " + kind).replace(b"3 0 2 3", b"+3 +0 2 +3")
    g = FileFormat.PLY.decode(io.BytesIO(data))
    assert [list(face) for face in p.entities.Mesh._cast_to(g).value.polygons] == [[0, 1, 2], [0, 2, 3]]

@pytest.mark.parametrize("data", [
    PLY.replace(b"\n", b"\r\n"),
    PLY.rstrip(b"\n"),  # the last row ends with the data
])
def test_ply_rows_end_in_crlf_or_with_the_data(data):
    g = FileFormat.PLY.decode(io.BytesIO(data))
    assert [(v.x, v.y, v.z) for v in g.control_points] == [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0.5)]
    assert [list(face) for face in p.entities.Mesh._cast_to(g).value.polygons] == [[0, 1, 2], [0, 2, 3]]


def test_a_ply_number_in_a_rarer_form_is_read_to_the_end_of_the_data():
    doc = PLY_2D.split(b"element face")[0] + b"end_header\n0 0\n1 0\n0x1p-1 +1e0"
    g = FileFormat.PLY.decode(io.BytesIO(doc))
    assert [(v.x, v.y) for v in g.control_points] == [(0, 0), (1, 0), (0.5, 1.0)]


# Plain decimals of up to 15 digits are read without a full conversion: each must still be the
# double a full conversion gives (the nearest), and written back as the same number.
DECIMALS = [b"0.1", b"-0.3", b"123456.789012345", b"999999999999999", b"0.000000000000001", b"0.00000000000001", b"-98765.4321", b"1.", b".5",
            b"-0", b"7", b"0.1234567890123456", b"1234567890123456", b"2.5e-3", b"-1e300", b"0.30000000000000004"]


def test_ply_decimals_read_as_the_nearest_double_and_write_back_the_same():
    rows = b"".join(b"%s 0 0\n" % token for token in DECIMALS)
    doc = PLY_2D.split(b"element vertex")[0] + b"element vertex %d\nproperty double x\nproperty double y\n" \
        b"property double z\nend_header\n%s" % (len(DECIMALS), rows)
    g = FileFormat.PLY.decode(io.BytesIO(doc))
    got = [v.x for v in g.control_points]
    assert [repr(x) for x in got] == [repr(float(t)) for t in DECIMALS]
    assert math.copysign(1.0, got[DECIMALS.index(b"-0")]) == -1.0
    out = io.BytesIO()
    FileFormat.PLY.encode(g, out)
    again = FileFormat.PLY.decode(io.BytesIO(out.getvalue()))
    assert [repr(v.x) for v in again.control_points] == [repr(x) for x in got]  # negative zero too


# Every double, written as its shortest text with its sign, reads back bit for bit; NaN and the
# infinities as the formats' readers take them.
EDGE_COORDINATES = [-0.0, 0.0, math.inf, -math.inf, math.nan, -math.nan, 5e-324, -5e-324, 2.2250738585072014e-308,
                    1.7976931348623157e308, 0.1, -1 / 3, 1e22, 1e-7, 123456789012345678.0]


def flipped(options):
    options.flip_coordinate = True
    return options


def flipped_load():
    load = f.PlyLoadOptions()
    load.flip_coordinate_system = True
    return load


def ply_bytes(g, options=None):
    out = io.BytesIO()
    FileFormat.PLY.encode(g, out, options)
    return out.getvalue()


@pytest.mark.parametrize("encode, decode", [
    (ply_bytes, lambda data: FileFormat.PLY.decode(io.BytesIO(data))),
    (lambda g: ply_bytes(g, flipped(f.PlySaveOptions())), lambda data: FileFormat.PLY.decode(io.BytesIO(data),
                                                                                           flipped_load())),
    (lambda g: bytes(FileFormat.DRACO.encode(g, None)), FileFormat.DRACO.decode),
], ids=["PLY", "PLY flipped", "Draco"])
def test_encoding_then_decoding_gives_every_coordinate_bit_for_bit(encode, decode):
    g = p.entities.Mesh()
    for i in range(0, len(EDGE_COORDINATES), 3):
        g.control_points.append(p.utilities.Vector4(*EDGE_COORDINATES[i:i + 3], 1.0))
    g.create_polygon(0, 1, 2)
    again = decode(encode(g))
    bits = [struct.pack("<3d", v.x, v.y, v.z).hex() for v in again.control_points]
    assert bits == [struct.pack("<3d", v.x, v.y, v.z).hex() for v in g.control_points]
    assert bits == [struct.pack("<3d", *EDGE_COORDINATES[i:i + 3]).hex() for i in range(0, len(EDGE_COORDINATES), 3)]


def test_only_geometries_are_encoded():
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'entity'"):
        FileFormat.PLY.encode(None, io.BytesIO())
    with pytest.raises(TypeError):
        FileFormat.PLY.encode(p.Node("n"), io.BytesIO())  # a node is no entity


# ---- 3MF ----

def test_3mf_build_settings_are_kept_per_node():
    fmt = FileFormat.MICROSOFT_3MF
    a, b = p.Node("a"), p.Node("b")
    assert fmt.is_buildable(a) is True and fmt.get_transform_for_build(a) is None
    assert fmt.get_object_type(a) == "model"
    move = Matrix4.translate(1.0, 2.0, 3.0)
    with call_log() as calls:
        fmt.set_buildable(a, False, move)
        fmt.set_buildable(node=b, value=True, transform=None)
    assert [s for m, s in calls if m == "call_000_SetBuildable"] == ["False transform", "True no transform"]
    assert move == Matrix4.translate(1.0, 2.0, 3.0)  # the matrix was lent, and is still usable
    first, second = fmt.get_transform_for_build(a), fmt.get_transform_for_build(a)
    assert first == move and first is not second
    assert (fmt.is_buildable(a), fmt.is_buildable(b), fmt.get_transform_for_build(b)) == (False, True, None)
    fmt.set_object_type(a, "support")
    assert (fmt.get_object_type(a), fmt.get_object_type(b)) == ("support", "model")
    with pytest.raises(RuntimeError, match="'nope' is no 3MF object type"):
        fmt.set_object_type(a, "nope")
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'modelType'"):
        fmt.set_object_type(a, None)
    with pytest.raises(RuntimeError, match="ArgumentNullException.*'node'"):
        fmt.is_buildable(None)


@pytest.mark.parametrize("call, text", [
    (lambda fmt, n: fmt.set_buildable(n, 1, None), "can't build bool from 'int'"),
    (lambda fmt, n: fmt.set_buildable(n, True, [1.0] * 16), "can't build Matrix4 value from 'list'"),
    (lambda fmt, n: fmt.is_buildable(5), "can't build Node value from 'int'"),
    (lambda fmt, n: fmt.set_object_type(n, 5), "can't build String from 'int'"),
])
def test_3mf_arguments_are_refused_directly(call, text):
    with pytest.raises(TypeError) as raised:
        call(FileFormat.MICROSOFT_3MF, p.Node("n"))
    assert str(raised.value) == text


# ---- PDF and RVM ----

PASSWORD = b"hunter2-not-for-logs"


@pytest.mark.parametrize("call, entry", [
    (lambda pdf: pdf.extract("doc.pdf", PASSWORD), "call_000_Extract"),
    (lambda pdf: pdf.extract(None, None), "call_000_Extract"),
    (lambda pdf: pdf.extract(io.BytesIO(b"%PDF"), PASSWORD), "call_001_Extract"),
    (lambda pdf: pdf.extract_scene("doc.pdf"), "call_000_ExtractScene"),
    (lambda pdf: pdf.extract_scene(file_name="doc.pdf", password=None), "call_001_ExtractScene"),
    (lambda pdf: pdf.extract_scene(io.BytesIO(b"%PDF"), bytearray(PASSWORD)), "call_002_ExtractScene"),
])
def test_pdf_overloads_reach_their_entries_and_no_log_shows_the_password(call, entry):
    with call_log() as calls:
        with pytest.raises(RuntimeError, match=r"\.%s is not supported by the stand-in" % entry[len("call_000_"):]):
            call(FileFormat.PDF)
    assert entries(calls) == [entry]
    assert not any(PASSWORD.decode() in s for _, s in calls)


def test_pdf_overload_refusals():
    with pytest.raises(TypeError) as raised:
        FileFormat.PDF.extract("doc.pdf")
    assert len(raised.value.args[0]) == 2
    with pytest.raises(TypeError) as raised:
        FileFormat.PDF.extract_scene(io.BytesIO())
    assert len(raised.value.args[0]) == 3
    with pytest.raises(TypeError) as raised:
        FileFormat.PDF.extract("doc.pdf", "text password")
    assert raised.value.args[0][0] == "can't build byte[] from 'str'"
    with pytest.raises(TypeError) as raised:
        FileFormat.PDF.extract_scene(io.TextIOWrapper(io.BytesIO()), None)
    assert raised.value.args[0][2] == "can't build Stream from '_io.TextIOWrapper'"


def test_a_pdf_password_reaches_the_options_but_no_log_line(tmp_path):
    path = str(tmp_path / "scene.txt")
    scene().save(path)
    options = f.PdfLoadOptions()
    options.password = PASSWORD
    assert options.password == bytearray(PASSWORD) and PASSWORD.decode() not in repr(options)
    with call_log() as calls:
        p.Scene().open(path, options)
        options.password = b""
        p.Scene().open(path, options)
        options.password = None
        p.Scene().open(path, options)
    assert [s for m, s in calls if m == "call_001_Open"] == [
        "options=Velmor.Polyra.Formats.PdfLoadOptions password=set",
        "options=Velmor.Polyra.Formats.PdfLoadOptions password=empty",
        "options=Velmor.Polyra.Formats.PdfLoadOptions password=null"]
    assert not any(PASSWORD.decode() in s for _, s in calls)


@pytest.mark.parametrize("call, entry", [
    (lambda rvm, s: rvm.load_attributes(s, None, None), "call_000_LoadAttributes"),
    (lambda rvm, s: rvm.load_attributes(s, "a.att", "prefix"), "call_000_LoadAttributes"),
    (lambda rvm, s: rvm.load_attributes(s, io.BytesIO(b"x"), ""), "call_001_LoadAttributes"),
    (lambda rvm, s: rvm.load_attributes(scene=None, stream=io.BytesIO(), prefix=None), "call_001_LoadAttributes"),
])
def test_rvm_load_attributes_overloads(call, entry):
    with call_log() as calls:
        with pytest.raises(RuntimeError, match=r"\.%s is not supported" % entry[len("call_000_"):]):
            call(FileFormat.RVM_TEXT, p.Scene())
    assert entries(calls) == [entry]


def test_rvm_load_attributes_refusals():
    with pytest.raises(TypeError) as raised:
        FileFormat.RVM_BINARY.load_attributes(p.Scene(), b"bytes", "")
    assert raised.value.args[0] == ["can't build String from 'bytes'", "can't build Stream from 'bytes'"]
    with pytest.raises(TypeError) as raised:
        FileFormat.RVM_BINARY.load_attributes(p.Scene(), "a.att")
    assert len(raised.value.args[0]) == 2


gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def test_ledger_is_back_at_its_start(tmp_path):
    g = geometry()
    FileFormat.DRACO.decode(FileFormat.DRACO.encode(g, None))
    FileFormat.MICROSOFT_3MF.get_transform_for_build(p.Node())
    FileFormat.GLTF2.create_save_options().file_format
    del g
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
