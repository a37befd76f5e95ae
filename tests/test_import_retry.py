"""A start that failed before the wrapper library was loaded is tried again by the next import;
one that failed with the library loaded stays final. Each case runs in its own process."""
import json

import pytest

from conftest import BUILD_DIR
from isolated import run_python

VARIANTS = BUILD_DIR / "dotnet-variants"

# Imports the module with the .NET variable at argv[2], restores the variable through os.environ
# (as a user's script would) and imports again; reports each attempt's cause or "ok".
_RETRY_SCRIPT = r"""
import json, os, sys
name, wrong = sys.argv[1:3]
right = os.environ["NETCORE_WRAPPER_NETCORE_DIR_velmor"]
os.environ["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = wrong
outcomes = []
for attempt in range(2):
    try:
        module = __import__(name, fromlist=["VERSION"])
        outcomes.append("ok " + str(module.VERSION))
    except ImportError as error:
        outcomes.append(repr(error.__cause__))
    os.environ["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = right
print("OUTCOMES " + json.dumps(outcomes))
"""


def attempts(module, wrong):
    done = run_python(_RETRY_SCRIPT, module, str(wrong), COREHOST_TRACE=1)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUTCOMES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("OUTCOMES "):]), done.stdout.splitlines()


@pytest.mark.parametrize("module", ["velmor.tivorn", "velmor.polyra"])
def test_no_wrapper_library_found_is_tried_again_after_the_variable_is_corrected(tmp_path, module):
    (first, second), trace = attempts(module, tmp_path)  # an empty folder: no netcore folder in it
    assert first == "TypeError('DynamicLibrary::load')"
    assert second.startswith("ok ")
    assert trace.count("Initializing .NET Core host...") == 2
    assert trace.count("Default AppDomain ready.") == 1


@pytest.mark.parametrize("module", ["velmor.tivorn", "velmor.polyra"])
def test_failure_with_the_library_loaded_stays_final(module):
    (first, second), trace = attempts(module, VARIANTS / "without-coreclr_wrap_shutdown")
    assert first == second == "TypeError('No such symbol: coreclr_wrap_shutdown')"
    assert trace.count("Initializing .NET Core host...") == 1
