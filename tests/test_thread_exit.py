"""A daemon thread inside Python code that the managed side called back, when the interpreter
exits: the interpreter ends such a thread from inside (pthread_exit), by an unwind that passes
through the managed side's frames and ours. The process ends with its own status, not SIGABRT
("FATAL: exception not rethrown") or a crash. Each scenario runs in a fresh interpreter, a few
times, since the thread may be anywhere in its loop when the interpreter ends."""
import pathlib
import re
import sys

import pytest

from conftest import BUILD_DIR
from isolated import run_python

ROOT = pathlib.Path(__file__).resolve().parent.parent
RUNS = 3

# The callback signals once it runs; the main thread then lets it go on a little and ends.
_PROLOGUE = """
import io, threading, time
import velmor.polyra as polyra
R, E, U = polyra.render, polyra.entities, polyra.utilities
inside = threading.Event()

def callback_runs():
    inside.set()
    time.sleep(0.01)
"""
_EPILOGUE = """
threading.Thread(target=loop, daemon=True).start()
inside.wait()
time.sleep(0.2)
"""

SCENARIOS = {
    # A render queue's add, called by an entity renderer's hook.
    "render queue": """
class SlowQueue(R.IRenderQueue):
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        callback_runs()

def loop():
    hooks, renderer, queue = R.EntityRenderer("sky", R.EntityRendererFeatures.FRAME_BEGIN), \
        R.Renderer.create_renderer(), SlowQueue()
    while True:
        hooks.frame_begin(renderer, queue)
""",
    # The decoder of a registered Python texture codec.
    "texture decoder": """
class SlowDecoder(R.ITextureDecoder):
    def decode(self, stream, reverse_y):
        callback_runs()
        return None

class SlowCodec(R.ITextureCodec):
    def get_decoders(self):
        return [SlowDecoder()]

    def get_encoders(self):
        return []

R.TextureCodec.register_codec(SlowCodec())

def loop():
    while True:
        try:
            R.TextureCodec.decode(io.BytesIO(b"no image"), False)
        except RuntimeError:
            pass  # no decoder knows the data
""",
    # A slow Python file that a scene is saved to.
    "file written by save": """
class SlowFile(io.RawIOBase):
    def writable(self):
        return True

    def write(self, data):
        callback_runs()
        return len(data)

def loop():
    scene = polyra.Scene()
    scene.root_node.create_child_node("a")
    while True:
        scene.save(SlowFile(), polyra.FileFormat.GLTF2)
""",
    # A generator the managed side reads.
    "generator read by add_data": """
def points():
    while True:
        callback_runs()
        yield U.Vector2(1.0, 2.0)

def loop():
    E.VertexElementUV().add_data(points())
""",
}


@pytest.mark.parametrize("name", sorted(SCENARIOS))
def test_exit_with_a_daemon_thread_inside_a_callback(name):
    for _ in range(RUNS):
        done = run_python(_PROLOGUE + SCENARIOS[name] + _EPILOGUE)
        assert (done.returncode, done.stderr) == (0, ""), done.stdout + done.stderr


def test_the_exit_status_is_the_programs_own():
    done = run_python(_PROLOGUE + SCENARIOS["render queue"] + _EPILOGUE + "raise SystemExit(3)\n")
    assert (done.returncode, done.stderr) == (3, ""), done.stdout + done.stderr


# Handlers that catch everything, in our sources and in what the generator writes: each lets the
# thread-ending unwind through, by asking for it first or by ending in `throw;`.
_CATCH_ALL = re.compile(r"^(?!\s*//).*catch \(\.\.\.\) \{", re.M)
_SOURCES = ["runtime", "polyra", "tivorn", "standin"]


def _handler_body(text, start):
    depth, i = 1, start
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return text[start:i - 1]


def test_every_catch_all_lets_the_thread_ending_unwind_through():
    files = [p for folder in _SOURCES for p in (ROOT / folder).rglob("*") if p.suffix in (".h", ".cpp")]
    files += [p for p in (BUILD_DIR / "generated").rglob("*") if p.suffix in (".h", ".cpp")]
    swallowing, seen = [], 0
    for path in files:
        text = path.read_text(encoding="utf-8")
        for match in _CATCH_ALL.finditer(text):
            seen += 1
            body = _handler_body(text, match.end()).strip()
            if not body.startswith(("if (PyShThreadExit_Caught())", "if (thread_exit_caught())")) \
                    and not body.endswith("throw;"):
                swallowing.append("%s:%d" % (path, text.count("\n", 0, match.start()) + 1))
    assert seen and swallowing == []


