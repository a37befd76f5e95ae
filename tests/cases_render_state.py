"""Shader sources (GLSL text, SPIR-V byte code) and the render and stencil states, in a fresh
interpreter that imports velmor.polyra (a case file, see isolated.py). Expectations come from the
published class tables."""
import sys

import pytest

import velmor.polyra as polyra
import velmor_convert_probe as probe

from protocol_helpers import call_log, ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import MARKS
from listing_support import CASTS

R, U = polyra.render, polyra.utilities
ShaderSource, GLSLSource, SPIRVSource = R.ShaderSource, R.GLSLSource, R.SPIRVSource
RenderState, StencilState = R.RenderState, R.StencilState
FVector4 = U.FVector4

STAGES = ["compute_shader", "geometry_shader", "vertex_shader", "fragment_shader"]


def members(calls, prefix):
    return [(m, a) for m, a in calls if m.startswith(prefix)]


# --- the types ---

@pytest.mark.parametrize("cls, base, methods, properties", [
    (ShaderSource, object, [], []),
    (GLSLSource, ShaderSource, ["define_include"], STAGES),
    (SPIRVSource, ShaderSource, [], ["maximum_descriptor_sets"] + STAGES),
    (RenderState, object, ["__enter__", "__exit__", "compare_to"],
     ["blend", "blend_color", "source_blend_factor", "destination_blend_factor", "cull_face", "cull_face_mode",
      "front_face", "depth_test", "depth_mask", "depth_function", "stencil_test", "stencil_reference",
      "stencil_mask", "stencil_front_face", "stencil_back_face", "scissor_test", "polygon_mode"]),
    (StencilState, object, [], ["compare", "fail_action", "depth_fail_action", "pass_action"]),
], ids=lambda v: getattr(v, "__name__", ""))
def test_the_types_and_their_tables(cls, base, methods, properties):
    assert cls.__module__ == "velmor.polyra.render" and cls.__bases__ == (base,)
    names = [k for k in vars(cls) if not k.startswith("__") or k in ("__enter__", "__exit__")]
    assert names == methods + CASTS + properties + MARKS
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize("cls", [ShaderSource, StencilState])
def test_types_without_a_constructor(cls):
    with pytest.raises(TypeError) as error:
        cls()
    assert str(error.value) == "type has no available constructor"


@pytest.mark.parametrize("cls", [GLSLSource, SPIRVSource, RenderState])
@pytest.mark.parametrize("args, kwargs", [((1,), {}), ((), {"x": 1}), ((None,), {})])
def test_constructors_take_no_arguments(cls, args, kwargs):
    with pytest.raises(TypeError):
        cls(*args, **kwargs)


def test_sources_are_shader_sources_and_cast_back():
    glsl, spirv = GLSLSource(), SPIRVSource()
    assert isinstance(glsl, ShaderSource) and isinstance(spirv, ShaderSource)
    plain = ShaderSource._cast_to(glsl).value
    assert type(plain) is ShaderSource and not hasattr(plain, "vertex_shader")
    glsl.vertex_shader = "void main() {}"
    back = GLSLSource._cast_to(plain).value
    assert type(back) is GLSLSource and back.vertex_shader == "void main() {}"
    for source in (plain, glsl, spirv):
        got = source._cast_from(glsl)
        assert got.status == 0 and got.value is None


# --- GLSL text ---

def test_glsl_stages_round_trip_and_refuse_other_types():
    source = GLSLSource()
    for stage in STAGES:
        text = "// %s \u00e9\U0001f600" % stage
        setattr(source, stage, text)
        assert getattr(source, stage) == text
        with pytest.raises(TypeError) as error:
            setattr(source, stage, b"bytes")
        assert str(error.value) == "can't build String from 'bytes'"
        assert getattr(source, stage) == text
        with pytest.raises(AttributeError) as error:
            delattr(source, stage)
        assert str(error.value) == "'velmor.polyra.render.GLSLSource' object does not support deletion of '%s' property" % stage
    source.vertex_shader = None
    assert source.vertex_shader is None
    assert source.fragment_shader == "// fragment_shader \u00e9\U0001f600"       # each stage its own


def test_define_include():
    source = GLSLSource()
    with call_log() as calls:
        assert source.define_include("common.glsl", "float f;") is None
        assert source.define_include(file_name="none.glsl", content=None) is None
    assert members(calls, "call_000_DefineInclude") == [("call_000_DefineInclude", "set set"),
                                                       ("call_000_DefineInclude", "set null")]
    with pytest.raises(TypeError):
        source.define_include("only.glsl")
    with pytest.raises(TypeError) as error:
        source.define_include("a.glsl", 1)
    assert str(error.value) == "can't build String from 'int'"
    with pytest.raises(RuntimeError):
        source.define_include(None, "text")                 # the managed side wants a file name


# --- SPIR-V byte code ---

