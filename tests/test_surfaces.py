"""NURBS surfaces, patches, their directions, shapes and half spaces: their behaviour in a fresh
interpreter (cases_surfaces.py), and the binding failures, each in a process of its own."""
import pytest

import host_failures
from listing_support import ENT


_USE = r"""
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
"""


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


# What the uses give with every host bound: the stand-in makes no shape from control points.
WORKING = {"from_control_points": "RuntimeError"}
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
    host_failures.check(outcomes(""), "", {}, WORKING)


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], WORKING)
