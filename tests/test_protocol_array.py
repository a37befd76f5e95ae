"""`_ArrayWrapper` and `_ArrListWrapper` over stand-in managed arrays and array lists: table
tests against Python's own list where the wrappers behave as a list, the places where they
differ, the entry sequences of the edge cases, the converters and the cast built-ins. The cases
run in one child interpreter (isolated.case_outcomes); each case_* is one test here."""
import sys

import pytest

import isolated
import protocol_b_cases as harness
from protocol_b_cases import call_log, members, raises
from protocol_helpers import ReversedView

ITEMS = [5, 3, 8, 3, 1]


def probe():
    import velmor_protocol_probe_b
    return velmor_protocol_probe_b


def outcome(func, target):
    """What an operation gives: ("ok", value) or the exception type's name; the target itself
    as a result is reported as "self"."""
    try:
        value = func(target)
    except Exception as error:
        return type(error).__name__
    if value is target:
        return ("ok", "self")
    return ("ok", value)


def compare(make_managed, cases):
    """Runs each (label, op) on a fresh managed sequence and on a Python list of ITEMS;
    results, result types and final contents must agree."""
    mismatches = []
    for label, op in cases:
        managed, plain = make_managed(list(ITEMS)), list(ITEMS)
        got, want = outcome(op, managed), outcome(op, plain)
        if got != want or type(got[1] if isinstance(got, tuple) else None) is not \
                type(want[1] if isinstance(want, tuple) else None) or list(managed) != plain:
            mismatches.append("%s: managed %r -> %r, list %r -> %r" % (label, got, list(managed), want, plain))
    assert not mismatches, "\n".join(mismatches)


def assign(target, key, value):
    target[key] = value


def delete(target, key):
    del target[key]


# Operations that keep the length: the array and the array list both behave as a list.
SAME_LENGTH = [("index %d" % i, (lambda i: lambda s: s[i])(i)) for i in range(-6, 6)] + [
    ("slice %r" % (sl,), (lambda sl: lambda s: s[sl])(sl))
    for sl in [slice(1, None), slice(None, None, -1), slice(None, None, 2), slice(1, 4, 2), slice(5, 9),
               slice(-2, None), slice(None, -2), slice(4, 0, -2), slice(-100, 100), slice(3, 1), slice(None, None, -3)]
] + [
    ("len", len),
    ("iterate", list),
    ("concat list", lambda s: s + [9, 9]),
    ("concat str", lambda s: s + ["x"]),
    ("repeat 0", lambda s: s * 0),
    ("repeat -1", lambda s: s * -1),
    ("repeat 2", lambda s: s * 2),
    ("copy", lambda s: s.copy()),
    ("in", lambda s: 3 in s),
    ("not in", lambda s: 7 in s),
    ("count", lambda s: s.count(3)),
    ("count absent", lambda s: s.count(7)),
    ("index", lambda s: s.index(3)),
    ("index from", lambda s: s.index(3, 2)),
    ("index window", lambda s: s.index(3, -3, -1)),
    ("index absent", lambda s: s.index(7)),
    ("index outside window", lambda s: s.index(8, 3)),
    ("sort", lambda s: s.sort()),
    ("sort reverse", lambda s: s.sort(reverse=True)),
    ("reverse", lambda s: s.reverse()),
    ("store -1", lambda s: assign(s, -1, 9)),
    ("store 0", lambda s: assign(s, 0, "text")),
    ("store 5", lambda s: assign(s, 5, 9)),
    ("store -6", lambda s: assign(s, -6, 9)),
    ("slice store", lambda s: assign(s, slice(0, 2), [7, 8])),
    ("step store", lambda s: assign(s, slice(None, None, 2), (1, 2, 3))),
    ("reversed store", lambda s: assign(s, slice(None, None, -1), [10, 20, 30, 40, 50])),
    ("empty store", lambda s: assign(s, slice(2, 2), [])),
    ("bad key", lambda s: s["a"]),
]

