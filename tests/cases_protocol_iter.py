"""_IterWrapper and _IterableWrapper, and the iteration slot every collection type shares, over
stand-in managed lists. A case file, run in a fresh interpreter (see isolated.py)."""
import gc
import sys

import pytest

from protocol_cases_support import call_log, probe, throwing
from protocol_cases_support import ledger_back_at_its_start  # noqa: F401 (autouse fixture)


def test_an_iterator_is_its_own_iterator_and_walks_in_managed_order():
    it = iter(probe.new_list([3, "b", None, 1.5]))
    assert type(it) is probe.IterWrapper
    assert iter(it) is it
    assert list(it) == [3, "b", None, 1.5]
    with pytest.raises(StopIteration):
        next(it)


@pytest.mark.parametrize("make", [
    lambda items: probe.new_list(items),
    lambda items: probe.new_collection(items),
    lambda items: probe.rewrap(probe.new_list(items), probe.IterableWrapper),
], ids=["list", "collection", "iterable"])
def test_each_iter_asks_for_a_new_enumerator(make):
    source = make([1, 2])
    first, second = iter(source), iter(source)
    assert type(first) is probe.IterWrapper and first is not second
    assert probe.handle(first) != probe.handle(second)
    assert next(first) == 1 and list(second) == [1, 2] and list(first) == [2]
    assert list(source) == [1, 2] and [x for x in source] == [1, 2]


def test_an_iterable_wrapper_has_no_next_slot():
    iterable = probe.rewrap(probe.new_list([1]), probe.IterableWrapper)
    with pytest.raises(TypeError):
        next(iterable)


def test_iter_of_a_list_hands_back_a_python_object_the_managed_side_lends():
    source = iter(["a", "b"])
    wrapper = probe.new_py_enum_list([1, 2], source)
    assert iter(wrapper) is source
    assert list(wrapper) == ["a", "b"]


def test_an_iterable_the_managed_side_lends_is_iterated():
    listed = probe.new_py_enum_list([1, 2], ("a", "b"))
    col = probe.rewrap(probe.new_py_enum_list([1, 2], ["a", "b"]), probe.IColWrapper)
    for wrapper in (listed, col):
        assert type(iter(wrapper)).__name__ in ("tuple_iterator", "list_iterator")
        assert list(wrapper) == ["a", "b"] and list(wrapper) == ["a", "b"]
    assert col + [3] == ["a", "b", 3] and col.copy() == ["a", "b"]  # a collection reads by iterating


def test_the_enumerator_fails_when_the_list_changes():
    wrapper = probe.new_list([1, 2, 3])
    it = iter(wrapper)
    assert next(it) == 1
    wrapper.append(4)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): Collection was modified"):
        next(it)


def test_managed_exceptions_end_the_loop():
    wrapper = probe.new_list([1, 2])
    with throwing("GetEnumerator"):
        with pytest.raises(RuntimeError, match="GetEnumerator was made to throw"):
            iter(wrapper)
    it = iter(wrapper)
    with throwing("MoveNext"):
        with pytest.raises(RuntimeError, match="MoveNext was made to throw"):
            list(it)


def test_iteration_calls():
    wrapper = probe.new_list([7])
    with call_log() as calls:
        for item in wrapper:
            assert item == 7
    members = [m for m, _ in calls]
    # The exhausted iterator releases its enumerator when it goes.
    assert members == ["GetEnumerator", "MoveNext", "MoveNext", "FreeInstance"]


def test_managed_side_drains_a_python_iterator_through_the_callback():
    kept = ["a list crosses as itself"]
    before = sys.getrefcount(kept)
    source = iter([1, "two", None, 2.5, kept])
    managed = probe.list_from_iterator(source)
    assert list(managed) == [1, "two", None, 2.5, kept]
    assert next(source, "done") == "done"  # the managed side stepped it to its end
    del managed
    gc.collect()
    assert sys.getrefcount(kept) == before  # every item reference handed out was dropped


def test_a_failing_python_iterator_becomes_the_managed_callers_error():
    def numbers():
        yield 1
        raise KeyError("stop here")

    with pytest.raises(RuntimeError, match="KeyError"):
        probe.list_from_iterator(numbers())
    with pytest.raises(RuntimeError, match="unknown variant type"):
        probe.list_from_iterator(iter([object()]))  # items must be values of the object type
    assert list(probe.list_from_iterator(iter(()))) == []
