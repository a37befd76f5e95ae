"""Every interpreter the modules were built for imports them and passes the smoke script."""
import os
import pathlib

import pytest

from conftest import built_interpreters, require_manifest
from isolated import run_child

SMOKE = pathlib.Path(__file__).parent / "smoke" / "interpreter_smoke.py"


@pytest.mark.parametrize("tag, version, exe", built_interpreters())
def test_smoke(tag, version, exe):
    require_manifest(exe)
    env = dict(os.environ)
    env.pop("PYTHONHOME", None)
    result = run_child([exe, str(SMOKE)], env=env)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "smoke ok" in result.stdout
