"""Importing velmor.polyra: the module tree, its attributes, every failure path that needs no
special build, and both modules in one process. Each scenario runs in its own process."""
import json

import pytest

from conftest import BUILD_DIR
from isolated import import_outcomes, run_python

LOAD_ERROR = "One or more errors occurred while loading the module 'velmor.polyra' (%d)"
DEP = "Unable to import module dependencies. Cannot import the %s module. "

TREE_SCRIPT = r"""
import json, os, sys
import velmor.polyra as root
report = {}
for path in ["animation", "deformers", "entities", "formats", "formats.gltf", "profiles", "render",
             "shading", "utilities", "_loomix", "_loomix._interop", "_loomix._generic"]:
    module = root
    for part in path.split("."):
        module = getattr(module, part)
    report[path] = {"name": module.__name__, "package": module.__package__,
                    "path": getattr(module, "__path__", None),
                    "public": sorted(n for n in vars(module) if not n.startswith("__")),
                    "functions": sorted(n for n, v in vars(module).items() if callable(v) and not isinstance(v, type))}
report["root"] = {"name": root.__name__, "package": root.__package__, "path": root.__path__,
                  "public": sorted(n for n in vars(root) if not n.startswith("__"))}
interop = root._loomix._interop
report["interop_marks"] = {n: [t.__dict__.get("_velmor_clr_host", "absent") is None,
                               getattr(t, "_vlmsc2p_handle", None) is Ellipsis, t.__module__]
                           for n, t in vars(interop).items() if not n.startswith("__")}
report["modules"] = sorted(m for m in sys.modules if m.startswith("velmor."))
v, t = root.VERSION, root._BACKWARD_COMPATIBILITY_THRESHOLD
report["versions"] = [str(v), str(t), type(v).__name__, type(v) is root._ModuleVersionType]
folder = os.path.dirname(root.__file__)
report["hook_dirs"] = [os.path.relpath(d, folder) for d in root.get_pyinstaller_hook_dirs()]
try:
    root.get_pyinstaller_hook_dirs(1)
    report["hook_args"] = "accepted"
except TypeError:
    report["hook_args"] = "refused"
print("TREE " + json.dumps(report))
"""


