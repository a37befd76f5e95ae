"""The parametric primitives and the extruded, revolved and swept solids, in a fresh interpreter
that imports velmor.polyra (a case file, see isolated.py). Expectations come from the published
class tables; the defaults and the meshes are the stand-in library's model choice (the published
tables leave the mesh to the library), computed here in Python from the properties."""
import gc
import math
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import Entity, Node

from protocol_helpers import call_log, ledger_back_at_its_start, throwing  # noqa: F401 (autouse fixture)
from protocol_helpers import entries
from listing_support import CASTS

E, P, U = polyra.entities, polyra.profiles, polyra.utilities
Vector2, Vector3 = U.Vector2, U.Vector3
Primitive, Box, Cylinder, Dish, Plane = E.Primitive, E.Box, E.Cylinder, E.Dish, E.Plane
Pyramid, Sphere, Torus, RectangularTorus = E.Pyramid, E.Sphere, E.Torus, E.RectangularTorus
LinearExtrusion, RevolvedAreaSolid, SweptAreaSolid = E.LinearExtrusion, E.RevolvedAreaSolid, E.SweptAreaSolid
TAU = 2 * math.pi


def own_ctors(calls):
    """The constructor entries of the call, without those of the vectors the library makes."""
    return [m for m in entries(calls, "ctor_") if not m.endswith(("_Vector2", "_Vector3"))]


# Properties of each class in table order, with the kind of value they take.
PROPERTIES = {
    Primitive: "cast_shadows:bool receive_shadows:bool",
    Box: "length_segments:int width_segments:int height_segments:int length:float width:float height:float",
    Cylinder: "offset_bottom:Vector3 offset_top:Vector3 generate_fan_cylinder:bool shear_bottom:Vector2"
              " shear_top:Vector2 radius_top:float radius_bottom:float height:float radial_segments:int"
              " height_segments:int open_ended:bool theta_start:float theta_length:float",
    Dish: "height:float radius:float width_segments:int height_segments:int",
    Plane: "up:Vector3 length:float width:float length_segments:int width_segments:int",
    Pyramid: "bottom_area:Vector2 top_area:Vector2 bottom_offset:Vector3 height:float",
    Sphere: "width_segments:int height_segments:int phi_start:float phi_length:float theta_start:float"
            " theta_length:float radius:float",
    Torus: "radius:float tube:float radial_segments:int tubular_segments:int arc:float",
    RectangularTorus: "inner_radius:float outer_radius:float height:float arc:float angle_start:float"
                      " radial_segments:int",
    LinearExtrusion: "shape:Profile direction:Vector3 height:float slices:int center:bool twist_offset:Vector3"
                     " twist:float",
    RevolvedAreaSolid: "angle_start:float angle_end:float axis:Vector3 origin:Vector3 shape:Profile",
    SweptAreaSolid: "shape:Profile directrix:Curve",
}
# A sweep's start_point and end_point wait on the end-point value type until it is described.
HAS_END_POINTS = isinstance(getattr(E, "EndPoint", None), type)
if HAS_END_POINTS:
    PROPERTIES[SweptAreaSolid] += " start_point:EndPoint end_point:EndPoint"
PRIMITIVES = [Box, Cylinder, Dish, Plane, Pyramid, Sphere, Torus, RectangularTorus]
SOLIDS = [LinearExtrusion, RevolvedAreaSolid, SweptAreaSolid]


def props(cls):
    return [p.split(":") for p in PROPERTIES[cls].split()]


@pytest.mark.parametrize("cls", [Primitive] + PRIMITIVES + SOLIDS, ids=lambda c: c.__name__)
def test_the_types_and_their_member_tables(cls):
    assert "%s.%s" % (cls.__module__, cls.__qualname__) == "velmor.polyra.entities." + cls.__name__
    assert cls.__bases__ == ((Entity,) if cls in (Primitive,) + tuple(SOLIDS) else (Primitive,))
    names = [k for k in vars(cls) if not k.startswith("__")]
    assert names == ["to_mesh"] + CASTS + [n for n, _ in props(cls)] + ["_velmor_clr_host", "_vlmsc2p_handle"]
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})          # final


def test_the_base_cannot_be_made():
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            Primitive()
    assert str(error.value) == "type has no available constructor" and entries(calls) == []


CIRCLE, NODE = P.CircleShape(1.0), Node()

