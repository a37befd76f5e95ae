"""Shader programs, shader sets, shader variables and the shader error class, the renderer's
variable table, post-processing, the render factory, render parameters and window handles, in a
fresh interpreter that imports velmor.polyra (a case file, see isolated.py). Expectations come
from the published class tables. The factory, the variable table and the effects are handed out by
the renderer alone: here they are seen through their types."""
import pytest

import velmor.polyra as polyra

from protocol_helpers import call_log, ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import MARKS
from listing_support import CASTS

R = polyra.render
DISPOSABLE = ["__enter__", "__exit__"]
VARIABLES = ["world_time", "shadow_caster", "shadowmap", "matrix_light_space", "matrix_view_projection",
             "matrix_world_view_projection", "matrix_world", "matrix_world_normal", "matrix_projection", "matrix_view",
             "camera_position", "depth_bias", "viewport_size", "world_ambient"]
FACTORY = ["create_render_texture", "create_texture_unit", "create_descriptor_set", "create_cube_render_texture",
           "create_render_window", "create_vertex_buffer", "create_index_buffer", "create_shader_program",
           "create_pipeline", "create_uniform_buffer"]


@pytest.mark.parametrize("cls, base, methods, properties", [
    (R.ShaderProgram, object, DISPOSABLE, []),
    (R.ShaderSet, object, DISPOSABLE, ["lambert", "phong", "pbr", "fallback"]),
    (R.ShaderVariable, object, [], ["name"]),
    (R.ShaderException, object, [], []),
    (R.RendererVariableManager, object, [], VARIABLES),
    (R.PostProcessing, polyra.QorObject, [], ["input"]),
    (R.RenderFactory, object, FACTORY, []),
    (R.RenderParameters, object, [], ["double_buffering", "color_bits", "depth_bits", "stencil_bits"]),
    (R.WindowHandle, object, [], []),
], ids=lambda v: getattr(v, "__name__", ""))
def test_the_types_and_their_tables(cls, base, methods, properties):
    assert cls.__module__ == "velmor.polyra.render" and cls.__bases__ == (base,)
    names = [k for k in vars(cls) if not k.startswith("__") or k in DISPOSABLE]
    assert names == methods + CASTS + properties + MARKS
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


@pytest.mark.parametrize("cls", [R.ShaderProgram, R.RendererVariableManager, R.PostProcessing, R.RenderFactory,
                                 R.WindowHandle])
def test_types_without_a_constructor(cls):
    with pytest.raises(TypeError) as error:
        cls()
    assert str(error.value) == "type has no available constructor"


def test_shader_set():
    with pytest.raises(TypeError):
        R.ShaderSet(None)
    shaders = R.ShaderSet()
    for name in ("lambert", "phong", "pbr", "fallback"):
        assert getattr(shaders, name) is None
        setattr(shaders, name, None)
        with pytest.raises(TypeError) as error:
            setattr(shaders, name, R.ShaderSet())
        assert str(error.value) == "can't build ShaderProgram value from 'velmor.polyra.render.ShaderSet'"
        with pytest.raises(AttributeError) as error:
            delattr(shaders, name)
        assert str(error.value) == ("'velmor.polyra.render.ShaderSet' object does not support deletion of "
                                    "'%s' property" % name)


def test_a_with_block_disposes_the_set():
    with call_log() as calls:
        with pytest.raises(KeyError):
            with R.ShaderSet() as shaders:
                assert type(shaders) is R.ShaderSet
                raise KeyError("not suppressed")
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]


def test_shader_variable_overloads():
    both = R.ShaderStage.VERTEX_SHADER | R.ShaderStage.FRAGMENT_SHADER
    with call_log() as calls:
        assert R.ShaderVariable("matrix").name == "matrix"
        assert R.ShaderVariable("light", both).name == "light"
        assert R.ShaderVariable(name="keyed", shader_stage=R.ShaderStage.COMPUTE_SHADER).name == "keyed"
        assert R.ShaderVariable(None).name is None
    assert [m for m, _ in calls if m.startswith("ctor_")] == [
        "ctor_000_ShaderVariable", "ctor_001_ShaderVariable", "ctor_001_ShaderVariable", "ctor_000_ShaderVariable"]
    with pytest.raises(TypeError) as error:
        R.ShaderVariable("x", 1)
    messages = error.value.args[0]
    assert type(messages) is list and len(messages) == 2
    assert messages[1] == "can't build ShaderStage value from 'int'"
    with pytest.raises(AttributeError):
        R.ShaderVariable("x").name = "y"


def test_shader_exception_is_no_python_exception():
    error = R.ShaderException("bad shader")
    R.ShaderException(None)
    R.ShaderException(message="keyed")
    assert not isinstance(error, BaseException)
    with pytest.raises(TypeError):
        raise error
    with pytest.raises(TypeError) as refused:
        R.ShaderException(1)
    assert str(refused.value) == "can't build String from 'int'"


def test_render_parameters():
    parameters = R.RenderParameters(True, 32, 24, 8)
    assert (parameters.double_buffering, parameters.color_bits, parameters.depth_bits, parameters.stencil_bits) == (
        True, 32, 24, 8)
    keyed = R.RenderParameters(double_buffering=False, color_bits=16, depth_bits=0, stencil_bits=-1)
    assert keyed.double_buffering is False and keyed.stencil_bits == -1
    with pytest.raises(TypeError) as error:
        R.RenderParameters(1, 32, 24, 8)
    assert str(error.value) == "can't build bool from 'int'"
    with pytest.raises(TypeError):
        R.RenderParameters(True, 32, 24)
    parameters.double_buffering = False
    parameters.color_bits = 2 ** 31 - 1
    assert parameters.double_buffering is False and parameters.color_bits == 2 ** 31 - 1
    with pytest.raises(TypeError) as error:
        parameters.stencil_bits = 8.0
    assert str(error.value) == "integer argument expected, got 'float'"
    with pytest.raises(OverflowError) as error:
        parameters.depth_bits = 2 ** 31
    assert str(error.value) == "value '2147483648' is out of the INT32 range"
    with pytest.raises(TypeError) as error:
        parameters.double_buffering = 0
    assert str(error.value) == "can't build bool from 'int'"
    with pytest.raises(AttributeError) as error:
        del parameters.stencil_bits
    assert str(error.value) == ("'velmor.polyra.render.RenderParameters' object does not support deletion of "
                                "'stencil_bits' property")
    assert parameters.stencil_bits == 8 and parameters.depth_bits == 24


def test_window_handle_casts_refuse_other_objects():
    with pytest.raises(TypeError) as error:
        R.WindowHandle._reinterpret_obj(1)
    assert str(error.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    assert R.WindowHandle._cast_as(R.RenderParameters(True, 1, 1, 1)).value is None
