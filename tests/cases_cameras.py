"""Frustums, cameras, lights and skeletons, the orientable interface, and the render resource, key
and error classes, in a fresh interpreter that imports velmor.polyra (a case file, see
isolated.py). Expectations come from the published class tables."""
import ctypes
import gc
import sys
import weakref

import pytest

import velmor.polyra as polyra
from velmor.polyra import Entity, Group, Node

from protocol_helpers import call_log, ledger_back_at_its_start, standin_assembly  # noqa: F401 (autouse fixture)
from standin_controls import controls
from protocol_helpers import LIB, entry_calls as entries, xyz
from listing_support import CASTS

E, R, U = polyra.entities, polyra.render, polyra.utilities
Frustum, Camera, Light, Skeleton, IOrientable = E.Frustum, E.Camera, E.Light, E.Skeleton, E.IOrientable
ProjectionType, LightType, SkeletonType, RotationMode = E.ProjectionType, E.LightType, E.SkeletonType, E.RotationMode
Vector2, Vector3 = U.Vector2, U.Vector3
ASSEMBLY = standin_assembly()


@pytest.mark.parametrize("cls, name, base", [
    (Frustum, "velmor.polyra.entities.Frustum", Entity),
    (Camera, "velmor.polyra.entities.Camera", Frustum),
    (Light, "velmor.polyra.entities.Light", Frustum),
    (Skeleton, "velmor.polyra.entities.Skeleton", Entity),
    (R.RenderResource, "velmor.polyra.render.RenderResource", object),
    (R.EntityRendererKey, "velmor.polyra.render.EntityRendererKey", object),
    (R.InitializationException, "velmor.polyra.render.InitializationException", object),
    (R.DriverException, "velmor.polyra.render.DriverException", object),
])
def test_the_types(cls, name, base):
    assert "%s.%s" % (cls.__module__, cls.__qualname__) == name and cls.__bases__ == (base,)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


# The method table (methods, then the cast built-ins) and the property table, in published order.
TABLES = [
    (Frustum, [], ["rotation_mode", "near_plane", "far_plane", "aspect", "ortho_height", "up", "look_at",
                   "direction", "target"]),
    (Camera, ["move_forward"], ["aperture_mode", "field_of_view", "field_of_view_x", "field_of_view_y", "width",
                                "height", "aspect_ratio", "magnification", "projection_type"]),
    (Light, [], ["color", "light_type", "cast_light", "intensity", "hot_spot", "falloff", "constant_attenuation",
                 "linear_attenuation", "quadratic_attenuation", "cast_shadows", "shadow_color"]),
    (Skeleton, [], ["size", "type"]),
    (R.RenderResource, ["__enter__", "__exit__"], []),
    (R.EntityRendererKey, [], []),
    (R.InitializationException, [], []),
    (R.DriverException, [], ["error_code"]),
]


@pytest.mark.parametrize("cls, methods, properties", TABLES, ids=[t[0].__name__ for t in TABLES])
def test_member_tables_in_order(cls, methods, properties):
    names = [k for k in vars(cls) if not k.startswith("__") or k in ("__enter__", "__exit__")]
    assert names == methods + CASTS + properties + ["_velmor_clr_host", "_vlmsc2p_handle"]


P, L, S = ProjectionType.ORTHOGRAPHIC, LightType.SPOT, SkeletonType.BONE


