"""Saves to a local file where other users and processes may change the folders meanwhile (a case
file, see isolated.py). The saving child runs as root when the suite does; the writer is stopped
between its steps (VELMOR_STANDIN_SAVE_STOPS) while the test changes the folder, so that each gap
shows without relying on timing; races run for a fixed number of saves sit beside them."""
import ctypes
import errno
import json
import os
import pathlib
import select
import shutil
import stat
import subprocess
import sys
import tempfile

import pytest

import isolated

ROOT = os.geteuid() == 0
needs_root = pytest.mark.skipif(not ROOT, reason="another user's files are made by root")
USER = isolated.ORDINARY_ID

# Saves each (kind, path, times) of argv[1] and prints the outcomes: "saved" or the error's first
# line. "texture" chooses the encoder by the extension: ".tga" the library's, ".fail" one that
# writes b"PARTIAL" and raises.
SAVER = r"""
import json, sys
import velmor.polyra as p
R = p.render

class Failing(R.ITextureEncoder):
    file_extension = ".fail"

    def encode(self, texture, stream):
        stream.write(b"PARTIAL")
        raise ValueError("gave up")

class Codec(R.ITextureCodec):
    def get_decoders(self):
        return None

    def get_encoders(self):
        return [Failing()]

R.TextureCodec.register_codec(Codec())
texture = R.TextureData(2, 2, 8, 4, R.PixelFormat.B8G8R8A8, bytes(range(16)))
outcomes = []
for kind, path, times in json.loads(sys.argv[1]):
    for _ in range(times):
        try:
            p.Scene().save(path) if kind == "scene" else texture.save(path)
            outcomes.append("saved")
        except RuntimeError as error:
            outcomes.append(str(error).splitlines()[0])
print(json.dumps(outcomes))
"""


def saver(saves, **kwargs):
    return isolated.Child([sys.executable, "-c", SAVER, json.dumps(saves)], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=str(isolated.HERE), **kwargs)


def saved(saves, **controls):
    """The outcomes of `saves` in a child of their own."""
    child = saver(saves, env=isolated.clean_environment(**controls))
    out, err = child.communicate()
    assert child.returncode == 0, err
    return json.loads(out)


def failed(path, reason):
    return "Proxy error(System.IO.IOException): Could not write file '%s': %s." % (path, reason)


class Stopped:
    """A saving child whose writer stops at `steps` until the test lets it go on."""

    def __init__(self, steps, saves):
        self.folder = tempfile.mkdtemp()
        for fifo in ("reached", "go"):
            os.mkfifo(os.path.join(self.folder, fifo))
        # Held for reading and writing, so that neither side's open waits and no byte is lost.
        self.reached = os.open(os.path.join(self.folder, "reached"), os.O_RDWR)
        self.go_on = os.open(os.path.join(self.folder, "go"), os.O_RDWR)
        stops = ",".join(steps) + ":" + self.folder
        self.child = saver(saves, env=isolated.clean_environment(VELMOR_STANDIN_SAVE_STOPS=stops))

    def next(self):
        """(step, detail) of the writer's next stop; None once the child ended without one."""
        line = b""
        while not line.endswith(b"\n"):
            if select.select([self.reached], [], [], 1.0)[0]:
                line += os.read(self.reached, 65536)
            elif self.child.poll() is not None:
                return None
        step, _, detail = line.decode()[:-1].partition(" ")
        return step, detail

    def go(self):
        os.write(self.go_on, b"g")

    def finish(self):
        """Lets the writer go on from every later stop; the outcomes."""
        while self.next() is not None:
            self.go()
        return self.outcomes()

    def outcomes(self):
        out, err = self.child.communicate()
        os.close(self.reached)
        os.close(self.go_on)
        shutil.rmtree(self.folder)
        assert self.child.returncode == 0, err
        return json.loads(out)


def protects(setting):
    """Whether the system's fs.<setting> (protected_symlinks, protected_regular) is on."""
    try:
        with open("/proc/sys/fs/" + setting) as value:
            return value.read().strip() != "0"
    except OSError:
        return False


