"""The load and save options of every format and the glTF compression settings: each host binds
its published entry table in order on its own managed wrapper type (constructors, then getter
and setter of each property in table order, then the cast entries), and each Python type derives
from its published base and carries exactly its own published properties."""
import json

import pytest

from isolated import run_python
from listing_support import CLASS_CASTS, assert_host_block

FORMATS_NS = "WrpNs_Velmor.WrpNs_Polyra.WrpNs_Formats."

# class: (hash, managed wrapper stem, Python base, constructor entries, properties as
# "ManagedName python_name" pairs in table order, read-write unless marked "(get)")
OPTIONS = {
    "GltfCompression": ("223CB821", "GltfComp", "object", "", ""),
    "DracoCompression": ("E887B7B6", "DracoCom", "GltfCompression", "000",
                         "CompressionLevel compression_level"),
    "MeshoptCompression": ("8B58B869", "MeshoptC", "GltfCompression", "000",
                           "Fallback fallback, UseKhrExtension use_khr_extension, Level level"),
    "GltfLoadOptions": ("1AE84DC0", "GltfLoad", "LoadOptions", "000", "FlipTexCoordV flip_tex_coord_v"),
    "GltfSaveOptions": ("6D1F6A02", "GltfSave", "SaveOptions", "000 001", """
        PrettyPrint pretty_print, FallbackNormal fallback_normal, EmbedAssets embed_assets,
        ImageFormat image_format, UseCommonMaterials use_common_materials,
        ExternalDracoEncoder external_draco_encoder, FlipTexCoordV flip_tex_coord_v,
        BufferFile buffer_file, SaveExtras save_extras, ApplyUnitScale apply_unit_scale,
        Compression compression, DracoCompression draco_compression"""),
    "DracoSaveOptions": ("6786333A", "DracoSav", "SaveOptions", "000", """
        PositionBits position_bits, TextureCoordinateBits texture_coordinate_bits,
        ColorBits color_bits, NormalBits normal_bits, CompressionLevel compression_level,
        ApplyUnitScale apply_unit_scale, PointCloud point_cloud"""),
    "FbxLoadOptions": ("DF8126CB", "FbxLoadO", "LoadOptions", "000 001",
                       "KeepBuiltinGlobalSettings keep_builtin_global_settings, CompatibleMode compatible_mode"),
    "FbxSaveOptions": ("B80A04CC", "FbxSaveO", "SaveOptions", "000 001", """
        ReusePrimitiveMesh reuse_primitive_mesh, EnableCompression enable_compression,
        FoldRepeatedCurveData fold_repeated_curve_data,
        ExportLegacyMaterialProperties export_legacy_material_properties,
        VideoForTexture video_for_texture, EmbedTextures embed_textures,
        GenerateVertexElementMaterial generate_vertex_element_material"""),
    "ObjLoadOptions": ("C4D10CDB", "ObjLoadO", "LoadOptions", "000", """
        FlipCoordinateSystem flip_coordinate_system, EnableMaterials enable_materials, Scale scale,
        NormalizeNormal normalize_normal"""),
    "ObjSaveOptions": ("338F9E88", "ObjSaveO", "SaveOptions", "000", """
        ApplyUnitScale apply_unit_scale, PointCloud point_cloud, Verbose verbose, SerializeW serialize_w,
        EnableMaterials enable_materials, FlipCoordinateSystem flip_coordinate_system,
        AxisSystem axis_system"""),
    "StlLoadOptions": ("584EBCFE", "StlLoadO", "LoadOptions", "000 001",
                       "FlipCoordinateSystem flip_coordinate_system, RecalculateNormal recalculate_normal"),
    "StlSaveOptions": ("6F551229", "StlSaveO", "SaveOptions", "000 001",
                       "AxisSystem axis_system, FlipCoordinateSystem flip_coordinate_system"),
    "UsdSaveOptions": ("DE32ADB3", "UsdSaveO", "SaveOptions", "000 001",
                       "PrimitiveToMesh primitive_to_mesh, ExportMetaData export_meta_data"),
    "XLoadOptions": ("BBF2305B", "XLoadOpt", "LoadOptions", "000", "FlipCoordinateSystem flip_coordinate_system"),
    "PdfLoadOptions": ("A10707BB", "PdfLoadO", "LoadOptions", "000", "Password password"),
    "PdfSaveOptions": ("06C05D7F", "PdfSaveO", "SaveOptions", "000", """
        RenderMode render_mode, LightingScheme lighting_scheme, BackgroundColor background_color,
        FaceColor face_color, AuxiliaryColor auxiliary_color, FlipCoordinateSystem flip_coordinate_system,
        EmbedTextures embed_textures"""),
    "PlyLoadOptions": ("5614CB68", "PlyLoadO", "LoadOptions", "000", "FlipCoordinateSystem flip_coordinate_system"),
    "PlySaveOptions": ("81074F98", "PlySaveO", "SaveOptions", "000 001", """
        PointCloud point_cloud, FlipCoordinate flip_coordinate, VertexElement vertex_element,
        FaceElement face_element, FaceProperty face_property, AxisSystem axis_system"""),
    "UrdfLoadOptions": ("560326A9", "UrdfLoad", "LoadOptions", "000",
                        "LoadCollisionGeometry load_collision_geometry"),
    "UrdfSaveOptions": ("81F6A9D8", "UrdfSave", "SaveOptions", "000", "Indented indented, MeshFormat mesh_format"),
    "XtLoadOptions": ("F7B58B5A", "XtLoadOp", "LoadOptions", "000", "TessellationTolerance tessellation_tolerance"),
    "RvmLoadOptions": ("BA545FF9", "RvmLoadO", "LoadOptions", "000 001", """
        GenerateMaterials generate_materials, CylinderRadialSegments cylinder_radial_segments,
        DishLongitudeSegments dish_longitude_segments, DishLatitudeSegments dish_latitude_segments,
        TorusTubularSegments torus_tubular_segments, RectangularTorusSegments rectangular_torus_segments,
        CenterScene center_scene, AttributePrefix attribute_prefix, LookupAttributes lookup_attributes"""),
    "RvmSaveOptions": ("0D210093", "RvmSaveO", "SaveOptions", "000 001", """
        FileNote file_note, Author author, CreationTime creation_time, AttributePrefix attribute_prefix,
        AttributeListFile attribute_list_file, ExportAttributes export_attributes"""),
    "U3dLoadOptions": ("39B0EFF1", "U3dLoadO", "LoadOptions", "000", "FlipCoordinateSystem flip_coordinate_system"),
    "U3dSaveOptions": ("9EB19992", "U3dSaveO", "SaveOptions", "000", """
        FlipCoordinateSystem flip_coordinate_system, MeshCompression mesh_compression,
        ExportNormals export_normals, ExportTextureCoordinates export_texture_coordinates,
        ExportVertexDiffuse export_vertex_diffuse, ExportVertexSpecular export_vertex_specular,
        EmbedTextures embed_textures"""),
    "JtLoadOptions": ("1558F253", "JtLoadOp", "LoadOptions", "000", """
        LoadProperties load_properties, LoadPMI load_pmi, LevelOfDetail level_of_detail,
        LoadXtBRep load_xt_b_rep"""),
    "JtSaveOptions": ("7239482D", "JtSaveOp", "SaveOptions", "000", """
        FlipCoordinateSystem flip_coordinate_system, ExportNormals export_normals,
        VertexQuantizationBits vertex_quantization_bits"""),
    "Microsoft3MFSaveOptions": ("C82F02E0", "Microsof", "SaveOptions", "000",
                                "EnableCompression enable_compression, BuildAll build_all"),
    "Discreet3dsLoadOptions": ("74539515", "Discreet", "LoadOptions", "000", """
        GammaCorrectedColor gamma_corrected_color, FlipCoordinateSystem flip_coordinate_system,
        ApplyAnimationTransform apply_animation_transform"""),
    "Discreet3dsSaveOptions": ("E32B135C", "Discreet", "SaveOptions", "000", """
        ExportLight export_light, ExportCamera export_camera,
        DuplicatedNameSeparator duplicated_name_separator,
        DuplicatedNameCounterBase duplicated_name_counter_base,
        DuplicatedNameCounterFormat duplicated_name_counter_format, MasterScale master_scale,
        GammaCorrectedColor gamma_corrected_color, FlipCoordinateSystem flip_coordinate_system,
        HighPreciseColor high_precise_color"""),
    "QorwSaveOptions": ("75B6281D", "QorwSave", "SaveOptions", "000",
                        "ExportMetaData export_meta_data, MetaDataPrefix meta_data_prefix"),
    "AmfSaveOptions": ("B6EB949F", "AmfSaveO", "SaveOptions", "000", "EnableCompression enable_compression"),
    "ColladaSaveOptions": ("E49E3176", "ColladaS", "SaveOptions", "000",
                           "Indented indented, TransformStyle transform_style"),
    "Html5SaveOptions": ("1CFA6B4E", "Html5Sav", "SaveOptions", "000", """
        ShowGrid show_grid, ShowRulers show_rulers, ShowUI show_ui, OrientationBox orientation_box,
        UpVector up_vector, FarPlane far_plane, NearPlane near_plane, LookAt look_at,
        CameraPosition camera_position, FieldOfView field_of_view"""),
}

