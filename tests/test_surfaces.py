"""NURBS surfaces, patches, their directions, shapes and half spaces: their behaviour in a fresh
interpreter (cases_surfaces.py), and the binding failures, each in a process of its own."""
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
uses = {
    "NurbsSurface": lambda: E.NurbsSurface(),
    "surface u": lambda: E.NurbsSurface().u,
    "NurbsDirection": lambda: E.NurbsDirection(),
    "Patch": lambda: E.Patch("p"),
    "patch v": lambda: E.Patch().v,
    "PatchDirection": lambda: E.PatchDirection(),
    "Shape": lambda: E.Shape(),
    "from_control_points": lambda: E.Shape.from_control_points(None),
    "HalfSpace": lambda: E.HalfSpace(),
    "HalfSpace type": lambda: E.HalfSpace._type_of(),
}
out = {}
for name, use in uses.items():
    try:
        use()
        out[name] = None
    except TypeError as e:
        cause = e.__cause__
        out[name] = [str(e), None if cause is None else str(cause)]
    except RuntimeError:
        out[name] = "managed"
del uses, use
import gc
gc.collect()
out["live"] = velmor_probe.ledger()["live"] - START
print("OUT " + json.dumps(out))
"""



def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


# What the uses give with every host bound: the stand-in makes no shape from control points.
WORKING = {"from_control_points": "managed"}
GEOMETRIES = {"NurbsSurface": "base", "surface u": "base", "Patch": "base", "patch v": "base", "Shape": "base",
              "from_control_points": "base"}
# hidden entry -> {use: "own" (the host's own message), "base" (chained onto it), absent: as WORKING}
SCENARIOS = {
    # The directions have no wrapped base: they stay usable.
    ENT + "WrpCs_Geometry_97120DDE.btp_IsAssignable": GEOMETRIES,
    "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Entity_5EED8E41.get_ParentNode": dict(
        GEOMETRIES, **{"HalfSpace": "base", "HalfSpace type": "base"}),
    # A surface is made; reading its direction fails in the direction's own host, never chained.
    ENT + "WrpCs_NurbsDir_B0396941.get_Count": {"NurbsDirection": "own", "surface u": "own"},
    ENT + "WrpCs_PatchDir_8E1366D4.get_Closed": {"PatchDirection": "own", "patch v": "own"},
    ENT + "WrpCs_NurbsSur_8825628D.call_000_ToMesh": {"NurbsSurface": "own", "surface u": "own"},
    ENT + "WrpCs_Patch_E3AA725D.get_V": {"Patch": "own", "patch v": "own"},
    ENT + "WrpCs_Shape_6AE2979B.get_Indices": {"Shape": "own", "from_control_points": "own"},
    ENT + "WrpCs_HalfSpac_82A6F85F.set_Position": {"HalfSpace": "own", "HalfSpace type": "own"},
}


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
