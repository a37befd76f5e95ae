"""The generated host blocks of the math utility classes and the box and rectangle value types:
host class, managed wrapper type and entry names in binding order, written from their entry
tables."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block

UTIL = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities."
CASTS = " " + " ".join(CLASS_CASTS)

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
}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names)
