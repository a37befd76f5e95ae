"""NURBS surfaces and their directions, patches and patch directions, shapes and half spaces, in a
fresh interpreter that imports velmor.polyra (a case file, see isolated.py). Expectations come from
the published class tables."""
import ctypes
import gc
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import Entity, Node

from protocol_helpers import call_log, ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import LIB, MARKS, NO_ARGS, entry_calls as entries, name_of, xyz
from listing_support import CASTS

E, U = polyra.entities, polyra.utilities
NurbsSurface, NurbsDirection, Patch, PatchDirection, Shape, HalfSpace, Geometry = (
    E.NurbsSurface, E.NurbsDirection, E.Patch, E.PatchDirection, E.Shape, E.HalfSpace, E.Geometry)
NurbsType, PatchDirectionType = E.NurbsType, E.PatchDirectionType
Vector3 = U.Vector3
GENERIC = polyra._loomix._generic


@pytest.mark.parametrize("cls, base", [
    (NurbsSurface, Geometry), (NurbsDirection, object), (Patch, Geometry), (PatchDirection, object),
    (Shape, Geometry), (HalfSpace, Entity),
])
def test_the_types(cls, base):
    assert cls.__module__ == "velmor.polyra.entities" and cls.__bases__ == (base,)
    assert cls._velmor_clr_host is None           # reference classes, directions included
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


TABLES = [
    (NurbsSurface, ["to_mesh"], ["u", "v"]),
    (NurbsDirection, [], ["order", "degree", "divisions", "type", "count"]),
    (Patch, [], ["u", "v"]),
    (PatchDirection, [], ["type", "divisions", "control_points", "closed"]),
    (Shape, ["from_control_points"], ["indices"]),
    (HalfSpace, [], ["normal", "position"]),
]


@pytest.mark.parametrize("cls, methods, properties", TABLES, ids=[t[0].__name__ for t in TABLES])
def test_member_tables_in_order(cls, methods, properties):
    names = [k for k in vars(cls) if not k.startswith("__")]
    assert names == methods + CASTS + properties + MARKS


V = Vector3(0.0, 0.0, 1.0)


@pytest.mark.parametrize("make, entry", [
    (lambda: NurbsSurface(), "ctor_000_NurbsSurface"),
    (lambda: NurbsSurface("s"), "ctor_001_NurbsSurface"),
    (lambda: NurbsSurface(name="s"), "ctor_001_NurbsSurface"),
    (lambda: NurbsSurface(None), "ctor_001_NurbsSurface"),
    (lambda: NurbsDirection(), "ctor_000_NurbsDirection"),
    (lambda: Patch(), "ctor_000_Patch"),
    (lambda: Patch("p"), "ctor_001_Patch"),
    (lambda: Patch(None), "ctor_001_Patch"),
    (lambda: PatchDirection(), "ctor_000_PatchDirection"),
    (lambda: Shape(), "ctor_000_Shape"),
    (lambda: Shape("s"), "ctor_001_Shape"),
    (lambda: Shape(name=None), "ctor_001_Shape"),          # the first form admits no keywords
    (lambda: HalfSpace(), "ctor_000_HalfSpace"),
    (lambda: HalfSpace(V, V), "ctor_001_HalfSpace"),
    (lambda: HalfSpace(position=V, normal=V), "ctor_001_HalfSpace"),
])
def test_constructor_overloads(make, entry):
    with call_log() as calls:
        made = make()
    assert [m for m, _ in entries(calls, "ctor_")] == [entry]
    assert made.get_type() is not None


def test_constructors_keep_what_they_are_given():
    assert NurbsSurface("s").name == "s" and NurbsSurface(None).name is None
    assert Patch("p").name == "p" and Patch(None).name is None and Shape("s").name == "s"
    assert Shape(None).name is None and Shape().name is None
    space = HalfSpace(Vector3(0.0, 1.0, 0.0), Vector3(1.0, 2.0, 3.0))
    assert xyz(space.normal) == (0.0, 1.0, 0.0) and xyz(space.position) == (1.0, 2.0, 3.0)


@pytest.mark.parametrize("make, messages", [
    (lambda: NurbsSurface(1), [NO_ARGS, "can't build String from 'int'"]),
    (lambda: Patch(1), [NO_ARGS, "can't build String from 'int'"]),
    (lambda: Shape(1), [NO_ARGS, "can't build String from 'int'"]),
    (lambda: HalfSpace(V), [NO_ARGS, "function missing required argument 'position' (pos 2)"]),
    (lambda: HalfSpace(normal=None, position=V), ["function takes at most 0 keyword arguments (2 given)",
                                                  "can't build Vector3 value from 'NoneType'"]),
])
def test_failed_overloads_list_every_message_in_order(make, messages):
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            make()
    assert error.value.args[0] == messages and entries(calls, "ctor_") == []


