"""The generated host blocks of the transform, property, pose and render-option classes: host
class, managed wrapper type and entry names in binding order, written from their entry tables."""
import pytest

from listing_support import assert_host_block
from listing_support import CLASS_CAST_TEXT as CASTS, ROOT_NS as ROOT


VECTOR_PROPS = ("GeometricTranslation GeometricScaling GeometricRotation Translation Scaling"
                " ScalingOffset ScalingPivot PreRotation RotationOffset RotationPivot PostRotation"
                " EulerAngles Rotation TransformMatrix")

# host class: (managed wrapper type, every entry name in binding order)
EXPECTED = {
    "PyHost_cs_71195157_Transform": (
        ROOT + "WrpCs_Transfor_71195157",
        "call_000_SetGeometricTranslation call_000_SetGeometricScaling call_000_SetGeometricRotation"
        " call_000_SetTranslation call_000_SetScale call_000_SetEulerAngles call_000_SetRotation"
        " call_000_SetPreRotation call_000_SetPostRotation "
        + " ".join("get_%s set_%s" % (p, p) for p in VECTOR_PROPS.split()) + CASTS),
    "PyHost_cs_E2490587_GlobalTransform": (
        ROOT + "WrpCs_GlobalTr_E2490587",
        "get_Translation get_Scale get_EulerAngles get_Rotation get_TransformMatrix" + CASTS),
    "PyHost_cs_9A6B3CF5_Property": (
        ROOT + "WrpCs_Property_9A6B3CF5",
        "call_000_GetBindPoint call_001_GetBindPoint call_000_GetExtra call_000_SetExtra"
        " call_000_GetKeyframeSequence get_Value set_Value get_Owner get_Name get_ValueType"
        " get_BindPoints" + CASTS),
    "PyHost_cs_64B7ABAC_PropertyCollection": (
        ROOT + "WrpCs_Property_64B7ABAC",
        "call_000_RemoveProperty call_001_RemoveProperty call_000_FindProperty call_000_Get"
        " get_Count btp_SqGetItem" + CASTS),
    "PyHost_cs_5C173042_Pose": (
        ROOT + "WrpCs_Pose_5C173042",
        "ctor_000_Pose ctor_001_Pose call_000_AddBonePose call_001_AddBonePose get_PoseType"
        " set_PoseType get_BonePoses" + CASTS),
    "PyHost_cs_5A85D81C_BonePose": (
        ROOT + "WrpCs_BonePose_5A85D81C",
        "ctor_000_BonePose get_Node set_Node get_Matrix set_Matrix get_IsLocal set_IsLocal" + CASTS),
    "PyHost_cs_18BCD49A_ImageRenderOptions": (
        ROOT + "WrpCs_ImageRen_18BCD49A",
        "ctor_000_ImageRenderOptions get_BackgroundColor set_BackgroundColor get_AssetDirectories"
        " set_AssetDirectories get_EnableShadows set_EnableShadows" + CASTS),
}

@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names)
