"""The math utility classes (MathUtils, TransformBuilder, ParseException) through their wrappers, in
a fresh interpreter that imports velmor.polyra (a case file, see isolated.py). The expected numbers
are computed here in Python."""
import gc
import math
import struct

import pytest

import velmor.polyra as polyra
from velmor.polyra import Axis

U = polyra.utilities
ComposeOrder, MathUtils, ParseException, TransformBuilder = (
    U.ComposeOrder, U.MathUtils, U.ParseException, U.TransformBuilder)
Vector2, Vector3, Matrix4, Quaternion, RotationOrder = U.Vector2, U.Vector3, U.Matrix4, U.Quaternion, U.RotationOrder

import velmor_probe as ledger_probe
from protocol_helpers import call_log
from protocol_helpers import entry_calls as entries, xyz

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


CLASS_BUILT_INS = "_type_of _cast_to _cast_from _reinterpret_obj _cast_as _is_assignable get_type _vlmsc2p_asserttp"

# The method table, then the properties, as each type publishes them.
SURFACE = {
    MathUtils: "to_degree to_radian calc_normal find_intersection point_inside_triangle ray_intersect clamp "
               + CLASS_BUILT_INS,
    TransformBuilder: "scale rotate_degree rotate_radian rotate_euler_radian translate compose append prepend"
                      " rearrange rotate rotate_euler_degree reset " + CLASS_BUILT_INS + " matrix compose_order",
    ParseException: CLASS_BUILT_INS,
}


@pytest.mark.parametrize("cls", list(SURFACE), ids=lambda c: c.__name__)
def test_python_surface(cls):
    names = [k for k in vars(cls) if not k.startswith("__") and k not in ("_velmor_clr_host", "_vlmsc2p_handle")]
    assert names == SURFACE[cls].split()
    assert vars(cls)["_velmor_clr_host"] is None
    for name in names:
        if name in SURFACE[MathUtils].split()[:7] and cls is MathUtils:
            assert isinstance(vars(cls)[name], staticmethod) or type(vars(cls)[name]).__name__ == "staticmethod"


# --- MathUtils ---

def test_math_utils_has_no_constructor():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        MathUtils()


@pytest.mark.parametrize("val, lo, hi, expected", [
    (0.5, 0.0, 1.0, 0.5),
    (-3.0, 0.0, 1.0, 0.0),
    (7.0, 0.0, 1.0, 1.0),
    (float("inf"), -2.0, 2.0, 2.0),
    (float("-inf"), -2.0, 2.0, -2.0),
])
def test_clamp(val, lo, hi, expected):
    result = MathUtils.clamp(val, lo, hi)
    assert type(result) is float and result == expected
    assert MathUtils.clamp(max=hi, val=val, min=lo) == expected


def test_clamp_refuses_integers():
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'int'$"):
        MathUtils.clamp(1, 0.0, 2.0)


DEG = 180.0 / math.pi
V3_REFUSED = "can't build Vector3 value from '%s'"
NUMBER_REFUSED = "numeric argument expected, got '%s'"


def own_calls(fn):
    """The MathUtils entries a call reached, with their log summaries, and its outcome."""
    with call_log() as calls:
        try:
            outcome = fn()
        except Exception as error:  # noqa: BLE001 - the outcome is what is compared
            outcome = error
    return [(m, s) for m, s in calls if m.startswith("call_") and "Vector" not in m], outcome


@pytest.mark.parametrize("call, entry, expected", [
    # A Python float is taken by the single-precision overload: narrowed on the way in and out.
    (lambda: MathUtils.to_degree(0.1), ("call_001_ToDegree", "radian=0.100000001"), f32(f32(0.1) * DEG)),
    (lambda: MathUtils.to_degree(radian=1e300), ("call_001_ToDegree", "radian=inf"), float("inf")),
    (lambda: MathUtils.to_degree(math.pi), ("call_001_ToDegree", "radian=3.14159274"), 180.0),
    (lambda: MathUtils.to_radian(degree=90.0), ("call_001_ToRadian", "degree=90"), f32(math.pi / 2)),
    (lambda: MathUtils.to_degree(Vector3(math.pi, 0.5, -1.0)), ("call_000_ToDegree", ""), (180.0, 0.5 * DEG, -DEG)),
    (lambda: MathUtils.to_radian(degree=Vector3(180.0, 0.0, 90.0)), ("call_000_ToRadian", ""),
     (math.pi, 0.0, math.pi / 2)),
    (lambda: MathUtils.to_degree(math.pi, 0.25, 2.0), ("call_003_ToDegree", ""), (180.0, 0.25 * DEG, 2.0 * DEG)),
    (lambda: MathUtils.to_radian(z=180.0, x=90.0, y=0.0), ("call_003_ToRadian", ""), (math.pi / 2, 0.0, math.pi)),
])
def test_angle_overloads(call, entry, expected):
    seen, result = own_calls(call)
    assert seen == [entry]
    if isinstance(expected, tuple):
        assert type(result) is Vector3 and xyz(result) == pytest.approx(expected, rel=1e-15)
    else:
        assert type(result) is float and result == expected


