"""_IListWrapper and _IColWrapper over stand-in managed lists, against Python's own list.
A case file, run in a fresh interpreter (see isolated.py)."""
import sys

import pytest

from protocol_cases_support import call_log, probe, throwing
from protocol_cases_support import ledger_back_at_its_start  # noqa: F401 (autouse fixture)
from protocol_helpers import ReversedView, check_a_dropped_item_finds_the_list_changed

BASE = [10, 20, 30]


def outcome(operation, target):
    """What the operation returns (lists of the wrapper compared by content) or raises."""
    try:
        result = operation(target)
    except Exception as error:  # noqa: BLE001 - the exception is the outcome
        return ("raises", type(error))
    if result is target:
        return ("self",)
    return ("returns", type(result), repr(result))


def same_as_python_list(operation, base=BASE):
    expected_list = list(base)
    wrapper = probe.new_list(base)
    expected = outcome(operation, expected_list)
    got = outcome(operation, wrapper)
    assert got == expected
    assert wrapper[:] == expected_list  # the managed list changed as a Python list would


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


READS = {
    "index 0": lambda l: l[0],
    "index -1": lambda l: l[-1],
    "index -3": lambda l: l[-3],
    "index 3": lambda l: l[3],
    "index -4": lambda l: l[-4],
    "index 2**70": lambda l: l[2 ** 70],
    "slice 1:": lambda l: l[1:],
    "slice :-1": lambda l: l[:-1],
    "slice ::-1": lambda l: l[::-1],
    "slice ::2": lambda l: l[::2],
    "slice 1::2": lambda l: l[1::2],
    "slice ::-2": lambda l: l[::-2],
    "slice 5:9": lambda l: l[5:9],
    "slice 10:0:-2": lambda l: l[10:0:-2],
    "slice -100:100": lambda l: l[-100:100],
    "slice by bool": lambda l: l[True],
    "len": len,
    "in": lambda l: 20 in l,
    "not in": lambda l: 21 in l,
    "in str": lambda l: "20" in l,
    "count": lambda l: l.count(20),
    "count absent": lambda l: l.count(99),
    "index": lambda l: l.index(30),
    "index start": lambda l: l.index(30, 1),
    "index negative start": lambda l: l.index(20, -2),
    "index start stop": lambda l: l.index(20, 0, 2),
    "index past stop": lambda l: l.index(30, 0, 2),
    "index absent": lambda l: l.index(99),
    "concat list": lambda l: l + [1, 2],
    "concat own": lambda l: l + l,
    "repeat 2": lambda l: l * 2,
    "repeat 0": lambda l: l * 0,
    "repeat -3": lambda l: l * -3,
    "reflected repeat": lambda l: 2 * l,
    "copy": lambda l: l.copy(),
    "iterate": lambda l: list(iter(l)),
    "reversed": lambda l: list(reversed(l)),
    "key str": lambda l: l["a"],
}

