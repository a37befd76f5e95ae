"""The generic wrapper types over stand-in managed lists, arrays, collections and enumerators, side
by side with Python's own list. A case file, run in a fresh interpreter (see isolated.py)."""
import collections
import operator
import signal
import sys

import pytest

import velmor.brenlow as brenlow
import velmor.polyra as polyra
from velmor.polyra import Node

import velmor_gn_hosts_probe as gn_probe
import velmor_probe as ledger_probe
import velmor_signal_probe as signal_probe
from protocol_helpers import call_log, check_a_dropped_item_finds_the_list_changed
from protocol_helpers import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

G = polyra._loomix._generic
gn_probe.start(polyra.__file__)
KIND_WORDS = {"_IListWrapper_": "ilist", "_ListWrapper_": "list", "_ArrayWrapper_": "array", "_IColWrapper_": "icol"}


class probe:
    """New stand-in collections in the generic wrapper types, made by the 3D module's own result
    converters, and the stand-in's fault controls."""

    @staticmethod
    def new(cls, length=0):
        prefix, tag = cls.__name__[:-8], cls.__name__[-8:]
        made = gn_probe.new(KIND_WORDS[prefix], tag, length)
        assert type(made) is cls
        return made

    set_faults = staticmethod(gn_probe.set_faults)


# ---- Element categories: three sample values, a fourth one, a value of the wrong type, and what
# makes results comparable (a node by its name, a byte array as bytes, an int32 array as a list) ----

NODES = {}


def int32_array(values):
    """A managed int32 array holding the values."""
    array = probe.new(G._ArrayWrapper_1C150A13, len(values))
    array[:] = values
    return array


def node(name):
    if name not in NODES:
        NODES[name] = Node(name)
    return NODES[name]


def norm(value):
    if isinstance(value, list):
        return [norm(v) for v in value]
    if isinstance(value, tuple):
        return tuple(norm(v) for v in value)
    if isinstance(value, Node):
        return "<node %s>" % value.name
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if type(value).__name__ == "_ArrayWrapper_1C150A13":
        return ("array", value[:])
    return value


class Category:
    def __init__(self, name, type_name, base, extra, wrong, wrong_text, sortable=True):
        self.name, self.type_name, self.base, self.extra = name, type_name, base, extra
        self.wrong, self.wrong_text, self.sortable = wrong, wrong_text, sortable

    @property
    def type(self):
        return getattr(G, self.type_name)

    def managed(self, items=None):
        wrapper = probe.new(self.type)
        wrapper.extend(self.base if items is None else items)
        return wrapper

    def __repr__(self):
        return self.name


CATEGORIES = [
    Category("int32", "_IListWrapper_1C150A13", [10, 20, 30], 40, 1.5, "integer argument expected, got 'float'"),
    Category("double", "_IListWrapper_23DE84C0", [1.5, 2.5, 0.5], 4.5, 1, "numeric argument expected, got 'int'"),
    Category("string", "_ListWrapper_B3A70401", ["b", "a", "c"], "d", 5, "can't build String from 'int'"),
    Category("bytes", "_ListWrapper_728689B6", [b"b", b"a", b"c"], b"d", "x", "can't build byte[] from 'str'",
             sortable=False),
    Category("object", "_ListWrapper_AB001DF4", [3, "x", 2.5], None, object(), "unknown variant type",
             sortable=False),
    Category("class (list)", "_ListWrapper_BA8236A1", [node("a"), node("b"), node("c")], node("d"), 5,
             "can't build Node value from 'int'", sortable=False),
    Category("class (list interface)", "_IListWrapper_BA8236A1", [node("a"), node("b"), node("c")], node("d"), 5,
             "can't build Node value from 'int'", sortable=False),
    Category("int32 arrays", "_IListWrapper_E2EB6BB6", [int32_array([1]), int32_array([2, 3]), int32_array([])],
             int32_array([4]), 5, "can't build Array value from 'int'", sortable=False),
    Category("value", "_IListWrapper_6FDAD6C7", [polyra.utilities.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(3)],
             polyra.utilities.Vector4(4.0, 0.0, 0.0, 1.0), 5, "can't build Vector4 value from 'int'", sortable=False),
]


def outcome(operation, target):
    """What the operation returns (lists compared by content) or raises."""
    try:
        result = operation(target)
    except Exception as error:  # noqa: BLE001 - the exception is the outcome
        return ("raises", type(error))
    if result is target:
        return ("self",)
    if isinstance(result, list):
        return ("returns", list, repr(norm(result)))
    return ("returns", type(norm(result)), repr(norm(result)))


def same_as_python_list(cat, operation, base=None):
    base = cat.base if base is None else base
    expected_list = list(base)
    wrapper = cat.managed(base)
    expected = outcome(lambda l: operation(l, cat), expected_list)
    got = outcome(lambda l: operation(l, cat), wrapper)
    assert got == expected
    assert norm(wrapper[:]) == norm(expected_list)  # the managed list changed as a Python list would


def _iadd(l, other):
    l += other
    return l


def _imul(l, n):
    l *= n
    return l


def _setitem(l, key, value):
    l[key] = value


def _delitem(l, key):
    del l[key]


def B(c, i):
    return c.base[i]


READS = {
    "index 0": lambda l, c: l[0],
    "index -1": lambda l, c: l[-1],
    "index -3": lambda l, c: l[-3],
    "index 3": lambda l, c: l[3],
    "index -4": lambda l, c: l[-4],
    "index 2**70": lambda l, c: l[2 ** 70],
    "index bool": lambda l, c: l[True],
    "slice 1:": lambda l, c: l[1:],
    "slice ::-1": lambda l, c: l[::-1],
    "slice ::2": lambda l, c: l[::2],
    "slice 1::2": lambda l, c: l[1::2],
    "slice ::-2": lambda l, c: l[::-2],
    "slice 5:9": lambda l, c: l[5:9],
    "slice 2:0:-1": lambda l, c: l[2:0:-1],
    "slice -100:100": lambda l, c: l[-100:100],
    "slice step 0": lambda l, c: l[::0],
    "key str": lambda l, c: l["a"],
    "len": len,
    "in": lambda l, c: B(c, 1) in l,
    "not in": lambda l, c: c.extra in l,
    "count": lambda l, c: l.count(B(c, 2)),
    "count absent": lambda l, c: l.count(c.extra),
    "index of": lambda l, c: l.index(B(c, 2)),
    "index of, start": lambda l, c: l.index(B(c, 2), 1),
    "index of, negative start": lambda l, c: l.index(B(c, 1), -2),
    "index of, start stop": lambda l, c: l.index(B(c, 1), 0, 2),
    "concat list": lambda l, c: l + [c.extra],
    "concat own": lambda l, c: l + l,
    "repeat 2": lambda l, c: l * 2,
    "repeat 0": lambda l, c: l * 0,
    "repeat -3": lambda l, c: l * -3,
    "reflected repeat": lambda l, c: 2 * l,
    "copy": lambda l, c: l.copy(),
    "iterate": lambda l, c: list(iter(l)),
    "reversed": lambda l, c: list(reversed(l)),
}

