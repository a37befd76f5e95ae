"""`_ColBaseWrapper` and `_RoColBaseWrapper` over stand-in collection bases: the list and
collection behaviour they share with the list and collection wrapper types (against Python's
own list), their own converters, host states and cast built-ins. The cases run in one child
interpreter (isolated.case_outcomes); each case_* is one test here."""
import sys

import pytest

import isolated
from protocol_b_cases import call_log, members, raises
from test_protocol_array import ITEMS, LENGTH_CHANGING, SAME_LENGTH, compare

LIST_HOST_MESSAGE = ("While initializing the host for the 'Velmor.Loomix.Interop.SiApiCntList "
                     "(Assembly=Haldex.Velmor.Polyra)' type, an error occurred - Method 'SqGetItem' not found")


def probe():
    import velmor_protocol_probe_b
    return velmor_protocol_probe_b


def case_colbase_matches_list():
    compare(probe().new_colbase, SAME_LENGTH + LENGTH_CHANGING)


def case_colbase_list_behaviour_goes_through_the_list_protocol():
    c = probe().new_colbase([10, 20, 30])
    with call_log() as calls:
        assert c[-1] == 30
        c.append(40)
        del c[::2]
    assert members(calls) == ["SqLength", "SqGetItem", "Add", "SqLength", "MpRemoveItems"], calls
    assert list(c) == [20, 40] and c.length == 2
    raises(ValueError, c.sort, key=len, match="custom sorting key is not supported")
    with call_log() as calls:
        assert c.pop(None) == 40  # never the first item
    assert list(c) == [20]


def case_rocolbase_is_a_sized_iterable_container():
    r = probe().new_rocolbase(list(ITEMS))
    assert len(r) == r.length == 5
    assert list(r) == ITEMS and r.copy() == ITEMS
    assert (3 in r, 7 in r, r.count(3), r.contains(8)) == (True, False, 2, True)
    assert r + [0] == ITEMS + [0] and r * 2 == ITEMS * 2 and r * 0 == []
    raises(TypeError, lambda: r[0], match="not subscriptable")
    for name in ("append", "pop", "index", "sort", "insert"):
        assert not hasattr(r, name), name


def case_converters():
    p = probe()
    c, r = p.new_colbase([1]), p.new_rocolbase([1])
    for name, own, build in [("colbase", c, "CollectionBase"), ("rocolbase", r, "ReadOnlyCollectionBase")]:
        assert p.conv(name, [1]) == (2, "object")
        assert p.conv(name, (1,)) == (3, "object")
        assert p.conv(name, None) == (0, None)
        assert p.conv(name, own) == (0, "handle")
        raises(TypeError, p.conv, name, {1}, match="can't build %s value from 'set'" % build)
        raises(TypeError, p.conv, name, 5, match="can't build %s value from 'int'" % build)
    raises(TypeError, p.conv, "colbase", r, match="can't build CollectionBase value from")
    raises(TypeError, p.conv, "rocolbase", p.new_arraylist([1]), match="can't build ReadOnlyCollectionBase value")
    obj = [1]
    assert p.result("colbase", 2, obj) is obj and p.result("rocolbase", 0, None) is None


def case_cast_builtins():
    p = probe()
    C, R = p.ColBaseWrapper, p.RoColBaseWrapper
    c, r = p.new_colbase([1, 2]), p.new_rocolbase([3])
    cast = C._cast_to(c)
    assert cast.status == 1 and type(cast.value) is C and list(cast.value) == [1, 2]
    assert C._cast_to(r).status == 0 and R._cast_as(r).status == 1
    assert R._is_assignable(r) is True and R._is_assignable(c) is False
    with call_log() as calls:
        assert C._cast_as(None).status == 0
    assert calls == []
    assert C._reinterpret_obj(None) is None
    raises(TypeError, R._reinterpret_obj, 5, match="got a int object")
    raises(TypeError, C, match="type has no available constructor")
    import velmor.brenlow
    assert type(C._type_of()) is velmor.brenlow.Type and type(R._type_of()) is velmor.brenlow.Type


def case_host_states_are_valid():
    for name in ("array", "arrlist", "colbase", "rocolbase", "stream"):
        assert probe().host_state(name) == (False, False, ""), name


# Run in a second child whose stand-in hides one entry of the list protocol.
def hidden_colbase_needs_the_list_host():
    p = probe()
    invalid, ref_not_init, message = p.host_state("colbase")
    assert invalid and ref_not_init and message.startswith(LIST_HOST_MESSAGE), message
    error = raises(TypeError, p.new_colbase, [1], match="one or more refereced type is not initialized")
    assert isinstance(error.__cause__, TypeError) and str(error.__cause__).startswith(LIST_HOST_MESSAGE)
    assert error.__context__ is error.__cause__
    raises(TypeError, p.conv, "colbase", p.new_array([1]), match="one or more refereced type is not initialized")
    raises(TypeError, p.ColBaseWrapper._cast_to, None, match="one or more refereced type")


def hidden_other_types_still_work():
    p = probe()
    a = p.new_array([1, 2])
    assert a[-1] == 2 and list(a) == [1, 2]
    assert list(p.new_rocolbase([1, 2])) == [1, 2]
    assert p.host_state("rocolbase") == (False, False, "")
    assert p.conv("colbase", [1]) == (2, "object")  # Python values need no host


_RESULTS = {}


def results():
    if not _RESULTS:
        _RESULTS.update(isolated.case_outcomes(__name__))
        hidden = isolated.case_outcomes(__name__, "hidden_",
                                      VELMOR_STANDIN_HIDE="Velmor.Loomix.Interop.SiApiCntList.SqGetItem")
        _RESULTS["hidden_ledger"] = hidden.pop("ledger")
        _RESULTS.update(hidden)
    return _RESULTS


MODULE = sys.modules[__name__]


@pytest.mark.parametrize("name", isolated.case_names(MODULE) + isolated.case_names(MODULE, "hidden_"))
def test_case(name):
    assert results()[name] == "ok", results()[name]


def test_ledger_back_at_its_start():
    isolated.check_ledger(results())
    isolated.check_ledger({"ledger": results()["hidden_ledger"]})
