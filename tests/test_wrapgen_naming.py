"""The generator's naming engine against names taken from the published API tables."""
import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tools", "wrapgen"))
import naming  # noqa: E402


@pytest.mark.parametrize("managed, python", [
    ("CreateChildNode", "create_child_node"),
    ("AssetInfo", "asset_info"),
    ("MetaDatas", "meta_datas"),
    ("IOConfig", "io_config"),            # an upper-case run ends before a capitalised word
    ("ReadFVector3", "read_f_vector3"),   # a single capital is a word of its own
    ("ReadVector3", "read_vector3"),      # trailing digits stay with their word
    ("SemiAxis2", "semi_axis2"),
    ("Length2", "length2"),
    ("Write16bIndicesTo", "write_16b_indices_to"),  # a digit run followed by a letter breaks
    ("M00", "m00"),                       # an upper-case run keeps its digits
    ("UV0Set", "uv0_set"),
    ("UnitX", "unit_x"),
    ("with_geometric_transform", "with_geometric_transform"),  # underscores stay
    ("WithGeometricTransform", "with_geometric_transform"),
    ("From", "from_address"),
    ("from", "from_address"),
    ("FromAddress", "from_address"),
    ("x", "x"),
])
def test_snake_case(managed, python):
    assert naming.snake_case(managed) == python


@pytest.mark.parametrize("managed, python", [
    ("TriangleFan", "TRIANGLE_FAN"),
    ("RGBA8", "RGBA8"),
    ("Position", "POSITION"),
    ("Texture2D", "TEXTURE_2D"),
    ("Microsoft3MF", "MICROSOFT_3MF"),
])
def test_upper_snake_case(managed, python):
    assert naming.upper_snake_case(managed) == python


@pytest.mark.parametrize("namespace, name, hash_, expected", [
    ((), "Node", "5537FA29", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Node_5537FA29"),
    ((), "SceneObject", "5664B608", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_SceneObj_5664B608"),
    ((), "CustomObject", "3B4B5043", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_CustomOb_3B4B5043"),
    ((), "QorObject", "AE7C9C0E", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_QorObjec_AE7C9C0E"),
    ((), "PropertyFlags", "25C382EF", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Property_25C382EF"),
    ((), "Axis", "DE37D4F2", "WrpNs_Velmor.WrpNs_Polyra.WrpCs_Axis_DE37D4F2"),
    (("Entities",), "NurbsDirection", "B0396941",
     "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities.WrpCs_NurbsDir_B0396941"),
    (("Entities",), "ApertureMode", "C63F6ED0",
     "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities.WrpCs_Aperture_C63F6ED0"),
    (("Entities",), "Segment", "E6743FD5",
     "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Entities.WrpCs_Segment_E6743FD5"),
    (("Formats", "GLTF"), "StructuralMetadata", "00000000",
     "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Formats.WrpNs_GLTF.WrpCs_Structur_00000000"),
])
def test_managed_wrapper_type(namespace, name, hash_, expected):
    assert naming.managed_wrapper_type(namespace, name, hash_) == expected


def test_python_and_native_names():
    assert naming.python_type_name((), "Node") == "velmor.polyra.Node"
    assert naming.python_type_name(("Entities",), "Mesh") == "velmor.polyra.entities.Mesh"
    assert (naming.python_type_name(("Formats", "GLTF"), "ClassType", owner="StructuralMetadata")
            == "velmor.polyra.formats.gltf.StructuralMetadata+ClassType")
    assert naming.host_class_name("9A6B3CF51", "Property") == "PyHost_cs_9A6B3CF51_Property"
    assert naming.type_object(naming.stem("CE3293EA", "Mesh")) == "wrpPy_tyds_CE3293EA_Mesh"
    assert naming.reverse_function(naming.stem("0A1B2C3D", "IShape"), "method", 2, "area") == \
        "rwpPy_mtfn_0A1B2C3D_IShape_002_area"
    assert naming.reverse_function(naming.stem("0A1B2C3D", "IShape"), "set", 0, "size") == \
        "rwpPy_pafn_0A1B2C3D_IShape_000_set_size"
    assert naming.enum_value_type("uint8") == "uint8_t" and naming.enum_value_type(None) == "int32_t"
    assert naming.ctor_entry(1, "Node") == "ctor_001_Node"
    assert naming.call_entry(3, "CreateChildNode") == "call_003_CreateChildNode"


# Node's forty slots, written out from its published entry table.
NODE_SLOTS = """
ctor_000_Node ctor_001_Node ctor_002_Node
call_000_CreateChildNode call_001_CreateChildNode call_002_CreateChildNode
call_003_CreateChildNode call_004_CreateChildNode call_000_GetChild call_001_GetChild
call_000_Merge call_000_EvaluateGlobalTransform call_000_GetBoundingBox call_000_AddEntity
call_000_AddChildNode call_000_SelectSingleObject call_000_SelectObjects
get_AssetInfo set_AssetInfo get_Visible set_Visible get_ChildNodes get_Entity set_Entity
get_Excluded set_Excluded get_Entities get_MetaDatas get_Materials get_Material set_Material
get_ParentNode set_ParentNode get_Transform get_GlobalTransform
btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable
""".split()


def test_binding_order_of_a_class_with_every_group():
    # Declaration order interleaves single and overloaded methods; the overloaded ones bind first.
    methods = [("Merge", 1), ("CreateChildNode", 5), ("EvaluateGlobalTransform", 1),
               ("GetChild", 2), ("GetBoundingBox", 1), ("AddEntity", 1), ("AddChildNode", 1),
               ("SelectSingleObject", 1), ("SelectObjects", 1)]
    properties = [("AssetInfo", True), ("Visible", True), ("ChildNodes", False),
                  ("Entity", True), ("Excluded", True), ("Entities", False),
                  ("MetaDatas", False), ("Materials", False), ("Material", True),
                  ("ParentNode", True), ("Transform", False), ("GlobalTransform", False)]
    assert naming.binding_order("class", "Node", constructors=3, methods=methods,
                                properties=properties) == NODE_SLOTS


def test_binding_order_statics_indexer_and_kinds():
    got = naming.binding_order("value", "Vector3", constructors=1, methods=[("Dot", 1)],
                               properties=[("X", True)], statics=["Zero", "One"],
                               indexer="get_set", cast_from=True)
    assert got == ["ctor_000_Vector3", "call_000_Dot", "get_X", "set_X", "getsa_Zero",
                   "getsa_One", "btp_SqGetItem", "btp_SqSetItem", "btp_TypeOf", "btp_CastTo",
                   "btp_CastFrom", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable",
                   "btp_GetTpExtraBind", "btp_GetTpExtraTie"]
    # Only the vector types bind "btp_CastFrom".
    assert naming.binding_order("value", "Matrix4")[-7:] == [
        "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable",
        "btp_GetTpExtraBind", "btp_GetTpExtraTie"]
    assert naming.binding_order("enum", "LightType") == [
        "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_AsUniEnum", "btp_CastAs",
        "btp_IsAssignable", "btp_GetType"]
    assert naming.binding_order("static_type_of_only", "IOExtension") == ["btp_TypeOf"]