@pytest.mark.parametrize("make", [lambda: NurbsDirection(1), lambda: PatchDirection(1)])
def test_single_constructors_raise_the_parsers_own_error(make):
    with pytest.raises(TypeError) as error:
        make()
    assert str(error.value) == NO_ARGS and not isinstance(error.value.args[0], list)


# (maker, property, a value it takes, a value it refuses, the refusal's text)
ROUND_TRIPS = [
    (NurbsDirection, "order", 4, 4.0, "integer argument expected, got 'float'"),
    (NurbsDirection, "degree", 3, 3.0, "integer argument expected, got 'float'"),
    (NurbsDirection, "degree", 3, True, "integer argument expected, got 'bool'"),
    (NurbsDirection, "divisions", 12, "12", "integer argument expected, got 'str'"),
    (NurbsDirection, "type", NurbsType.PERIODIC, 2, "can't build NurbsType value from 'int'"),
    (NurbsDirection, "type", NurbsType.CLOSED, PatchDirectionType.LINEAR, "can't build NurbsType value from "
                                                                          "'PatchDirectionType'"),
    (NurbsDirection, "count", -7, None, "integer argument expected, got 'NoneType'"),
    (PatchDirection, "type", PatchDirectionType.LINEAR, 0, "can't build PatchDirectionType value from 'int'"),
    (PatchDirection, "divisions", 8, 8.5, "integer argument expected, got 'float'"),
    (PatchDirection, "control_points", 4, True, "integer argument expected, got 'bool'"),
    (PatchDirection, "closed", True, 1, "can't build bool from 'int'"),
    (HalfSpace, "normal", Vector3(1.0, 0.0, 0.0), None, "can't build Vector3 value from 'NoneType'"),
    (HalfSpace, "normal", Vector3(1.0, 0.0, 0.0), 1, "can't build Vector3 value from 'int'"),
    (HalfSpace, "position", Vector3(1.0, 2.0, 3.0), (1.0, 2.0, 3.0), "can't build Vector3 value from 'tuple'"),
]


@pytest.mark.parametrize("make, name, good, bad, text", ROUND_TRIPS,
                         ids=["%s.%s-%s" % (r[0].__name__, r[1], type(r[3]).__name__) for r in ROUND_TRIPS])
def test_property_round_trips_with_strict_converters(make, name, good, bad, text):
    obj = make()
    setattr(obj, name, good)
    got = getattr(obj, name)
    value = xyz if isinstance(good, Vector3) else (lambda v: v)
    assert value(got) == value(good) and type(got) is type(good)
    with pytest.raises(TypeError) as error:
        setattr(obj, name, bad)
    assert str(error.value) == text
    assert value(getattr(obj, name)) == value(good)       # unchanged
    with pytest.raises(AttributeError) as error:
        delattr(obj, name)
    assert str(error.value) == "'%s' object does not support deletion of '%s' property" % (name_of(make), name)


def test_int32_properties_refuse_values_beyond_the_range():
    direction = NurbsDirection()
    with pytest.raises(OverflowError) as error:
        direction.count = 2 ** 31
    assert str(error.value) == "value '2147483648' is out of the INT32 range"
    with pytest.raises(OverflowError):
        PatchDirection().control_points = -2 ** 31 - 1


def test_the_patch_direction_type():
    assert PatchDirectionType.LINEAR == 4 and PatchDirectionType(4) is PatchDirectionType.LINEAR
    direction = PatchDirection()
    assert direction.type is PatchDirectionType.BEZIER      # the managed default, 0
    with call_log() as calls:
        direction.type = PatchDirectionType.CARDINAL_SPLINE
    assert [m for m, _ in entries(calls)] == ["set_Type"] and direction.type is PatchDirectionType.CARDINAL_SPLINE
    assert callable(direction.get_type) and direction.get_type() is not None   # a member apart from `type`


@pytest.mark.parametrize("obj, name", [
    (NurbsSurface(), "u"), (NurbsSurface(), "v"), (Patch(), "u"), (Patch(), "v"), (Shape(), "indices"),
])
def test_read_only_properties(obj, name):
    with pytest.raises(AttributeError):
        setattr(obj, name, getattr(obj, name))
    with pytest.raises(AttributeError):
        delattr(obj, name)


