"""The failing allocator (tests/failing_alloc/): a preloaded malloc that fails the n-th request
after it is armed, once (`ONCE`) or from then on (`FROM`), as a process out of memory meets it.

With VELMOR_FAILING_FSYNC=folders in the child's environment it also fails every fsync of a
folder (EIO).

In the parent: `preloaded(env)` adds it to a child's environment (`available()` says whether this
build has it; the sanitizer's allocator takes malloc's place, so it is never preloaded there).
In the child: `arm`, `disarm`, `failing(n, mode)` around the code under test, and `sweep(body,
mode)`, which runs `body` with the 1st, 2nd, ... request failing until a run meets no failure."""
import contextlib
import ctypes
import os
from pathlib import Path

ONCE, FROM = 0, 1
MODES = {"once": ONCE, "from": FROM}
NAME = "libvelmor_failing_alloc.so"


def library_path(build_dir):
    return Path(build_dir) / "testsite" / NAME


def available(build_dir):
    return library_path(build_dir).exists() and "libasan" not in os.environ.get("LD_PRELOAD", "")


def preloaded(env, build_dir, arm_at=None, mode="once", report_fd=None):
    """`env` with the allocator preloaded (armed from the child's start at `arm_at` if given;
    with `report_fd`, the child writes "<requests seen> <refused>" there at its very end)."""
    env = dict(env)
    if report_fd is not None:
        env["VELMOR_FAILING_ALLOC_REPORT"] = str(report_fd)
    env["LD_PRELOAD"] = " ".join(p for p in (str(library_path(build_dir)), env.get("LD_PRELOAD", "")) if p)
    if arm_at is not None:
        env["VELMOR_FAILING_ALLOC"] = "%d%s" % (arm_at, ":from" if mode == "from" else "")
    return env


_lib = None


def _library():
    global _lib
    if _lib is None:
        lib = ctypes.CDLL(None)  # preloaded: its symbols are the process's own
        if not hasattr(lib, "velmor_failing_alloc_arm"):
            raise RuntimeError("the failing allocator is not preloaded")
        lib.velmor_failing_alloc_arm.argtypes = (ctypes.c_long, ctypes.c_int)
        lib.velmor_failing_alloc_arm.restype = None
        lib.velmor_failing_alloc_arm_thread.argtypes = (ctypes.c_long, ctypes.c_int, ctypes.c_ulong)
        lib.velmor_failing_alloc_arm_thread.restype = None
        for name in ("disarm", "seen", "failed"):
            getattr(lib, "velmor_failing_alloc_" + name).restype = ctypes.c_long
        _lib = lib
    return _lib


def arm(n, mode=ONCE):
    _library().velmor_failing_alloc_arm(n, mode)


def arm_thread(n, mode, ident):
    """Arms it for the requests of one thread only (`ident`, as threading.get_ident gives it)."""
    _library().velmor_failing_alloc_arm_thread(n, mode, ident)


def disarm():
    """Disarms; the number of requests refused since the arming."""
    return _library().velmor_failing_alloc_disarm()


def seen():
    return _library().velmor_failing_alloc_seen()


@contextlib.contextmanager
def failing(n, mode=ONCE):
    """Runs the block with the n-th request from its start failing; yields a list that holds,
    after the block, the number of requests refused in it."""
    refused = []
    lib = _library()
    lib.velmor_failing_alloc_arm(n, mode)
    try:
        yield refused
    finally:
        refused.append(lib.velmor_failing_alloc_disarm())


def sweep(body, mode=ONCE, limit=100000):
    """Runs `body()` with the n-th request failing for n = 1, 2, ... until a run refuses none
    (the body made fewer than n requests). Yields (n, outcome): "done" or the exception raised."""
    for n in range(1, limit + 1):
        outcome = "done"
        with failing(n, mode) as refused:
            try:
                body()
            except BaseException as error:  # noqa: B902 (the caller judges it)
                outcome = error
        yield n, outcome
        if refused[0] == 0:
            return
    raise AssertionError("the body still met a refused request after %d runs" % limit)