# (how it is made, the entry it reaches, what the new object then holds)
CONSTRUCTIONS = [
    (lambda: Box(), "ctor_000_Box", {"length": 1.0, "length_segments": 1}),
    (lambda: Box(1.0, 2.0, 3.0), "ctor_001_Box", {"length": 1.0, "width": 2.0, "height": 3.0}),
    (lambda: Box(length=1.0, width=2.0, height=3.0), "ctor_001_Box", {"width": 2.0}),
    (lambda: Box(1.0, 2.0, height=3.0), "ctor_001_Box", {"height": 3.0}),
    (lambda: Box("b", 1.0, 2.0, 3.0, 4, 5, 6), "ctor_002_Box",
     {"name": "b", "length_segments": 4, "width_segments": 5, "height_segments": 6}),
    (lambda: Box(None, 1.0, 2.0, 3.0, 4, 5, 6), "ctor_002_Box", {"name": None}),
    (lambda: Cylinder(), "ctor_000_Cylinder", {"radius_top": 1.0, "open_ended": False}),
    # The one radius of the second form serves both ends (the stand-in library's choice).
    (lambda: Cylinder(1.5, 2.0), "ctor_001_Cylinder", {"radius_top": 1.5, "radius_bottom": 1.5, "height": 2.0}),
    (lambda: Cylinder(radius=1.5, height=2.0), "ctor_001_Cylinder", {"radius_bottom": 1.5}),
    (lambda: Cylinder(1.0, 2.0, 3.0), "ctor_002_Cylinder", {"radius_top": 1.0, "radius_bottom": 2.0}),
    (lambda: Cylinder(radius_top=1.0, radius_bottom=2.0, height=3.0), "ctor_002_Cylinder", {"height": 3.0}),
    (lambda: Cylinder(1.0, 2.0, 3.0, 16, 1, False), "ctor_003_Cylinder", {"radial_segments": 16, "open_ended": False}),
    (lambda: Cylinder("c", 1.0, 2.0, 3.0, 16, 1, True, 0.0, 3.0), "ctor_004_Cylinder",
     {"name": "c", "open_ended": True, "theta_length": 3.0}),
    (lambda: Cylinder(None, 1.0, 2.0, 3.0, 16, 1, True, 0.0, 3.0), "ctor_004_Cylinder", {"name": None}),
    (lambda: Dish(), "ctor_000_Dish", {}),
    (lambda: Dish(1.0, 0.5), "ctor_001_Dish", {"radius": 1.0, "height": 0.5}),
    (lambda: Dish(height=0.5, radius=1.0), "ctor_001_Dish", {"radius": 1.0, "height": 0.5}),
    (lambda: Dish("d", 1.0, 0.5, 16, 8), "ctor_002_Dish", {"name": "d", "width_segments": 16}),
    (lambda: Plane(), "ctor_000_Plane", {}),
    (lambda: Plane(2.0, 3.0), "ctor_001_Plane", {"length": 2.0, "width": 3.0}),
    (lambda: Plane("p", 2.0, 3.0, 4, 6), "ctor_002_Plane", {"length_segments": 4, "width_segments": 6}),
    (lambda: Pyramid(), "ctor_000_Pyramid", {}),
    # The sizes come one by one and are kept as the areas; without a top size, a point.
    (lambda: Pyramid(1.0, 2.0, 3.0), "ctor_001_Pyramid", {"bottom_area": (1.0, 2.0), "top_area": (0.0, 0.0)}),
    (lambda: Pyramid(xbottom=1.0, ybottom=1.0, height=2.0), "ctor_001_Pyramid", {"height": 2.0}),
    (lambda: Pyramid(1.0, 1.0, 0.5, 0.25, 2.0), "ctor_002_Pyramid", {"top_area": (0.5, 0.25), "height": 2.0}),
    (lambda: Pyramid(xbottom=1.0, ybottom=1.0, xtop=0.5, ytop=0.5, height=2.0), "ctor_002_Pyramid", {}),
    (lambda: Pyramid("p", 1.0, 1.0, 0.5, 0.5, 2.0), "ctor_003_Pyramid", {"name": "p", "bottom_area": (1.0, 1.0)}),
    (lambda: Pyramid(None, 1.0, 1.0, 0.5, 0.5, 2.0), "ctor_003_Pyramid", {"name": None}),
    (lambda: Sphere(), "ctor_000_Sphere", {}),
    (lambda: Sphere(2.0), "ctor_001_Sphere", {"radius": 2.0}),
    (lambda: Sphere(2.0, 16, 8), "ctor_002_Sphere", {"width_segments": 16, "height_segments": 8}),
    (lambda: Sphere(radius=2.0, width_segments=16, height_segments=8), "ctor_002_Sphere", {"radius": 2.0}),
    (lambda: Sphere("s", 1.0, 8, 8, 0.0, 1.0, 0.5, 2.0), "ctor_003_Sphere", {"phi_length": 1.0, "theta_start": 0.5}),
    (lambda: Sphere(None, 1.0, 8, 8, 0.0, 1.0, 0.5, 2.0), "ctor_003_Sphere", {"name": None}),
    (lambda: Torus(), "ctor_000_Torus", {}),
    (lambda: Torus(2.0, 0.5), "ctor_001_Torus", {"radius": 2.0, "tube": 0.5}),
    (lambda: Torus(2.0, 0.5, 3.14), "ctor_002_Torus", {"arc": 3.14}),
    (lambda: Torus("t", 2.0, 0.5, 16, 8, 3.14), "ctor_003_Torus", {"radial_segments": 16, "tubular_segments": 8}),
    (lambda: RectangularTorus(), "ctor_000_RectangularTorus", {}),
    (lambda: RectangularTorus("r"), "ctor_001_RectangularTorus", {"name": "r"}),
    (lambda: RectangularTorus(name=None), "ctor_001_RectangularTorus", {"name": None}),
    (lambda: LinearExtrusion(), "ctor_000_LinearExtrusion", {"shape": None}),
    (lambda: LinearExtrusion(CIRCLE, 10.0), "ctor_001_LinearExtrusion", {"height": 10.0}),
    (lambda: LinearExtrusion(shape=CIRCLE, height=10.0), "ctor_001_LinearExtrusion", {"height": 10.0}),
    (lambda: LinearExtrusion(None, 10.0), "ctor_001_LinearExtrusion", {"shape": None}),
    (lambda: RevolvedAreaSolid(), "ctor_000_RevolvedAreaSolid", {"shape": None}),
    (lambda: SweptAreaSolid(), "ctor_000_SweptAreaSolid", {"shape": None, "directrix": None}),
]


