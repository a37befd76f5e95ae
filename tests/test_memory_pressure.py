"""Running out of memory is an error, never the end of the process. Each main operation runs in a
child process of its own (memory_pressure_child.py) with the address space limited at a range of
margins above what the child holds (or, for the operations that meet the limit with nothing left,
with all of it used up but a range of amounts): every run ends, with the operation done, with
MemoryError or with the managed OutOfMemoryException, and with the data as before the operation
or as after it."""
import concurrent.futures
import json
import os
import subprocess
import sys

import pytest

from isolated import HERE, clean_environment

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
