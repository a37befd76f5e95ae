"""The parametric curves (the curve base, lines, circles, ellipses, composite curves and their nested
segments, NURBS curves, transformed and trimmed curves) and the end-point value type, in a fresh
interpreter that imports velmor.polyra (a case file, see isolated.py). Expectations come from the
published class tables."""
import ctypes
import gc
import math
import re
import sys

import pytest

import velmor.polyra as polyra
from velmor.polyra import Entity, Node

from conftest import BUILD_DIR
from protocol_helpers import call_log, ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import LIB, MARKS, NO_ARGS, entry_calls as entries, name_of, xyz
from listing_support import CASTS

E, U = polyra.entities, polyra.utilities
Curve, Line, Circle, Ellipse = E.Curve, E.Line, E.Circle, E.Ellipse
CompositeCurve, NurbsCurve, TransformedCurve, TrimmedCurve, EndPoint = (
    E.CompositeCurve, E.NurbsCurve, E.TransformedCurve, E.TrimmedCurve, E.EndPoint)
Segment = CompositeCurve.Segment
CurveDimension, NurbsType = E.CurveDimension, E.NurbsType
Vector3, Vector4, Matrix4 = U.Vector3, U.Vector4, U.Matrix4
GENERIC = polyra._loomix._generic


# --- the types ---

@pytest.mark.parametrize("cls, base", [
    (Curve, Entity), (Line, Curve), (Circle, Curve), (Ellipse, Curve), (CompositeCurve, Curve),
    (NurbsCurve, Curve), (TransformedCurve, Curve), (TrimmedCurve, Curve), (EndPoint, object), (Segment, object),
])
def test_the_types(cls, base):
    assert cls.__module__ == "velmor.polyra.entities" and cls.__bases__ == (base,)
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


def test_the_nested_segment_type():
    assert name_of(Segment) == "velmor.polyra.entities.CompositeCurve+Segment"
    assert Segment.__name__ == "CompositeCurve+Segment"
    assert vars(CompositeCurve)["Segment"] is Segment and not hasattr(E, "Segment")
    assert "CompositeCurve+Segment" not in vars(E)
    assert Segment._velmor_clr_host is None and "Segment" not in dir(Curve)     # a reference class


def test_the_segment_type_is_registered_after_its_owner():
    # The module assembly's table of every type, in registration order.
    table = (BUILD_DIR / "generated" / "polyra" / "registration.cpp").read_text()
    rows = re.findall(r"\{PyShRegKind::(\w+), \w+, &wrpPy_tyds_(\w+?), (&wrpPy_tyds_\w+|nullptr)", table)
    order = [row[1] for row in rows]
    owner, nested = order.index("97A4BEE5_CompositeCurve"), order.index("E6743FD5_Segment")
    assert owner < nested and rows[nested][0] == "Nested"
    assert rows[nested][2] == "&wrpPy_tyds_97A4BEE5_CompositeCurve"


TABLES = [
    (Curve, ["get_entity_renderer_key"], ["color"]),
    (Line, ["from_points", "make_default_indices"], ["visible", "segments"]),
    (Circle, [], ["radius"]),
    (Ellipse, [], ["semi_axis1", "semi_axis2"]),
    (CompositeCurve, ["add_segment"], ["segments"]),
    (Segment, [], ["curve", "same_direction"]),
    (NurbsCurve, ["evaluate", "evaluate_at"], ["order", "degree", "dimension", "curve_type", "rational"]),
    (TransformedCurve, [], ["transform_matrix", "basis_curve"]),
    (TrimmedCurve, [], ["basis_curve", "first", "second", "same_direction"]),
]


@pytest.mark.parametrize("cls, methods, properties", TABLES, ids=[t[0].__name__ for t in TABLES])
def test_member_tables_in_order(cls, methods, properties):
    names = [k for k in vars(cls) if not k.startswith("__")]
    if cls is CompositeCurve:
        names.remove("Segment")
    assert names == methods + CASTS + properties + MARKS


def test_the_end_point_member_table():
    names = [k for k in vars(EndPoint) if not k.startswith("__")]
    assert names == (["from_degree", "from_radian"] + CASTS + ["_vlmsc2p_gettpextrabind", "_vlmsc2p_gettpextratie",
                                                                 "is_cartesian_point", "as_point", "as_value"] + MARKS)
    assert EndPoint._velmor_clr_host is Ellipsis       # marked as a value type