def protected_symlinks():
    return protects("protected_symlinks")


@pytest.fixture
def shared():
    """A folder anyone may make names in, with the sticky bit (as /tmp), readable by the user."""
    folder = pathlib.Path(tempfile.mkdtemp())
    folder.chmod(0o1777)
    yield folder
    shutil.rmtree(str(folder))


def owned(path, mode, owner, data):
    path = pathlib.Path(path)
    path.write_bytes(data)
    path.chmod(mode)
    os.chown(str(path), owner, owner)
    return path


def state(path):
    st = os.lstat(str(path))
    return pathlib.Path(path).read_bytes(), st.st_uid, stat.S_IMODE(st.st_mode)


def scene_bytes(folder):
    [outcome] = saved([["scene", str(folder / "plain.scene"), 1]])
    assert outcome == "saved"
    data = (folder / "plain.scene").read_bytes()
    (folder / "plain.scene").unlink()
    return data


def user_trap(shared, tmp_path):
    """The user's folder d in the shared folder, its file victim linked as out.scene, and root's
    folder with a victim of its own: (link, d, root's folder)."""
    d = shared / "d"
    d.mkdir()
    os.chown(str(d), USER, USER)
    owned(d / "victim", 0o644, USER, b"theirs")
    mine = tmp_path / "rootdir"
    mine.mkdir()
    owned(mine / "victim", 0o600, 0, b"root's")
    link = shared / "out.scene"
    link.symlink_to("d/victim")
    # Where the system refuses to follow another user's link in such a folder, root's own link
    # shows the same gaps.
    os.lchown(str(link), 0 if protected_symlinks() else USER, 0 if protected_symlinks() else USER)
    return link, d, mine


def swap_for_link(d, target):
    """What the racing user does: its folder d exchanged for a link to `target`."""
    os.rename(str(d), str(d) + ".away")
    os.symlink(str(target), str(d))
    os.lchown(str(d), USER, USER)


@needs_root
@pytest.mark.parametrize("step", ["opened", "found", "made", "written"])
def test_a_folder_changed_between_the_steps_turns_no_save_into_another_folder(shared, tmp_path, step):
    link, d, mine = user_trap(shared, tmp_path)
    data = scene_bytes(tmp_path)
    run = Stopped([step], [["scene", str(link), 1]])
    stop = run.next()
    assert stop is not None and stop[0] == step, "the save did not stop at %r" % step
    swap_for_link(d, mine)
    run.go()
    assert run.finish() == ["saved"]
    if step == "opened":
        # Nothing decided yet: the file is looked up again and found where the system now leads,
        # root's own, which keeps its owner and mode.
        assert state(mine / "victim") == (data, 0, 0o600)
        assert state(shared / "d.away" / "victim") == (b"theirs", USER, 0o644)
    else:
        # Decided on the user's folder: the save stays there, whatever the path now names.
        assert state(mine / "victim") == (b"root's", 0, 0o600)
        assert state(shared / "d.away" / "victim") == (data, USER, 0o644)
    assert sorted(p.name for p in mine.iterdir()) == ["victim"]
    assert sorted(p.name for p in (shared / "d.away").iterdir()) == ["victim"]


