"""The generated host blocks of the math utility classes and the box and rectangle value types:
host class, managed wrapper type and entry names in binding order, written from their entry
tables."""
import pytest

from listing_support import assert_host_block
from listing_support import CLASS_CAST_TEXT as CASTS

UTIL = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities."
# The value types' cast block: no "btp_CastFrom" on the boxes and rectangles.
VALUE_CASTS = (" btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable btp_GetTpExtraBind"
               " btp_GetTpExtraTie")

# host class: (managed wrapper type, every entry name in binding order)
EXPECTED = {
    "PyHost_cs_2AC9EF90_MathUtils": (
        UTIL + "WrpCs_MathUtil_2AC9EF90",
        "call_000_ToDegree call_001_ToDegree call_002_ToDegree call_003_ToDegree"
        " call_000_ToRadian call_001_ToRadian call_002_ToRadian call_003_ToRadian"
        " call_000_CalcNormal call_000_FindIntersection call_000_PointInsideTriangle"
        " call_000_RayIntersect call_000_Clamp" + CASTS),
    "PyHost_cs_0FE5EB42_ParseException": (
        UTIL + "WrpCs_ParseExc_0FE5EB42",
        "ctor_000_ParseException" + CASTS),
    "PyHost_cs_00892E08_TransformBuilder": (
        UTIL + "WrpCs_Transfor_00892E08",
        "ctor_000_TransformBuilder ctor_001_TransformBuilder call_000_Scale call_001_Scale"
        " call_002_Scale call_000_RotateDegree call_001_RotateDegree call_000_RotateRadian"
        " call_001_RotateRadian call_000_RotateEulerRadian call_001_RotateEulerRadian"
        " call_000_Translate call_001_Translate call_000_Compose call_000_Append call_000_Prepend"
        " call_000_Rearrange call_000_Rotate call_000_RotateEulerDegree call_000_Reset get_Matrix"
        " set_Matrix get_ComposeOrder set_ComposeOrder" + CASTS),
    "PyHost_cs_120197B8_BoundingBox": (
        UTIL + "WrpCs_Bounding_120197B8",
        "ctor_000_BoundingBox ctor_001_BoundingBox ctor_002_BoundingBox ctor_003_BoundingBox"
        " call_000_Merge call_001_Merge call_002_Merge call_003_Merge call_004_Merge call_000_Contains"
        " call_001_Contains call_000_Scale call_000_FromGeometry call_000_OverlapsWith get_Extent"
        " get_Minimum get_Maximum get_Size get_Center getsa_Null getsa_Infinite" + VALUE_CASTS),
    "PyHost_cs_047776B5_BoundingBox2D": (
        UTIL + "WrpCs_Bounding_047776B5",
        "ctor_000_BoundingBox2D ctor_001_BoundingBox2D call_000_Merge call_001_Merge get_Extent"
        " get_Minimum get_Maximum getsa_Null getsa_Infinite" + VALUE_CASTS),
    "PyHost_cs_DDC863BF_Rect": (
        UTIL + "WrpCs_Rect_DDC863BF",
        "ctor_000_Rect ctor_001_Rect call_000_Contains get_Width set_Width get_Height set_Height get_X"
        " set_X get_Y set_Y get_Left get_Right get_Top get_Bottom" + VALUE_CASTS),
    "PyHost_cs_98523053_RelativeRectangle": (
        UTIL + "WrpCs_Relative_98523053",
        "ctor_000_RelativeRectangle ctor_001_RelativeRectangle call_000_ToAbsolute call_000_FromScale"
        " get_ScaleX set_ScaleX get_ScaleY set_ScaleY get_ScaleWidth set_ScaleWidth get_ScaleHeight"
        " set_ScaleHeight get_OffsetX set_OffsetX get_OffsetY set_OffsetY get_OffsetWidth set_OffsetWidth"
        " get_OffsetHeight set_OffsetHeight" + VALUE_CASTS),
}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names)
