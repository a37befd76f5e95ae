"""The value-type pattern over the vectors, matrices and quaternion, in a fresh interpreter (a case
file, see isolated.py). Results of the managed arithmetic are compared with the same arithmetic done
in Python; the Python surface (keywords, overload order, texts) comes from the published tables."""
import gc
import math
import struct
import sys

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import utilities

FMatrix4, FVector2, FVector3, FVector4 = utilities.FMatrix4, utilities.FVector2, utilities.FVector3, utilities.FVector4
Matrix4, Quaternion, Vector2, Vector3, Vector4 = (utilities.Matrix4, utilities.Quaternion, utilities.Vector2,
                                                  utilities.Vector3, utilities.Vector4)

import velmor_probe as ledger_probe
from protocol_helpers import called, throwing

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
INF, NAN = float("inf"), float("nan")


def f32(x):
    """The nearest 32-bit float, infinities beyond the range (struct refuses those)."""
    if math.isfinite(x) and abs(x) >= 3.4028235677973366e38:
        return math.copysign(INF, x)
    if math.isfinite(x) and abs(x) > 3.4028234663852886e38:
        return math.copysign(3.4028234663852886e38, x)
    return struct.unpack("f", struct.pack("f", x))[0]


def same(a, b, tol=1e-12):
    """Numbers (or sequences of them) equal to the tolerance; NaN matches NaN; with no tolerance
    the sign of a zero counts too."""
    if isinstance(a, (list, tuple)):
        return len(a) == len(b) and all(same(x, y, tol) for x, y in zip(a, b))
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    if tol == 0 or math.isinf(a) or math.isinf(b):
        return a == b and math.copysign(1, a) == math.copysign(1, b)
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def comps(v):
    names = {Vector2: "xy", FVector2: "xy", Vector3: "xyz", FVector3: "xyz", Vector4: "xyzw", FVector4: "xyzw",
             Quaternion: "wxyz"}
    if type(v) in (Matrix4, FMatrix4):
        return [getattr(v, "m%d%d" % (r, c)) for r in range(4) for c in range(4)]
    return [getattr(v, n) for n in names[type(v)]]


# Python's own arithmetic, in the conventions of the managed library (row vectors, p' = p * M).

def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def mat_mul(a, b):
    return [sum(a[r * 4 + k] * b[k * 4 + c] for k in range(4)) for r in range(4) for c in range(4)]


def ident():
    return [1.0 if r == c else 0.0 for r in range(4) for c in range(4)]


def translate(x, y, z):
    m = ident()
    m[12:15] = [x, y, z]
    return m


def axis_rot(angle, axis):
    n = math.sqrt(dot(axis, axis))
    x, y, z = (a / n for a in axis)
    c, s, t = math.cos(angle), math.sin(angle), 1 - math.cos(angle)
    return [t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0, t * x * y - s * z, t * y * y + c,
            t * y * z + s * x, 0, t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0, 0, 0, 0, 1]


def q_mul(a, b):
    w1, x1, y1, z1 = a
    w2, x2, y2, z2 = b
    return [w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2, w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2,
            w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2, w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2]


def q_axis(angle, axis):
    n = math.sqrt(dot(axis, axis))
    s = math.sin(angle / 2)
    return [math.cos(angle / 2)] + [a / n * s for a in axis]


def rotate_point(q, p):
    conj = [q[0], -q[1], -q[2], -q[3]]
    return q_mul(q_mul(q, [0.0] + list(p)), conj)[1:]


def v3(*c):
    return Vector3(*(float(x) for x in c))


# Arithmetic through the wrappers against Python.

VECTOR_CASES = [
    ((1.0, 2.0, 3.0), (4.0, -5.0, 6.0)),
    ((-0.0, 0.0, -0.0), (1.0, 2.0, 3.0)),
    ((1e308, -1e308, 2.5), (2.0, 2.0, 0.5)),     # overflow to infinities
    ((INF, 1.0, 0.0), (1.0, 0.0, 0.0)),
    ((NAN, 1.0, 2.0), (3.0, 4.0, 5.0)),
    ((0.1, 0.2, 0.3), (-0.3, 0.2, -0.1)),
]


@pytest.mark.parametrize("a, b", VECTOR_CASES)
def test_vector3_arithmetic(a, b):
    va, vb = Vector3(*a), Vector3(*b)
    assert same(comps(va), list(a))
    assert same(va.dot(vb), dot(a, b))
    assert same(comps(va.cross(vb)), cross(a, b))
    assert same(va.length2, dot(a, a)) and same(va.length, math.sqrt(dot(a, a)))
    assert same(comps(va.sin()), [math.sin(x) if math.isfinite(x) else NAN for x in a])
    assert same(comps(va.cos()), [math.cos(x) if math.isfinite(x) else NAN for x in a])
    n = math.sqrt(dot(a, a))
    if n > 0 and math.isfinite(n):
        assert same(comps(va.normalize()), [x / n for x in a])
    assert same(va.angle_between(vb) if n and math.isfinite(n) else 0.0,
                math.acos(max(-1.0, min(1.0, dot(a, b) / (n * math.sqrt(dot(b, b)))))) if n and math.isfinite(n)
                else 0.0)