@needs_root
def test_a_user_racing_its_folder_against_root_s_never_gets_root_s_file(shared, tmp_path):
    link, d, mine = user_trap(shared, tmp_path)
    (shared / "swap").symlink_to(str(mine))
    os.lchown(str(shared / "swap"), USER, USER)
    # The user exchanges its folder and its link to root's folder without pause.
    racer = isolated.Child([sys.executable, "-c", r"""
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
a, b = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
print("racing", flush=True)
while True:
    libc.renameat2(-100, a, -100, b, 2)
""", str(d), str(shared / "swap")], stdout=subprocess.PIPE, **isolated.as_ordinary_user())
    try:
        assert racer.readline() == "racing\n"
        outcomes = saved([["scene", str(link), 300]])
    finally:
        racer.kill()
    assert set(outcomes) == {"saved"}
    # Root's file is root's, with its mode, whichever file each save found; no new file is left.
    _, uid, mode = state(mine / "victim")
    assert (uid, mode) == (0, 0o600)
    assert sorted(p.name for p in mine.iterdir()) == ["victim"]
    away = shared / "d" if (shared / "d").is_dir() and not (shared / "d").is_symlink() else shared / "swap"
    assert sorted(p.name for p in away.iterdir()) == ["victim"]
    assert os.stat(str(away / "victim")).st_uid == USER


@needs_root
def test_a_link_is_followed_as_open_follows_it(shared, tmp_path):
    # Another user's link in a sticky folder to root's file: the save does what open does with
    # it, refused where the system protects such links.
    mine = owned(tmp_path / "f", 0o600, 0, b"root's")
    link = shared / "theirs.scene"
    link.symlink_to(str(mine))
    os.lchown(str(link), USER, USER)
    try:
        os.close(os.open(str(link), os.O_WRONLY))
        by_open = "saved"
    except PermissionError:
        by_open = failed(link, "Permission denied")
    assert saved([["scene", str(link), 1]]) == [by_open]
    if not protected_symlinks():
        pytest.skip("fs.protected_symlinks is 0 here: the system follows the link, and so did the save")
    assert by_open != "saved" and mine.read_bytes() == b"root's"


@needs_root
def test_another_user_s_file_in_a_sticky_folder_is_saved_as_open_would_write_it(shared):
    # Root saving over a file another user made first in a sticky folder: refused where the system
    # refuses open(path, "wb") for it, else written with that user's owner and mode, as open does.
    theirs = owned(shared / "made.scene", 0o644, USER, b"theirs")
    try:
        os.close(os.open(str(theirs), os.O_WRONLY | os.O_CREAT))
        by_open = "saved"
    except PermissionError:
        by_open = failed(theirs, "Permission denied")
    assert saved([["scene", str(theirs), 1]]) == [by_open]
    _, uid, mode = state(theirs)
    assert (uid, mode) == (USER, 0o644)
    if not protects("protected_regular"):
        pytest.skip("fs.protected_regular is 0 here: the system opens the file, and so did the save")
    assert by_open != "saved" and theirs.read_bytes() == b"theirs"


@pytest.mark.parametrize("mode", [0o600, 0o644])
def test_the_new_file_is_the_owner_s_alone_until_it_takes_the_old_file_s_mode(tmp_path, mode):
    target = tmp_path / "out.scene"
    target.write_bytes(b"old")
    target.chmod(mode)
    run = Stopped(["made", "written"], [["scene", str(target), 1]])
    stops = []
    for _ in range(2):
        stop = run.next()
        assert stop is not None, "the save did not stop"
        stops.append((stop[0], stat.S_IMODE(os.stat(str(tmp_path / stop[1])).st_mode)))
        run.go()
    assert run.outcomes() == ["saved"]
    assert stops == [("made", 0o600), ("written", mode)]


@needs_root
def test_a_name_taken_first_by_another_user_is_passed_over(shared):
    target = owned(shared / "out.fail", 0o644, 0, b"old")
    run = Stopped(["naming"], [["texture", str(target), 1], ["texture", str(shared / "out.tga"), 1]])
    names = []
    while True:
        stop = run.next()
        if stop is None:
            break
        names.append(stop[1])
        if len(names) in (1, 2, 4):  # the user makes the name the writer is about to try
            owned(shared / stop[1], 0o666, USER, b"planted")
        run.go()
    outcomes = run.outcomes()
    assert outcomes[0].startswith("Proxy error(Velmor.Loomix.Interop.PythonException)")
    assert outcomes[1] == "saved" and len(names) == 5 and len(set(names)) == 5
    assert all(n.startswith(".out.") and ".velmor-save-" in n and n.endswith(".tmp") for n in names)
    # The failed save left the file whole, never written in place; the user's files are theirs.
    assert target.read_bytes() == b"old" and (shared / "out.tga").read_bytes()[:1] == b"\x00"
    assert sorted(p.name for p in shared.iterdir()) == sorted([names[0], names[1], names[3], "out.fail", "out.tga"])
    assert {(shared / n).read_bytes() for n in (names[0], names[1], names[3])} == {b"planted"}


