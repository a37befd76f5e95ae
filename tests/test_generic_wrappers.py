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