# --- constructors ---

M = Matrix4.identity


@pytest.mark.parametrize("make, entry", [
    (lambda: Line(), "ctor_000_Line"),
    (lambda: Line("l"), "ctor_001_Line"),
    (lambda: Line(name="l"), "ctor_001_Line"),
    (lambda: Line(None), "ctor_001_Line"),
    (lambda: Circle(), "ctor_000_Circle"),
    (lambda: Circle(1.0), "ctor_001_Circle"),
    (lambda: Circle(radius=2.0), "ctor_001_Circle"),
    (lambda: Ellipse(), "ctor_000_Ellipse"),
    (lambda: Ellipse(1.0, 2.0), "ctor_001_Ellipse"),
    (lambda: Ellipse(semi_axis2=2.0, semi_axis1=1.0), "ctor_001_Ellipse"),
    (lambda: CompositeCurve(), "ctor_000_CompositeCurve"),
    (lambda: Segment(), "ctor_000_Segment"),
    (lambda: NurbsCurve(), "ctor_000_NurbsCurve"),
    (lambda: NurbsCurve("n"), "ctor_001_NurbsCurve"),
    (lambda: NurbsCurve(name=None), "ctor_001_NurbsCurve"),
    (lambda: TransformedCurve(), "ctor_000_TransformedCurve"),
    (lambda: TransformedCurve(Circle(), M), "ctor_001_TransformedCurve"),
    (lambda: TransformedCurve(transformation=M, basis_curve=None), "ctor_001_TransformedCurve"),
    (lambda: TrimmedCurve(), "ctor_000_TrimmedCurve"),
    (lambda: EndPoint(Vector3()), "ctor_000_EndPoint"),
    (lambda: EndPoint(point=Vector3()), "ctor_000_EndPoint"),
    (lambda: EndPoint(1.5), "ctor_001_EndPoint"),          # after the first overload's failure
    (lambda: EndPoint(v=1.5), "ctor_001_EndPoint"),
    (lambda: EndPoint(), "ctor_002_EndPoint"),             # after two failures
])
def test_constructor_overloads(make, entry):
    with call_log() as calls:
        made = make()
    own = [m for m, _ in entries(calls, "ctor_") if m.endswith(entry[len("ctor_000"):])]
    assert own == [entry]
    assert made.get_type() is not None


def test_constructors_keep_what_they_are_given():
    assert Line("l").name == "l" and Line(None).name is None and Line().name is None
    assert Circle(2.5).radius == 2.5 and Circle().radius == 0.0
    ellipse = Ellipse(semi_axis2=2.0, semi_axis1=1.0)
    assert (ellipse.semi_axis1, ellipse.semi_axis2) == (1.0, 2.0)
    assert NurbsCurve("n").name == "n" and NurbsCurve(None).name is None
    circle = Circle(1.0)
    moved = TransformedCurve(circle, Matrix4(*[float(i) for i in range(16)]))
    assert moved.basis_curve == circle and moved.transform_matrix.m01 == 1.0
    assert TransformedCurve(None, M).basis_curve is None
    # Without arguments the curve is placed by the identity.
    assert list(TransformedCurve().transform_matrix.to_array()) == list(Matrix4.identity.to_array()) and TransformedCurve().basis_curve is None


@pytest.mark.parametrize("make, messages", [
    (lambda: Line(5), [NO_ARGS, "can't build String from 'int'"]),
    (lambda: Circle(1), [NO_ARGS, "numeric argument expected, got 'int'"]),
    (lambda: NurbsCurve(1), [NO_ARGS, "can't build String from 'int'"]),
    (lambda: TransformedCurve(Circle(), None), ["function takes at most 0 arguments (2 given)",
                                                "can't build Matrix4 value from 'NoneType'"]),
    (lambda: TransformedCurve(1, M), ["function takes at most 0 arguments (2 given)",
                                      "can't build Curve value from 'int'"]),
    (lambda: EndPoint(1), ["can't build Vector3 value from 'int'", "numeric argument expected, got 'int'", NO_ARGS]),
    # The Vector3 converter refuses None; the other two forms have no such keyword.
    (lambda: EndPoint(point=None), ["can't build Vector3 value from 'NoneType'",
                                    "function missing required argument 'v' (pos 1)",
                                    "function takes at most 0 keyword arguments (1 given)"]),
])
def test_failed_overloads_list_every_message_in_order(make, messages):
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            make()
    assert error.value.args[0] == messages
    assert [m for m, _ in entries(calls, "ctor_") if "Circle" not in m] == []