@pytest.mark.parametrize("args, kwargs, first", [
    ((1,), {}, V3_REFUSED % "int"),
    ((True,), {}, V3_REFUSED % "bool"),
    ((None,), {}, V3_REFUSED % "NoneType"),
    ("a Vector2", {}, V3_REFUSED % "velmor.polyra.utilities.Vector2"),
    ((1, 2, 3), {}, None),
    ((), {"radian": 1.0}, None),      # to_radian's keyword is "degree"
])
def test_angle_overloads_none_parses(args, kwargs, first):
    if args == "a Vector2":  # made here: a value made at collection would outlive the ledger check
        args = (Vector2(1.0, 2.0),)
    seen, error = own_calls(lambda: MathUtils.to_radian(*args, **kwargs))
    assert seen == [] and type(error) is TypeError
    messages = error.args[0]
    assert isinstance(messages, list) and len(messages) == 4 and all(type(m) is str for m in messages)
    if first is not None:
        kind = first.rsplit("'", 2)[1]
        assert messages[:3] == [first, NUMBER_REFUSED % kind, NUMBER_REFUSED % kind]


def test_array_members_are_not_computed_by_the_stand_in():
    # The stand-in reads no arrays of vectors: the members say so, naming themselves.
    with pytest.raises(RuntimeError, match="NotSupportedException.*CalcNormal"):
        MathUtils.calc_normal([Vector3(0.0, 0.0, 0.0), Vector3(1.0, 0.0, 0.0), Vector3(0.0, 1.0, 0.0)])
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        MathUtils.calc_normal(points=3)


def test_plane_tests():
    a, b, c = Vector2(0.0, 0.0), Vector2(4.0, 0.0), Vector2(0.0, 4.0)
    for p, inside in [((1.0, 1.0), True), ((2.0, 2.0), True), ((0.0, 0.0), True), ((3.0, 3.0), False),
                      ((-0.1, 1.0), False)]:
        result = MathUtils.point_inside_triangle(Vector2(*p), a, b, c)
        assert type(result) is bool and result is inside
    hit = MathUtils.ray_intersect(Vector2(0.0, 1.0), Vector2(1.0, 0.0), Vector2(3.0, -1.0), Vector2(3.0, 5.0))
    assert type(hit) is Vector2 and (hit.x, hit.y) == (3.0, 1.0)
    assert MathUtils.ray_intersect(origin=Vector2(0.0, 1.0), dir=Vector2(-1.0, 0.0), a=Vector2(3.0, -1.0),
                                   b=Vector2(3.0, 5.0)) is None
    assert MathUtils.ray_intersect(Vector2(0.0, 0.0), Vector2(0.0, 1.0), Vector2(1.0, 0.0), Vector2(1.0, 5.0)) is None
    with pytest.raises(TypeError, match=r"^can't build Vector2 value from 'NoneType'$"):
        MathUtils.point_inside_triangle(None, a, b, c)


# --- ParseException ---

def test_parse_exception_is_a_plain_wrapper():
    for made in (ParseException("bad token"), ParseException(None), ParseException(msg="m")):
        assert type(made) is ParseException and not isinstance(made, BaseException)
        assert repr(made) == "Velmor.Polyra.Utilities.ParseException"


def test_parse_exception_reports_its_single_parse_error():
    with pytest.raises(TypeError) as error:
        ParseException()
    assert not isinstance(error.value.args[0], list) and "'msg'" in str(error.value)
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        ParseException(3)


# --- TransformBuilder ---

def test_builder_construction_and_compose_order():
    builder = TransformBuilder(ComposeOrder.PREPEND)
    assert builder.compose_order is ComposeOrder.PREPEND
    builder.compose_order = ComposeOrder.APPEND
    assert builder.compose_order is ComposeOrder.APPEND
    assert TransformBuilder(order=ComposeOrder.APPEND).compose_order is ComposeOrder.APPEND
    with pytest.raises(TypeError, match=r"^can't build ComposeOrder value from 'int'$"):
        builder.compose_order = 1
    with pytest.raises(AttributeError, match=r"does not support deletion of 'compose_order' property"):
        del builder.compose_order


def test_builder_constructor_refusals():
    with pytest.raises(TypeError) as error:
        TransformBuilder(0)
    assert error.value.args[0][1] == "can't build ComposeOrder value from 'int'"


