"""The generated host blocks of the geometry, mesh, polygon-tool, vertex-element and texture-data
types, written from their published binding-order tables."""
import pytest

from listing_support import assert_host_block
from listing_support import CLASS_CAST_TEXT as CASTS, IMPLEMENTABLE_CAST_TEXT as IFACE_OPS

ENTITIES = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities.WrpCs_"
RENDER = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Render.WrpCs_"

EXPECTED = {
    "PyHost_cs_97120DDE_Geometry": (
        ENTITIES + "Geometry_97120DDE",
        "ctor_000_Geometry call_000_CreateElement call_001_CreateElement call_000_CreateElementUV"
        " call_001_CreateElementUV call_000_GetElement call_000_GetVertexElementOfUV call_000_AddElement"
        " get_Visible set_Visible get_Deformers get_ControlPoints get_CastShadows set_CastShadows"
        " get_ReceiveShadows set_ReceiveShadows get_VertexElements" + CASTS),
    "PyHost_cs_CE3293EA_Mesh": (
        ENTITIES + "Mesh_CE3293EA",
        "ctor_000_Mesh ctor_001_Mesh ctor_002_Mesh ctor_003_Mesh ctor_004_Mesh call_000_CreatePolygon"
        " call_001_CreatePolygon call_002_CreatePolygon call_003_CreatePolygon call_000_Optimize call_001_Optimize"
        " call_000_GetPolygonSize call_000_ToMesh call_000_DoBoolean call_000_IsManifold call_000_Union"
        " call_000_Difference call_000_Intersect call_000_Triangulate get_Edges get_PolygonCount get_Polygons"
        + CASTS),
    "PyHost_cs_9AC2C653_BooleanOperand": (
        ENTITIES + "BooleanO_9AC2C653", "call_000_Of call_001_Of call_002_Of get_Operand" + CASTS),
    "PyHost_cs_B97E2427_BooleanOperator": (
        ENTITIES + "BooleanO_B97E2427",
        "ctor_000_BooleanOperator ctor_001_BooleanOperator call_000_ToMesh get_Operator set_Operator get_First"
        " set_First get_Second set_Second" + CASTS),
    "PyHost_cs_019FFDC4_TriMesh": (
        ENTITIES + "TriMesh_019FFDC4",
        "ctor_000_TriMesh call_000_FromMesh call_001_FromMesh call_000_IndicesToArray call_001_IndicesToArray"
        " call_000_CopyFrom call_000_BeginVertex call_000_EndVertex call_000_WriteVerticesTo"
        " call_000_Write16bIndicesTo call_000_Write32bIndicesTo call_000_VerticesToArray call_000_FromRawData"
        " call_000_LoadVerticesFromBytes call_000_AddTriangle call_000_ReadVector4 call_000_ReadFVector4"
        " call_000_ReadVector3 call_000_ReadFVector3 call_000_ReadVector2 call_000_ReadFVector2"
        " call_000_ReadDouble call_000_ReadFloat get_VertexDeclaration get_VerticesCount get_IndicesCount"
        " get_UnmergedVerticesCount get_Capacity get_VerticesSizeInBytes" + CASTS),
    "PyHost_cs_001A45E6_PointCloud": (
        ENTITIES + "PointClo_001A45E6",
        "ctor_000_PointCloud ctor_001_PointCloud call_000_FromGeometry call_001_FromGeometry"
        " call_000_GetEntityRendererKey get_Dimension set_Dimension" + CASTS),
    "PyHost_cs_22AF51A0_IMeshConvertible": (ENTITIES + "IMeshCon_22AF51A0", "call_000_ToMesh" + IFACE_OPS),
    "PyHost_cs_1875AF17_PolygonBuilder": (
        ENTITIES + "PolygonB_1875AF17", "ctor_000_PolygonBuilder call_000_Begin call_000_AddVertex call_000_End" + CASTS),
    "PyHost_cs_76FB6B2D_PolygonModifier": (
        ENTITIES + "PolygonM_76FB6B2D",
        " ".join("call_%03d_Triangulate" % i for i in range(6))
        + " call_000_MergeMesh call_001_MergeMesh call_002_MergeMesh call_000_Scale call_001_Scale"
        " call_000_GenerateUV call_001_GenerateUV call_000_SplitMesh call_001_SplitMesh call_002_SplitMesh"
        " call_000_BuildTangentBinormal call_001_BuildTangentBinormal call_000_ApplyTransform"
        " call_000_GenerateNormal" + CASTS),
    "PyHost_cs_2BF64E40_VertexElement": (
        ENTITIES + "VertexEl_2BF64E40",
        "call_000_SetIndices call_000_Clear get_VertexElementType get_Name set_Name get_MappingMode"
        " set_MappingMode get_ReferenceMode set_ReferenceMode get_Indices" + CASTS),
    "PyHost_cs_768E867E_VertexElementBoolsTemplate": (
        ENTITIES + "VertexEl_768E867E", "call_000_CopyTo call_000_SetData call_000_Clear" + CASTS),
    "PyHost_cs_2D8A432C_VertexElementDoublesTemplate": (
        ENTITIES + "VertexEl_2D8A432C", "call_000_CopyTo call_000_SetData call_000_Clear" + CASTS),
    "PyHost_cs_2BCEBDF1_VertexElementIntsTemplate": (
        ENTITIES + "VertexEl_2BCEBDF1", "call_000_CopyTo call_000_SetData call_000_Clear get_Data" + CASTS),
    "PyHost_cs_04BEE807_VertexElementFVector": (
        ENTITIES + "VertexEl_04BEE807",
        "call_000_SetData call_001_SetData call_002_SetData call_000_CopyTo call_000_Clear get_Data" + CASTS),
    "PyHost_cs_B5CE5189_IIndexedVertexElement": (ENTITIES + "IIndexed_B5CE5189", "get_Indices" + IFACE_OPS),
    "PyHost_cs_B8C2466E_VertexElementUV": (
        ENTITIES + "VertexEl_B8C2466E",
        "ctor_000_VertexElementUV ctor_001_VertexElementUV call_000_AddData call_001_AddData" + CASTS),
    "PyHost_cs_682485BC_VertexElementMaterial": (
        ENTITIES + "VertexEl_682485BC", "ctor_000_VertexElementMaterial call_000_Clear" + CASTS),
    "PyHost_cs_828DCF0F_VertexElementUserData": (
        ENTITIES + "VertexEl_828DCF0F", "ctor_000_VertexElementUserData call_000_Clear get_Data set_Data" + CASTS),
    "PyHost_cs_22B12904_TextureData": (
        RENDER + "TextureD_22B12904",
        "ctor_000_TextureData ctor_001_TextureData ctor_002_TextureData call_000_Save call_001_Save call_002_Save"
        " call_000_MapPixels call_001_MapPixels call_002_MapPixels call_000_FromStream call_000_FromFile"
        " call_000_TransformPixelFormat get_Data get_Width get_Height get_Stride get_BytesPerPixel get_PixelFormat"
        + CASTS),
    "PyHost_cs_D904785F_PixelMapping": (
        RENDER + "PixelMap_D904785F", "get_Stride get_Height get_Width get_Data" + CASTS),
}

# The kinds that add nothing but their constructor, under their hash.
PLAIN_KINDS = {
    "ABAB98C0": "Binormal", "B8F0E38F": "Normal", "7CF5ACCE": "Specular", "C8979F69": "Tangent",
    "563E5A37": "VertexColor", "834D2C8A": "EdgeCrease", "2509A773": "Hole", "C0331B60": "PolygonGroup",
    "66641923": "SmoothingGroup", "D8173212": "VertexCrease", "95CF6731": "Visibility", "6B9D9D28": "Weight",
}
for _hash, _kind in PLAIN_KINDS.items():
    EXPECTED["PyHost_cs_%s_VertexElement%s" % (_hash, _kind)] = (
        ENTITIES + "VertexEl_" + _hash, "ctor_000_VertexElement%s" % _kind + CASTS)


@pytest.mark.parametrize("host", sorted(EXPECTED))
def test_host_block_follows_the_entry_table(host):
    managed, names = EXPECTED[host]
    assert_host_block(host, managed, names)