CHANGES = {
    "append": lambda l, c: l.append(c.extra),
    "insert 0": lambda l, c: l.insert(0, c.extra),
    "insert -1": lambda l, c: l.insert(-1, c.extra),
    "insert past end": lambda l, c: l.insert(100, c.extra),
    "insert before start": lambda l, c: l.insert(-100, c.extra),
    "pop": lambda l, c: l.pop(),
    "pop 0": lambda l, c: l.pop(0),
    "pop -1": lambda l, c: l.pop(-1),
    "pop 1": lambda l, c: l.pop(1),
    "pop 3": lambda l, c: l.pop(3),
    "pop -4": lambda l, c: l.pop(-4),
    "pop True": lambda l, c: l.pop(True),
    "remove": lambda l, c: l.remove(B(c, 1)),
    "remove absent": lambda l, c: l.remove(c.extra),
    "reverse": lambda l, c: l.reverse(),
    "clear": lambda l, c: l.clear(),
    "extend list": lambda l, c: l.extend([c.extra, B(c, 0)]),
    "extend tuple": lambda l, c: l.extend((c.extra,)),
    "extend empty": lambda l, c: l.extend([]),
    "extend generator": lambda l, c: l.extend(x for x in [c.extra]),
    "extend own": lambda l, c: l.extend(l),
    "iadd list": lambda l, c: _iadd(l, [c.extra]),
    "iadd iterator": lambda l, c: _iadd(l, iter([c.extra])),
    "imul 2": lambda l, c: _imul(l, 2),
    "imul 0": lambda l, c: _imul(l, 0),
    "imul -1": lambda l, c: _imul(l, -1),
    "set 0": lambda l, c: _setitem(l, 0, c.extra),
    "set -1": lambda l, c: _setitem(l, -1, c.extra),
    "set 3": lambda l, c: _setitem(l, 3, c.extra),
    "set -4": lambda l, c: _setitem(l, -4, c.extra),
    "del 0": lambda l, c: _delitem(l, 0),
    "del -1": lambda l, c: _delitem(l, -1),
    "del 3": lambda l, c: _delitem(l, 3),
    "del ::2": lambda l, c: _delitem(l, slice(None, None, 2)),
    "del ::-1": lambda l, c: _delitem(l, slice(None, None, -1)),
    "del 1:": lambda l, c: _delitem(l, slice(1, None)),
    "del 5:": lambda l, c: _delitem(l, slice(5, None)),
    "del ::-2": lambda l, c: _delitem(l, slice(None, None, -2)),
    "del 1:2": lambda l, c: _delitem(l, slice(1, 2)),
    "del 2:0:-1": lambda l, c: _delitem(l, slice(2, 0, -1)),
    "set ::2": lambda l, c: _setitem(l, slice(None, None, 2), [c.extra, B(c, 1)]),
    "set ::-1": lambda l, c: _setitem(l, slice(None, None, -1), tuple(c.base)),
    "set 0:2 tuple": lambda l, c: _setitem(l, slice(0, 2), (c.extra, c.extra)),
    "set 1:3 from own slice": lambda l, c: _setitem(l, slice(1, 3), l[0:2]),
    "set ::2 wrong size": lambda l, c: _setitem(l, slice(None, None, 2), [c.extra] * 3),
    "set key str": lambda l, c: _setitem(l, "a", c.extra),
}


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
@pytest.mark.parametrize("operation", list(READS.values()), ids=list(READS))
def test_reads_match_a_python_list(cat, operation):
    same_as_python_list(cat, operation)


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
@pytest.mark.parametrize("operation", list(CHANGES.values()), ids=list(CHANGES))
def test_changes_match_a_python_list(cat, operation):
    same_as_python_list(cat, operation)


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
def test_concatenation_takes_any_iterable_and_keeps_its_items_as_they_are(cat):
    # A Python list refuses all but lists here; the wrapper takes a tuple, a generator, a dict.
    wrapper = cat.managed()
    assert norm(wrapper + (cat.extra,)) == norm(cat.base + [cat.extra])
    assert norm(wrapper + (x for x in [cat.extra])) == norm(cat.base + [cat.extra])
    assert norm(wrapper + {"k": 1}) == norm(cat.base) + ["k"]
    assert norm(wrapper + "ab") == norm(cat.base) + ["a", "b"]
    mixed = wrapper + [cat.wrong]
    assert mixed[-1] is cat.wrong  # not converted


@pytest.mark.parametrize("cat", [c for c in CATEGORIES if c.sortable], ids=repr)
@pytest.mark.parametrize("kwargs", [{}, {"reverse": True}, {"key": None}], ids=repr)
def test_sort_matches_a_python_list(cat, kwargs):
    same_as_python_list(cat, lambda l, c: l.sort(**kwargs))


def raises(exc_type, text, operation, target):
    with pytest.raises(exc_type) as info:
        operation(target)
    assert str(info.value) == text


# The category's own refusal text.
WRONG = object()

