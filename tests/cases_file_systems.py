"""File systems in a fresh interpreter (a case file, see isolated.py): the three factories, reading
and writing real files and archives through the returned streams and through Python file objects, a
local file system that never leaves its root, and disposal. Texts come from the published tables;
the ledger ends where it started."""
import gc
import io
import os
import shutil
import zipfile

import pytest

import velmor.polyra as polyra
import velmor_probe as ledger_probe
from protocol_helpers import call_log
from utilities_fixtures import new_io_config

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
FileSystem = polyra.utilities.FileSystem
StreamWrapper = polyra._loomix._interop._StreamWrapper


def managed_error(kind):
    return r"^Proxy error\(System\.%s\): " % kind.replace(".", r"\.")


@pytest.fixture
def tree(tmp_path):
    """root/ with a file and a sub-folder, and beside it a folder the root must never reach,
    linked into the root three ways."""
    root, outside = tmp_path / "root", tmp_path / "outside"
    (root / "sub").mkdir(parents=True)
    outside.mkdir()
    (root / "a.txt").write_bytes(b"alpha")
    (root / "sub" / "b.bin").write_bytes(bytes(range(256)))
    (outside / "secret.txt").write_bytes(b"secret")
    os.symlink(str(outside), str(root / "out_dir"))
    os.symlink(str(outside / "secret.txt"), str(root / "out_file"))
    os.symlink("a.txt", str(root / "in_file"))     # even a link that stays inside is not followed
    return root, outside


def test_factories_make_wrappers_of_the_declared_class(tree):
    root, _ = tree
    made = [FileSystem.create_local_file_system(str(root)), FileSystem.create_dummy_file_system()]
    for fs in made:
        assert type(fs) is FileSystem
        assert FileSystem._is_assignable(fs)
    assert str(made[0]) == repr(made[0]) == "Velmor.Polyra.Utilities.LocalFileSystem"
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        FileSystem()


def test_local_round_trip_through_real_files(tree):
    root, _ = tree
    fs = FileSystem.create_local_file_system(str(root))
    with fs.read_file("sub/b.bin", None) as stream:
        assert type(stream) is StreamWrapper
        assert stream.read() == bytes(range(256))
    out = fs.write_file("sub\\new.bin", None)       # either separator
    out.write(b"written")
    out.close()
    assert (root / "sub" / "new.bin").read_bytes() == b"written"
    with fs.write_file("./a.txt", None) as out:     # an existing file is replaced
        out.write(b"A")
    assert fs.read_file("a.txt", None).read() == b"A"


def test_streams_work_with_python_file_objects(tree, tmp_path):
    root, _ = tree
    fs = FileSystem.create_local_file_system(str(root))
    with fs.write_file("copy.bin", options=None) as out:
        shutil.copyfileobj(io.BytesIO(b"x" * 100000), out)
    with fs.read_file(file_name="copy.bin", options=None) as src, open(str(tmp_path / "py.bin"), "wb") as dst:
        shutil.copyfileobj(src, dst)
    assert (tmp_path / "py.bin").read_bytes() == b"x" * 100000
    with io.TextIOWrapper(fs.read_file("a.txt", None), encoding="ascii") as text:
        assert text.read() == "alpha"


# name: (managed exception, part of the message)
ESCAPES = {
    "../outside/secret.txt": ("UnauthorizedAccessException", "leaves the file system's root"),
    "sub/../../outside/secret.txt": ("UnauthorizedAccessException", "leaves the file system's root"),
    "sub\\..\\a.txt": ("UnauthorizedAccessException", "leaves the file system's root"),
    "/etc/passwd": ("UnauthorizedAccessException", "is absolute"),
    "\\etc\\passwd": ("UnauthorizedAccessException", "is absolute"),
    "C:/secret.txt": ("UnauthorizedAccessException", "is absolute"),
    "out_dir/secret.txt": ("UnauthorizedAccessException", "symbolic link"),
    "out_file": ("UnauthorizedAccessException", "symbolic link"),
    "in_file": ("UnauthorizedAccessException", "symbolic link"),
    "sub": ("UnauthorizedAccessException", "is a directory"),
    "missing.txt": ("IO.FileNotFoundException", "Could not find file 'missing.txt'"),
    "nodir/x.txt": ("IO.DirectoryNotFoundException", "Could not find a part of the path 'nodir/x.txt'"),
    "": ("ArgumentException", "The path is empty"),
    "./": ("ArgumentException", "names no file"),
}