# Operations that change the length: the array list behaves as a list.
LENGTH_CHANGING = [
    ("append", lambda s: s.append(4)),
    ("insert 0", lambda s: s.insert(0, 4)),
    ("insert -1", lambda s: s.insert(-1, 4)),
    ("insert past end", lambda s: s.insert(100, 4)),
    ("insert before start", lambda s: s.insert(-100, 4)),
    ("pop", lambda s: s.pop()),
    ("pop 0", lambda s: s.pop(0)),
    ("pop -2", lambda s: s.pop(-2)),
    ("pop 5", lambda s: s.pop(5)),
    ("pop -6", lambda s: s.pop(-6)),
    ("pop all then one more", lambda s: [s.pop() for _ in range(6)]),
    ("remove", lambda s: s.remove(3)),
    ("remove absent", lambda s: s.remove(7)),
    ("clear", lambda s: s.clear()),
    ("extend list", lambda s: s.extend([1, 2])),
    ("extend tuple", lambda s: s.extend((1, 2))),
    ("extend generator", lambda s: s.extend(i for i in range(3))),
    ("extend range", lambda s: s.extend(range(3))),
    ("extend str", lambda s: s.extend("ab")),
    ("extend empty", lambda s: s.extend([])),
    ("inplace concat", lambda s: s.__iadd__([1])),
    ("inplace repeat 2", lambda s: s.__imul__(2)),
    ("inplace repeat 0", lambda s: s.__imul__(0)),
    ("del 0", lambda s: delete(s, 0)),
    ("del -1", lambda s: delete(s, -1)),
    ("del 5", lambda s: delete(s, 5)),
    ("del run", lambda s: delete(s, slice(1, 4))),
    ("del every second", lambda s: delete(s, slice(None, None, 2))),
    ("del reversed", lambda s: delete(s, slice(None, None, -1))),
    ("del reversed run", lambda s: delete(s, slice(4, 1, -1))),
    ("del reversed step", lambda s: delete(s, slice(4, None, -2))),
    ("del empty", lambda s: delete(s, slice(5, 5))),
    ("del sparse", lambda s: delete(s, slice(1, 100, 3))),
    ("del all", lambda s: delete(s, slice(None))),
]


def case_array_matches_list_for_same_length_operations():
    compare(probe().new_array, SAME_LENGTH)


def case_arraylist_matches_list():
    compare(probe().new_arraylist, SAME_LENGTH + LENGTH_CHANGING)


def case_results_are_new_plain_lists():
    a = probe().new_array([1, 2, 3])
    for result in (a[0:2], a + [4], a * 1, a.copy()):
        assert type(result) is list
        result[0] = 99
    assert list(a) == [1, 2, 3]
    assert a.length == len(a) == 3
    assert a.contains(2) is True and a.contains(9) is False


def case_concat_with_another_managed_sequence():
    p = probe()
    a, other = p.new_array([1, 2]), p.new_arraylist([3, 4])
    assert a + (9,) == [1, 2, 9]  # unlike a list, any sequence concatenates
    assert a + other == [1, 2, 3, 4]
    assert other + a == [3, 4, 1, 2]
    raises(ValueError, lambda: a + 5, match="argument must be iterable or sequence")


def case_array_refuses_removal_without_a_removing_call():
    a = probe().new_array([1, 2, 3])
    for key in (0, slice(0, 1), slice(None), 99):
        with call_log() as calls:
            raises(ValueError, delete, a, key, match="elements removing not supported")
        assert set(members(calls)) <= {"SqLength"}, calls
    assert list(a) == [1, 2, 3]
    assert not hasattr(a, "append") and not hasattr(a, "pop") and not hasattr(a, "extend")


def case_array_slice_assignment_keeps_the_length():
    a = probe().new_array([1, 2, 3])
    with call_log() as calls:
        a[0:2] = [7, 8]
    stores = [summary.split()[1] for member, summary in calls if member == "SqSetItemNoChek"]
    assert stores == ["index=0", "index=1"], calls
    assert list(a) == [7, 8, 3]
    error = raises(ValueError, assign, a, slice(0, 2), [1])
    assert str(error) == "attempt to assign sequence of size 1 to extended slice of size 2"
    raises(ValueError, assign, a, slice(0, 2), [1, 2, 3], match="size 3 to extended slice of size 2")
    raises(TypeError, assign, a, slice(0, 2), 5, match="can only assign an iterable")
    raises(TypeError, assign, a, slice(0, 2), iter([1, 2]),
           match="an array keeps its length: a slice takes a sequence of as many items, not 'list_iterator'")
    assert list(a) == [7, 8, 3]