CHANGES = {
    "append": lambda l: l.append(40),
    "append None": lambda l: l.append(None),
    "insert 0": lambda l: l.insert(0, 5),
    "insert -1": lambda l: l.insert(-1, 5),
    "insert past end": lambda l: l.insert(100, 5),
    "insert before start": lambda l: l.insert(-100, 5),
    "pop": lambda l: l.pop(),
    "pop 0": lambda l: l.pop(0),
    "pop -1": lambda l: l.pop(-1),
    "pop 1": lambda l: l.pop(1),
    "pop -3": lambda l: l.pop(-3),
    "pop 3": lambda l: l.pop(3),
    "pop -4": lambda l: l.pop(-4),
    "remove": lambda l: l.remove(20),
    "remove absent": lambda l: l.remove(99),
    "reverse": lambda l: l.reverse(),
    "clear": lambda l: l.clear(),
    "extend list": lambda l: l.extend([1, 2]),
    "extend tuple": lambda l: l.extend((1, 2)),
    "extend empty": lambda l: l.extend([]),
    "extend range": lambda l: l.extend(range(3)),
    "extend str": lambda l: l.extend("ab"),
    "extend generator": lambda l: l.extend(x * 2 for x in range(3)),
    "extend dict": lambda l: l.extend({7: 1, 8: 2}),
    "iadd list": lambda l: _iadd(l, [1, 2]),
    "iadd iterator": lambda l: _iadd(l, iter((1, 2))),
    "imul 2": lambda l: _imul(l, 2),
    "imul 0": lambda l: _imul(l, 0),
    "imul -1": lambda l: _imul(l, -1),
    "set 0": lambda l: _setitem(l, 0, 5),
    "set -1": lambda l: _setitem(l, -1, "x"),
    "set 3": lambda l: _setitem(l, 3, 5),
    "set -4": lambda l: _setitem(l, -4, 5),
    "del 0": lambda l: _delitem(l, 0),
    "del -1": lambda l: _delitem(l, -1),
    "del 3": lambda l: _delitem(l, 3),
    "del ::2": lambda l: _delitem(l, slice(None, None, 2)),
    "del ::-1": lambda l: _delitem(l, slice(None, None, -1)),
    "del 1:": lambda l: _delitem(l, slice(1, None)),
    "del 5:": lambda l: _delitem(l, slice(5, None)),
    "del ::-2": lambda l: _delitem(l, slice(None, None, -2)),
    "del 1:2": lambda l: _delitem(l, slice(1, 2)),
    "set ::2": lambda l: _setitem(l, slice(None, None, 2), [1, 2]),
    "set ::-1": lambda l: _setitem(l, slice(None, None, -1), (7, 8, 9)),
    "set 0:2 tuple": lambda l: _setitem(l, slice(0, 2), (1, 2)),
    "set 1:3 str": lambda l: _setitem(l, slice(1, 3), "ab"),
    "set ::2 range": lambda l: _setitem(l, slice(None, None, 2), range(2)),
    "set ::2 wrong size": lambda l: _setitem(l, slice(None, None, 2), [1, 2, 3]),
    "set key str": lambda l: _setitem(l, "a", 1),
}


@pytest.mark.parametrize("operation", list(READS.values()), ids=list(READS))
def test_reads_match_a_python_list(operation):
    same_as_python_list(operation)


@pytest.mark.parametrize("operation", list(CHANGES.values()), ids=list(CHANGES))
def test_changes_match_a_python_list(operation):
    same_as_python_list(operation)


@pytest.mark.parametrize("base, kwargs", [
    ([3, 1, 2, 1], {}), ([3, 1, 2, 1], {"reverse": True}), (["b", "a", "c"], {}), ([], {}),
    # Stability in both directions: 1 and 1.0 are equal but keep their order and their type.
    ([1, 0, 1.0, 2], {}), ([1, 0, 1.0, 2], {"reverse": True}), ([1.5, -2, True], {}),
], ids=repr)
def test_sort_matches_a_python_list(base, kwargs):
    same_as_python_list(lambda l: l.sort(**kwargs), base)
    same_as_python_list(lambda l: [repr(x) for x in l.sort(**kwargs) or l], base)


@pytest.mark.parametrize("other", [(1, 2), "ab", range(2), iter([1, 2]), {1: 0, 2: 0}], ids=repr)
def test_concatenation_takes_any_iterable(other):
    # A Python list refuses all but lists here; the wrapper takes any iterable.
    expected = BASE + list(other)
    other = iter(expected[3:]) if type(other).__name__.endswith("iterator") else other
    assert probe.new_list(BASE) + other == expected


def test_empty_list_pop_and_repeat():
    same_as_python_list(lambda l: l.pop(), [])
    same_as_python_list(lambda l: l * 5, [])
    same_as_python_list(lambda l: l[::-1], [])


def raises(exc_type, text, operation, target):
    with pytest.raises(exc_type) as info:
        operation(target)
    assert str(info.value) == text


