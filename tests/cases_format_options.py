"""The load and save options of every format and the glTF compression settings, from Python: each
constructor overload and the one a call reaches, the strict conversion of every property (a table
over every option class), deletion refusals, the inherited configuration, the narrowing of what
the bases hand out, and the handles given back (a case file, see isolated.py)."""
import gc
import sys

import pytest

import velmor.polyra as p
from velmor.polyra import FileContentType, FileFormat
f = p.formats
Vector3 = p.utilities.Vector3

import velmor_probe as ledger_probe
from protocol_helpers import call_log

ASCII, BINARY = FileContentType.ASCII, FileContentType.BINARY


class Real(float):
    pass


def axis_system():
    return p.AxisSystem(p.CoordinateSystem.RIGHT_HANDED, p.Axis.Z_AXIS)


# How each kind of property converts: values it takes, with what a read gives back (None: the
# value itself), and values it refuses, with the error and its text.
def enum_kind(enum, other):
    members = list(enum)
    return {"good": [(members[-1], None), (members[0], None)],
            "bad": [(1, TypeError, "can't build %s value from 'int'" % enum.__name__),
                    (other, TypeError, "can't build %s value from '%s'" % (enum.__name__, type(other).__name__)),
                    (None, TypeError, "can't build %s value from 'NoneType'" % enum.__name__)]}


