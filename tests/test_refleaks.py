"""The reference-leak pass itself (refleaks.py), on a small file of its own on the debug
interpreter: a leak is found, what a test makes and drops is not one, and a test that cannot be
repeated keeps its own outcome."""
import os
import pathlib
import subprocess

import pytest

from isolated import run_child

DEBUG_PYTHON = "/usr/bin/python3.11-dbg"
HERE = pathlib.Path(__file__).resolve().parent

CASES = '''
import pytest

KEPT = []
CALLS = {"repeated": 0, "once": 0}


def test_flat():
    assert sum(range(10)) == 45


def test_makes_and_drops_cycles():
    for _ in range(100):
        a = []
        a.append(a)


def test_keeps_an_object_each_call():
    KEPT.append(object())


def test_keeps_a_cycle_each_call():
    a = []
    a.append(a)
    KEPT.append(a)


def test_fails_when_repeated():
    CALLS["repeated"] += 1
    assert CALLS["repeated"] == 1, "called again"


@pytest.mark.runs_once
def test_called_once():
    CALLS["once"] += 1
    assert CALLS["once"] == 1


def test_fails_on_its_own():
    assert False, "its own failure"
'''


@pytest.mark.skipif(not os.path.exists(DEBUG_PYTHON), reason="needs Debian's debug interpreter")
def test_the_pass_finds_growing_counts_and_nothing_else(tmp_path):
    (tmp_path / "cases_refleak_probe.py").write_text(CASES)
    (tmp_path / "pytest.ini").write_text("[pytest]\nmarkers =\n    runs_once: called once\n")
    # Only what the pass needs: none of the suite's own settings (a sanitizer's preload, another
    # allocator) reaches the debug interpreter.
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONPATH": str(HERE),
           "PYTHONDONTWRITEBYTECODE": "1"}
    done = run_child([DEBUG_PYTHON, "-m", "pytest", "-q", "-p", "no:cacheprovider", "-p", "refleaks", "-rf",
                      "cases_refleak_probe.py"], cwd=str(tmp_path), env=env, stderr=subprocess.STDOUT)
    out = done.stdout
    assert "4 tests measured, 2 leak, 1 not repeatable" in out, out
    # The two that keep nothing are flat: the pass's own book-keeping adds nothing to the counts.
    assert "references +0..+2 (2 of 4 tests not flat)" in out, out
    failed = sorted(line.split()[1].split("::")[1] for line in out.splitlines() if line.startswith("FAILED "))
    assert failed == ["test_fails_on_its_own", "test_keeps_a_cycle_each_call", "test_keeps_an_object_each_call"], out
    assert "its own failure" in out and "counts grew in every repetition: references [1, 1, 1]" in out, out
    assert "not repeatable: cases_refleak_probe.py::test_fails_when_repeated: AssertionError: called again" in out, out
    assert "3 failed, 4 passed" in out, out
