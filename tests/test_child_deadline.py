"""A child of the suites that passes its deadline is asked for its stacks, killed, and the wait
fails with the dump of every thread and what the child wrote (isolated.Child)."""
import sys
import time

import pytest

import isolated

# Each thread says it is inside its waiting function before the parent goes on, so that both
# stacks hold it whenever the dump is taken.
HANGING = r"""
import threading

inside = threading.Event()


def helper_waits():
    inside.set()
    threading.Event().wait()


def main_waits():
    inside.wait()
    print("started", flush=True)
    threading.Event().wait()


threading.Thread(target=helper_waits, name="helper", daemon=True).start()
main_waits()
"""


@pytest.mark.parametrize("wait", ["communicate", "readline", "wait"])
def test_a_child_past_its_deadline_fails_with_every_threads_stack(wait):
    child = isolated.Child([sys.executable, "-c", HANGING], env=isolated.clean_environment(),
                           stdout=isolated.subprocess.PIPE, stderr=isolated.subprocess.PIPE)
    try:
        # Once it printed, its dump is registered (at its start): the deadline may pass now.
        assert child.readline() == "started\n"
        child.deadline = time.monotonic()
        with pytest.raises(isolated.ChildHung) as hung:
            getattr(child, wait)()
    finally:
        child.kill()
    text = str(hung.value)
    assert child.returncode is not None
    stacks = text.split("---- its stacks ----\n", 1)[1].split("---- its stdout ----", 1)[0]
    assert "in main_waits" in stacks and "in helper_waits" in stacks, text
    assert "started" not in stacks


def test_a_child_that_ends_in_time_gives_its_output_and_code():
    done = isolated.run_python("import sys; print(sys.argv[1]); sys.stderr.write('e'); sys.exit(3)", "x")
    assert (done.returncode, done.stdout, done.stderr) == (3, "x\n", "e")
