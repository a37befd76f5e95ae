"""The hosts of the vertex layout, watermark and file-system classes of the utilities namespace:
the generated listing binds each published entry table in order on the right managed wrapper
type. A static class whose host binds only the type entry (IOExtension) has a block of one."""
import pytest

from listing_support import CLASS_CASTS, assert_host_block

UTILITIES_NS = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Utilities."

# class: (host, managed wrapper type, entry names in binding order before the cast entries)
HOSTS = {
    "VertexDeclaration": ("PyHost_cs_9DC16B45_VertexDeclaration", "WrpCs_VertexDe_9DC16B45", """
        ctor_000_VertexDeclaration call_000_Clear call_000_AddField call_000_FromGeometry
        call_000_CompareTo get_Sealed get_Count get_Size btp_SqGetItem"""),
    "VertexField": ("PyHost_cs_C7714828_VertexField", "WrpCs_VertexFi_C7714828", """
        call_000_CompareTo get_DataType get_Semantic get_Alias get_Index get_Offset get_Size"""),
    "Vertex": ("PyHost_cs_A5D09DA7_Vertex", "WrpCs_Vertex_A5D09DA7", """
        call_000_CompareTo call_000_ReadVector4 call_000_ReadFVector4 call_000_ReadVector3
        call_000_ReadFVector3 call_000_ReadVector2 call_000_ReadFVector2 call_000_ReadDouble
        call_000_ReadFloat"""),
    "Watermark": ("PyHost_cs_85B84BBC_Watermark", "WrpCs_Watermar_85B84BBC", """
        call_000_EncodeWatermark call_001_EncodeWatermark call_002_EncodeWatermark
        call_000_DecodeWatermark call_001_DecodeWatermark"""),
    "SemanticAttribute": ("PyHost_cs_330D986B_SemanticAttribute", "WrpCs_Semantic_330D986B", """
        ctor_000_SemanticAttribute ctor_001_SemanticAttribute get_Semantic get_Alias"""),
    "FileSystem": ("PyHost_cs_667417FC_FileSystem", "WrpCs_FileSyst_667417FC", """
        call_000_CreateZipFileSystem call_001_CreateZipFileSystem call_000_ReadFile
        call_000_WriteFile call_000_CreateLocalFileSystem call_000_CreateDummyFileSystem"""),
}


@pytest.mark.parametrize("cls", sorted(HOSTS))
def test_host_binds_the_published_entries_in_order(cls):
    host, wrapper, entries = HOSTS[cls]
    assert_host_block(host, UTILITIES_NS + wrapper, entries.split() + CLASS_CASTS)


def test_io_extension_binds_the_type_entry_alone():
    assert_host_block("PyHost_cs_FA01C99D_IOExtension", UTILITIES_NS + "WrpCs_IOExtens_FA01C99D", ["btp_TypeOf"])
