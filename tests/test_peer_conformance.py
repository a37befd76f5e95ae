"""The interpreter's own tests for `list` and the in-memory bytes stream, against our list-like and
stream types (tests/peer_conformance.py holds the runs and the table of expected differences).

They run on the primary interpreter, where the interpreter's test package must be installed (a
missing one fails); elsewhere they are skipped. Each half runs in a fresh interpreter, since the
host binds once per process."""
import json
import os
import sys

import pytest

from conftest import BUILD_DIR
from isolated import run_file

HERE = os.path.dirname(os.path.abspath(__file__))


def primary_interpreter():
    manifest = BUILD_DIR / "interpreters.txt"
    if not manifest.exists():
        return None
    first = manifest.read_text().splitlines()[0].split("\t")
    return os.path.realpath(first[2])


ON_PRIMARY = primary_interpreter() == os.path.realpath(sys.executable)
SUMMARY_LINES = []  # printed at the end of the session (conftest.py)


def peer_report(which):
    done = run_file(os.path.join(HERE, "peer_conformance.py"), which)
    lines = [line for line in done.stdout.splitlines() if line.startswith("PEER ")]
    assert done.returncode == 0 and lines, done.stdout[-6000:] + done.stderr[-6000:]
    return json.loads(lines[-1][len("PEER "):])


@pytest.fixture(scope="module")
def peer_tests_present():
    try:
        from test import list_tests, seq_tests, test_memoryio  # noqa: F401
    except ImportError as error:
        if ON_PRIMARY:
            pytest.fail("the interpreter's test package is missing (Debian: libpython3.11-testsuite): %s" % error)
        pytest.skip("the interpreter's test package is not installed here")
    if not ON_PRIMARY:
        pytest.skip("run on the primary interpreter only")


@pytest.mark.parametrize("which", ["lists", "arrays-streams"])
def test_interpreter_own_tests_pass_but_for_the_listed_differences(which, peer_tests_present):
    report = peer_report(which)
    summary = "peer tests (%s): %d run, %d passed, %d expected differences, %d unexpected failures" % (
        which, report["run"], report["passed"], len(report["expected"]), len(report["unexpected"]))
    SUMMARY_LINES.append(summary)
    assert not report["skipped"], report["skipped"]
    assert report["run"] == report["passed"] + len(report["expected"]) + len(report["unexpected"])
    assert report["passed"] > 0 and report["expected"]
    assert not report["unexpected"], summary + "\n" + "\n".join(report["unexpected"])