@pytest.fixture(scope="module")
def tree():
    done = run_python(TREE_SCRIPT)
    lines = [l for l in done.stdout.splitlines() if l.startswith("TREE ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][5:])


SUBMODULES = [
    ("animation", "velmor.polyra.animation", "velmor.polyra", None),
    ("deformers", "velmor.polyra.deformers", "velmor.polyra", None),
    ("entities", "velmor.polyra.entities", "velmor.polyra", None),
    ("formats", "velmor.polyra.formats", "velmor.polyra.formats", []),
    ("formats.gltf", "velmor.polyra.formats.gltf", "velmor.polyra.formats", None),
    ("profiles", "velmor.polyra.profiles", "velmor.polyra", None),
    ("render", "velmor.polyra.render", "velmor.polyra", None),
    ("shading", "velmor.polyra.shading", "velmor.polyra", None),
    ("utilities", "velmor.polyra.utilities", "velmor.polyra", None),
    ("_loomix", "velmor.polyra._loomix", "velmor.polyra", None),
    ("_loomix._interop", "velmor.polyra._loomix._interop", "velmor.polyra._loomix", None),
    ("_loomix._generic", "velmor.polyra._loomix._generic", "velmor.polyra._loomix", None),
]


@pytest.mark.parametrize("path, name, package, dunder_path", SUBMODULES)
def test_submodules(tree, path, name, package, dunder_path):
    assert tree[path]["name"] == name
    assert tree[path]["package"] == package
    assert tree[path]["path"] == dunder_path


def test_root_and_module_table(tree):
    assert tree["root"]["package"] == "velmor.polyra"
    assert tree["root"]["path"] == []
    assert {"VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD", "_FieldDescrType", "_MixMethodDescrType",
            "_ModuleVersionType", "get_pyinstaller_hook_dirs", "animation", "formats", "_loomix"} <= set(
        tree["root"]["public"])
    # The submodules are attributes of their parents only.
    assert tree["modules"] == ["velmor.brenlow", "velmor.polyra", "velmor.quenda"]
    assert tree["versions"] == ["26.9.0.0", "22.6.0.0", "_ModuleVersionType", True]
    assert tree["hook_dirs"] == ["__pyinstaller"] + [n + "/__pyinstaller" for n in ("polyra", "brenlow", "quenda",
                                                                             "tivorn")]
    assert tree["hook_args"] == "refused"
    assert tree["animation"]["functions"] == []  # the submodules hold types only


INTEROP_TYPES = ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper", "_IListWrapper",
                 "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper", "_ArrListWrapper", "_ShlBufferView",
                 "_StreamWrapper"]


def test_interop_types_and_their_marks(tree):
    marks = tree["interop_marks"]
    assert sorted(marks) == sorted(INTEROP_TYPES)
    for name in INTEROP_TYPES:
        wrapper = name != "_ShlBufferView"
        assert marks[name] == [wrapper, wrapper, "velmor.polyra._loomix._interop"], name


def chain_of(outcome):
    assert not outcome["ok"], outcome
    return [(link["type"], link["message"]) for link in outcome["chain"]]


@pytest.mark.parametrize("controls, code, cause_start", [
    ({"VELMOR_STANDIN_BRENLOW_FAIL_IMPORT": 1}, -1009, DEP % "velmor.brenlow"),
    ({"VELMOR_STANDIN_BRENLOW_VERSION": "25.6.0.0"}, -1009,
     DEP % "velmor.brenlow" + "The velmor.brenlow module found has a version ('25.6.0.0')"),
    ({"VELMOR_STANDIN_QUENDA_VERSION": "25.6.0.0"}, -1008, DEP % "velmor.quenda"),
    ({"VELMOR_STANDIN_QUENDA_NO_CAPSULE": 1}, -1008, "can't import capsule 'velmor.quenda._C_APIF'"),
    ({"NETCORE_WRAPPER_NETCORE_DIR_velmor": "/nonexistent"}, -1007, "DynamicLibrary::load"),
    ({"VELMOR_STANDIN_HIDE": "Velmor.Loomix.Interop.ObjectHost.Dispose"}, -1007,
     "While initializing the host for the 'Velmor.Loomix.Interop.ObjectHost (Assembly=Haldex.Velmor.Polyra)'"),
], ids=["brenlow absent", "brenlow too old", "quenda too old", "no capsule", "no wrapper library",
        "object entry hidden"])
def test_import_failures(controls, code, cause_start):
    # The second attempt fails alike: no failure here is mended between the two attempts.
    first, again = import_outcomes("velmor.polyra", "velmor.polyra", **controls)
    chain = chain_of(first)
    assert chain[0] == ("ImportError", LOAD_ERROR % code)
    assert first["chain"][0]["context_is_cause"]
    assert chain[1][1].startswith(cause_start)
    assert chain_of(again)[:2] == chain[:2]


def test_brenlow_failure_does_not_import_quenda():
    done = run_python("import sys\ntry:\n    import velmor.polyra\nexcept ImportError:\n    pass\n"
                      "print('quenda' if 'velmor.quenda' in sys.modules else 'none')",
                      VELMOR_STANDIN_BRENLOW_FAIL_IMPORT=1)
    assert done.stdout.split() == ["none"], done.stderr


TWO_MODULES = r"""
import sys
for name in sys.argv[1:]:
    __import__(name)
print("imported")
"""


@pytest.mark.parametrize("order", [("velmor.tivorn", "velmor.polyra"), ("velmor.polyra", "velmor.tivorn")])
def test_two_modules_one_runtime(tmp_path, order):
    log = tmp_path / "calls.log"
    done = run_python(TWO_MODULES, *order, COREHOST_TRACE=1, VELMOR_STANDIN_CALL_LOG=log)
    assert done.returncode == 0 and "imported" in done.stdout, done.stderr
    trace = done.stdout.splitlines()
    assert trace.count("Creating default AppDomain...") == 1
    assert trace.count("No existed module...") == 1 and trace.count("Using existed module...") == 1
    assert trace.count("Shutdowning .NET Core host...") == 1  # once, at exit
    lines = log.read_text().splitlines()
    assert [l for l in lines if l.startswith("note runtime domain created")] == [
        "note runtime domain created: VelmorCLRHostDomain"]
    calls = [l.split(" ", 3) for l in lines if l.startswith("call ")]
    registered = {}
    for _, assembly, entry, summary in calls:
        if entry.endswith(".SetPyStaticCallbacks"):
            registered[assembly] = summary
    # Each module registers with its own assembly; only the 3D module hands over tables.
    assert registered == {"Haldex.Velmor.Polyra": "table=set first=set",
                          "Haldex.Velmor.Tivorn": "table=set first=null"}
    inits = [assembly for _, assembly, entry, _ in calls if entry.endswith(".InitServices")]
    expected = ["Haldex.Velmor.Tivorn" if name == "velmor.tivorn" else "Haldex.Velmor.Polyra" for name in order]
    assert inits == expected