# The published host sizes, where the Parts count the entries.
ENTRY_COUNTS = {
    "GltfCompression": 5, "DracoCompression": 8, "MeshoptCompression": 12, "GltfLoadOptions": 8,
    "GltfSaveOptions": 31, "FbxLoadOptions": 11, "FbxSaveOptions": 21, "ObjLoadOptions": 14,
    "ObjSaveOptions": 20, "StlLoadOptions": 11, "StlSaveOptions": 11, "UsdSaveOptions": 11, "XLoadOptions": 8,
    "RvmLoadOptions": 25, "RvmSaveOptions": 19, "U3dLoadOptions": 8, "U3dSaveOptions": 20,
    "JtLoadOptions": 14, "JtSaveOptions": 12, "Microsoft3MFSaveOptions": 10,
}


def properties(cls):
    text = OPTIONS[cls][4]
    return [pair.split() for pair in text.replace("\n", " ").split(",") if pair.strip()]


def entries(cls):
    ctors = ["ctor_%s_%s" % (i, cls) for i in OPTIONS[cls][3].split()]
    accessors = [e for managed, _ in properties(cls) for e in ("get_" + managed, "set_" + managed)]
    return ctors + accessors + CLASS_CASTS


def test_thirty_four_classes_are_covered():
    assert len(OPTIONS) == 34