# Where the wrapper differs from a Python list on purpose; the managed list stays as it was.
KEEPS_LENGTH = "a slice assignment keeps the managed list's length: it takes a sequence of as many items, not '%s'"
DIFFERENCES = [
    ("slice grows", lambda l, c: _setitem(l, slice(0, 2), [c.extra] * 3), ValueError,
     "attempt to assign sequence of size 3 to extended slice of size 2"),
    ("empty slice insert", lambda l, c: _setitem(l, slice(3, None), [c.extra]), ValueError,
     "attempt to assign sequence of size 1 to extended slice of size 0"),
    ("slice shrinks", lambda l, c: _setitem(l, slice(None), []), ValueError,
     "attempt to assign sequence of size 0 to extended slice of size 3"),
    # Every slice assignment keeps the length, so a source must say how many items it has.
    ("slice from generator", lambda l, c: _setitem(l, slice(None), (x for x in c.base)), TypeError,
     KEEPS_LENGTH % "generator"),
    ("slice from set", lambda l, c: _setitem(l, slice(0, 1), {1}), TypeError, KEEPS_LENGTH % "set"),
    ("slice from int", lambda l, c: _setitem(l, slice(0, 1), 5), TypeError, "can only assign an iterable"),
    ("extended slice from int", lambda l, c: _setitem(l, slice(None, None, 2), 5), TypeError,
     "must assign iterable to extended slice"),
    ("sort key", lambda l, c: l.sort(key=abs), ValueError, "custom sorting key is not supported"),
    ("sort key positional", lambda l, c: l.sort(str), ValueError, "custom sorting key is not supported"),
    ("index absent", lambda l, c: l.index(c.extra), ValueError, "value is not in list"),
    ("index past stop", lambda l, c: l.index(B(c, 2), 0, 2), ValueError, "value is not in list"),
    ("concat int", lambda l, c: l + 5, ValueError, "argument must be iterable or sequence"),
    ("extend int", lambda l, c: l.extend(5), ValueError, "argument must be iterable or sequence"),
    ("iadd int", lambda l, c: _iadd(l, 5), ValueError, "argument must be iterable or sequence"),
    ("pop str", lambda l, c: l.pop("1"), TypeError, "argument should be integer or None, not 'str'"),
    ("pop float", lambda l, c: l.pop(1.0), TypeError, "argument should be integer or None, not 'float'"),
    ("pop two", lambda l, c: l.pop(1, 2), TypeError, "pop() takes at most 1 argument (2 given)"),
    ("pop 2**31", lambda l, c: l.pop(2 ** 31), OverflowError, "the index (2147483648) is out of the INT32 range"),
    ("insert 2**31", lambda l, c: l.insert(2 ** 31, c.extra), OverflowError,
     "the index (2147483648) is out of the INT32 range"),
    ("insert 2**31 wrong type", lambda l, c: l.insert(2 ** 31, c.wrong), TypeError, WRONG),
    ("index start 2**40", lambda l, c: l.index(B(c, 0), 2 ** 40, -2 ** 40), OverflowError,
     "the index (1099511627776) is out of the INT32 range"),
    ("index stop 2**40", lambda l, c: l.index(B(c, 0), 0, 2 ** 40), OverflowError,
     "the index (1099511627776) is out of the INT32 range"),
    ("index keyword", lambda l, c: l.index(B(c, 0), start=0), TypeError, "index() takes no keyword arguments"),
    ("item 2**40", lambda l, c: l[2 ** 40], OverflowError, "the index (1099511627776) is out of the INT32 range"),
    # Below 32 bits the index named is the one given, not the one the length would move it to.
    ("item -2**63", lambda l, c: l[-2 ** 63], OverflowError,
     "the index (-9223372036854775808) is out of the INT32 range"),
    ("set -2**31-1", lambda l, c: _setitem(l, -2 ** 31 - 1, c.extra), OverflowError,
     "the index (-2147483649) is out of the INT32 range"),
    ("del -2**63", lambda l, c: _delitem(l, -2 ** 63), OverflowError,
     "the index (-9223372036854775808) is out of the INT32 range"),
    ("set 2**31", lambda l, c: _setitem(l, 2 ** 31, c.wrong), OverflowError,
     "the index (2147483648) is out of the INT32 range"),
    ("item float", lambda l, c: l[1.5], TypeError, "list indices must be integers or slices, not float"),
    ("imul 2**31", lambda l, c: _imul(l, 2 ** 31), OverflowError,
     "the value of 'count' (2147483648) is out of the INT32 range"),
    ("reverse with argument", lambda l, c: l.reverse(1), TypeError, None),
    # An element of another type is refused by the converter, never reported absent.
    ("in wrong type", lambda l, c: c.wrong in l, TypeError, WRONG),
    ("contains wrong type", lambda l, c: l.contains(c.wrong), TypeError, WRONG),
    ("count wrong type", lambda l, c: l.count(c.wrong), TypeError, WRONG),
    ("index wrong type", lambda l, c: l.index(c.wrong), TypeError, WRONG),
    ("remove wrong type", lambda l, c: l.remove(c.wrong), TypeError, WRONG),
    ("append wrong type", lambda l, c: l.append(c.wrong), TypeError, WRONG),
    ("set wrong type", lambda l, c: _setitem(l, 0, c.wrong), TypeError, WRONG),
]


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
@pytest.mark.parametrize("operation, exc_type, text", [d[1:] for d in DIFFERENCES], ids=[d[0] for d in DIFFERENCES])
def test_where_the_wrapper_differs_from_a_python_list(cat, operation, exc_type, text):
    wrapper = cat.managed()
    with pytest.raises(exc_type) as info:
        operation(wrapper, cat)
    if text is WRONG:
        text = cat.wrong_text
    if text is not None:
        # The interpreter's own texts name the method with its type from 3.10 on.
        assert str(info.value) == text or str(info.value).endswith("." + text)
    assert norm(wrapper[:]) == norm(cat.base)


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
def test_results_are_plain_lists_apart_from_the_managed_list(cat):
    wrapper = cat.managed()
    for result in (wrapper[:], wrapper * 1, wrapper + [], wrapper.copy(), wrapper + ()):
        assert type(result) is list
        result.append(1)
    assert norm(wrapper[:]) == norm(cat.base)
    assert wrapper.length == len(wrapper) == 3
    with pytest.raises(AttributeError):
        wrapper.length = 1
    assert str(wrapper) == repr(wrapper) and not isinstance(wrapper, list)


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
def test_repetition_shares_one_object_per_element(cat):
    wrapper = cat.managed()
    twice = wrapper * 2
    assert all(twice[i] is twice[i + 3] for i in range(3))
    both = wrapper + wrapper
    assert norm(both) == norm(cat.base * 2)


@pytest.mark.parametrize("cat", CATEGORIES, ids=repr)
def test_pop_none_removes_the_last_item_as_pop_does(cat):
    wrapper = cat.managed()
    assert norm(wrapper.pop(None)) == norm(cat.base[-1])
    assert norm(wrapper[:]) == norm(cat.base[:-1])


def test_class_elements_are_new_wrappers_of_the_declared_type_and_none_is_a_null_element():
    for name in ("_ListWrapper_BA8236A1", "_IListWrapper_BA8236A1"):
        wrapper = probe.new(getattr(G, name))
        wrapper.extend([node("a"), None])
        first, again = wrapper[0], wrapper[0]
        assert type(first) is Node and first is not again and first == again and first == node("a")
        assert wrapper[1] is None and wrapper.count(None) == 1 and None in wrapper
        wrapper[0] = None
        assert wrapper[:] == [None, None]


def test_a_float_subclass_is_a_double_and_a_bool_is_no_int32():
    class Real(float):
        pass

    doubles = probe.new(G._IListWrapper_23DE84C0)
    doubles.append(Real(2.0))
    assert doubles[:] == [2.0] and type(doubles[0]) is float
    ints = probe.new(G._IListWrapper_1C150A13)
    raises(TypeError, "integer argument expected, got 'bool'", lambda l: l.append(True), ints)
    ints.extend([2 ** 31 - 1, -2 ** 31])
    raises(OverflowError, "value '2147483648' is out of the INT32 range", lambda l: l.append(2 ** 31), ints)
    assert ints[:] == [2 ** 31 - 1, -2 ** 31]


def test_extend_converts_every_item_before_the_first_is_appended():
    for cat in CATEGORIES:
        wrapper = cat.managed([])
        for source in ([cat.base[0], cat.base[1], cat.wrong, cat.base[2]], iter([cat.base[0], cat.wrong])):
            with pytest.raises(TypeError):
                wrapper.extend(source)
            assert wrapper[:] == []
        wrapper.extend(cat.base)
        # A slice assignment converts every item before the first is stored: a refusal changes nothing.
        for key in (slice(0, 3), slice(None, None, -1)):
            with pytest.raises(TypeError):
                wrapper[key] = [cat.extra, cat.extra, cat.wrong]
            assert norm(wrapper[:]) == norm(cat.base)


# A string list's slice assignment checks every item first, lone surrogates included.
REFUSED_SLICES = [
    (slice(0, 3), ["x", "y", 5], TypeError),
    (slice(None, None, -1), ["x", "y", 1], TypeError),
    (slice(0, 3), ["x", "y", "\ud800"], UnicodeEncodeError),
    (slice(None, None, -1), ("x", "y", "z\udfff"), UnicodeEncodeError),
    (slice(0, 3, 2), collections.deque(["x", 5]), TypeError),
]


@pytest.mark.parametrize("key, items, error", REFUSED_SLICES)
def test_a_string_list_slice_refused_for_one_item_changes_nothing(key, items, error):
    paths = polyra.formats.PlySaveOptions().lookup_paths
    paths.extend(["a", "b", "c"])
    with pytest.raises(error):
        paths[key] = items
    assert paths[:] == ["a", "b", "c"]


def test_byte_array_elements_leave_no_buffer_exported():
    wrapper = probe.new(G._ListWrapper_728689B6)
    data = bytearray(b"abc")
    wrapper.append(data)
    wrapper.insert(0, data)
    with pytest.raises(OverflowError):
        wrapper.insert(2 ** 31, data)
    with pytest.raises(TypeError):
        wrapper[0:2] = [data, "x"]
    with pytest.raises(BufferError):
        wrapper.append(memoryview(b"abcd")[::2])
    assert data in wrapper and wrapper.count(data) == 2 and wrapper.index(data) == 0
    data.extend(b"more")  # resizable again: every view was released
    assert type(wrapper[0]) is bytearray and wrapper[:] == [b"abc", b"abc"]


