"""The curves and the end point: their behaviour in a fresh interpreter (cases_curves.py), and the
binding failures, each in a process of its own."""
import pytest

import host_failures
from host_failures import CHAINED, missing

ENT = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities."

_USE = r"""
import json
import velmor.polyra as p
import velmor_probe
START = velmor_probe.ledger()["live"]
E = p.entities
node = p.Node()


def segment_item():
    composite = E.CompositeCurve()
    composite.add_segment(None, True)
    return composite.segments[0]


uses = {
    "Line": lambda: E.Line(),
    "from_points": lambda: E.Line.from_points(None),
    "Curve type": lambda: E.Curve._type_of(),
    "CompositeCurve": lambda: E.CompositeCurve(),
    "Segment": lambda: E.CompositeCurve.Segment(),
    "segment item": segment_item,
    "curve converter": lambda: setattr(E.CompositeCurve.Segment(), "curve", node),
    "NurbsCurve": lambda: E.NurbsCurve(),
    "TrimmedCurve": lambda: E.TrimmedCurve(),
    "first": lambda: E.TrimmedCurve().first,
    "EndPoint": lambda: E.EndPoint(),
    "from_degree": lambda: E.EndPoint.from_degree(1.0),
}
out = {}
for name, use in uses.items():
    try:
        use()
        out[name] = None
    except TypeError as e:
        cause = e.__cause__
        out[name] = [str(e), None if cause is None else str(cause)]
del uses, use
import gc
gc.collect()
out["live"] = velmor_probe.ledger()["live"] - START - 1     # the node
print("OUT " + json.dumps(out))
"""



def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


CURVES = {"Line": "base", "from_points": "base", "Curve type": "base", "CompositeCurve": "base",
          "segment item": "base", "curve converter": "base", "NurbsCurve": "base", "TrimmedCurve": "base",
          "first": "base"}
# hidden entry -> {use: "own" (the host's own message), "base" (chained onto it), absent: works}
SCENARIOS = {
    "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Entity_5EED8E41.get_ParentNode": CURVES,
    ENT + "WrpCs_Curve_4AC62BA0.btp_IsAssignable": dict(CURVES, **{"Curve type": "own", "curve converter": "own"}),
    ENT + "WrpCs_Line_3BBE71E7.get_Segments": {"Line": "own", "from_points": "own"},
    # The segment has no wrapped base: its failure is never chained, and the composite curve stays usable.
    ENT + "WrpCs_Segment_E6743FD5.get_SameDirection": {"Segment": "own", "segment item": "own",
                                                       "curve converter": "own"},
    ENT + "WrpCs_NurbsCur_42215DA2.get_Rational": {"NurbsCurve": "own"},
    # Nor has the end point; the trimmed curve is made, reading its ends fails.
    ENT + "WrpCs_EndPoint_BE8297D1.btp_GetTpExtraTie": {"EndPoint": "own", "from_degree": "own", "first": "own"},
}


# What the uses give with every host bound.
WORKING = {"curve converter": ["can't build Curve value from 'velmor.polyra.Node'", None]}


def test_every_use_works_with_every_host_bound():
    out = outcomes("")
    assert {k: v for k, v in out.items() if v is not None} == dict(WORKING, live=0)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    out = outcomes(hidden)
    text = missing(*hidden.rsplit(".", 1))
    for use in sorted(k for k in out if k != "live"):
        how = SCENARIOS[hidden].get(use)
        got = out[use]
        if how is None:
            assert got == WORKING.get(use), (use, got)
        elif how == "own":
            assert got == [text, None], (use, got)
        else:
            assert got == [CHAINED, text], (use, got)
    assert out["live"] == 0          # every handle made before a failure was released
