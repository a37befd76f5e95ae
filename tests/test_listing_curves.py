"""The generated host blocks of the curve types and of the end point: host class, managed wrapper
type and entry names in binding order, as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import ENT


# host class: (managed wrapper type, entry names in binding order before the cast operations)
EXPECTED = {
    "PyHost_cs_4AC62BA0_Curve": (ENT + "WrpCs_Curve_4AC62BA0", "call_000_GetEntityRendererKey get_Color set_Color"),
    "PyHost_cs_3BBE71E7_Line": (
        ENT + "WrpCs_Line_3BBE71E7",
        "ctor_000_Line ctor_001_Line call_000_FromPoints call_000_MakeDefaultIndices get_Visible set_Visible"
        " get_Segments"),
    "PyHost_cs_3FA7D480_Circle": (ENT + "WrpCs_Circle_3FA7D480",
                                  "ctor_000_Circle ctor_001_Circle get_Radius set_Radius"),
    "PyHost_cs_E7F0BA35_Ellipse": (
        ENT + "WrpCs_Ellipse_E7F0BA35",
        "ctor_000_Ellipse ctor_001_Ellipse get_SemiAxis1 set_SemiAxis1 get_SemiAxis2 set_SemiAxis2"),
    "PyHost_cs_97A4BEE5_CompositeCurve": (ENT + "WrpCs_Composit_97A4BEE5",
                                          "ctor_000_CompositeCurve call_000_AddSegment get_Segments"),
    # The nested class's wrapper type is named after its own name, not its owner's.
    "PyHost_cs_E6743FD5_Segment": (ENT + "WrpCs_Segment_E6743FD5",
                                   "ctor_000_Segment get_Curve set_Curve get_SameDirection set_SameDirection"),
    "PyHost_cs_42215DA2_NurbsCurve": (
        ENT + "WrpCs_NurbsCur_42215DA2",
        "ctor_000_NurbsCurve ctor_001_NurbsCurve call_000_Evaluate call_000_EvaluateAt get_Order set_Order"
        " get_Degree set_Degree get_Dimension set_Dimension get_CurveType set_CurveType get_Rational set_Rational"),
    "PyHost_cs_179DEB36_TransformedCurve": (
        ENT + "WrpCs_Transfor_179DEB36",
        "ctor_000_TransformedCurve ctor_001_TransformedCurve get_TransformMatrix set_TransformMatrix"
        " get_BasisCurve set_BasisCurve"),
    "PyHost_cs_5CD4B83E_TrimmedCurve": (
        ENT + "WrpCs_TrimmedC_5CD4B83E",
        "ctor_000_TrimmedCurve get_BasisCurve set_BasisCurve get_First set_First get_Second set_Second"
        " get_SameDirection set_SameDirection"),
}

SLOTS = {"PyHost_cs_4AC62BA0_Curve": 8, "PyHost_cs_3BBE71E7_Line": 12, "PyHost_cs_3FA7D480_Circle": 9,
         "PyHost_cs_E7F0BA35_Ellipse": 11, "PyHost_cs_97A4BEE5_CompositeCurve": 8, "PyHost_cs_E6743FD5_Segment": 10,
         "PyHost_cs_42215DA2_NurbsCurve": 19, "PyHost_cs_179DEB36_TransformedCurve": 11,
         "PyHost_cs_5CD4B83E_TrimmedCurve": 14}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == SLOTS[host]
    assert_host_block(host, managed, entries)


def test_the_end_point_binds_no_cast_from():
    assert_host_block("PyHost_cs_BE8297D1_EndPoint", ENT + "WrpCs_EndPoint_BE8297D1",
                      "ctor_000_EndPoint ctor_001_EndPoint ctor_002_EndPoint call_000_FromDegree call_000_FromRadian"
                      " get_IsCartesianPoint get_AsPoint get_AsValue btp_TypeOf btp_CastTo btp_ReInterpretObj"
                      " btp_CastAs btp_IsAssignable btp_GetTpExtraBind btp_GetTpExtraTie")
