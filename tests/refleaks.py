"""A reference-leak pass over the suites: each test function is called again and again in the same
process, and the interpreter's total reference count and its count of allocated memory blocks
are read after each call. A test whose counts grow in every measured repetition leaks.

Needs an interpreter built with reference debugging (sys.gettotalrefcount: Debian's
python3.11-dbg); `./run refleaks` builds the modules for it and runs the case files with this
plugin (`-p refleaks`, which the child interpreters of the case files inherit through
PYTEST_ADDOPTS). VELMOR_REFLEAK_RUNS="warmups:runs" sets the repetitions (default 3:3; the
test's own call is the first warm-up).

A test that cannot run twice in a process (it watches the first use of something) carries the
`runs_once` mark and is called once. The first call is the test's own outcome; a test that fails
only when repeated is not measured, and the summary names it.
"""
import gc
import json
import linecache
import os
import re
import struct
import sys

import pytest

WARMUPS, RUNS = (int(n) for n in os.environ.get("VELMOR_REFLEAK_RUNS", "3:3").split(":"))
_LEAKS, _UNREPEATABLE, _MEASURED = [], [], []
# (reference deltas, block deltas) of each measured test, in the order of _MEASURED.
_DELTAS = []
# The file the child interpreters of the case files add their findings to.
SUMMARY_VARIABLE = "VELMOR_REFLEAK_SUMMARY"


class Leak(Exception):
    pass


def _counts():
    # The interpreter's own caches, cleared as CPython's test runner clears them between runs:
    # what they keep is not a leak.
    sys._clear_type_cache()
    re.purge()
    struct._clearcache()
    linecache.clearcache()
    gc.collect()
    return sys.gettotalrefcount(), sys.getallocatedblocks()


def pytest_configure(config):
    if not hasattr(sys, "gettotalrefcount"):
        raise pytest.UsageError("the reference-leak pass needs a debug interpreter (python3.11-dbg)")
    if WARMUPS < 1 or RUNS < 1:
        # The test's own call is the first warm-up.
        raise pytest.UsageError("VELMOR_REFLEAK_RUNS needs at least one warm-up and one measured call")


# Filled before any reading: a value entered into the pool during the readings would add its
# references to the next delta.
_POOL = {n: n for n in range(-1000, 1001)}


def _pooled(n):
    """The same int object for the same value: storing a delta must not itself change the counts."""
    return _POOL.setdefault(n, n)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_call(item):
    if isinstance(item, pytest.Function) and item.get_closest_marker("runs_once") is None:
        item.runtest = _measured(item, item.runtest)
    yield


def _measured(item, runtest):
    """Runs the test WARMUPS + RUNS times now; gives what the test's own call then does: raise
    what the first call raised, raise Leak, or nothing."""
    # Filled in place, so that keeping the figures allocates nothing between two readings.
    refs, blocks = [0] * RUNS, [0] * RUNS
    try:
        runtest()
    except BaseException as e:  # noqa: B902 (the test's own outcome, reported as it is)
        first = e

        def fail():
            raise first
        return fail
    # What is alive after the first call (the interpreter, pytest, the modules, the test's
    # fixtures) is frozen, so that each reading's collection walks only what the repetitions
    # made: a full collection of everything costs more than most tests.
    gc.collect()
    gc.freeze()
    try:
        refs_before, blocks_before = _counts()
        for i in range(2, WARMUPS + RUNS + 1):
            runtest()
            refs_after, blocks_after = _counts()
            if i > WARMUPS:
                refs[i - WARMUPS - 1] = _pooled(refs_after - refs_before)
                blocks[i - WARMUPS - 1] = _pooled(blocks_after - blocks_before)
            refs_before, blocks_before = refs_after, blocks_after
    except KeyboardInterrupt:
        raise
    except BaseException as e:  # noqa: B902 (a repetition's failure is not the test's)
        if not isinstance(e, pytest.skip.Exception):
            text = str(e).splitlines()[0] if str(e) else ""
            _UNREPEATABLE.append("%s: %s: %s" % (item.nodeid, type(e).__name__, text[:200]))
        return lambda: None
    finally:
        gc.unfreeze()
    _MEASURED.append(item.nodeid)
    _DELTAS.append((refs, blocks))
    # CPython's own rule: a count that grows in every measured run is a leak.
    if all(d >= 1 for d in refs) or all(d >= 1 for d in blocks):
        _LEAKS.append("%s: references %s, blocks %s" % (item.nodeid, refs, blocks))

        def leak():
            raise Leak("counts grew in every repetition: references %s, memory blocks %s" % (refs, blocks))
        return leak
    return lambda: None


def pytest_sessionfinish(session):
    # A case file's child interpreter adds its findings to the file the suite's process reads.
    path = os.environ.get(SUMMARY_VARIABLE)
    if path and _child():
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"measured": _MEASURED, "deltas": _DELTAS, "leaks": _LEAKS,
                                "unrepeatable": _UNREPEATABLE}) + "\n")


def _child():
    import isolated
    return isolated.in_child()


def pytest_terminal_summary(terminalreporter):
    write = terminalreporter.write_line
    path = os.environ.get(SUMMARY_VARIABLE)
    if path and not _child() and os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                found = json.loads(line)
                _MEASURED.extend(found["measured"])
                _DELTAS.extend(found["deltas"])
                _LEAKS.extend(found["leaks"])
                _UNREPEATABLE.extend(found["unrepeatable"])
    write("reference-leak pass (%d warm-up and %d measured calls each): %d tests measured, %d leak, "
          "%d not repeatable" % (WARMUPS, RUNS, len(_MEASURED), len(_LEAKS), len(_UNREPEATABLE)))
    if _DELTAS:
        write("  measured deltas: " + _spread(0) + "; " + _spread(1))
    for line in _LEAKS:
        write("  leak: " + line)
    for line in _UNREPEATABLE:
        write("  not repeatable: " + line)


def _spread(which):
    """The range of one count's measured deltas over every measured test, and how many tests
    saw it move at all."""
    seen = [d for deltas in _DELTAS for d in deltas[which]]
    moved = sum(1 for deltas in _DELTAS if any(deltas[which]))
    return "%s %+d..%+d (%d of %d tests not flat)" % (("references", "memory blocks")[which], min(seen), max(seen),
                                                       moved, len(_DELTAS))