@pytest.mark.parametrize("make, entry, summary", [
    (lambda: Camera(), "ctor_000_Camera", "name=null"),
    (lambda: Camera(P), "ctor_001_Camera", "name=null projection_type=1"),
    (lambda: Camera(projection_type=P), "ctor_001_Camera", "name=null projection_type=1"),
    (lambda: Camera("c"), "ctor_002_Camera", "name=set"),
    (lambda: Camera(None), "ctor_002_Camera", "name=null"),      # the enumeration converter refuses None
    (lambda: Camera(name="c"), "ctor_002_Camera", "name=set"),
    (lambda: Camera("c", P), "ctor_003_Camera", "name=set projection_type=1"),
    (lambda: Camera(projection_type=P, name=None), "ctor_003_Camera", "name=null projection_type=1"),
    (lambda: Light(), "ctor_000_Light", "name=null"),
    (lambda: Light("l"), "ctor_001_Light", "name=set"),
    (lambda: Light(None), "ctor_001_Light", "name=null"),
    (lambda: Light("l", L), "ctor_002_Light", "name=set light_type=2"),
    (lambda: Light(name=None, type=L), "ctor_002_Light", "name=null light_type=2"),
    (lambda: Skeleton(), "ctor_000_Skeleton", ""),
    (lambda: Skeleton("s"), "ctor_001_Skeleton", ""),
    (lambda: Skeleton(None, S), "ctor_002_Skeleton", ""),
    (lambda: Skeleton(name="s", type=S), "ctor_002_Skeleton", ""),
    (lambda: R.EntityRendererKey("k"), "ctor_000_EntityRendererKey", "name=set"),
    (lambda: R.EntityRendererKey(name=None), "ctor_000_EntityRendererKey", "name=null"),
    (lambda: R.InitializationException(), "ctor_000_InitializationException", ""),
    (lambda: R.InitializationException("m"), "ctor_001_InitializationException", ""),
    (lambda: R.InitializationException(msg=None), "ctor_001_InitializationException", ""),
    (lambda: R.DriverException(7, "m"), "ctor_000_DriverException", "code=7"),
    (lambda: R.DriverException(message=None, code=4294967295), "ctor_000_DriverException", "code=4294967295"),
])
def test_constructor_overloads(make, entry, summary):
    with call_log() as calls:
        made = make()
    # The library makes its default vectors through their own constructors.
    own = [(m, a) for m, a in entries(calls, "ctor_") if m.endswith(entry[len("ctor_000"):])]
    assert own == [(entry, summary)]
    assert made.get_type() is not None


def test_constructors_keep_what_they_are_given():
    camera = Camera("eye", P)
    assert (camera.name, camera.projection_type) == ("eye", P) and camera.projection_type is P
    assert Camera(None).name is None and Camera().projection_type is ProjectionType.PERSPECTIVE
    light = Light(None, LightType.AREA)
    assert light.name is None and light.light_type is LightType.AREA
    assert Light("sun").light_type is LightType.POINT
    skeleton = Skeleton("root", S)
    assert (skeleton.name, skeleton.type) == ("root", S)
    assert R.DriverException(4294967295, "lost").error_code == 4294967295     # unsigned, not -1
    assert R.DriverException(0, None).error_code == 0


@pytest.mark.parametrize("make, count, first", [
    (lambda: Camera(1), 4, "at most 0 arguments"),
    (lambda: Camera("c", 1), 4, "at most 0 arguments"),
    (lambda: Light(L), 3, "at most 0 arguments"),              # the type alone is refused
    (lambda: Light(type=L), 3, "keyword argument"),
    (lambda: Skeleton(S), 3, "at most 0 arguments"),
    (lambda: R.InitializationException("a", "b"), 2, "at most 0 arguments"),
])
def test_no_constructor_overload_parses(make, count, first):
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            make()
    assert entries(calls, "ctor_") == []
    messages = error.value.args[0]
    assert isinstance(messages, list) and len(messages) == count and first in messages[0]


def test_failed_constructor_messages_in_order():
    with pytest.raises(TypeError) as error:
        Camera(1)
    assert error.value.args[0][1:] == ["can't build ProjectionType value from 'int'", "can't build String from 'int'",
                                       "can't build String from 'int'"]
    with pytest.raises(TypeError) as error:
        Light(L)
    assert error.value.args[0][1] == "can't build String from 'LightType'"