@pytest.mark.parametrize("name", sorted(ESCAPES))
@pytest.mark.parametrize("op", ["read_file", "write_file"])
def test_lookups_stay_inside_the_root(tree, name, op):
    root, outside = tree
    fs = FileSystem.create_local_file_system(str(root))
    kind, text = ESCAPES[name]
    if op == "write_file" and kind.endswith("NotFoundException") and "/" not in name:
        return  # writing creates a missing file in an existing folder
    with pytest.raises(RuntimeError, match=managed_error(kind)) as error:
        getattr(fs, op)(name, None)
    assert text in str(error.value)
    assert (outside / "secret.txt").read_bytes() == b"secret"
    assert sorted(p.name for p in outside.iterdir()) == ["secret.txt"]


def test_a_fifo_is_refused_without_blocking(tree):
    root, _ = tree
    os.mkfifo(str(root / "pipe"))
    fs = FileSystem.create_local_file_system(str(root))
    for op in (fs.read_file, fs.write_file):
        with pytest.raises(RuntimeError, match=managed_error("UnauthorizedAccessException")):
            op("pipe", None)
    os.unlink(str(root / "pipe"))                 # the tree as it was, for the next use


def test_factory_and_argument_errors(tree):
    root, _ = tree
    with pytest.raises(RuntimeError, match=managed_error("IO.DirectoryNotFoundException")):
        FileSystem.create_local_file_system(str(root / "absent"))
    with pytest.raises(RuntimeError, match=managed_error("ArgumentNullException")):
        FileSystem.create_local_file_system(None)
    fs = FileSystem.create_local_file_system(str(root))
    with pytest.raises(RuntimeError, match=managed_error("ArgumentNullException")):
        fs.read_file(None, None)
    with pytest.raises(TypeError, match="^can't build IOConfig value from 'int'$"):
        fs.read_file("a.txt", 1)
    with pytest.raises(TypeError, match="^can't build FileSystem value from 'int'$"):
        new_io_config().file_system = 1


def test_a_file_system_travels_in_an_io_configuration(tree):
    root, _ = tree
    fs = FileSystem.create_local_file_system(str(root))
    config = new_io_config()
    assert config.file_system is None
    config.file_system = fs
    back = config.file_system
    assert type(back) is FileSystem and back is not fs and back == fs
    assert fs.read_file("a.txt", config).read() == b"alpha"


def test_leaving_a_with_block_disposes_once(tree):
    root, _ = tree
    fs = FileSystem.create_local_file_system(str(root))
    with call_log() as calls:
        with fs as entered:
            assert entered is fs
            assert fs.read_file("a.txt", None).read() == b"alpha"
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]
    assert repr(fs) == "Velmor.Polyra.Utilities.LocalFileSystem"  # the wrapper keeps its handle
    with pytest.raises(RuntimeError, match=managed_error("ObjectDisposedException")):
        fs.read_file("a.txt", None)


def test_an_error_in_the_body_is_not_suppressed():
    fs = FileSystem.create_dummy_file_system()
    with pytest.raises(KeyError):
        with fs:
            raise KeyError("body")
    with pytest.raises(RuntimeError, match=managed_error("ObjectDisposedException")):
        fs.write_file("x", None)


def archive(members, compression=zipfile.ZIP_DEFLATED):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", compression) as z:
        for name, body in members.items():
            z.writestr(name, body)
    return data.getvalue()