def test_object_elements_keep_their_values():
    wrapper = probe.new(G._ListWrapper_AB001DF4)
    values = [True, 1, 1.5, "x", None]
    wrapper.extend(values)
    assert [(type(v), v) for v in wrapper] == [(type(v), v) for v in values]
    raises(TypeError, "unknown variant type", lambda l: l.append(set()), wrapper)
    assert len(wrapper) == 5


def test_int32_array_elements_are_arrays_read_and_written_in_place():
    wrapper = probe.new(G._IListWrapper_E2EB6BB6)
    wrapper.extend([int32_array([1, 2]), None])
    inner = wrapper[0]
    assert type(inner) is G._ArrayWrapper_1C150A13 and inner[:] == [1, 2] and wrapper[1] is None
    inner[1] = 7
    assert wrapper[0][:] == [1, 7] and wrapper[0] is not wrapper[0] and wrapper[0] == wrapper[0]


# ---- What reaches the managed side ----

def members_of(calls, *members):
    return [(m, s.split(" ", 1)[1] if " " in s else "") for m, s in calls if m in members]


@pytest.mark.parametrize("name, key, expected", [
    # A list interface always names the highest index of the run; a list moves a contiguous run to
    # its lowest index.
    ("_IListWrapper_1C150A13", slice(0, 3), "start=2 count=3 step=-1"),
    ("_IListWrapper_1C150A13", slice(3, 0, -1), "start=3 count=3 step=-1"),
    ("_IListWrapper_1C150A13", slice(None, None, 2), "start=4 count=3 step=-2"),
    ("_IListWrapper_1C150A13", slice(2, 2), "start=1 count=0 step=-1"),
    ("_ListWrapper_B3A70401", slice(0, 3), "start=0 count=3 step=-1"),
    ("_ListWrapper_B3A70401", slice(3, 0, -1), "start=1 count=3 step=-1"),
    ("_ListWrapper_B3A70401", slice(None, None, 2), "start=4 count=3 step=-2"),
    ("_ListWrapper_B3A70401", slice(None, None, -2), "start=4 count=3 step=-2"),
])
def test_slice_deletion_is_one_call(name, key, expected):
    items = [1, 2, 3, 4, 5] if "1C150A13" in name else list("abcde")
    wrapper = probe.new(getattr(G, name))
    wrapper.extend(items)
    with call_log() as calls:
        del wrapper[key]
    assert members_of(calls, "MpRemoveItems", "RemoveAt") == [("MpRemoveItems", expected)]
    del items[key]
    assert wrapper[:] == items


def test_extend_asks_a_list_for_room_and_a_list_interface_appends_through_its_collection():
    strings = probe.new(G._ListWrapper_B3A70401)
    ints = probe.new(G._IListWrapper_1C150A13)
    with call_log() as calls:
        strings.extend(("a", "b"))
        strings.extend(x for x in "c")
        ints.extend((1, 2))
    # The room asked for is the number of items to come; a generator gives no number.
    assert members_of(calls, "EnsureCapacity", "Add")[:4] == [
        ("EnsureCapacity", "count=2"), ("Add", "'a'"), ("Add", "'b'"), ("Add", "'c'")]
    assert [m for m, _ in calls if m in ("EnsureCapacity", "Add")][4:] == ["Add", "Add"]
    assert strings[:] == ["a", "b", "c"] and ints[:] == [1, 2]


def test_managed_sources_are_offered_whole():
    wrapper = probe.new(G._ListWrapper_B3A70401)
    wrapper.extend("abc")
    other = probe.new(G._ListWrapper_B3A70401)
    other.extend("xyz")
    with call_log() as calls:
        wrapper.extend(other)
        wrapper[::2] = other
    assert [m for m, _ in calls if m in ("SqInplaceConcat", "MpSetItems", "Add", "SqSetItemNoChek")] == [
        "SqInplaceConcat", "MpSetItems"]
    assert wrapper[:] == list("xbyxzz")
    # A host that leaves the work to the caller gets it item by item.
    probe.set_faults(wrapper, 0, 0)
    with call_log() as calls:
        wrapper.extend(other)
    assert [m for m, _ in calls if m in ("SqInplaceConcat", "Add")] == ["SqInplaceConcat", "Add", "Add", "Add"]
    assert wrapper[:] == list("xbyxzzxyz")


def test_pop_insert_and_sort_hand_their_arguments_on():
    wrapper = probe.new(G._IListWrapper_1C150A13)
    wrapper.extend([3, 1, 2])
    with call_log() as calls:
        wrapper.insert(-1, 5)
        wrapper.sort(reverse=[1])
        wrapper.pop(-1)
        wrapper.pop()
        wrapper.pop(None)
        wrapper.index(5, 0)
    # pop(None) asks for the default, as pop() does.
    assert members_of(calls, "Insert", "Sort", "Pop", "IndexBy") == [
        ("Insert", "index=-1 5"), ("Sort", "reverse=1"), ("Pop", "has_index=1 index=-1"),
        ("Pop", "has_index=0 index=0"), ("Pop", "has_index=0 index=0"),
        ("IndexBy", "has_start=1 start=0 has_stop=0 stop=0 5")]


@pytest.mark.parametrize("count", [0, -3])
def test_repeat_below_one_reads_no_item(count):
    wrapper = probe.new(G._ListWrapper_B3A70401)
    wrapper.extend("ab")
    with call_log() as calls:
        assert wrapper * count == []
    assert [m for m, _ in calls] == ["SqLength"]


def test_argument_reference_counts_are_unchanged():
    wrapper = probe.new(G._ListWrapper_AB001DF4)
    values = ["some text", 12345678, 2.5]
    before = [sys.getrefcount(v) for v in values]
    for v in values:
        wrapper.append(v)
        wrapper.insert(0, v)
        wrapper.count(v)
        wrapper.index(v)
        assert v in wrapper and wrapper.contains(v)
        wrapper.remove(v)
        wrapper[0] = v
        wrapper[0:1] = [v]
        wrapper.extend((v, v))
    del v
    assert [sys.getrefcount(v) for v in values] == before


# ---- Arrays ----

def meshes():
    # Meshes have no Python constructor yet: the array's own null elements.
    return [None, None, None]


ARRAYS = [
    # name, three values (None: made by a function), None accepted, a refused value, its error
    ("_ArrayWrapper_1C150A13", [3, 1, 2], False, True, TypeError, "integer argument expected, got 'bool'"),
    ("_ArrayWrapper_4FC011C9", [3, 1, 65535], False, 65536, OverflowError,
     "value '65536' is out of the UINT16 range"),
    ("_ArrayWrapper_23DE84C0", [3.5, 1.5, 2.5], False, 1, TypeError, "numeric argument expected, got 'int'"),
    ("_ArrayWrapper_B3A70401", ["c", "a", "b"], True, 1, TypeError, "can't build String from 'int'"),
    ("_ArrayWrapper_E2EB6BB6", lambda: [int32_array([1]), int32_array([2]), int32_array([3])], True, 5, TypeError,
     "can't build Array value from 'int'"),
    ("_ArrayWrapper_C267177A", meshes, True, 5, TypeError, "can't build Mesh value from 'int'"),
]
NONE_REFUSED = {"_ArrayWrapper_1C150A13": "integer argument expected, got 'NoneType'",
                "_ArrayWrapper_4FC011C9": "integer argument expected, got 'NoneType'",
                "_ArrayWrapper_23DE84C0": "numeric argument expected, got 'NoneType'"}


