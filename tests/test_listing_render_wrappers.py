"""The generated host blocks of the shader sources, programs, sets and variables, the renderer's
variable table, the render and stencil states, post-processing, the render factory, render
parameters, window handles, the renderer and entity renderers: host class, managed wrapper type and
entry names in binding order, as the published entry tables give them (the entry counts are those
tables' own)."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block
from listing_support import REN

STAGES = ("get_ComputeShader set_ComputeShader get_GeometryShader set_GeometryShader get_VertexShader"
          " set_VertexShader get_FragmentShader set_FragmentShader")

# host class: (managed wrapper type, entries before the cast entries, entry count)
HOSTS = {
    "PyHost_cs_412C1C62_ShaderSource": ("WrpCs_ShaderSo_412C1C62", "", 5),
    "PyHost_cs_5CF4AFB5_GLSLSource": (
        "WrpCs_GLSLSour_5CF4AFB5", "ctor_000_GLSLSource call_000_DefineInclude " + STAGES, 15),
    "PyHost_cs_0E1A75A6_SPIRVSource": (
        "WrpCs_SPIRVSou_0E1A75A6",
        "ctor_000_SPIRVSource get_MaximumDescriptorSets set_MaximumDescriptorSets " + STAGES, 16),
    "PyHost_cs_605190F5_RenderState": (
        "WrpCs_RenderSt_605190F5",
        "ctor_000_RenderState call_000_CompareTo get_Blend set_Blend get_BlendColor set_BlendColor"
        " get_SourceBlendFactor set_SourceBlendFactor get_DestinationBlendFactor set_DestinationBlendFactor"
        " get_CullFace set_CullFace get_CullFaceMode set_CullFaceMode get_FrontFace set_FrontFace"
        " get_DepthTest set_DepthTest get_DepthMask set_DepthMask get_DepthFunction set_DepthFunction"
        " get_StencilTest set_StencilTest get_StencilReference set_StencilReference get_StencilMask set_StencilMask"
        " get_StencilFrontFace get_StencilBackFace get_ScissorTest set_ScissorTest get_PolygonMode set_PolygonMode",
        39),
    "PyHost_cs_A8D62AD0_StencilState": (
        "WrpCs_StencilS_A8D62AD0",
        "get_Compare set_Compare get_FailAction set_FailAction get_DepthFailAction set_DepthFailAction"
        " get_PassAction set_PassAction", 13),
    "PyHost_cs_C8004457_ShaderProgram": ("WrpCs_ShaderPr_C8004457", "", 5),
    "PyHost_cs_E622D818_ShaderSet": (
        "WrpCs_ShaderSe_E622D818",
        "ctor_000_ShaderSet get_Lambert set_Lambert get_Phong set_Phong get_Pbr set_Pbr get_Fallback set_Fallback", 14),
    "PyHost_cs_221B6E53_ShaderVariable": (
        "WrpCs_ShaderVa_221B6E53", "ctor_000_ShaderVariable ctor_001_ShaderVariable get_Name", 8),
    "PyHost_cs_03312F84_ShaderException": ("WrpCs_ShaderEx_03312F84", "ctor_000_ShaderException", 6),
    "PyHost_cs_3DD6DA12_RendererVariableManager": (
        "WrpCs_Renderer_3DD6DA12",
        "get_WorldTime get_ShadowCaster set_ShadowCaster get_Shadowmap set_Shadowmap get_MatrixLightSpace"
        " set_MatrixLightSpace get_MatrixViewProjection get_MatrixWorldViewProjection get_MatrixWorld"
        " get_MatrixWorldNormal get_MatrixProjection set_MatrixProjection get_MatrixView set_MatrixView"
        " get_CameraPosition set_CameraPosition get_DepthBias set_DepthBias get_ViewportSize get_WorldAmbient", 26),
    "PyHost_cs_7E6E7D59_PostProcessing": ("WrpCs_PostProc_7E6E7D59", "get_Input set_Input", 7),
    "PyHost_cs_B33EB51E_RenderFactory": (
        "WrpCs_RenderFa_B33EB51E",
        "call_000_CreateRenderTexture call_001_CreateRenderTexture call_000_CreateTextureUnit"
        " call_001_CreateTextureUnit call_000_CreateDescriptorSet call_000_CreateCubeRenderTexture"
        " call_000_CreateRenderWindow call_000_CreateVertexBuffer call_000_CreateIndexBuffer"
        " call_000_CreateShaderProgram call_000_CreatePipeline call_000_CreateUniformBuffer", 17),
    "PyHost_cs_95461659_RenderParameters": (
        "WrpCs_RenderPa_95461659",
        "ctor_000_RenderParameters get_DoubleBuffering set_DoubleBuffering get_ColorBits set_ColorBits"
        " get_DepthBits set_DepthBits get_StencilBits set_StencilBits", 14),
    "PyHost_cs_834C2C11_WindowHandle": ("WrpCs_WindowHa_834C2C11", "", 5),
    "PyHost_cs_C0356501_Renderer": (
        "WrpCs_Renderer_C0356501",
        "call_000_ClearCache call_000_GetPostProcessing call_000_Execute call_000_CreateRenderer"
        " call_000_RegisterEntityRenderer call_000_Render get_ShaderSet set_ShaderSet get_Variables"
        " get_PresetShaders set_PresetShaders get_RenderFactory get_AssetDirectories get_PostProcessings"
        " get_EnableShadows set_EnableShadows get_RenderTarget get_Node set_Node get_Frustum set_Frustum"
        " get_RenderStage get_Material set_Material get_Shader set_Shader get_FallbackEntityRenderer"
        " set_FallbackEntityRenderer", 33),
    "PyHost_cs_1B899216_EntityRenderer": (
        "WrpCs_EntityRe_1B899216",
        "ctor_000_EntityRenderer ctor_001_EntityRenderer call_000_Initialize call_000_ResetSceneCache"
        " call_000_FrameBegin call_000_FrameEnd call_000_PrepareRenderQueue call_000_RenderEntity"
        " call_000_Dispose", 14),
}


@pytest.mark.parametrize("host", sorted(HOSTS))
def test_host_follows_the_entry_table(host):
    managed, names, count = HOSTS[host]
    entries = names.split() + CLASS_CASTS
    assert len(entries) == count
    assert_host_block(host, REN + managed, entries)
