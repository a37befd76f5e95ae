"""The generic hosts' layer behind the generic wrapper types: one element of each category in and
out, the collection element and bulk methods and the iterator slots beside Python's own list and
iterator, the argument and result converters, and handles and reference counts back at their start.
A case file, run in a fresh interpreter (see isolated.py)."""
import gc
import sys

import pytest

import velmor.polyra as p
import velmor_gn_hosts_probe as g
import velmor_probe as ledger_probe
from protocol_helpers import call_log, throwing

g.start(p.__file__)


def live():
    gc.collect()
    return ledger_probe.ledger()


@pytest.fixture(scope="module", autouse=True)
def ledger_back_at_its_start():
    start = live()
    yield
    end = live()
    assert end["live"] == start["live"], (start, end)
    assert end["double_frees"] == 0 and end["stale_uses"] == 0, end


class Decoder(p.render.ITextureDecoder):
    pass


class Heavy(float):
    pass


# Per element category: the collection, values that go in and come back equal, and values the
# element converter refuses with the error and text.
CATEGORIES = [
    ("int32", lambda: g.new("ilist", "1C150A13"), [0, -1, 2147483647, -2147483648],
     [(True, TypeError, "integer argument expected, got 'bool'"),
      (2147483648, OverflowError, "value '2147483648' is out of the INT32 range"),
      ("1", TypeError, "integer argument expected, got 'str'")]),
    ("double", lambda: g.new("ilist", "23DE84C0"), [1.5, -0.0, Heavy(2.5)],
     [(1, TypeError, "numeric argument expected, got 'int'"), (None, TypeError, "numeric argument expected, got 'NoneType'")]),
    ("string", lambda: g.new("list", "B3A70401"), ["", "é€𝄞", None],
     [(5, TypeError, "can't build String from 'int'")]),
    ("bytes", lambda: g.new("list", "728689B6"), [b"ab", bytearray(b"\0x"), None],
     [(5, TypeError, "can't build byte[] from 'int'")]),
    # No element type of the API is an enumeration; a member given as an `object` element is
    # refused by the object conversion, as for any `object` parameter.
    ("object", lambda: g.new("list", "AB001DF4"), [1, "s", 1.5, None, True, (1, 2)],
     [(list(p.Axis)[1], TypeError, "unknown variant type")]),
    ("class", lambda: g.new("ilist", "BA8236A1"), [None],
     [(5, TypeError, "can't build Node value from 'int'"),
      (p.Scene(), TypeError, "can't build Node value from 'velmor.polyra.Scene'")]),
    ("interface", lambda: g.new("ilist", "767F7EF2"), [None],
     [(5, TypeError, "can't build ITextureUnit value from 'int'")]),
]


@pytest.mark.parametrize("name, make, good, bad", CATEGORIES, ids=[c[0] for c in CATEGORIES])
def test_one_element_of_each_category_in_and_out(name, make, good, bad):
    c = make()
    for value in good:
        c.append(value)
    back = list(c)
    assert back == [v if not isinstance(v, (bytes, bytearray)) else bytearray(v) for v in good]
    for value, error, text in bad:
        with pytest.raises(error) as e:
            c.append(value)
        assert str(e.value) == text
        with pytest.raises(error):
            value in c
    assert len(c) == len(good)


def test_class_elements_come_back_as_the_declared_type_and_none():
    n = p.Node("parent")
    children = n.child_nodes
    children.append(p.Node("a"))
    children.append(None)
    first, second = list(children)
    assert type(first) is p.Node and first.name == "a" and second is None
    # The list is a live view: the node sees the child, and the same child reads back equal.
    assert [x.name for x in n.child_nodes if x] == ["a"]
    assert first in children and children.count(first) == 1


