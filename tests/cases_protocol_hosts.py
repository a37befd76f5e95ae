"""The protocol hosts and the frame of the interface protocol types (converters, cast built-ins,
creation, the disposable context protocol) on a started host. A case file, run in a fresh
interpreter (see isolated.py)."""
import collections
import sys

import pytest

import velmor.brenlow as brenlow
from protocol_cases_support import call_log, probe
from protocol_cases_support import ledger_back_at_its_start  # noqa: F401 (autouse fixture)

HOSTS = ["Disposable", "Iter", "Iterable", "ICol", "IList", "Array", "ArrList", "ColBase", "RoColBase", "Stream"]
INTERFACE_TYPES = [probe.IDisposableWrapper, probe.IterWrapper, probe.IterableWrapper, probe.IColWrapper,
                   probe.IListWrapper]


@pytest.mark.parametrize("name", HOSTS)
def test_every_host_binds_every_slot(name):
    state = probe.host_state(name)
    assert state["managed_type"].startswith("Velmor.Loomix.Interop.SiApi")
    assert all(state["slots"]) and not state["not_valid"] and state["error"] == ""


def test_host_entry_names_as_bound():
    assert probe.host_state("IList")["entries"][3] == "SqSetItemNoCheck"
    assert probe.host_state("Array")["entries"][5] == "SqSetItemNoChek"
    assert probe.host_state("ArrList")["entries"][8] == "SqSetItemNoChek"
    for name in ("Disposable", "Iter", "Iterable", "ICol", "IList"):
        assert probe.host_state(name)["entries"][-4:] == ["btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs"]
    for name in ("Array", "ArrList", "ColBase", "RoColBase", "Stream"):
        assert probe.host_state(name)["entries"][-5:] == [
            "btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs"]


@pytest.mark.parametrize("cls", INTERFACE_TYPES, ids=lambda c: c.__name__)
def test_type_objects(cls):
    assert cls.__module__ == "velmor.polyra._loomix._interop"
    assert cls.__base__ is object and cls.__doc__ is None
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    assert cls.__dict__["_velmor_clr_host"] is None and cls._vlmsc2p_handle is Ellipsis
    names = [n for n in ("get_type", "_type_of", "_cast_to", "_cast_from", "_is_assignable", "_reinterpret_obj",
                         "_cast_as", "_vlmsc2p_asserttp") if n in cls.__dict__]
    assert len(names) == 8


# ---- Parameter converters ----

class ListSub(list):
    pass


def handle(w):
    return probe.handle(w)


def test_list_and_collection_converters_on_python_objects():
    l, t, s = ListSub([1]), (1, 2), "ab"
    assert probe.param("ilist", l) == (2, l)
    assert probe.param("ilist", t) == (3, t)
    assert probe.param("ilist", s) == (3, s)
    with pytest.raises(TypeError, match="^can't build List value from 'set'$"):
        probe.param("ilist", {1})
    st, d = {1}, {1: 2}
    assert probe.param("icollection", st) == (2, st)
    assert probe.param("icollection", d) == (2, d)
    with pytest.raises(TypeError, match="^can't build List value from 'int'$"):
        probe.param("icollection", 5)
    it, gen = iter([1]), (x for x in ())
    assert probe.param("iter", it) == (2, it)
    assert probe.param("iter", gen) == (2, gen)
    with pytest.raises(TypeError, match="^can't build IEnumerator value from 'list'$"):
        probe.param("iter", [1])
    assert probe.param("iterable", [1]) [0] == 2 and probe.param("iterable", gen) == (2, gen)
    with pytest.raises(TypeError, match="^can't build IEnumerable value from 'int'$"):
        probe.param("iterable", 5)
    with pytest.raises(TypeError, match="^can't build IDisposable value from 'list'$"):
        probe.param("idisposable", [1])
    for name in ("idisposable", "iter", "iterable", "icollection", "ilist"):
        assert probe.param(name, None) == (0, None)


def test_converters_on_wrappers():
    wrapper = probe.new_list([1, 2])
    assert probe.param("ilist", wrapper) == (0, handle(wrapper))
    # A foreign wrapper of a managed list is accepted when the host finds it assignable.
    foreign = probe.rewrap(wrapper, probe.ProbeObject)
    for name in ("ilist", "icollection", "iterable"):
        assert probe.param(name, foreign) == (0, handle(foreign))
    with pytest.raises(TypeError, match="^can't build IEnumerator value from 'velmor_protocol_probe_a.ProbeObject'$"):
        probe.param("iter", foreign)
    plain = probe.new_object()
    with pytest.raises(TypeError, match="^can't build List value from 'velmor_protocol_probe_a.ProbeObject'$"):
        probe.param("ilist", plain)
    # An enumerator is disposable.
    enumerator = iter(wrapper)
    assert probe.param("idisposable", enumerator) == (0, handle(enumerator))
    assert probe.param("iter", enumerator) == (0, handle(enumerator))


