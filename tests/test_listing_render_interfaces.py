"""The generated host blocks of the static render interfaces, of viewports and of the descriptor
updater: host class, managed wrapper type and entry names in binding order, as the published entry
tables give them. An interface host binds its own entries (none of its base's) and five built-ins."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import INTERFACE_CAST_TEXT as IFACE_OPS, REN


UNIT = ("get_Type get_Width get_Height get_Depth get_UWrap set_UWrap get_VWrap set_VWrap get_WWrap set_WWrap"
        " get_Minification set_Minification get_Magnification set_Magnification get_Mipmap set_Mipmap"
        " get_Scroll set_Scroll get_Scale set_Scale")
FLAT_TEXTURE = "call_000_Save call_001_Save call_000_Load call_000_ToBitmap"

# host class: (managed wrapper type, own entries before the built-ins)
INTERFACES = {
    "PyHost_cs_E4AD2D12_IBuffer": ("WrpCs_IBuffer_E4AD2D12", "call_000_LoadData get_Size"),
    "PyHost_cs_82935345_IIndexBuffer": (
        "WrpCs_IIndexBu_82935345",
        "call_000_LoadData call_001_LoadData call_002_LoadData call_003_LoadData get_IndexDataType get_Count"),
    "PyHost_cs_2418E672_IVertexBuffer": (
        "WrpCs_IVertexB_2418E672", "call_000_LoadData call_001_LoadData get_VertexDeclaration"),
    "PyHost_cs_35D4CD23_IDescriptorSet": ("WrpCs_IDescrip_35D4CD23", "call_000_BeginUpdate"),
    "PyHost_cs_BE34624C_IPipeline": ("WrpCs_IPipelin_BE34624C", ""),
    "PyHost_cs_5F2D2821_IRenderTarget": (
        "WrpCs_IRenderT_5F2D2821",
        "call_000_CreateViewport call_001_CreateViewport call_002_CreateViewport get_Size set_Size get_Viewports"),
    "PyHost_cs_01610243_IRenderTexture": ("WrpCs_IRenderT_01610243", "get_Targets get_DepthTexture"),
    "PyHost_cs_A2DB69EC_IRenderWindow": ("WrpCs_IRenderW_A2DB69EC", ""),
    "PyHost_cs_C5EBA752_ITextureUnit": ("WrpCs_ITexture_C5EBA752", UNIT),
    "PyHost_cs_96C2F038_ITexture1D": ("WrpCs_ITexture_96C2F038", FLAT_TEXTURE),
    "PyHost_cs_8583C4E8_ITexture2D": ("WrpCs_ITexture_8583C4E8", FLAT_TEXTURE),
    "PyHost_cs_56088ECA_ITextureCubemap": ("WrpCs_ITexture_56088ECA", "call_000_Load call_000_Save call_000_ToBitmap"),
}

CLASSES = {
    "PyHost_cs_E95F693B_Viewport": (
        "WrpCs_Viewport_E95F693B",
        "get_Frustum set_Frustum get_Enabled set_Enabled get_RenderTarget get_Area set_Area get_ZOrder set_ZOrder"
        " get_BackgroundColor set_BackgroundColor get_DepthClear set_DepthClear"),
}


@pytest.mark.parametrize("host", sorted(INTERFACES))
def test_interface_host_binds_its_own_entries_then_five_built_ins(host):
    managed, names = INTERFACES[host]
    assert_host_block(host, REN + managed, names + IFACE_OPS)


@pytest.mark.parametrize("host", sorted(CLASSES))
def test_class_host_follows_the_entry_table(host):
    managed, names = CLASSES[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == 18
    assert_host_block(host, REN + managed, entries)
