"""The base slots and object marshalling on live managed objects (tests/object_host_cases.py),
run in a fresh interpreter that starts the host once; the ledger must end where it started."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

from conftest import BUILD_DIR

CASES = pathlib.Path(__file__).with_name("object_host_cases.py")


@pytest.fixture(scope="module")
def results():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VELMOR_STANDIN_", "COREHOST_"))}
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD_DIR / "testsite"), str(BUILD_DIR / "site")])
    env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(BUILD_DIR / "dotnet")
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(BUILD_DIR / "assemblies")
    done = subprocess.run([sys.executable, str(CASES)], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True, timeout=120)
    lines = [l for l in done.stdout.splitlines() if l.startswith("RESULTS ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("RESULTS "):])


def case_names():
    text = CASES.read_text()
    return [line.split("(")[0][len("def "):] for line in text.splitlines() if line.startswith("def case_")]


@pytest.mark.parametrize("name", case_names())
def test_case(results, name):
    assert results[name] == "ok", results[name]


def test_ledger_back_at_its_start_count(results):
    start, end = results["ledger"]["start"], results["ledger"]["end"]
    assert end["live"] == start["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
    assert end["issued"] > start["issued"]  # the cases did make objects