@pytest.mark.parametrize("make, error, text", [
    # A single signature raises the parser's own error, not a list.
    (lambda: R.EntityRendererKey(5), TypeError, "can't build String from 'int'"),
    (lambda: R.DriverException(-1, "m"), OverflowError, None),
    (lambda: R.DriverException(2 ** 32, "m"), OverflowError, "value '4294967296' is out of the UINT32 range"),
    (lambda: R.DriverException(1.5, "m"), TypeError, "integer argument expected, got 'float'"),
    (lambda: R.DriverException(1), TypeError, None),
    (lambda: Frustum(), TypeError, "type has no available constructor"),
    (lambda: R.RenderResource(), TypeError, "type has no available constructor"),
])
def test_constructor_refusals(make, error, text):
    with pytest.raises(error) as caught:
        make()
    assert not isinstance(caught.value.args[0], list)
    if text is not None:
        assert str(caught.value) == text


def test_what_a_late_failure_made_is_released():
    camera = Camera("first")
    with controls(FAIL_LATE="ctor_003_Camera"):
        with pytest.raises(RuntimeError, match="ctor_003_Camera was made to fail late"):
            camera.__init__("second", P)
    assert camera.name == "first"        # the instance keeps its object; the one made is released
    for member, call in (("call_000_GetEntityRendererKey", camera.get_entity_renderer_key),
                         ("get_Direction", lambda: camera.direction), ("get_Up", lambda: camera.up),
                         ("btp_CastTo", lambda: IOrientable._cast_to(camera))):
        with controls(FAIL_LATE=member):
            with pytest.raises(RuntimeError, match="made to fail late"):
                call()                   # the result made before the failure is released


def test_the_error_classes_cannot_be_raised():
    for error in (R.InitializationException("m"), R.DriverException(1, "m")):
        with pytest.raises(TypeError, match="^exceptions must derive from BaseException$"):
            raise error


NODE, GROUP = Node("n"), Group("g")
# (maker, property, a value it takes, a value it refuses, the refusal's text)
ROUND_TRIPS = [
    (Camera, "near_plane", 0.5, 1, "numeric argument expected, got 'int'"),
    (Camera, "far_plane", 50.0, True, "numeric argument expected, got 'bool'"),
    (Camera, "aspect", 1.5, "1.5", "numeric argument expected, got 'str'"),
    (Camera, "ortho_height", 20.0, None, "numeric argument expected, got 'NoneType'"),
    (Camera, "field_of_view", 45.0, 45, "numeric argument expected, got 'int'"),
    (Camera, "field_of_view_x", 30.0, 30, "numeric argument expected, got 'int'"),
    (Camera, "field_of_view_y", 20.0, 20, "numeric argument expected, got 'int'"),
    (Camera, "width", 36.0, 36, "numeric argument expected, got 'int'"),
    (Camera, "height", 24.0, 24, "numeric argument expected, got 'int'"),
    (Camera, "aspect_ratio", 1.25, 1, "numeric argument expected, got 'int'"),
    (Camera, "rotation_mode", RotationMode.FIXED_DIRECTION, 1, "can't build RotationMode value from 'int'"),
    (Camera, "aperture_mode", E.ApertureMode.FOCAL_LENGTH, 3, "can't build ApertureMode value from 'int'"),
    (Camera, "projection_type", P, 1, "can't build ProjectionType value from 'int'"),
    (Camera, "projection_type", P, LightType.DIRECTIONAL, "can't build ProjectionType value from 'LightType'"),
    (Camera, "magnification", Vector2(2.0, 3.0), None, "can't build Vector2 value from 'NoneType'"),
    (Camera, "magnification", Vector2(2.0, 3.0), Vector3(1.0, 2.0, 3.0),
     "can't build Vector2 value from 'velmor.polyra.utilities.Vector3'"),
    (Camera, "up", Vector3(0.0, 0.0, 1.0), None, "can't build Vector3 value from 'NoneType'"),
    (Camera, "up", Vector3(0.0, 0.0, 1.0), (0.0, 0.0, 1.0), "can't build Vector3 value from 'tuple'"),
    (Camera, "target", NODE, GROUP, "can't build Node value from 'velmor.polyra.Group'"),
    (Camera, "target", None, 5, "can't build Node value from 'int'"),
    (Light, "near_plane", 0.25, 0, "numeric argument expected, got 'int'"),
    (Light, "color", Vector3(1.0, 0.5, 0.25), None, "can't build Vector3 value from 'NoneType'"),
    (Light, "shadow_color", Vector3(0.1, 0.2, 0.3), 0, "can't build Vector3 value from 'int'"),
    (Light, "light_type", LightType.AREA, 3, "can't build LightType value from 'int'"),
    (Light, "cast_light", False, 0, "can't build bool from 'int'"),
    (Light, "cast_shadows", True, 1, "can't build bool from 'int'"),
    (Light, "intensity", 2.0, 2, "numeric argument expected, got 'int'"),
    (Light, "hot_spot", 30.0, 30, "numeric argument expected, got 'int'"),
    (Light, "falloff", 40.0, 40, "numeric argument expected, got 'int'"),
    (Light, "constant_attenuation", 0.5, 1, "numeric argument expected, got 'int'"),
    (Light, "linear_attenuation", 0.25, 1, "numeric argument expected, got 'int'"),
    (Light, "quadratic_attenuation", 0.125, 1, "numeric argument expected, got 'int'"),
    (Skeleton, "size", 2.0, 2, "numeric argument expected, got 'int'"),
    (Skeleton, "type", S, 1, "can't build SkeletonType value from 'int'"),
]