KINDS = {
    "bool": {"good": [(True, None), (False, None)],
             "bad": [(1, TypeError, "can't build bool from 'int'"), (None, TypeError, "can't build bool from 'NoneType'")]},
    "bool?": {"good": [(True, None), (False, None), (None, None)],
              "bad": [(0, TypeError, "can't build bool from 'int'")]},
    "int32": {"good": [(-7, None), (2147483647, None), (-2147483648, None)],
              "bad": [(True, TypeError, "integer argument expected, got 'bool'"),
                      (1.5, TypeError, "integer argument expected, got 'float'"),
                      (2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range"),
                      (None, TypeError, "integer argument expected, got 'NoneType'")]},
    "double": {"good": [(2.5, None), (Real(0.25), 0.25)],
               "bad": [(2, TypeError, "numeric argument expected, got 'int'"),
                       (None, TypeError, "numeric argument expected, got 'NoneType'")]},
    "string": {"good": [("a b \u00e9\U0001F600", None), (None, None), ("", None)],
               "bad": [(3, TypeError, "can't build String from 'int'"), (b"x", TypeError, "can't build String from 'bytes'")]},
    "bytes": {"good": [(b"pw", bytearray(b"pw")), (memoryview(b"\x00\xff"), bytearray(b"\x00\xff")),
                       (None, None), (b"", bytearray())],
              "bad": [("pw", TypeError, "can't build byte[] from 'str'")]},
    "Vector3": {"good": [(Vector3(1.0, 2.0, 3.0), (1.0, 2.0, 3.0))],
                "bad": [(None, TypeError, "can't build Vector3 value from 'NoneType'"),
                        ((1.0, 2.0, 3.0), TypeError, "can't build Vector3 value from 'tuple'")]},
    "Vector3?": {"good": [(Vector3(1.0, 2.0, 3.0), (1.0, 2.0, 3.0)), (None, None)],
                 "bad": [((1.0, 2.0, 3.0), TypeError, "can't build Vector3 value from 'tuple'")]},
    "AxisSystem": {"good": [(None, None), (axis_system, "AxisSystem")],
                   "bad": [(5, TypeError, "can't build AxisSystem value from 'int'")]},
    "FileFormat": {"good": [(None, None), (FileFormat.PLY, "FileFormat")],
                   "bad": [(5, TypeError, "can't build FileFormat value from 'int'")]},
    "GltfCompression": {"good": [(None, None), (f.DracoCompression, "GltfCompression"),
                                 (f.MeshoptCompression, "GltfCompression")],
                        "bad": [(f.GltfLoadOptions, TypeError, "can't build GltfCompression value from 'velmor.polyra.formats.GltfLoadOptions'")]},
    "DracoCompressionLevel": enum_kind(f.DracoCompressionLevel, f.GltfEmbeddedImageFormat.PNG),
    "GltfEmbeddedImageFormat": enum_kind(f.GltfEmbeddedImageFormat, f.DracoCompressionLevel.FAST),
    "PdfRenderMode": enum_kind(f.PdfRenderMode, f.PdfLightingScheme.CAD),
    "PdfLightingScheme": enum_kind(f.PdfLightingScheme, f.PdfRenderMode.SOLID),
    "JtLoadLevelOfDetail": enum_kind(f.JtLoadLevelOfDetail, f.JtLoadXtBRep.NEVER),
    "JtLoadXtBRep": enum_kind(f.JtLoadXtBRep, f.JtLoadLevelOfDetail.MEDIUM),
    "ColladaTransformStyle": enum_kind(f.ColladaTransformStyle, FileContentType.ASCII),
}

# class: (a way to make one, "property kind" pairs); the properties are all read-write.
CLASSES = {
    "DracoCompression": (lambda: f.DracoCompression(), "compression_level DracoCompressionLevel"),
    "MeshoptCompression": (lambda: f.MeshoptCompression(), "fallback bool, use_khr_extension bool, level int32"),
    "GltfLoadOptions": (lambda: f.GltfLoadOptions(), "flip_tex_coord_v bool"),
    "GltfSaveOptions": (lambda: f.GltfSaveOptions(ASCII), """pretty_print bool, fallback_normal Vector3?,
        embed_assets bool, image_format GltfEmbeddedImageFormat, use_common_materials bool,
        external_draco_encoder string, flip_tex_coord_v bool, buffer_file string, save_extras bool,
        apply_unit_scale bool, compression GltfCompression, draco_compression bool"""),
    "DracoSaveOptions": (lambda: f.DracoSaveOptions(), """position_bits int32, texture_coordinate_bits int32,
        color_bits int32, normal_bits int32, compression_level DracoCompressionLevel, apply_unit_scale bool,
        point_cloud bool"""),
    "FbxLoadOptions": (lambda: f.FbxLoadOptions(), "keep_builtin_global_settings bool, compatible_mode bool"),
    "FbxSaveOptions": (lambda: f.FbxSaveOptions(BINARY), """reuse_primitive_mesh bool, enable_compression bool,
        fold_repeated_curve_data bool?, export_legacy_material_properties bool, video_for_texture bool,
        embed_textures bool, generate_vertex_element_material bool"""),
    "ObjLoadOptions": (lambda: f.ObjLoadOptions(), """flip_coordinate_system bool, enable_materials bool,
        scale double, normalize_normal bool"""),
    "ObjSaveOptions": (lambda: f.ObjSaveOptions(), """apply_unit_scale bool, point_cloud bool, verbose bool,
        serialize_w bool, enable_materials bool, flip_coordinate_system bool, axis_system AxisSystem"""),
    "StlLoadOptions": (lambda: f.StlLoadOptions(), "flip_coordinate_system bool, recalculate_normal bool"),
    "StlSaveOptions": (lambda: f.StlSaveOptions(ASCII), "axis_system AxisSystem, flip_coordinate_system bool"),
    "UsdSaveOptions": (lambda: f.UsdSaveOptions(), "primitive_to_mesh bool, export_meta_data bool"),
    "XLoadOptions": (lambda: f.XLoadOptions(ASCII), "flip_coordinate_system bool"),
    "PdfLoadOptions": (lambda: f.PdfLoadOptions(), "password bytes"),
    "PdfSaveOptions": (lambda: f.PdfSaveOptions(), """render_mode PdfRenderMode, lighting_scheme PdfLightingScheme,
        background_color Vector3, face_color Vector3, auxiliary_color Vector3, flip_coordinate_system bool,
        embed_textures bool"""),
    "PlyLoadOptions": (lambda: f.PlyLoadOptions(), "flip_coordinate_system bool"),
    "PlySaveOptions": (lambda: f.PlySaveOptions(), """point_cloud bool, flip_coordinate bool, vertex_element string,
        face_element string, face_property string, axis_system AxisSystem"""),
    "UrdfLoadOptions": (lambda: f.UrdfLoadOptions(), "load_collision_geometry bool"),
    "UrdfSaveOptions": (lambda: f.UrdfSaveOptions(), "indented bool, mesh_format FileFormat"),
    "XtLoadOptions": (lambda: f.XtLoadOptions(), "tessellation_tolerance double"),
    "RvmLoadOptions": (lambda: f.RvmLoadOptions(), """generate_materials bool, cylinder_radial_segments int32,
        dish_longitude_segments int32, dish_latitude_segments int32, torus_tubular_segments int32,
        rectangular_torus_segments int32, center_scene bool, attribute_prefix string, lookup_attributes bool"""),
    "RvmSaveOptions": (lambda: f.RvmSaveOptions(), """file_note string, author string, creation_time string,
        attribute_prefix string, attribute_list_file string, export_attributes bool"""),
    "U3dLoadOptions": (lambda: f.U3dLoadOptions(), "flip_coordinate_system bool"),
    "U3dSaveOptions": (lambda: f.U3dSaveOptions(), """flip_coordinate_system bool, mesh_compression bool,
        export_normals bool, export_texture_coordinates bool, export_vertex_diffuse bool,
        export_vertex_specular bool, embed_textures bool"""),
    "JtLoadOptions": (lambda: f.JtLoadOptions(), """load_properties bool, load_pmi bool,
        level_of_detail JtLoadLevelOfDetail, load_xt_b_rep JtLoadXtBRep"""),
    "JtSaveOptions": (lambda: f.JtSaveOptions(), "flip_coordinate_system bool, export_normals bool, "
                                                 "vertex_quantization_bits int32"),
    "Microsoft3MFSaveOptions": (lambda: f.Microsoft3MFSaveOptions(), "enable_compression bool, build_all bool"),
    "Discreet3dsLoadOptions": (lambda: f.Discreet3dsLoadOptions(), """gamma_corrected_color bool,
        flip_coordinate_system bool, apply_animation_transform bool"""),
    "Discreet3dsSaveOptions": (lambda: f.Discreet3dsSaveOptions(), """export_light bool, export_camera bool,
        duplicated_name_separator string, duplicated_name_counter_base int32, duplicated_name_counter_format string,
        master_scale double, gamma_corrected_color bool, flip_coordinate_system bool, high_precise_color bool"""),
    "QorwSaveOptions": (lambda: f.QorwSaveOptions(), "export_meta_data bool, meta_data_prefix string"),
    "AmfSaveOptions": (lambda: f.AmfSaveOptions(), "enable_compression bool"),
    "ColladaSaveOptions": (lambda: f.ColladaSaveOptions(), "indented bool, transform_style ColladaTransformStyle"),
    "Html5SaveOptions": (lambda: f.Html5SaveOptions(), """show_grid bool, show_rulers bool, show_ui bool,
        orientation_box bool, up_vector string, far_plane double, near_plane double, look_at Vector3,
        camera_position Vector3, field_of_view double"""),
}

# The configuration every load and save option object takes from its bases.
INHERITED = "encoding string, file_name string, file_system FileSystem, lookup_paths List"
SAVE_INHERITED = "export_textures bool"


def props(text):
    return [tuple(pair.split()) for pair in text.replace("\n", " ").split(",") if pair.strip()]


ROWS = [(cls, name, kind) for cls, (_, text) in sorted(CLASSES.items()) for name, kind in props(text)]


def made(value):
    """A table's value: classes and factories stand for a new object of theirs."""
    return value() if isinstance(value, type) or value is axis_system else value


def read_back(got, expected, given):
    if expected is None:
        assert got == given and type(got) is type(given)
    elif isinstance(expected, tuple):
        assert (got.x, got.y, got.z) == expected
    elif isinstance(expected, str):
        assert type(got).__name__ == expected
    else:
        assert got == expected and type(got) is type(expected)


def test_the_table_covers_every_option_class():
    assert len(CLASSES) + 1 == 34  # GltfCompression has no constructor and no property
    assert all(type(getattr(f, cls)) is type for cls in CLASSES)


@pytest.mark.parametrize("cls, name, kind", ROWS)
def test_property_round_trips_and_strict_refusals(cls, name, kind):
    options = CLASSES[cls][0]()
    for value, expected in KINDS[kind]["good"]:
        value = made(value)
        setattr(options, name, value)
        read_back(getattr(options, name), expected, value)
    kept = getattr(options, name)
    for value, error, text in KINDS[kind]["bad"]:
        value = made(value)
        with pytest.raises(error) as raised:
            setattr(options, name, value)
        assert str(raised.value) == text
        assert getattr(options, name) == kept  # the refused value changed nothing
    with pytest.raises(AttributeError) as raised:
        delattr(options, name)
    assert str(raised.value) == "'velmor.polyra.formats.%s' object does not support deletion of '%s' property" % (cls, name)


def test_value_and_class_reads_are_new_objects_of_the_declared_type():
    options = f.Html5SaveOptions()
    options.look_at = Vector3(1.0, 2.0, 3.0)
    first, second = options.look_at, options.look_at
    assert first is not second and first == second
    first.x = 9.0  # a copy: the options keep their value
    assert options.look_at.x == 1.0
    assert f.Html5SaveOptions().camera_position == Vector3(0.0, 0.0, 0.0)  # a struct always holds a value
    urdf = f.UrdfSaveOptions()
    urdf.mesh_format = FileFormat.PLY
    assert type(urdf.mesh_format) is FileFormat and urdf.mesh_format is not urdf.mesh_format
    assert type(f.PlyFormat._cast_to(urdf.mesh_format).value) is f.PlyFormat


def test_compression_reads_as_its_base_and_narrows():
    options = f.GltfSaveOptions(ASCII)
    draco = f.DracoCompression()
    draco.compression_level = f.DracoCompressionLevel.OPTIMAL
    with call_log() as calls:
        options.compression = draco
    assert [m for m, _ in calls] == ["set_Compression"]  # the subtype test needs no managed call
    read = options.compression
    assert type(read) is f.GltfCompression
    narrowed = f.DracoCompression._cast_to(read)
    assert narrowed.status == 1 and type(narrowed.value) is f.DracoCompression
    assert narrowed.value.compression_level is f.DracoCompressionLevel.OPTIMAL
    assert f.MeshoptCompression._cast_as(read).value is None
    meshopt = f.MeshoptCompression()
    meshopt.level = -5
    options.compression = meshopt
    assert f.MeshoptCompression._cast_to(options.compression).value.level == -5


# (class, args, kwargs, the constructor entry called)
CHOSEN = [
    ("GltfSaveOptions", (ASCII,), {}, "ctor_000_GltfSaveOptions"),
    ("GltfSaveOptions", (None,), {}, "ctor_001_GltfSaveOptions"),
    ("GltfSaveOptions", (), {"format": FileFormat.GLTF2}, "ctor_001_GltfSaveOptions"),
    ("GltfSaveOptions", (), {"content_type": BINARY}, "ctor_000_GltfSaveOptions"),
    ("FbxLoadOptions", (), {}, "ctor_001_FbxLoadOptions"),
    ("FbxLoadOptions", (None,), {}, "ctor_000_FbxLoadOptions"),
    ("FbxLoadOptions", (), {"format": FileFormat.FBX7400ASCII}, "ctor_000_FbxLoadOptions"),
    ("FbxSaveOptions", (None,), {}, "ctor_000_FbxSaveOptions"),
    ("FbxSaveOptions", (ASCII,), {}, "ctor_001_FbxSaveOptions"),
    ("StlLoadOptions", (), {}, "ctor_000_StlLoadOptions"),
    ("StlLoadOptions", (ASCII,), {}, "ctor_001_StlLoadOptions"),
    ("StlLoadOptions", (), {"content_type": BINARY}, "ctor_001_StlLoadOptions"),
    ("StlSaveOptions", (), {}, "ctor_000_StlSaveOptions"),
    ("StlSaveOptions", (BINARY,), {}, "ctor_001_StlSaveOptions"),
    ("UsdSaveOptions", (), {}, "ctor_000_UsdSaveOptions"),
    ("UsdSaveOptions", (None,), {}, "ctor_001_UsdSaveOptions"),
    ("UsdSaveOptions", (), {"file_format": FileFormat.USD}, "ctor_001_UsdSaveOptions"),
    ("XLoadOptions", (ASCII,), {}, "ctor_000_XLoadOptions"),
    ("PlySaveOptions", (), {}, "ctor_000_PlySaveOptions"),
    ("PlySaveOptions", (ASCII,), {}, "ctor_001_PlySaveOptions"),
    ("RvmLoadOptions", (), {}, "ctor_001_RvmLoadOptions"),
    ("RvmLoadOptions", (), {"content_type": BINARY}, "ctor_000_RvmLoadOptions"),
    ("RvmSaveOptions", (), {}, "ctor_000_RvmSaveOptions"),
    ("RvmSaveOptions", (ASCII,), {}, "ctor_001_RvmSaveOptions"),
] + [(cls, (), {}, "ctor_000_" + cls) for cls in sorted(CLASSES)
     if cls not in ("GltfSaveOptions", "FbxLoadOptions", "FbxSaveOptions", "XLoadOptions", "RvmLoadOptions")]


@pytest.mark.parametrize("cls, args, kwargs, entry", CHOSEN)
def test_the_first_overload_that_parses_is_called(cls, args, kwargs, entry):
    with call_log() as calls:
        made = getattr(f, cls)(*args, **kwargs)
    assert [m for m, _ in calls if m.startswith("ctor_")] == [entry]
    assert type(made) is getattr(f, cls)


# The argument parser's own message (its wording is the interpreter's).
PARSER = object()

# (class, args, kwargs, the TypeError's value: a list for overloaded constructors)
REFUSED = [
    ("GltfSaveOptions", (), {}, [PARSER, PARSER]),
    ("GltfSaveOptions", (0,), {}, ["can't build FileContentType value from 'int'", "can't build FileFormat value from 'int'"]),
    ("FbxSaveOptions", (), {}, [PARSER, PARSER]),
    ("FbxSaveOptions", (1,), {}, ["can't build FileFormat value from 'int'", "can't build FileContentType value from 'int'"]),
    ("StlLoadOptions", (1,), {}, [PARSER, "can't build FileContentType value from 'int'"]),
    ("UsdSaveOptions", (), {"format": None}, [PARSER, PARSER]),
    ("PlySaveOptions", (1,), {}, [PARSER, "can't build FileContentType value from 'int'"]),
    ("RvmLoadOptions", (1,), {}, ["can't build FileContentType value from 'int'", PARSER]),
    ("RvmSaveOptions", (1,), {}, [PARSER, "can't build FileContentType value from 'int'"]),
    ("XLoadOptions", (), {}, PARSER),
    ("XLoadOptions", (None,), {}, "can't build FileContentType value from 'NoneType'"),
    ("DracoCompression", (1,), {}, PARSER),
    ("GltfLoadOptions", (), {"flip_tex_coord_v": True}, PARSER),
    ("Discreet3dsLoadOptions", (), {"flip_coordinate_system": True}, PARSER),
    ("AmfSaveOptions", (), {"enable_compression": True}, PARSER),
] + [(cls, (), {}, "type has no available constructor") for cls in ("IOConfig", "LoadOptions", "SaveOptions", "GltfCompression")]


@pytest.mark.parametrize("cls, args, kwargs, message", REFUSED)
def test_refused_constructions_list_every_overloads_message(cls, args, kwargs, message):
    with call_log() as calls:
        with pytest.raises(TypeError) as raised:
            getattr(f, cls)(*args, **kwargs)
    got = raised.value.args[0]
    if isinstance(message, list):
        assert isinstance(got, list) and len(got) == len(message)
    else:
        got, message = [got], [message]
    for text, expected in zip(got, message):
        assert isinstance(text, str) and (text == expected or (expected is PARSER and text))
        if expected is PARSER:
            assert not text.startswith("can't build")
    assert not [m for m, _ in calls if m.startswith("ctor_")]


def test_every_option_object_has_its_bases_configuration():
    for cls, (make, _) in sorted(CLASSES.items()):
        if cls.endswith("Compression"):
            continue
        options = make()
        assert isinstance(options, f.SaveOptions if "Save" in cls else f.LoadOptions), cls
        for name, kind in props(INHERITED + (", " + SAVE_INHERITED if "Save" in cls else "")):
            assert hasattr(options, name), (cls, name)
        assert options.file_format is None  # made by a constructor: no format named yet
    options = f.GltfSaveOptions(ASCII)
    options.encoding, options.file_name = "utf-8", "scene.gltf"
    options.export_textures = True
    assert (options.encoding, options.file_name, options.export_textures) == ("utf-8", "scene.gltf", True)
    options.encoding = None
    assert options.encoding is None
    with pytest.raises(TypeError, match="can't build bool from 'int'"):
        options.export_textures = 1
    with pytest.raises(TypeError, match="can't build String from 'int'"):
        options.file_name = 3
    with pytest.raises(AttributeError):
        options.file_format = FileFormat.GLTF2  # read-only: the interpreter's own refusal


@pytest.mark.parametrize("value, items", [(["a", "b"], ["a", "b"]), (("c",), ["c"]), ("ab", ["a", "b"]),
                                          (None, [])])
def test_lookup_paths_take_lists_and_sequences_a_str_included(value, items):
    # None forgets the list; the stand-in's configuration then hands out a new empty one.
    options = f.ObjLoadOptions()
    options.lookup_paths = value
    got = options.lookup_paths
    assert (None if got is None else list(got)) == items


def test_lookup_paths_refuse_what_is_no_sequence():
    options = f.ObjLoadOptions()
    for value, name in [(5, "int"), ({"a"}, "set"), ((x for x in "a"), "generator")]:
        with pytest.raises(TypeError) as raised:
            options.lookup_paths = value
        assert str(raised.value) == "can't build List value from '%s'" % name


def test_casts_answer_with_each_classs_own_type():
    base = FileFormat.GLTF2.create_save_options()
    assert type(base) is f.SaveOptions
    cast = f.GltfSaveOptions._cast_to(base)
    assert cast.status == 1 and type(cast.value) is f.GltfSaveOptions
    assert f.FbxSaveOptions._cast_as(base).value is None
    assert f.GltfSaveOptions._is_assignable(base) and not f.GltfLoadOptions._is_assignable(base)
    assert f.SaveOptions._is_assignable(f.PlySaveOptions()) and not f.LoadOptions._is_assignable(f.PlySaveOptions())
    assert type(f.GltfSaveOptions._type_of()).__name__ == "Type"


def test_option_objects_pass_as_their_bases_and_only_as_them():
    scene = p.Scene()
    with pytest.raises(TypeError) as raised:
        scene.open("x", f.GltfSaveOptions(ASCII))
    assert "can't build LoadOptions value from 'velmor.polyra.formats.GltfSaveOptions'" in raised.value.args[0]
    with pytest.raises(TypeError) as raised:
        FileFormat.PLY.decode("x", f.PlySaveOptions())
    assert "can't build PlyLoadOptions value from 'velmor.polyra.formats.PlySaveOptions'" in raised.value.args[0]
    with pytest.raises(TypeError) as raised:
        f.GltfSaveOptions(ASCII).compression = f.GltfSaveOptions(ASCII)
    assert str(raised.value) == "can't build GltfCompression value from 'velmor.polyra.formats.GltfSaveOptions'"


gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()  # after the tables, which hold objects to the end


def test_ledger_and_reference_counts_are_back_at_their_start():
    witnesses = [FileContentType.ASCII, f.DracoCompressionLevel.FAST, FileFormat]
    gc.collect()  # garbage holding a witness, freed before the last count, would lower it
    counts = [sys.getrefcount(w) for w in witnesses]
    for _ in range(3):
        for cls, name, kind in ROWS:
            getattr(CLASSES[cls][0](), name)
    gc.collect()
    assert [sys.getrefcount(w) for w in witnesses] == counts
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