def test_a_collection_property_keeps_what_its_setter_gives():
    options = p.ImageRenderOptions()
    options.asset_directories = ["a", "b"]
    assert type(options.asset_directories).__name__ == "_ListWrapper_B3A70401"
    assert list(options.asset_directories) == ["a", "b"]
    options.asset_directories = ("x",)
    kept = options.asset_directories
    options.asset_directories = kept
    kept.append("y")
    assert list(options.asset_directories) == ["x", "y"]
    with pytest.raises(TypeError) as e:
        options.asset_directories = 5
    assert str(e.value) == "can't build List value from 'int'"
    # The items of a Python list are read during the managed call, through the callbacks.
    with pytest.raises(RuntimeError) as e:
        options.asset_directories = [1]
    assert "can't build String from 'int'" in str(e.value)
    options.asset_directories = None
    assert list(options.asset_directories) == []


def test_derivable_interface_elements_come_back_as_the_python_object():
    arr = g.new("array", "269F2716", 2)
    impl = Decoder()
    before = sys.getrefcount(impl)
    arr[0] = impl
    assert list(arr) == [impl, None] and next(iter(arr)) is impl
    del arr
    gc.collect()
    assert sys.getrefcount(impl) == before


def test_int32_array_elements_cross_as_lists_sequences_and_arrays():
    outer = g.new("ilist", "E2EB6BB6")
    inner = g.new("array", "1C150A13", 2)
    inner[1] = 7
    for value in ([1, 2, 3], (4, 5), range(2), inner, None):
        outer.append(value)
    got = list(outer)
    assert [type(x).__name__ for x in got[:4]] == ["_ArrayWrapper_1C150A13"] * 4 and got[4] is None
    assert [list(x) for x in got[:4]] == [[1, 2, 3], [4, 5], [0, 1], [0, 7]]
    with pytest.raises(TypeError) as e:
        outer.append(5)
    assert str(e.value) == "can't build Array value from 'int'"
    # A sequence whose items are no ints is refused as an int32 list refuses such an item, before
    # the managed call.
    with pytest.raises(TypeError) as e:
        outer.append(["x"])
    assert str(e.value) == "integer argument expected, got 'str'"
    assert len(outer) == 5


@pytest.mark.skipif(not hasattr(p.utilities, "Vector4"), reason="the value types are not described yet")
def test_value_type_elements_cross_as_values():
    U = p.utilities
    c = g.new("ilist", "6FDAD6C7")
    c.append(U.Vector4(1.0, 2.0, 3.0, 4.0))
    (back,) = list(c)
    assert type(back) is U.Vector4 and back == U.Vector4(1.0, 2.0, 3.0, 4.0)
    with pytest.raises(TypeError) as e:
        c.append(None)
    assert str(e.value) == "can't build Vector4 value from 'NoneType'"
    # A value has item access but no length: no array of doubles, and a value the enumerable host refuses.
    with pytest.raises(TypeError) as e:
        g.convert("array", "23DE84C0", U.Vector3(1.0, 2.0, 3.0))
    assert str(e.value) == "can't build Array value from 'velmor.polyra.utilities.Vector3'"
    with pytest.raises(TypeError) as e:
        g.convert("iterable", "A8761733", U.Vector3(1.0, 2.0, 3.0))
    assert str(e.value) == "can't build IEnumerable value from 'velmor.polyra.utilities.Vector3'"
    for value in ({1}, {1: 2}, (x for x in ()), [1]):
        assert g.convert("iterable", "690D13E3", value) == (2, True, 0)
    assert g.convert("iterable", "690D13E3", None) == (0, False, 0)


def test_unsigned_elements_read_back_unsigned():
    arr = g.new("array", "4FC011C9", 2)
    arr[0] = 65535
    assert list(arr) == [65535, 0]
    with pytest.raises(OverflowError):
        arr[1] = 65536


# ---- Collection methods beside Python's list ----

def poses(*names):
    c = g.new("icol", "DBF101DE")
    items = [p.Pose(n) for n in names]
    for x in items:
        c.append(x)
    return c, items


def names(seq):
    return [x.name if isinstance(x, p.Pose) else x for x in seq]


