"""Runs Python code in a fresh interpreter against the built tree.

The host and every host class bind once per process, so each start-up scenario gets its own
process. The environment starts from the suite's own, without any stand-in test control.
"""
import json
import os
import subprocess
import sys

from conftest import BUILD_DIR

# Imports a module and reports the outcome as JSON: the exception chain through __cause__,
# and whether __context__ is the same object as __cause__ at each link.
_IMPORT_SCRIPT = r"""
import json, sys
names = sys.argv[1:]
outcomes = []
for name in names:
    try:
        __import__(name)
        outcomes.append({"ok": True})
    except BaseException as error:
        chain = []
        while error is not None:
            chain.append({"type": type(error).__name__, "message": str(error),
                          "context_is_cause": error.__context__ is error.__cause__})
            error = error.__cause__
        outcomes.append({"ok": False, "chain": chain})
print("OUTCOME " + json.dumps(outcomes))
"""


def clean_environment(**controls):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("VELMOR_STANDIN_", "NETCORE_WRAPPER_", "COREHOST_"))}
    # The built tree first; whatever else the suite itself was given (for example where an
    # interpreter finds pytest) stays behind it.
    inherited = [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD_DIR / "testsite"), str(BUILD_DIR / "site")] + inherited)
    env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(BUILD_DIR / "dotnet")
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(BUILD_DIR / "assemblies")
    for key, value in controls.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = str(value)
    return env


def run_python(code, *args, **controls):
    """Runs `code` with `args`; returns the completed process (text output)."""
    return subprocess.run([sys.executable, "-c", code, *args], env=clean_environment(**controls),
                          capture_output=True, text=True, timeout=120)


def import_outcomes(*names, **controls):
    """Imports each module in turn in one fresh process; returns one outcome per name."""
    done = run_python(_IMPORT_SCRIPT, *names, **controls)
    lines = [line for line in done.stdout.splitlines() if line.startswith("OUTCOME ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("OUTCOME "):])