@pytest.mark.parametrize("surface, direction", [(NurbsSurface, NurbsDirection), (Patch, PatchDirection)])
def test_the_directions_are_the_surfaces_own(surface, direction):
    made = surface()
    first, again, other = made.u, made.u, made.v
    # Each read is a new wrapper of the surface's one direction object each way.
    assert type(first) is direction and first is not again and first == again and first != other
    first.divisions = 6
    assert made.u.divisions == 6 and made.v.divisions == 0
    assert surface().u != first
    cast = direction._cast_to(other)
    assert cast.status == 1 and type(cast.value) is direction and cast.value == made.v


def test_to_mesh():
    surface = NurbsSurface()
    with pytest.raises(TypeError):
        surface.to_mesh(1)
    with call_log() as calls:
        with pytest.raises(RuntimeError) as error:
            surface.to_mesh()
    assert [m for m, _ in entries(calls)] == ["call_000_ToMesh"]
    assert str(error.value) == ("Proxy error(System.NotSupportedException): "
                                "Velmor.Polyra.Entities.NurbsSurface.ToMesh is not supported by the stand-in.")


def test_the_indices_list_is_live():
    shape = Shape()
    first, second = shape.indices, shape.indices
    assert type(first) is GENERIC._IListWrapper_1C150A13 and first is not second and first == second
    first.extend([0, 1, 2])
    assert list(second) == [0, 1, 2] and list(shape.indices) == [0, 1, 2]


def test_from_control_points():
    for points, kind in (([V, V], 2), ((V,), 3), (None, 0)):
        with call_log() as calls:
            with pytest.raises(RuntimeError, match=r"Shape\.FromControlPoints is not supported"):
                Shape.from_control_points(points)
        assert [m for m, _ in entries(calls)] == ["call_000_FromControlPoints"]
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            Shape.from_control_points(control_points=1)
    assert str(error.value) == "can't build Array value from 'int'" and entries(calls) == []
    with pytest.raises(TypeError):
        Shape.from_control_points(points=[V])


def test_shape_converter_and_the_bases_converters():
    fn = LIB.wrpPy_conv_py_to_clr_6AE2979B_Shape
    fn.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_void_p)]
    fn.restype = ctypes.c_int
    shape, space, node = Shape(), HalfSpace(), Node()
    for obj in (shape, None):
        with call_log() as calls:
            assert fn(obj, ctypes.byref(ctypes.c_void_p())) == 1
        assert entries(calls) == []
    for obj, text in ((space, "velmor.polyra.entities.HalfSpace"), (node, "velmor.polyra.Node")):
        with call_log() as calls:
            with pytest.raises(TypeError) as error:
                fn(obj, ctypes.byref(ctypes.c_void_p()))
        assert str(error.value) == "can't build Shape value from '%s'" % text
        assert [m for m, _ in entries(calls)] == ["btp_IsAssignable"]
    with pytest.raises(TypeError, match=r"^can't build Shape value from 'int'$"):
        fn(5, ctypes.byref(ctypes.c_void_p()))
    # A shape is a geometry and an entity, a half space an entity only.
    assert Geometry._is_assignable(shape) is True and Entity._is_assignable(space) is True
    assert Geometry._is_assignable(space) is False and Shape._is_assignable(NurbsSurface()) is False
    up = Geometry._cast_to(Patch("p"))
    assert up.status == 1 and type(up.value) is Geometry and up.value.name == "p"
    assert type(Entity._cast_to(space).value) is Entity


def test_half_space_vectors_are_copies():
    space = HalfSpace(V, V)
    first = space.normal
    assert first is not space.normal
    first.x = 5.0
    assert space.normal.x == 0.0
    space.normal = first
    assert xyz(space.normal) == (5.0, 0.0, 1.0)


def test_calls_leave_argument_reference_counts_as_they_were():
    surface, patch, space, name, vector = NurbsSurface(), Patch(), HalfSpace(), "a name", Vector3(1.0, 2.0, 3.0)
    points, kind, period = [vector], PatchDirectionType.LINEAR, NurbsType.PERIODIC

    def rounds(n):
        for _ in range(n):
            NurbsSurface(name)
            Patch(name)
            Shape(name)
            HalfSpace(vector, vector)
            space.normal = vector
            patch.u.type = kind
            surface.v.type = period
            with pytest.raises(RuntimeError):
                Shape.from_control_points(points)
            with pytest.raises(TypeError):
                HalfSpace(name, vector)
        gc.collect()

    rounds(1)
    witnesses = (name, vector, points, kind, period)
    before = [sys.getrefcount(w) for w in witnesses]
    rounds(30)
    assert [sys.getrefcount(w) for w in witnesses] == before