def test_vector3_signed_angle_and_ordering():
    x, y, up = v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1)
    assert same(x.angle_between(y, up), math.pi / 2) and same(y.angle_between(x, up), -math.pi / 2)
    assert [v3(1, 2, 3).compare_to(v3(*o)) for o in [(1, 2, 3), (1, 2, 4), (0, 9, 9)]] == [0, -1, 1]
    assert Vector3(NAN, 0.0, 0.0).compare_to(v3(0, 0, 0)) == -1     # NaN sorts first
    assert type(x.compare_to(y)) is int


def test_other_vectors():
    a, b = Vector2(3.0, 4.0), Vector2(-1.0, 2.0)
    assert (a.length, a.dot(b), a.cross(b), a.u, a.v) == (5.0, 5.0, 10.0, 3.0, 4.0)
    assert comps(a.normalize()) == [0.6, 0.8] and a.equals(Vector2(3.0, 4.0)) is True
    a.u = 7.0
    assert a.x == 7.0
    w = Vector4(1.0, 2.0, 3.0, 4.0)
    assert same(w.length, math.sqrt(30.0))
    w.set(5.0, 6.0, 7.0)
    assert comps(w) == [5.0, 6.0, 7.0, 4.0]
    w.set(1.0, 1.0, 1.0, 1.0)
    assert comps(w) == [1.0] * 4
    f = FVector3(1.0, 2.0, 2.0)
    assert same(comps(f.normalize()), [f32(1 / 3), f32(2 / 3), f32(2 / 3)], 1e-7)
    assert comps(f.cross(FVector3(0.0, 0.0, 1.0))) == [2.0, -1.0, 0.0]
    assert FVector2(1.0, 2.0).equals(FVector2(1.0, 2.0)) and FVector4(1.0, 2.0, 3.0, 4.0).compare_to(FVector4()) == 1


def test_vector_conversions_between_types():
    assert comps(Vector3(FVector3(0.1, 0.2, 0.3))) == [f32(0.1), f32(0.2), f32(0.3)]
    assert comps(FVector3(Vector3(0.1, 1e300, -1e300))) == [f32(0.1), INF, -INF]
    assert comps(Vector2(v3(1, 2, 3))) == [1.0, 2.0] and comps(Vector2(s=2.0)) == [2.0, 2.0]
    assert comps(Vector4(v3(1, 2, 3), 9.0)) == [1.0, 2.0, 3.0, 9.0]
    assert comps(FVector4(FVector3(1.0, 2.0, 3.0), 4.0)) == [1.0, 2.0, 3.0, 4.0]
    assert comps(FVector2(Vector2(1.5, 2.5))) == [1.5, 2.5]


MATRIX_CASES = [
    (lambda: Matrix4.translate(1.0, 2.0, 3.0), translate(1.0, 2.0, 3.0)),
    (lambda: Matrix4.translate(v3(-1, 0.5, 0)), translate(-1.0, 0.5, 0.0)),
    (lambda: Matrix4.scale(2.0), [2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 1]),
    (lambda: Matrix4.scale(1.0, -2.0, 0.5), [1.0, 0, 0, 0, 0, -2.0, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1]),
    (lambda: Matrix4.rotate(0.7, v3(0, 0, 2)), axis_rot(0.7, [0, 0, 1])),
    (lambda: Matrix4.rotate_from_euler(0.1, 0.2, 0.3),
     mat_mul(mat_mul(axis_rot(0.1, [1, 0, 0]), axis_rot(0.2, [0, 1, 0])), axis_rot(0.3, [0, 0, 1]))),
    (lambda: Matrix4.rotate(Quaternion.from_angle_axis(0.7, v3(0, 0, 1))), axis_rot(0.7, [0, 0, 1])),
    (lambda: Matrix4.translate(1.0, 2.0, 3.0).concatenate(Matrix4.scale(2.0)),
     mat_mul(translate(1.0, 2.0, 3.0), [2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 1])),
    (lambda: Matrix4(*[float(i) for i in range(16)]).transpose(), [float(c * 4 + r) for r in range(4) for c in range(4)]),
    (lambda: Matrix4.translate(1.0, 2.0, 3.0).inverse(), translate(-1.0, -2.0, -3.0)),
    (lambda: Matrix4(), ident()),
    (lambda: Matrix4.identity, ident()),
    (lambda: Quaternion.from_angle_axis(0.5, v3(1, 0, 0)).to_matrix(v3(4, 5, 6)),
     mat_mul(axis_rot(0.5, [1, 0, 0]), translate(4.0, 5.0, 6.0))),
]


@pytest.mark.parametrize("make, expected", MATRIX_CASES)
def test_matrix_arithmetic(make, expected):
    m = make()
    assert type(m) is Matrix4
    assert same(comps(m), expected, 1e-12)