def plain(value):
    if isinstance(value, Vector2):
        return (value.x, value.y)
    if isinstance(value, Vector3):
        return (value.x, value.y, value.z)
    return value


@pytest.mark.parametrize("make, entry, holds", CONSTRUCTIONS, ids=[c[1] + "-" + str(i) for i, c in enumerate(CONSTRUCTIONS)])
def test_constructor_forms(make, entry, holds):
    with call_log() as calls:
        made = make()
    assert own_ctors(calls) == [entry]
    for name, value in holds.items():
        assert plain(getattr(made, name)) == value, name


def test_the_library_defaults():
    box, cylinder, plane, sphere = Box(), Cylinder(), Plane(), Sphere()
    assert (box.length, box.width, box.height, box.height_segments) == (1.0, 1.0, 1.0, 1)
    assert box.cast_shadows is True and box.receive_shadows is True
    assert (cylinder.radial_segments, cylinder.theta_length) == (16, TAU)
    assert plain(plane.up) == (0.0, 1.0, 0.0) and plain(cylinder.offset_top) == (0.0, 0.0, 0.0)
    assert (sphere.phi_length, sphere.theta_length) == (TAU, math.pi)
    extrusion = LinearExtrusion()
    assert plain(extrusion.direction) == (0.0, 0.0, 1.0) and (extrusion.slices, extrusion.center) == (1, False)


NUMERIC, INTEGER, BOOL = "numeric argument expected, got '%s'", "integer argument expected, got '%s'", \
    "can't build bool from '%s'"
FORMS0 = "function takes at most 0 arguments (%d given)"

