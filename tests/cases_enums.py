"""The 3D module's enumerations, run in a fresh interpreter that imports velmor.polyra
(a case file, see isolated.py). Expectations come from the published enumeration tables."""
import ctypes
import enum
import gc
import importlib._bootstrap
import pickle

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import animation, deformers, entities, formats, render, shading, utilities

import velmor_probe as ledger_probe
from protocol_helpers import call_log
from protocol_helpers import LIB

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()

# Every enumeration by submodule, in registration order.
ENUMS = {
    polyra: "PropertyFlags PoseType FileContentType CoordinateSystem Axis",
    animation: "WeightedMode StepMode ExtrapolationType Interpolation",
    deformers: "BoneLinkMode",
    entities: "LightType CurveDimension BooleanOperation ApertureMode MappingMode NurbsType "
              "PatchDirectionType VertexElementType TextureMapping SplitMeshPolicy SkeletonType "
              "RotationMode ReferenceMode ProjectionType",
    formats: "PdfRenderMode PdfLightingScheme JtLoadXtBRep JtLoadLevelOfDetail "
             "GltfEmbeddedImageFormat DracoCompressionLevel ColladaTransformStyle",
    render: "IndexDataType FrontFace EntityRendererFeatures DrawOperation CullFaceMode CubeFace "
            "CompareFunction BlendFactor PixelFormat PixelMapMode TextureType StencilAction "
            "ShaderStage RenderStage RenderQueueGroupId PresetShaders PolygonMode",
    shading: "TextureFilter WrapMode AlphaSource",
    utilities: "VertexFieldSemantic VertexFieldDataType RotationOrder ComposeOrder BoundingBoxExtent",
}
FLAGS = {"WeightedMode", "PropertyFlags", "EntityRendererFeatures", "ShaderStage"}
BUILTINS = ["_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_as_uni_enum", "_cast_as",
            "_is_assignable", "get_type", "_vlmsc2p_asserttp"]
ALL = [(module, name) for module, names in ENUMS.items() for name in names.split()]
# The module enum gives a type made by a call from inside the import machinery (that module
# names itself "importlib._bootstrap" once importlib is imported, as it is above polyra here).
ENUM_RULE_MODULE = importlib._bootstrap._call_with_frames_removed(enum.IntEnum, "Probe", [("A", 1)]).__module__


def test_every_enumeration_is_there_with_its_members():
    assert len(ALL) == 56
    assert sum(len(getattr(m, n).__members__) for m, n in ALL) == 321


@pytest.mark.parametrize("module, name", ALL, ids=[n for _, n in ALL])
def test_enumeration_shape(module, name):
    cls = getattr(module, name)
    assert cls.__name__ == name
    assert cls.__bases__ == ((enum.IntFlag,) if name in FLAGS else (enum.IntEnum,))
    # The built-ins close the dictionary, in order.
    assert [k for k in vars(cls) if k in BUILTINS] == BUILTINS
    # Built from the bare name alone: enum names the module by its rule, from the frame that
    # called it, which during the import is the import machinery's.
    assert cls.__qualname__ == name
    assert cls.__module__ == ENUM_RULE_MODULE
    # So members pickle only as far as enum allows: the type is not found under that module.
    with pytest.raises(pickle.PicklingError):
        pickle.dumps(next(iter(cls)))


def test_published_examples():
    assert len(entities.LightType) == 5 and entities.LightType(4) is entities.LightType.VOLUME
    assert entities.LightType.POINT == 0
    # Declaration order, not value order.
    assert [m.value for m in render.CullFaceMode] == [1, 2, 3]
    assert 0 not in [m.value for m in render.ShaderStage]
    names = [m.name for m in utilities.VertexFieldDataType]
    assert names.index("BYTE_VECTOR4") < names.index("INT8")
    assert (utilities.VertexFieldDataType.BYTE_VECTOR4, utilities.VertexFieldDataType.INT8) == (52, 49)
    assert animation.WeightedMode.OUT_WEIGHT | animation.WeightedMode.NEXT_IN_WEIGHT is animation.WeightedMode.BOTH
    assert [m.name for m in polyra.Axis] == ["X_AXIS", "Y_AXIS", "Z_AXIS", "NEGATIVE_X_AXIS",
                                             "NEGATIVE_Y_AXIS", "NEGATIVE_Z_AXIS"]
    assert polyra.PropertyFlags.HIDDEN == 16 and render.EntityRendererFeatures.SHADOWMAP == 4


def _in_converter(stem, byte=False):
    fn = getattr(LIB, "wrpPy_conv_py_to_clr_" + stem)
    ctype = ctypes.c_uint8 if byte else ctypes.c_int32
    fn.argtypes = [ctypes.py_object, ctypes.POINTER(ctype)]
    fn.restype = ctypes.c_int

    def convert(obj):
        out = ctype(77)
        assert fn(obj, ctypes.byref(out)) == 1
        return out.value
    return convert


def _out_converter(stem):
    fn = getattr(LIB, "wrpPy_conv_clr_to_py_" + stem)
    fn.argtypes = [ctypes.c_int32]
    fn.restype = ctypes.py_object
    return fn


