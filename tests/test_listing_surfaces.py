"""The generated host blocks of the NURBS surface and direction, the patch and patch direction,
the shape and the half space: host class, managed wrapper type and entry names in binding order,
as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import ENT


# host class: (managed wrapper type, entry names in binding order before the cast operations)
EXPECTED = {
    "PyHost_cs_8825628D_NurbsSurface": (ENT + "WrpCs_NurbsSur_8825628D",
                                        "ctor_000_NurbsSurface ctor_001_NurbsSurface call_000_ToMesh get_U get_V"),
    "PyHost_cs_B0396941_NurbsDirection": (
        ENT + "WrpCs_NurbsDir_B0396941",
        "ctor_000_NurbsDirection get_Order set_Order get_Degree set_Degree get_Divisions set_Divisions"
        " get_Type set_Type get_Count set_Count"),
    "PyHost_cs_E3AA725D_Patch": (ENT + "WrpCs_Patch_E3AA725D", "ctor_000_Patch ctor_001_Patch get_U get_V"),
    "PyHost_cs_8E1366D4_PatchDirection": (
        ENT + "WrpCs_PatchDir_8E1366D4",
        "ctor_000_PatchDirection get_Type set_Type get_Divisions set_Divisions get_ControlPoints set_ControlPoints"
        " get_Closed set_Closed"),
    "PyHost_cs_6AE2979B_Shape": (ENT + "WrpCs_Shape_6AE2979B",
                                 "ctor_000_Shape ctor_001_Shape call_000_FromControlPoints get_Indices"),
    "PyHost_cs_82A6F85F_HalfSpace": (
        ENT + "WrpCs_HalfSpac_82A6F85F",
        "ctor_000_HalfSpace ctor_001_HalfSpace get_Normal set_Normal get_Position set_Position"),
}

SLOTS = {"PyHost_cs_8825628D_NurbsSurface": 10, "PyHost_cs_B0396941_NurbsDirection": 16,
         "PyHost_cs_E3AA725D_Patch": 9, "PyHost_cs_8E1366D4_PatchDirection": 14, "PyHost_cs_6AE2979B_Shape": 9,
         "PyHost_cs_82A6F85F_HalfSpace": 11}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == SLOTS[host]
    assert_host_block(host, managed, entries)