# Where the wrapper differs from a Python list on purpose; the managed list stays as it was.
DIFFERENCES = [
    ("slice grows", lambda l: _setitem(l, slice(0, 2), [1, 2, 3]), ValueError,
     "attempt to assign sequence of size 3 to extended slice of size 2"),
    ("empty slice insert", lambda l: _setitem(l, slice(0, 0), [1]), ValueError,
     "attempt to assign sequence of size 1 to extended slice of size 0"),
    ("slice shrinks via sequence", lambda l: _setitem(l, slice(None), range(2)), ValueError,
     "attempt to assign sequence of size 2 to extended slice of size 3"),
    ("slice from non-sequence", lambda l: _setitem(l, slice(None), {1, 2, 3}), TypeError,
     "a slice assignment keeps the managed list's length: it takes a sequence of as many items, not 'set'"),
    ("slice from int", lambda l: _setitem(l, slice(None), 5), TypeError, "can only assign an iterable"),
    ("extended slice from int", lambda l: _setitem(l, slice(None, None, -1), 5), TypeError,
     "must assign iterable to extended slice"),
    ("sort key", lambda l: l.sort(key=abs), ValueError, "custom sorting key is not supported"),
    ("sort key positional", lambda l: l.sort(str), ValueError, "custom sorting key is not supported"),
    ("index absent", lambda l: l.index(99), ValueError, "value is not in list"),
    ("concat int", lambda l: l + 5, ValueError, "argument must be iterable or sequence"),
    ("extend int", lambda l: l.extend(5), ValueError, "argument must be iterable or sequence"),
    ("iadd int", lambda l: _iadd(l, 5), ValueError, "argument must be iterable or sequence"),
    ("pop str", lambda l: l.pop("1"), TypeError, "argument should be integer or None, not 'str'"),
    ("pop float", lambda l: l.pop(1.0), TypeError, "argument should be integer or None, not 'float'"),
    ("pop two", lambda l: l.pop(1, 2), TypeError, "pop() takes at most 1 argument (2 given)"),
    ("pop 2**40", lambda l: l.pop(2 ** 40), OverflowError, "the index (1099511627776) is out of the INT32 range"),
    ("pop -2**40", lambda l: l.pop(-2 ** 40), OverflowError, "the index (-1099511627776) is out of the INT32 range"),
    ("insert 2**40", lambda l: l.insert(2 ** 40, 1), OverflowError,
     "the index (1099511627776) is out of the INT32 range"),
    ("index start 2**40", lambda l: l.index(20, 2 ** 40, -2 ** 40), OverflowError,
     "the index (1099511627776) is out of the INT32 range"),
    ("index stop 2**40", lambda l: l.index(20, 0, 2 ** 40), OverflowError,
     "the index (1099511627776) is out of the INT32 range"),
    ("item 2**40", lambda l: l[2 ** 40], OverflowError, "the index (1099511627776) is out of the INT32 range"),
    ("imul 2**40", lambda l: _imul(l, 2 ** 40), OverflowError,
     "the value of 'count' (1099511627776) is out of the INT32 range"),
    # In range for the count, but the result is past what a managed list holds: refused before
    # anything is allocated (the sanitizer pass would abort on the request).
    ("imul 2**31-1", lambda l: _imul(l, 2 ** 31 - 1), RuntimeError,
     "Proxy error(System.OutOfMemoryException): Array dimensions exceeded supported range."),
    ("unsupported value", lambda l: l.append({}), TypeError, "unknown variant type"),
    # Every item is converted before the first is appended.
    ("extend unsupported value", lambda l: l.extend([1, {}]), TypeError, "unknown variant type"),
    ("set unsupported value", lambda l: _setitem(l, 0, {}), TypeError, "unknown variant type"),
]


@pytest.mark.parametrize("operation, exc_type, text", [d[1:] for d in DIFFERENCES], ids=[d[0] for d in DIFFERENCES])
def test_where_the_wrapper_differs_from_a_python_list(operation, exc_type, text):
    wrapper = probe.new_list(BASE)
    raises(exc_type, text, operation, wrapper)
    assert wrapper[:] == BASE