@pytest.mark.parametrize("change", ["replaced", "removed"])
def test_a_file_that_changed_after_it_was_opened_is_looked_up_again(tmp_path, change):
    target = tmp_path / "out.fail"
    target.write_bytes(b"old")
    held = open(str(target), "rb")  # the file the save opened first
    run = Stopped(["opened"], [["texture", str(target), 1], ["texture", str(tmp_path / "out.tga"), 1]])
    assert run.next() == ("opened", str(target))
    if change == "replaced":  # as another save's rename does
        (tmp_path / "other").write_bytes(b"another save")
        os.rename(str(tmp_path / "other"), str(target))
    else:
        target.unlink()
    run.go()
    outcomes = run.finish()
    assert outcomes[0].startswith("Proxy error(Velmor.Loomix.Interop.PythonException)")
    # Never written in place for it: the first file and the one in its place are whole.
    assert held.read() == b"old"
    held.close()
    assert sorted(p.name for p in tmp_path.iterdir()) == (["out.fail", "out.tga"] if change == "replaced"
                                                          else ["out.tga"])
    if change == "replaced":
        assert target.read_bytes() == b"another save"


def test_concurrent_saves_of_one_file_leave_it_whole(tmp_path):
    target = tmp_path / "out.tga"
    [outcome] = saved([["texture", str(target), 1]])
    whole = target.read_bytes()
    # The failing encoder's saves are named by their extension: a link gives them the same file.
    (tmp_path / "out.fail").symlink_to("out.tga")
    savers = [saver([[kind, str(tmp_path / name), 200]], env=isolated.clean_environment())
              for kind, name in (("texture", "out.tga"), ("texture", "out.tga"),
                                 ("texture", "out.fail"), ("texture", "out.fail"))]
    seen = set()
    while any(s.poll() is None for s in savers):
        seen.add(target.read_bytes())
    outcomes = [json.loads(s.communicate()[0]) for s in savers]
    assert seen == {whole}
    assert [set(o) for o in outcomes[:2]] == [{"saved"}] * 2
    assert all(o.startswith("Proxy error(Velmor.Loomix.Interop.PythonException)")
               for o in outcomes[2] + outcomes[3])
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.fail", "out.tga"]


def test_a_path_as_long_as_the_system_takes_is_saved_whole(tmp_path):
    # Folders of 200-byte names down to a path of 4,080 bytes.
    folder = str(tmp_path)
    while len(folder) + 1 + 200 + 1 + 8 < 4080:
        folder = os.path.join(folder, "f" * 200)
    os.makedirs(folder)
    name = "n" * (4080 - len(folder) - 1 - 4) + ".tga"
    path = os.path.join(folder, name)
    assert len(path) == 4080
    os.symlink(name, os.path.join(folder, "x.fail"))
    assert saved([["texture", path, 1]]) == ["saved"]
    with open(path, "rb") as result:
        whole = result.read()
    inode = os.stat(path).st_ino
    [failing] = saved([["texture", os.path.join(folder, "x.fail"), 1]])
    assert failing.startswith("Proxy error(Velmor.Loomix.Interop.PythonException)")
    with open(path, "rb") as result:
        assert result.read() == whole
    assert saved([["texture", path, 1]]) == ["saved"] and os.stat(path).st_ino != inode  # replaced
    assert sorted(os.listdir(folder)) == sorted([name, "x.fail"])


