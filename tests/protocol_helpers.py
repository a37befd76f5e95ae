"""What the case files share: the stand-in's test controls as context managers (the call log,
managed exceptions thrown on demand), the entries a call reached, a Python view that reads its target, the ledger check a
case file ends with, values whose finalizer runs inside the managed call that drops them, the
stand-in's managed library with its test entries, the 3D module as a library (LIB), and the small
helpers the case files share (xyz, name_of, the wrapper marks)."""
import contextlib
import ctypes
import functools
import gc
import os
import tempfile

import pytest

from conftest import BUILD_DIR, collector_held
from standin_controls import controls


@functools.lru_cache(maxsize=None)
def standin_assembly():
    """The stand-in's managed library, loaded once per process, with its test entry that makes a
    render object of a kind (`velmor_standin_render_object(kind, width, height)`) typed; a case
    file types the other test entries it calls."""
    assembly = ctypes.PyDLL(str(BUILD_DIR / "assemblies" / "santel" / "Haldex.Velmor.Polyra.so"))
    assembly.velmor_standin_render_object.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32]
    assembly.velmor_standin_render_object.restype = ctypes.c_void_p
    return assembly


@contextlib.contextmanager
def call_log(fixtures=True, typed=False, within=None):
    """Collects the stand-in entry calls made inside the block as (member, summary) pairs, with
    `typed` as (managed type, member, summary); `fixtures=False` leaves out the entries of the
    fixture types, and `within` (a text) keeps only the entries of the managed types whose names
    hold it (the calls a member makes of other types' entries are left out)."""
    fd, path = tempfile.mkstemp(prefix="velmor-calls-")
    os.close(fd)
    calls = []
    try:
        # The releases of what the collector frees enter the log too: none runs inside.
        with collector_held(), controls(CALL_LOG=path):
            yield calls
    finally:
        with open(path) as log:
            for line in log:
                parts = line.rstrip("\n").split(" ", 3)
                if len(parts) < 3 or parts[0] != "call" or (not fixtures and ".Fixtures." in parts[2]):
                    continue
                owner, member = parts[2].rsplit(".", 1)
                if within is not None and within not in owner:
                    continue
                summary = parts[3] if len(parts) > 3 else ""
                calls.append((owner, member, summary) if typed else (member, summary))
        os.unlink(path)


RELEASES = ("FreeInstance", "FreeStruct")
# The attributes that mark a wrapper object, and the error of a built-in that takes no argument.
MARKS = ["_velmor_clr_host", "_vlmsc2p_handle"]
NO_ARGS = "function takes at most 0 arguments (1 given)"


def __getattr__(name):
    # The 3D module as a library (LIB), for its exported functions: loaded on first use, by the
    # case files that import the module anyway.
    if name == "LIB":
        import velmor.polyra
        return _library(velmor.polyra.__file__)
    raise AttributeError("module %r has no attribute %r" % (__name__, name))


@functools.lru_cache(maxsize=None)
def _library(path):
    return ctypes.PyDLL(path)


def entries(calls, prefix=""):
    """The entries of a call log (those whose names start with `prefix`), without the releases of
    whatever the collector happened to free."""
    return [member for member, _ in calls if member.startswith(prefix) and member not in RELEASES]


def entry_calls(calls, prefix=""):
    """The (entry, summary) pairs of a call log, as `entries` chooses them."""
    return [(member, summary) for member, summary in calls if member.startswith(prefix) and member not in RELEASES]


def xyz(v):
    return (v.x, v.y, v.z)


def name_of(cls):
    return "%s.%s" % (cls.__module__, cls.__qualname__)


def entries_during(fn, within=None):
    """The stand-in entries fn() called (of the managed types whose names hold `within`, if given),
    as (member, summary) pairs, and fn's outcome: its result or the exception it raised. No
    collection runs meanwhile (see call_log), so the garbage of earlier calls is never freed
    inside the log."""
    with call_log(within=within) as calls:
        try:
            outcome = fn()
        except Exception as error:  # noqa: BLE001 - the outcome is compared
            outcome = error
    return calls, outcome


def called(fn):
    """The entries the stand-in saw during fn() (releases left out), and fn's result or exception."""
    calls, outcome = entries_during(fn)
    return entries(calls), outcome


@contextlib.contextmanager
def throwing(*members):
    """Makes the named stand-in entries throw a managed exception inside the block."""
    with controls(THROW=",".join(members)):
        yield


class ReversedView:
    """A Python sequence that reads its target from the end, on every access."""

    def __init__(self, target):
        self.target = target

    def __len__(self):
        return len(self.target)

    def __getitem__(self, i):
        if i >= len(self.target):
            raise IndexError(i)
        return self.target[len(self.target) - 1 - i]


@pytest.fixture(scope="module", autouse=True)
def ledger_back_at_its_start():
    """After the last case of a case file that imports this, every handle its cases took is
    released."""
    import velmor_probe as ledger_probe
    gc.collect()
    start = ledger_probe.ledger()
    yield
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == start["live"], (start, end)
    assert end["double_frees"] == 0 and end["stale_uses"] == 0, end


class Finalizer:
    """Runs `action` when its last reference goes: when a managed object holds that reference,
    inside the managed call that drops it."""

    def __init__(self, action):
        self.action = action

    def __del__(self):
        self.action()


def check_a_dropped_item_finds_the_list_changed(wrapper, at, operation, left):
    """`wrapper[at]` becomes a value whose finalizer records the list and extends it (the managed
    list holds its only reference); `operation` drops it. The finalizer must find the list as
    `left`, the change complete, and the list ends as `left` and the extension."""
    seen = []

    def extend():
        seen.append(wrapper[:])
        wrapper.extend(range(8))

    wrapper[at] = [Finalizer(extend)]
    operation(wrapper)
    assert seen == [left]
    assert wrapper[:] == left + list(range(8))