def test_matrix_inverse_determinant_and_decompose():
    m = Matrix4.scale(2.0, 3.0, 4.0).concatenate(Matrix4.rotate(0.3, v3(0, 1, 0))).concatenate(
        Matrix4.translate(5.0, 6.0, 7.0))
    assert same(m.determinant, 24.0)
    assert same(comps(m.concatenate(m.inverse())), ident(), 1e-12)
    t, s, r = [], ["old"], []
    assert m.decompose(t, s, r) is True
    assert [type(t[0]), type(s[0]), type(r[0]), len(s)] == [Vector3, Vector3, Quaternion, 1]
    assert same(comps(t[0]), [5.0, 6.0, 7.0]) and same(comps(s[0]), [2.0, 3.0, 4.0])
    assert same(comps(r[0]), q_axis(0.3, [0, 1, 0]))
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        Matrix4.scale(0.0).inverse()
    assert Matrix4.scale(0.0).decompose([], [], []) is False
    m = Matrix4.identity
    m.set_trs(v3(1, 2, 3), v3(0, 0, 0.5), v3(2, 2, 2))
    expected = mat_mul(mat_mul([2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 2.0, 0, 0, 0, 0, 1], axis_rot(0.5, [0, 0, 1])),
                       translate(1.0, 2.0, 3.0))
    assert same(comps(m), expected)


def test_single_precision_matrix():
    f = FMatrix4(*[0.1 * i for i in range(16)])
    assert comps(f) == [f32(0.1 * i) for i in range(16)]
    g = f.concatenate(Matrix4.translate(1.0, 2.0, 3.0))
    assert type(g) is FMatrix4
    assert same(comps(g), [f32(x) for x in mat_mul([f32(0.1 * i) for i in range(16)], translate(1.0, 2.0, 3.0))], 1e-6)
    assert comps(FMatrix4(Matrix4.translate(0.1, 0.0, 0.0)))[12] == f32(0.1)
    assert comps(f.transpose())[1] == f32(0.4) and comps(FMatrix4.identity) == ident()
    f.m00 = 1e300
    assert f.m00 == INF


QUATERNION_ANGLES = [(0.0, [0, 0, 1]), (0.5, [1, 0, 0]), (math.pi, [0, 1, 0]), (2.0, [1, 2, 3]), (-1.0, [0, 0, -1])]


@pytest.mark.parametrize("angle, axis", QUATERNION_ANGLES)
def test_quaternion_rotation(angle, axis):
    q = Quaternion.from_angle_axis(angle, v3(*axis))
    expected = q_axis(angle, axis)
    assert same(comps(q), expected)
    p = [0.3, -1.2, 2.0]
    # The matrix of q turns a row vector as q * p * conj(q) does.
    m = comps(q.to_matrix())
    turned = [sum(p[k] * m[k * 4 + c] for k in range(3)) for c in range(3)]
    assert same(turned, rotate_point(expected, p), 1e-12)
    other = Quaternion(0.5, 0.5, -0.5, 0.5)
    assert same(comps(q.concat(other)), q_mul(expected, [0.5, 0.5, -0.5, 0.5]))
    assert same(comps(q.conjugate()), [expected[0]] + [-x for x in expected[1:]])
    assert same(q.dot(other), dot(expected, [0.5, 0.5, -0.5, 0.5]))
    assert same(comps(q.inverse().concat(q)), [1.0, 0.0, 0.0, 0.0], 1e-12)
    out_angle, out_axis = [], []
    assert q.to_angle_axis(out_angle, out_axis) is None
    back = Quaternion.from_angle_axis(out_angle[0], out_axis[0])
    assert same(abs(back.dot(q)), 1.0, 1e-12)


def test_quaternion_construction_and_interpolation():
    assert comps(Quaternion()) == [1.0, 0.0, 0.0, 0.0] and comps(Quaternion.IDENTITY) == [1.0, 0.0, 0.0, 0.0]
    q = Quaternion(w=2.0, x=0.0, y=0.0, z=0.0)
    assert comps(q) == [2.0, 0.0, 0.0, 0.0] and q.length == 2.0 and comps(q.normalize()) == [1.0, 0.0, 0.0, 0.0]
    e = Quaternion.from_euler_angle(0.1, 0.2, 0.3)
    expected = q_mul(q_mul(q_axis(0.3, [0, 0, 1]), q_axis(0.2, [0, 1, 0])), q_axis(0.1, [1, 0, 0]))
    assert same(comps(e), expected)
    assert same(comps(Quaternion.from_euler_angle(v3(0.1, 0.2, 0.3))), expected)
    assert same(comps(e.euler_angles()), [0.1, 0.2, 0.3])
    a, b = Quaternion.IDENTITY, Quaternion.from_angle_axis(1.0, v3(0, 0, 1))
    assert same(comps(Quaternion.slerp(0.5, a, b)), q_axis(0.5, [0, 0, 1]))
    assert same(comps(Quaternion.slerp(1.0, a, b)), comps(b))
    # interpolate takes its factor in single precision: 0.1 arrives as the float nearest it
    lerp = [1 + f32(0.1) * (x - y) for x, y in zip(comps(b)[:1], [1.0])] + [f32(0.1) * x for x in comps(b)[1:]]
    n = math.sqrt(dot(lerp, lerp))
    assert same(comps(Quaternion.interpolate(0.1, a, b)), [x / n for x in lerp])
    assert same(comps(Quaternion.interpolate(0.1, from_address=a, to=b)), [x / n for x in lerp])
    r = Quaternion.from_rotation(v3(1, 0, 0), v3(0, 1, 0))
    assert same(rotate_point(comps(r), [1, 0, 0]), [0.0, 1.0, 0.0], 1e-12)