def _value_of(v):
    return xyz(v) if isinstance(v, Vector3) else (v.x, v.y) if isinstance(v, Vector2) else v


@pytest.mark.parametrize("make, name, good, bad, text", ROUND_TRIPS,
                         ids=["%s.%s-%s" % (r[0].__name__, r[1], type(r[3]).__name__) for r in ROUND_TRIPS])
def test_property_round_trips_with_strict_converters(make, name, good, bad, text):
    obj = make()
    setattr(obj, name, good)
    got = getattr(obj, name)
    assert _value_of(got) == _value_of(good) and type(got) is type(good)
    if isinstance(good, Node):
        assert got == good and got.name == good.name
    with pytest.raises(TypeError) as error:
        setattr(obj, name, bad)
    assert str(error.value) == text
    assert _value_of(getattr(obj, name)) == _value_of(good)       # unchanged
    with pytest.raises(AttributeError) as error:
        delattr(obj, name)
    assert str(error.value) == "'%s.%s' object does not support deletion of '%s' property" % (
        make.__module__, make.__qualname__, name)


def test_float_subclasses_are_taken():
    class Meters(float):
        pass

    camera = Camera()
    camera.width = Meters(3.5)
    assert camera.width == 3.5 and type(camera.width) is float


def test_value_properties_are_copies():
    camera = Camera()
    first, second = camera.up, camera.up
    assert first is not second and xyz(first) == xyz(second) == (0.0, 1.0, 0.0)
    first.x = 5.0
    assert camera.up.x == 0.0        # the frustum keeps its own value until assigned back
    camera.up = first
    assert xyz(camera.up) == (5.0, 1.0, 0.0)
    light = Light()
    assert light.color is not light.color and xyz(light.color) == (1.0, 1.0, 1.0)


@pytest.mark.parametrize("name", ["up", "look_at", "direction"])
def test_a_vector_without_a_value_is_refused(name):
    camera = Camera()
    before = xyz(getattr(camera, name))
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NullReferenceException\)"):
        setattr(camera, name, Vector3.__new__(Vector3))
    assert xyz(getattr(camera, name)) == before


def test_the_target_node():
    camera, node = Camera(), Node("aim")
    assert camera.target is None
    camera.target = node
    first, second = camera.target, camera.target
    assert type(first) is Node and first is not second and first == second == node
    with call_log() as calls:
        camera.target = None
    assert [m for m, _ in entries(calls)] == ["set_Target"] and camera.target is None