# Calls no form takes: the messages of the forms in order (None: not checked), or one message.
REFUSALS = [
    (lambda: Box(1, 2, 3), [FORMS0 % 3, NUMERIC % "int", None]),
    (lambda: Box(1.0), [FORMS0 % 1, None, None]),
    (lambda: Box(1.0, 2.0, 3.0, 4.0), [FORMS0 % 4, None, None]),
    (lambda: Box("b", 1.0, 2.0, 3.0, 4, 5, 2147483648), [None, None, "value '2147483648' is out of the INT32 range"]),
    (lambda: Box("b", 1.0, 2.0, 3.0, True, 5, 6), [None, None, INTEGER % "bool"]),
    (lambda: Box(b"b", 1.0, 2.0, 3.0, 4, 5, 6), [None, None, "can't build String from 'bytes'"]),
    (lambda: Cylinder(1.0, 2.0, 3.0, 16, 1, 0), [None, None, None, BOOL % "int", None]),
    (lambda: Cylinder(1, 2), [FORMS0 % 2, NUMERIC % "int", None, None, None]),
    (lambda: Dish(1.0, 0.5, 16, 8), [None, None, "can't build String from 'float'"]),
    (lambda: Plane(2, 3), [FORMS0 % 2, NUMERIC % "int", None]),
    (lambda: Pyramid(1.0, 1.0, 0.5, 2.0), [FORMS0 % 4, None, None, None]),
    (lambda: Pyramid(1, 1, 2), [FORMS0 % 3, NUMERIC % "int", None, None]),
    (lambda: Sphere(2), [FORMS0 % 1, NUMERIC % "int", None, None]),
    (lambda: Sphere(2.0, 16.0, 8), [None, None, INTEGER % "float", None]),
    (lambda: Torus(2.0, 0.5, 16, 8), [None, None, None, None]),
    (lambda: RectangularTorus(1.0), [FORMS0 % 1, "can't build String from 'float'"]),
    (lambda: LinearExtrusion(CIRCLE, 10), [FORMS0 % 2, NUMERIC % "int"]),
    (lambda: LinearExtrusion(NODE, 1.0), [FORMS0 % 2, "can't build Profile value from 'velmor.polyra.Node'"]),
    (lambda: LinearExtrusion(3, 1.0), [FORMS0 % 2, "can't build Profile value from 'int'"]),
    (lambda: RevolvedAreaSolid(1), FORMS0 % 1),
    (lambda: SweptAreaSolid(shape=None), None),
]


@pytest.mark.parametrize("call, messages", REFUSALS, ids=[str(i) for i in range(len(REFUSALS))])
def test_calls_that_fit_no_form(call, messages):
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            call()
    assert own_ctors(calls) == []
    got = error.value.args[0]
    if isinstance(messages, list):
        assert isinstance(got, list) and len(got) == len(messages)
        for text, want in zip(got, messages):
            assert want is None or text == want
    else:
        assert not isinstance(got, list) and (messages is None or got == messages)


class Meters(float):
    pass


# What a property of each kind takes (value, read back) and what it refuses (value, error, message).
TAKES = {"float": [(2.5, 2.5), (Meters(3.0), 3.0), (-1e300, -1e300)], "int": [(7, 7), (-2147483648, -2147483648)],
         "bool": [(False, False), (True, True)]}
REFUSES = {
    "float": [(2, TypeError, NUMERIC % "int"), (True, TypeError, NUMERIC % "bool"), (None, TypeError, NUMERIC % "NoneType")],
    "int": [(2.0, TypeError, INTEGER % "float"), (True, TypeError, INTEGER % "bool"),
            (2 ** 31, OverflowError, "value '2147483648' is out of the INT32 range")],
    "bool": [(1, TypeError, BOOL % "int"), (None, TypeError, BOOL % "NoneType")],
}
SCALARS = [(cls, name, kind) for cls in PRIMITIVES + SOLIDS for name, kind in props(cls) if kind in TAKES] + [
    (cls, name, kind) for cls in (Box, Sphere) for name, kind in props(Primitive)]


@pytest.mark.parametrize("cls, name, kind", SCALARS, ids=["%s.%s" % (c.__name__, n) for c, n, _ in SCALARS])
def test_scalar_properties_with_the_strict_converters(cls, name, kind):
    obj = cls()
    for value, back in TAKES[kind]:
        setattr(obj, name, value)
        got = getattr(obj, name)
        assert got == back and type(got) is type(back)
    for bad, error, message in REFUSES[kind]:
        with call_log() as calls:
            with pytest.raises(error) as caught:
                setattr(obj, name, bad)
        assert str(caught.value) == message and entries(calls, "set_") == []
    assert getattr(obj, name) == back            # unchanged
    with pytest.raises(AttributeError) as caught:
        delattr(obj, name)
    assert str(caught.value) == "'velmor.polyra.entities.%s' object does not support deletion of '%s' property" % (
        cls.__name__, name)


VALUES = [(cls, name, kind) for cls in PRIMITIVES + SOLIDS for name, kind in props(cls) if kind.startswith("Vector")]


@pytest.mark.parametrize("cls, name, kind", VALUES, ids=["%s.%s" % (c.__name__, n) for c, n, _ in VALUES])
def test_value_properties_hand_out_copies(cls, name, kind):
    value_type = getattr(U, kind)
    parts = (1.5, -2.0, 4.0)[:2 if kind == "Vector2" else 3]
    obj = cls()
    given = value_type(*parts)
    setattr(obj, name, given)
    first, second = getattr(obj, name), getattr(obj, name)
    assert type(first) is value_type and first is not second and plain(first) == parts
    with call_log() as calls:
        first.x = 9.0                            # a copy: the solid is not told
    assert entries(calls, "set_") == ["set_X"] and getattr(obj, name).x == 1.5
    setattr(obj, name, first)
    assert getattr(obj, name).x == 9.0 and plain(given) == parts
    other = Vector3(0.0, 0.0, 0.0) if kind == "Vector2" else Vector2(0.0, 0.0)
    for bad, type_name in ((None, "NoneType"), (3, "int"), (other, "velmor.polyra.utilities." + type(other).__name__)):
        with pytest.raises(TypeError) as caught:
            setattr(obj, name, bad)
        assert str(caught.value) == "can't build %s value from '%s'" % (kind, type_name)
    with pytest.raises(AttributeError, match="does not support deletion of '%s' property$" % name):
        delattr(obj, name)