# Single precision: explicit narrowing of every component that reaches an F-type.

@pytest.mark.parametrize("value, stored", [
    (0.1, 0.10000000149011612), (1e39, INF), (-1e39, -INF), (1e300, INF),
    (3.4028235e38, 3.4028234663852886e38),          # beyond the largest float, rounds back to it
    (3.4028235677973366e38, INF),                    # halfway to the next power: rounds to even, up
    (-0.0, -0.0), (INF, INF), (1e-50, 0.0), (-1e-50, -0.0),
])
def test_float32_narrowing(value, stored):
    for make in (lambda: FVector3(value, 0.0, 0.0), lambda: FVector2(value, 0.0), lambda: FVector4(value, 0.0, 0.0, 0.0),
                 lambda: FMatrix4(*([value] + [0.0] * 15))):
        first = comps(make())[0]
        assert same(first, stored, 0), (make, first)
    f = FVector4()
    f.w = value
    assert same(f.w, stored, 0)
    g = FVector3()
    g[1] = value
    assert same(g[1], stored, 0)
    assert math.isnan(FVector3(NAN, 0.0, 0.0).x)


# Copy semantics.

def test_a_value_read_is_a_copy():
    options = polyra.ImageRenderOptions()
    options.background_color = v3(1, 2, 3)
    first, second = options.background_color, options.background_color
    assert first is not second and first == second and comps(first) == [1.0, 2.0, 3.0]
    first.x = 9.0
    assert options.background_color.x == 1.0 and second.x == 1.0
    kept = v3(4, 5, 6)
    options.background_color = kept
    kept.y = 0.0                              # the owner stored a copy
    assert comps(options.background_color) == [4.0, 5.0, 6.0]


@pytest.mark.parametrize("owner, name, expected", [
    (Vector3, "zero", [0.0] * 3), (Vector3, "one", [1.0] * 3), (Vector3, "unit_x", [1.0, 0.0, 0.0]),
    (Vector3, "unit_y", [0.0, 1.0, 0.0]), (Vector3, "unit_z", [0.0, 0.0, 1.0]), (FVector3, "unit_z", [0.0, 0.0, 1.0]),
    (Matrix4, "identity", ident()), (FMatrix4, "identity", ident()), (Quaternion, "IDENTITY", [1.0, 0.0, 0.0, 0.0]),
])
def test_constants_are_new_objects_per_read(owner, name, expected):
    a, b = getattr(owner, name), getattr(owner, name)
    assert type(a) is owner and a is not b and comps(a) == expected
    setattr(a, "w" if owner is Quaternion else ("m00" if owner in (Matrix4, FMatrix4) else "x"), 7.0)
    assert comps(getattr(owner, name)) == expected and comps(b) == expected
    assert comps(getattr(owner(), name)) == expected             # read through an instance too
    with pytest.raises((TypeError, AttributeError)):
        setattr(owner, name, None)


def test_constant_names_follow_their_types():
    assert not hasattr(Quaternion, "identity") and not hasattr(Matrix4, "IDENTITY")
    assert not hasattr(Vector2, "zero") and not hasattr(FVector4, "one")


def test_results_are_new_objects():
    m, q = Matrix4.identity, Quaternion.IDENTITY
    for result in (m.transpose(), m.normalize(), m.inverse(), m.concatenate(m)):
        assert result is not m and result == m
    for result in (q.conjugate(), q.inverse(), q.normalize(), q.concat(q)):
        assert result is not q and result == q


def test_nullable_values():
    info = polyra.AssetInfo()
    assert info.ambient is None
    colour = Vector4(0.1, 0.2, 0.3, 1.0)
    info.ambient = colour
    read = info.ambient
    assert type(read) is Vector4 and read == colour and read is not colour
    read.x = 5.0
    assert info.ambient.x == 0.1
    info.ambient = None
    assert info.ambient is None
    with pytest.raises(TypeError, match=r"^can't build Vector4 value from 'velmor.polyra.utilities.Vector3'$"):
        info.ambient = v3(1, 2, 3)


# Sequence slots.