def test_look_at_and_direction_are_one_aim():
    camera = Camera()
    assert xyz(camera.direction) == xyz(camera.look_at) == (0.0, 0.0, -1.0)
    camera.look_at = Vector3(0.0, 0.0, -10.0)
    assert xyz(camera.direction) == (0.0, 0.0, -1.0)
    camera.direction = Vector3(2.0, 0.0, 0.0)         # turned, the look-at point keeps its distance
    assert xyz(camera.direction) == (1.0, 0.0, 0.0) and xyz(camera.look_at) == (10.0, 0.0, 0.0)
    camera.look_at = Vector3(0.0, 3.0, 4.0)
    assert xyz(camera.direction) == pytest.approx((0.0, 0.6, 0.8))


def test_a_target_node_is_the_aim_in_the_fixed_target_mode():
    light = Light()                       # the aim belongs to the frustum: lights have it too
    node = Node("aim")
    node.transform.translation = Vector3(0.0, 3.0, 4.0)
    light.target = node
    assert light.rotation_mode is RotationMode.FIXED_TARGET
    assert xyz(light.look_at) == (0.0, 3.0, 4.0) and xyz(light.direction) == pytest.approx((0.0, 0.6, 0.8))
    node.transform.translation = Vector3(0.0, 0.0, 2.0)      # the aim follows the node
    assert xyz(light.direction) == (0.0, 0.0, 1.0)
    light.rotation_mode = RotationMode.FIXED_DIRECTION
    assert xyz(light.direction) == (0.0, 0.0, -1.0) and light.target == node


def test_move_forward():
    camera = Camera()
    with pytest.raises(TypeError) as error:
        camera.move_forward(1)
    assert str(error.value) == "numeric argument expected, got 'int'"       # one overload: no list
    for call in (lambda: camera.move_forward(1.0), lambda: camera.move_forward(distance=1.0)):
        with call_log() as calls:
            with pytest.raises(RuntimeError) as error:
                call()
        assert [m for m, _ in entries(calls)] == ["call_000_MoveForward"]
    assert str(error.value) == ("Proxy error(System.NotSupportedException): "
                                "Velmor.Polyra.Entities.Camera.MoveForward is not supported by the stand-in.")


def _converter(name):
    fn = getattr(LIB, name)
    fn.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_void_p)]
    fn.restype = ctypes.c_int
    return lambda obj: fn(obj, ctypes.byref(ctypes.c_void_p()))


FRUSTUM_IN = _converter("wrpPy_conv_py_to_clr_F345BC27_Frustum")
CAMERA_IN = _converter("wrpPy_conv_py_to_clr_44BB7725_Camera")


@pytest.mark.parametrize("stem, into, out", [
    ("F345BC27_Frustum", True, True), ("44BB7725_Camera", True, False), ("9B359D1B_Light", False, False),
    ("CC02AABB_Skeleton", False, False), ("E470FA43_EntityRendererKey", False, True),
    ("D58EC95C_RenderResource", False, False), ("42E83A19_InitializationException", False, False),
    ("6C416BA6_DriverException", False, False),
])
def test_the_converters_each_type_offers(stem, into, out):
    assert (hasattr(LIB, "wrpPy_conv_py_to_clr_" + stem), hasattr(LIB, "wrpPy_conv_clr_to_py_" + stem)) == (into, out)
    if out:
        result = getattr(LIB, "wrpPy_conv_clr_to_py_" + stem)
        result.argtypes, result.restype = [ctypes.c_void_p], ctypes.py_object
        assert result(None) is None             # a null handle


def test_class_converters():
    light, camera = Light(), Camera()
    for convert, obj in ((FRUSTUM_IN, light), (FRUSTUM_IN, camera), (CAMERA_IN, camera), (FRUSTUM_IN, None)):
        with call_log() as calls:
            assert convert(obj) == 1
        assert entries(calls) == []       # instances of the type or a subtype need no managed call
    for convert, obj, text in ((CAMERA_IN, light, "can't build Camera value from 'velmor.polyra.entities.Light'"),
                               (FRUSTUM_IN, Node(), "can't build Frustum value from 'velmor.polyra.Node'")):
        with call_log() as calls:
            with pytest.raises(TypeError) as error:
                convert(obj)
        assert str(error.value) == text and [m for m, _ in entries(calls)] == ["btp_IsAssignable"]
    with pytest.raises(TypeError, match="^can't build Frustum value from 'int'$"):
        FRUSTUM_IN(3)


