"""Wrapper identity: the `_interop` type dictionaries hold only what the types are given, and
objects that merely look like wrappers are refused wherever a handle would be read."""
import json

import pytest

from isolated import run_python

BUILTINS = {"get_type", "_type_of", "_cast_to", "_cast_from", "_is_assignable", "_reinterpret_obj", "_cast_as",
            "_vlmsc2p_asserttp"}
MARKS = {"_velmor_clr_host", "_vlmsc2p_handle"}
LIST_METHODS = {"append", "insert", "extend", "remove", "pop", "clear", "index", "count", "contains", "sort",
                "reverse", "copy"}
COLLECTION_METHODS = {"count", "copy", "contains"}
STREAM_METHODS = {"close", "flush", "readable", "seekable", "writable", "tell", "seek", "truncate", "write",
                  "writelines", "readline", "readlines", "readinto", "read", "readall", "fileno", "isatty"}

# Per type: the names of its own methods and properties (dunder members listed too), then
# whether it carries the cast built-ins and the two marks.
EXPECTED = {
    "_IDisposableWrapper": ({"__enter__", "__exit__"}, True),
    "_IterWrapper": (set(), True),
    "_IterableWrapper": (set(), True),
    "_IColWrapper": (COLLECTION_METHODS | {"length"}, True),
    "_IListWrapper": (LIST_METHODS | {"length"}, True),
    "_RoColBaseWrapper": (COLLECTION_METHODS | {"length"}, True),
    "_ColBaseWrapper": (LIST_METHODS | {"length"}, True),
    "_ArrayWrapper": ({"index", "count", "sort", "reverse", "copy", "contains", "length"}, True),
    "_ArrListWrapper": (LIST_METHODS | {"length"}, True),
    "_ShlBufferView": (set(), False),
    "_StreamWrapper": (STREAM_METHODS | {"__enter__", "__exit__", "closed"}, True),
}

DICTS_SCRIPT = r"""
import json
import velmor.polyra
interop = velmor.polyra._loomix._interop
report = {}
for name, cls in vars(interop).items():
    if name.startswith("__"):
        continue
    report[name] = {key: type(value).__name__ if value not in (None, ...) else repr(value)
                    for key, value in vars(cls).items()}
print("DICTS " + json.dumps(report))
"""


@pytest.fixture(scope="module")
def interop_dicts():
    done = run_python(DICTS_SCRIPT)
    lines = [l for l in done.stdout.splitlines() if l.startswith("DICTS ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    return json.loads(lines[-1][len("DICTS "):])


def test_every_interop_type_is_checked(interop_dicts):
    assert set(interop_dicts) == set(EXPECTED)


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_interop_type_dictionary_holds_exactly_its_members(interop_dicts, name):
    members, wrapper = EXPECTED[name]
    entries = interop_dicts[name]
    expected = members | (BUILTINS | MARKS if wrapper else set())
    # Besides these, the interpreter adds the slot wrappers of the type's slots, __new__ and __doc__.
    made_by_interpreter = {k for k, kind in entries.items()
                           if k not in expected and k.startswith("__") and k.endswith("__")
                           and (kind == "wrapper_descriptor" or k in ("__new__", "__doc__"))}
    assert set(entries) - made_by_interpreter == expected
    if wrapper:
        assert (entries["_velmor_clr_host"], entries["_vlmsc2p_handle"]) == ("None", "Ellipsis")