def test_vector3_items():
    v = v3(1, 2, 3)
    assert (v[0], v[1], v[2]) == (1.0, 2.0, 3.0)
    assert list(v) == [1.0, 2.0, 3.0] and 2.0 in v and 5.0 not in v
    x, y, z = v
    assert (x, y, z) == (1.0, 2.0, 3.0)
    v[1] = 5.5
    assert v.y == 5.5
    for index in (3, -1):                     # no length: a negative index reaches the managed side
        seen, error = called(lambda: v[index])
        assert seen == ["btp_SqGetItem"] and type(error) is IndexError and str(error) == "list index out of range"
        with pytest.raises(IndexError, match="^list index out of range$"):
            v[index] = 1.0
    seen, error = called(lambda: v[2 ** 31])
    assert seen == [] and type(error) is OverflowError and str(error) == "the index (2147483648) is out of the INT32 range"
    with pytest.raises(OverflowError, match=r"^the index \(-2147483649\) is out of the INT32 range$"):
        v[-2 ** 31 - 1] = 1.0
    with pytest.raises(TypeError, match="^'velmor.polyra.utilities.Vector3' object does not support item deletion$"):
        del v[0]
    with pytest.raises(TypeError, match="^numeric argument expected, got 'int'$"):
        v[0] = 1
    with pytest.raises(TypeError):
        len(v)
    f = FVector3(0.1, 0.2, 0.3)
    assert list(f) == [f32(0.1), f32(0.2), f32(0.3)]
    f[0] = 1e300
    assert f[0] == INF
    with pytest.raises(TypeError, match="^'velmor.polyra.utilities.FVector3' object does not support item deletion$"):
        del f[0]
    for t in (Vector2, Vector4, FVector2, FVector4, Matrix4, Quaternion):
        with pytest.raises(TypeError):
            t()[0]


# Properties.

@pytest.mark.parametrize("make, name", [
    (lambda: v3(1, 2, 3), "x"), (lambda: Vector2(), "u"), (lambda: FVector4(), "w"), (lambda: Matrix4(), "m23"),
    (lambda: FMatrix4(), "m00"), (lambda: Quaternion(), "w"), (lambda: Vector4(), "z"),
])
def test_component_setters(make, name):
    v = make()
    setattr(v, name, 2.5)
    assert getattr(v, name) == 2.5
    for bad in (1, True, "1.0", None):
        with pytest.raises(TypeError, match="^numeric argument expected, got '%s'$" % type(bad).__name__):
            setattr(v, name, bad)
    with pytest.raises(AttributeError, match="^'%s' object does not support deletion of '%s' property$"
                       % (type(v).__module__ + "." + type(v).__name__, name)):
        delattr(v, name)


def test_float_subclasses_pass_and_read_only_properties_refuse():
    class F(float):
        pass
    v = Vector3(F(1.5), F(2.5), F(3.5))
    assert comps(v) == [1.5, 2.5, 3.5]
    for obj, name in ((v, "length"), (v, "length2"), (Matrix4(), "determinant"), (Quaternion(), "length")):
        with pytest.raises(AttributeError):
            setattr(obj, name, 1.0)


# Overload dispatch over numeric and value-type arguments.

V3, FV3, V4, FV4, FV2, V2 = v3(1, 2, 3), FVector3(), Vector4(), FVector4(), FVector2(), Vector2()
Q, M4, FM4 = Quaternion(), Matrix4(), FMatrix4()