def test_casts():
    camera = Camera("eye")
    with call_log() as calls:
        assert Frustum._is_assignable(camera) is True
    assert [m for m, _ in entries(calls)] == ["btp_IsAssignable"]
    with call_log() as calls:
        assert Frustum._is_assignable(3) is False
    assert entries(calls) == []
    up = Frustum._cast_to(camera)
    assert up.status == 1 and type(up.value) is Frustum and up.value == camera
    assert up.value.near_plane == 1.0             # the frustum's members through the Frustum host
    down = Camera._cast_as(up.value)
    assert type(down.value) is Camera and down.value.name == "eye"
    assert (Light._cast_to(camera).status, Light._cast_to(camera).value) == (0, None)
    assert Skeleton._is_assignable(camera) is False and Entity._is_assignable(Skeleton()) is True
    assert type(Entity._cast_to(Light()).value) is Entity
    assert R.RenderResource._cast_to(camera).status == 0 and R.RenderResource._is_assignable(camera) is False


def test_entity_renderer_keys():
    assert "get_entity_renderer_key" in vars(Entity)
    camera = Camera()
    with call_log() as calls:
        key = camera.get_entity_renderer_key()
    assert [m for m, _ in entries(calls)] == ["call_000_GetEntityRendererKey"]
    assert type(key) is R.EntityRendererKey
    # One key a class of entity.
    again = Camera("other").get_entity_renderer_key()
    assert key is not again and key == again and hash(key) == hash(again)
    assert key != Light().get_entity_renderer_key() != Skeleton().get_entity_renderer_key()
    assert Light().get_entity_renderer_key() == Light().get_entity_renderer_key()
    assert key != R.EntityRendererKey("Camera")        # a key of its own
    with pytest.raises(TypeError):
        camera.get_entity_renderer_key(1)


def test_the_render_resource_is_a_disposable_type():
    assert callable(R.RenderResource.__enter__) and callable(R.RenderResource.__exit__)
    assert R.RenderResource._type_of() is not None
    assert R.RenderResource._cast_as(None).status == 0


# --- the orientable interface: managed objects that implement it, and Python implementations ---

def test_frustums_implement_the_orientable_interface():
    camera, node = Camera(), Node("aim")
    assert IOrientable._is_assignable(camera) is True and IOrientable._is_assignable(Light()) is True
    assert IOrientable._is_assignable(Skeleton()) is False and IOrientable._cast_to(Skeleton()).status == 0
    cast = IOrientable._cast_to(camera)
    orientable = cast.value
    assert cast.status == 1 and type(orientable) is IOrientable
    assert xyz(orientable.direction) == (0.0, 0.0, -1.0)
    orientable.direction = Vector3(0.0, 2.0, 0.0)
    orientable.target = node
    assert xyz(camera.direction) == (0.0, 1.0, 0.0) and camera.target == node
    assert orientable.target == node
    assert IOrientable._cast_as(Light()).value is not None
    # An exact instance stands for the managed object: its string form, hash, equality, run-time type.
    assert repr(orientable) == repr(camera) == "Velmor.Polyra.Entities.Camera"
    assert hash(orientable) == hash(camera) and orientable == camera and orientable != Camera()
    with call_log() as calls:
        kind = orientable.get_type()
    assert [m for m, _ in entries(calls)] == ["btp_GetType"] and type(kind) is type(camera.get_type())