def case_slice_assignment_from_a_view_of_itself_reads_before_it_writes():
    p = probe()
    for make in (p.new_array, p.new_arraylist):
        target = make([1, 2, 3, 4])
        target[:] = ReversedView(target)  # read while written it would give [4, 3, 3, 4]
        assert list(target) == [4, 3, 2, 1], make


def case_slice_assignment_from_a_managed_source_is_one_call():
    p = probe()
    a, source = p.new_array([1, 2, 3]), p.new_arraylist([7, 8])
    with call_log() as calls:
        a[1:3] = source
    assert "MpSetItems" in members(calls) and "SqSetItemNoChek" not in members(calls), calls
    assert list(a) == [1, 7, 8]


HUGE_STEPS = (1 << 333, 1 << 32, -(1 << 333))  # one-item runs from index 9 of ten items


def case_one_item_slices_with_huge_steps_hand_a_32_bit_step():
    p = probe()
    for step in HUGE_STEPS:
        l, want = p.new_arraylist(range(10)), list(range(10))
        with call_log() as calls:
            del l[9::step]
        del want[9::step]
        assert list(l) == want, step
        removes = [s.split(" ", 1)[1] for m, s in calls if m == "MpRemoveItems"]
        assert removes == ["start=9 count=1 step=-1"], (step, calls)
        for make in (p.new_array, p.new_arraylist):
            target, want = make(range(10)), list(range(10))
            with call_log() as calls:
                target[9::step] = p.new_arraylist([99])
            want[9::step] = [99]
            assert list(target) == want, (make, step)
            sets = [s.split(" ", 1)[1] for m, s in calls if m == "MpSetItems"]
            assert sets == ["start=9 count=1 step=%d" % (1 if step > 0 else -1)], (make, step, calls)


def case_arraylist_slice_delete_entry_sequence():
    expected = [  # key -> (start, count, step) of the one MpRemoveItems call
        (slice(1, 4), "start=1 count=3 step=-1"),
        (slice(None, None, -1), "start=0 count=5 step=-1"),
        (slice(0, None, 2), "start=4 count=3 step=-2"),
        (slice(5, 5), "start=5 count=0 step=-1"),
        (slice(4, 1, -1), "start=2 count=3 step=-1"),
    ]
    for key, summary in expected:
        l = probe().new_arraylist([10, 20, 30, 40, 50])
        with call_log() as calls:
            del l[key]
        removes = [s.split(" ", 1)[1] for m, s in calls if m == "MpRemoveItems"]
        assert removes == [summary], (key, calls)
        want = [10, 20, 30, 40, 50]
        del want[key]
        assert list(l) == want


def case_arraylist_extend_announces_known_sizes():
    p = probe()
    l = p.new_arraylist([1])
    with call_log() as calls:
        l.extend((7, 8, 9))
    assert members(calls) == ["EnsureCapacity", "Add", "Add", "Add"], calls
    assert calls[0][1].endswith("capacity=3")
    assert p.capacity(l) == 4
    with call_log() as calls:
        l.extend(x for x in (1, 2))
    assert "EnsureCapacity" not in members(calls) and members(calls).count("Add") == 2
    with call_log() as calls:
        l.extend(p.new_array([5]))
    assert members(calls) == ["SqInplaceConcat"], calls
    raises(ValueError, l.extend, 5, match="argument must be iterable or sequence")
    assert list(l) == [1, 7, 8, 9, 1, 2, 5]