def test_an_empty_list_repeated_stays_empty_in_one_call():
    wrapper = probe.new_list([])
    with call_log() as calls:
        wrapper *= 2 ** 31 - 1
    assert [(m, s.split()[-1]) for m, s in calls if m != "FreeInstance"] == [("SqInplaceRepeat", "count=2147483647")]
    assert wrapper[:] == []


def test_pop_none_removes_the_last_item_not_the_first():
    wrapper = probe.new_list(BASE)
    assert wrapper.pop(None) == 30
    assert wrapper[:] == [10, 20]


def test_slice_assignment_is_fine_at_the_same_length_with_any_step():
    wrapper = probe.new_list([1, 2, 3, 4, 5])
    wrapper[1:4] = ("a", "b", "c")
    wrapper[::-2] = [9, 8, 7]
    assert wrapper[:] == [7, "a", 8, "c", 9]


def test_slice_assignment_from_this_very_list_reads_before_it_writes():
    wrapper = probe.new_list([1, 2, 3, 4])
    wrapper[::-1] = wrapper  # handed to the managed side in one call
    assert wrapper[:] == [4, 3, 2, 1]
    view = probe.new_list([1, 2, 3, 4])
    view[:] = ReversedView(view)  # item by item; read while written it would give [4, 3, 3, 4]
    assert view[:] == [4, 3, 2, 1]


def test_a_collection_is_no_source_for_slice_assignment():
    wrapper = probe.new_list([1, 2])
    with pytest.raises(TypeError, match="^a slice assignment keeps the managed list's length: it takes a sequence "
                                        r"of as many items, not 'velmor\.polyra\._loomix\._interop\._IColWrapper'$"):
        wrapper[:] = probe.rewrap(wrapper, probe.IColWrapper)


def test_extend_and_slice_assignment_from_managed_lists_are_one_call():
    wrapper = probe.new_list([1, 2, 3])
    other = probe.new_list(["a", "b", "c"])
    with call_log() as calls:
        wrapper.extend(other)
        wrapper[::2] = probe.new_list([7, 8, 9])
        wrapper.extend(wrapper)
    members = [member for member, _ in calls if member not in ("NewList", "SqLength", "FreeInstance")]
    assert members == ["SqInplaceConcat", "MpSetItems", "SqInplaceConcat"]
    assert wrapper[:] == [7, 2, 8, "a", 9, "c"] * 2


def test_results_are_plain_lists_apart_from_the_managed_list():
    wrapper = probe.new_list(BASE)
    for result in (wrapper[:], wrapper * 1, wrapper + [], wrapper.copy()):
        assert type(result) is list
        result.append(1)
    assert wrapper[:] == BASE


def test_length_property_and_managed_errors():
    wrapper = probe.new_list(BASE)
    assert wrapper.length == 3
    with pytest.raises(AttributeError):
        wrapper.length = 1
    mixed = probe.new_list([2, "a", 1])
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): Failed to compare"):
        mixed.sort()
    assert mixed[:] == [2, "a", 1]
    with throwing("SqGetItem"):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): SqGetItem was made"):
            wrapper[0]
    with throwing("SqLength"):
        with pytest.raises(RuntimeError, match="SqLength was made to throw"):
            len(wrapper)
        with pytest.raises(RuntimeError, match="SqLength was made to throw"):
            wrapper + [1]


def test_argument_reference_counts_are_unchanged():
    wrapper = probe.new_list(BASE)
    values = ["some text", 12345678901, 2.5]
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


# ---- The managed call sequences behind the edge cases ----

def members_of(calls, *members):
    return [(m, s.split(" ", 1)[1] if " " in s else "") for m, s in calls if m in members]


