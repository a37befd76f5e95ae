"""The renderer's variable table and its post-processing effects against the stand-in's software
render model, in a fresh interpreter (a case file, see isolated.py): a table starts neutral, its
settable variables round trip through the strict converters, its products follow the matrices
they are made of, and an effect keeps its name and its input. The renderer hands both out; here the
stand-in's test entries make them as the renderer does."""
import ctypes
import struct

import pytest

import velmor.polyra as polyra

from protocol_helpers import ledger_back_at_its_start, standin_assembly  # noqa: F401 (autouse fixture)
from protocol_helpers import LIB, xyz

R, U = polyra.render, polyra.utilities
ASSEMBLY = standin_assembly()
ASSEMBLY.velmor_standin_render_variables.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_double,
                                                     ctypes.c_double, ctypes.c_double, ctypes.POINTER(ctypes.c_double)]
ASSEMBLY.velmor_standin_render_variables.restype = ctypes.c_void_p

IDENTITY = [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]


def result(converter, handle):
    """The handle as the result converter of the declared type makes it."""
    convert = getattr(LIB, "wrpPy_conv_clr_to_py_" + converter)
    convert.argtypes, convert.restype = [ctypes.c_void_p], ctypes.py_object
    return convert(handle)


def made(kind):
    converter = {"renderer_variables": "3DD6DA12_RendererVariableManager",
                 "post_processing": "7E6E7D59_PostProcessing", "texture_2d": "C5EBA752_ITextureUnit"}[kind]
    return result(converter, ASSEMBLY.velmor_standin_render_object(kind.encode(), 2, 2))


def told(world, size, seconds, ambient):
    """A table the renderer told a world matrix, a viewport size, a time and an ambient colour."""
    flat = (ctypes.c_double * 16)(*[v for row in world for v in row])
    return result("3DD6DA12_RendererVariableManager", ASSEMBLY.velmor_standin_render_variables(
        flat, size[0], size[1], seconds, (ctypes.c_double * 3)(*ambient)))


def rows(m):
    return [[getattr(m, "m%d%d" % (r, c)) for c in range(4)] for r in range(4)]


def fmatrix(values):
    return U.FMatrix4(*[float(v) for row in values for v in row])


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def test_a_new_table_starts_neutral():
    v = made("renderer_variables")
    assert type(v) is R.RendererVariableManager
    for name in ("matrix_world", "matrix_view", "matrix_projection", "matrix_light_space", "matrix_view_projection",
                 "matrix_world_view_projection", "matrix_world_normal"):
        value = getattr(v, name)
        assert type(value) is U.FMatrix4 and rows(value) == IDENTITY, name
    for name in ("camera_position", "shadow_caster", "world_ambient"):
        assert type(getattr(v, name)) is U.FVector3 and xyz(getattr(v, name)) == (0.0, 0.0, 0.0), name
    size = v.viewport_size
    assert type(size) is U.FVector2 and (size.x, size.y) == (0.0, 0.0)
    assert (v.world_time, v.depth_bias, v.shadowmap) == (0.0, 0.0, None)
    # Every read is a value of its own.
    assert v.camera_position is not v.camera_position and v.matrix_view is not v.matrix_view


def test_settable_variables_round_trip_through_the_strict_converters():
    v, unit = made("renderer_variables"), made("texture_2d")
    matrix = [[0.1 * (4 * r + c) for c in range(4)] for r in range(4)]
    for name in ("matrix_view", "matrix_projection", "matrix_light_space"):
        setattr(v, name, fmatrix(matrix))
        assert rows(getattr(v, name)) == [[f32(x) for x in row] for row in matrix], name
    for name in ("camera_position", "shadow_caster"):
        setattr(v, name, U.FVector3(1.0, -2.5, 0.1))
        assert xyz(getattr(v, name)) == (1.0, -2.5, f32(0.1)), name
    # A value read is a copy: changing it leaves the table alone.
    read = v.matrix_view
    read.m00 = 5.0
    assert v.matrix_view.m00 == 0.0
    for value, back in ((0.25, 0.25), (0.1, f32(0.1)), (1e40, float("inf")), (type("F", (float,), {})(2.0), 2.0)):
        v.depth_bias = value
        assert v.depth_bias == back, value
    v.shadowmap = unit
    assert type(v.shadowmap) is R.ITextureUnit and v.shadowmap == unit
    v.shadowmap = None
    assert v.shadowmap is None
    v.shadowmap = R.ITexture2D._cast_as(unit).value
    assert type(v.shadowmap) is R.ITextureUnit


@pytest.mark.parametrize("name, value, message", [
    ("matrix_view", None, "can't build FMatrix4 value from 'NoneType'"),
    ("matrix_light_space", U.Matrix4(), "can't build FMatrix4 value from 'velmor.polyra.utilities.Matrix4'"),
    ("camera_position", None, "can't build FVector3 value from 'NoneType'"),
    ("shadow_caster", U.Vector3(1.0, 2.0, 3.0), "can't build FVector3 value from 'velmor.polyra.utilities.Vector3'"),
    ("depth_bias", 1, "numeric argument expected, got 'int'"),
    ("shadowmap", 5, "can't build ITextureUnit value from 'int'"),
])
def test_refused_values_leave_the_variable_as_it_was(name, value, message):
    v = made("renderer_variables")
    before = repr(getattr(v, name))
    with pytest.raises(TypeError) as e:
        setattr(v, name, value)
    assert str(e.value) == message
    assert repr(getattr(v, name)) == before
    with pytest.raises(AttributeError) as e:
        delattr(v, name)
    assert str(e.value) == ("'velmor.polyra.render.RendererVariableManager' object does not support deletion of "
                            "'%s' property" % name)


@pytest.mark.parametrize("name", ["world_time", "matrix_view_projection", "matrix_world_view_projection",
                                  "matrix_world", "matrix_world_normal", "viewport_size", "world_ambient"])
def test_what_the_renderer_tells_is_read_only(name):
    v = made("renderer_variables")
    with pytest.raises(AttributeError):
        setattr(v, name, getattr(v, name))


def test_the_products_follow_the_matrices_they_are_made_of():
    # The world scales by (2, 4, 0.5), turns a quarter about z, then moves by (5, 6, 7).
    world = [[0.0, 2.0, 0.0, 0.0], [-4.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.5, 0.0], [5.0, 6.0, 7.0, 1.0]]
    v = told(world, (640.0, 480.0), 1.5, (0.25, 0.5, 1.0))
    view = [[1.0, 0.0, 0.0, 0.0], [0.0, 1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, -10.0, 1.0]]
    projection = [[2.0, 0.0, 0.0, 0.0], [0.0, 3.0, 0.0, 0.0], [0.0, 0.0, -1.0, -1.0], [0.0, 0.0, 0.0, 0.0]]
    v.matrix_view, v.matrix_projection = fmatrix(view), fmatrix(projection)
    assert rows(v.matrix_world) == world
    # Row vectors: a point is drawn at p World View Projection.
    assert rows(v.matrix_view_projection) == [[2.0, 0.0, 0.0, 0.0], [0.0, 3.0, 0.0, 0.0], [0.0, 0.0, -1.0, -1.0],
                                              [0.0, 0.0, 10.0, 10.0]]
    assert rows(v.matrix_world_view_projection) == [[0.0, 6.0, 0.0, 0.0], [-8.0, 0.0, 0.0, 0.0],
                                                    [0.0, 0.0, -0.5, -0.5], [10.0, 18.0, 3.0, 3.0]]
    # Normals: the inverse transpose of the linear part, without the translation.
    assert rows(v.matrix_world_normal) == [[0.0, 0.5, 0.0, 0.0], [-0.25, 0.0, 0.0, 0.0], [0.0, 0.0, 2.0, 0.0],
                                           [0.0, 0.0, 0.0, 1.0]]
    size = v.viewport_size
    assert (size.x, size.y, v.world_time, xyz(v.world_ambient)) == (640.0, 480.0, 1.5, (0.25, 0.5, 1.0))
    flat = told([[1.0, 0.0, 0.0, 0.0], [0.0, 0.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]],
                (1.0, 1.0), 0.0, (0.0, 0.0, 0.0))
    with pytest.raises(RuntimeError) as e:
        flat.matrix_world_normal
    assert "System.InvalidOperationException" in str(e.value) and "not invertible" in str(e.value)
    assert rows(flat.matrix_world_view_projection)[1] == [0.0] * 4


def test_an_effect_keeps_its_name_and_its_input():
    effect, unit = made("post_processing"), made("texture_2d")
    assert type(effect) is R.PostProcessing and isinstance(effect, polyra.QorObject)
    assert (effect.name, effect.input) == ("effect", None)
    effect.name = "blur"
    assert effect.name == "blur"
    effect.input = R.ITexture2D._cast_as(unit).value
    assert type(effect.input) is R.ITextureUnit and effect.input == unit and effect.input is not effect.input
    effect.input = None
    assert effect.input is None
    with pytest.raises(TypeError) as e:
        effect.input = 5
    assert str(e.value) == "can't build ITextureUnit value from 'int'"
    with pytest.raises(AttributeError) as e:
        del effect.input
    assert str(e.value) == "'velmor.polyra.render.PostProcessing' object does not support deletion of 'input' property"