def test_two_parser_messages_for_a_one_float_ellipse():
    with pytest.raises(TypeError) as error:
        Ellipse(1.0)
    first, second = error.value.args[0]
    assert first == NO_ARGS and "semi_axis2" in second


@pytest.mark.parametrize("make, text", [
    (lambda: Curve(), "type has no available constructor"),
    # A single signature raises the parser's own error, not a list.
    (lambda: CompositeCurve(1), NO_ARGS),
    (lambda: Segment(1), NO_ARGS),
    (lambda: TrimmedCurve(None), NO_ARGS),
])
def test_constructor_refusals(make, text):
    with pytest.raises(TypeError) as error:
        make()
    assert not isinstance(error.value.args[0], list) and str(error.value) == text


# --- properties ---

LINE, CIRCLE = Line("basis"), Circle(1.0)
# (maker, property, a value it takes, a value it refuses, the refusal's text)
ROUND_TRIPS = [
    (Line, "color", Vector3(1.0, 0.5, 0.25), None, "can't build Vector3 value from 'NoneType'"),
    (Line, "color", Vector3(1.0, 0.5, 0.25), LINE, "can't build Vector3 value from 'velmor.polyra.entities.Line'"),
    (Line, "visible", True, 1, "can't build bool from 'int'"),
    (Circle, "radius", 3.0, 2, "numeric argument expected, got 'int'"),
    (Ellipse, "semi_axis1", 1.5, 1, "numeric argument expected, got 'int'"),
    (Ellipse, "semi_axis2", 0.5, "0.5", "numeric argument expected, got 'str'"),
    (Segment, "curve", LINE, 5, "can't build Curve value from 'int'"),
    (Segment, "curve", None, Node(), "can't build Curve value from 'velmor.polyra.Node'"),
    (Segment, "same_direction", True, 1, "can't build bool from 'int'"),
    (NurbsCurve, "order", 4, 4.0, "integer argument expected, got 'float'"),
    (NurbsCurve, "degree", 3, True, "integer argument expected, got 'bool'"),
    (NurbsCurve, "dimension", CurveDimension.THREE_DIMENSIONAL, 1, "can't build CurveDimension value from 'int'"),
    (NurbsCurve, "dimension", CurveDimension.THREE_DIMENSIONAL, NurbsType.OPEN,
     "can't build CurveDimension value from 'NurbsType'"),
    (NurbsCurve, "curve_type", NurbsType.PERIODIC, 2, "can't build NurbsType value from 'int'"),
    (NurbsCurve, "rational", False, 1, "can't build bool from 'int'"),
    (TransformedCurve, "transform_matrix", Matrix4(*[float(i) for i in range(16)]), None,
     "can't build Matrix4 value from 'NoneType'"),
    (TransformedCurve, "basis_curve", CIRCLE, Vector3(), "can't build Curve value from 'velmor.polyra.utilities.Vector3'"),
    (TrimmedCurve, "basis_curve", CIRCLE, "c", "can't build Curve value from 'str'"),
    (TrimmedCurve, "first", EndPoint(Vector3(1.0, 2.0, 3.0)), None, "can't build EndPoint value from 'NoneType'"),
    (TrimmedCurve, "second", EndPoint(0.5), Vector3(), "can't build EndPoint value from 'velmor.polyra.utilities.Vector3'"),
    (TrimmedCurve, "same_direction", False, 0, "can't build bool from 'int'"),
]


def _value_of(v):
    if isinstance(v, Vector3):
        return xyz(v)
    if isinstance(v, Matrix4):
        return tuple(v.to_array())
    if isinstance(v, EndPoint):
        return (v.is_cartesian_point, xyz(v.as_point), v.as_value)
    return v


@pytest.mark.parametrize("make, name, good, bad, text", ROUND_TRIPS,
                         ids=["%s.%s-%s" % (r[0].__name__, r[1], type(r[3]).__name__) for r in ROUND_TRIPS])
