"""The generated host blocks of the animation and deformer classes: host class, managed wrapper
type and entry names in binding order, as the published entry tables give them."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block

ANIM = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Animation."
DEFO = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Deformers."

# host class: (managed wrapper type, entry names in binding order, the cast operations implied last)
EXPECTED = {
    "PyHost_cs_9D1C8FFF_AnimationClip": (
        ANIM + "WrpCs_Animatio_9D1C8FFF",
        "ctor_000_AnimationClip ctor_001_AnimationClip call_000_CreateAnimationNode get_Animations"
        " get_Description set_Description get_Start set_Start get_Stop set_Stop"),
    "PyHost_cs_CBE90873_AnimationNode": (
        ANIM + "WrpCs_Animatio_CBE90873",
        "ctor_000_AnimationNode ctor_001_AnimationNode call_000_GetKeyframeSequence"
        " call_001_GetKeyframeSequence call_000_FindBindPoint call_000_GetBindPoint"
        " call_000_CreateBindPoint get_BindPoints get_SubAnimations"),
    "PyHost_cs_20B0DA5B_AnimationChannel": (
        ANIM + "WrpCs_Animatio_20B0DA5B",
        "get_ComponentType get_DefaultValue set_DefaultValue get_KeyframeSequence set_KeyframeSequence"),
    "PyHost_cs_20470625_KeyframeSequence": (
        ANIM + "WrpCs_Keyframe_20470625",
        "ctor_000_KeyframeSequence ctor_001_KeyframeSequence call_000_Add call_001_Add call_000_Reset"
        " get_BindPoint get_KeyFrames get_PostBehavior get_PreBehavior"),
    "PyHost_cs_47C02433_KeyFrame": (
        ANIM + "WrpCs_KeyFrame_47C02433",
        "ctor_000_KeyFrame get_Time set_Time get_Value set_Value get_Interpolation set_Interpolation"
        " get_TangentWeightMode set_TangentWeightMode get_StepMode set_StepMode"
        " get_NextInTangent set_NextInTangent get_OutTangent set_OutTangent get_OutWeight set_OutWeight"
        " get_NextInWeight set_NextInWeight get_Tension set_Tension get_Continuity set_Continuity"
        " get_Bias set_Bias get_IndependentTangent set_IndependentTangent get_Flat set_Flat"
        " get_TimeIndependentTangent set_TimeIndependentTangent"),
    "PyHost_cs_C8215442_BindPoint": (
        ANIM + "WrpCs_BindPoin_C8215442",
        "ctor_000_BindPoint call_000_AddChannel call_001_AddChannel call_000_GetKeyframeSequence"
        " call_000_CreateKeyframeSequence call_000_BindKeyframeSequence call_000_GetChannel"
        " call_000_ResetChannels get_Property get_Channels get_ChannelsCount"),
    "PyHost_cs_B119A21E_Extrapolation": (
        ANIM + "WrpCs_Extrapol_B119A21E",
        "get_Type set_Type get_RepeatCount set_RepeatCount"),
    "PyHost_cs_E3AD5DE1_Bone": (
        DEFO + "WrpCs_Bone_E3AD5DE1",
        "ctor_000_Bone ctor_001_Bone call_000_GetWeight call_000_SetWeight get_LinkMode set_LinkMode"
        " get_WeightCount get_Transform set_Transform get_BoneTransform set_BoneTransform"
        " get_Node set_Node btp_SqGetItem btp_SqSetItem"),
    "PyHost_cs_2D9072DA_Deformer": (
        DEFO + "WrpCs_Deformer_2D9072DA",
        "get_Owner"),
    "PyHost_cs_DFA621BC_MorphTargetChannel": (
        DEFO + "WrpCs_MorphTar_DFA621BC",
        "ctor_000_MorphTargetChannel ctor_001_MorphTargetChannel call_000_GetWeight call_000_SetWeight"
        " get_Weights get_ChannelWeight set_ChannelWeight get_Targets getsa_DefaultWeight"),
    "PyHost_cs_B41B253C_MorphTargetDeformer": (
        DEFO + "WrpCs_MorphTar_B41B253C",
        "ctor_000_MorphTargetDeformer ctor_001_MorphTargetDeformer get_Channels"),
    "PyHost_cs_DA0EE189_SkinDeformer": (
        DEFO + "WrpCs_SkinDefo_DA0EE189",
        "ctor_000_SkinDeformer ctor_001_SkinDeformer get_Bones"),
}

@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names.split() + CLASS_CASTS)
