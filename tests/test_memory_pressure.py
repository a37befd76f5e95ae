"""Running out of memory is an error, never the end of the process. Each main operation runs in a
child process of its own (memory_pressure_child.py) with the address space limited at a range of
margins above what the child holds (or, for the operations that meet the limit with nothing left,
with all of it used up but a range of amounts): every run ends, with the operation done, with
MemoryError or with the managed OutOfMemoryException, and with the data as before the operation
or as after it."""
import concurrent.futures
import json
import os
import re
import subprocess
import sys

import pytest

import failing_alloc
from conftest import BUILD_DIR
from isolated import HERE, clean_environment, run_child

UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")
pytestmark = pytest.mark.skipif(
    UNDER_SANITIZER, reason="the sanitizer's shadow memory takes far more address space than any limit leaves "
    "(it cannot start under one); the normal build runs these")

# A child that runs longer than this is hung: a healthy run takes about a second.
CHILD_TIMEOUT = 300
MIB, KIB = 1 << 20, 1 << 10

# The margins of the operations that run into the limit themselves: from none at all to more
# than the operation needs.
GROWING = [0, 256 * KIB, 512 * KIB, 1 * MIB, 2 * MIB, 3 * MIB, 4 * MIB, 6 * MIB, 8 * MIB, 12 * MIB, 16 * MIB,
           24 * MIB, 32 * MIB, 48 * MIB, 64 * MIB, 96 * MIB]
# What is given back after memory is used up, for the operations that meet it used up.
GIVEN_BACK = [0, 4 * KIB, 8 * KIB, 16 * KIB, 32 * KIB, 64 * KIB, 128 * KIB, 256 * KIB, 1 * MIB]

FAILED = {"MemoryError", "OutOfMemoryException"}
# Each operation, its margins, and how a run may end besides being done or failing for memory.
OPERATIONS = {
    "value-list fill": (GROWING, set()),
    "string-list fill": (GROWING, set()),
    "child-list extend": (GROWING, set()),
    "save": (GROWING, set()),
    "open": (GROWING, set()),
    "texture encode": (GROWING, set()),
    "render": (GROWING, set()),
    "Draco decode": (GROWING, set()),
    "PLY encode": (GROWING, set()),
    # The error the call raises with memory enough to make it.
    "first error": (GIVEN_BACK, {"ArgumentOutOfRangeException"}),
    "first error of a thread": (GIVEN_BACK, {"ArgumentOutOfRangeException"}),
    "free a deep chain": (GIVEN_BACK, set()),
}


def run_once(operation, margin, folder):
    """The outcome of one run, or the reason it is none (the child's end and what it wrote)."""
    os.makedirs(folder)
    # Where memory is used up, Python's own allocator goes straight to malloc, so that nothing
    # is left for any request of the library's.
    env = clean_environment(PYTHONMALLOC="malloc" if OPERATIONS[operation][0] is GIVEN_BACK else None)
    try:
        done = subprocess.run([sys.executable, str(HERE / "memory_pressure_child.py"), operation, str(margin), folder],
                              env=env, cwd=str(HERE), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              universal_newlines=True, timeout=CHILD_TIMEOUT)
    except subprocess.TimeoutExpired:  # the child is killed
        return "no end within %d s" % CHILD_TIMEOUT
    if done.returncode != 0 or done.stderr:
        return "ended with %d: %s%s" % (done.returncode, done.stdout[-2000:], done.stderr[-2000:])
    return json.loads(done.stdout)


@pytest.mark.parametrize("operation", sorted(OPERATIONS))
def test_running_out_of_memory_is_an_error(operation, tmp_path):
    margins, others = OPERATIONS[operation]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {m: pool.submit(run_once, operation, m, str(tmp_path / str(m))) for m in margins}
        outcomes = {m: run.result() for m, run in runs.items()}
    ends = FAILED | others | {"done"}
    wrong = {m: o for m, o in outcomes.items()
             if not isinstance(o, dict) or o["ended"] not in ends or o["data"] not in ("before", "after")
             or (o["ended"] == "done" and o["data"] != "after")}
    assert wrong == {}
    if margins is GROWING:  # the range reaches from too little for the operation to enough
        assert (outcomes[margins[0]]["ended"] in FAILED, outcomes[margins[-1]]["ended"]) == (True, "done"), outcomes


# ---- The failing allocator: every request of an operation refused in turn ----
# Each operation runs with its 1st, 2nd, ... allocation failing, once or from then on
# (failing_alloc_child.py; a range of more than a few hundred requests is stepped through with a
# stride, its ends always included). The sanitizer's allocator takes malloc's place, so these run
# on the normal build only; under the sanitizer the address-space sweep above is skipped as well,
# and its pass covers these paths' memory errors with the allocator working.

def _primary_interpreter():
    """The executable of the build's primary interpreter (the first line of interpreters.txt)."""
    manifest = BUILD_DIR / "interpreters.txt"
    rows = manifest.read_text().splitlines() if manifest.exists() else []
    return rows[0].split("\t")[2] if rows else None


# The other interpreters do not outlive every refused request of their own: with Python's objects
# on malloc, 3.12.1 and 3.13.0 crash in their own evaluation loop after a refused request (a
# function made from a frame the failure left broken), and before 3.11 every frame is a request.
requires_failing_alloc = pytest.mark.skipif(
    not failing_alloc.available(BUILD_DIR) or os.path.realpath(sys.executable) != os.path.realpath(
        _primary_interpreter() or sys.executable),
    reason="the failing allocator is preloaded on the normal build of the primary interpreter alone")

