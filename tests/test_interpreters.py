"""Every interpreter the modules were built for imports them and passes the smoke script."""
import os
import pathlib
import subprocess

import pytest

from conftest import BUILD_DIR

SMOKE = pathlib.Path(__file__).parent / "smoke" / "interpreter_smoke.py"


def built_interpreters():
    manifest = BUILD_DIR / "interpreters.txt"
    if not manifest.exists():
        return []
    rows = [line.split("\t") for line in manifest.read_text().splitlines() if line.strip()]
    return [pytest.param(exe, id=version) for _tag, version, exe in rows]


@pytest.mark.parametrize("exe", built_interpreters())
def test_smoke(exe):
    env = dict(os.environ)
    env.pop("PYTHONHOME", None)
    result = subprocess.run([exe, str(SMOKE)], env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "smoke ok" in result.stdout
