"""The box and rectangle value types (BoundingBox, BoundingBox2D, Rect, RelativeRectangle) through
their wrappers, in a fresh interpreter that imports velmor.polyra (a case file, see isolated.py).
Every result is compared with the same computation done here in Python."""
import gc
import math
import struct

import pytest

import velmor.polyra as polyra
import velmor.brenlow as brenlow

import velmor_probe as ledger_probe
from protocol_helpers import called as entries_called

gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()
U = polyra.utilities
INF = float("inf")


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


# The members of these four types that a call reached (the vector entries they use inside are
# left out).
OWN = ("ctor_", "call_", "getsa_")


def called(fn):
    seen, outcome = entries_called(fn)
    return [m for m in seen if m.startswith(OWN) and not m.startswith(("ctor_000_Vector", "ctor_003_Vector"))], outcome


def same(a, b):
    """Equal number lists, NaN matching NaN."""
    return len(a) == len(b) and all(x == y or (math.isnan(x) and math.isnan(y)) for x, y in zip(a, b))


# --- the Python model of a box: None corners for a null box, infinite corners for an infinite one ---

class Model:
    def __init__(self, n, lo=None, hi=None, infinite=False):
        self.n = n
        self.infinite = infinite
        self.lo = None if lo is None else list(lo)
        self.hi = None if hi is None else list(hi)

    @property
    def extent(self):
        return 2 if self.infinite else 0 if self.lo is None else 1

    def merge_point(self, p):
        if self.infinite:
            return
        if self.lo is None:
            self.lo, self.hi = list(p), list(p)
        else:
            self.lo = [min(a, b) for a, b in zip(self.lo, p)]
            self.hi = [max(a, b) for a, b in zip(self.hi, p)]

    def merge_box(self, other):
        if other.extent == 0 or self.infinite:
            return
        if other.infinite or self.lo is None:
            self.infinite, self.lo, self.hi = other.infinite, other.lo, other.hi
        else:
            self.merge_point(other.lo)
            self.merge_point(other.hi)

    def contains_point(self, p):
        if self.extent != 1:
            return self.infinite
        return all(a <= x <= b for a, x, b in zip(self.lo, p, self.hi))

    def contains_box(self, other):
        if self.extent == 0 or other.extent == 0:
            return False
        if self.infinite:
            return True
        if other.infinite:
            return False
        return self.contains_point(other.lo) and self.contains_point(other.hi)

    def overlaps(self, other):
        if self.extent == 0 or other.extent == 0:
            return False
        if self.infinite or other.infinite:
            return True
        return all(not (oh < sl or sh < ol) for sl, sh, ol, oh in zip(self.lo, self.hi, other.lo, other.hi))

    def corners(self):
        if self.infinite:
            return [-INF] * self.n, [INF] * self.n
        if self.lo is None:
            return [0.0] * self.n, [0.0] * self.n
        return self.lo, self.hi

    def size(self):
        if self.extent == 0:
            return [0.0] * self.n
        lo, hi = self.corners()
        return [b - a for a, b in zip(lo, hi)]

    def center(self):
        if self.extent != 1:
            return [0.0] * self.n
        return [(a + b) / 2 for a, b in zip(self.lo, self.hi)]


def vec(v):
    return [v.x, v.y, v.z] if hasattr(v, "z") else [v.x, v.y]


def model_of(box, n=3):
    return Model(n, vec(box.minimum), vec(box.maximum), infinite=int(box.extent) == 2) if int(box.extent) else Model(n)


VALUE_BUILT_INS = ("_type_of _cast_to _cast_from _reinterpret_obj _cast_as _is_assignable get_type _vlmsc2p_asserttp"
                   " _vlmsc2p_gettpextrabind _vlmsc2p_gettpextratie")