def test_fluent_steps_return_new_wrappers():
    builder = TransformBuilder(ComposeOrder.APPEND)
    steps = [
        lambda b: b.rotate_euler_degree(10.0, 20.0, 30.0),
        lambda b: b.rotate_euler_degree(deg_z=1.0, deg_x=2.0, deg_y=3.0),
        lambda b: b.rearrange(Axis.Y_AXIS, Axis.Z_AXIS, Axis.X_AXIS),
    ]
    for step in steps:
        result = step(builder)
        assert type(result) is TransformBuilder and result is not builder
        assert result == builder  # the same managed builder, through a handle of its own
        result.compose_order = ComposeOrder.PREPEND
        assert builder.compose_order is ComposeOrder.PREPEND
        builder.compose_order = ComposeOrder.APPEND
    assert builder.reset() is None


def test_rearrange_takes_axis_members_only():
    builder = TransformBuilder(ComposeOrder.APPEND)
    with pytest.raises(TypeError, match=r"^can't build Axis value from 'int'$"):
        builder.rearrange(0, Axis.Y_AXIS, Axis.Z_AXIS)
    with pytest.raises(RuntimeError, match="three different directions"):
        builder.rearrange(Axis.X_AXIS, Axis.NEGATIVE_X_AXIS, Axis.Z_AXIS)


def test_cast_from_never_reaches_the_managed_side():
    builder = TransformBuilder(ComposeOrder.APPEND)
    with call_log() as calls:
        for value in (None, 5, builder):
            assert repr(builder._cast_from(value)) == repr(MathUtils._cast_to(5))
    assert entries(calls) == []


# The builder's matrices computed here: row-major 4x4, row vectors (p' = p M), as Matrix4 is.

def mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def ident():
    return [[float(r == c) for c in range(4)] for r in range(4)]


def m_scale(x, y, z):
    m = ident()
    m[0][0], m[1][1], m[2][2] = x, y, z
    return m


def m_translate(x, y, z):
    m = ident()
    m[3][:3] = [x, y, z]
    return m


def m_axis(angle, x, y, z):
    n = math.sqrt(x * x + y * y + z * z)
    x, y, z = x / n, y / n, z / n
    c, s = math.cos(angle), math.sin(angle)
    t = 1 - c
    m = ident()
    m[0][:3] = [t * x * x + c, t * x * y + s * z, t * x * z - s * y]
    m[1][:3] = [t * x * y - s * z, t * y * y + c, t * y * z + s * x]
    m[2][:3] = [t * x * z + s * y, t * y * z - s * x, t * z * z + c]
    return m


def m_euler(x, y, z, order="xyz"):
    turns = {"x": m_axis(x, 1, 0, 0), "y": m_axis(y, 0, 1, 0), "z": m_axis(z, 0, 0, 1)}
    out = ident()
    for axis in order:
        out = mul(out, turns[axis])
    return out


def rows(m4):
    return [[getattr(m4, "m%d%d" % (r, c)) for c in range(4)] for r in range(4)]


def matrix4(m):
    return Matrix4(*[float(v) for row in m for v in row])


def assert_matrix(m4, expected):
    assert type(m4) is Matrix4
    got = rows(m4)
    for r in range(4):
        assert got[r] == pytest.approx(expected[r], abs=1e-12), (got, expected)


R = math.radians
SKEW = [[1.0, 0.5, 0.0, 0.0], [0.0, 1.0, 0.25, 0.0], [0.0, 0.0, 1.0, 0.0], [0.5, -1.0, 2.0, 1.0]]
ORDERS = {RotationOrder.XYZ: "xyz", RotationOrder.ZYX: "zyx", RotationOrder.YXZ: "yxz"}