SHAPED = [(cls, name) for cls in SOLIDS for name, kind in props(cls) if kind == "Profile"]


@pytest.mark.parametrize("cls, name", SHAPED, ids=[c.__name__ for c, _ in SHAPED])
def test_the_shape_is_a_profile(cls, name):
    solid, circle = cls(), P.CircleShape(2.0)
    assert solid.shape is None
    solid.shape = circle
    first, second = solid.shape, solid.shape
    assert type(first) is P.Profile and first is not second and first == second == circle
    assert P.CircleShape._cast_to(first).value.radius == 2.0 and P.Text._cast_as(first).value is None
    solid.shape = P.Text()                      # any profile
    for bad, type_name in ((3, "int"), (Node(), "velmor.polyra.Node"), (P.FontFile.parse(b"OTTO" + bytes(8)),
                                                                         "velmor.polyra.profiles.FontFile")):
        with pytest.raises(TypeError) as caught:
            solid.shape = bad
        assert str(caught.value) == "can't build Profile value from '%s'" % type_name
    with call_log() as calls:
        solid.shape = None
    assert entries(calls) == ["set_Shape"] and solid.shape is None
    with pytest.raises(AttributeError, match="does not support deletion of 'shape' property$"):
        del solid.shape


def test_the_directrix_of_a_sweep():
    sweep, circle = SweptAreaSolid(), E.Circle(2.0)
    assert sweep.directrix is None
    sweep.directrix = circle
    first, second = sweep.directrix, sweep.directrix
    assert type(first) is E.Curve and first is not second and first == circle
    assert E.Circle._cast_as(first).value.radius == 2.0 and E.Line._cast_as(first).value is None
    with call_log() as calls:
        sweep.directrix = None
    assert entries(calls) == ["set_Directrix"] and sweep.directrix is None
    with pytest.raises(TypeError, match="^can't build Curve value from 'velmor.polyra.profiles.CircleShape'$"):
        sweep.directrix = CIRCLE
    with pytest.raises(AttributeError, match="does not support deletion of 'directrix' property$"):
        del sweep.directrix
    assert hasattr(sweep, "start_point") == hasattr(sweep, "end_point") == HAS_END_POINTS


@pytest.mark.skipif(not HAS_END_POINTS, reason="the end-point value type is not described")
@pytest.mark.parametrize("name", ["start_point", "end_point"])
def test_the_end_points_of_a_sweep_are_copies(name):
    EndPoint, sweep = E.EndPoint, SweptAreaSolid()
    setattr(sweep, name, EndPoint(1.5))
    first, second = getattr(sweep, name), getattr(sweep, name)
    assert type(first) is EndPoint and first is not second and first.as_value == 1.5
    setattr(sweep, name, EndPoint(Vector3(1.0, 2.0, 3.0)))
    point = getattr(sweep, name)
    assert point.is_cartesian_point is True and plain(point.as_point) == (1.0, 2.0, 3.0)
    for bad, type_name in ((None, "NoneType"), (1.5, "float"), (Vector3(0.0, 0.0, 0.0), "velmor.polyra.utilities.Vector3")):
        with pytest.raises(TypeError) as caught:
            setattr(sweep, name, bad)
        assert str(caught.value) == "can't build EndPoint value from '%s'" % type_name
    assert getattr(sweep, name).is_cartesian_point is True        # unchanged
    with pytest.raises(AttributeError, match="does not support deletion of '%s' property$" % name):
        delattr(sweep, name)


# --- meshes ---

def mesh_of(obj):
    mesh = obj.to_mesh()
    assert type(mesh) is E.Mesh
    points = [(p.x, p.y, p.z) for p in mesh.control_points]
    polygons = [list(p) for p in mesh.polygons]
    assert mesh.polygon_count == len(polygons)
    for polygon in polygons:
        assert len(polygon) >= 3 and all(0 <= i < len(points) for i in polygon)
    return points, polygons