def test_element_methods_answer_as_a_list_does():
    c, (a, b) = poses("a", "b")
    ref = [a, b]
    assert len(c) == c.length == len(ref) == 2
    assert (a in c, c.contains(b), c.count(a)) == (a in ref, b in ref, ref.count(a))
    stranger = p.Pose("z")
    assert (stranger in c) is False and c.contains(stranger) is False
    with pytest.raises(ValueError) as e:
        c.remove(stranger)
    assert str(e.value) == "list.remove(x): x not in list"
    assert c.remove(a) is None and names(c) == ["b"]
    assert c.clear() is None and len(c) == 0 and c.length == 0
    with pytest.raises(AttributeError):
        c.length = 1
    with pytest.raises(TypeError):
        c[0]


# Makers: an iterator is used up by the concatenation, so each use gets a new one.
@pytest.mark.parametrize("other", [lambda: [1, 2], lambda: (3,), lambda: "ab", lambda: range(2), lambda: iter([7]),
                                   lambda: {"k": 1}, lambda: []],
                         ids=["list", "tuple", "str", "range", "iterator", "dict", "empty"])
def test_concatenation_repetition_and_copy_build_new_lists_like_a_list(other):
    c, (a, b) = poses("a", "b")
    ref = [a, b]
    expected = ref + list(other())
    got = c + other()
    assert type(got) is list and got == expected
    for n in (0, -1, 1, 3):
        assert c * n == ref * n
    twice = c * 2
    assert twice[0] is twice[2] and twice[1] is twice[3]
    assert c.copy() == ref and c.copy() is not c
    with pytest.raises(ValueError) as e:
        c + 5
    assert str(e.value) == "argument must be iterable or sequence"


def test_extend_and_the_in_place_forms():
    c, (a,) = poses("a")
    b = p.Pose("b")
    assert c.extend((b,)) is None and names(c) == ["a", "b"]
    same = c
    c += [a]
    assert c is same and names(c) == ["a", "b", "a"]
    c *= 2
    assert c is same and len(c) == 6
    with pytest.raises(OverflowError) as e:
        c *= 2 ** 31
    assert str(e.value) == "the value of 'count' (2147483648) is out of the INT32 range"
    # An empty list stays empty in one call, whatever the count (no pass per repetition).
    empty, _ = poses()
    with call_log(fixtures=False) as calls:
        empty *= 2 ** 31 - 1
    assert [(m, s.split()[-1]) for m, s in calls] == [("SqInplaceRepeat", "count=2147483647")]
    assert len(empty) == 0
    with pytest.raises(ValueError) as e:
        c.extend(5)
    assert str(e.value) == "argument must be iterable or sequence"
    with pytest.raises(ValueError):
        c.extend(None)


def test_extend_reads_and_converts_every_item_before_the_collection_changes():
    c, _ = poses()
    a = p.Pose("a")
    with pytest.raises(TypeError) as e:
        c.extend([a, 5])
    assert str(e.value) == "can't build Pose value from 'int'" and names(c) == []

    def gen():
        yield p.Pose("g1")
        yield p.Pose("g2")
        raise KeyError("stop")
    with pytest.raises(KeyError):
        c.extend(gen())
    assert names(c) == []
    c.extend([a])
    assert names(c) == ["a"]


def test_extend_by_a_managed_collection_is_one_call_unless_the_managed_side_declines():
    c, _ = poses("a")
    other, _ = poses("b", "c")
    with call_log(fixtures=False) as calls:
        c.extend(other)
    assert [m for m, _ in calls] == ["SqInplaceConcat"] and names(c) == ["a", "b", "c"]
    g.set_faults(c, 0, 0)
    with call_log(fixtures=False) as calls:
        c.extend(other)
    members = [m for m, _ in calls]
    assert members[0] == "SqInplaceConcat" and members.count("Add") == 2
    assert names(c) == ["a", "b", "c", "b", "c"]


@pytest.mark.parametrize("bias", [1, -1])
def test_a_count_that_disagrees_with_the_enumeration_fails_the_new_lists(bias):
    c, _ = poses("a", "b")
    g.set_faults(c, bias, 1)
    for op in (lambda: c + [], lambda: c * 2, lambda: c.copy()):
        with pytest.raises(ValueError) as e:
            op()
        assert str(e.value) == "the collection was modified during the operation"