# A builder step: what it is called with, the matrix it applies, and whether it returns a builder.
STEPS = [
    (lambda b: b.scale(2.0), m_scale(2, 2, 2), True),
    (lambda b: b.scale(1.0, 2.0, 3.0), m_scale(1, 2, 3), True),
    (lambda b: b.scale(s=Vector3(3.0, 2.0, 1.0)), m_scale(3, 2, 1), True),
    (lambda b: b.translate(1.0, -2.0, 3.0), m_translate(1, -2, 3), True),
    (lambda b: b.translate(v=Vector3(0.5, 0.0, 4.0)), m_translate(0.5, 0, 4), True),
    (lambda b: b.rotate_degree(90.0, Vector3(0.0, 0.0, 1.0)), m_axis(R(90), 0, 0, 1), True),
    (lambda b: b.rotate_radian(angle=0.3, axis=Vector3(1.0, 1.0, 0.0)), m_axis(0.3, 1, 1, 0), True),
    (lambda b: b.rotate_euler_radian(0.1, 0.2, 0.3), m_euler(0.1, 0.2, 0.3), True),
    (lambda b: b.rotate_euler_radian(Vector3(0.3, 0.2, 0.1)), m_euler(0.3, 0.2, 0.1), True),
    (lambda b: b.rotate_euler_degree(10.0, 20.0, 30.0), m_euler(R(10), R(20), R(30)), True),
    (lambda b: b.rotate_degree(Vector3(10.0, 20.0, 30.0), RotationOrder.ZYX), m_euler(R(10), R(20), R(30), "zyx"),
     False),
    (lambda b: b.rotate_radian(rot=Vector3(0.1, 0.2, 0.3), order=RotationOrder.YXZ), m_euler(0.1, 0.2, 0.3, "yxz"),
     False),
    (lambda b: b.rotate(Quaternion.from_angle_axis(0.7, Vector3(0.0, 1.0, 0.0))), m_axis(0.7, 0, 1, 0), True),
    (lambda b: b.rearrange(Axis.Y_AXIS, Axis.NEGATIVE_Z_AXIS, Axis.X_AXIS),
     [[0, 1, 0, 0], [0, 0, -1, 0], [1, 0, 0, 0], [0, 0, 0, 1]], True),
    (lambda b: b.compose(matrix4(SKEW)), SKEW, False),
]


@pytest.mark.parametrize("order", [ComposeOrder.APPEND, ComposeOrder.PREPEND])
def test_builder_chains_match_python_matrices(order):
    builder = TransformBuilder(order)
    expected = ident()
    for step, m, fluent in STEPS:
        result = step(builder)
        if fluent:
            assert type(result) is TransformBuilder and result is not builder
        else:
            assert result is None
        expected = mul(expected, m) if order is ComposeOrder.APPEND else mul(m, expected)
        assert_matrix(builder.matrix, expected)


def test_builder_append_and_prepend_ignore_the_order():
    for order in (ComposeOrder.APPEND, ComposeOrder.PREPEND):
        builder = TransformBuilder(matrix4(m_translate(1, 2, 3)), order)
        builder.append(matrix4(m_scale(2, 2, 2))).prepend(m=matrix4(SKEW))
        assert_matrix(builder.matrix, mul(SKEW, mul(m_translate(1, 2, 3), m_scale(2, 2, 2))))
        assert builder.reset() is None
        assert_matrix(builder.matrix, ident())


def test_builder_agrees_with_the_matrix_type():
    built = TransformBuilder(ComposeOrder.APPEND).scale(2.0).rotate_degree(30.0, Vector3(0.0, 0.0, 1.0))
    built = built.translate(Vector3(1.0, 2.0, 3.0)).matrix
    library = Matrix4.scale(2.0).concatenate(Matrix4.rotate(R(30), Vector3(0.0, 0.0, 1.0)))
    library = library.concatenate(Matrix4.translate(1.0, 2.0, 3.0))
    assert_matrix(built, rows(library))


def test_builder_matrix_is_a_copy_per_read():
    builder = TransformBuilder(ComposeOrder.APPEND)
    first, second = builder.matrix, builder.matrix
    assert first is not second and first == second
    first.m30 = 5.0
    assert builder.matrix.m30 == 0.0
    builder.matrix = first
    assert builder.matrix.m30 == 5.0
    first.m30 = 6.0
    assert builder.matrix.m30 == 5.0  # the builder took a copy
    with pytest.raises(TypeError, match=r"^can't build Matrix4 value from 'NoneType'$"):
        builder.matrix = None
    with pytest.raises(AttributeError, match="does not support deletion of 'matrix' property"):
        del builder.matrix


def test_builder_overload_refusals():
    builder = TransformBuilder(ComposeOrder.APPEND)
    for call, count, last in [
        (lambda: builder.scale(2), 3, V3_REFUSED % "int"),
        (lambda: builder.rotate_degree(Vector3(1.0, 0.0, 0.0), 0), 2, "can't build RotationOrder value from 'int'"),
        (lambda: builder.translate(1, 2, 3), 2, None),
    ]:
        with pytest.raises(TypeError) as error:
            call()
        messages = error.value.args[0]
        assert isinstance(messages, list) and len(messages) == count
        if last is not None:
            assert messages[-1] == last


def test_builder_constructor_overloads():
    with call_log() as calls:
        TransformBuilder(ComposeOrder.APPEND)
        TransformBuilder(Matrix4.identity, ComposeOrder.PREPEND)
    assert [m for m, _ in calls if m.startswith("ctor_") and "Builder" in m] == [
        "ctor_001_TransformBuilder", "ctor_000_TransformBuilder"]
    with pytest.raises(TypeError) as error:
        TransformBuilder(None, ComposeOrder.APPEND)
    messages = error.value.args[0]
    assert isinstance(messages, list) and len(messages) == 2
    assert messages[0] == "can't build Matrix4 value from 'NoneType'"


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
