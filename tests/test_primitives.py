"""The primitives and the solids when a host of their chain cannot bind, each scenario in a process
of its own: the type of the failed host raises its own message, the types that derive from it
raise it with the chained "one or more refereced type is not initialized", and the others keep
working."""
import pytest

import host_failures
from listing_support import ENT, ROOT_NS as ROOT


_USE = r"""
E = p.entities
uses = {
    "Primitive type": lambda: E.Primitive._type_of(),
    "Box": lambda: E.Box(),
    "Cylinder": lambda: E.Cylinder(),
    "Dish": lambda: E.Dish(),
    "Plane": lambda: E.Plane(),
    "Pyramid": lambda: E.Pyramid(),
    "Sphere": lambda: E.Sphere(),
    "Torus": lambda: E.Torus(),
    "RectangularTorus": lambda: E.RectangularTorus(),
    "LinearExtrusion": lambda: E.LinearExtrusion(),
    "RevolvedAreaSolid": lambda: E.RevolvedAreaSolid(),
    "SweptAreaSolid": lambda: E.SweptAreaSolid(),
    "mesh": lambda: E.Box().to_mesh(),
    "cast a box": lambda: E.Box._cast_as(None),
}
"""

PRIMITIVES = ["Box", "Cylinder", "Dish", "Plane", "Pyramid", "Sphere", "Torus", "RectangularTorus"]
SOLIDS = ["LinearExtrusion", "RevolvedAreaSolid", "SweptAreaSolid"]


def outcomes(hidden):
    return host_failures.outcomes(_USE, hidden)


def every(uses, how):
    return {use: how for use in uses}


# hidden entry -> {use: "own" (the host's own message), "base" (chained onto it), absent: works}
BOX_USES = ["Box", "mesh", "cast a box"]
SCENARIOS = {
    ENT + "WrpCs_Box_085FC13A.set_Height": every(BOX_USES, "own"),
    ENT + "WrpCs_Sphere_CC8E6C4D.ctor_003_Sphere": {"Sphere": "own"},
    ENT + "WrpCs_Cylinder_276FAAC1.get_ShearTop": {"Cylinder": "own"},
    ENT + "WrpCs_LinearEx_E5A1FB6A.set_Twist": {"LinearExtrusion": "own"},
    ENT + "WrpCs_SweptAre_4A1B4FC9.btp_IsAssignable": {"SweptAreaSolid": "own"},
    ENT + "WrpCs_Primitiv_4C51F60B.get_ReceiveShadows": dict(every(PRIMITIVES + BOX_USES, "base"),
                                                              **{"Primitive type": "own"}),
    ROOT + "WrpCs_Entity_5EED8E41.get_ParentNode": every(PRIMITIVES + SOLIDS + BOX_USES + ["Primitive type"], "base"),
    # The mesh's type fails only the member that returns it.
    ENT + "WrpCs_Mesh_CE3293EA.btp_IsAssignable": {"mesh": "own"},
}


def test_every_use_works_with_every_host_bound():
    host_failures.check(outcomes(""), "", {}, {})


@pytest.mark.parametrize("hidden", sorted(SCENARIOS))
def test_binding_failures_and_their_chaining(hidden):
    host_failures.check(outcomes(hidden), hidden, SCENARIOS[hidden], {})