@pytest.mark.parametrize("make, entry", [
    (lambda: Vector3(1.0, 2.0, 3.0), "ctor_000_Vector3"),
    (lambda: Vector3(z=3.0, y=2.0, x=1.0), "ctor_000_Vector3"),
    (lambda: Vector3(FV3), "ctor_001_Vector3"),
    (lambda: Vector3(2.0), "ctor_002_Vector3"),
    (lambda: Vector3(v=2.0), "ctor_002_Vector3"),
    (lambda: Vector3(V4), "ctor_003_Vector3"),         # FVector3's host does not take a Vector4
    (lambda: Vector3(), "ctor_004_Vector3"),
    (lambda: Vector2(2.0), "ctor_000_Vector2"),
    (lambda: Vector2(V3), "ctor_001_Vector2"),
    (lambda: Vector2(s=V3), "ctor_001_Vector2"),
    (lambda: Vector2(FV2), "ctor_002_Vector2"),
    (lambda: Vector2(1.0, 2.0), "ctor_003_Vector2"),
    (lambda: Vector4(V3, 2.0), "ctor_000_Vector4"),
    (lambda: Vector4(vec=V3), "ctor_001_Vector4"),
    (lambda: Vector4(FV4), "ctor_002_Vector4"),
    (lambda: Vector4(1.0, 2.0, 3.0), "ctor_003_Vector4"),
    (lambda: Vector4(1.0, 2.0, 3.0, 4.0), "ctor_004_Vector4"),
    (lambda: FVector2(V2), "ctor_002_FVector2"),
    (lambda: FVector3(FV2, 1.0), "ctor_001_FVector3"),
    (lambda: FVector3(FV4), "ctor_004_FVector3"),
    (lambda: FVector4(1.0, 2.0, 3.0), "ctor_002_FVector4"),
    (lambda: FVector4(FV3, 1.0), "ctor_001_FVector4"),
    (lambda: FVector4(V3, 1.0), "ctor_005_FVector4"),
    (lambda: Matrix4(V4, V4, V4, V4), "ctor_000_Matrix4"),
    (lambda: Matrix4(*[1.0] * 16), "ctor_001_Matrix4"),
    (lambda: Matrix4(FM4), "ctor_002_Matrix4"),
    (lambda: FMatrix4(M4), "ctor_001_FMatrix4"),
    (lambda: FMatrix4(FV4, FV4, FV4, FV4), "ctor_002_FMatrix4"),
    (lambda: Quaternion(1.0, 0.0, 0.0, 0.0), "ctor_000_Quaternion"),
    (lambda: Quaternion(), "ctor_001_Quaternion"),
    (lambda: Matrix4.scale(V3), "call_000_Scale"),
    (lambda: Matrix4.scale(2.0), "call_001_Scale"),
    (lambda: Matrix4.scale(s=2.0), "call_001_Scale"),
    (lambda: Matrix4.scale(1.0, 2.0, 3.0), "call_002_Scale"),
    (lambda: Matrix4.translate(tx=1.0, ty=2.0, tz=3.0), "call_001_Translate"),
    (lambda: Matrix4.rotate(1.0, V3), "call_000_Rotate"),
    (lambda: Matrix4.rotate(Q), "call_001_Rotate"),
    (lambda: Matrix4.rotate_from_euler(V3), "call_000_RotateFromEuler"),
    (lambda: FM4.concatenate(FM4), "call_000_Concatenate"),
    (lambda: FM4.concatenate(M4), "call_001_Concatenate"),
    (lambda: Q.to_matrix(), "call_000_ToMatrix"),
    (lambda: Q.to_matrix(V3), "call_001_ToMatrix"),
    (lambda: Q.to_matrix(translation=V3), "call_001_ToMatrix"),
    (lambda: Quaternion.from_euler_angle(0.1, 0.2, 0.3), "call_000_FromEulerAngle"),
    (lambda: Quaternion.from_euler_angle(V3), "call_001_FromEulerAngle"),
    (lambda: V3.angle_between(V3, V3), "call_000_AngleBetween"),
    (lambda: V3.angle_between(V3), "call_001_AngleBetween"),
])
def test_chosen_overload(make, entry):
    seen, outcome = called(make)
    assert not isinstance(outcome, Exception), outcome
    # A value of another type is offered to the earlier overloads' hosts first.
    assert [e for e in seen if e != "btp_IsAssignable"] == [entry]


def test_another_value_type_is_accepted_only_when_the_host_says_so():
    seen, _ = called(lambda: Vector3(V4))
    assert seen == ["btp_IsAssignable", "ctor_003_Vector3"]     # FVector3's host refuses the Vector4
    seen, error = called(lambda: Vector3(V3))   # no overload takes a Vector3: both hosts are asked once
    assert seen == ["btp_IsAssignable"] * 2 and type(error) is TypeError


@pytest.mark.parametrize("make, messages", [
    (lambda: Vector3(1, 2, 3), ["numeric argument expected, got 'int'"] + ["function takes at most 1 argument (3 given)"] * 3
     + ["function takes at most 0 arguments (3 given)"]),
    # CPython converts the arguments it was given before it reports a missing one.
    (lambda: Vector3(True), ["numeric argument expected, got 'bool'",
                              "can't build FVector3 value from 'bool'", "numeric argument expected, got 'bool'",
                              "can't build Vector4 value from 'bool'", "function takes at most 0 arguments (1 given)"]),
    (lambda: Vector3(Q), None),
    (lambda: Quaternion(1, 0, 0, 0), ["numeric argument expected, got 'int'", "function takes at most 0 arguments (4 given)"]),
    # CPython converts the arguments it was given before it reports a missing one: the third
    # overload fails on its first argument, not on the missing second.
    (lambda: Matrix4.scale(2), ["can't build Vector3 value from 'int'", "numeric argument expected, got 'int'",
                                "numeric argument expected, got 'int'"]),
    (lambda: Quaternion.from_euler_angle(1, 2, 3), ["numeric argument expected, got 'int'",
                                                    "function takes at most 1 argument (3 given)"]),
    (lambda: V3.angle_between(V3, 5), ["can't build Vector3 value from 'int'", "function takes at most 1 argument (2 given)"]),
    (lambda: Quaternion.interpolate(1, Q, Q), "numeric argument expected, got 'int'"),
    (lambda: V3.dot(None), "can't build Vector3 value from 'NoneType'"),
    (lambda: V3.dot(FV3), "can't build Vector3 value from 'velmor.polyra.utilities.FVector3'"),
    (lambda: V3.dot((1.0, 2.0, 3.0)), "can't build Vector3 value from 'tuple'"),
])
def test_no_overload_parses(make, messages):
    seen, error = called(make)
    assert [e for e in seen if e != "btp_IsAssignable"] == [] and type(error) is TypeError, error
    if messages is None:
        assert isinstance(error.args[0], list) and all("Quaternion" in m or "argument" in m for m in error.args[0])
    elif isinstance(messages, list):
        assert error.args[0] == messages
    else:
        assert str(error) == messages