def new_array(name, values):
    array = probe.new(getattr(G, name), 3)
    array[:] = values() if callable(values) else values
    return array


@pytest.mark.parametrize("name, values, takes_none, wrong, error, wrong_text", ARRAYS, ids=[a[0] for a in ARRAYS])
def test_arrays_keep_their_length(name, values, takes_none, wrong, error, wrong_text):
    array = new_array(name, values)
    before = norm(array[:])
    kept = array[:]
    assert len(array) == array.length == 3 and isinstance(array, polyra._loomix._interop._ArrayWrapper)
    for key in (0, -1, 2 ** 40, slice(None), slice(3, 1)):
        raises(TypeError, "the object does not support item deletion", lambda a: _delitem(a, key), array)
    with pytest.raises(ValueError):
        del array[::0]
    for method in ("append", "extend", "insert", "remove", "pop", "clear"):
        assert not hasattr(array, method)
    raises(ValueError, "attempt to assign sequence of size 1 to extended slice of size 2",
           lambda a: _setitem(a, slice(0, 2), kept[:1]), array)
    raises(ValueError, "attempt to assign sequence of size 1 to extended slice of size 0",
           lambda a: _setitem(a, slice(1, 1), kept[:1]), array)
    array[1:1] = []
    raises(error, wrong_text, lambda a: _setitem(a, 0, wrong), array)
    raises(error, wrong_text, lambda a: wrong in a, array)
    raises(error, wrong_text, lambda a: a.count(wrong), array)
    raises(OverflowError, "the index (1099511627776) is out of the INT32 range", lambda a: _setitem(a, 2 ** 40, 0),
           array)
    raises(IndexError, "list index out of range", lambda a: _setitem(a, -4, kept[0]), array)
    raises(OverflowError, "the index (-9223372036854775808) is out of the INT32 range", lambda a: a[-2 ** 63], array)
    if takes_none:
        array[0] = None
        assert array[0] is None and None in array and array.index(None) == 0
        assert array.count(None) == 1 + sum(v is None for v in kept[1:])
        array[0] = kept[0]
    else:
        raises(TypeError, NONE_REFUSED[name], lambda a: _setitem(a, 0, None), array)
    assert norm(array[:]) == before
    grown = array
    grown += [kept[0]]
    assert type(grown) is list and len(grown) == 4 and len(array) == 3
    again = array
    again *= 2
    assert type(again) is list and len(again) == 6 and again[0] is again[3]
    assert norm(array[:]) == before


def test_array_reads_match_a_python_list():
    array = new_array("_ArrayWrapper_1C150A13", [3, 1, 2])
    py = [3, 1, 2]
    for operation in (lambda l: l[::-1], lambda l: l[-1], lambda l: l + ["s"], lambda l: l * 2, lambda l: l.copy(),
                      lambda l: l.index(1), lambda l: l.count(2), lambda l: 2 in l, lambda l: list(l),
                      lambda l: l.sort() or l[:], lambda l: l.sort(reverse=True) or l[:],
                      lambda l: l.reverse() or l[:]):
        assert outcome(operation, array) == outcome(operation, py)
    raises(ValueError, "custom sorting key is not supported", lambda a: a.sort(key=len), array)
    raises(ValueError, "argument must be iterable or sequence", lambda a: a + 5, array)
    raises(ValueError, "value is not in list", lambda a: a.index(99), array)


def test_int32_array_of_arrays_reads_new_wrappers_of_its_inner_arrays():
    array = new_array("_ArrayWrapper_E2EB6BB6", [int32_array([1, 2]), int32_array([3]), None])
    assert array[0][:] == [1, 2] and array[1][:] == [3] and array[2] is None
    first = array * 2
    assert first[0] is first[3] and array[0] is not array[0]
    array[0][0] = 9
    assert array[0][:] == [9, 2]


def test_uint16_bounds():
    array = new_array("_ArrayWrapper_4FC011C9", [0, 1, 65535])
    assert array[2] == 65535
    with pytest.raises(OverflowError):
        array[0] = -1
    assert array[:] == [0, 1, 65535]


# ---- Collections ----

def new_collection(items):
    col = probe.new(G._IColWrapper_AF20E5E5)
    col.extend(items)
    return col


# ---- Iterators ----

@pytest.mark.parametrize("name, items", [
    ("_IListWrapper_1C150A13", [1, 2, 3]), ("_ListWrapper_B3A70401", ["a", None, "b"]),
    ("_ListWrapper_BA8236A1", [None]), ("_ArrayWrapper_23DE84C0", None)])
def test_iteration_gives_an_iterator_of_the_tag(name, items):
    cls = getattr(G, name)
    if items is None:
        wrapper, items = probe.new(cls, 2), [0.0, 0.0]
    else:
        wrapper = probe.new(cls)
        wrapper.extend(items)
    it = iter(wrapper)
    assert type(it).__name__ == "_IterWrapper_" + name[-8:]
    assert iter(it) is it and iter(iter(it)) is it
    assert norm(list(it)) == norm(items)
    for _ in range(2):
        with pytest.raises(StopIteration):
            next(it)
    assert norm([x for x in wrapper]) == norm(items)


def test_with_disposes_the_enumerator_and_lets_the_exception_through():
    wrapper = probe.new(G._IListWrapper_1C150A13)
    wrapper.extend([1, 2, 3])
    it = iter(wrapper)
    with call_log() as calls:
        with pytest.raises(KeyError):
            with it as bound:
                assert bound is it and next(it) == 1
                raise KeyError("inside")
        # The wrapper keeps the disposed enumerator: next() still asks it.
        assert next(it) == 2
    assert [m for m, _ in calls if m in ("MoveNext", "Dispose")] == ["MoveNext", "Dispose", "MoveNext"]
    other = iter(wrapper)
    with call_log() as calls:
        assert other.__exit__() is None and other.__exit__(1, 2, 3, 4) is None
    assert [m for m, _ in calls] == ["Dispose", "Dispose"]


def test_an_unbound_iterator_reaches_the_managed_side_and_fails_there():
    cls = G._IterWrapper_1C150A13
    bare = cls.__new__(cls)
    with pytest.raises(RuntimeError, match=r"^Proxy error\("):
        next(bare)
    assert iter(bare) is bare


def test_an_enumerator_fails_when_its_list_changes():
    wrapper = probe.new(G._ListWrapper_B3A70401)
    wrapper.extend("abc")
    it = iter(wrapper)
    assert next(it) == "a"
    wrapper.append("d")
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        next(it)


# ---- Collections ----

def poses(n):
    return [polyra.Pose("p%d" % i) for i in range(n)]


def pose_collection(items):
    col = probe.new(G._IColWrapper_DBF101DE)
    col.extend(items)
    return col


def test_a_collection_has_no_positions():
    items = poses(3)
    col = pose_collection(items)
    assert len(col) == col.length == 3 and bool(col)
    for operation in (lambda c: c[0], lambda c: _setitem(c, 0, items[0]), lambda c: _delitem(c, 0)):
        with pytest.raises(TypeError):
            operation(col)
    for method in ("insert", "pop", "index", "sort", "reverse"):
        assert not hasattr(col, method)


