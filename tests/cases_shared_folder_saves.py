"""Saves to a local file where other users and processes may change the folders meanwhile (a case
file, see isolated.py). The saving child runs as root when the suite does; the writer is stopped
between its steps (VELMOR_STANDIN_SAVE_STOPS) while the test changes the folder, so that each gap
shows without relying on timing; races run for a fixed number of saves sit beside them."""
import contextlib
import ctypes
import errno
import fcntl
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
# writes b"PARTIAL" and raises; "options" saves a scene through a local file system of the path's
# folder, "stream" writes b"streamed" to a stream of its write_file.
SAVER = r"""
import json, os, sys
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

def save(kind, path):
    folder, name = os.path.split(path)
    if kind == "scene":
        p.Scene().save(path)
    elif kind == "texture":
        texture.save(path)
    elif kind == "options":  # through the options' local file system, by a bare name
        options = p.formats.PlySaveOptions()
        options.file_system = p.utilities.FileSystem.create_local_file_system(folder)
        p.Scene().save(name, options)
    else:  # "stream": a stream of that file system's write_file
        stream = p.utilities.FileSystem.create_local_file_system(folder).write_file(name, None)
        stream.write(b"streamed")
        stream.close()

for kind, path, times in json.loads(sys.argv[1]):
    for _ in range(times):
        try:
            save(kind, path)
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
    # The one open decided on the user's file: the save stays with it, whatever the path now names.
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


# The system's protections for shared folders, as the writer's open meets them: through its
# control (on every machine), or, as root, the real settings switched on for the test.
PROTECTIONS = ("protected_regular", "protected_fifos", "protected_symlinks")


@contextlib.contextmanager
def settings_held(exclusive):
    """The system's settings for shared folders are one for the whole machine, and the suites of
    several interpreters run side by side: a test that switches them holds them alone, every other
    test here shares them, so that none sees another's settings and none puts back values another
    switched. The lock is taken on the setting itself, the one file that every process of the
    machine (a chroot's too) opens as the same."""
    try:
        held = os.open("/proc/sys/fs/protected_regular", os.O_RDONLY | os.O_CLOEXEC)
    except OSError:  # no such setting here: nothing to switch
        yield
        return
    try:
        fcntl.flock(held, fcntl.LOCK_EX if exclusive else fcntl.LOCK_SH)
        yield
    finally:
        os.close(held)


def switches_settings(request):
    callspec = getattr(request.node, "callspec", None)
    return callspec is not None and callspec.params.get("how") == "system"


@pytest.fixture(autouse=True)
def steady_settings(request):
    if switches_settings(request):  # holds them alone, in protections()
        yield
        return
    with settings_held(exclusive=False):
        yield


@contextlib.contextmanager
def protections(how):
    """The controls a saving child takes for `how` ("control" or "system")."""
    if how == "control":
        yield {"VELMOR_STANDIN_PROTECTED": "regular,fifos,symlinks"}
        return
    with settings_held(exclusive=True), switched_on():
        yield {}


@contextlib.contextmanager
def switched_on():
    settings = [pathlib.Path("/proc/sys/fs", name) for name in PROTECTIONS]
    before = [setting.read_text() for setting in settings]
    try:
        try:
            for setting in settings:
                setting.write_text("1")
        except OSError as error:
            pytest.skip("the system's settings cannot be changed here: %s" % error)
        yield
    finally:
        for setting, value in zip(settings, before):
            setting.write_text(value)


ROUTES = ("scene", "texture", "options", "stream")
EXTENSION = {"scene": ".scene", "texture": ".tga", "options": ".scene", "stream": ".bin"}


def refused(route, path):
    if route in ("scene", "texture"):
        return failed(path, "Permission denied")
    return ("Proxy error(System.UnauthorizedAccessException): Access to the path '%s' is denied: "
            "permission denied." % os.path.basename(str(path)))


@needs_root
@pytest.mark.parametrize("how", ["control", "system"])
def test_the_protections_for_shared_folders_hold_on_every_route(shared, tmp_path, how):
    mine = tmp_path / "rootdir"
    mine.mkdir()
    cases = []  # (route, path, expected outcome, what must stay as it was)
    for route in ROUTES:
        ext = EXTENSION[route]
        # Another user's file of two links: refused, as open(path, "wb") is.
        theirs = owned(shared / ("linked" + route + ext), 0o666, USER, b"theirs")
        os.link(str(theirs), str(shared / ("second" + route)))
        cases.append((route, theirs, refused(route, theirs), theirs))
        # Root's own file there is saved.
        own = owned(shared / ("own" + route + ext), 0o644, 0, b"root's")
        cases.append((route, own, "saved", None))
        if route in ("scene", "texture"):
            # Another user's FIFO that they are reading; their link to a file of root's, which the
            # system does not follow for root, and to a folder of root's, which it does.
            fifo = shared / ("fifo" + route + ext)
            os.mkfifo(str(fifo))
            os.chown(str(fifo), USER, USER)
            cases.append((route, fifo, refused(route, fifo), None))
            target = owned(mine / ("target" + route + ext), 0o600, 0, b"root's")
            for link, to, path, outcome in (
                    ("tofile", target, "", refused(route, shared / ("tofile" + route + ext))),
                    ("tofolder", mine, "out" + ext, "saved")):
                link = shared / (link + route + ("" if path else ext))
                link.symlink_to(str(to))
                os.lchown(str(link), USER, USER)
                cases.append((route, link / path if path else link, outcome, None))
    readers = [os.open(str(path), os.O_RDONLY | os.O_NONBLOCK) for _, path, _, _ in cases
               if path.name.startswith("fifo")]
    try:
        with protections(how) as controls:
            outcomes = saved([[route, str(path), 1] for route, path, _, _ in cases], **controls)
        assert outcomes == [expected for _, _, expected, _ in cases]
        for reader in readers:
            try:
                assert os.read(reader, 1) == b""  # nothing was written to a FIFO
            except BlockingIOError:
                pass
    finally:
        for reader in readers:
            os.close(reader)
    for _, _, _, kept in cases:
        if kept is not None:
            assert state(kept) == (b"theirs", USER, 0o666)
    assert {p.name: p.read_bytes() == b"root's" for p in mine.iterdir()} == {
        "targetscene.scene": True, "targettexture.tga": True, "out.scene": False, "out.tga": False}
    assert not [p.name for p in shared.iterdir() if p.name.startswith(".")]


@needs_root
def test_a_name_flipped_to_a_dangling_link_after_the_open_makes_no_file(shared, tmp_path):
    # The user's file is what the save's one open found; the user then puts a link into root's
    # folder in its place. The save writes the user's file and makes nothing in root's folder.
    mine = tmp_path / "rootdir"
    mine.mkdir()
    theirs = owned(shared / "out.scene", 0o644, USER, b"theirs")
    data = scene_bytes(tmp_path)
    run = Stopped(["opened"], [["scene", str(theirs), 1]])
    assert run.next() == ("opened", str(theirs))
    os.rename(str(theirs), str(shared / "away.scene"))
    theirs.symlink_to(str(mine / "made.scene"))
    os.lchown(str(theirs), USER, USER)
    run.go()
    assert run.finish() == ["saved"]
    assert list(mine.iterdir()) == []
    assert state(shared / "away.scene") == (data, USER, 0o644)


@pytest.mark.parametrize("moved", [False, True])
def test_a_file_the_save_made_is_removed_when_it_fails_while_its_name_leads_to_it(tmp_path, moved):
    target = tmp_path / "new.fail"
    run = Stopped(["made"], [["texture", str(target), 1]])
    assert run.next()[0] == "made"
    assert target.read_bytes() == b""  # made by the save's open
    if moved:
        os.rename(str(target), str(tmp_path / "moved"))
    run.go()
    [outcome] = run.finish()
    assert outcome.startswith("Proxy error(Velmor.Loomix.Interop.PythonException)")
    assert sorted(p.name for p in tmp_path.iterdir()) == (["moved"] if moved else [])


def test_only_a_name_that_is_a_descriptor_s_makes_a_save_write_in_place(tmp_path):
    # A descriptor the process holds on the file (a reader's) leaves the save to replace it: a
    # failing encoder keeps the old file whole. A path naming a descriptor writes what it holds.
    (tmp_path / "held.fail").write_bytes(b"old")
    (tmp_path / "named.scene").write_bytes(b"")
    done = isolated.run_python(SAVER.split("outcomes = []")[0] + r"""
target, kept = sys.argv[1], sys.argv[2]
held = open(target, "rb")
try:
    texture.save(target)
except RuntimeError as error:
    print(str(error).splitlines()[0].split(":")[0])
print(held.read().decode())
with open(kept, "r+b") as named:
    inode = os.fstat(named.fileno()).st_ino
    for path in ("/dev/fd/%d" % named.fileno(), "/proc/self/fd/%d" % named.fileno(),
                 "/proc/%d/fd/%d" % (os.getpid(), named.fileno())):
        p.Scene().save(path)
        print(os.stat(kept).st_ino == inode, os.path.getsize(kept) > 0)
""", str(tmp_path / "held.fail"), str(tmp_path / "named.scene"))
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["Proxy error(Velmor.Loomix.Interop.PythonException)", "old"] \
        + ["True True"] * 3
    assert sorted(p.name for p in tmp_path.iterdir()) == ["held.fail", "named.scene"]


FS_IOC_GETFLAGS, FS_IOC_SETFLAGS, FS_APPEND_FL = 0x80086601, 0x40086602, 0x20


@contextlib.contextmanager
def append_only(path):
    """`path` made append-only (chattr +a) inside the block."""
    fd = os.open(str(path), os.O_RDONLY)
    try:
        flags = bytearray(8)
        try:
            fcntl.ioctl(fd, FS_IOC_GETFLAGS, flags)
            value = int.from_bytes(flags[:4], "little")
            fcntl.ioctl(fd, FS_IOC_SETFLAGS, (value | FS_APPEND_FL).to_bytes(8, "little"))
        except OSError as error:
            pytest.skip("no append-only files here: %s" % error)
        try:
            yield
        finally:
            fcntl.ioctl(fd, FS_IOC_SETFLAGS, value.to_bytes(8, "little"))
    finally:
        os.close(fd)


@needs_root
def test_a_folder_that_only_takes_new_names_is_written_in_place(tmp_path):
    folder = tmp_path / "log"
    folder.mkdir()
    (folder / "out.scene").write_bytes(b"old")
    inode = os.stat(str(folder / "out.scene")).st_ino
    with append_only(folder):
        assert saved([["scene", str(folder / "out.scene"), 1], ["scene", str(folder / "new.scene"), 1]]) \
            == ["saved", "saved"]
        names = sorted(p.name for p in folder.iterdir())
    assert names == ["new.scene", "out.scene"]
    assert os.stat(str(folder / "out.scene")).st_ino == inode
    assert (folder / "out.scene").read_bytes() == (folder / "new.scene").read_bytes() == scene_bytes(tmp_path)


def test_saves_racing_a_rename_keep_no_descriptor_open(tmp_path):
    target, other = tmp_path / "out.scene", tmp_path / "other.scene"
    target.write_bytes(b"old")
    racer = subprocess.Popen([sys.executable, "-c", r"""
import os, sys
a, b = sys.argv[1], sys.argv[2]
print("racing", flush=True)
while True:
    for x, y in ((a, b), (b, a)):
        try:
            os.rename(x, y)
        except OSError:
            pass
""", str(target), str(other)], stdout=subprocess.PIPE, universal_newlines=True)
    try:
        assert racer.stdout.readline() == "racing\n"
        done = isolated.run_python(SAVER.split("outcomes = []")[0] + r"""
import collections, os
def open_files():
    return len(os.listdir("/proc/self/fd"))
p.Scene().save(sys.argv[1] + ".first")
before = open_files()
outcomes = collections.Counter()
for _ in range(500):
    try:
        p.Scene().save(sys.argv[1])
        outcomes["saved"] += 1
    except RuntimeError as error:
        outcomes[str(error).splitlines()[0]] += 1
print(json.dumps([before, open_files(), outcomes]))
""", str(target))
    finally:
        racer.kill()
        racer.wait()
    assert done.returncode == 0, done.stderr
    before, after, outcomes = json.loads(done.stdout)
    assert after == before, outcomes
    assert set(outcomes) <= {"saved", failed(target, "the file kept moving while the save looked for its folder")}
    assert not [p.name for p in tmp_path.iterdir() if p.name.startswith(".")]


def test_threads_saving_one_file_leave_it_one_of_theirs_whole(tmp_path):
    # Two threads' encoders write their file in pieces, giving way to each other between them.
    done = isolated.run_python(SAVER.split("outcomes = []")[0] + r"""
import threading, time

class Pieces(R.ITextureEncoder):
    file_extension = ".pieces"

    def encode(self, texture, stream):
        for _ in range(20):
            stream.write(threading.current_thread().name.encode() * 100)
            time.sleep(0)

class PieceCodec(R.ITextureCodec):
    def get_decoders(self):
        return None

    def get_encoders(self):
        return [Pieces()]

R.TextureCodec.register_codec(PieceCodec())
path = sys.argv[1]
seen = set()
def saving():
    for _ in range(250):
        texture.save(path)
        with open(path, "rb") as result:
            seen.add(result.read())
threads = [threading.Thread(target=saving, name=name) for name in "AB"]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
print(json.dumps(sorted({b"A" * 2000: "A", b"B" * 2000: "B"}.get(data, "mixed") for data in seen)))
""", str(tmp_path / "out.pieces"))
    assert done.returncode == 0, done.stderr
    assert json.loads(done.stdout) in (["A"], ["B"], ["A", "B"])
    assert (tmp_path / "out.pieces").read_bytes() in (b"A" * 2000, b"B" * 2000)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.pieces"]


def test_a_new_file_s_new_file_is_the_owner_s_alone_until_it_takes_the_name(tmp_path):
    # The save's open makes the file as open(path, "wb") does; what is written goes to a file of
    # mode 0600 beside it, given that mode just before it takes the name.
    run = Stopped(["made", "written"], [["scene", str(tmp_path / "new.scene"), 1]])
    stops = []
    for _ in range(2):
        step, name = run.next()
        stops.append((step, stat.S_IMODE(os.stat(str(tmp_path / name)).st_mode)))
        run.go()
    assert run.outcomes() == ["saved"]
    umask = os.umask(0o22)
    os.umask(umask)
    assert stops == [("made", 0o600), ("written", 0o666 & ~umask)]
    assert stat.S_IMODE(os.stat(str(tmp_path / "new.scene")).st_mode) == 0o666 & ~umask


# A write_file stream of out.bin (holding b"old") at a process's end or fork.
STREAM_ENDS = r"""
import os, sys, threading
import velmor.polyra as p
fs = p.utilities.FileSystem.create_local_file_system(sys.argv[1])
how = sys.argv[2]
def names():
    return " ".join(sorted(n if not n.startswith(".") else "new-file" for n in os.listdir(sys.argv[1])))
if how == "fork":
    stream = fs.write_file("out.bin", None)
    stream.write(b"first ")
    child = os.fork()
    if child == 0:
        del stream  # the child's copy released
        os._exit(0)
    os.waitpid(child, 0)
    print(open(os.path.join(sys.argv[1], "out.bin"), "rb").read().decode(), "|", names())
    stream.write(b"second")
    stream.close()
elif how == "daemon":
    held = threading.Event()
    def holding():
        streams = [fs.write_file(name, None) for name in ("out.bin", "made.bin")]
        for stream in streams:
            stream.write(b"unfinished")
        held.set()
        threading.Event().wait()
    threading.Thread(target=holding, daemon=True).start()
    held.wait()
else:  # released at exit
    kept = fs.write_file("out.bin", None)
    kept.write(b"new")
"""


@pytest.mark.parametrize("how, printed, left", [
    # Only the process that opened the stream puts its file in place.
    ("fork", "old | new-file out.bin\n", b"first second"),
    # A stream a daemon thread still holds at exit is dropped; one released at exit is put in place.
    ("daemon", "", b"old"),
    ("released", "", b"new"),
])
def test_a_write_file_stream_ends_with_the_process_that_opened_it(tmp_path, how, printed, left):
    (tmp_path / "out.bin").write_bytes(b"old")
    done = isolated.run_python(STREAM_ENDS, str(tmp_path), how)
    assert done.returncode == 0, done.stderr
    assert done.stdout == printed
    assert sorted(p.name for p in tmp_path.iterdir()) == ["out.bin"]
    assert (tmp_path / "out.bin").read_bytes() == left


@needs_root
def test_a_file_whose_name_no_longer_leads_to_it_fails_saying_it_kept_moving(tmp_path):
    folder = tmp_path / "covered"
    folder.mkdir()
    target = folder / "out.scene"
    target.write_bytes(b"old")
    libc = ctypes.CDLL(None, use_errno=True)
    run = Stopped(["opened"], [["scene", str(target), 1]])
    assert run.next() == ("opened", str(target))
    # A mount over its folder: the name the system gives the open file leads elsewhere now.
    if libc.mount(b"none", os.fsencode(str(folder)), b"tmpfs", 0, None) != 0:
        error = os.strerror(ctypes.get_errno())
        run.finish()
        pytest.skip("no mount here: " + error)
    try:
        run.go()
        outcomes = run.finish()
        assert os.listdir(str(folder)) == []
    finally:
        libc.umount2(os.fsencode(str(folder)), 2)
    assert outcomes == [failed(target, "the file kept moving while the save looked for its folder")]
    assert sorted(os.listdir(str(folder))) == ["out.scene"] and target.read_bytes() == b"old"


def test_a_part_of_a_file_system_s_path_that_is_no_folder_is_named_with_the_reason(tmp_path):
    import velmor.polyra as p
    (tmp_path / "plain").write_bytes(b"")
    fs = p.utilities.FileSystem.create_local_file_system(str(tmp_path))
    with pytest.raises(RuntimeError, match="Could not find a part of the path 'plain/x.bin': Not a directory."):
        fs.write_file("plain/x.bin", None)


# The saver's functions (save, texture, the failing encoder) for a script of its own.
SAVING = SAVER.split("for kind, path, times")[0]


def test_a_save_with_few_descriptors_left_fails_with_the_old_file_whole_or_replaces_it(tmp_path):
    # With 1, 2 or 3 descriptors free every route either replaces the file or fails saying why,
    # the old file untouched and no new file left; never emptied, never written in place.
    done = isolated.run_python(SAVING + r"""
import errno, resource
folder = sys.argv[1]
kinds = {"scene": ".scene", "texture": ".tga", "options": ".scene", "stream": ".bin"}
whole = {}
for kind, ext in kinds.items():  # what each route writes, everything it loads loaded
    save(kind, os.path.join(folder, "whole" + ext))
    whole[kind] = open(os.path.join(folder, "whole" + ext), "rb").read()
    os.unlink(os.path.join(folder, "whole" + ext))
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
results = []
for free in (1, 2, 3):
    for kind, ext in kinds.items():
        for exists in (True, False):
            path = os.path.join(folder, "%s%d%s" % (kind, free, ext) if exists else "new%s%d%s" % (kind, free, ext))
            if exists:
                with open(path, "wb") as old:
                    old.write(b"old")
            inode = os.stat(path).st_ino if exists else None
            resource.setrlimit(resource.RLIMIT_NOFILE, (len(os.listdir("/proc/self/fd")) + 32, hard))
            fillers = []
            try:
                while True:
                    fillers.append(os.open(os.devnull, os.O_RDONLY))
            except OSError as error:
                assert error.errno == errno.EMFILE
            for fd in fillers[len(fillers) - free:]:
                os.close(fd)
            try:
                save(kind, path)
                outcome = "saved"
            except Exception as error:
                outcome = "%s: %s" % (type(error).__name__, (str(error).splitlines() or [""])[0])
            for fd in fillers[:len(fillers) - free]:
                os.close(fd)
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
            if os.path.exists(path):
                data, same = open(path, "rb").read(), os.stat(path).st_ino == inode
                left = ("new" if data == whole[kind] else repr(data[:20])) if inode is None else \
                    ("old" if data == b"old" else "in place") if same else \
                    ("replaced" if data == whole[kind] else repr(data[:20]))
            else:
                left = "none"
            results.append([kind, free, exists, outcome, left])
print(json.dumps([results, sorted(os.listdir(folder))]))
""", str(tmp_path))
    assert done.returncode == 0, done.stderr
    results, names = json.loads(done.stdout)
    for kind, free, exists, outcome, left in results:
        if outcome == "saved":
            assert left == ("replaced" if exists else "new"), (kind, free, exists, outcome, left)
        else:
            assert "Too many open files" in outcome, (kind, free, exists, outcome, left)
            assert left == ("old" if exists else "none"), (kind, free, exists, outcome, left)
    # The fewest descriptors refuse every route; the texture's stream is one more than a bare save.
    assert {outcome == "saved" for _, free, _, outcome, _ in results if free == 1} == {False}
    assert not [n for n in names if n.startswith(".")]


@pytest.mark.parametrize("route", ["scene", "texture", "options", "stream", "open", "read_file"])
def test_a_nul_in_a_path_is_refused_naming_the_path_before_anything_is_opened(tmp_path, route):
    import velmor.polyra as p
    folder = str(tmp_path)
    (tmp_path / "a.scene").write_bytes(b"old")
    name = {"scene": "a.scene\0.txt", "texture": "b.png\0.tga", "options": "a.scene\0.txt",
            "stream": "c.bin\0.txt", "open": "a.scene\0.txt", "read_file": "a.scene\0.txt"}[route]
    path = os.path.join(folder, name)
    fs = p.utilities.FileSystem.create_local_file_system(folder)
    with pytest.raises(RuntimeError) as caught:
        if route == "scene":
            p.Scene().save(path)
        elif route == "texture":
            p.render.TextureData(2, 2, 8, 4, p.render.PixelFormat.B8G8R8A8, bytes(range(16))).save(path)
        elif route == "options":
            options = p.formats.PlySaveOptions()
            options.file_system = fs
            p.Scene().save(name, options)
        elif route == "stream":
            fs.write_file(name, None)
        elif route == "open":
            p.Scene().open(path)
        else:
            fs.read_file(name, None)
    shown = (path if route in ("scene", "texture", "open") else name).replace("\0", "\\0")
    assert str(caught.value).splitlines()[0] == (
        "Proxy error(System.ArgumentException): The path '%s' contains a null character. (Parameter 'fileName')"
        % shown)
    assert sorted(os.listdir(folder)) == ["a.scene"] and (tmp_path / "a.scene").read_bytes() == b"old"


def _stream_with(tmp_path, change):
    """A write_file stream of out.bin (b"old", mode 0644) that writes b"new" while `change` is made to
    the file; what the file and its second name hold once the stream is closed."""
    import velmor.polyra as p
    target = tmp_path / "out.bin"
    target.write_bytes(b"old")
    target.chmod(0o644)
    inode = os.stat(str(target)).st_ino
    stream = p.utilities.FileSystem.create_local_file_system(str(tmp_path)).write_file("out.bin", None)
    stream.write(b"new")
    change(target)
    stream.close()
    assert sorted(p.name for p in tmp_path.iterdir() if p.name.startswith(".")) == []
    return inode


def test_a_mode_changed_while_the_stream_was_open_is_the_new_file_s(tmp_path):
    _stream_with(tmp_path, lambda target: target.chmod(0o600))
    assert state(tmp_path / "out.bin")[0::2] == (b"new", 0o600)


@needs_root
def test_an_owner_given_while_the_stream_was_open_is_the_new_file_s(tmp_path):
    _stream_with(tmp_path, lambda target: os.chown(str(target), USER, USER))
    st = os.stat(str(tmp_path / "out.bin"))
    assert (tmp_path / "out.bin").read_bytes() == b"new" and (st.st_uid, st.st_gid) == (USER, USER)


def test_an_access_list_set_while_the_stream_was_open_is_the_new_file_s(tmp_path):
    acl = _acl((1, 6, 0xFFFFFFFF), (2, 6, USER), (4, 4, 0xFFFFFFFF), (0x10, 6, 0xFFFFFFFF), (0x20, 0, 0xFFFFFFFF))

    def set_list(target):
        try:
            os.setxattr(str(target), "system.posix_acl_access", acl)
            os.setxattr(str(target), "user.note", b"set meanwhile")
        except OSError as error:
            if error.errno in (errno.ENOTSUP, errno.EOPNOTSUPP):
                pytest.skip("the file system keeps no extended attributes")
            raise
    _stream_with(tmp_path, set_list)
    target = str(tmp_path / "out.bin")
    assert os.getxattr(target, "system.posix_acl_access") == acl
    assert os.getxattr(target, "user.note") == b"set meanwhile"
    assert stat.S_IMODE(os.stat(target).st_mode) == 0o660  # the list's, as the old file has it


def test_a_file_that_gained_a_name_while_the_stream_was_open_is_written_in_place(tmp_path):
    inode = _stream_with(tmp_path, lambda target: os.link(str(target), str(tmp_path / "second.bin")))
    assert (tmp_path / "out.bin").read_bytes() == (tmp_path / "second.bin").read_bytes() == b"new"
    assert os.stat(str(tmp_path / "out.bin")).st_ino == inode


def test_a_folder_the_user_may_search_but_not_read_still_has_its_files_replaced():
    # As an ordinary user in its own folder of mode 0333: an existing file is replaced, and a
    # failed save of a new file leaves nothing.
    top = tempfile.mkdtemp()
    try:
        os.chmod(top, 0o755)
        folder = os.path.join(top, "d")
        os.mkdir(folder)
        owned(os.path.join(folder, "old.scene"), 0o644, USER, b"old")
        inode = os.stat(os.path.join(folder, "old.scene")).st_ino
        os.chown(folder, USER, USER)
        os.chmod(folder, 0o333)
        done = isolated.run_python(SAVING + r"""
folder = sys.argv[1]
for kind, name in (("scene", "old.scene"), ("texture", "new.fail")):
    try:
        save(kind, os.path.join(folder, name))
        print("saved")
    except RuntimeError as error:
        print(str(error).splitlines()[0].split(":")[0])
""", folder, ordinary_user=True)
        assert done.returncode == 0, done.stderr
        assert done.stdout.splitlines() == ["saved", "Proxy error(Velmor.Loomix.Interop.PythonException)"]
        assert sorted(os.listdir(folder)) == ["old.scene"]
        assert os.stat(os.path.join(folder, "old.scene")).st_ino != inode
        assert pathlib.Path(folder, "old.scene").read_bytes().startswith(b"velmor-scene")
    finally:
        os.chmod(os.path.join(top, "d"), 0o755)
        shutil.rmtree(top)


@pytest.mark.parametrize("mode, ordinary, kept", [
    (0o4755, True, 0o755),   # an ordinary user's save clears set-user-ID
    (0o2775, True, 0o775),   # and set-group-ID on a group-executable file
    (0o2745, True, 0o2745),  # but not on one that is not
    (0o6755, False, 0o6755),  # a save with CAP_FSETID keeps them, as a write does
])
def test_a_save_clears_the_set_id_bits_as_the_system_clears_them_for_a_write(mode, ordinary, kept):
    if ordinary and not ROOT:
        pytest.skip("the user's file is made by root")
    top = tempfile.mkdtemp()
    try:
        os.chmod(top, 0o755)
        folder = os.path.join(top, "d")
        os.mkdir(folder)
        target = os.path.join(folder, "tool.scene")
        owned(target, mode, USER if ordinary else os.geteuid(), b"old")
        os.chmod(target, mode)  # after the chown, which clears them
        if ordinary:
            os.chown(folder, USER, USER)
        done = isolated.run_python(SAVING + r"""
p.Scene().save(sys.argv[1])
""", target, ordinary_user=ordinary)
        assert done.returncode == 0, done.stderr
        assert stat.S_IMODE(os.stat(target).st_mode) == kept
        assert pathlib.Path(target).read_bytes().startswith(b"velmor-scene")
    finally:
        shutil.rmtree(top)


def test_every_spelling_of_a_descriptor_s_name_writes_the_file_behind_it_in_place(tmp_path):
    # Standard output sent to a file: a save to any name of descriptor 1 writes that file, and what
    # the program prints after it still reaches the file.
    (tmp_path / "to-stdout").symlink_to("/dev/stdout")
    out = tmp_path / "printed.txt"
    done = isolated.run_python(SAVING + r"""
out, spellings = sys.argv[1], json.loads(sys.argv[2])
fd = os.open(out, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
os.dup2(fd, 1)
os.close(fd)
seen = []
for spelling in spellings:
    spelling = spelling.replace("<pid>", str(os.getpid()))
    p.Scene().save(spelling)
    os.write(1, ("after %s\n" % spelling).encode())
    st = os.fstat(1)
    seen.append([spelling, st.st_nlink, os.stat(out).st_ino == st.st_ino,
                 ("after %s\n" % spelling).encode() in open(out, "rb").read()])
sys.stderr.write(json.dumps(seen))
""", str(out), json.dumps(["/dev/stdout", "/dev//stdout", "//dev/fd/1", "/proc/self/./fd/1", "/dev/fd/1",
                           "/proc/<pid>/fd/1", str(tmp_path / "to-stdout")]))
    assert done.returncode == 0, done.stderr
    assert [s for s in json.loads(done.stderr) if s[1:] != [1, True, True]] == []
    assert sorted(p.name for p in tmp_path.iterdir()) == ["printed.txt", "to-stdout"]


def test_a_save_that_runs_out_of_memory_at_any_step_leaves_no_name_it_made(tmp_path):
    # Each allocation of a save failing in turn (the failing allocator, preloaded into the child):
    # however the save ends, the folder holds the file as it was or as saved, and nothing else.
    import failing_alloc
    if not failing_alloc.available(isolated.BUILD_DIR):
        pytest.skip("no failing allocator in this build")
    preload = failing_alloc.preloaded(os.environ, isolated.BUILD_DIR)["LD_PRELOAD"]
    done = isolated.run_python(SAVING + r"""
import collections
import failing_alloc
folder = sys.argv[1]
problems, outcomes, runs = [], collections.Counter(), 0
for kind, ext in (("scene", ".scene"), ("texture", ".tga"), ("stream", ".bin")):
    path = os.path.join(folder, "out" + ext)
    save(kind, path)
    whole = open(path, "rb").read()
    for exists in (True, False):
        def reset():
            if exists:
                with open(path, "wb") as old:
                    old.write(b"old")
            elif os.path.exists(path):
                os.unlink(path)
        def body():
            # Told without the failure's traceback, which would hold a stream of the save.
            failure = None
            try:
                save(kind, path)
            except BaseException as error:
                failure = "%s %s" % (type(error).__name__, str(error)[:60])
            if failure is not None:
                raise RuntimeError(failure)
        reset()
        for n, outcome in failing_alloc.sweep(body):
            runs += 1
            outcome = outcome if outcome == "done" else str(outcome)
            outcomes[outcome.split(":")[0]] += 1
            names = sorted(os.listdir(folder))
            data = open(path, "rb").read() if os.path.exists(path) else None
            allowed = {whole} if outcome == "done" else {whole, b"old" if exists else None}
            if kind == "stream" and outcome != "done":
                allowed.add(b"")  # a stream released unwritten puts its empty file in place
            if names != [os.path.basename(path)] * (data is not None) or data not in allowed:
                problems.append([kind, exists, n, outcome, names, repr(data)[:40]])
            reset()
print(json.dumps([runs, problems[:10], dict(outcomes)]))
""", str(tmp_path), LD_PRELOAD=preload)
    assert done.returncode == 0, done.stderr
    runs, problems, outcomes = json.loads(done.stdout)
    assert problems == []
    # The failures reached the writer itself, not only the interpreter around it.
    assert any("OutOfMemoryException" in outcome for outcome in outcomes), outcomes


@pytest.mark.parametrize("kind", ["scene", "stream"])
def test_a_folder_fsync_failing_after_the_rename_says_the_file_is_in_place(tmp_path, kind):
    # The failing allocator's library also fails a folder's fsync on demand. Once renamed the
    # new file has taken the name: that is said, and nothing is rolled back.
    import failing_alloc
    if not failing_alloc.available(isolated.BUILD_DIR):
        pytest.skip("no failing allocator in this build")
    target = tmp_path / ("out" + EXTENSION[kind])
    target.write_bytes(b"old")
    child = saver([[kind, str(target), 1]], env=isolated.clean_environment(
        VELMOR_FAILING_FSYNC="folders", **failing_alloc.preloaded({}, isolated.BUILD_DIR)))
    out, err = child.communicate()
    assert child.returncode == 0, err
    assert json.loads(out) == ["Proxy error(System.IO.IOException): The file '%s' was saved, but its folder could "
                               "not be synced: Input/output error. The new file is in place; its name may not be "
                               "on the disk yet." % (target if kind == "scene" else target.name)]
    assert sorted(p.name for p in tmp_path.iterdir()) == [target.name]
    assert target.read_bytes() != b"old"
