"""An interrupt that lands while the module formats the error of a Python callback (the traceback
module's import or its formatting), or while it tells a managed failure, ends the call as itself
and is never printed, and the text the managed side is given for the callback's error names its
type and message, never an object's address. A case file, run in a fresh interpreter (see
isolated.py)."""
import builtins
import contextlib
import ctypes
import functools
import gc
import io
import signal
import sys
import threading
import traceback

import pytest

import velmor.polyra as polyra
import velmor_signal_probe as signal_probe
from velmor.polyra import FileFormat, Node, Scene

from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

# Interrupts raise KeyboardInterrupt even where this child was started with SIGINT ignored (a
# suite run in the background): the interpreter installs its handler only over the default.
signal.signal(signal.SIGINT, signal.default_int_handler)

R = polyra.render


class Failing(io.RawIOBase):
    """A Python file whose every read and write raises ValueError."""

    def readable(self):
        return True

    def writable(self):
        return True

    def readinto(self, buffer):
        raise ValueError("bad read")

    def write(self, data):
        raise ValueError("bad write")


class FailingQueue(R.IRenderQueue):
    def add(self, group_id, pipeline, renderable_resource, sub_entity):
        raise ValueError("bad add")


def _saved_scene():
    scene = Scene()
    scene.root_node.create_child_node("a")
    return scene


CALLS = {
    "Scene.save": lambda: _saved_scene().save(Failing(), FileFormat.GLTF2),
    "Scene.open": lambda: Scene().open(Failing()),
    "PLY encode": lambda: FileFormat.PLY.encode(polyra.entities.Box().to_mesh(), Failing()),
    "DRACO encode": lambda: FileFormat.DRACO.encode(polyra.entities.Box().to_mesh(), Failing(), None),
    "frame_begin": lambda: R.EntityRenderer("sky", R.EntityRendererFeatures.FRAME_BEGIN).frame_begin(
        R.Renderer.create_renderer(), FailingQueue()),
}


def _interrupted(*args, **kwargs):
    raise KeyboardInterrupt


@contextlib.contextmanager
def formatter_raising_interrupt():
    saved = traceback.format_exception
    traceback.format_exception = _interrupted
    try:
        yield
    finally:
        traceback.format_exception = saved


@contextlib.contextmanager
def signal_in_formatter(signum=signal.SIGINT):
    """A real signal, delivered inside the formatter: its handler runs there."""
    saved = traceback.format_exception

    def format_exception(*args, **kwargs):
        # To this thread, as signal.raise_signal (3.8+) does: a signal to the process may reach
        # another thread and run its handler only after the formatter has returned.
        signal.pthread_kill(threading.get_ident(), signum)
        return saved(*args, **kwargs)

    traceback.format_exception = format_exception
    try:
        yield
    finally:
        traceback.format_exception = saved


@contextlib.contextmanager
def import_of_traceback_interrupted():
    real = builtins.__import__

    def fake(name, *args, **kwargs):
        if name == "traceback":
            raise KeyboardInterrupt
        return real(name, *args, **kwargs)

    builtins.__import__ = fake
    saved = sys.modules.pop("traceback")
    try:
        yield
    finally:
        builtins.__import__ = real
        sys.modules["traceback"] = saved


WHERE = {"formatter raises": formatter_raising_interrupt, "real SIGINT in the formatter": signal_in_formatter,
         "import interrupted": import_of_traceback_interrupted}


@contextlib.contextmanager
def unraisable_reports():
    """What reaches the unraisable hook (set inside the test: pytest swaps its own in)."""
    seen = []
    if not hasattr(sys, "unraisablehook"):  # before 3.8 each report is written to sys.stderr
        saved, sys.stderr = sys.stderr, io.StringIO()
        try:
            yield seen
        finally:
            text, sys.stderr = sys.stderr.getvalue(), saved
            for report in text.split("Exception ignored in")[1:]:
                last = [line for line in report.splitlines() if line and not line.startswith(" ")][-1]
                seen.append(getattr(builtins, last.split(":")[0], last))
        return
    saved = sys.unraisablehook
    sys.unraisablehook = lambda u: seen.append(u.exc_type)
    try:
        yield seen
    finally:
        sys.unraisablehook = saved