# The method table, then the properties, then the static members, as each type publishes them.
SURFACE = {
    "BoundingBox": "merge contains scale from_geometry overlaps_with " + VALUE_BUILT_INS
                   + " extent minimum maximum size center null infinite",
    "BoundingBox2D": "merge " + VALUE_BUILT_INS + " extent minimum maximum NULL INFINITE",
    "Rect": "contains " + VALUE_BUILT_INS + " width height x y left right top bottom",
    "RelativeRectangle": "to_absolute from_scale " + VALUE_BUILT_INS
                         + " scale_x scale_y scale_width scale_height offset_x offset_y offset_width offset_height",
}


@pytest.mark.parametrize("name", sorted(SURFACE))
def test_python_surface(name):
    cls = getattr(U, name)
    names = [k for k in vars(cls) if not k.startswith("__") and k not in ("_velmor_clr_host", "_vlmsc2p_handle")]
    assert names == SURFACE[name].split()
    assert cls.__module__ == "velmor.polyra.utilities" or repr(cls).endswith("utilities.%s'>" % name)
    assert vars(cls)["_velmor_clr_host"] is Ellipsis


# --- rectangles ---

I32 = (-2**31, 2**31 - 1)


def rect_edges(x, y, w, h):
    return {"left": x, "top": y, "right": x + w, "bottom": y + h}


@pytest.mark.parametrize("x, y, w, h", [(0, 0, 0, 0), (3, 4, 10, 20), (-5, -6, 7, 8), (I32[1] - 10, 0, 10, 1)])
def test_rect_fields_and_edges(x, y, w, h):
    r = U.Rect(x, y, w, h)
    assert (r.x, r.y, r.width, r.height) == (x, y, w, h)
    assert {k: getattr(r, k) for k in ("left", "top", "right", "bottom")} == rect_edges(x, y, w, h)
    assert U.Rect(height=h, width=w, y=y, x=x) == r


@pytest.mark.parametrize("px, py", [(3, 4), (12, 23), (13, 4), (3, 24), (2, 4), (8, 10), (-1, -1)])
def test_rect_contains_is_half_open(px, py):
    r = U.Rect(3, 4, 10, 20)
    result = r.contains(px, py)
    assert type(result) is bool and result == (3 <= px < 13 and 4 <= py < 24)
    assert r.contains(y=py, x=px) == result


def test_rect_edge_beyond_32_bits_is_refused_not_wrapped():
    r = U.Rect(I32[1], 0, 1, 1)
    with pytest.raises(RuntimeError, match="OverflowException"):
        r.right
    assert r.contains(I32[1], 0)  # the test itself is exact


def test_rect_construction_overloads():
    seen, r = called(lambda: U.Rect())
    assert seen == ["ctor_001_Rect"] and (r.x, r.y, r.width, r.height) == (0, 0, 0, 0)
    seen, r = called(lambda: U.Rect(1, 2, 3, 4))
    assert seen == ["ctor_000_Rect"]
    for args, first in [((1.0, 2.0, 3.0, 4.0), "integer argument expected, got 'float'"),
                        ((1, 2, 2**31, 4), "value '2147483648' is out of the INT32 range"),
                        ((True, 2, 3, 4), "integer argument expected, got 'bool'")]:
        with pytest.raises(TypeError) as error:
            U.Rect(*args)
        messages = error.value.args[0]
        assert isinstance(messages, list) and len(messages) == 2 and messages[0] == first
    with pytest.raises(TypeError) as error:
        U.Rect(x=1)
    assert len(error.value.args[0]) == 2


@pytest.mark.parametrize("name", ["x", "y", "width", "height"])
def test_rect_setters(name):
    r = U.Rect(1, 2, 3, 4)
    for value in (-2**31, 2**31 - 1, 0):
        setattr(r, name, value)
        assert getattr(r, name) == value
    for value, error in [(True, TypeError), (2.0, TypeError), (2**31, OverflowError), (None, TypeError)]:
        with pytest.raises(error):
            setattr(r, name, value)
    with pytest.raises(AttributeError, match="does not support deletion of '%s' property" % name):
        delattr(r, name)
    for edge in ("left", "right", "top", "bottom"):
        with pytest.raises(AttributeError):
            setattr(r, edge, 1)