def test_collection_elements_and_bulk_operations():
    items = poses(3)
    col = pose_collection(items)
    assert items[1] in col and col.contains(items[2]) and col.count(items[0]) == 1
    assert [p.name for p in col] == ["p0", "p1", "p2"]
    joined = col + [items[0], 7]
    assert [p.name for p in joined[:3]] == ["p0", "p1", "p2"] and joined[3] is items[0] and joined[4] == 7
    twice = col * 2
    assert len(twice) == 6 and twice[0] is twice[3] and col * 0 == [] and col * -1 == []
    assert type(col.copy()) is list and [p.name for p in col.copy()] == ["p0", "p1", "p2"]
    raises(ValueError, "argument must be iterable or sequence", lambda c: c + 5, col)
    raises(TypeError, "can't build Pose value from 'int'", lambda c: 5 in c, col)
    col.remove(items[1])
    raises(ValueError, "list.remove(x): x not in list", lambda c: c.remove(items[1]), col)
    col.append(None)
    assert len(col) == 3 and None in col
    same = col
    same += [items[1]]
    assert same is col and len(col) == 4
    raises(OverflowError, "the value of 'count' (2147483648) is out of the INT32 range", lambda c: _imul(c, 2 ** 31),
           col)
    col.clear()
    assert len(col) == 0 and list(col) == []


@pytest.mark.parametrize("bias", [1, -1])
def test_a_collection_whose_count_disagrees_with_its_enumeration(bias):
    col = pose_collection(poses(2))
    probe.set_faults(col, bias, 1)
    for operation in (lambda c: c + [], lambda c: c * 2, lambda c: c.copy()):
        raises(ValueError, "the collection was modified during the operation", operation, col)


def test_collection_casts_are_interface_style():
    col = pose_collection(poses(1))
    cls = G._IColWrapper_DBF101DE
    assert cls._is_assignable(col) is True and cls._is_assignable(polyra.Pose()) is False
    cast = cls._cast_to(col)
    assert cast.status != 0 and type(cast.value) is cls and cast.value is not col and len(cast.value) == 1
    assert cls._cast_as(polyra.Pose()).status == 0
    assert isinstance(cls._type_of(), brenlow.Type) and isinstance(col.get_type(), brenlow.Type)
    raises(TypeError, "cannot convert from  '%s' to '%s'" % (cls.__module__ + "." + cls.__name__,
                                                             cls.__module__ + "." + cls.__name__),
           lambda c: cls._reinterpret_obj(c), col)


# ---- Cast built-ins over managed objects ----

def test_list_casts_are_class_style():
    strings = probe.new(G._ListWrapper_B3A70401)
    strings.extend("ab")
    cls = G._ListWrapper_B3A70401
    assert cls._is_assignable(strings) is True and cls._is_assignable(polyra.Node()) is False
    to = cls._cast_to(strings)
    assert to.status != 0 and type(to.value) is cls and to.value[:] == ["a", "b"]
    as_ = cls._cast_as(strings)
    assert as_.status != 0 and type(as_.value) is cls
    assert (cls._cast_as(polyra.Node()).status, cls._cast_as(polyra.Node()).value) == (0, None)
    got = strings._cast_from(G._ListWrapper_B3A70401)
    assert (got.status, got.value) == (0, None)
    ints = probe.new(G._IListWrapper_1C150A13)
    assert G._IListWrapper_1C150A13._is_assignable(ints) is True
    assert G._IListWrapper_1C150A13._cast_to(ints).value[:] == []
    # A list of strings is no list interface of int32 values.
    assert G._IListWrapper_1C150A13._is_assignable(strings) is False


# ---- List interfaces handed out by properties ----

def test_property_lists_are_list_interfaces_of_the_declared_element_class():
    scene = polyra.Scene()
    library = scene.library
    assert type(library) is G._IListWrapper_311B4858 and scene.library is not library
    member = Node("kept")
    library.append(member)
    got = scene.library[0]
    # A node goes in as a QorObject at once and comes back as exactly a QorObject.
    assert type(got) is polyra.QorObject and got == member and got.name == "kept"
    assert type(iter(library)) is G._IterWrapper_311B4858
    assert [type(x) for x in library] == [polyra.QorObject]
    raises(TypeError, "can't build QorObject value from 'int'", lambda l: l.append(1), library)
    entities = member.entities
    assert type(entities) is G._IListWrapper_9919FD9C and len(entities) == 0
    raises(TypeError, "can't build Entity value from 'velmor.polyra.Node'", lambda l: l.append(Node("n")), entities)
    del library[0]
    assert len(scene.library) == 0


def test_calls_that_reach_the_managed_side_as_given():
    wrapper = probe.new(G._IListWrapper_1C150A13)
    wrapper.extend([1, 2, 3])
    with call_log() as calls:
        _imul(wrapper, 0)
        _imul(wrapper, -1)
    assert members_of(calls, "SqInplaceRepeat") == [("SqInplaceRepeat", "count=0"), ("SqInplaceRepeat", "count=-1")]
    with call_log() as calls:
        assert wrapper[2:1] == []
        assert G._IListWrapper_1C150A13._cast_as(None).status == 0
        G._IListWrapper_1C150A13._cast_to(None)
    assert [m for m, _ in calls] == ["SqLength", "btp_CastTo"]
    nodes = probe.new(G._ListWrapper_BA8236A1)
    nodes.extend([node("a")])
    both = nodes + nodes
    assert both[0] is not both[1] and both[0] == both[1]


@pytest.mark.parametrize("name, interface", [("_ArrayWrapper_269F2716", "ITextureDecoder"),
                                             ("_ArrayWrapper_E4E20762", "ITextureEncoder")])
def test_arrays_of_interfaces_python_classes_implement(name, interface):
    array = probe.new(getattr(G, name), 2)
    assert array[:] == [None, None]
    implementation = type("Implementation", (getattr(polyra.render, interface),), {})()
    before = sys.getrefcount(implementation)
    array[0] = implementation
    # The managed side keeps the Python object itself and hands back the very same object.
    assert array[0] is implementation and array.index(implementation) == 0 and implementation in array
    assert (array * 2)[2] is implementation
    raises(TypeError, "can't build %s value from 'int'" % interface, lambda a: _setitem(a, 1, 5), array)
    array[0] = None
    assert array[:] == [None, None] and sys.getrefcount(implementation) == before


# ---- Collections of value types ----

V = polyra.utilities


# Per value-type collection: three values and the element type's name (None is refused on the
# way in: a value-type element is never null).
VALUE_COLLECTIONS = [
    ("_ArrayWrapper_A8761733", [V.Vector3(1.0, 2.0, 3.0), V.Vector3(0.0, 0.0, 0.0), V.Vector3(-1.5, 4.0, 2.0)],
     "Vector3"),
    ("_ArrayWrapper_6FDAD6C7", [V.Vector4(1.0, 2.0, 3.0, 4.0), V.Vector4(), V.Vector4(0.5, 0.5, 0.5, 0.5)], "Vector4"),
    ("_IListWrapper_6FDAD6C7", [V.Vector4(1.0, 2.0, 3.0, 4.0), V.Vector4(), V.Vector4(0.5, 0.5, 0.5, 0.5)], "Vector4"),
    ("_IListWrapper_F99DC78D", [V.FVector4(1.0, 2.0, 3.0, 4.0), V.FVector4(), V.FVector4(0.5, 0.5, 0.5, 0.5)],
     "FVector4"),
]