@pytest.mark.parametrize("where", sorted(WHERE))
@pytest.mark.parametrize("call", sorted(CALLS))
def test_an_interrupt_while_the_error_is_formatted_ends_the_call_as_itself(call, where):
    with unraisable_reports() as unraisable, WHERE[where]():
        with pytest.raises(KeyboardInterrupt):
            CALLS[call]()
    assert unraisable == []
    # Nothing waits behind: the next failure is the call's own.
    with pytest.raises(RuntimeError, match="Proxy error"):
        CALLS[call]()


def test_a_failing_formatter_gives_the_errors_type_and_message(monkeypatch):
    def broken(*args, **kwargs):
        raise LookupError("formatter broke")

    monkeypatch.setattr(traceback, "format_exception", broken)
    with unraisable_reports() as unraisable, pytest.raises(RuntimeError) as raised:
        CALLS["Scene.save"]()
    assert str(raised.value).endswith("write failed in Python: ValueError: bad write")
    assert unraisable == [LookupError]


class HandlerError(Exception):
    pass


@contextlib.contextmanager
def handler_raising_in_formatter():
    """A real signal delivered inside the formatter, whose handler raises an ordinary exception
    there. (SIGUSR2: the suites' children dump their stacks on SIGUSR1.)"""
    def handler(signum, frame):
        raise HandlerError("the handler's own")

    saved_handler = signal.signal(signal.SIGUSR2, handler)
    try:
        with signal_in_formatter(signal.SIGUSR2):
            yield
    finally:
        signal.signal(signal.SIGUSR2, saved_handler)


@pytest.mark.parametrize("call", sorted(CALLS))
def test_a_handlers_exception_while_the_error_is_formatted_ends_the_call_as_itself(call):
    # The handler's exception is the program's, not the formatter's failure: neither printed
    # nor dropped for the callback's error, it ends the call as itself.
    with unraisable_reports() as unraisable, handler_raising_in_formatter():
        with pytest.raises(HandlerError, match="the handler's own"):
            CALLS[call]()
    assert unraisable == []
    with pytest.raises(RuntimeError, match="Proxy error"):
        CALLS[call]()


class Tripping(io.RawIOBase):
    """Its write, native code alone, trips SIGINT and takes no bytes: the managed side fails the
    call, and no Python code runs (so no signal handler) before the failure is told."""

    def __init__(self, trips=True):
        trip = ctypes.pythonapi.PyErr_SetInterruptEx
        trip.argtypes, trip.restype = [ctypes.c_int, ctypes.py_object], ctypes.c_int
        self.write = functools.partial(trip, signal.SIGINT) if trips else lambda data: 0

    def writable(self):
        return True


@pytest.mark.skipif(not hasattr(ctypes.pythonapi, "PyErr_SetInterruptEx"),
                    reason="before 3.10 no native function trips SIGINT and returns a count")
def test_an_interrupt_pending_when_a_managed_failure_is_told_ends_the_call_as_itself():
    with pytest.raises(KeyboardInterrupt):
        _saved_scene().save(Tripping(), FileFormat.GLTF2)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.IOException\): the file object accepted no bytes"):
        _saved_scene().save(Tripping(trips=False), FileFormat.GLTF2)


# How many calls of one shape the interrupt may take to come out: the cheapest calls take turns
# looking for pending signals, so it comes out of one of the next few, not of a later signal.
TURNS = 64


def _points(count):
    mesh = polyra.entities.Mesh()
    mesh.control_points.extend([polyra.utilities.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(count)])
    return mesh


class Made:
    """What the calls below work on, made before the interrupt."""

    def __init__(self):
        self.node = Node("n")
        for i in range(TURNS):
            self.node.create_child_node("c%d" % i)
        self.spare = Node("s")
        self.children = self.node.child_nodes
        self.iterator = iter(self.children)
        self.mesh, self.other = _points(4), _points(4)
        self.points, self.others = self.mesh.control_points, self.other.control_points

    def state(self):
        """What a change would show: the children's names and the points' first coordinates."""
        return [c.name for c in self.children], [p.x for p in self.points]