def test_result_converters():
    obj = object()
    before = sys.getrefcount(obj)
    for name in ("idisposable", "iter", "iterable", "icollection", "ilist"):
        assert probe.result(name, 2, obj) is obj
        assert probe.result(name, 6, obj) is obj
        assert probe.result(name, 0, None) is None
    assert sys.getrefcount(obj) == before
    wrapper = probe.new_list([1])
    made = probe.result("icollection", 0, wrapper)
    assert type(made) is probe.IColWrapper and handle(made) != handle(wrapper) and len(made) == 1


# ---- Cast built-ins ----

def test_cast_to_none_calls_the_managed_cast_with_a_null_handle():
    with call_log() as calls:
        result = probe.IListWrapper._cast_to(None)
    assert result.status != 0 and result.value is None
    assert [(m, s) for m, s in calls] == [("btp_CastTo", "kind=0 handle=null")]


def test_cast_as_none_makes_no_managed_call():
    with call_log() as calls:
        result = probe.IListWrapper._cast_as(None)
    assert result.status == 0 and result.value is None
    assert calls == []


@pytest.mark.parametrize("cast", ["_cast_to", "_cast_as"])
def test_casts_of_objects(cast):
    wrapper = probe.rewrap(probe.new_list([1, 2]), probe.ProbeObject)
    result = getattr(probe.IListWrapper, cast)(wrapper)
    assert result.status != 0 and type(result.value) is probe.IListWrapper and result.value[:] == [1, 2]
    assert handle(result.value) != handle(wrapper)  # its own ticket
    collection = probe.new_collection([1])
    assert getattr(probe.IListWrapper, cast)(collection).status == 0
    assert getattr(probe.IColWrapper, cast)(collection).status != 0
    del result
    for other in (5, "text", [1, 2]):  # no managed handle: no managed call
        with call_log() as calls:
            result = getattr(probe.IListWrapper, cast)(other)
        assert (result.status, result.value) == (0, None)
        assert [m for m, _ in calls if m.startswith("btp_")] == []


def test_is_assignable_type_of_cast_from_and_reinterpret():
    wrapper = probe.new_list([1])
    assert probe.IListWrapper._is_assignable(wrapper) is True
    assert probe.IterWrapper._is_assignable(wrapper) is False
    assert probe.IListWrapper._is_assignable([1]) is False
    assert probe.IDisposableWrapper._is_assignable(iter(wrapper)) is True
    managed_type = probe.IColWrapper._type_of()
    assert type(managed_type) is brenlow.Type
    result = wrapper._cast_from(5)
    assert (result.status, result.value) == (0, None)
    with pytest.raises(TypeError) as info:
        probe.IterableWrapper._reinterpret_obj(5)
    assert str(info.value) == "cannot convert from  'int' to 'velmor.polyra._loomix._interop._IterableWrapper'"
    with pytest.raises(TypeError, match="^cannot convert from  'NoneType'"):
        probe.IListWrapper._reinterpret_obj(None)


# ---- The disposable context protocol ----

def test_disposable_context_disposes_and_never_suppresses():
    enumerator = probe.rewrap(iter(probe.new_list([1])), probe.IDisposableWrapper)
    with enumerator as entered:
        assert entered is enumerator
    assert probe.is_disposed(enumerator)
    other = probe.rewrap(iter(probe.new_list([1])), probe.IDisposableWrapper)
    with pytest.raises(KeyError):
        with other:
            raise KeyError("kept")
    assert probe.is_disposed(other)
    assert other.__exit__(1, 2, 3, 4) is None  # any arguments


def test_a_disposed_enumerator_fails_with_the_managed_error():
    wrapper = probe.new_list([1, 2])
    enumerator = iter(wrapper)
    disposable = probe.rewrap(enumerator, probe.IDisposableWrapper)
    disposable.__exit__()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ObjectDisposedException\)"):
        next(enumerator)


def test_equality_and_hash_follow_the_managed_object():
    wrapper = probe.new_list([1])
    twin = probe.rewrap(wrapper, probe.IListWrapper)
    assert wrapper == twin and hash(wrapper) == hash(twin)
    assert wrapper != probe.new_list([1])