def test_matrix4_from_sixteen_ints_lists_every_overload():
    seen, error = called(lambda: Matrix4(*range(16)))
    assert seen == [] and type(error) is TypeError
    messages = error.args[0]
    assert len(messages) == 6 and messages[1] == "numeric argument expected, got 'int'"


def test_matrix4_from_a_python_sequence_goes_through_32_bit_floats():
    values = [0.1 * i for i in range(16)]
    for source in (values, tuple(values)):
        seen, m = called(lambda: Matrix4(source))
        assert seen == ["ctor_003_Matrix4"] and comps(m) == [f32(v) for v in values]
    # An int item fails inside the chosen constructor: the outcome is final, overload 5 is not tried.
    seen, error = called(lambda: Matrix4([1.0] * 15 + [1]))
    assert seen == ["ctor_003_Matrix4"] and type(error) is RuntimeError
    assert "numeric argument expected, got 'int'" in str(error)
    seen, error = called(lambda: Matrix4(None))          # a null array
    assert seen == ["ctor_003_Matrix4"] and "ArgumentNullException" in str(error)
    with pytest.raises(RuntimeError, match="A matrix takes 16 values, not 3"):
        Matrix4([1.0, 2.0, 3.0])
    m = Matrix4(*values)
    try:
        array = m.to_array()
    except SystemError as error:    # the double-array wrapper type is not registered yet
        assert "is not registered" in str(error)
    else:
        assert list(array) == values
        seen, back = called(lambda: Matrix4(array))   # a managed double array reaches overload 5
        assert seen[-1] == "ctor_004_Matrix4" and back == m


def test_a_managed_failure_is_final_and_a_second_init_releases_the_first_value():
    seen, error = called(lambda: Vector3.parse("1, 2"))
    assert seen == ["call_000_Parse"] and isinstance(error, RuntimeError)
    assert str(error).startswith("Proxy error(System.FormatException): ")
    assert comps(Vector3.parse("(1.5, -2, 3e2)")) == [1.5, -2.0, 300.0] and comps(FVector3.parse("1 2 3")) == [1.0, 2.0, 3.0]
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        Vector3.parse(None)
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        Vector3.parse(b"1 2 3")
    v = v3(1, 2, 3)
    gc.collect()  # garbage of earlier cases, collected half-way, would lower the count
    live = ledger_probe.ledger()["live"]
    v.__init__(4.0, 5.0, 6.0)
    assert comps(v) == [4.0, 5.0, 6.0] and ledger_probe.ledger()["live"] == live
    with throwing("ctor_000_Vector3"):
        with pytest.raises(RuntimeError, match="made to throw"):
            v.__init__(7.0, 8.0, 9.0)
    assert ledger_probe.ledger()["live"] <= live


# Out lists.

def test_out_lists_refuse_anything_but_a_list_before_any_call():
    class L(list):
        pass
    m, q = Matrix4(), Quaternion()
    for args in (((), [], []), ([], L(), []), ([], [], (1,))):
        seen, error = called(lambda: m.decompose(*args))
        bad = [a for a in args if type(a) is not list][0]
        assert seen == [] and type(error) is TypeError
        assert str(error) == "argument should be empty list, not '%s'" % type(bad).__name__
    seen, error = called(lambda: q.to_angle_axis([], ()))
    assert seen == [] and str(error) == "argument should be empty list, not 'tuple'"
    angle, axis = [1, 2], ["a"]
    assert q.to_angle_axis(angle, axis) is None
    assert angle[0] == 0.0 and angle[1] == 2 and type(axis[0]) is Vector3 and len(axis) == 1


def test_out_handles_are_released_when_the_call_fails():
    t, s, r = [], ["kept"], []
    gc.collect()  # garbage of earlier cases, collected half-way, would lower the count
    live = ledger_probe.ledger()["live"]
    with throwing("call_000_Decompose"):
        with pytest.raises(RuntimeError, match="made to throw"):
            Matrix4().decompose(t, s, r)
    assert (t, s, r) == ([], ["kept"], []) and ledger_probe.ledger()["live"] == live


# Comparison, hashing, text and the value cast built-ins.

def test_equality_and_hash_across_value_types():
    a, b = v3(1, 2, 3), v3(1, 2, 3)
    assert a == b and not a != b and hash(a) == hash(b)
    assert a == a and not (a != a)
    assert Vector3(0.0, 0.0, 0.0) == Vector3(-0.0, 0.0, -0.0)
    assert hash(Vector3(0.0, 0.0, 0.0)) == hash(Vector3(-0.0, 0.0, -0.0))
    nan = Vector3(NAN, 0.0, 0.0)
    assert nan == nan and Vector3(NAN, 0.0, 0.0) != Vector3(NAN, 0.0, 0.0)
    assert a != FVector3(1.0, 2.0, 3.0) and a != Vector4(1.0, 2.0, 3.0, 0.0) and Matrix4() != FMatrix4()
    assert Matrix4() == Matrix4.identity and Quaternion() == Quaternion.IDENTITY
    assert (a == (1.0, 2.0, 3.0)) is False and (a != (1.0, 2.0, 3.0)) is True
    assert (a == None) is False and (a != None) is True  # noqa: E711 - the managed test with null
    assert a != polyra.Node()
    with pytest.raises(TypeError):
        a < b
    assert len({a, b, v3(3, 2, 1)}) == 2 and len({Matrix4(), Matrix4.identity}) == 1
    assert isinstance(hash(Quaternion(NAN, 0.0, 0.0, 0.0)), int)