@pytest.mark.parametrize("name, values, element", VALUE_COLLECTIONS, ids=[v[0] for v in VALUE_COLLECTIONS])
def test_value_type_collections_hold_values(name, values, element):
    cls = getattr(G, name)
    if name.startswith("_ArrayWrapper_"):
        made = probe.new(cls, 3)
        made[:] = values
    else:
        made = probe.new(cls)
        made.extend(values)
    back = made[:]
    # Values come back as new values of the element type, equal to those given.
    assert back == values and all(type(v) is type(values[0]) and v is not w for v, w in zip(back, values))
    assert made.index(values[2]) == 2 and values[1] in made and made.count(values[0]) == 1
    it = iter(made)
    assert type(it).__name__ == "_IterWrapper_" + name[-8:] and list(it) == values
    for wrong, named in ((None, "NoneType"), (5, "int"), (Node("n"), "velmor.polyra.Node")):
        with pytest.raises(TypeError) as e:
            made[0] = wrong
        assert str(e.value) == "can't build %s value from '%s'" % (element, named)
    assert made[:] == values


def value_collection(name, values):
    if name.startswith("_ArrayWrapper_"):
        made = probe.new(getattr(G, name), 3)
        made[:] = values
    else:
        made = probe.new(getattr(G, name))
        made.extend(values)
    return made


@pytest.mark.parametrize("name, values, element", VALUE_COLLECTIONS, ids=[v[0] for v in VALUE_COLLECTIONS])
def test_value_type_collections_copy_each_way(name, values, element):
    made = value_collection(name, values)
    # A read is a new copy: changing it changes neither the list nor the next read.
    got = made[0]
    assert got is not made[0]
    got.x = 99.0
    assert made[:] == values
    # Every way in copies the value: changing the object given afterwards changes nothing.
    given = made[2]
    ways = [lambda: made.__setitem__(1, given), lambda: made.__setitem__(slice(0, 1), [given])]
    if not name.startswith("_ArrayWrapper_"):
        ways += [lambda: made.append(given), lambda: made.insert(0, given), lambda: made.extend([given]),
                 lambda: made.__iadd__([given])]
    for way in ways:
        way()
        stored = [v.x for v in made]
        given.x += 1.0
        assert [v.x for v in made] == stored


class ReusingSequence:
    """A sized sequence whose __getitem__ gives one object each time, set to the i-th value first."""

    def __init__(self, values):
        self.values, self.one = values, type(values[0])()

    def __len__(self):
        return len(self.values)

    def __getitem__(self, i):
        if i >= len(self.values):
            raise IndexError(i)
        self.one.x = self.values[i].x
        return self.one


def reusing(values):
    """A generator that yields one object, set to each value in turn."""
    one = type(values[0])()
    for v in values:
        one.x = v.x
        yield one


@pytest.mark.parametrize("name, values, element", VALUE_COLLECTIONS, ids=[v[0] for v in VALUE_COLLECTIONS])
def test_value_type_collections_copy_each_item_when_it_is_taken(name, values, element):
    # Python code runs between one item and the next (a generator, a sequence's __getitem__) and
    # changes an object given before: each item keeps the value it had when it was taken.
    made = value_collection(name, values)
    xs = [v.x for v in values]
    made[:] = ReusingSequence(values[::-1])
    assert [v.x for v in made] == xs[::-1]
    made[::2] = ReusingSequence(values[:2])
    assert [v.x for v in made] == [xs[0], xs[1], xs[1]]
    if name.startswith("_ArrayWrapper_"):
        return
    made.clear()
    made.extend(reusing(values))
    made += reusing(values[::-1])
    made.extend(ReusingSequence(values))
    assert [v.x for v in made] == xs + xs[::-1] + xs


def test_copies_made_as_items_are_taken_leave_no_handle_behind():
    made = value_collection("_IListWrapper_6FDAD6C7", VALUE_COLLECTIONS[2][1])
    start = ledger_probe.ledger()["live"]
    with pytest.raises(TypeError):
        made.extend(x for x in [V.Vector4(), 5])
    made.extend(reusing([V.Vector4(float(i), 0.0, 0.0, 0.0) for i in range(5)]))
    assert ledger_probe.ledger()["live"] == start and len(made) == 8


@pytest.mark.parametrize("name, values, element", VALUE_COLLECTIONS, ids=[v[0] for v in VALUE_COLLECTIONS])
def test_value_type_collections_refuse_a_value_made_without_one(name, values, element):
    made = value_collection(name, values)
    blank = type(values[0]).__new__(type(values[0]))
    ways = [lambda: made.__setitem__(1, blank), lambda: made.__setitem__(slice(0, 1), [blank])]
    if not name.startswith("_ArrayWrapper_"):
        ways += [lambda: made.append(blank), lambda: made.insert(0, blank), lambda: made.extend([blank]),
                 lambda: made.__iadd__([blank])]
    for way in ways:
        with pytest.raises(RuntimeError) as error:
            way()
        assert str(error.value).startswith("Proxy error(System.NullReferenceException)")
        assert made[:] == values


# ---- Ctrl-C during a bulk change: it ends the change, and the list is as it was ----

@pytest.fixture
def interrupts_raise():
    """SIGINT raises KeyboardInterrupt, even in a child started with it ignored."""
    saved = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, saved)


# The lists of the kind: values (a mesh's control points, a vertex element's data) and
# strings, each with three items and three more to put in.
BULK_LISTS = [
    ("_IListWrapper_6FDAD6C7", [V.Vector4(float(i), 0.0, 0.0, 1.0) for i in range(6)]),
    ("_IListWrapper_F99DC78D", [V.FVector4(float(i), 0.0, 0.0, 1.0) for i in range(6)]),
    ("_ListWrapper_B3A70401", ["a", "b", "c", "x", "y", "z"]),
]
# Each change as a callable of native code and its arguments, so that no Python code runs
# between the signal and the change (it would run the handler first).
BULK_CHANGES = {
    "extend list": lambda l, items: (l.extend, items),
    "extend deque": lambda l, items: (l.extend, collections.deque(items)),
    "iadd tuple": lambda l, items: (operator.iadd, l, tuple(items)),
    "set slice": lambda l, items: (l.__setitem__, slice(0, 3), items),
    "set extended slice": lambda l, items: (l.__setitem__, slice(None, None, -1), collections.deque(items)),
}


@pytest.mark.parametrize("change", list(BULK_CHANGES.values()), ids=list(BULK_CHANGES))
@pytest.mark.parametrize("name, values", BULK_LISTS, ids=[b[0] for b in BULK_LISTS])
def test_an_interrupt_pending_as_a_bulk_change_reads_its_items_ends_it(interrupts_raise, name, values, change):
    made = probe.new(getattr(G, name))
    made.extend(values[:3])
    with pytest.raises(KeyboardInterrupt):
        signal_probe.interrupted(*change(made, values[3:]))
    assert made[:] == values[:3]
    call, *args = change(made, values[3:])
    call(*args)  # nothing waits behind
    assert made[:] in (values, values[3:], values[:2:-1])


