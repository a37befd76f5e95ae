"""The 3D module's registration procedures, each kind and each failure code, over test types."""
import json

import pytest

from isolated import run_python

SCRIPT = r"""
import json, sys
import velmor_registration_probe as probe
case = sys.argv[1]
try:
    main, generic = probe.run(case)
except BaseException as error:
    chain = []
    while error is not None:
        chain.append([type(error).__name__, str(error)])
        error = error.__cause__
    del error
    import gc; gc.collect()
    # The modules are gone with the failed run; the globals must not point at their types.
    print("RESULT " + json.dumps({"error": chain, "globals": list(probe.globals())}))
    raise SystemExit(0)
shape, circle, extent = main.Shape, main.Circle, main.Extent
enum_global, interface_global, installs, _ = probe.globals()
report = {
    "main": sorted(n for n in vars(main) if not n.startswith("__")),
    "generic": sorted(n for n in vars(generic) if not n.startswith("__")),
    "host_marks": [shape.__dict__["_velmor_clr_host"] is None, extent.__dict__["_velmor_clr_host"] is Ellipsis,
                   circle.__dict__["_velmor_clr_host"] is None],
    "handle_marks": [t.__dict__.get("_vlmsc2p_handle") is Ellipsis for t in (shape, circle, extent, shape.Part)],
    "layout": [probe.has_layout(t) for t in (shape, circle, extent, shape.Part, generic._ListWrapper_0000CAFE)],
    "nested": [shape.Part.__name__, "Part" in vars(main)],
    "installer": [installs, shape.ORIGIN is None],
    "enum": [main.Colour is enum_global, main.Colour.__name__, int(main.Colour.GREEN)],
    "interface": [main.IThing is interface_global, main.IThing.__flags__ & (1 << 9) != 0],
}
print("RESULT " + json.dumps(report))
"""


def run_case(case):
    done = run_python(SCRIPT, case)
    lines = [l for l in done.stdout.splitlines() if l.startswith("RESULT ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("RESULT "):])


def test_every_kind_is_readied_marked_and_attached():
    r = run_case("all")
    assert r["main"] == ["Circle", "Colour", "Extent", "IThing", "Shape"]
    assert r["generic"] == ["_ListWrapper_0000CAFE"]
    assert r["host_marks"] == [True, True, True]
    assert r["handle_marks"] == [True, True, True, True]
    assert r["layout"] == [True, True, True, True, True]  # the handle readers trust these
    assert r["nested"] == ["Shape+Part", False]  # reached through its owner only
    assert r["installer"] == [1, True]
    assert r["enum"] == [True, "Colour", 2]
    assert r["interface"] == [True, True]  # a heap type, kept in its global too


NOT_ADDED = "Type initialization internal error (-1014) <?,%s>"


@pytest.mark.parametrize("case, chain", [
    ("unready", [["ImportError", "Type initialization internal error (-1015) <velmor_registration_probe.Broken>"],
                 ["TypeError", "duplicate base class Shape"]]),
    ("enum_fails", [["ImportError", "Type initialization internal error (-1013) "
                                    "<velmor_registration_probe.main.Colour>"],
                    ["ValueError", "builder failed"]]),
    ("installer_fails", [["ImportError", "installer failed"]]),  # no coded error on top
    ("enum_add_fails", [["ImportError", NOT_ADDED % "Colour"], ["TypeError", None]]),
    ("interface_add_fails", [["ImportError", NOT_ADDED % "velmor_registration_probe.IThing"], ["TypeError", None]]),
    ("late_failure", [["ImportError", "Type initialization internal error (-1015) <velmor_registration_probe.Broken>"],
                      ["TypeError", "duplicate base class Shape"]]),
])
def test_failures(case, chain):
    r = run_case(case)
    # A None text stands for the interpreter's own, which varies by version.
    assert [[kind, text if want is not None else None] for (kind, text), (_, want) in zip(r["error"], chain)] == chain
    assert len(r["error"]) == len(chain)
    # No global is left on a type the failed run created (the modules holding them are gone).
    assert r["globals"] == [None, None, r["globals"][2], [None, None]]


IMPORT_SCRIPT = r"""
import gc, json, os
outcomes = []
try:
    import velmor_registration_probe
except ImportError as error:
    outcomes.append([str(error), type(error.__cause__).__name__])
del os.environ["VELMOR_REGISTRATION_PROBE_AT_IMPORT"]
gc.collect()
import velmor_registration_probe as probe
outcomes.append(list(probe.globals()))
print("RESULT " + json.dumps(outcomes))
"""


@pytest.mark.parametrize("case, failed_name", [("enum_add_fails", "Colour"),
                                               ("interface_add_fails", "velmor_registration_probe.IThing")])
def test_import_with_a_failed_type_addition_leaves_no_global_behind(case, failed_name):
    done = run_python(IMPORT_SCRIPT, VELMOR_REGISTRATION_PROBE_AT_IMPORT=case)
    lines = [l for l in done.stdout.splitlines() if l.startswith("RESULT ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    failed, after = json.loads(lines[-1][len("RESULT "):])
    assert failed == [NOT_ADDED % failed_name, "TypeError"]
    # The second import registers nothing (the control is gone) and finds the globals cleared.
    assert after[0] is None and after[1] is None and after[3] == [None, None]
