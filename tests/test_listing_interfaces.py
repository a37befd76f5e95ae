"""The generated host blocks of the interfaces that Python classes implement, and the places of
their reverse calls, written from their entry tables and the reverse-call table."""
import re

import pytest

from listing_support import assert_host_block
from conftest import BUILD_DIR
from listing_support import IMPLEMENTABLE_CAST_TEXT as IFACE_OPS, ROOT_NS as ROOT


EXPECTED = {
    "PyHost_cs_9D78FD0F_IOrientable": (
        ROOT + "WrpNs_Entities.WrpCs_IOrienta_9D78FD0F",
        "get_Direction set_Direction get_Target set_Target" + IFACE_OPS),
    "PyHost_cs_39C38BC9_ICommandList": (
        ROOT + "WrpNs_Render.WrpCs_ICommand_39C38BC9",
        "call_000_Draw call_001_Draw call_000_DrawIndex call_001_DrawIndex call_000_PushConstants"
        " call_001_PushConstants call_000_BindPipeline call_000_BindVertexBuffer call_000_BindIndexBuffer"
        " call_000_BindDescriptorSet" + IFACE_OPS),
    "PyHost_cs_75AC1BD5_ITextureCodec": (
        ROOT + "WrpNs_Render.WrpCs_ITexture_75AC1BD5", "call_000_GetDecoders call_000_GetEncoders" + IFACE_OPS),
    "PyHost_cs_4DC0613B_ITextureDecoder": (ROOT + "WrpNs_Render.WrpCs_ITexture_4DC0613B", "call_000_Decode" + IFACE_OPS),
    "PyHost_cs_EFB2BAB9_ITextureEncoder": (
        ROOT + "WrpNs_Render.WrpCs_ITexture_EFB2BAB9", "call_000_Encode get_FileExtension" + IFACE_OPS),
    # The registry of codecs: static members, no instance handle.
    "PyHost_cs_BC429D46_TextureCodec": (
        ROOT + "WrpNs_Render.WrpCs_TextureC_BC429D46",
        "ctor_000_TextureCodec call_000_GetSupportedEncoderFormats call_000_RegisterCodec call_000_Encode"
        " call_000_Decode btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable"),
    "PyHost_cs_57FFB281_IRenderQueue": (
        ROOT + "WrpNs_Render.WrpCs_IRenderQ_57FFB281", "call_000_Add" + IFACE_OPS),
    # The class that takes an ICommandList.
    "PyHost_cs_F519C73B_PushConstant": (
        ROOT + "WrpNs_Render.WrpCs_PushCons_F519C73B",
        "ctor_000_PushConstant call_000_Write call_001_Write call_002_Write call_003_Write call_004_Write"
        " call_005_Write call_000_Commit btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable"),
}


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names)


# Position (from 0) of each reverse call the generated code places, as the reverse-call table gives it.
PLACES = {
    "rwpPy_pafn_EA872FA4_INamedObject_000_get_name": 0,
    "rwpPy_pafn_B5CE5189_IIndexedVertexElement_000_get_indices": 1,
    "rwpPy_mtfn_22AF51A0_IMeshConvertible_000_to_mesh": 2,
    "rwpPy_pafn_9D78FD0F_IOrientable_000_get_direction": 3,
    "rwpPy_pafn_9D78FD0F_IOrientable_000_set_direction": 4,
    "rwpPy_pafn_9D78FD0F_IOrientable_000_get_target": 5,
    "rwpPy_pafn_9D78FD0F_IOrientable_000_set_target": 6,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_pipeline": 7,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_vertex_buffer": 8,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_index_buffer": 9,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_bind_descriptor_set": 10,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_draw": 11,
    "rwpPy_mtfn_39C38BC9_ICommandList_001_draw": 12,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_draw_index": 13,
    "rwpPy_mtfn_39C38BC9_ICommandList_001_draw_index": 14,
    "rwpPy_mtfn_39C38BC9_ICommandList_000_push_constants": 15,
    "rwpPy_mtfn_39C38BC9_ICommandList_001_push_constants": 16,
    "rwpPy_mtfn_57FFB281_IRenderQueue_000_add": 17,
    "rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_decoders": 18,
    "rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_encoders": 19,
    "rwpPy_mtfn_4DC0613B_ITextureDecoder_000_decode": 20,
    "rwpPy_mtfn_EFB2BAB9_ITextureEncoder_000_encode": 21,
    "rwpPy_pafn_EFB2BAB9_ITextureEncoder_000_get_file_extension": 22,
}


def test_reverse_calls_take_their_places():
    placed = {}
    for source in (BUILD_DIR / "generated" / "polyra").glob("polyra_*.cpp"):
        for position, name in re.findall(r"m_all_regltp_pytocsfx\[(\d+)\] = reinterpret_cast<void\*>\((\w+)\)",
                                         source.read_text()):
            placed[name] = int(position)
    assert {name: PLACES.get(name) for name in placed} == placed
    # Every one whose member has a Python face; the direction's come with Vector3.
    assert set(PLACES) - set(placed) <= {"rwpPy_pafn_9D78FD0F_IOrientable_000_get_direction",
                                         "rwpPy_pafn_9D78FD0F_IOrientable_000_set_direction"}