def test_the_orientable_interface_itself():
    assert IOrientable.__module__ == "velmor.polyra.entities" and IOrientable.__mro__ == (IOrientable, object)
    names = [k for k in vars(IOrientable) if not k.startswith("__") or k == "__dict__"]
    assert names == CASTS + ["_vlmsc2p_gettpextrabind", "__dict__", "direction", "target"]
    with pytest.raises(TypeError) as error:
        IOrientable()
    assert str(error.value) == ("Can't directly instantiate the 'velmor.polyra.entities.IOrientable' abstract class. "
                                "'velmor.polyra.entities.IOrientable' must be subclassed.")
    bare = IOrientable.__new__(IOrientable)
    for read in (lambda: bare.direction, lambda: bare.target):
        with pytest.raises(NotImplementedError) as error:
            read()
        assert str(error.value) == "the property cannot be get/set on an object that is not bound to clr object"
    with pytest.raises(AttributeError, match="^the __dict__ attribute is read-only$"):
        bare.__dict__ = {}
    with pytest.raises(TypeError) as error:
        IOrientable._reinterpret_obj(Camera())
    assert str(error.value) == ("cannot convert from  'velmor.polyra.entities.Camera' to "
                                "'velmor.polyra.entities.IOrientable'")
    with call_log() as calls:
        assert IOrientable._cast_as(None).status == 0 and IOrientable._is_assignable(5) is False
    assert entries(calls) == []
    with call_log() as calls:
        IOrientable._cast_to(None)
    assert [m for m, _ in entries(calls)] == ["btp_CastTo"]
    assert IOrientable._vlmsc2p_asserttp() is True
    with call_log() as calls:
        bind = IOrientable._vlmsc2p_gettpextrabind()
    assert type(bind).__name__ == "_SafeTargetHandle" and [m for m, _ in entries(calls)] == ["btp_GetTpExtraBind"]


def test_the_orientable_interface_type_by_interpreter():
    assert IOrientable.__flags__ & (1 << 10) and IOrientable.__flags__ & (1 << 14)   # a base type, collected
    assert IOrientable.__itemsize__ == 0
    if sys.version_info >= (3, 13):
        assert IOrientable.__basicsize__ == 16          # the interpreter keeps dictionary and weak list
    else:
        assert (IOrientable.__basicsize__, IOrientable.__dictoffset__, IOrientable.__weakrefoffset__) == (32, 16, 24)
    if sys.version_info >= (3, 10):
        with pytest.raises(TypeError, match="immutable type"):
            IOrientable.extra = 1
    instance = Empty()
    instance.attribute = 1
    assert weakref.ref(instance)() is instance and instance.__dict__ == {"attribute": 1}


class Mixin:
    def __init__(self, *args, **kwargs):
        self.given = (args, kwargs)

    def __repr__(self):
        return "mixin repr"


class Empty(IOrientable):
    pass


class Pointing(IOrientable, Mixin):
    direction = Vector3(1.0, 2.0, 3.0)
    target = None


class Recording(IOrientable):
    def __init__(self):
        self.seen = []

    @property
    def direction(self):
        return self.seen[-1]

    @direction.setter
    def direction(self, value):
        self.seen.append(value)


class AssignsInInit(IOrientable):
    def __init__(self):
        self.direction = Vector3()


def test_python_implementations():
    empty = Empty()
    for read in (lambda: empty.direction, lambda: empty.target):
        with pytest.raises(NotImplementedError, match="abstract property should be implemented in subclasses$"):
            read()
    with pytest.raises(NotImplementedError, match="^get_type method should be implemented in subclasses$"):
        empty.get_type()
    with pytest.raises(AttributeError, match="^'Empty' object does not support deletion of 'direction' property$"):
        del empty.direction
    # The interface's descriptor is found before an assignment in __init__ can make an attribute.
    with pytest.raises(NotImplementedError, match="^'direction' abstract property should be implemented"):
        AssignsInInit()
    pointing = Pointing(1, key="k")               # the arguments reach the next class's __init__
    assert pointing.given == ((1,), {"key": "k"}) and repr(pointing) == "mixin repr"
    # Hash and equality of an implementation are the next class's, not a managed object's.
    assert hash(empty) == object.__hash__(empty) and empty == empty and empty != Empty()
    assert Pointing._vlmsc2p_asserttp() is False
    empty.__dict__ = {"x": 1}
    assert empty.x == 1