def bounds(points):
    return [min(p[k] for p in points) for k in range(3)], [max(p[k] for p in points) for k in range(3)]


def made(cls, *args, **props):
    obj = cls(*args)
    for key, value in props.items():
        setattr(obj, key, value)
    return obj


def grid(nu, nv):
    return (nu + 1) * (nv + 1), nu * nv


def box_counts(ls, ws, hs):
    faces = [grid(ls, hs), grid(hs, ws), grid(ws, ls)]
    return 2 * sum(f[0] for f in faces), 2 * sum(f[1] for f in faces)


def cylinder_counts(radial, rows, open_ended):
    points, quads = grid(radial, rows)
    return (points, quads) if open_ended else (points + 2 * (radial + 2), quads + 2 * radial)


# (object, (points, polygons) computed from its properties, its bounding box)
MESHES = [
    (lambda: Box(), box_counts(1, 1, 1), ([-0.5] * 3, [0.5] * 3)),
    (lambda: Box("b", 2.0, 4.0, 6.0, 3, 2, 5), box_counts(3, 2, 5), ([-1.0, -3.0, -2.0], [1.0, 3.0, 2.0])),
    (lambda: Cylinder(1.0, 2.0, 3.0), cylinder_counts(16, 1, False), ([-2.0, -1.5, -2.0], [2.0, 1.5, 2.0])),
    (lambda: Cylinder(1.0, 2.0, 3.0, 8, 3, True), cylinder_counts(8, 3, True), ([-2.0, -1.5, -2.0], [2.0, 1.5, 2.0])),
    (lambda: made(Cylinder, 1.0, 1.0, 2.0, offset_top=Vector3(5.0, 1.0, 0.0)), cylinder_counts(16, 1, False),
     ([-1.0, -1.0, -1.0], [6.0, 2.0, 1.0])),
    # Half a turn from theta 0: sin >= 0, so x stays on one side.
    (lambda: Cylinder("c", 1.0, 1.0, 2.0, 4, 1, True, 0.0, math.pi), cylinder_counts(4, 1, True),
     ([0.0, -1.0, -1.0], [1.0, 1.0, 1.0])),
    (lambda: Dish(2.0, 0.5), grid(16, 8), ([-2.0, 0.0, -2.0], [2.0, 0.5, 2.0])),
    (lambda: Dish("d", 1.0, 1.0, 4, 2), grid(4, 2), ([-1.0, 0.0, -1.0], [1.0, 1.0, 1.0])),
    (lambda: Plane("p", 2.0, 3.0, 4, 6), grid(6, 4), ([-1.0, 0.0, -1.5], [1.0, 0.0, 1.5])),
    (lambda: made(Plane, 2.0, 3.0, up=Vector3(0.0, 0.0, 5.0)), grid(1, 1), ([-1.0, -1.5, 0.0], [1.0, 1.5, 0.0])),
    (lambda: Pyramid(2.0, 4.0, 1.0, 1.0, 3.0), (8, 6), ([-1.0, 0.0, -2.0], [1.0, 3.0, 2.0])),
    (lambda: made(Pyramid, 2.0, 4.0, 3.0, bottom_offset=Vector3(1.0, 0.0, 0.0)), (8, 6),
     ([0.0, 0.0, -2.0], [2.0, 3.0, 2.0])),
    (lambda: Sphere(2.0), grid(16, 8), ([-2.0] * 3, [2.0] * 3)),
    (lambda: Sphere(1.0, 4, 2), grid(4, 2), ([-1.0] * 3, [1.0] * 3)),
    (lambda: Torus(2.0, 0.5), grid(16, 8), ([-2.5, -0.5, -2.5], [2.5, 0.5, 2.5])),
    (lambda: Torus("t", 2.0, 0.5, 4, 4, math.pi / 2), grid(4, 4), ([0.0, -0.5, 0.0], [2.5, 0.5, 2.5])),
    (lambda: made(RectangularTorus, inner_radius=1.0, outer_radius=2.0, height=1.0), (4 * 17, 4 * 16),
     ([-2.0, -0.5, -2.0], [2.0, 0.5, 2.0])),
    # Less than a full turn: both ends are closed.
    (lambda: made(RectangularTorus, inner_radius=1.0, outer_radius=2.0, arc=math.pi / 2, radial_segments=4),
     (4 * 5, 4 * 4 + 2), ([0.0, -0.25, 0.0], [2.0, 0.25, 2.0])),
]


