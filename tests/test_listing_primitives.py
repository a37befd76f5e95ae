"""The generated host blocks of the primitives and the solids: host class, managed wrapper type
and entry names in binding order, as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import ENT


def pairs(*names):
    return " ".join("get_%s set_%s" % (n, n) for n in names)


def ctors(name, count):
    return " ".join("ctor_%03d_%s" % (i, name) for i in range(count))


# host class: (managed wrapper type, entry names before the cast operations, slots)
EXPECTED = {
    "PyHost_cs_4C51F60B_Primitive": (
        ENT + "WrpCs_Primitiv_4C51F60B", "call_000_ToMesh " + pairs("CastShadows", "ReceiveShadows"), 10),
    "PyHost_cs_085FC13A_Box": (
        ENT + "WrpCs_Box_085FC13A", ctors("Box", 3) + " call_000_ToMesh "
        + pairs("LengthSegments", "WidthSegments", "HeightSegments", "Length", "Width", "Height"), 21),
    "PyHost_cs_276FAAC1_Cylinder": (
        ENT + "WrpCs_Cylinder_276FAAC1", ctors("Cylinder", 5) + " call_000_ToMesh "
        + pairs("OffsetBottom", "OffsetTop", "GenerateFanCylinder", "ShearBottom", "ShearTop", "RadiusTop",
                "RadiusBottom", "Height", "RadialSegments", "HeightSegments", "OpenEnded", "ThetaStart",
                "ThetaLength"), 37),
    "PyHost_cs_FB45DDE2_Dish": (
        ENT + "WrpCs_Dish_FB45DDE2", ctors("Dish", 3) + " call_000_ToMesh "
        + pairs("Height", "Radius", "WidthSegments", "HeightSegments"), 17),
    "PyHost_cs_1B7EACE1_Plane": (
        ENT + "WrpCs_Plane_1B7EACE1", ctors("Plane", 3) + " call_000_ToMesh "
        + pairs("Up", "Length", "Width", "LengthSegments", "WidthSegments"), 19),
    "PyHost_cs_5F0C00EF_Pyramid": (
        ENT + "WrpCs_Pyramid_5F0C00EF", ctors("Pyramid", 4) + " call_000_ToMesh "
        + pairs("BottomArea", "TopArea", "BottomOffset", "Height"), 18),
    "PyHost_cs_CC8E6C4D_Sphere": (
        ENT + "WrpCs_Sphere_CC8E6C4D", ctors("Sphere", 4) + " call_000_ToMesh "
        + pairs("WidthSegments", "HeightSegments", "PhiStart", "PhiLength", "ThetaStart", "ThetaLength", "Radius"),
        24),
    "PyHost_cs_CA7F2B78_Torus": (
        ENT + "WrpCs_Torus_CA7F2B78", ctors("Torus", 4) + " call_000_ToMesh "
        + pairs("Radius", "Tube", "RadialSegments", "TubularSegments", "Arc"), 20),
    "PyHost_cs_18A0E8D3_RectangularTorus": (
        ENT + "WrpCs_Rectangu_18A0E8D3", ctors("RectangularTorus", 2) + " call_000_ToMesh "
        + pairs("InnerRadius", "OuterRadius", "Height", "Arc", "AngleStart", "RadialSegments"), 20),
    "PyHost_cs_E5A1FB6A_LinearExtrusion": (
        ENT + "WrpCs_LinearEx_E5A1FB6A", ctors("LinearExtrusion", 2) + " call_000_ToMesh "
        + pairs("Shape", "Direction", "Height", "Slices", "Center", "TwistOffset", "Twist"), 22),
    "PyHost_cs_E2A4C62F_RevolvedAreaSolid": (
        ENT + "WrpCs_Revolved_E2A4C62F", "ctor_000_RevolvedAreaSolid call_000_ToMesh "
        + pairs("AngleStart", "AngleEnd", "Axis", "Origin", "Shape"), 17),
    "PyHost_cs_4A1B4FC9_SweptAreaSolid": (
        ENT + "WrpCs_SweptAre_4A1B4FC9", "ctor_000_SweptAreaSolid call_000_ToMesh "
        + pairs("Shape", "Directrix", "StartPoint", "EndPoint"), 15),
}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names, slots = EXPECTED[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == slots
    assert_host_block(host, managed, entries)