ASSEMBLY.velmor_standin_direction_of.argtypes = [ctypes.py_object]
ASSEMBLY.velmor_standin_direction_of.restype = ctypes.py_object
ASSEMBLY.velmor_standin_redirect.argtypes = [ctypes.py_object, ctypes.c_int32] + [ctypes.c_double] * 3
ASSEMBLY.velmor_standin_redirect.restype = ctypes.py_object


def managed_direction_of(obj):
    """The direction the managed side reads from a Python implementation, as (x, y, z)."""
    return tuple(float(c) for c in ASSEMBLY.velmor_standin_direction_of(obj).split())


def managed_redirect(obj, value):
    """The managed side sets the direction of a Python implementation (None: a null vector)."""
    return ASSEMBLY.velmor_standin_redirect(obj, value is not None, *(value or (0.0, 0.0, 0.0)))


def test_the_managed_side_reads_and_sets_a_python_direction():
    assert managed_direction_of(Pointing()) == (1.0, 2.0, 3.0)
    recording = Recording()
    assert managed_redirect(recording, (0.5, -1.0, 2.0)) is None
    assert type(recording.seen[0]) is Vector3 and xyz(recording.seen[0]) == (0.5, -1.0, 2.0)
    assert managed_direction_of(recording) == (0.5, -1.0, 2.0)
    assert managed_redirect(recording, None) is None and recording.seen[-1] is None


class Plain:
    pass


class WrongType(IOrientable):
    direction = 5


class ReadOnly(IOrientable):
    @property
    def direction(self):
        raise KeyError("unreadable")


@pytest.mark.parametrize("call, raised", [
    (lambda: managed_direction_of(type("Unset", (IOrientable,), {"direction": None})()),
     "TypeError: can't build Vector3 value from 'NoneType'"),
    (lambda: managed_direction_of(WrongType()), "TypeError: can't build Vector3 value from 'int'"),
    (lambda: managed_direction_of(Empty()), "NotImplementedError: 'direction' abstract property should be "
                                            "implemented in subclasses"),
    (lambda: managed_direction_of(Plain()), "AttributeError: 'Plain' object has no attribute 'direction'"),
    (lambda: managed_direction_of(ReadOnly()), "KeyError: 'unreadable'"),
    (lambda: managed_direction_of(IOrientable.__new__(IOrientable)),
     "NotImplementedError: the property cannot be get/set on an object that is not bound to clr object"),
    (lambda: managed_redirect(ReadOnly(), (1.0, 0.0, 0.0)), "AttributeError"),
    (lambda: managed_redirect(Empty(), None), "NotImplementedError: 'direction' abstract property"),
])
def test_python_direction_failures_reach_the_managed_side(call, raised):
    with pytest.raises(RuntimeError) as caught:
        call()
    text = str(caught.value)
    assert text.startswith("Proxy error(Velmor.Loomix.Interop.PythonException): ") and raised in text


def test_calls_leave_argument_reference_counts_as_they_were():
    camera, light, node, name = Camera(), Light(), Node("n"), "a name"
    vector, pointing, recording = Vector3(1.0, 2.0, 3.0), Pointing(), Recording()

    def rounds(n):
        for _ in range(n):
            camera.up = vector
            camera.target = node
            camera.target = None
            camera.projection_type = P
            light.color = vector
            light.name = name
            Camera(name, P)
            Light(name, L)
            Skeleton(name, S)
            R.EntityRendererKey(name)
            IOrientable._cast_to(camera).value.target = node
            managed_direction_of(pointing)
            managed_redirect(recording, (1.0, 1.0, 1.0))
            with pytest.raises(TypeError):
                Camera(name, 1)
        recording.seen.clear()
        gc.collect()

    rounds(1)
    witnesses = (vector, node, name, pointing, recording, P, Pointing.direction)
    before = [sys.getrefcount(w) for w in witnesses]
    rounds(30)
    assert [sys.getrefcount(w) for w in witnesses] == before