def test_tuple_slice_assignment_stores_each_item_without_checks():
    wrapper = probe.new_list(BASE)
    with call_log() as calls:
        wrapper[0:2] = (1, 2)
    assert members_of(calls, "SqSetItemNoCheck", "MpSetItems", "SqSetItem") == [
        ("SqSetItemNoCheck", "index=0 kind=5"), ("SqSetItemNoCheck", "index=1 kind=5")]
    assert wrapper[:] == [1, 2, 30]


@pytest.mark.parametrize("step", [1 << 333, 1 << 32, -(1 << 333)])
def test_one_item_slices_with_huge_steps_hand_a_32_bit_step(step):
    wrapper, want = probe.new_list(range(10)), list(range(10))
    with call_log() as calls:
        del wrapper[9::step]
    del want[9::step]
    assert members_of(calls, "MpRemoveItems") == [("MpRemoveItems", "start=9 count=1 step=-1")]
    with call_log() as calls:
        wrapper[8::step] = probe.new_list([99])
    want[8::step] = [99]
    assert members_of(calls, "MpSetItems") == [("MpSetItems", "start=8 count=1 step=%d" % (1 if step > 0 else -1))]
    assert wrapper[:] == want


def test_stepped_slice_deletion_is_one_call_from_the_top():
    wrapper = probe.new_list(BASE)
    with call_log() as calls:
        del wrapper[::2]
    assert members_of(calls, "MpRemoveItems", "RemoveAt") == [("MpRemoveItems", "start=2 count=2 step=-2")]
    assert wrapper[:] == [20]


@pytest.mark.parametrize("count", [0, -3])
def test_repeat_below_one_reads_no_item(count):
    wrapper = probe.new_list(BASE)
    with call_log() as calls:
        assert wrapper * count == []
    # (A collection inside the block may free the garbage of earlier cases.)
    assert [m for m, _ in calls if m != "FreeInstance"] == ["SqLength"]


def test_insert_passes_negative_indexes_and_sort_passes_reverse():
    wrapper = probe.new_list(BASE)
    with call_log() as calls:
        wrapper.insert(-1, 5)
        wrapper.sort(reverse=True)
        wrapper.pop(-1)
        wrapper.pop(None)
    assert members_of(calls, "Insert", "Sort", "Pop") == [
        ("Insert", "index=-1 kind=5"), ("Sort", "reverse=1"), ("Pop", "argc=1 index=-1"), ("Pop", "argc=0 index=0")]


# ---- Python sources that change while their items are handed over ----

class Emptying(str):
    """A text whose type test (the value converter's isinstance reads `__class__`) empties the
    list it is in; `fired` tells that the test did run it."""
    fired = 0

    def __new__(cls, text, holder):
        self = super().__new__(cls, text)
        self.holder = holder
        return self

    @property
    def __class__(self):
        if self.holder:
            Emptying.fired += 1
            self.holder.clear()
        return str


def emptying_source():
    source = [1]
    source += [Emptying("x", source), 2, 3]
    return source


@pytest.mark.parametrize("hand_over", [
    lambda l, source: l.extend(source),
    lambda l, source: _iadd(l, source),
    lambda l, source: _setitem(l, slice(None), source),
    lambda l, source: _setitem(l, slice(None, None, -1), source),
], ids=["extend", "iadd", "slice", "reversed slice"])
def test_a_source_list_emptied_while_its_items_are_converted(hand_over):
    # The items are those of the list when the operation began, as for a Python list's extend.
    source = emptying_source()
    expected = list(source)
    wrapper = probe.new_list([10, 20, 30, 40])
    fired = Emptying.fired
    hand_over(wrapper, source)
    assert Emptying.fired > fired and source == []
    python = [10, 20, 30, 40]
    hand_over(python, expected)
    assert wrapper[:] == python


def test_a_collection_plus_a_list_that_its_own_python_enumerator_empties():
    other = [1, 2, 3]

    def enumerator():
        other.clear()
        yield 10
        yield 20

    col = probe.rewrap(probe.new_py_enum_list([10, 20], enumerator()), probe.IColWrapper)
    assert col + other == [10, 20, 1, 2, 3]
    assert other == []