def test_spirv_stages_take_buffers_and_hand_out_copies():
    source = SPIRVSource()
    assert source.vertex_shader is None
    for value in (b"\x03\x02\x23\x07", bytearray(b"\x01\x02"), memoryview(b"abcdef")[1:4], b""):
        source.vertex_shader = value
        got = source.vertex_shader
        assert type(got) is bytearray and got == bytes(value)
    source.fragment_shader = b"\x00\x01\x02"
    first, second = source.fragment_shader, source.fragment_shader
    assert first is not second
    first[0] = 0xFF
    assert second == b"\x00\x01\x02" and source.fragment_shader == b"\x00\x01\x02"
    source.fragment_shader = None                              # an empty record: no byte code
    assert source.fragment_shader is None
    assert source.vertex_shader == b""                         # each stage its own


@pytest.mark.parametrize("value, error, text", [
    ("text", TypeError, "can't build byte[] from 'str'"),
    (1, TypeError, "can't build byte[] from 'int'"),
    # A memoryview refuses a simple view of a strided buffer; an exporter that lends one anyway is
    # refused by the converter, which releases it.
    (memoryview(b"abcdef")[::2], BufferError, "can't get internal buffer"),
    (probe.Exporter(3, False), BufferError, "buffer is not contiguous"),
])
def test_spirv_stage_refusals(value, error, text):
    source = SPIRVSource()
    source.compute_shader = b"kept"
    count = sys.getrefcount(value)
    lent = value.counts() if isinstance(value, probe.Exporter) else None   # exports, releases so far
    with pytest.raises(error) as raised:
        source.compute_shader = value
    assert str(raised.value) == text
    assert source.compute_shader == b"kept"
    del raised
    assert sys.getrefcount(value) == count
    if lent is not None:
        assert value.counts() == (lent[0] + 1, lent[1] + 1)


def test_a_lent_buffer_is_released():
    data = bytearray(b"\x01\x02\x03")
    source = SPIRVSource()
    source.geometry_shader = data
    data.append(4)                       # would raise BufferError while a view were still held
    assert source.geometry_shader == b"\x01\x02\x03"


def test_maximum_descriptor_sets():
    source = SPIRVSource()
    assert source.maximum_descriptor_sets == 0
    for value in (-1, 2 ** 31 - 1, -2 ** 31, 4):
        source.maximum_descriptor_sets = value
        assert source.maximum_descriptor_sets == value
    with pytest.raises(TypeError) as error:
        source.maximum_descriptor_sets = True
    assert str(error.value) == "integer argument expected, got 'bool'"
    with pytest.raises(OverflowError) as error:
        source.maximum_descriptor_sets = 2 ** 31
    assert str(error.value) == "value '2147483648' is out of the INT32 range"
    with pytest.raises(AttributeError) as error:
        del source.maximum_descriptor_sets
    assert str(error.value) == ("'velmor.polyra.render.SPIRVSource' object does not support deletion of "
                                "'maximum_descriptor_sets' property")
    assert source.maximum_descriptor_sets == 4


def test_shader_source_converter_refuses_other_objects():
    state = RenderState()
    with pytest.raises(TypeError) as error:
        state.compare_to(GLSLSource())
    assert str(error.value) == "can't build RenderState value from 'velmor.polyra.render.GLSLSource'"


# --- render state ---

ENUMS = [
    ("source_blend_factor", R.BlendFactor, R.BlendFactor.ONE, R.BlendFactor.SRC_ALPHA),
    ("destination_blend_factor", R.BlendFactor, R.BlendFactor.ZERO, R.BlendFactor.ONE_MINUS_SRC_ALPHA),
    ("cull_face_mode", R.CullFaceMode, R.CullFaceMode.BACK, R.CullFaceMode.BOTH),
    ("front_face", R.FrontFace, R.FrontFace.COUNTER_CLOCKWISE, R.FrontFace.CLOCKWISE),
    ("depth_function", R.CompareFunction, R.CompareFunction.LESS, R.CompareFunction.G_EQUAL),
    ("polygon_mode", R.PolygonMode, R.PolygonMode.FILL, R.PolygonMode.LINE),
]
BOOLS = [("blend", False), ("cull_face", False), ("depth_test", True), ("depth_mask", True),
         ("stencil_test", False), ("scissor_test", False)]


@pytest.mark.parametrize("name, enum, default, other", ENUMS, ids=[e[0] for e in ENUMS])
def test_enumeration_properties(name, enum, default, other):
    state = RenderState()
    got = getattr(state, name)
    assert type(got) is enum and got is default
    setattr(state, name, other)
    assert getattr(state, name) is other
    for bad in (int(other), None, R.StencilAction.KEEP if enum is not R.StencilAction else R.BlendFactor.ONE):
        with pytest.raises(TypeError) as error:
            setattr(state, name, bad)
        assert str(error.value) == "can't build %s value from '%s'" % (enum.__name__, type(bad).__name__)
    assert getattr(state, name) is other
    with pytest.raises(AttributeError) as error:
        delattr(state, name)
    assert str(error.value) == "'velmor.polyra.render.RenderState' object does not support deletion of '%s' property" % name


@pytest.mark.parametrize("name, default", BOOLS, ids=[b[0] for b in BOOLS])
def test_bool_properties(name, default):
    state = RenderState()
    assert getattr(state, name) is default
    setattr(state, name, not default)
    assert getattr(state, name) is (not default)
    for bad in (1, 0, None):
        with pytest.raises(TypeError) as error:
            setattr(state, name, bad)
        assert str(error.value) == "can't build bool from '%s'" % type(bad).__name__
    assert getattr(state, name) is (not default)