def test_property_round_trips_with_strict_converters(make, name, good, bad, text):
    obj = make()
    setattr(obj, name, good)
    got = getattr(obj, name)
    if isinstance(good, Curve):
        # A result declared Curve is a plain Curve wrapper of the same object.
        assert type(got) is Curve and got == good
    else:
        assert _value_of(got) == _value_of(good) and type(got) is type(good)
    with call_log() as calls:
        with pytest.raises(TypeError) as error:
            setattr(obj, name, bad)
    assert str(error.value) == text
    # A managed object is offered to the type's assignability test; nothing else reaches the managed side.
    # (the Curve converter asks of reference objects, the value converters of any wrapper)
    offered = isinstance(bad, (Node, Line)) or (isinstance(bad, Vector3) and name in ("first", "second"))
    assert [m for m, _ in entries(calls)] == (["btp_IsAssignable"] if offered else [])
    after = getattr(obj, name)
    assert (after == good) if isinstance(good, Curve) else (_value_of(after) == _value_of(good))
    with pytest.raises(AttributeError) as error:
        delattr(obj, name)
    assert str(error.value) == "'%s' object does not support deletion of '%s' property" % (name_of(make), name)


@pytest.mark.parametrize("obj, name", [
    (Line(), "segments"), (CompositeCurve(), "segments"), (EndPoint(), "is_cartesian_point"),
    (EndPoint(), "as_point"), (EndPoint(), "as_value"),
])
def test_read_only_properties(obj, name):
    with pytest.raises(AttributeError):
        setattr(obj, name, getattr(obj, name))


def test_int32_properties_refuse_values_beyond_the_range():
    curve = NurbsCurve()
    with pytest.raises(OverflowError) as error:
        curve.order = 2 ** 31
    assert str(error.value) == "value '2147483648' is out of the INT32 range"
    curve.order = -2 ** 31
    assert curve.order == -2 ** 31


def test_value_properties_are_copies():
    line, trimmed, moved = Line(), TrimmedCurve(), TransformedCurve()
    assert line.color is not line.color and xyz(line.color) == (0.0, 0.0, 0.0)
    first = trimmed.first
    assert first is not trimmed.first and first == trimmed.first == EndPoint()
    matrix = moved.transform_matrix
    matrix.m03 = 5.0
    assert moved.transform_matrix.m03 == 0.0          # the curve keeps its own until assigned back
    moved.transform_matrix = matrix
    assert moved.transform_matrix.m03 == 5.0


def test_curve_results_are_plain_curves():
    line = Line("l")
    segment = Segment()
    segment.curve = line
    read = segment.curve
    assert type(read) is Curve and not isinstance(read, Line) and read == line
    narrowed = Line._cast_as(read).value
    assert type(narrowed) is Line and narrowed.name == "l"
    assert Line._cast_to(read).status == 1 and Circle._cast_to(read).status == 0
    assert Curve._is_assignable(line) is True and Curve._is_assignable(Node()) is False
    assert type(TrimmedCurve._cast_to(TrimmedCurve()).value) is TrimmedCurve


def test_curve_converter():
    fn = LIB.wrpPy_conv_py_to_clr_4AC62BA0_Curve
    fn.argtypes = [ctypes.py_object, ctypes.POINTER(ctypes.c_void_p)]
    fn.restype = ctypes.c_int
    for obj in (None, Line(), Circle(), CompositeCurve(), NurbsCurve(), TrimmedCurve()):
        with call_log() as calls:
            assert fn(obj, ctypes.byref(ctypes.c_void_p())) == 1
        assert entries(calls) == []         # curves need no managed call
    node = Node()
    with call_log() as calls:
        with pytest.raises(TypeError, match=r"^can't build Curve value from 'velmor.polyra.Node'$"):
            fn(node, ctypes.byref(ctypes.c_void_p()))
    assert [m for m, _ in entries(calls)] == ["btp_IsAssignable"]


def test_entity_renderer_keys():
    key = Circle().get_entity_renderer_key()
    assert type(key) is polyra.render.EntityRendererKey
    assert key == Circle(2.0).get_entity_renderer_key() != Line().get_entity_renderer_key()
    with call_log() as calls:
        Curve._cast_to(Line()).value.get_entity_renderer_key()
    assert "call_000_GetEntityRendererKey" in [m for m, _ in entries(calls)]


# --- lines and their segments ---

PTS = [Vector3(0.0, 0.0, 0.0), Vector3(1.0, 0.0, 0.0), Vector3(1.0, 1.0, 0.0)]