def absolute(rel, outer):
    """The Python computation of RelativeRectangle.to_absolute."""
    left, top, width, height = outer
    sx, sy, sw, sh = (f32(s) for s in rel[:4])
    ox, oy, ow, oh = rel[4:]
    return (left + math.trunc(sx * width) + ox, top + math.trunc(sy * height) + oy,
            math.trunc(sw * width) + ow, math.trunc(sh * height) + oh)


RELATIVE = [
    # scale x, y, width, height, offset x, y, width, height; the outer rectangle
    ((0.0, 0.0, 1.0, 1.0, 0, 0, 0, 0), (0, 0, 800, 600)),
    ((0.25, 0.5, 0.5, 0.25, 0, 0, 0, 0), (10, 20, 800, 600)),
    ((0.1, 0.1, 0.8, 0.8, 5, -5, -10, 10), (0, 0, 333, 777)),
    ((0.0, 0.0, 0.0, 0.0, 7, 8, 9, 10), (100, 200, 300, 400)),
    ((1.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 3, 0, 0, 0, 0), (-50, -50, 1000, 1000)),
]


@pytest.mark.parametrize("rel, outer", RELATIVE)
def test_relative_rectangle_to_absolute(rel, outer):
    r = U.RelativeRectangle.from_scale(*(float(s) for s in rel[:4]))
    assert (r.offset_x, r.offset_y, r.offset_width, r.offset_height) == (0, 0, 0, 0)
    r.offset_x, r.offset_y, r.offset_width, r.offset_height = rel[4:]
    assert (r.scale_x, r.scale_y, r.scale_width, r.scale_height) == tuple(f32(s) for s in rel[:4])
    first = r.to_absolute(*outer)
    second = r.to_absolute(height=outer[3], width=outer[2], top=outer[1], left=outer[0])
    assert type(first) is U.Rect and first is not second and first == second
    assert (first.x, first.y, first.width, first.height) == absolute(rel, outer)


def test_relative_rectangle_construction():
    seen, r = called(lambda: U.RelativeRectangle(1, 2, 3, 4))
    assert seen == ["ctor_000_RelativeRectangle"]
    assert (r.offset_x, r.offset_y, r.offset_width, r.offset_height) == (1, 2, 3, 4)
    assert (r.scale_x, r.scale_y, r.scale_width, r.scale_height) == (0.0, 0.0, 0.0, 0.0)
    seen, r = called(lambda: U.RelativeRectangle())
    assert seen == ["ctor_001_RelativeRectangle"] and r.offset_height == 0
    with pytest.raises(TypeError) as error:
        U.RelativeRectangle(1.0, 2.0, 3.0, 4.0)
    assert len(error.value.args[0]) == 2


def test_relative_rectangle_setters():
    r = U.RelativeRectangle()
    r.scale_x = 0.1
    assert r.scale_x == f32(0.1)
    r.scale_y = 1e300  # narrowed without a range check
    assert r.scale_y == INF
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'int'$"):
        r.scale_x = 1
    with pytest.raises(AttributeError, match="does not support deletion of 'offset_x' property"):
        del r.offset_x
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'int'$"):
        U.RelativeRectangle.from_scale(1, 1, 1, 1)


def test_relative_rectangle_to_absolute_beyond_32_bits_is_refused():
    r = U.RelativeRectangle.from_scale(0.0, 0.0, 2.0, 1.0)
    with pytest.raises(RuntimeError, match="OverflowException"):
        r.to_absolute(0, 0, 2**30 + 1, 1)
    r.scale_width = INF
    with pytest.raises(RuntimeError, match="OverflowException"):
        r.to_absolute(0, 0, 1, 1)