# The calls of each shape that change something, with what they change: each looks for a
# pending signal before it is made, on its turn.
CHANGING = {
    "constructor": lambda made: Node("m"),
    "method": lambda made: made.node.create_child_node("d"),
    "property write": lambda made: setattr(made.children[0], "name", made.children[0].name + "w"),
    "list append": lambda made: made.children.append(made.spare),
    "list insert": lambda made: made.points.insert(0, polyra.utilities.Vector4(9.0, 0.0, 0.0, 1.0)),
    "list reverse": lambda made: made.children.reverse(),
    "list pop": lambda made: made.children.pop(),  # TURNS children: one for each turn
    "list item write": lambda made: made.points.__setitem__(0, polyra.utilities.Vector4(7.0, 0.0, 0.0, 1.0)),
    "extend from a managed list": lambda made: made.points.extend(made.others),
    "+= a managed list": lambda made: made.points.__iadd__(made.others),
    "extend from a Python list": lambda made: made.points.extend(list(made.others)),
    "slice assignment": lambda made: made.points.__setitem__(slice(0, 2), [made.others[0], made.others[1]]),
    "slice deletion": lambda made: made.points.__delitem__(slice(0, 1)),
    "list clear": lambda made: made.others.clear(),
}

# A managed call of each shape that returns to Python: those that change something, and the
# members and list operations that only read (a property read alone does not take a turn: the
# cheapest call there is, it changes nothing).
RETURNING = dict(CHANGING, **{
    "list length": lambda made: len(made.children),
    "list item": lambda made: made.children[0],
    "list count": lambda made: made.children.count(made.spare),
    "list equality": lambda made: made.points == made.others,
    "list iteration": lambda made: iter(made.children),
    "list iterator step": lambda made: next(made.iterator),
    "list slice": lambda made: made.points[0:2],
    "cast": lambda made: Node._cast_to(made.node),
    "type test": lambda made: Node._is_assignable(made.spare),
})


@pytest.mark.parametrize("call", sorted(RETURNING))
def test_an_interrupt_the_interpreter_holds_ends_the_next_managed_call(call):
    # A signal can land where the interpreter marks it pending without telling its loop (the
    # probe makes that state at once): its handler then waits for another signal, unless a call
    # looks for pending signals itself, as the managed calls do in turn when they return.
    made = Made()
    came_out = "before the call"
    gc.collect()
    gc.disable()  # a collection due would make the interpreter look at its signals
    try:
        try:
            signal_probe.unseen_interrupt()
            came_out = "from the call"
            for _ in range(TURNS):
                RETURNING[call](made)
            came_out = "not from the call"
            ctypes.pythonapi.PyErr_CheckSignals()  # what the interpreter still holds comes out here
        except KeyboardInterrupt:
            pass
    finally:
        gc.enable()
    del made  # its handles go now, not with the report of this case
    if came_out == "before the call":
        pytest.skip("this interpreter tells its loop of a signal set pending on another thread at once")
    assert came_out == "from the call"


@pytest.mark.parametrize("call", sorted(CHANGING))
def test_a_held_interrupt_ends_a_call_before_it_changes_anything(call):
    # The look for a signal comes before the call is made: the call it ends has changed nothing
    # (an extend from another managed list has not added its items). What the calls before it
    # made is what the same calls make once more without the interrupt.
    made = Made()
    gc.collect()
    gc.disable()
    done = None
    try:
        try:
            signal_probe.unseen_interrupt()
            done = 0
            for _ in range(TURNS):
                CHANGING[call](made)
                done += 1
            ctypes.pythonapi.PyErr_CheckSignals()
        except KeyboardInterrupt:
            pass
    finally:
        gc.enable()
    if done is None:
        pytest.skip("this interpreter tells its loop of a signal set pending on another thread at once")
    assert done < TURNS
    again = Made()
    for _ in range(done):
        CHANGING[call](again)
    assert made.state() == again.state()
    del made, again
