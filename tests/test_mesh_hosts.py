"""Binding failures of the mesh types, each in a process of its own: a type whose own host failed
raises its host's message; one whose base or folded-in generic host failed chains it under "one
or more refereced type is not initialized"; the types beside them stay usable."""
import pytest

import host_failures
from host_failures import CHAINED, missing

ENTITIES = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities."
GENERIC = "Velmor.Loomix.Generic."

_USE = r"""
from velmor.polyra import entities as e, utilities as u
uses = {
    "Mesh()": lambda: e.Mesh(),
    "Mesh.union": lambda: e.Mesh.union(None, None),
    "Geometry": lambda: e.Geometry("g"),
    "TriMesh.copy_from": lambda: e.TriMesh.copy_from(None, None),
    "EdgeCrease": lambda: e.VertexElementEdgeCrease(),
    "Hole": lambda: e.VertexElementHole(),
    "Specular": lambda: e.VertexElementSpecular(),
    "PolygonModifier.triangulate": lambda: e.PolygonModifier.triangulate(object()),
    "IMeshConvertible exact": lambda: e.IMeshConvertible.__new__(e.IMeshConvertible),
    "IMeshConvertible subclass": lambda: type("C", (e.IMeshConvertible,), {})().__class__.__name__,
    "IMeshConvertible cast": lambda: e.IMeshConvertible._cast_to(None),
    "TextureData": lambda: p.render.TextureData(),
    "Mesh(None)": lambda: e.Mesh("named"),
}
"""


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


@pytest.mark.parametrize("hidden, own, chained", [
    # The enumerable over int32 arrays is folded into Mesh: no mesh can be made, the geometry can.
    (GENERIC + "SiApiEnumerable_E2EB6BB6.GetEnumerator", [], ["Mesh()", "Mesh.union", "Mesh(None)"]),
    # And the enumerable over vertices into TriMesh, whose static members check its state first.
    (GENERIC + "SiApiEnumerable_BA0E49D5.GetEnumerator", [], ["TriMesh.copy_from"]),
    # A template's host: its kinds fail, the other templates' stand.
    (ENTITIES + "WrpCs_VertexEl_2D8A432C.call_000_Clear", [], ["EdgeCrease"]),
    (ENTITIES + "WrpCs_VertexEl_04BEE807.get_Data", [], ["Specular"]),
    # A kind's own host.
    (ENTITIES + "WrpCs_VertexEl_2509A773.ctor_000_VertexElementHole", ["Hole"], []),
    (ENTITIES + "WrpCs_PolygonM_76FB6B2D.call_000_GenerateNormal", ["PolygonModifier.triangulate"], []),
    # An interface's host: the exact type and its casts fail, Python subclasses are still made.
    (ENTITIES + "WrpCs_IMeshCon_22AF51A0.btp_GetTpExtraBind", ["IMeshConvertible exact", "IMeshConvertible cast"], []),
    ("WrpNs_Velmor.WrpNs_Polyra.WrpNs_Render.WrpCs_TextureD_22B12904.get_PixelFormat", ["TextureData"], []),
])
def test_binding_failures_and_their_chaining(hidden, own, chained):
    out = outcomes(hidden)
    text = missing(*hidden.rsplit(".", 1))
    assert out.pop("live") == 0          # every handle made before a failure was released
    for name, got in out.items():
        if name in own:
            assert got == [text, None], name
        elif name in chained:
            assert got == [CHAINED, text], name
        else:  # unaffected: made, or refused for its arguments or by the library
            assert not isinstance(got, list) or text not in got and CHAINED not in got, (name, got)