def test_rectangles_are_copies():
    r = U.Rect(1, 2, 3, 4)
    rel = U.RelativeRectangle.from_scale(0.5, 0.5, 0.5, 0.5)
    a = rel.to_absolute(0, 0, 10, 10)
    a.x = 99
    assert rel.to_absolute(0, 0, 10, 10).x == 5
    assert r == U.Rect(1, 2, 3, 4) and r != U.Rect(1, 2, 3, 5)
    assert r != (1, 2, 3, 4)
    with pytest.raises(TypeError):
        r < U.Rect(1, 2, 3, 4)
    with pytest.raises(TypeError):
        class Derived(U.Rect):
            pass


@pytest.mark.parametrize("cls", ["Rect", "RelativeRectangle"])
def test_rectangle_cast_from_never_reaches_the_managed_side(cls):
    value = getattr(U, cls)()
    seen, result = called(lambda: value._cast_from(value))
    assert seen == [] and repr(result) == repr(U.MathUtils._cast_to(5))


# --- bounding boxes ---

def V3(x, y, z):
    return U.Vector3(float(x), float(y), float(z))


def box_of(model):
    if model.infinite:
        return U.BoundingBox.infinite
    if model.lo is None:
        return U.BoundingBox.null
    return U.BoundingBox(V3(*model.lo), V3(*model.hi))


def assert_box(box, model):
    assert type(box) is U.BoundingBox
    assert box.extent == model.extent and type(box.extent) is U.BoundingBoxExtent
    lo, hi = model.corners()
    assert same(vec(box.minimum), lo) and same(vec(box.maximum), hi)
    assert same(vec(box.size), model.size()) and same(vec(box.center), model.center())
    assert box.scale() == max(model.size())


NULL3, INF3 = Model(3), Model(3, infinite=True)
A = Model(3, [0, 0, 0], [1, 2, 3])
B = Model(3, [-1, 1, 1], [0.5, 5, 2])
FAR = Model(3, [10, 10, 10], [11, 11, 11])
FLAT = Model(3, [1, 1, 1], [1, 1, 1])
WIDE = Model(3, [-INF, 0, 0], [INF, 1, 1])  # finite extent, infinite coordinates
BOXES = {"null": NULL3, "infinite": INF3, "A": A, "B": B, "far": FAR, "flat": FLAT, "wide": WIDE}
POINTS = [(0, 0, 0), (1, 2, 3), (0.5, 1, 1.5), (1.0000001, 0, 0), (-INF, 0.5, 0.5), (INF, INF, INF),
          (float("nan"), 0, 0)]


def test_box_constants_are_new_objects_in_their_own_case():
    assert_box(U.BoundingBox.null, NULL3)
    assert_box(U.BoundingBox.infinite, INF3)
    assert U.BoundingBox.null is not U.BoundingBox.null
    assert U.BoundingBox.null == U.BoundingBox.null and U.BoundingBox.null != U.BoundingBox.infinite
    assert not hasattr(U.BoundingBox, "NULL") and not hasattr(U.BoundingBox2D, "null")
    assert U.BoundingBox2D.NULL is not U.BoundingBox2D.NULL
    assert U.BoundingBox2D.NULL.extent == 0 and U.BoundingBox2D.INFINITE.extent == 2
    assert U.BoundingBox().extent == U.BoundingBoxExtent.NULL


@pytest.mark.parametrize("name", sorted(BOXES))
def test_box_properties(name):
    assert_box(box_of(BOXES[name]), BOXES[name])


@pytest.mark.parametrize("name", sorted(BOXES))
@pytest.mark.parametrize("point", POINTS)
def test_box_contains_point(name, point):
    box = box_of(BOXES[name])
    result = box.contains(V3(*point))
    assert type(result) is bool and result == BOXES[name].contains_point(point)
    assert box.contains(p=V3(*point)) == result


