"""The curves and the end point: their behaviour in a fresh interpreter (cases_curves.py), and the
binding failures, each in a process of its own."""
import pytest

import host_failures
from listing_support import ENT


_USE = r"""
E = p.entities
node = p.Node()
START += 1  # the node lives on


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
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)
