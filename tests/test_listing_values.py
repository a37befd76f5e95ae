"""The host blocks of the vector, matrix and quaternion value types, written from their published
entry tables: every host binds these entries, in this order, on its managed wrapper type."""
import pytest

from listing_support import assert_host_block

UTIL = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities."
# The cast block of a value type; the vector types bind "btp_CastFrom" after "btp_CastTo".
VALUE_CASTS = "btp_TypeOf btp_CastTo btp_CastFrom btp_ReInterpretObj btp_CastAs btp_IsAssignable " \
              "btp_GetTpExtraBind btp_GetTpExtraTie"
MATRIX_CASTS = VALUE_CASTS.replace(" btp_CastFrom", "")


def ctors(name, count):
    return " ".join("ctor_%03d_%s" % (i, name) for i in range(count))


def elements():
    names = ["m%d%d" % (r, c) for r in range(4) for c in range(4)]
    return " ".join("get_%s set_%s" % (n, n) for n in names)


HOSTS = [
    ("PyHost_cs_36A91C07_Vector2", "WrpCs_Vector2_36A91C07",
     ctors("Vector2", 5) + " call_000_Dot call_000_Equals call_000_Cross call_000_Normalize call_000_CompareTo "
     "get_U set_U get_V set_V get_Length get_X set_X get_Y set_Y " + VALUE_CASTS),
    ("PyHost_cs_9F231F2D_Vector3", "WrpCs_Vector3_9F231F2D",
     ctors("Vector3", 5) + " call_000_AngleBetween call_001_AngleBetween call_000_Parse call_000_Dot "
     "call_000_Normalize call_000_Sin call_000_Cos call_000_Cross call_000_Set call_000_CompareTo "
     "get_Length2 get_Length get_X set_X get_Y set_Y get_Z set_Z getsa_Zero getsa_One getsa_UnitX getsa_UnitY "
     "getsa_UnitZ btp_SqGetItem btp_SqSetItem " + VALUE_CASTS),
    ("PyHost_cs_C0CA0D23_Vector4", "WrpCs_Vector4_C0CA0D23",
     ctors("Vector4", 6) + " call_000_Set call_001_Set call_000_CompareTo get_Length get_X set_X get_Y set_Y "
     "get_Z set_Z get_W set_W " + VALUE_CASTS),
    ("PyHost_cs_0829A688_FVector2", "WrpCs_FVector2_0829A688",
     ctors("FVector2", 4) + " call_000_CompareTo call_000_Equals get_X set_X get_Y set_Y " + VALUE_CASTS),
    ("PyHost_cs_71A3A8AE_FVector3", "WrpCs_FVector3_71A3A8AE",
     ctors("FVector3", 6) + " call_000_CompareTo call_000_Parse call_000_Normalize call_000_Cross get_X set_X "
     "get_Y set_Y get_Z set_Z getsa_Zero getsa_One getsa_UnitX getsa_UnitY getsa_UnitZ btp_SqGetItem "
     "btp_SqSetItem " + VALUE_CASTS),
    ("PyHost_cs_7E07B56C_FVector4", "WrpCs_FVector4_7E07B56C",
     ctors("FVector4", 7) + " call_000_CompareTo get_X set_X get_Y set_Y get_Z set_Z get_W set_W " + VALUE_CASTS),
    ("PyHost_cs_E2E12ED3_Matrix4", "WrpCs_Matrix4_E2E12ED3",
     ctors("Matrix4", 6) + " call_000_Translate call_001_Translate call_000_Scale call_001_Scale call_002_Scale "
     "call_000_RotateFromEuler call_001_RotateFromEuler call_000_Rotate call_001_Rotate call_000_Concatenate "
     "call_000_Transpose call_000_Normalize call_000_Inverse call_000_SetTRS call_000_ToArray call_000_Decompose "
     "get_Determinant " + elements() + " getsa_Identity " + MATRIX_CASTS),
    ("PyHost_cs_BCA5E873_FMatrix4", "WrpCs_FMatrix4_BCA5E873",
     ctors("FMatrix4", 4) + " call_000_Concatenate call_001_Concatenate call_000_Transpose call_000_Inverse "
     + elements() + " getsa_Identity " + MATRIX_CASTS),
    ("PyHost_cs_3566568D_Quaternion", "WrpCs_Quaterni_3566568D",
     ctors("Quaternion", 2) + " call_000_FromEulerAngle call_001_FromEulerAngle call_000_ToMatrix "
     "call_001_ToMatrix call_000_Conjugate call_000_Inverse call_000_Dot call_000_EulerAngles call_000_Normalize "
     "call_000_ToAngleAxis call_000_Concat call_000_FromAngleAxis call_000_FromRotation call_000_Interpolate "
     "call_000_Slerp get_Length get_W set_W get_X set_X get_Y set_Y get_Z set_Z getsa_Identity " + MATRIX_CASTS),
]

# The entry counts the tables give.
COUNTS = {"Vector2": 27, "Vector3": 38, "Vector4": 26, "FVector2": 18, "FVector3": 31, "FVector4": 24,
          "Matrix4": 63, "FMatrix4": 48, "Quaternion": 34}


@pytest.mark.parametrize("host, managed, entries", HOSTS, ids=[h[0].rsplit("_", 1)[1] for h in HOSTS])
def test_value_type_host_blocks(host, managed, entries):
    assert len(entries.split()) == COUNTS[host.rsplit("_", 1)[1]]
    assert_host_block(host, UTIL + managed, entries)