# The thread wakes only once the interpreter is finalizing, so that it is ended at a known point:
# the callback signals and waits; an object of a reference cycle, collected by the interpreter's
# final collection (when no other thread can run Python code any more), wakes it and waits until
# the thread is gone. The objects in `watched` must keep every reference the ended thread held:
# without the interpreter lock it releases none. Automatic collection is off: one that an
# allocation of the callback's thread started could run the waking finalizer in that very thread,
# which would then wait for its own end. The signals are bare locks, released by one thread and
# acquired by the other: an Event's wait takes the Event's own lock, which a thread ended at that
# point keeps, and the finalizer's set would then wait for it forever.
_AT_EXIT = """
import gc, io, os, sys, threading
gc.disable()
import velmor.polyra as polyra
R, E = polyra.render, polyra.entities
inside, woken, daemon, watched, counts = threading.Lock(), threading.Lock(), [], [], []
inside.acquire()
woken.acquire()
try:
    native_id = threading.get_native_id
except AttributeError:  # before 3.8: the thread's id from the kernel
    import ctypes
    _libc = ctypes.CDLL(None)
    native_id = lambda: _libc.syscall(186)  # gettid on x86-64

def hold():
    daemon.append(native_id())
    counts.extend([sys.getrefcount(obj) for obj in watched])
    inside.release()
    woken.acquire()

class _Wake:
    def __init__(self):
        self.cycle = self

    def __del__(self, exists=os.path.exists, sleep=__import__("time").sleep, getrefcount=sys.getrefcount):
        woken.release()
        while exists("/proc/self/task/%d" % daemon[0]):
            sleep(0.001)
        if [getrefcount(obj) for obj in watched] != counts:
            os.write(2, b"the ended thread released a reference\\n")

def run(loop):
    def body():
        try:
            loop()
        finally:  # not reached by a thread that is ended
            if not daemon:
                inside.release()  # it never held: the finalizer reports that
    threading.Thread(target=body, daemon=True).start()
    inside.acquire()
    _Wake()
"""

CLEANUPS = {
    # The count a Python file's write returns is released by the callback's own holder.
    "a finalizer run by a holder's release": """
class Count(int):
    def __del__(self):
        hold()

class File(io.RawIOBase):
    def writable(self):
        return True

    def write(self, data):
        return Count(len(data))

def loop():
    scene = polyra.Scene()
    scene.root_node.create_child_node("a")
    scene.save(File(), polyra.FileFormat.GLTF2)

run(loop)
""",
    # The safe target handle read for the call is kept by the call until it returns.
    "a handle kept for the call": """
class Fresh:
    _velmor_clr_castable_obj = True

    def __init__(self, target):
        self.target = target

    @property
    def _vlmsc2p_handle(self):
        made = vars(E.IOrientable._cast_as(self.target).value).pop("_vlmsc2p_handle")
        watched.append(made)
        return made

class Queue(R.IRenderQueue):
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        hold()

def loop():
    R.EntityRenderer("box").prepare_render_queue(R.Renderer.create_renderer(), Queue(), None,
                                                 Fresh(E.Camera("c")))

run(loop)
""",
    # The decoders list the managed side dropped goes when its entry has failed.
    "a finalizer run when a failed entry ends": """
class Decoder(R.ITextureDecoder):
    def decode(self, stream, reverse_y):
        return None

    def __del__(self):
        hold()

class Codec(R.ITextureCodec):
    def get_decoders(self):
        return [Decoder()]

    def get_encoders(self):
        return []

R.TextureCodec.register_codec(Codec())

def loop():
    R.TextureCodec.decode(io.BytesIO(b"no image"), False)

run(loop)
""",
}


@pytest.mark.skipif(sys.version_info >= (3, 14), reason="the interpreter no longer ends such threads")
@pytest.mark.parametrize("name", sorted(CLEANUPS))
def test_a_thread_ended_inside_a_cleanup(name):
    done = run_python(_AT_EXIT + CLEANUPS[name])
    assert (done.returncode, done.stderr) == (0, ""), done.stdout + done.stderr