def test_a_negative_count_without_an_error_is_refused():
    c, _ = poses()
    g.set_faults(c, -3, 1)
    with pytest.raises(SystemError):
        len(c)
    with pytest.raises(SystemError):
        c * 2


def test_a_managed_failure_surfaces_as_the_proxy_error_whatever_the_entry_returned():
    c, (a,) = poses("a")
    for member, op in (("SqContains", lambda: a in c), ("Add", lambda: c.append(a)), ("CountOf", lambda: c.count(a)),
                       ("SqLength", lambda: len(c)), ("Clear", lambda: c.clear())):
        with throwing(member):
            with pytest.raises(RuntimeError) as e:
                op()
        assert str(e.value).startswith("Proxy error(System.InvalidOperationException)"), member


# ---- Iterator slots beside Python's iterator ----

def test_iterators_walk_like_python_iterators():
    c, (a, b) = poses("a", "b")
    it, ref = iter(c), iter([a, b])
    assert iter(it) is it and type(it).__name__ == "_IterWrapper_DBF101DE"
    assert names([next(it), next(it)]) == names([next(ref), next(ref)])
    for exhausted in (it, ref):
        for _ in range(2):
            with pytest.raises(StopIteration):
                next(exhausted)
    assert list(iter(g.new("icol", "DBF101DE"))) == []


def test_an_iterator_fails_once_its_collection_changed():
    # The difference from a Python list iterator: the managed enumerator refuses to go on.
    c, (a,) = poses("a")
    it = iter(c)
    c.append(p.Pose("b"))
    with pytest.raises(RuntimeError) as e:
        next(it)
    assert "Collection was modified" in str(e.value)


def test_a_python_object_lent_as_the_enumerator_is_returned_itself():
    c, _ = poses("a")
    lent = iter([1, 2])
    g.set_py_enumerator(c, lent)
    before = sys.getrefcount(lent)
    got = iter(c)
    assert got is lent and sys.getrefcount(lent) == before + 1
    del got
    g.set_py_enumerator(c, None)


def test_scalar_and_ready_elements_of_iterators():
    ints = g.new("array", "1C150A13", 2)
    ints[0] = -1
    assert [type(x) for x in iter(ints)] == [int, int] and list(iter(ints)) == [-1, 0]
    doubles = g.new("array", "23DE84C0", 1)
    doubles[0] = 2.5
    assert list(iter(doubles)) == [2.5] and type(next(iter(doubles))) is float
    strings = g.new("list", "B3A70401")
    strings.append("x")
    assert list(iter(strings)) == ["x"]


# ---- Converters ----

@pytest.mark.parametrize("value, kind", [([1], 2), (type("L", (list,), {})([1]), 2), ((1,), 3), (range(3), 3),
                                         (b"ab", 3), ("ab", 3)])
def test_python_lists_and_sequences_are_lent_not_copied(value, kind):
    assert g.convert("array", "1C150A13", value) == (kind, True, 0)
    assert g.convert("list", "B3A70401", value) == (kind, True, 0)
    assert g.convert("ilist", "1C150A13", value) == (kind, True, 0)


@pytest.mark.parametrize("value", [{1}, {}, (x for x in ()), p.Node("n"), 5])
def test_what_is_neither_a_list_a_sized_sequence_nor_an_accepted_object_is_refused(value):
    for word, kind in (("array", "Array"), ("list", "List"), ("ilist", "IList")):
        with pytest.raises(TypeError) as e:
            g.convert(word, "1C150A13" if word != "list" else "B3A70401", value)
        assert str(e.value) == "can't build %s value from '%s'" % (kind, type(value).__name__ if not isinstance(
            value, p.Node) else "velmor.polyra.Node")


def test_none_own_wrappers_and_assignable_managed_objects():
    assert g.convert("array", "1C150A13", None) == (0, False, 0)
    arr = g.new("array", "1C150A13", 1)
    assert g.convert("array", "1C150A13", arr) == (0, False, g.handle(arr))
    # A managed int32 array where an IList<int32> is expected: the list-interface host accepts it.
    assert g.convert("ilist", "1C150A13", arr) == (0, False, g.handle(arr))
    strings = g.new("list", "B3A70401")
    with pytest.raises(TypeError) as e:
        g.convert("array", "1C150A13", strings)
    assert str(e.value) == "can't build Array value from 'velmor.polyra._loomix._generic._ListWrapper_B3A70401'"