@pytest.mark.parametrize("name, values", BULK_LISTS, ids=[b[0] for b in BULK_LISTS])
def test_an_interrupt_while_items_are_appended_one_by_one_takes_them_out_again(interrupts_raise, name, values):
    made = probe.new(getattr(G, name))
    made.extend(values[:3])
    probe.set_faults(made, 0, 0)  # a list that leaves the items to be appended one by one
    many = values[3:] * 5000
    gn_probe.signal_after_adds(made, 6000)
    with call_log() as calls, pytest.raises(KeyboardInterrupt):
        made.extend(many)
    # Ended within a few thousand items, and those appended are gone.
    assert 6000 <= [m for m, _ in calls].count("Add") < 6000 + 5000
    assert made[:] == values[:3]
    made.extend(values[3:])
    assert made[:] == values


@pytest.mark.parametrize("source", [list, iter], ids=["list", "iterator"])
@pytest.mark.parametrize("name, values", BULK_LISTS, ids=[b[0] for b in BULK_LISTS])
def test_an_interrupted_extend_takes_out_its_own_items_not_what_the_handler_appended(name, values, source):
    made = probe.new(getattr(G, name))
    made.extend(values[:3])
    probe.set_faults(made, 0, 0)  # a list that leaves the items to be appended one by one

    def handler(signum, frame):
        made.append(values[5])
        raise KeyboardInterrupt

    saved = signal.signal(signal.SIGINT, handler)
    try:
        gn_probe.signal_after_adds(made, 6000)
        with pytest.raises(KeyboardInterrupt):
            made.extend(source(values[3:4] * 20000))
    finally:
        signal.signal(signal.SIGINT, saved)
    assert made[:] == values[:3] + [values[5]]


# Changes that Python code makes to a list while an extend of it is under way, each given the list
# and a value to put in; a Python list of the same items, the fill's own as markers, shows what
# is left once the fill's items are taken out.
MEANWHILE = {
    "append": lambda l, v: l.append(v),
    "insert at 0": lambda l, v: l.insert(0, v),
    "insert inside the run": lambda l, v: l.insert(-1, v),
    "del first": lambda l, v: l.__delitem__(0),
    "del first, append": lambda l, v: (l.__delitem__(0), l.append(v)),
    "del a slice over both": lambda l, v: l.__delitem__(slice(2, 4)),
    "pop the last": lambda l, v: l.pop(),
    "remove the first": lambda l, v: l.remove(l[0]),
    "set the last": lambda l, v: l.__setitem__(-1, v),
    "set a slice over both": lambda l, v: l.__setitem__(slice(1, 4), [v, v, v]),
    "reverse": lambda l, v: l.reverse(),
    "clear, append": lambda l, v: (l.clear(), l.append(v)),
}


class FillItem:
    """An item of the fill in the Python model: equal to nothing else."""


def left_by(change, originals, value, before=1, after=0):
    model = originals + [FillItem() for _ in range(before)]
    change(model, value)
    model += [FillItem() for _ in range(after)]
    return [item for item in model if not isinstance(item, FillItem)]


# Every kind of list, by five values: three items it holds, what a change puts in, what the fill
# appends.
FILLED_LISTS = [
    ("_IListWrapper_6FDAD6C7", [V.Vector4(float(i), 0.0, 0.0, 1.0) for i in (0, 1, 2, -1, 100)]),
    ("_IListWrapper_F99DC78D", [V.FVector4(float(i), 0.0, 0.0, 1.0) for i in (0, 1, 2, -1, 100)]),
    ("_IListWrapper_1C150A13", [0, 1, 2, -1, 100]),
    ("_IListWrapper_23DE84C0", [0.5, 1.5, 2.5, -1.0, 100.5]),
    ("_ListWrapper_B3A70401", ["a", "b", "c", "x", "fill"]),
    ("_ListWrapper_BA8236A1", [node("a"), node("b"), node("c"), node("x"), node("fill")]),
    ("_IListWrapper_BA8236A1", [node("a"), node("b"), node("c"), node("x"), node("fill")]),
    ("_IListWrapper_E2EB6BB6", [int32_array([i]) for i in (0, 1, 2, -1, 100)]),
]


@pytest.mark.parametrize("change", list(MEANWHILE.values()), ids=list(MEANWHILE))
@pytest.mark.parametrize("name, values", FILLED_LISTS, ids=[f[0] for f in FILLED_LISTS])
def test_a_handler_that_changes_the_list_mid_extend_keeps_its_change_and_the_fill_goes(name, values, change):
    made = probe.new(getattr(G, name))
    made.extend(values[:3])
    probe.set_faults(made, 0, 0)  # a list that leaves the items to be appended one by one
    signals = []

    def handler(signum, frame):
        # The first changes the list and lets the fill go on; the second ends it.
        signals.append(signum)
        if len(signals) > 1:
            raise KeyboardInterrupt
        change(made, values[3])
        gn_probe.signal_after_adds(made, 6000)

    saved = signal.signal(signal.SIGINT, handler)
    try:
        gn_probe.signal_after_adds(made, 6000)
        with pytest.raises(KeyboardInterrupt):
            made.extend(iter([values[4]] * 20000))
    finally:
        signal.signal(signal.SIGINT, saved)
    assert len(signals) == 2
    assert norm(made[:]) == norm(left_by(change, values[:3], values[3], before=1, after=1))


# The value lists take each item in as the source makes it: the source itself changes the list.
VALUE_FILLS = [("_IListWrapper_6FDAD6C7", V.Vector4), ("_IListWrapper_F99DC78D", V.FVector4)]


@pytest.mark.parametrize("change", list(MEANWHILE.values()), ids=list(MEANWHILE))
@pytest.mark.parametrize("name, vector", VALUE_FILLS, ids=[f[0] for f in VALUE_FILLS])
def test_a_source_that_changes_the_list_then_fails_leaves_its_change_and_none_of_its_items(name, vector, change):
    made = probe.new(getattr(G, name))
    originals = [vector(float(i), 0.0, 0.0, 1.0) for i in range(3)]
    made.extend(originals)
    put_in = vector(-1.0, 0.0, 0.0, 1.0)

    def source():
        for i in range(4):
            if i == 2:
                change(made, put_in)
            yield vector(100.0 + i, 0.0, 0.0, 1.0)
        raise ValueError("source failed")

    with pytest.raises(ValueError, match="source failed"):
        made.extend(source())
    assert made[:] == left_by(change, originals, put_in, before=2, after=2)


@pytest.mark.parametrize("reading", [lambda l, s: l.extend(s), lambda l, s: l.__setitem__(slice(None), s)],
                         ids=["extend", "set slice"])
def test_an_interrupt_while_a_long_sequence_is_read_ends_it_within_a_few_thousand_items(interrupts_raise, reading):
    made = probe.new(G._IListWrapper_1C150A13)
    length = 10**6
    made.extend(range(length))
    source = signal_probe.TrippingRange(length, 100)
    with pytest.raises(KeyboardInterrupt):
        reading(made, source)
    assert source.reads < length // 100
    assert len(made) == length and made[101] == 101


# ---- Dropping an item runs Python code: the list's change is complete before it runs ----

@pytest.mark.parametrize("operation, left", [
    (lambda l: l.clear(), []),
    (lambda l: l.__delitem__(1), [1, 3]),
    (lambda l: l.__delitem__(slice(0, 2)), [3]),
    (lambda l: l.__setitem__(1, 5), [1, 5, 3]),
], ids=["clear", "del index", "del slice", "set item"])
def test_a_finalizer_run_by_a_removal_from_a_list_of_objects_finds_the_list_changed(operation, left):
    wrapper = probe.new(G._ListWrapper_AB001DF4)
    wrapper.extend([1, 2, 3])
    check_a_dropped_item_finds_the_list_changed(wrapper, 1, operation, left)
