"""The generic wrapper types of velmor.polyra._loomix._generic: their published structure
(cases_generic_structure.py) and their behaviour over stand-in managed collections beside
Python's own list (cases_generic_wrappers.py), each file in a fresh interpreter."""
import json

import pytest

from isolated import run_python


_USE = r"""
import json
import velmor.polyra as p
G = p._loomix._generic
out = []
for name in ("_IListWrapper_BA8236A1", "_ListWrapper_BA8236A1", "_IterWrapper_BA8236A1"):
    cls = getattr(G, name)
    row = []
    for use in (cls._type_of, lambda: cls._cast_to(None), lambda: cls._is_assignable(p.Node()), cls):
        try:
            use()
            row.append(None)
        except TypeError as e:
            cause = e.__cause__
            row.append([str(e), None if cause is None else str(cause), cause is e.__context__])
    # The interface-style refusal never asks the state; the class-style one does.
    try:
        cls._reinterpret_obj(5)
    except TypeError as e:
        row.append(str(e).split(" ")[0])
    out.append(row)
print("OUT " + json.dumps(out))
"""


def missing(managed, entry):
    return ("While initializing the host for the 'Velmor.Loomix.Generic." + managed + " (Assembly=Haldex.Velmor.Polyra)' "
            "type, an error occurred - Method '" + entry + "' not found (error=-5)")


@pytest.mark.parametrize("hidden, ilist, lst, it", [
    # The list interface's own host: a plain TypeError, on that type alone.
    ("SiApiCntList_BA8236A1.Sort", "own", None, None),
    # Its collection host, whose "CountOf" the type never calls: a referenced type.
    ("SiApiCntCollection_BA8236A1.CountOf", "ref", None, None),
    # The enumerable host behind both list types; the iterator type has its own host.
    ("SiApiEnumerable_BA8236A1.GetEnumerator", "ref", "ref", None),
    ("SiApiEnumerator_BA8236A1.MoveNext", None, None, "own"),
])
def test_a_host_that_failed_to_bind_makes_the_types_over_it_unusable(hidden, ilist, lst, it):
    done = run_python(_USE, VELMOR_STANDIN_HIDE="Velmor.Loomix.Generic." + hidden)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    text = missing(*hidden.split("."))
    for row, how, ungated in zip(json.loads(lines[0][4:]), (ilist, lst, it), ("cannot", None, "cannot")):
        *gated, reinterpret = row
        assert reinterpret == (ungated or ("_reinterpret_obj()" if how is None else gated[0][0].split(" ")[0]))
        if how is None:
            assert gated[:3] == [None, None, None] and gated[3][0] == "type has no available constructor"
        elif how == "own":
            assert gated == [[text, None, True]] * 4
        else:
            assert gated == [["one or more refereced type is not initialized", text, True]] * 4


# The protocol fixtures' list and its enumerator carry the names of the managed list of objects
# and of its enumerator; their types, met first through a type result, must not keep the
# generic list of objects (declared later, with its interfaces) from being made and iterated.
_FIXTURE_TYPES_FIRST = r"""
import gc, json
import velmor_protocol_probe_a as probe_a
probe_a.start()
import velmor.polyra as polyra, velmor_gn_hosts_probe as gn, velmor_probe
gn.start(polyra.__file__)
fixture = probe_a.new_list([1])
enumerator = iter(fixture)
fixture.get_type(), enumerator.get_type()
del fixture, enumerator
gc.collect()
start = velmor_probe.ledger()["live"]
out = []
for use in (lambda: gn.new("list", "AB001DF4"), lambda: iter(gn.new("list", "AB001DF4"))):
    try:
        made = use()
        out.append(type(made).__name__)
        del made
    except Exception as e:
        out.append(str(e))
objects = gn.new("list", "AB001DF4")
objects.append(1)
out.append([list(objects), list(iter(objects)), objects.get_type() is not None])
del objects
gc.collect()
out.append(velmor_probe.ledger()["live"] - start)
print("OUT " + json.dumps(out))
"""


def test_a_type_looked_up_before_it_is_declared_takes_its_declaration():
    done = run_python(_FIXTURE_TYPES_FIRST)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    assert json.loads(lines[0][4:]) == ["_ListWrapper_AB001DF4", "_IterWrapper_AB001DF4", [[1], [1], True], 0]
