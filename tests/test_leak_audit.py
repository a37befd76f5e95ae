"""The leak audit (tests/leak_audit.py) in a child interpreter: every member the fuzz makers reach,
called in a loop, leaves no handle live, and rounds after the first grow neither the
interpreter's memory blocks nor the process size. CI runs a small budget; a large one on demand:

    VELMOR_LEAK_CALLS=1500 VELMOR_LEAK_ROUNDS=4 ./run test -k test_leak_audit
"""
import json
import os

from isolated import CHILD_TIMEOUT, HERE, run_file


def test_members_called_in_loops_leave_nothing_behind():
    calls = os.environ.get("VELMOR_LEAK_CALLS", "20")
    # A large budget takes longer, in proportion (a few minutes at 1500 calls a member).
    done = run_file(HERE / "leak_audit.py", timeout=CHILD_TIMEOUT + 10 * int(calls), VELMOR_LEAK_CALLS=calls,
                    VELMOR_LEAK_ROUNDS=os.environ.get("VELMOR_LEAK_ROUNDS", "3"))
    lines = [line for line in done.stdout.splitlines() if line.startswith("LEAKS ")]
    assert done.returncode == 0 and lines, done.stdout[-4000:] + done.stderr[-4000:]
    summary = json.loads(lines[-1][len("LEAKS "):])
    print("leak audit: %(types)d types, %(members)d member loops, %(calls)d calls; rounds %(rounds)s; "
          "slowest loops %(slowest)s" % summary)
    assert summary["findings"] == []
    assert summary["growth"] == []
    assert summary["live_at_end"] == summary["live_at_start"]
    # The makers reach most described types; a drop here means the audit stopped reaching them.
    assert summary["types"] >= 50
