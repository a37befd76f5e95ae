"""The programs in examples/ run to completion against the built tree."""
import pathlib

import pytest

from isolated import run_python

EXAMPLES = sorted((pathlib.Path(__file__).resolve().parents[1] / "examples").glob("*.py"))


# A missing examples/ folder is one failing case, not an empty (passing) run.
@pytest.mark.parametrize("path", EXAMPLES or [None], ids=[p.name for p in EXAMPLES] or ["no-examples"])
def test_example_runs(path):
    assert path is not None, "examples/ holds no programs"
    done = run_python(path.read_text())
    assert done.returncode == 0, done.stdout + done.stderr
