"""Shared fixtures of the Python suites: the built tree is on PYTHONPATH (set by ./run)."""
import contextlib
import gc
import os
import pathlib
import sys

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))


# The collector control (VELMOR_TEST_GC_THRESHOLD, off unless set) applies on import.
import gc_control.sitecustomize  # noqa: E402,F401


@contextlib.contextmanager
def collector_held():
    """Frees the garbage there is, then keeps the collector from running inside the block (its
    earlier state is back after it). What a block counts (calls, handles, references) is then
    what the block did: an automatic collection never frees, half-way, the objects an earlier
    test left in a cycle. An explicit gc.collect() inside still runs."""
    gc.collect()
    was_enabled = gc.isenabled()
    gc.disable()
    try:
        yield
    finally:
        if was_enabled:
            gc.enable()


@pytest.fixture(name="collector_held")
def collector_held_over_the_case():
    """The case runs inside collector_held (for `pytest.mark.usefixtures("collector_held")`)."""
    with collector_held():
        yield


@pytest.fixture(scope="session")
def build_dir():
    return BUILD_DIR


# The interpreter's unraisable-exception hook is what these tests observe; it appeared in 3.8.
needs_unraisablehook = pytest.mark.skipif(not hasattr(sys, "unraisablehook"),
                                          reason="sys.unraisablehook appeared in Python 3.8")


def built_interpreters():
    """(tag, version, executable) of every build in interpreters.txt, for parametrising. The
    manifest is written at configure time: without it there is one case that fails, never none."""
    manifest = BUILD_DIR / "interpreters.txt"
    if not manifest.exists():
        return [pytest.param(None, None, None, id="no-manifest")]
    rows = [line.split("\t") for line in manifest.read_text().splitlines() if line.strip()]
    return [pytest.param(tag, version, exe, id=version) for tag, version, exe in rows]


def require_manifest(exe):
    assert exe is not None, "%s has no interpreters.txt: the build did not run" % BUILD_DIR


def pytest_terminal_summary(terminalreporter, config):
    # The counts of the interpreter's own list and stream tests (test_peer_conformance.py).
    for line in getattr(sys.modules.get("test_peer_conformance"), "SUMMARY_LINES", ()):
        terminalreporter.write_line(line)
    # The counts of the cases that ran in child interpreters (isolated.py).
    for line in getattr(sys.modules.get("isolated"), "summary_lines", lambda: ())():
        terminalreporter.write_line(line)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # A case's call lasts as long as it did in its child.
    outcome = yield
    if call.when == "call" and hasattr(item, "child_duration"):
        outcome.get_result().duration = item.child_duration()


def pytest_pycollect_makemodule(module_path, parent):
    # A case file starts the host its own way, so the suite never imports it: its test functions
    # run in a child interpreter, each still a test of this run (isolated.py).
    import isolated
    if module_path.name.startswith("cases_") and not isolated.in_child():
        return isolated.CaseFile.from_parent(parent, path=module_path)
    return None