def case_repetition_below_one_reads_no_item():
    for make in (probe().new_array, probe().new_arraylist):
        s = make([1, 2, 3])
        for count in (0, -1):
            with call_log() as calls:
                assert s * count == []
            assert "SqGetItemNoCheck" not in members(calls), calls
        assert s.copy() == [1, 2, 3]


def case_sort_differences():
    for make in (probe().new_array, probe().new_arraylist):
        s = make([2, 1, 3])
        raises(ValueError, s.sort, key=abs, match="custom sorting key is not supported")
        with call_log() as calls:
            s.sort(reverse=True)
        assert [c for c in calls if c[0] == "Sort"][0][1].endswith("reverse=1"), calls
        assert list(s) == [3, 2, 1]
        s.sort(key=None)
        assert list(s) == [1, 2, 3]
        raises(RuntimeError, make([1, "a"]).sort, match="InvalidOperationException")


def case_negative_indexes_pass_through_insert_and_pop():
    l = probe().new_arraylist([10, 20, 30])
    with call_log() as calls:
        l.insert(-1, 5)
        assert l.pop(-2) == 5
    summaries = [s for m, s in calls if m in ("Insert", "Pop")]
    assert "index=-1" in summaries[0] and "argc=1 index=-2" in summaries[1], calls


def case_pop_none_is_pop_without_an_index():
    l = probe().new_arraylist([10, 20, 30])
    with call_log() as calls:
        assert l.pop(None) == 30
    assert [s for m, s in calls if m == "Pop"][0].endswith("argc=0 index=0"), calls
    assert list(l) == [10, 20]


def case_argument_errors():
    l = probe().new_arraylist([10, 20, 30])
    raises(OverflowError, l.pop, 2 ** 40, match="the index (1099511627776) is out of the INT32 range")
    raises(TypeError, l.pop, "x", match="argument should be integer or None, not 'str'")
    raises(TypeError, l.pop, 1, 2, match="pop() takes at most 1 argument (2 given)")
    raises(OverflowError, l.index, 20, 0, 2 ** 40, match="the index (1099511627776)")
    raises(OverflowError, l.index, 20, -2 ** 40, match="the index (-1099511627776)")
    raises(OverflowError, l.insert, 2 ** 40, 1, match="out of the INT32 range")
    raises(OverflowError, l.__imul__, 2 ** 40, match="the value of 'count' (1099511627776) is out of the INT32 range")
    raises(RuntimeError, l.__imul__, 2 ** 31 - 1, match="Array dimensions exceeded supported range.")
    empty = probe().new_arraylist([])
    with call_log() as calls:
        empty *= 2 ** 31 - 1  # an empty list stays empty in one call, whatever the count
    assert [(m, s.split()[-1]) for m, s in calls if m != "FreeInstance"] == [("SqInplaceRepeat", "count=2147483647")]
    assert list(empty) == []
    raises(TypeError, lambda: l["a"], match="list indices must be integers or slices, not str")
    raises(IndexError, lambda: l[2 ** 70])
    raises(TypeError, l.append, object(), match="unknown variant type")
    assert list(l) == [10, 20, 30]


def case_managed_failure_is_a_runtime_error():
    a = probe().new_array([1, 2])
    with harness.throwing("SqLength"):
        raises(RuntimeError, len, a, match="SqLength was made to throw")
        raises(RuntimeError, lambda: a[0:1])
    with harness.throwing("SqGetItemNoCheck"):
        raises(RuntimeError, lambda: a * 2)
        raises(RuntimeError, a.copy)
    assert list(a) == [1, 2]


def case_python_objects_kept_by_a_list_are_released():
    item = object()
    before = sys.getrefcount(item)
    l = probe().new_arraylist([])
    l.append((item,))  # a tuple: kept as a Python object
    assert l[0][0] is item
    assert sys.getrefcount(item) > before
    del l
    assert sys.getrefcount(item) == before