@pytest.mark.parametrize("make, counts, box", MESHES, ids=[str(i) for i in range(len(MESHES))])
def test_primitives_turn_into_meshes_drawn_from_their_properties(make, counts, box):
    obj = make()
    points, polygons = mesh_of(obj)
    assert (len(points), len(polygons)) == counts
    low, high = bounds(points)
    assert low == pytest.approx(box[0], abs=1e-9) and high == pytest.approx(box[1], abs=1e-9)


def test_each_call_makes_a_new_mesh_that_follows_the_object():
    box = Box()
    first, second = box.to_mesh(), box.to_mesh()
    assert first is not second and first != second and type(first) is E.Mesh
    box.length_segments, box.name, box.cast_shadows = 4, "crate", False
    mesh = box.to_mesh()
    assert len(list(mesh.polygons)) == box_counts(4, 1, 1)[1] and mesh.name == "crate"
    assert mesh.cast_shadows is False and mesh.receive_shadows is True
    # Through the base: the base's own entry, the same model.
    with call_log() as calls:
        through_base = Primitive.to_mesh(box)
    assert entries(calls, "call_") == ["call_000_ToMesh"] and len(list(through_base.polygons)) == len(list(mesh.polygons))
    assert Primitive.to_mesh is not Box.to_mesh
    with pytest.raises(TypeError):
        box.to_mesh(1)


@pytest.mark.parametrize("make, message", [
    (lambda: made(Box, length_segments=0), "System.ArgumentOutOfRangeException): A segment count of the "
                                          "Velmor.Polyra.Entities.Box is less than 1."),
    (lambda: made(Sphere, width_segments=-3), "System.ArgumentOutOfRangeException): A segment count of the "
                                              "Velmor.Polyra.Entities.Sphere is less than 1."),
    (lambda: made(Torus, radial_segments=2 ** 31 - 1, tubular_segments=2 ** 31 - 1),
     "System.ArgumentOutOfRangeException): The Velmor.Polyra.Entities.Torus has too many segments for a mesh."),
    (lambda: made(Plane, up=Vector3(0.0, 0.0, 0.0)), "System.InvalidOperationException): The up vector of the plane "
                                                     "has no direction."),
    (lambda: LinearExtrusion(), "System.InvalidOperationException): The extrusion has no shape."),
    (lambda: LinearExtrusion(P.Text(), 1.0), "System.NotSupportedException): "
                                             "Velmor.Polyra.Entities.LinearExtrusion.ToMesh is not supported"
                                             " by the stand-in."),
    (lambda: made(LinearExtrusion, P.CircleShape(1.0), 1.0, twist=1.0),
     "System.NotSupportedException): Velmor.Polyra.Entities.LinearExtrusion.ToMesh of a twisted extrusion"
     " is not supported by the stand-in."),
    (lambda: RevolvedAreaSolid(), "System.NotSupportedException): Velmor.Polyra.Entities.RevolvedAreaSolid."
                                  "ToMesh is not supported by the stand-in."),
    (lambda: SweptAreaSolid(), "System.NotSupportedException): Velmor.Polyra.Entities.SweptAreaSolid."
                               "ToMesh is not supported by the stand-in."),
])
def test_meshes_the_library_refuses(make, message):
    obj = make()
    with pytest.raises(RuntimeError) as caught:
        obj.to_mesh()
    assert str(caught.value) == "Proxy error(" + message


def outline_counts(loops, slices, closed):
    ring = sum(loops)
    return (slices + 1) * ring, slices * ring + (2 if closed else 0)


def rectangle(x, y):
    return P.RectangleShape(x, y)


# (extrusion, (points, polygons) of the prism of the profile's outline, its bounding box)
EXTRUSIONS = [
    (lambda: LinearExtrusion(rectangle(2.0, 1.0), 3.0), outline_counts([4], 1, True),
     ([-1.0, -0.5, 0.0], [1.0, 0.5, 3.0])),
    (lambda: made(LinearExtrusion, rectangle(2.0, 1.0), 3.0, slices=3, center=True), outline_counts([4], 3, True),
     ([-1.0, -0.5, -1.5], [1.0, 0.5, 1.5])),
    # Along a slanted direction the prism leans: the top is moved by height along it.
    (lambda: made(LinearExtrusion, rectangle(2.0, 1.0), 2.0, direction=Vector3(1.0, 0.0, 1.0)),
     outline_counts([4], 1, True), ([-1.0, -0.5, 0.0], [1.0 + math.sqrt(2), 0.5, math.sqrt(2)])),
    # A hole is a loop of its own; a profile with holes has no end faces.
    (lambda: LinearExtrusion(made(P.HollowRectangleShape, x_dim=4.0, y_dim=2.0, wall_thickness=0.5), 1.0),
     outline_counts([4, 4], 1, False), ([-2.0, -1.0, 0.0], [2.0, 1.0, 1.0])),
    (lambda: LinearExtrusion(P.CircleShape(1.5), 2.0), outline_counts([32], 1, True), ([-1.5, -1.5, 0.0], [1.5, 1.5, 2.0])),
    (lambda: LinearExtrusion(made(P.LShape, depth=6.0, width=4.0, thickness=0.5), 1.0), outline_counts([6], 1, True),
     ([-2.0, -3.0, 0.0], [2.0, 3.0, 1.0])),
    (lambda: LinearExtrusion(P.MirroredProfile(made(P.TrapeziumShape, bottom_x_dim=4.0, top_x_dim=1.0, y_dim=2.0,
                                                      top_x_offset=0.0)), 1.0),
     outline_counts([4], 1, True), ([-2.0, -1.0, 0.0], [2.0, 1.0, 1.0])),
]