def test_a_line_from_points_and_its_default_indices():
    for points, kind in ((PTS, 2), (tuple(PTS), 3)):
        with call_log() as calls:
            line = Line.from_points(points)
        assert entries(calls, "call_") == [("call_000_FromPoints", "kind=%d" % kind)]
        assert type(line) is Line and len(line.segments) == 0
        with call_log() as calls:
            assert line.make_default_indices() is None
        assert [m for m, _ in entries(calls)] == ["call_000_MakeDefaultIndices"]
        segments = line.segments
        assert [list(s) for s in segments] == [[0, 1, 2]]
        assert type(segments[0]) is GENERIC._ArrayWrapper_1C150A13
    assert Line.from_points(points=PTS[:2]) is not None


def test_default_indices_replace_the_segments():
    line = Line.from_points(PTS)
    line.segments.append([2, 0])
    line.make_default_indices()
    assert [list(s) for s in line.segments] == [[0, 1, 2]]
    for empty in (Line(), Line.from_points(None), Line.from_points([])):
        empty.segments.append([0])
        empty.make_default_indices()
        assert len(empty.segments) == 0             # no points: no segment


def test_the_segments_list_is_live():
    line = Line.from_points(PTS)
    first, second = line.segments, line.segments
    assert type(first) is GENERIC._IListWrapper_E2EB6BB6 and first is not second and first == second
    first.append([1, 2])
    assert [list(s) for s in second] == [[1, 2]]


@pytest.mark.parametrize("call, error, text", [
    (lambda: Line.from_points(1), TypeError, "can't build Array value from 'int'"),
    (lambda: Line.from_points(PTS, PTS), TypeError, "function takes at most 1 argument (2 given)"),
    (lambda: Line.from_points(pts=PTS), TypeError, None),
    (lambda: Line().make_default_indices(1), TypeError, None),
])
def test_line_refusals(call, error, text):
    with call_log() as calls:
        with pytest.raises(error) as caught:
            call()
    if text is not None:
        assert str(caught.value) == text
    assert entries(calls, "call_") == []


# --- composite curves and their segments ---

def test_segments_added_and_appended():
    line, circle = Line("l"), Circle(1.0)
    composite = CompositeCurve()
    with call_log() as calls:
        composite.add_segment(line, True)
        composite.add_segment(curve=None, same_direction=False)
    assert entries(calls, "call_") == [("call_000_AddSegment", "curve=set same_direction=true"),
                                       ("call_000_AddSegment", "curve=null same_direction=false")]
    made = Segment()
    made.curve, made.same_direction = circle, True
    segments = composite.segments
    assert type(segments) is GENERIC._ListWrapper_433D4525
    segments.append(made)
    items = list(composite.segments)
    assert [type(s) for s in items] == [Segment] * 3 and items[2] == made and items[0] is not composite.segments[0]
    assert [(s.curve, s.same_direction) for s in items] == [(line, True), (None, False), (circle, True)]
    assert type(items[0].curve) is Curve
    # Both reads are views of the curve's one list.
    del composite.segments[1]
    assert len(segments) == 2 and segments == composite.segments


@pytest.mark.parametrize("call, text", [
    (lambda c: c.add_segment(Line(), 1), "can't build bool from 'int'"),
    (lambda c: c.add_segment(1, True), "can't build Curve value from 'int'"),
    (lambda c: c.add_segment(Node(), True), "can't build Curve value from 'velmor.polyra.Node'"),
    (lambda c: c.segments.append(1), "can't build Segment value from 'int'"),
    (lambda c: c.segments.append(Line()), "can't build Segment value from 'velmor.polyra.entities.Line'"),
])
def test_composite_curve_refusals(call, text):
    composite = CompositeCurve()
    with pytest.raises(TypeError) as error:
        call(composite)
    assert str(error.value) == text and len(composite.segments) == 0


def test_a_composite_curve_is_not_iterable():
    with pytest.raises(TypeError):
        iter(CompositeCurve())


# --- NURBS curves: the stand-in's fixture curve against an evaluation in Python ---

# The fixture the stand-in defines (the type exposes no control points, knots or weights): the
# rational quadratic full unit circle in the XY plane; points come as (x, y, z, 1).
R2 = math.sqrt(0.5)
CONTROL = [(1, 0, 0), (1, 1, 0), (0, 1, 0), (-1, 1, 0), (-1, 0, 0), (-1, -1, 0), (0, -1, 0), (1, -1, 0), (1, 0, 0)]
WEIGHTS = [1, R2, 1, R2, 1, R2, 1, R2, 1]
KNOTS = [0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1]