def test_stencil_reference_and_mask():
    state = RenderState()
    assert state.stencil_mask == 4294967295 and state.stencil_reference == 0
    for value in (0, 1, 2 ** 31, 4294967295):
        state.stencil_mask = value
        assert state.stencil_mask == value            # never negative
    with pytest.raises(OverflowError) as error:
        state.stencil_mask = 4294967296
    assert str(error.value) == "value '4294967296' is out of the UINT32 range"
    with pytest.raises(OverflowError):
        state.stencil_mask = -1
    state.stencil_reference = -1
    assert state.stencil_reference == -1
    with pytest.raises(OverflowError) as error:
        state.stencil_reference = 2147483648
    assert str(error.value) == "value '2147483648' is out of the INT32 range"
    assert state.stencil_reference == -1 and state.stencil_mask == 4294967295


def test_blend_color_is_a_value():
    state = RenderState()
    first = state.blend_color
    assert type(first) is FVector4 and (first.x, first.y, first.z, first.w) == (0.0, 0.0, 0.0, 0.0)
    state.blend_color = FVector4(0.25, 0.5, 0.75, 1.0)
    a, b = state.blend_color, state.blend_color
    assert a is not b and (a.x, a.y, a.z, a.w) == (0.25, 0.5, 0.75, 1.0)
    a.x = 9.0
    assert state.blend_color.x == 0.25                 # the state keeps its own copy
    with pytest.raises(TypeError) as error:
        state.blend_color = None
    assert str(error.value) == "can't build FVector4 value from 'NoneType'"


def test_stencil_faces_are_changed_in_place():
    state = RenderState()
    front, again, back = state.stencil_front_face, state.stencil_front_face, state.stencil_back_face
    assert type(front) is StencilState and front is not again
    assert front.compare is R.CompareFunction.ALWAYS and front.pass_action is R.StencilAction.KEEP
    front.compare = R.CompareFunction.EQUAL
    front.fail_action = R.StencilAction.ZERO
    front.depth_fail_action = R.StencilAction.INVERT
    front.pass_action = R.StencilAction.REPLACE
    face = state.stencil_front_face
    assert (face.compare, face.fail_action, face.depth_fail_action, face.pass_action) == (
        R.CompareFunction.EQUAL, R.StencilAction.ZERO, R.StencilAction.INVERT, R.StencilAction.REPLACE)
    assert again.compare is R.CompareFunction.EQUAL
    assert back.compare is R.CompareFunction.ALWAYS and back.fail_action is R.StencilAction.KEEP
    del front, again
    assert state.stencil_front_face.pass_action is R.StencilAction.REPLACE      # each read owns its handle
    with pytest.raises(TypeError) as error:
        back.compare = R.StencilAction.KEEP
    assert str(error.value) == "can't build CompareFunction value from 'StencilAction'"
    with pytest.raises(TypeError) as error:
        back.pass_action = 2
    assert str(error.value) == "can't build StencilAction value from 'int'"
    with pytest.raises(AttributeError) as error:
        del back.depth_fail_action
    assert str(error.value) == ("'velmor.polyra.render.StencilState' object does not support deletion of "
                                "'depth_fail_action' property")
    for name in ("stencil_front_face", "stencil_back_face"):
        with pytest.raises(AttributeError):
            setattr(state, name, back)


def test_compare_to():
    a, b = RenderState(), RenderState()
    with call_log() as calls:
        assert a.compare_to(b) == 0
        assert a.compare_to(other=None) == 1
    assert members(calls, "call_000_CompareTo") == [("call_000_CompareTo", "set"), ("call_000_CompareTo", "null")]
    b.blend = True
    assert a.compare_to(b) == -1 and b.compare_to(a) == 1
    b.blend = False
    # The blend colour comes second, component by component, before the blend factors.
    b.blend_color = U.FVector4(0.0, 0.0, 0.5, 0.0)
    assert a.compare_to(b) == -1 and b.compare_to(a) == 1
    a.blend_color, a.source_blend_factor = U.FVector4(0.0, 1.0, 0.0, 0.0), R.BlendFactor.ZERO
    assert a.compare_to(b) == 1 and b.compare_to(a) == -1
    a.blend_color, a.source_blend_factor = U.FVector4(0.0, 0.0, 0.5, 0.0), R.BlendFactor.ONE
    assert a.compare_to(b) == 0
    b.stencil_back_face.pass_action = R.StencilAction.ZERO
    assert a.compare_to(b) == -1
    with pytest.raises(TypeError) as error:
        a.compare_to(1)
    assert str(error.value) == "can't build RenderState value from 'int'"


def test_a_with_block_disposes_the_state():
    with call_log() as calls:
        with RenderState() as state:
            assert type(state) is RenderState
            state.blend = True
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]
    with call_log() as calls:
        with pytest.raises(KeyError):
            with RenderState() as state:
                raise KeyError("not suppressed")
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]
