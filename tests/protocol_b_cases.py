"""Runs the case_* functions of a protocol test module in one fresh interpreter that starts the
host on the 3D module's assembly once (a module image binds its hosts once per process), and
checks that the handle ledger ends where it started. The test modules parametrize over the
case names and read the outcome of each; the helpers below are for the cases themselves."""
import gc
import importlib
import json
import os
import subprocess
import sys
import traceback

import protocol_helpers
from protocol_helpers import throwing  # noqa: F401 (for the case files)

from conftest import BUILD_DIR


def run_in_child(module_name, prefix="case_", **controls):
    """The results of the module's functions named prefix* (name -> "ok" or a traceback), plus
    "ledger"; `controls` are stand-in test controls set in the child's environment."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("VELMOR_STANDIN_", "COREHOST_"))}
    inherited = [p for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p]
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD_DIR / "testsite"), str(BUILD_DIR / "site"),
                                         os.path.dirname(os.path.abspath(__file__))] + inherited)
    env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(BUILD_DIR / "dotnet")
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(BUILD_DIR / "assemblies")
    env.update({k: str(v) for k, v in controls.items()})
    code = "import protocol_b_cases, sys; protocol_b_cases.child_main(sys.argv[1], sys.argv[2])"
    done = subprocess.run([sys.executable, "-c", code, module_name, prefix], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, universal_newlines=True, timeout=300)
    lines = [l for l in done.stdout.splitlines() if l.startswith("RESULTS ")]
    assert done.returncode == 0 and lines, done.stdout[-4000:] + done.stderr[-4000:]
    return json.loads(lines[-1][len("RESULTS "):])


def case_names(module, prefix="case_"):
    return sorted(name for name in vars(module) if name.startswith(prefix))


def child_main(module_name, prefix):
    import velmor_probe
    import velmor_protocol_probe_b as probe
    probe.start_host()
    module = importlib.import_module(module_name)
    gc.collect()
    start = velmor_probe.ledger()
    results = {}
    for name in case_names(module, prefix):
        try:
            getattr(module, name)()
            results[name] = "ok"
        except BaseException:
            results[name] = traceback.format_exc()
        gc.collect()
    results["ledger"] = {"start": start, "end": velmor_probe.ledger()}
    sys.stdout.write("RESULTS " + json.dumps(results) + "\n")


def check_ledger(results):
    start, end = results["ledger"]["start"], results["ledger"]["end"]
    assert end["live"] == start["live"], results["ledger"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0, results["ledger"]
    assert end["issued"] > start["issued"]  # the cases did make managed objects


def raises(exc_type, func, *args, match=None, **kwargs):
    """The exception func raised; its text must contain `match`."""
    try:
        func(*args, **kwargs)
    except exc_type as error:
        assert match is None or match in str(error), "%r not in %r" % (match, str(error))
        return error
    raise AssertionError("%s not raised" % exc_type.__name__)


def call_log():
    """The stand-in entry calls made inside the block as (member, summary) pairs, fixture entries
    left out."""
    return protocol_helpers.call_log(fixtures=False)


def members(calls):
    """The entries called, handle releases left out."""
    return [member for member, _ in calls if member != "FreeInstance"]