@pytest.mark.parametrize("value, expected", [
    (entities.LightType.SPOT, 2),
    (1, "can't build LightType value from 'int'"),
    (None, "can't build LightType value from 'NoneType'"),
    (polyra.Axis.Y_AXIS, "can't build LightType value from 'Axis'"),
    (True, "can't build LightType value from 'bool'"),
])
def test_parameter_converter_takes_only_its_own_members(value, expected):
    convert = _in_converter("03C36DD2_LightType")
    if isinstance(expected, str):
        with pytest.raises(TypeError) as error:
            convert(value)
        assert str(error.value) == expected
    else:
        assert convert(value) == expected


def test_byte_enumeration_keeps_the_low_eight_bits():
    convert = _in_converter("1C350515_EntityRendererFeatures", byte=True)
    assert convert(render.EntityRendererFeatures(0x104)) == 4


def test_result_converter():
    to_light = _out_converter("03C36DD2_LightType")
    assert to_light(4) is entities.LightType.VOLUME
    with pytest.raises(ValueError):
        to_light(99)
    assert _out_converter("370645D7_WeightedMode")(3) is animation.WeightedMode.BOTH
    combined = _out_converter("1094BD4B_ShaderStage")(5)
    assert combined == render.ShaderStage.VERTEX_SHADER | render.ShaderStage.GEOMETRY_SHADER


@pytest.mark.parametrize("stem, has_in, has_out", [
    ("03C36DD2_LightType", True, True),
    ("360B0530_TextureMapping", True, False),
    ("E37F7332_IndexDataType", False, True),
    ("25C382EF_PropertyFlags", False, False),
    ("1C350515_EntityRendererFeatures", True, False),
])
def test_converters_exist_where_the_api_uses_them(stem, has_in, has_out):
    assert hasattr(LIB, "wrpPy_conv_py_to_clr_" + stem) == has_in
    assert hasattr(LIB, "wrpPy_conv_clr_to_py_" + stem) == has_out


def test_type_and_value_built_ins():
    assert isinstance(polyra.Axis._type_of(), brenlow.Type)
    assert isinstance(polyra.Axis.Y_AXIS.get_type(), brenlow.Type)
    boxed = polyra.Axis.Z_AXIS._as_uni_enum()
    assert isinstance(boxed, brenlow.Enum)
    cast = polyra.Axis._cast_to(boxed)
    assert (cast.status, cast.value) == (1, polyra.Axis.Z_AXIS)
    cast = polyra.Axis._cast_as(boxed)
    assert (cast.status, cast.value) == (1, polyra.Axis.Z_AXIS)
    assert polyra.Axis._is_assignable(boxed) is True
    # A box of another enumeration does not cast.
    assert polyra.CoordinateSystem._cast_to(boxed).status == 0
    assert polyra.CoordinateSystem._is_assignable(boxed) is False


def test_built_ins_that_never_reach_the_managed_side():
    with call_log() as calls:
        for arg in (None, 3, object(), polyra.Axis.X_AXIS):
            result = polyra.Axis.X_AXIS._cast_from(arg)
            assert (result.status, result.value) == (0, None)
        result = polyra.Axis._cast_as(None)
        assert (result.status, result.value) == (0, None)
        assert polyra.Axis._is_assignable(object()) is False
        assert polyra.Axis._vlmsc2p_asserttp() is Ellipsis
        assert polyra.Axis.X_AXIS._vlmsc2p_asserttp() is Ellipsis
    assert [member for member, _ in calls] == []


def test_cast_to_none_asks_with_a_null_source():
    with call_log() as calls:
        result = polyra.Axis._cast_to(None)
    assert (result.status, result.value) == (0, None)
    assert calls == [("btp_CastTo", "kind=0 handle=(nil)")]


def test_byte_values_reach_the_managed_side_unsigned():
    with call_log() as calls:
        polyra.PropertyFlags.HIDDEN.get_type()
    assert calls == [("btp_GetType", "value=16")]


@pytest.mark.parametrize("arg, type_name", [(5, "int"), (polyra.Axis.X_AXIS, "Axis"), ("x", "str")])
def test_reinterpret_refuses_anything_but_managed_objects(arg, type_name):
    with pytest.raises(TypeError) as error:
        polyra.Axis._reinterpret_obj(arg)
    assert str(error.value) == ("_reinterpret_obj() expects a .Net Object argument, got a %s object"
                                % type_name)


def test_a_reinterpretation_not_done_is_a_failure():
    # The managed side answers "not done" for a null object: that is no member with the value 0.
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            polyra.Axis._reinterpret_obj(None)
    assert [m for m, _ in calls] == ["btp_ReInterpretObj"]
    assert str(error.value) == "_reinterpret_obj() could not reinterpret the object as velmor.polyra.Axis"


def test_get_type_needs_a_member_of_the_type_itself():
    with pytest.raises(TypeError):
        polyra.Axis.get_type()   # unbound method: no member to read


def test_ledger_is_back_at_its_start():
    import gc
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