MEMBERS = {"models/box.obj": b"v 0 0 0\n" * 500, "models/tex/a.png": b"\x89PNG" + bytes(300), "empty.txt": b""}


@pytest.mark.parametrize("compression", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED])
def test_zip_archives_from_python_streams_and_files(tmp_path, compression):
    data = archive(MEMBERS, compression)
    path = tmp_path / "a.zip"
    path.write_bytes(data)
    with open(str(path), "rb") as f:
        made = [FileSystem.create_zip_file_system(io.BytesIO(data), None),
                FileSystem.create_zip_file_system(f, ""),
                FileSystem.create_zip_file_system(str(path))]
    for fs in made:
        for name, body in MEMBERS.items():
            assert fs.read_file(name, None).read() == body
        assert fs.read_file("models\\tex\\a.png", None).read() == MEMBERS["models/tex/a.png"]
    based = FileSystem.create_zip_file_system(stream=io.BytesIO(data), base_dir="models")
    assert based.read_file("tex/a.png", None).read() == MEMBERS["models/tex/a.png"]
    with pytest.raises(RuntimeError, match=managed_error("IO.FileNotFoundException")):
        based.read_file("empty.txt", None)


def test_zip_archive_refusals(tmp_path):
    fs = FileSystem.create_zip_file_system(io.BytesIO(archive(MEMBERS)), None)
    with pytest.raises(RuntimeError, match=managed_error("IO.FileNotFoundException")):
        fs.read_file("models", None)                # folders are no members
    with pytest.raises(RuntimeError, match=managed_error("UnauthorizedAccessException")):
        fs.read_file("models/../empty.txt", None)
    with pytest.raises(RuntimeError, match=managed_error("NotSupportedException") + ".*WriteFile"):
        fs.write_file("new.txt", None)
    stored = bytearray(archive({"a.txt": b"payload"}, zipfile.ZIP_STORED))
    stored[stored.index(b"payload")] ^= 0xFF        # the checksum no longer matches
    damaged = FileSystem.create_zip_file_system(io.BytesIO(bytes(stored)), None)
    with pytest.raises(RuntimeError, match=managed_error("IO.InvalidDataException") + ".*checksum"):
        damaged.read_file("a.txt", None)
    bomb = bytearray(archive({"a.txt": b"abc"}))
    at = bomb.index(b"PK\x01\x02") + 24                # the recorded size in the central directory
    bomb[at:at + 4] = (0x7FFFFFF0).to_bytes(4, "little")
    with pytest.raises(RuntimeError, match=managed_error("IO.InvalidDataException") + ".*cannot hold"):
        FileSystem.create_zip_file_system(io.BytesIO(bytes(bomb)), None).read_file("a.txt", None)
    for junk in (b"", b"PK\x05\x06", os.urandom(200)):
        with pytest.raises(RuntimeError, match=managed_error("IO.InvalidDataException")):
            FileSystem.create_zip_file_system(io.BytesIO(junk), None)
    with pytest.raises(RuntimeError, match=managed_error("IO.FileNotFoundException")):
        FileSystem.create_zip_file_system(str(tmp_path / "absent.zip"))


def test_zip_overloads_are_tried_in_order():
    with call_log() as calls:
        with pytest.raises(RuntimeError):
            FileSystem.create_zip_file_system("/nonexistent.zip")   # one argument: the second overload
    assert [m for m, _ in calls if m.startswith("call_")] == ["call_001_CreateZipFileSystem"]
    with pytest.raises(TypeError) as error:
        FileSystem.create_zip_file_system(b"PK", None)
    messages = error.value.args[0]
    assert isinstance(messages, list) and len(messages) == 2
    assert messages[0] == "can't build Stream from 'bytes'"


def test_the_dummy_file_system_drops_what_is_written():
    fs = FileSystem.create_dummy_file_system()
    with fs.write_file("any/name.bin", None) as out:
        out.write(b"gone")
    with pytest.raises(RuntimeError, match=managed_error("IO.FileNotFoundException")):
        fs.read_file("any/name.bin", None)


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