@pytest.mark.parametrize("make, counts, box", EXTRUSIONS, ids=[str(i) for i in range(len(EXTRUSIONS))])
def test_a_linear_extrusion_is_a_prism_of_its_profile(make, counts, box):
    points, polygons = mesh_of(make())
    assert (len(points), len(polygons)) == counts
    low, high = bounds(points)
    assert low == pytest.approx(box[0], abs=1e-9) and high == pytest.approx(box[1], abs=1e-9)


def test_the_prism_of_a_rectangle_point_by_point():
    points, polygons = mesh_of(LinearExtrusion(rectangle(2.0, 1.0), 3.0))
    corners = [(-1.0, -0.5), (1.0, -0.5), (1.0, 0.5), (-1.0, 0.5)]
    assert points == [(x, y, 0.0) for x, y in corners] + [(x, y, 3.0) for x, y in corners]
    assert polygons[:4] == [[0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
    assert polygons[4:] == [[3, 2, 1, 0], [4, 5, 6, 7]]


def test_a_managed_failure_makes_no_wrapper():
    box = Box()
    gc.collect()
    for member, call in (("call_000_ToMesh", box.to_mesh), ("get_Length", lambda: box.length),
                         ("set_Height", lambda: setattr(box, "height", 1.0)), ("ctor_001_Box", lambda: Box(1.0, 1.0, 1.0)),
                         ("get_Direction", lambda: LinearExtrusion().direction)):
        with throwing(member):
            with pytest.raises(RuntimeError, match="^Proxy error\\(System.InvalidOperationException\\): " + member):
                call()


def test_casts():
    box = Box(1.0, 2.0, 3.0)
    up = Entity._cast_as(box)
    assert up.status != 0 and type(up.value) is Entity and up.value == box
    down = Box._cast_to(up.value)
    assert type(down.value) is Box and down.value.width == 2.0
    assert type(Primitive._cast_as(box).value) is Primitive and Primitive._cast_as(box).value.cast_shadows is True
    assert Sphere._cast_to(box).status == 0 and Sphere._cast_to(box).value is None
    assert Primitive._is_assignable(Torus()) is True and Primitive._is_assignable(LinearExtrusion()) is False
    assert Primitive._is_assignable(3) is False and LinearExtrusion._cast_as(None).status == 0
    assert type(LinearExtrusion._cast_to(Entity._cast_as(LinearExtrusion()).value).value) is LinearExtrusion
    cast_from = box._cast_from(box)
    assert (cast_from.status, cast_from.value) == (0, None)
    with pytest.raises(TypeError) as error:
        Box._reinterpret_obj(3)
    assert str(error.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    assert Primitive._type_of() is not None and SweptAreaSolid._reinterpret_obj(None) is None
    assert Cylinder._vlmsc2p_asserttp() is True


def test_calls_leave_argument_reference_counts_as_they_were():
    box, extrusion, circle, name, value, count = Box(), LinearExtrusion(), P.CircleShape(1.0), "a name", 2.5, 3
    vector = Vector3(0.0, 1.0, 0.0)

    def rounds(n):
        for _ in range(n):
            Box(name, value, value, value, count, count, count)
            box.length = value
            box.length_segments = count
            extrusion.shape = circle
            extrusion.direction = vector
            extrusion.shape
            extrusion.to_mesh()
            LinearExtrusion(circle, value)
            with pytest.raises(TypeError):
                Box(name)
            with pytest.raises(TypeError):
                extrusion.shape = name
        gc.collect()

    rounds(1)
    witnesses = (box, extrusion, circle, name, value, count, vector)
    before = [sys.getrefcount(w) for w in witnesses]
    rounds(30)
    assert [sys.getrefcount(w) for w in witnesses] == before
