"""The programs in examples/ run to completion against the built tree."""
import pathlib

import pytest

from isolated import run_python

EXAMPLES = sorted((pathlib.Path(__file__).resolve().parents[1] / "examples").glob("*.py"))


@pytest.mark.parametrize("path", EXAMPLES, ids=[p.name for p in EXAMPLES])
def test_example_runs(path):
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr
