"""Render targets, viewports and texture units against the stand-in's software render model, in a
fresh interpreter (a case file, see isolated.py): targets and textures the library makes, the
members they share through the base interface's host, the narrowing casts, viewports' properties
with the strict converters, and the message lists of create_viewport. Expectations come from the
published tables."""
import ctypes
import gc
import math

import pytest

import velmor.polyra as polyra

from protocol_helpers import call_log, called, ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import standin_assembly
from protocol_helpers import LIB
from listing_support import REN

E, R, U, S = polyra.entities, polyra.render, polyra.utilities, polyra.shading
Vector2, Vector3, RelativeRectangle = U.Vector2, U.Vector3, U.RelativeRectangle
ASSEMBLY = standin_assembly()

# What the library's render factory gives each kind as (the declared result type).
RESULT = {"render_texture": "01610243_IRenderTexture", "cube_render_texture": "01610243_IRenderTexture",
          "render_window": "A2DB69EC_IRenderWindow", "texture_1d": "C5EBA752_ITextureUnit",
          "texture_2d": "C5EBA752_ITextureUnit", "cubemap": "C5EBA752_ITextureUnit"}


def made(kind, width=4, height=2):
    """An object of the library's software render model, as a result of its declared type."""
    convert = getattr(LIB, "wrpPy_conv_clr_to_py_" + RESULT[kind])
    convert.argtypes, convert.restype = [ctypes.c_void_p], ctypes.py_object
    return convert(ASSEMBLY.velmor_standin_render_object(kind.encode(), width, height))


def hosts_called(calls, member):
    """The managed wrapper types whose entry `member` the calls reached."""
    return [t for t, m, _ in calls if m == member]


def xy(v):
    return (v.x, v.y)


def test_targets_share_the_target_members_on_its_host():
    texture, window = made("render_texture", 4, 2), made("render_window", 3, 3)
    assert type(texture) is R.IRenderTexture and type(window) is R.IRenderWindow
    with call_log(typed=True) as calls:
        assert xy(texture.size) == (4, 2) and xy(window.size) == (3, 3)
        window.create_viewport(None)
    assert hosts_called(calls, "get_Size") == [REN + "WrpCs_IRenderT_5F2D2821"] * 2
    assert hosts_called(calls, "call_002_CreateViewport") == [REN + "WrpCs_IRenderT_5F2D2821"]
    first, second = texture.size, texture.size
    assert first is not second and xy(first) == xy(second)
    texture.size = Vector2(8.0, 6.0)
    assert xy(texture.size) == (8, 6)
    for value, error, text in [(None, TypeError, "can't build Vector2 value from 'NoneType'"),
                               ((1, 2), TypeError, "can't build Vector2 value from 'tuple'")]:
        with pytest.raises(error) as e:
            texture.size = value
        assert str(e.value) == text
    with pytest.raises(AttributeError) as e:
        del window.size
    assert str(e.value) == "'velmor.polyra.render.IRenderWindow' object does not support deletion of 'size' property"
    assert xy(texture.size) == (8, 6)


def test_create_viewport_overloads_and_their_messages():
    texture, camera = made("render_texture"), E.Camera()
    rect = RelativeRectangle.from_scale(0.0, 0.0, 0.5, 1.0)
    with call_log() as calls:
        full = texture.create_viewport(camera, Vector3(1.0, 0.0, 0.0), rect)
        two = texture.create_viewport(camera, rect=rect)
        bare = texture.create_viewport(None)
    assert [m for m, _ in calls if "CreateViewport" in m] == [
        "call_000_CreateViewport", "call_001_CreateViewport", "call_002_CreateViewport"]
    assert [type(v) for v in (full, two, bare)] == [R.Viewport] * 3
    assert (full.background_color.x, bare.frustum, type(two.frustum)) == (1, None, E.Frustum)
    # A background colour of None is refused, and three arguments fit no other overload.
    for args, messages in [
            ((camera, None, rect), ["can't build Vector3 value from 'NoneType'",
                                    "function takes at most 2 arguments (3 given)",
                                    "function takes at most 1 argument (3 given)"]),
            ((5,), ["can't build Camera value from 'int'"] * 3),
            ((), ["function missing required argument 'camera' (pos 1)"] * 3)]:
        with pytest.raises(TypeError) as e:
            texture.create_viewport(*args)
        assert e.value.args[0] == messages
    assert len(texture.viewports) == 3