def test_text_forms():
    assert str(v3(1, 2.5, -3)) == repr(v3(1, 2.5, -3)) == "(1, 2.5, -3)"
    assert str(FVector2(0.1, 0.0)) == "(0.1, 0)"
    assert str(Vector3(INF, NAN, -0.0)) == "(Infinity, NaN, -0)"
    assert str(Quaternion()) == "(1, 0, 0, 0)"
    assert str(Matrix4()) == "((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1))"
    # Positional notation in the usual range, exponents only for very large or small magnitudes.
    assert str(Vector3(180.0, 99999999999999.9, 0.00001)) == "(180, 99999999999999.9, 0.00001)"
    assert str(Vector3(1e15, 1e-7, 123456.789)) == "(1e+15, 1e-07, 123456.789)"
    assert str(FVector3(180.0, 0.1, 1e20)) == "(180, 0.1, 1e+20)"


def test_value_types_are_final_and_marked():
    for t in (Vector2, Vector3, Vector4, FVector2, FVector3, FVector4, Matrix4, FMatrix4, Quaternion):
        assert vars(t)["_velmor_clr_host"] is Ellipsis and t._vlmsc2p_handle is Ellipsis
        assert t.__module__ == "velmor.polyra.utilities" and t.__base__ is object
        assert t._vlmsc2p_asserttp() is True
        with pytest.raises(TypeError):
            type("Sub", (t,), {})
        assert type(t.get_type(t())) is brenlow.Type


def cast(result):
    return result.status, result.value


def test_value_cast_built_ins():
    v = v3(1, 2, 3)
    assert str(Vector3._type_of()) is not None and type(Vector3._type_of()) is brenlow.Type
    status, value = cast(Vector3._cast_to(v))
    assert status == 1 and type(value) is Vector3 and value == v and value is not v
    assert cast(Vector3._cast_to(5)) == (0, None) and cast(Vector3._cast_as(None)) == (0, None)
    assert cast(Vector3._cast_as(FV3)) == (0, None) and cast(Vector3._cast_to(None)) == (0, None)
    assert cast(Vector3._cast_as(v))[1] == v
    assert [Vector3._is_assignable(x) for x in (v, FV3, None, 5, polyra.Node())] == [True, False, False, False, False]
    status, boxed = cast(v._cast_from(Vector3._type_of()))
    assert status == 1 and type(boxed) is brenlow.Object
    back = Vector3._reinterpret_obj(boxed)
    assert type(back) is Vector3 and back == v
    assert cast(v._cast_from(FVector3._type_of())) == (0, None) and cast(v._cast_from(None)) == (0, None)
    with pytest.raises(TypeError, match=r"^_cast_from\(\) expects a .Net Type argument, got a int object$"):
        v._cast_from(5)
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a .Net Object argument, got a int object$"):
        Vector3._reinterpret_obj(5)
    assert Vector3._reinterpret_obj(None) is None
    with pytest.raises(RuntimeError, match="InvalidCastException"):
        FVector3._reinterpret_obj(boxed)
    for t in (Matrix4, FMatrix4, Quaternion):
        seen, result = called(lambda: t()._cast_from(5))
        assert [e for e in seen if e.startswith("btp_")] == [] and cast(result) == (0, None)
    for t in (FVector2, FVector3, FVector4, Vector2, Vector4):
        assert cast(t()._cast_from(t._type_of()))[0] == 1
    bind, tie = Vector3._vlmsc2p_gettpextrabind(), Matrix4._vlmsc2p_gettpextratie()
    assert type(bind).__name__ == type(tie).__name__ == "_SafeTargetHandle"


def test_argument_reference_counts_are_back():
    v, w, q = v3(1, 2, 3), v3(4, 5, 6), Quaternion()
    t, s, r, a, ax = [], [], [], [], []
    watched = [v, w, q, t, s, r, a, ax, 1.5]
    before = [sys.getrefcount(o) for o in watched]
    for _ in range(3):
        v.dot(w)
        v.angle_between(w)
        Matrix4.rotate(1.5, w)
        Matrix4.rotate(q)
        Quaternion.slerp(1.5, q, q)
        Matrix4().decompose(t, s, r)
        q.to_angle_axis(a, ax)
        Vector4(v, 1.5)
        try:
            v.dot(1.5)
        except TypeError:
            pass
    del t[:], s[:], r[:], a[:], ax[:]
    assert [sys.getrefcount(o) for o in watched] == before


@pytest.mark.runs_once
def test_ledger_is_back_at_its_start():
    global V3, FV3, V4, FV4, FV2, V2, Q, M4, FM4
    del V3, FV3, V4, FV4, FV2, V2, Q, M4, FM4
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