# Operations made of steps inside a running process: one child sweeps each in both modes.
SWEPT = ["value-list extend", "value-list fill and undo", "value-list slice", "value-list delete",
         "polygon-list extend", "polygon-list slice", "string-list fill and undo", "string-list slice",
         "string-list sort", "child-list fill and undo", "child-list slice", "scene save", "texture encode",
         "PLY encode", "Draco decode", "BytesAsStream readlines", "BytesAsStream next line", "render"]
MODES = ["once", "from"]
# What no run may write: the end of the process by the C++ runtime, glibc or the interpreter.
FATAL = re.compile(r"terminate called|cannot allocate memory for thread-local data|Fatal Python error|"
                   r"Segmentation fault|Aborted")
# The runs a one-run operation makes at most; a longer range is stepped through with a stride.
MOST_CHILDREN = 300


def failing_child(operation, mode, at=None, malloc=True, **controls):
    if operation.startswith("import"):
        controls["VELMOR_FAILING_ALLOC_SPARE_LOADER"] = 1
    env = failing_alloc.preloaded(clean_environment(PYTHONMALLOC="malloc" if malloc else None, **controls), BUILD_DIR)
    args = [sys.executable, str(HERE / "failing_alloc_child.py"), operation, mode] + ([] if at is None else [str(at)])
    return run_child(args, env=env, cwd=str(HERE))


def child_end(done):
    """None for a child that ended well, else how it ended."""
    if done.returncode != 0 or FATAL.search(done.stderr):
        runs = [line for line in done.stdout.splitlines() if line.startswith("at ")]
        return "ended with %d %s: %s" % (done.returncode, runs[-1:] or "", done.stderr[-3000:])
    return None


def reported(done, tag):
    lines = [line for line in done.stdout.splitlines() if line.startswith(tag + " ")]
    return json.loads(lines[-1][len(tag) + 1:]) if lines else None


@pytest.fixture(scope="module")
def sweeps():
    """Every swept operation in both modes, four children at a time."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {(o, m): pool.submit(failing_child, o, m) for o in SWEPT for m in MODES}
        return {key: run.result() for key, run in runs.items()}


@requires_failing_alloc
@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("operation", SWEPT)
def test_every_refused_request_of_an_operation_is_an_error(sweeps, operation, mode):
    done = sweeps[operation, mode]
    assert child_end(done) is None
    report = reported(done, "WRONG")
    assert report is not None, done.stdout[-2000:]
    assert report["requests"] > 0 and report["wrong"] == {}


# The operations that are a process's start or end, one child per refused request: each one's
# outcomes besides done and failing for memory, and whether Python's own objects meet the
# allocator too. An import spares the dynamic loader's own requests (loading a library, making a
# thread's block of one, which ends the process when it fails: the C library's, not ours); the
# interpreter's import machinery fails its own ways.
IMPORT_ENDS = {"ImportError", "RuntimeError: can't allocate lock", "OSError: [Errno 12] Cannot allocate memory"}
ONE_RUN = {
    "import polyra": (IMPORT_ENDS, False),
    "import tivorn": (IMPORT_ENDS, False),
    # A kind whose first binding had no memory is left unbound, its error naming the runtime's
    # status for out of memory (E_OUTOFMEMORY), or "out of memory" where there was no memory for
    # the message; the other kinds go on working.
    "first bind": ({"unbound for want of memory"}, True),
    # The call's own error, with memory enough to make it. The interpreter's own objects are
    # left out: their failures are the interpreter's.
    "thread first call": ({"ArgumentOutOfRangeException"}, False),
    "exit": (set(), True),
}


def one_run_points(operation, mode):
    """The refused requests swept: all of the range, or a stride through it, its ends included."""
    counting = failing_child(operation, mode, at=1 << 60, malloc=ONE_RUN[operation][1],
                             VELMOR_FAILING_ALLOC_REPORT=1 if operation == "exit" else None)
    assert child_end(counting) is None
    if operation == "exit":
        requests = int(counting.stdout.splitlines()[-1].split()[0])
    else:
        requests = reported(counting, "ENDED")["requests"]
    stride = max(1, requests // MOST_CHILDREN)
    return sorted(set(range(1, requests + 1, stride)) | {requests, requests + 1})


def one_run_wrong(operation, mode, at):
    """None for a run that ended well, else how it ended."""
    others, malloc = ONE_RUN[operation]
    done = failing_child(operation, mode, at=at, malloc=malloc)
    end = child_end(done)
    if end is not None:
        return end
    outcome = reported(done, "ENDED")
    if operation == "exit":
        return None if outcome == {"first": "exit"} else outcome
    ends = FAILED | {"done", "MemoryError in a Python callback"} | others

    def judged(ended):
        if ended.startswith("ImportError"):
            return "ImportError"
        if ended == "TypeError: out of memory" or (ended.startswith("TypeError: While initializing the host")
                                                   and ended.endswith("(error=-2147024882)")):
            return "unbound for want of memory"
        return next((end for end in others if ended.startswith(end)), ended)

    good = judged(outcome["first"]) in ends and outcome["works"] and \
        judged(outcome.get("second", "done")) in {"done"} | others - {"ArgumentOutOfRangeException"}
    return None if good else outcome


@requires_failing_alloc
@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("operation", sorted(ONE_RUN))
def test_every_refused_request_of_a_start_or_an_end_is_an_error(operation, mode):
    points = one_run_points(operation, mode)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = {n: pool.submit(one_run_wrong, operation, mode, n) for n in points}
        wrong = {n: run.result() for n, run in runs.items()}
    assert {n: w for n, w in wrong.items() if w is not None} == {}
