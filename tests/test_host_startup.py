"""Runs one host start-up scenario in a fresh interpreter: the host starts once per process."""
import json
import os
import pathlib
import sys

from conftest import BUILD_DIR
from isolated import run_child

VARIANTS = BUILD_DIR / "dotnet-variants"
DOTNET_ROOT = BUILD_DIR / "dotnet"
ASSEMBLY_ROOT = BUILD_DIR / "assemblies"
NETCORE_DIR = DOTNET_ROOT / "netcore8.0"
EXE = os.path.realpath(sys.executable)

# The script reports on stderr as one JSON line, so stdout holds the host's trace lines alone.
_SCRIPT = r"""
import json, sys
steps = json.loads(sys.argv[1])
report = []
for module, assembly in steps:
    probe = __import__(module)
    try:
        probe.start_host(assembly, "polyra")
        report.append({"ok": True})
    except BaseException as error:
        report.append({"ok": False, "type": type(error).__name__, "message": str(error)})
import velmor_probe
extra = {"exchange": velmor_probe.exchange_slots(), "log": velmor_probe.call_log()}
try:
    extra["ledger"] = velmor_probe.ledger()
except RuntimeError:
    extra["ledger"] = None
if report and report[0]["ok"] or "object" in sys.argv[2:]:
    extra["object"] = velmor_probe.object_host_state()
sys.stderr.write("REPORT " + json.dumps({"steps": report, "extra": extra}) + "\n")
"""


class Scenario:
    def __init__(self, completed, log_path):
        self.returncode = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        report = [l for l in completed.stderr.splitlines() if l.startswith("REPORT ")]
        assert report, completed.stderr
        data = json.loads(report[-1][len("REPORT "):])
        self.steps = data["steps"]
        self.extra = data["extra"]
        self.log = log_path.read_text().splitlines() if log_path.exists() else []

    @property
    def trace(self):
        """The trace lines, each of which must end with CR LF."""
        assert self.stdout == "" or self.stdout.endswith("\r\n"), repr(self.stdout)
        return self.stdout.split("\r\n")[:-1]

    def calls(self, kind="call"):
        return [line.split(" ", 3)[1:] for line in self.log if line.startswith(kind + " ")]