@pytest.mark.parametrize("outer", sorted(BOXES))
@pytest.mark.parametrize("inner", sorted(BOXES))
def test_box_against_box(outer, inner):
    a, b = box_of(BOXES[outer]), box_of(BOXES[inner])
    assert a.contains(bbox=b) == a.contains(b) == BOXES[outer].contains_box(BOXES[inner])
    overlaps = a.overlaps_with(b)
    assert type(overlaps) is bool and overlaps == BOXES[outer].overlaps(BOXES[inner])
    assert a.overlaps_with(box=b) == overlaps


def test_box_contains_by_keyword_only_with_its_own_names():
    with pytest.raises(TypeError) as error:
        U.BoundingBox.null.contains(point=V3(0, 0, 0))
    assert len(error.value.args[0]) == 2


def test_box_construction_overloads():
    for make, entry in [(lambda: U.BoundingBox(V3(0, 0, 0), V3(1, 2, 3)), "ctor_000_BoundingBox"),
                        (lambda: U.BoundingBox(0.0, 0.0, 0.0, 1.0, 2.0, 3.0), "ctor_002_BoundingBox"),
                        (lambda: U.BoundingBox(max_z=3.0, max_y=2.0, max_x=1.0, min_z=0.0, min_y=0.0, min_x=0.0),
                         "ctor_002_BoundingBox"),
                        (lambda: U.BoundingBox(), "ctor_003_BoundingBox")]:
        seen, box = called(make)
        assert seen == [entry], seen
        assert_box(box, A if entry != "ctor_003_BoundingBox" else NULL3)
    for args, kwargs in [((0, 0, 0, 1, 1, 1), {}), ((), {"minimum": None}), ((None, None), {})]:
        with pytest.raises(TypeError) as error:
            U.BoundingBox(*args, **kwargs)
        assert isinstance(error.value.args[0], list) and len(error.value.args[0]) == 4
    with pytest.raises(TypeError) as error:
        U.BoundingBox(None, V3(1, 1, 1))
    assert error.value.args[0][0] == "can't build Vector3 value from 'NoneType'"


def test_box_results_are_copies():
    box = box_of(A)
    first, second = box.minimum, box.minimum
    assert first is not second and first == second
    first.x = 42.0
    assert box.minimum.x == 0.0
    copy = U.BoundingBox(box.minimum, box.maximum)
    assert copy == box and copy is not box


def test_box_from_geometry():
    with pytest.raises(RuntimeError, match=r"ArgumentNullException.*'geometry'"):
        U.BoundingBox.from_geometry(None)  # None reaches the managed side as a null geometry
    with pytest.raises(TypeError, match=r"^can't build Geometry value from 'int'$"):
        U.BoundingBox.from_geometry(geometry=3)


def test_node_and_entity_boxes():
    node = polyra.Node("n")
    box = node.get_bounding_box()
    assert type(box) is U.BoundingBox and box.extent == U.BoundingBoxExtent.NULL
    assert box is not node.get_bounding_box()


def test_box_refuses_none_and_other_values():
    with pytest.raises(TypeError) as error:
        U.BoundingBox.null.overlaps_with(None)
    assert str(error.value) == "can't build BoundingBox value from 'NoneType'"
    with pytest.raises(TypeError, match=r"^can't build BoundingBox value from 'velmor.polyra.utilities.Vector3'$"):
        U.BoundingBox.null.overlaps_with(V3(0, 0, 0))


def test_box_cast_built_ins():
    box = box_of(A)
    seen, result = called(lambda: box._cast_from(box))
    assert seen == [] and repr(result) == repr(U.MathUtils._cast_to(5))
    assert U.BoundingBox._is_assignable(box) is True
    assert U.BoundingBox._is_assignable(None) is False
    assert isinstance(U.BoundingBox._type_of(), brenlow.Type) and isinstance(box.get_type(), brenlow.Type)
    cast = U.BoundingBox._cast_to(box)
    assert repr(cast) != repr(U.MathUtils._cast_to(5))  # a copy of the box, as a new object
    assert U.BoundingBox2D._is_assignable(box) is False