def test_a_save_through_a_file_system_past_the_size_limit_leaves_the_file_and_names_it(tmp_path):
    (tmp_path / "out.scene").write_bytes(b"old")
    done = isolated.run_python(r"""
import resource, signal, sys
import velmor.polyra as p
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
options = p.formats.PlySaveOptions()
options.file_system = p.utilities.FileSystem.create_local_file_system(sys.argv[1])
resource.setrlimit(resource.RLIMIT_FSIZE, (16, 16))
try:
    p.Scene().save("out.scene", options)
except RuntimeError as error:
    print(str(error).splitlines()[0])
""", str(tmp_path))
    assert done.returncode == 0, done.stderr
    assert done.stdout == failed("out.scene", "File too large") + "\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.scene"]
    assert (tmp_path / "out.scene").read_bytes() == b"old"


def test_a_file_system_s_stream_puts_its_file_in_place_when_closed(tmp_path):
    import velmor.polyra as p
    (tmp_path / "out.bin").write_bytes(b"old")
    fs = p.utilities.FileSystem.create_local_file_system(str(tmp_path))
    stream = fs.write_file("out.bin", None)
    stream.write(b"new")
    assert (tmp_path / "out.bin").read_bytes() == b"old"
    stream.close()
    assert (tmp_path / "out.bin").read_bytes() == b"new"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.bin"]


def _acl(*entries):
    """The system.posix_acl_access value of (tag, permissions, id) entries."""
    return (2).to_bytes(4, "little") + b"".join(
        tag.to_bytes(2, "little") + perm.to_bytes(2, "little") + ident.to_bytes(4, "little")
        for tag, perm, ident in entries)


def test_a_replaced_file_keeps_its_extended_attributes_and_access_list(tmp_path):
    target = tmp_path / "out.scene"
    target.write_bytes(b"old")
    target.chmod(0o640)
    try:
        os.setxattr(str(target), "user.note", b"kept")
        os.setxattr(str(target), "system.posix_acl_access",
                    _acl((1, 6, 0xFFFFFFFF), (2, 6, USER), (4, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF),
                         (0x20, 0, 0xFFFFFFFF)))
    except OSError as error:
        if error.errno in (errno.ENOTSUP, errno.EOPNOTSUPP):
            pytest.skip("the file system keeps no extended attributes")
        raise
    before = {name: os.getxattr(str(target), name) for name in os.listxattr(str(target))}
    inode = os.stat(str(target)).st_ino
    assert saved([["scene", str(target), 1]]) == ["saved"]
    assert os.stat(str(target)).st_ino != inode and target.read_bytes() != b"old"
    assert {name: os.getxattr(str(target), name) for name in os.listxattr(str(target))} == before
    assert stat.S_IMODE(os.stat(str(target)).st_mode) == 0o660  # the list's mask, shown as the group's


@needs_root
def test_a_file_mounted_over_another_is_written_in_place(tmp_path):
    host = tmp_path / "host"
    host.write_bytes(b"old")
    (tmp_path / "target.scene").write_bytes(b"")
    done = isolated.run_python(r"""
import ctypes, json, os, sys
libc = ctypes.CDLL(None, use_errno=True)
if libc.unshare(0x00020000) != 0 or libc.mount(b"none", b"/", None, 0x4000 | 0x40000, None) != 0:
    print("SKIP %s" % os.strerror(ctypes.get_errno()))
    sys.exit(0)
if libc.mount(os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2]), None, 0x1000, None) != 0:
    print("SKIP %s" % os.strerror(ctypes.get_errno()))
    sys.exit(0)
import velmor.polyra as p
try:
    p.Scene().save(sys.argv[2])
    print("saved")
except RuntimeError as error:
    print(str(error).splitlines()[0])
""", str(host), str(tmp_path / "target.scene"))
    assert done.returncode == 0, done.stderr
    if done.stdout.startswith("SKIP"):
        pytest.skip("no mount here: " + done.stdout.strip())
    assert done.stdout == "saved\n"
    assert host.read_bytes() == scene_bytes(tmp_path)