@pytest.mark.parametrize("cls", sorted(OPTIONS))
def test_host_binds_the_published_entries_in_order(cls):
    hash_, stem = OPTIONS[cls][:2]
    found = entries(cls)
    assert_host_block("PyHost_cs_%s_%s" % (hash_, cls), "%sWrpCs_%s_%s" % (FORMATS_NS, stem, hash_), found)
    if cls in ENTRY_COUNTS:
        assert len(found) == ENTRY_COUNTS[cls]


_TYPES_SCRIPT = r"""
import json, velmor.polyra
f = velmor.polyra.formats
out = {}
for n in %r:
    t = getattr(f, n)
    out[n] = {"base": t.__base__.__name__, "own": sorted(k for k in vars(t) if not k.startswith("_"))}
    try:  # the types are final: no Python subclass
        type("Sub", (t,), {})
        out[n]["final"] = False
    except TypeError:
        out[n]["final"] = True
print("TYPES " + json.dumps(out))
"""


@pytest.fixture(scope="module")
def found():
    done = run_python(_TYPES_SCRIPT % sorted(OPTIONS))
    lines = [l for l in done.stdout.splitlines() if l.startswith("TYPES ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("TYPES "):])


@pytest.mark.parametrize("cls", sorted(OPTIONS))
def test_types_derive_from_their_base_and_carry_their_own_properties(found, cls):
    info = found[cls]
    assert info["base"] == OPTIONS[cls][2]
    assert info["final"]
    names = [python for _, python in properties(cls)]
    assert set(info["own"]) - {"get_type"} == set(names)