def test_viewports_are_kept_by_their_target():
    texture = made("render_texture")
    assert len(texture.viewports) == 0
    one = texture.create_viewport(None)
    viewports = texture.viewports
    assert len(viewports) == 1 and viewports[0] == one
    texture.create_viewport(None)
    assert len(viewports) == 2  # a live view
    target = one.render_target
    assert type(target) is R.IRenderTarget and target == texture
    back = R.IRenderTexture._cast_as(target)
    assert type(back.value) is R.IRenderTexture and R.IRenderWindow._cast_as(target).value is None
    with pytest.raises(TypeError) as e:
        viewports.append(5)
    assert str(e.value) == "can't build Viewport value from 'int'"


def test_viewport_properties_and_their_converters():
    viewport = made("render_texture").create_viewport(None)
    with pytest.raises(TypeError) as e:
        R.Viewport()
    assert str(e.value) == "type has no available constructor"
    assert (viewport.enabled, viewport.z_order, viewport.depth_clear) == (True, 0, 1.0)
    area = viewport.area
    assert (area.scale_x, area.scale_y, area.scale_width, area.scale_height) == (0, 0, 1, 1)
    assert viewport.area is not area
    assert (viewport.background_color.x, viewport.background_color.y, viewport.background_color.z) == (0, 0, 0)
    camera = E.Camera("eye")
    viewport.frustum = camera
    assert type(viewport.frustum) is E.Frustum and viewport.frustum.name == "eye"
    viewport.frustum = None
    assert viewport.frustum is None
    viewport.enabled, viewport.z_order, viewport.depth_clear = False, -3, 0.25
    viewport.area = RelativeRectangle(1, 2, 3, 4)
    viewport.background_color = Vector3(0.5, 0.25, 1.0)
    assert (viewport.enabled, viewport.z_order, viewport.depth_clear) == (False, -3, 0.25)
    assert (viewport.area.offset_x, viewport.area.offset_height) == (1, 4)
    assert viewport.background_color.y == 0.25
    viewport.depth_clear = 1e39
    assert viewport.depth_clear == math.inf
    for name, value, error, text in [
            ("enabled", 1, TypeError, "can't build bool from 'int'"),
            ("z_order", 2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range"),
            ("z_order", 1.0, TypeError, "integer argument expected, got 'float'"),
            ("depth_clear", 0, TypeError, "numeric argument expected, got 'int'"),
            ("background_color", None, TypeError, "can't build Vector3 value from 'NoneType'"),
            ("area", Vector3(), TypeError, "can't build RelativeRectangle value from 'velmor.polyra.utilities.Vector3'"),
            ("frustum", 5, TypeError, "can't build Frustum value from 'int'")]:
        with pytest.raises(error) as e:
            setattr(viewport, name, value)
        assert str(e.value) == text, name
    with pytest.raises(AttributeError) as e:
        del viewport.depth_clear
    assert str(e.value) == "'velmor.polyra.render.Viewport' object does not support deletion of 'depth_clear' property"
    with pytest.raises(AttributeError):
        viewport.render_target = None


UNIT_NAMES = ["type", "width", "height", "depth", "u_wrap", "v_wrap", "w_wrap", "minification", "magnification",
              "mipmap", "scroll", "scale"]


@pytest.mark.parametrize("kind, derived, texture_type, size", [
    ("texture_1d", R.ITexture1D, R.TextureType.TEXTURE_1D, (8, 1, 1)),
    ("texture_2d", R.ITexture2D, R.TextureType.TEXTURE_2D, (8, 4, 1)),
    ("cubemap", R.ITextureCubemap, R.TextureType.CUBE_MAP, (8, 4, 1)),
])
def test_texture_units_and_their_kinds(kind, derived, texture_type, size):
    unit = made(kind, 8, 4)
    assert type(unit) is R.ITextureUnit  # a result is always of the declared interface
    assert (unit.type, (unit.width, unit.height, unit.depth)) == (texture_type, size)
    assert type(unit.type) is R.TextureType and type(unit.u_wrap) is S.WrapMode
    narrowed = derived._cast_as(unit).value
    assert type(narrowed) is derived and narrowed == unit
    others = [t for t in (R.ITexture1D, R.ITexture2D, R.ITextureCubemap) if t is not derived]
    assert [t._cast_as(unit).value for t in others] == [None, None]
    # The unit's members on a derived instance go to the unit's host with that instance's handle.
    with call_log(typed=True) as calls:
        narrowed.u_wrap = S.WrapMode.CLAMP
        assert (narrowed.width, unit.u_wrap) == (size[0], S.WrapMode.CLAMP)
    assert hosts_called(calls, "set_UWrap") == [REN + "WrpCs_ITexture_C5EBA752"]
    assert hosts_called(calls, "get_Width") == [REN + "WrpCs_ITexture_C5EBA752"]


@pytest.mark.parametrize("kind, derived", [("texture_1d", R.ITexture1D), ("texture_2d", R.ITexture2D)])
def test_texture_save_chooses_its_overload(kind, derived, tmp_path):
    texture = derived._cast_as(made(kind)).value
    bitmap = texture.to_bitmap()
    path = str(tmp_path / "picture.gif")  # a format no encoder writes: nothing is saved
    for args, kwargs, entry in [((path, "gif"), {}, "call_000_Save"),
                                ((), {"path": path, "format": None}, "call_000_Save"),
                                ((None, None), {}, "call_000_Save"),   # two null strings
                                ((None,), {}, "call_001_Save"),        # a null texture data
                                ((bitmap,), {}, "call_001_Save"),
                                ((), {"bitmap": bitmap}, "call_001_Save")]:
        seen, outcome = called(lambda: texture.save(*args, **kwargs))
        assert [m for m in seen if m.endswith("_Save")] == [entry], (args, kwargs)
        assert isinstance(outcome, RuntimeError), (args, kwargs)
    assert list(tmp_path.iterdir()) == []
    with pytest.raises(TypeError) as e:
        texture.save(path)  # the first lacks its format, the second takes no str
    assert e.value.args[0] == ["function missing required argument 'format' (pos 2)",
                               "can't build TextureData value from 'str'"]


def test_texture_unit_properties_round_trip_with_strict_converters():
    unit = made("texture_2d")
    for name in ("u_wrap", "v_wrap", "w_wrap"):
        setattr(unit, name, S.WrapMode.MIRROR)
        assert getattr(unit, name) is S.WrapMode.MIRROR
    for name in ("minification", "magnification", "mipmap"):
        assert getattr(unit, name) is S.TextureFilter.LINEAR
        setattr(unit, name, S.TextureFilter.POINT)
        assert getattr(unit, name) is S.TextureFilter.POINT
    assert (xy(unit.scroll), xy(unit.scale)) == ((0, 0), (1, 1))
    unit.scroll, unit.scale = Vector2(0.5, 0.25), Vector2(2.0, 3.0)
    assert (xy(unit.scroll), xy(unit.scale)) == ((0.5, 0.25), (2, 3))
    for name, value, text in [("u_wrap", 0, "can't build WrapMode value from 'int'"),
                              ("mipmap", S.WrapMode.WRAP, "can't build TextureFilter value from 'WrapMode'"),
                              ("scale", None, "can't build Vector2 value from 'NoneType'")]:
        with pytest.raises(TypeError) as e:
            setattr(unit, name, value)
        assert str(e.value) == text
    for name in UNIT_NAMES[4:]:
        with pytest.raises(AttributeError) as e:
            delattr(unit, name)
        assert str(e.value) == ("'velmor.polyra.render.ITextureUnit' object does not support deletion of '%s' property"
                                % name)
    for name in UNIT_NAMES[:4]:
        with pytest.raises(AttributeError):
            setattr(unit, name, 1)


def test_a_render_texture_keeps_its_textures():
    texture = made("render_texture", 4, 2)
    targets = texture.targets
    assert len(targets) == 1 and type(targets[0]) is R.ITextureUnit
    assert (targets[0].type, targets[0].width, targets[0].height) == (R.TextureType.TEXTURE_2D, 4, 2)
    assert texture.targets[0] == targets[0]  # the same managed texture on every read
    depth = texture.depth_texture
    assert type(depth) is R.ITextureUnit and depth != targets[0]
    cube = made("cube_render_texture", 2, 2)
    assert cube.targets[0].type is R.TextureType.CUBE_MAP
    with pytest.raises(TypeError) as e:
        targets.append(5)
    assert str(e.value) == "can't build ITextureUnit value from 'int'"
    with pytest.raises(TypeError) as e:
        targets.append(texture)  # no texture unit
    assert str(e.value) == "can't build ITextureUnit value from 'velmor.polyra.render.IRenderTexture'"
    targets.append(depth)
    assert len(texture.targets) == 2


def test_static_interfaces_dispose_at_the_end_of_a_with_block():
    texture = made("render_texture")
    with call_log() as calls:
        with texture as entered:
            assert entered is texture
    assert [m for m, _ in calls if m == "Dispose"] == ["Dispose"]
    with pytest.raises(TypeError) as e:
        R.IRenderTexture._reinterpret_obj(texture)
    assert str(e.value) == ("cannot convert from  'velmor.polyra.render.IRenderTexture' to "
                            "'velmor.polyra.render.IRenderTexture'")
    gc.collect()