def test_managed_objects_are_refused_as_items_of_either_kind():
    wrapper = probe.new_list(BASE)
    for kind in (0, 1):  # a reference and a value-type handle
        obj = probe.new_object(None, kind)
        for operation in (wrapper.append, wrapper.count, lambda v: _setitem(wrapper, 0, v)):
            with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NotSupportedException\): managed objects"):
                operation(obj)
    assert wrapper[:] == BASE


# An index from the start goes straight to the item entries; a negative one asks the length.
POSITIONS = [0, 2, 3, 2 ** 31 - 1, -1, -3, -4, -2 ** 31, True, 2 ** 31, 2 ** 70, -2 ** 70, -2 ** 31 - 1, -2 ** 63]


@pytest.mark.parametrize("index", POSITIONS, ids=repr)
def test_item_access_by_position_as_a_python_list(index):
    def texts(target):
        outcomes = []
        for operation in (lambda l: l[index], lambda l: _setitem(l, index, 5), lambda l: _delitem(l, index)):
            try:
                outcomes.append(("returns", operation(target)))
            except Exception as error:  # noqa: BLE001 - the exception is the outcome
                outcomes.append((type(error), str(error)))
        return outcomes

    wrapper = probe.new_list(BASE)
    with call_log() as calls:
        got = texts(wrapper)
    # One text for every position past either end, where a Python list names the assignment.
    expected = [(kind, "list index out of range" if kind is IndexError and "out of range" in text else text)
                for kind, text in texts(list(BASE))]
    if 2 ** 31 <= index < 2 ** 63 or -2 ** 63 <= index < -2 ** 31:
        # Beyond 32 bits, either way, the wrapper's own overflow text naming the index given stands
        # in for a Python list's IndexError; so no length is asked for such an index.
        expected = [(OverflowError, "the index (%d) is out of the INT32 range" % index)] * 3
    assert got == expected
    asked_length = [m for m, _ in calls].count("SqLength")
    assert asked_length == (3 if -2 ** 31 <= index < 0 else 0)


# ---- _IColWrapper ----

def test_collection_behaviour():
    col = probe.new_collection([10, 20, 20])
    assert len(col) == 3 and col.length == 3
    assert 20 in col and 99 not in col and col.contains(10) and not col.contains("10")
    assert col.count(20) == 2 and col.count(99) == 0
    assert col + [1] == [10, 20, 20, 1] and col + (1,) == [10, 20, 20, 1] and col + iter([1]) == [10, 20, 20, 1]
    assert col * 2 == [10, 20, 20] * 2 and col * 0 == [] and col.copy() == [10, 20, 20]
    assert list(col) == [10, 20, 20]
    with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
        col + 5
    with pytest.raises(TypeError):
        col[0]  # no item access on a collection


@pytest.mark.parametrize("bias", [1, -1])
def test_collection_whose_count_disagrees_with_its_enumeration(bias):
    col = probe.new_collection([10, 20, 30][: 3 - bias], bias)  # count 3, enumeration 2 (or 3 vs 2)
    for operation in (lambda c: c + [1], lambda c: c * 2, lambda c: c.copy()):
        with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
            operation(col)


# ---- Dropping an item runs Python code: the list's change is complete before it runs ----

@pytest.mark.parametrize("operation, left", [
    (lambda l: l.__delitem__(2), [10, 20, 40]),
    (lambda l: l.__delitem__(slice(1, 3)), [10, 40]),
    (lambda l: l.clear(), []),
    (lambda l: l.__setitem__(2, 0), [10, 20, 0, 40]),
], ids=["del index", "del slice", "clear", "set item"])
def test_a_finalizer_run_by_a_removal_finds_the_list_changed(operation, left):
    check_a_dropped_item_finds_the_list_changed(probe.new_list([10, 20, 30, 40]), 2, operation, left)