def span_of(u, degree=2):
    """The knot span of u (de Boor's algorithm), the last one closed at u = 1."""
    n = len(CONTROL) - 1
    if u >= KNOTS[n + 1]:
        return n
    return max(k for k in range(degree, n + 1) if KNOTS[k] <= u)


def de_boor(u, degree=2):
    k = span_of(u)
    d = [[c * WEIGHTS[j] for c in CONTROL[j]] + [WEIGHTS[j]] for j in range(k - degree, k + 1)]
    for r in range(1, degree + 1):
        for j in range(degree, r - 1, -1):
            i = j + k - degree
            alpha = (u - KNOTS[i]) / (KNOTS[i + degree + 1 - r] - KNOTS[i])
            d[j] = [(1 - alpha) * a + alpha * b for a, b in zip(d[j - 1], d[j])]
    x, y, z, w = d[degree]
    return (x / w, y / w, z / w, 1.0)


def xyzw(v):
    return (v.x, v.y, v.z, v.w)


def test_a_new_nurbs_curve_describes_the_fixture():
    curve = NurbsCurve()
    assert (curve.order, curve.degree, curve.rational) == (3, 2, True)
    assert curve.dimension is CurveDimension.TWO_DIMENSIONAL and curve.curve_type is NurbsType.CLOSED


@pytest.mark.parametrize("steps", [1, 4, 7, 64])
def test_evaluate_against_a_python_evaluation(steps):
    with call_log() as calls:
        points = NurbsCurve().evaluate(steps)
    assert entries(calls, "call_") == [("call_000_Evaluate", "steps=%d" % steps)]
    assert type(points) is GENERIC._ArrayWrapper_6FDAD6C7 and len(points) == steps + 1
    for i, point in enumerate(points):
        assert type(point) is Vector4
        assert xyzw(point) == pytest.approx(de_boor(i / steps), abs=1e-12)
        assert math.hypot(point.x, point.y) == pytest.approx(1.0)     # on the unit circle


@pytest.mark.parametrize("u", [0.0, 0.1, 0.125, 0.25, 0.3, 0.5, 0.6, 0.875, 0.99, 1.0])
def test_evaluate_at_against_a_python_evaluation(u):
    point = NurbsCurve().evaluate_at(u=u)
    assert type(point) is Vector4 and xyzw(point) == pytest.approx(de_boor(u), abs=1e-12)


def test_the_fixture_runs_once_around_the_circle():
    curve = NurbsCurve()
    angles = [math.atan2(p.y, p.x) % (2 * math.pi) for p in list(curve.evaluate(16))[:-1]]
    assert angles == sorted(angles) and angles[0] == 0.0
    assert xyzw(curve.evaluate_at(0.125)) == pytest.approx((R2, R2, 0.0, 1.0))


@pytest.mark.parametrize("call, error, text", [
    (lambda c: c.evaluate(2 ** 31), OverflowError, "value '2147483648' is out of the INT32 range"),
    (lambda c: c.evaluate(10.0), TypeError, "integer argument expected, got 'float'"),
    (lambda c: c.evaluate(True), TypeError, "integer argument expected, got 'bool'"),
    (lambda c: c.evaluate_at(0), TypeError, "numeric argument expected, got 'int'"),
    (lambda c: c.evaluate_at(None), TypeError, "numeric argument expected, got 'NoneType'"),
])
def test_evaluation_refusals(call, error, text):
    with call_log() as calls:
        with pytest.raises(error) as caught:
            call(NurbsCurve())
    assert str(caught.value) == text and entries(calls, "call_") == []


@pytest.mark.parametrize("call, parameter", [
    (lambda c: c.evaluate(0), "steps"), (lambda c: c.evaluate(-1), "steps"), (lambda c: c.evaluate(2 ** 31 - 1), "steps"),
    (lambda c: c.evaluate_at(-0.5), "u"), (lambda c: c.evaluate_at(1.5), "u"), (lambda c: c.evaluate_at(math.nan), "u"),
])
def test_the_fixture_is_evaluated_on_its_domain_only(call, parameter):
    with pytest.raises(RuntimeError) as error:
        call(NurbsCurve())
    assert str(error.value) == ("Proxy error(System.ArgumentOutOfRangeException): Specified argument was out of "
                                "the range of valid values. (Parameter '%s')" % parameter)


# --- end points ---