def test_results_make_a_new_wrapper_per_read_and_hand_lent_objects_back():
    n = p.Node("n")
    first, second = n.child_nodes, n.child_nodes
    assert first is not second and g.handle(first) != g.handle(second)
    lent = [1, 2]
    before = sys.getrefcount(lent)
    got = g.result("ilist", "1C150A13", 2, lent)
    assert got is lent and sys.getrefcount(lent) == before + 1
    del got
    assert g.result("ilist", "1C150A13", 0, None) is None
    assert g.result("array", "1C150A13", 0, None) is None


def test_calling_a_generic_type_creates_nothing():
    with pytest.raises(TypeError) as e:
        type(g.new("ilist", "1C150A13"))()
    assert str(e.value) == "type has no available constructor"


def test_state_queries_leave_the_callers_text_alone_when_valid():
    for tag, kind in (("1C150A13", "array"), ("B3A70401", "list"), ("1C150A13", "ilist"), ("AF20E5E5", "icol"),
                      ("1C150A13", "iter"), ("1C150A13", "iterable"), ("289FE3BD", "list"), ("422E2CC8", "array")):
        assert g.is_not_valid(tag, kind) == (False, "untouched"), (tag, kind)


# ---- Python lists, sequences and iterables read by the managed side item by item ----

class Encoder(p.render.ITextureEncoder):
    pass


u = p.utilities
gltf = p.formats.gltf.StructuralMetadata


def vec4(i):
    return u.Vector4(float(i), 2.0, 3.0, 4.0)


# Per element tag: the result kind the copy comes back through ("count" where the tag has no
# result converter), a maker of items, whether the element has an iterator table, and a
# value its converter refuses with the text.
READ_ELEMENTS = [
    ("BA8236A1", "ilist", lambda i: p.Node("n%d" % i), True, (5, "can't build Node value from 'int'")),
    ("289FE3BD", "ilist", lambda i: gltf.EnumValue("v", i), False, (p.Node(), "can't build EnumValue value from 'velmor.polyra.Node'")),
    ("3F98BF94", "ilist", lambda i: gltf.Property("p%d" % i, None), False, (5, "can't build Property value from 'int'")),
    ("269F2716", "array", lambda i: Decoder(), False, (5, "can't build ITextureDecoder value from 'int'")),
    ("E4E20762", "array", lambda i: Encoder(), False, (Decoder(), "can't build ITextureEncoder value from 'Decoder'")),
    ("6FDAD6C7", "ilist", vec4, True, (u.Vector3(1.0, 2.0, 3.0), "can't build Vector4 value from 'velmor.polyra.utilities.Vector3'")),
    ("F99DC78D", "ilist", lambda i: u.FVector4(float(i), 0.0, 0.0, 1.0), False, (5, "can't build FVector4 value from 'int'")),
    ("A8761733", "array", lambda i: u.Vector3(float(i), 0.0, 1.0), True, (None, "can't build Vector3 value from 'NoneType'")),
    ("690D13E3", "count", lambda i: u.Vector2(float(i), 1.0), True, (5, "can't build Vector2 value from 'int'")),
    ("BEE56651", "count", lambda i: u.FVector3(float(i), 0.0, 1.0), False, (5, "can't build FVector3 value from 'int'")),
    ("FFF3AE3D", "count", lambda i: u.FVector2(float(i), 1.0), False, (5, "can't build FVector2 value from 'int'")),
    ("E2EB6BB6", "ilist", lambda i: [i, i + 1], True, ([1, "x"], "integer argument expected, got 'str'")),
]


def same(tag, got, items):
    if tag == "E2EB6BB6":
        return [list(x) for x in got] == items
    if tag in ("269F2716", "E4E20762"):  # Python implementations come back themselves
        return all(a is b for a, b in zip(got, items)) and len(got) == len(items)
    return list(got) == items


