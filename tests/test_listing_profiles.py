"""The generated host blocks of the profile types: host class, managed wrapper type and entry
names in binding order, as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block

PRO = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Profiles."


def pairs(*names):
    return " ".join("get_%s set_%s" % (n, n) for n in names)


SECTION_DIMENSIONS = {
    "CShape": ("614CCAEA", "CShape", "Depth Width Girth WallThickness InternalFilletRadius"),
    "HShape": ("7AE3DB21", "HShape", "OverallDepth BottomFlangeWidth TopFlangeWidth TopFlangeThickness"
               " TopFlangeEdgeRadius TopFlangeFilletRadius BottomFlangeThickness WebThickness"
               " BottomFlangeFilletRadius BottomFlangeEdgeRadius"),
    "LShape": ("FEBA4F78", "LShape", "Depth Width Thickness FilletRadius EdgeRadius"),
    "TShape": ("D66DA17F", "TShape", "Depth FlangeWidth WebThickness FlangeThickness FilletRadius FlangeEdgeRadius"
               " WebEdgeRadius"),
    "TrapeziumShape": ("833A947A", "Trapeziu", "BottomXDim TopXDim YDim TopXOffset"),
    "UShape": ("57891143", "UShape", "Depth FlangeWidth WebThickness FlangeThickness FilletRadius EdgeRadius"),
    "ZShape": ("A8C3EBDB", "ZShape", "Depth FlangeWidth WebThickness FlangeThickness FilletRadius EdgeRadius"),
}

# host class: (managed wrapper type, entry names in binding order before the cast operations, slots)
EXPECTED = {
    "PyHost_cs_0EB68BA3_Profile": (PRO + "WrpCs_Profile_0EB68BA3", "call_000_GetEntityRendererKey", 6),
    "PyHost_cs_1AB605F6_ArbitraryProfile": (
        PRO + "WrpCs_Arbitrar_1AB605F6",
        "ctor_000_ArbitraryProfile ctor_001_ArbitraryProfile get_Curve set_Curve get_Holes", 10),
    "PyHost_cs_CB59965A_CenterLineProfile": (
        PRO + "WrpCs_CenterLi_CB59965A", "ctor_000_CenterLineProfile " + pairs("Thickness", "Curve"), 10),
    "PyHost_cs_5E051FE7_MirroredProfile": (
        PRO + "WrpCs_Mirrored_5E051FE7", "ctor_000_MirroredProfile get_BaseProfile", 7),
    "PyHost_cs_50838EEC_Text": (PRO + "WrpCs_Text_50838EEC", "ctor_000_Text " + pairs("Content", "Font", "FontSize"),
                                12),
    "PyHost_cs_08C54547_FontFile": (PRO + "WrpCs_FontFile_08C54547", "call_000_FromFile call_000_Parse", 7),
    "PyHost_cs_5DD361A7_ParameterizedProfile": (PRO + "WrpCs_Paramete_5DD361A7", "call_000_GetExtent", 6),
    "PyHost_cs_C098F214_CircleShape": (
        PRO + "WrpCs_CircleSh_C098F214", "ctor_000_CircleShape ctor_001_CircleShape call_000_GetExtent "
        + pairs("Radius"), 10),
    "PyHost_cs_F725FF19_HollowCircleShape": (
        PRO + "WrpCs_HollowCi_F725FF19", "ctor_000_HollowCircleShape " + pairs("WallThickness"), 8),
    "PyHost_cs_986A8D29_EllipseShape": (
        PRO + "WrpCs_EllipseS_986A8D29", "ctor_000_EllipseShape call_000_GetExtent " + pairs("SemiAxis1", "SemiAxis2"),
        11),
    "PyHost_cs_9B4FC470_RectangleShape": (
        PRO + "WrpCs_Rectangl_9B4FC470", "ctor_000_RectangleShape ctor_001_RectangleShape call_000_GetExtent "
        + pairs("RoundingRadius", "XDim", "YDim"), 14),
    "PyHost_cs_840E9D2E_HollowRectangleShape": (
        PRO + "WrpCs_HollowRe_840E9D2E", "ctor_000_HollowRectangleShape " + pairs("WallThickness", "InnerFilletRadius"),
        10),
}
# The section shapes: 7 entries and two a property (27 for HShape).
SECTION_SLOTS = {"CShape": 17, "HShape": 27, "LShape": 17, "TShape": 21, "TrapeziumShape": 15, "UShape": 19,
                 "ZShape": 19}
for _name, (_hash, _short, _props) in SECTION_DIMENSIONS.items():
    EXPECTED["PyHost_cs_%s_%s" % (_hash, _name)] = (
        PRO + "WrpCs_%s_%s" % (_short, _hash), "ctor_000_%s call_000_GetExtent %s" % (_name, pairs(*_props.split())),
        SECTION_SLOTS[_name])


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names, slots = EXPECTED[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == slots
    assert_host_block(host, managed, entries)