def test_end_points_hold_a_point_or_a_parameter():
    point = EndPoint(Vector3(1.0, 2.0, 3.0))
    assert point.is_cartesian_point is True and xyz(point.as_point) == (1.0, 2.0, 3.0) and point.as_value == 0.0
    value = EndPoint(2.5)
    assert value.is_cartesian_point is False and value.as_value == 2.5 and xyz(value.as_point) == (0.0, 0.0, 0.0)
    assert EndPoint() == EndPoint(0.0) != EndPoint(Vector3())
    assert point.as_point is not point.as_point
    assert type(hash(point)) is int and "EndPoint" in repr(point)


@pytest.mark.parametrize("call, entry, value", [
    (lambda: EndPoint.from_degree(180.0), "call_000_FromDegree", math.pi),
    (lambda: EndPoint.from_degree(degree=90.0), "call_000_FromDegree", math.pi / 2),
    (lambda: EndPoint.from_radian(1.0), "call_000_FromRadian", 1.0),
    (lambda: EndPoint.from_radian(degree=0.5), "call_000_FromRadian", 0.5),   # the keyword is "degree" here too
])
def test_end_point_factories(call, entry, value):
    with call_log() as calls:
        made = call()
    assert [m for m, _ in entries(calls, "call_")] == [entry]
    assert type(made) is EndPoint and made.is_cartesian_point is False and made.as_value == pytest.approx(value)


@pytest.mark.parametrize("call", [lambda: EndPoint.from_radian(radian=1.0), lambda: EndPoint.from_degree(1),
                                  lambda: EndPoint.from_degree()])
def test_end_point_factory_refusals(call):
    with pytest.raises(TypeError):
        call()


def test_end_point_casts():
    point, managed_type = EndPoint(1.0), EndPoint._type_of()
    with call_log() as calls:
        result = point._cast_from(managed_type)
    assert (result.status, result.value) == (0, None) and entries(calls) == []
    assert EndPoint._is_assignable(object()) is False and EndPoint._is_assignable(point) is True
    assert EndPoint._is_assignable(Vector3()) is False
    assert (EndPoint._cast_as(None).status, EndPoint._cast_as(None).value) == (0, None)
    with call_log() as calls:
        EndPoint._cast_to(None)
    assert [m for m, _ in entries(calls)] == ["btp_CastTo"]
    cast = EndPoint._cast_to(point)
    assert cast.status != 0 and type(cast.value) is EndPoint and cast.value == point and cast.value is not point
    assert EndPoint._vlmsc2p_asserttp() is True and point.get_type() is not None
    assert EndPoint._vlmsc2p_gettpextrabind() is not None and EndPoint._vlmsc2p_gettpextratie() is not None


def test_a_trimmed_curve_keeps_its_ends():
    circle = Circle(1.0)
    trimmed = TrimmedCurve()
    trimmed.basis_curve = circle
    trimmed.first, trimmed.second = EndPoint.from_degree(0.0), EndPoint.from_degree(90.0)
    assert type(trimmed.basis_curve) is Curve and trimmed.basis_curve == circle
    assert trimmed.second.as_value == pytest.approx(math.pi / 2)
    trimmed.basis_curve = None
    assert trimmed.basis_curve is None


# --- reference counts ---

def test_calls_leave_argument_reference_counts_as_they_were():
    line, composite, trimmed, nurbs = Line(), CompositeCurve(), TrimmedCurve(), NurbsCurve()
    name, points, vector, end, matrix = "a name", list(PTS), Vector3(1.0, 2.0, 3.0), EndPoint(1.0), Matrix4.identity
    u, direction = 0.25, CurveDimension.THREE_DIMENSIONAL

    def rounds(n):
        for _ in range(n):
            Line(name)
            NurbsCurve(name)
            Line.from_points(points).make_default_indices()
            line.color = vector
            composite.add_segment(line, True)
            trimmed.first = end
            trimmed.basis_curve = line
            TransformedCurve(line, matrix)
            EndPoint(vector)
            EndPoint(u)
            nurbs.evaluate_at(u)
            nurbs.dimension = direction
            with pytest.raises(TypeError):
                Line(points)
            with pytest.raises(TypeError):
                composite.segments.append(name)
        composite.segments.clear()
        gc.collect()

    rounds(1)
    witnesses = (line, name, points, vector, end, matrix, u, direction) + tuple(points)
    before = [sys.getrefcount(w) for w in witnesses]
    rounds(30)
    assert [sys.getrefcount(w) for w in witnesses] == before