@pytest.mark.parametrize("tag, kind, make, iterates, refused", READ_ELEMENTS, ids=[e[0] for e in READ_ELEMENTS])
def test_the_managed_side_reads_python_lists_sequences_and_iterables_of_the_apis_elements(tag, kind, make, iterates, refused):
    items = [make(i) for i in range(3)]
    counts = [sys.getrefcount(x) for x in items]
    ways = [(list, False), (tuple, False)] + ([(iter, True), (lambda xs: (x for x in xs), True)] if iterates else [])
    for way, iterate in ways:
        got = g.from_python(kind, tag, way(items), iterate)
        if kind == "count":
            assert got == len(items)
        else:
            assert same(tag, got, items), (way, list(got))
        del got
    gc.collect()
    assert [sys.getrefcount(x) for x in items] == counts
    bad, text = refused
    for value in ([items[0], bad], (bad,)):
        with pytest.raises(RuntimeError) as e:
            g.from_python(kind, tag, value)
        assert str(e.value).rstrip("\n").endswith("reading an item failed in Python: TypeError: " + text)
        del e
    gc.collect()
    assert [sys.getrefcount(x) for x in items] == counts


def test_an_element_without_an_iterator_table_is_not_iterated_and_a_failing_iterator_stops_the_read():
    with pytest.raises(RuntimeError, match="NotSupportedException"):
        g.from_python("ilist", "289FE3BD", iter([gltf.EnumValue("v", 1)]), True)

    def failing():
        yield p.Node("a")
        raise LookupError("gone")
    with pytest.raises(RuntimeError, match="reading an item failed in Python: (.|\n)*LookupError: gone"):
        g.from_python("ilist", "BA8236A1", failing(), True)


# The four elements whose list tables change the caller's list: edit_python appends a copy of the
# last item, inserts None at the front, stores a copy of the last item at 1, removes a copy of
# the last item, then asks for the first and the last (removed * 1000 + contains * 100 + index + 1).
@pytest.mark.parametrize("tag, make", [
    ("1C150A13", lambda i: i + 1),
    ("BA8236A1", lambda i: p.Node("n%d" % i)),
    ("6FDAD6C7", vec4),
    ("E2EB6BB6", lambda i: [i, i]),
])
def test_the_full_list_tables_change_the_callers_list_in_place(tag, make):
    items = [make(i) for i in range(3)]
    lent = list(items)
    mirror = list(items)
    last = items[-1]
    mirror.append(last)
    mirror.insert(0, 0 if tag == "1C150A13" else None)
    mirror[1] = last
    mirror.remove(last)
    expected = 1000 + (items[0] in mirror) * 100 + mirror.index(last) + 1
    if tag == "E2EB6BB6":  # the copies are managed arrays: equal to each other, not to the lists
        expected += 1
    assert g.edit_python(tag, lent) == expected
    if tag == "E2EB6BB6":  # inner lists are read into managed int32 arrays, which come back
        assert [None if x is None else list(x) for x in lent] == [None if x is None else list(x) for x in mirror]
        assert type(lent[-1]).__name__ == "_ArrayWrapper_1C150A13"
    else:
        assert lent == mirror
    if tag == "BA8236A1":  # the items it did not replace are the caller's own objects
        assert lent[1] is items[1] and lent[-1] is not last


def test_read_only_tables_refuse_the_changes():
    with pytest.raises(RuntimeError, match="are read only"):
        g.edit_python("289FE3BD", [gltf.EnumValue("v", 1)])


def test_gltf_enumerations_and_classes_take_python_lists_of_their_values_and_properties():
    a, b = gltf.EnumValue("a", 1), gltf.EnumValue("b", 2)
    for given in ([a, b], (a, b)):
        assert [v.name for v in gltf.EnumType("e", given).values] == ["a", "b"]
    with pytest.raises(RuntimeError, match="TypeError: can't build EnumValue value from 'int'"):
        gltf.EnumType("e", [a, 5])
    prop = gltf.Property("n", None)
    made = gltf.ClassType("c", "C", "d", [prop])
    assert list(made.properties) == [prop]
    assert len(gltf.ClassType("c", "C", "d", None).properties) == 0
