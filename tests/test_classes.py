"""The per-class pattern: its behaviour in a fresh interpreter (cases_classes.py), and the binding
failures, each in a process of its own."""
import json

import pytest

from isolated import run_python

PREFIX = "WrpNs_Velmor.WrpNs_Polyra."


_USE = r"""
import json
import velmor.polyra as p
out = []
for make in (lambda: p.Node(), lambda: p.Node._type_of(), lambda: p.Group("g"),
             lambda: p.QorObject._type_of()):
    try:
        make()
        out.append(None)
    except TypeError as e:
        cause = e.__cause__
        out.append([str(e), None if cause is None else str(cause), cause is e.__context__])
print("OUT " + json.dumps(out))
"""


def missing(wrapper, entry):
    return ("While initializing the host for the '" + PREFIX + wrapper + " (Assembly=Haldex.Velmor.Polyra)' "
            "type, an error occurred - Method '" + entry + "' not found (error=-5)")


@pytest.mark.parametrize("hidden, node, group, qor", [
    # Node's own host: only Node fails, without a cause.
    ("WrpCs_Node_5537FA29.btp_IsAssignable", "own", None, None),
    # A base's host: Node fails through SceneObject; Group and QorObject are unaffected.
    ("WrpCs_SceneObj_5664B608.get_Scene", "base", None, None),
    # The root of the chain: everything derived from QorObject fails.
    ("WrpCs_QorObjec_AE7C9C0E.ctor_000_QorObject", "base", "base", "own"),
])
def test_binding_failures_and_their_chaining(hidden, node, group, qor):
    done = run_python(_USE, VELMOR_STANDIN_HIDE=PREFIX + hidden)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    out = json.loads(lines[0][4:])
    text = missing(*hidden.split("."))
    for got, how in [(out[0], node), (out[1], node), (out[2], group), (out[3], qor)]:
        if how is None:
            assert got is None
        elif how == "own":
            assert got == [text, None, True]
        else:
            assert got == ["one or more refereced type is not initialized", text, True]


def test_a_property_collection_needs_the_enumerable_host_over_properties():
    hidden = "Velmor.Loomix.Generic.SiApiEnumerable_DD1D9FC2.GetEnumerator"
    done = run_python("import velmor.polyra as p\n"
                      "try:\n    p.CustomObject().properties\n"
                      "except TypeError as e:\n    print('OUT', e, '|', e.__cause__)\n",
                      VELMOR_STANDIN_HIDE=hidden)
    text = ("While initializing the host for the 'Velmor.Loomix.Generic.SiApiEnumerable_DD1D9FC2 "
            "(Assembly=Haldex.Velmor.Polyra)' type, an error occurred - Method 'GetEnumerator' not found (error=-5)")
    assert "OUT one or more refereced type is not initialized | " + text in done.stdout, done.stdout + done.stderr
