"""A daemon thread inside Python code that the managed side called back, when the interpreter
exits: the interpreter ends such a thread from inside (pthread_exit), by an unwind that passes
through the managed side's frames and ours. The process ends with its own status, not SIGABRT
("FATAL: exception not rethrown") or a crash. Each scenario runs in a fresh interpreter, a few
times, since the thread may be anywhere in its loop when the interpreter ends."""
import pathlib
import re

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