def run(tmp_path, steps=(("velmor_probe", "Haldex.Velmor.Polyra"),), env=None, trace=True, want_object=False):
    environment = {k: v for k, v in os.environ.items()
                   if not k.startswith(("VELMOR_STANDIN_", "NETCORE_WRAPPER_", "COREHOST_"))}
    environment["PYTHONPATH"] = os.pathsep.join([str(BUILD_DIR / "testsite"), str(BUILD_DIR / "site")])
    environment["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(DOTNET_ROOT)
    environment["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(ASSEMBLY_ROOT)
    log_path = pathlib.Path(tmp_path) / "calls.log"
    environment["VELMOR_STANDIN_CALL_LOG"] = str(log_path)
    if trace:
        environment["COREHOST_TRACE"] = "1"
    for key, value in (env or {}).items():
        if value is None:
            environment.pop(key, None)
        else:
            environment[key] = str(value)
    args = [sys.executable, "-c", _SCRIPT, json.dumps([list(s) for s in steps])]
    if want_object:
        args.append("object")
    completed = run_child(args, env=environment, universal_newlines=False)
    completed.stdout = completed.stdout.decode("utf-8", "surrogateescape")  # CR LF kept as written
    completed.stderr = completed.stderr.decode("utf-8", "surrogateescape")
    assert completed.returncode == 0, completed.stderr
    return Scenario(completed, log_path)


# ---------------------------------------------------------------------------------------------

import pytest  # noqa: E402

POLYRA = ("velmor_probe", "Haldex.Velmor.Polyra")
TIVORN_PEER = ("velmor_probe_peer", "Haldex.Velmor.Tivorn")
EXCHANGE = "Velmor.Loomix.Interop.ExchangeHost"
OBJECT = "Velmor.Loomix.Interop.ObjectHost"
NO_MEMBER, NO_ASSEMBLY = -5, -3


def missing(type_name, method, status, assembly="Haldex.Velmor.Polyra"):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (type_name, assembly, method, status))


def startup_trace(netcore_dir, app_paths):
    return [
        "CLR host tracing enabled",
        "Initializing .NET Core host...",
        "NETCORE_DIR: '%s'" % netcore_dir,
        "PRODUCT_ASSEMBLY_DIR: '%s'" % app_paths,
        "Loading: '%s/libvelmor.embed.coreclrwrap.so'" % netcore_dir,
        "Try get module...",
        "No existed module...",
        "wrap dll loaded",
        "Loading2: '%s/libcoreclr.so'" % netcore_dir,
        ".NET Core host ready.",
        "Creating default AppDomain...",
        "APP_PATH: '%s'" % app_paths,
        "APP_NI_PATHS: '%s'" % app_paths,
        "NATIVE_DLL_SEARCH_DIRECTORIES: '%s'" % app_paths,
        "HOST_EXE_PATH: '%s'" % EXE,
        "Default AppDomain ready.",
    ]


APP_PATHS = "%s/santel:%s" % (ASSEMBLY_ROOT, NETCORE_DIR)


def test_first_start_traces_binds_and_registers_in_order(tmp_path):
    s = run(tmp_path)
    assert s.steps == [{"ok": True}]
    assert s.trace == startup_trace(NETCORE_DIR, APP_PATHS) + [
        "Shutdowning .NET Core host...", ".NET Core host is down: 0"]

    exchange_order = ["GetTypeName", "SetExceptionCallback", "SetCatchAndClearErrorCallback",
                      "SetU16StrBuilderCallback", "SetPyUnraisableStrBuilderCallback",
                      "SetPyStrBuilderCallback", "SetPyBytesBuilderCallback", "SetPyObjApiCallbacks",
                      "SetPyStaticCallbacks", "SetPyGenericCallbacks", "SetPyToCsReglTpFx",
                      "FreeInstance", "FreeInstance", "InitServices", "BoxStcTarget"]
    object_order = ["ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj",
                    "IsEqualsOfStc", "IsTypeOf", "GetTypeName", "GetObjType", "GetStcType", "Dispose"]
    assert s.calls("bind") == (
        [["Haldex.Velmor.Polyra", "%s.%s" % (EXCHANGE, m), "0"] for m in exchange_order] +
        [["Haldex.Velmor.Polyra", "%s.%s" % (OBJECT, m), "0"] for m in object_order])
    # Registrations in their fixed order, then InitServices, all before the object host binds.
    assert [(entry.split(".")[-1], summary) for _, entry, summary in s.calls()] == [
        ("SetExceptionCallback", "fn=set"),
        ("SetCatchAndClearErrorCallback", "fn=set"),
        ("SetU16StrBuilderCallback", "fn=set"),
        ("SetPyStrBuilderCallback", "fn=set"),
        ("SetPyUnraisableStrBuilderCallback", "fn=set"),
        ("SetPyObjApiCallbacks", "table=set first=set"),
        ("SetPyStaticCallbacks", "table=set first=set"),
        ("SetPyGenericCallbacks", "table=set first=set"),
        ("SetPyToCsReglTpFx", "table=set first=null"),
        ("SetPyBytesBuilderCallback", "fn=set"),
        ("InitServices", ""),
    ]
    last_call = max(i for i, line in enumerate(s.log) if line.startswith("call "))
    first_object_bind = min(i for i, line in enumerate(s.log) if OBJECT in line)
    assert last_call < first_object_bind
    assert s.extra["exchange"] == [[True] * 15, ""]
    assert s.extra["object"] == [[True] * 11, False, ""]
    assert s.extra["ledger"] == {"live": 0, "issued": 0, "freed": 0, "double_frees": 0, "stale_uses": 0, "kept": 0}
    # The probe reads the same log; only the shutdown note comes after it.
    assert s.extra["log"] + ["note runtime shutdown live=0"] == s.log


def test_later_start_in_the_same_module_changes_nothing(tmp_path):
    s = run(tmp_path, steps=[POLYRA, ("velmor_probe", "Haldex.Velmor.Polyra")])
    assert s.steps == [{"ok": True}, {"ok": True}]
    assert s.trace == startup_trace(NETCORE_DIR, APP_PATHS) + [
        "Shutdowning .NET Core host...", ".NET Core host is down: 0"]
    assert len([l for l in s.log if l.startswith("note runtime domain created")]) == 1


def test_without_tracing_nothing_is_printed(tmp_path):
    s = run(tmp_path, env={"COREHOST_TRACE": "0"}, trace=False)
    assert s.steps == [{"ok": True}]
    assert s.stdout == ""


def test_second_module_joins_the_running_runtime(tmp_path):
    s = run(tmp_path, steps=[POLYRA, TIVORN_PEER])
    assert s.steps == [{"ok": True}, {"ok": True}]
    first = startup_trace(NETCORE_DIR, APP_PATHS)
    joined = first[:5] + ["Try get module...", "Using existed module...", "wrap dll loaded",
                          ".NET Core host ready."]
    # Only the module that loaded the wrapper library shuts the runtime down.
    assert s.trace == first + joined + ["Shutdowning .NET Core host...", ".NET Core host is down: 0"]
    assert [l for l in s.log if l.startswith("note runtime domain created")] == [
        "note runtime domain created: VelmorCLRHostDomain"]
    by_assembly = {}
    for assembly, entry, summary in s.calls():
        by_assembly.setdefault(assembly, []).append((entry.split(".")[-1], summary))
    # Each assembly got its own registrations; the core-like module hands over empty lists.
    assert len(by_assembly["Haldex.Velmor.Polyra"]) == len(by_assembly["Haldex.Velmor.Tivorn"]) == 11
    tivorn = dict(by_assembly["Haldex.Velmor.Tivorn"])
    assert tivorn["SetPyStaticCallbacks"] == "table=set first=null"
    assert tivorn["SetPyGenericCallbacks"] == "table=set first=null"
    assert tivorn["SetPyToCsReglTpFx"] == "table=set first=null"
    assert dict(by_assembly["Haldex.Velmor.Polyra"])["SetPyStaticCallbacks"] == "table=set first=set"


@pytest.mark.parametrize("case", ["no variables", "netcore variable names the folder itself"])
def test_netcore_dir_falls_back_to_the_executable_folder(tmp_path, case):
    env = {"NETCORE_WRAPPER_NETCORE_DIR_velmor": None, "NETCORE_WRAPPER_ASSEMBLY_DIR_velmor": None}
    if case != "no variables":
        env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = NETCORE_DIR
    s = run(tmp_path, env=env)
    exe_dir = os.path.dirname(EXE)
    assert s.trace[2:4] == ["NETCORE_DIR: '%s'" % exe_dir, "PRODUCT_ASSEMBLY_DIR: '%s'" % exe_dir]
    assert s.steps[0] == {"ok": False, "type": "TypeError", "message": "DynamicLibrary::load"}


@pytest.mark.parametrize("folders, expected", [
    (["x", "santel"], "{root}/x:{root}/santel:{netcore}"),
    (None, "{netcore}"),  # the variable names a folder that cannot be read
])
def test_assembly_folders(tmp_path, folders, expected):
    root = tmp_path / "asm"
    if folders is not None:
        for name in folders:
            (root / name).mkdir(parents=True)
    s = run(tmp_path, env={"NETCORE_WRAPPER_ASSEMBLY_DIR_velmor": root})
    app_paths = expected.format(root=root, netcore=NETCORE_DIR)
    assert s.trace[3] == "PRODUCT_ASSEMBLY_DIR: '%s'" % app_paths
    assert s.trace[11] == "APP_PATH: '%s'" % app_paths
    # No interop assembly on those folders: the first binding says so.
    assert s.steps[0]["message"] == missing(EXCHANGE, "GetTypeName", NO_ASSEMBLY)


WRAPPER_ENTRIES = ["coreclr_wrap_initialize", "coreclr_wrap_create_delegate", "coreclr_wrap_shutdown",
                   "coreclr_wrap_is_domain_initialized", "coreclr_wrap_load"]
CODE = 0x80004005 - (1 << 32)
INIT_FAILED = ("coreclr_initialize failed (0x{code}) [<APP_DOMAIN_NAME>='VelmorCLRHostDomain',"
               "<HOST_EXE_PATH>='{exe}',<TRUSTED_PLATFORM_ASSEMBLIES>='',<APP_PATHS>='{p}',"
               "<APP_NI_PATHS>='{p}',<NATIVE_DLL_SEARCH_DIRECTORIES>='{p}',"
               "<AppDomainCompatSwitch>='UseLatestBehaviorWhenTFMNotSpecified']")

FAILURES = [
    ("wrapper library missing", lambda tmp: {"NETCORE_WRAPPER_NETCORE_DIR_velmor": tmp}, "DynamicLibrary::load"),
] + [
    ("without " + entry, lambda tmp, e=entry: {"NETCORE_WRAPPER_NETCORE_DIR_velmor": VARIANTS / ("without-" + e)},
     "No such symbol: " + entry)
    for entry in WRAPPER_ENTRIES
] + [
    ("load forced to 0", lambda tmp: {"VELMOR_STANDIN_LOAD_RESULT": 0}, "init coreclr wap"),
    ("no runtime beside the wrapper",
     lambda tmp: {"NETCORE_WRAPPER_NETCORE_DIR_velmor": VARIANTS / "no-runtime"}, "init coreclr wap"),
    ("initialize fails with a negative code", lambda tmp: {"VELMOR_STANDIN_INITIALIZE_RESULT": CODE},
     INIT_FAILED.format(code="80004005", exe=EXE, p=APP_PATHS)),
    ("initialize fails with a positive code", lambda tmp: {"VELMOR_STANDIN_INITIALIZE_RESULT": 26},
     INIT_FAILED.format(code="1a", exe=EXE, p=APP_PATHS)),
    ("exchange entry hidden", lambda tmp: {"VELMOR_STANDIN_HIDE": EXCHANGE + ".FreeInstance"},
     missing(EXCHANGE, "FreeInstance", NO_MEMBER)),
    ("object entry hidden", lambda tmp: {"VELMOR_STANDIN_HIDE": OBJECT + ".Dispose"},
     missing(OBJECT, "Dispose", NO_MEMBER)),
]


@pytest.mark.parametrize("name, make_env, message", FAILURES, ids=[f[0] for f in FAILURES])
def test_start_up_failure_is_reported_the_same_way_again(tmp_path, name, make_env, message):
    s = run(tmp_path, steps=[POLYRA, POLYRA], env=make_env(tmp_path), want_object="object" in name)
    failure = {"ok": False, "type": "TypeError", "message": message}
    assert s.steps == [failure, failure]
    # With no wrapper library loaded the second attempt starts afresh (and fails the same way, the
    # environment being unchanged); a failure with the library loaded is final.
    starts = s.trace.count("Initializing .NET Core host...")
    assert starts == (2 if name == "wrapper library missing" else 1)
    # No leftover handle, and no runtime to shut down unless a domain was made.
    if s.extra["ledger"] is not None:
        assert s.extra["ledger"]["live"] == 0


def test_hidden_string_builder_entry_stops_the_exchange_binding(tmp_path):
    s = run(tmp_path, env={"VELMOR_STANDIN_HIDE": EXCHANGE + ".SetPyStrBuilderCallback"})
    assert s.steps[0]["message"] == missing(EXCHANGE, "SetPyStrBuilderCallback", NO_MEMBER)
    slots, error = s.extra["exchange"]
    # Record order: slot index 4 is the string builder, index 5 the unraisable builder (bound first).
    assert slots == [True, True, True, True, False, True] + [False] * 9
    assert error == s.steps[0]["message"]
    assert s.calls() == []  # nothing is registered with a half-bound exchange type


def test_hidden_object_entry_leaves_ten_slots_bound(tmp_path):
    s = run(tmp_path, env={"VELMOR_STANDIN_HIDE": "Dispose"}, want_object=True)
    slots, not_valid, error = s.extra["object"]
    assert slots == [True] * 10 + [False]
    assert not_valid and error == missing(OBJECT, "Dispose", NO_MEMBER)


@pytest.mark.parametrize("entry, message", [
    ("InitServices", "Proxy error(System.InvalidOperationException): "
                     "InitServices was made to throw by the test controls"),
    # Thrown before any string builder is registered: both strings arrive as null.
    ("SetU16StrBuilderCallback", "Proxy error(<unknown>): <unknown>"),
])
def test_managed_exception_during_start_up_fails_it(tmp_path, entry, message):
    s = run(tmp_path, env={"VELMOR_STANDIN_THROW": EXCHANGE + "." + entry})
    assert s.steps[0] == {"ok": False, "type": "RuntimeError", "message": message}


def test_module_joining_a_runtime_without_domain_cannot_bind(tmp_path):
    s = run(tmp_path, steps=[POLYRA, TIVORN_PEER], env={"VELMOR_STANDIN_INITIALIZE_RESULT": 7})
    assert s.steps[0]["message"].startswith("coreclr_initialize failed (0x7) ")
    # The peer finds the wrapper library loaded and asks it for the domain, which does not exist.
    assert s.steps[1] == {"ok": False, "type": "TypeError", "message":
                          missing(EXCHANGE, "GetTypeName", -2, assembly="Haldex.Velmor.Tivorn")}
    assert "Shutdowning .NET Core host..." not in s.trace