MERGES = [
    # start, what is merged: a point (three numbers) or a box name
    ("null", (1, 2, 3)),
    ("null", "A"),
    ("null", "null"),
    ("null", "infinite"),
    ("A", (5, -1, 1)),
    ("A", (0.5, 0.5, 0.5)),
    ("A", "B"),
    ("A", "far"),
    ("A", "null"),
    ("A", "infinite"),
    ("infinite", (1, 1, 1)),
    ("infinite", "A"),
    ("flat", (INF, 1, 1)),
    ("A", (-INF, 0, 0)),
]


def merged(start, item):
    model = Model(3, BOXES[start].lo, BOXES[start].hi, BOXES[start].infinite)
    if isinstance(item, tuple):
        model.merge_point([float(c) for c in item])
    else:
        model.merge_box(BOXES[item])
    return model


@pytest.mark.parametrize("start, item", MERGES)
def test_box_merge(start, item):
    expected = merged(start, item)
    if isinstance(item, tuple):
        forms = [lambda b: b.merge(V3(*item)), lambda b: b.merge(*map(float, item)),
                 lambda b: b.merge(z=float(item[2]), x=float(item[0]), y=float(item[1])),
                 lambda b: b.merge(pt=U.Vector4(*map(float, item), 1.0))]
    else:
        forms = [lambda b: b.merge(box_of(BOXES[item])), lambda b: b.merge(bb=box_of(BOXES[item]))]
    for form in forms:
        box = box_of(BOXES[start])
        assert form(box) is None  # merge changes the value the object holds
        assert_box(box, expected)


def test_box_merge_overload_order():
    box = box_of(A)
    seen, _ = called(lambda: box.merge(V3(0, 0, 0)))
    assert seen == ["call_001_Merge"]
    seen, _ = called(lambda: box.merge(1.0, 2.0, 3.0))
    assert seen == ["call_003_Merge"]
    other = box_of(B)
    seen, _ = called(lambda: box.merge(other))
    assert seen == ["call_004_Merge"]
    for args in [(1, 2, 3), (), (None,)]:
        seen, error = called(lambda: box.merge(*args))
        assert seen == [] and isinstance(error, TypeError) and len(error.args[0]) == 5, error
    with pytest.raises(TypeError) as error:
        U.BoundingBox2D().merge()
    assert len(error.value.args[0]) == 2


def test_box_merge_of_a_copy_leaves_the_original():
    box = box_of(A)
    copy = U.BoundingBox(box.minimum, box.maximum)
    copy.merge(V3(9, 9, 9))
    assert_box(box, A)


def test_box_2d():
    box = U.BoundingBox2D()
    assert box.extent == U.BoundingBoxExtent.NULL
    model = Model(2)
    for p in [(1, 2), (-3, 5), (0, 0)]:
        box.merge(U.Vector2(*map(float, p)))
        model.merge_point(list(map(float, p)))
    assert (vec(box.minimum), vec(box.maximum)) == (model.lo, model.hi)
    other = U.BoundingBox2D(U.Vector2(10.0, 10.0), U.Vector2(11.0, 12.0))
    box.merge(bb=other)
    model.merge_box(Model(2, [10.0, 10.0], [11.0, 12.0]))
    assert (vec(box.minimum), vec(box.maximum)) == (model.lo, model.hi)
    box.merge(U.BoundingBox2D.INFINITE)
    assert box.extent == U.BoundingBoxExtent.INFINITE


def test_a_second_init_releases_the_value_it_replaces():
    values = [U.BoundingBox(), U.BoundingBox2D(), U.Rect(1, 2, 3, 4), U.RelativeRectangle()]
    gc.collect()
    before = ledger_probe.ledger()["live"]
    for value in values:
        value.__init__()
    gc.collect()
    assert ledger_probe.ledger()["live"] == before
    assert values[2] == U.Rect()


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
