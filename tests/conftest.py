"""Shared fixtures of the Python suites: the built tree is on PYTHONPATH (set by ./run)."""
import os
import pathlib
import sys

import pytest

BUILD_DIR = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))


@pytest.fixture(scope="session")
def build_dir():
    return BUILD_DIR


# The interpreter's unraisable-exception hook is what these tests observe; it appeared in 3.8.
needs_unraisablehook = pytest.mark.skipif(not hasattr(sys, "unraisablehook"),
                                          reason="sys.unraisablehook appeared in Python 3.8")