def case_array_converter_kinds():
    p = probe()
    generic = p.new_int32_array([1, 2])
    table = [([1], (2, "object")), ((1,), (3, "object")), ("ab", (3, "object")), (b"ab", (3, "object")),
             (None, (0, None)), (p.new_array([1]), (0, "handle")), (generic, (0, "handle"))]
    for value, expected in table:
        assert p.conv("array", value) == expected, (value, p.conv("array", value))
    raises(TypeError, p.conv, "array", {1}, match="can't build Array value from 'set'")
    raises(TypeError, p.conv, "array", p.new_arraylist([1]), match="can't build Array value from 'velmor.polyra._loomix._interop._ArrListWrapper'")
    assert p.conv("arrlist", p.new_arraylist([1])) == (0, "handle")
    raises(TypeError, p.conv, "arrlist", 5, match="can't build ArrayList value from 'int'")


def case_python_collections_cross_as_array_parameters():
    p = probe()
    item = ("kept",)
    table = [([1, "a", None, item], [1, "a", None, item]), ((item, 2.5, True), [item, 2.5, True]), ("ab", ["a", "b"]),
             (b"ab", [97, 98]), (range(3), [0, 1, 2]), (p.new_array([4, 5]), [4, 5])]
    before = sys.getrefcount(item)
    for converter in ("array", "arrlist", "colbase", "rocolbase"):
        for value, expected in table:
            if converter != "array" and not isinstance(value, (list, tuple, str, bytes, range)):
                continue
            made = p.to_array(converter, value)
            assert list(made) == expected, (converter, value)
            assert type(made) is p.ArrayWrapper
            del made
    assert sys.getrefcount(item) == before
    raises(TypeError, p.to_array, "array", {1}, match="can't build Array value from 'set'")


def case_result_converter_forms():
    p = probe()
    obj = [1]
    before = sys.getrefcount(obj)
    assert p.result("array", 2, obj) is obj  # a borrowed Python object is never read as a handle
    assert p.result("array", 6, obj) is obj
    assert p.result("arrlist", 0, None) is None
    assert sys.getrefcount(obj) == before


def case_generic_array_types_are_array_wrappers():
    p = probe()
    g = p.new_int32_array([4, 5])
    assert isinstance(g, p.ArrayWrapper) and type(g) is p.Int32Array
    assert g[-1] == 5 and g + [6] == [4, 5, 6]


def case_cast_builtins():
    p = probe()
    L, A = p.ArrListWrapper, p.ArrayWrapper
    with call_log() as calls:
        result = L._cast_as(None)
    assert result.status == 0 and result.value is None and calls == []
    with call_log() as calls:
        result = L._cast_to(None)
    assert [c for c in calls if c[0] == "btp_CastTo"], calls
    assert result.value is None
    l = p.new_arraylist([1, 2])
    cast = L._cast_to(l)
    assert cast.status == 1 and type(cast.value) is L and list(cast.value) == [1, 2] and cast.value is not l
    assert A._cast_to(l).status == 0
    cast = A._cast_as(p.new_array([3]))
    assert cast.status == 1 and list(cast.value) == [3]
    assert L._cast_as(5).status == 0
    assert L._is_assignable(l) is True and A._is_assignable(l) is False and L._is_assignable(5) is False
    assert l._cast_from(l).status == 0
    with call_log() as calls:
        assert L._reinterpret_obj(None) is None
    assert [s for m, s in calls if m == "btp_ReInterpretObj"] == ["handle=(nil)"], calls
    raises(TypeError, L._reinterpret_obj, 5,
           match="_reinterpret_obj() expects a .Net Object argument, got a int object")
    import velmor.brenlow
    assert type(L._type_of()) is velmor.brenlow.Type and type(A._type_of()) is velmor.brenlow.Type
    raises(TypeError, L, match="type has no available constructor")
    with call_log() as calls:
        run_time = l.get_type()
    assert type(run_time) is velmor.brenlow.Type and members(calls) == ["GetObjType"], calls


_RESULTS = {}


def results():
    if not _RESULTS:
        _RESULTS.update(isolated.case_outcomes(__name__))
    return _RESULTS


@pytest.mark.parametrize("name", isolated.case_names(sys.modules[__name__]))
def test_case(name):
    assert results()[name] == "ok", results()[name]


def test_ledger_back_at_its_start():
    isolated.check_ledger(results())
