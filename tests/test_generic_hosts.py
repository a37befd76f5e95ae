"""The generic hosts: the instantiation table against the stated kinds, tags and element
categories, every host's entries in binding order (listing), binding success for every host in a
running module, and a missing entry for one host of each kind (each in a process of its own)."""
import ctypes
import json
import pathlib
import sys

import pytest

from isolated import run_python
from listing_support import read_listing

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools" / "wrapgen"))
import description  # noqa: E402

# The element category of each of the 53 element types, by tag.
CATEGORIES = {
    "001D1151": "class", "0FB5E639": "class", "14819591": "class", "1588A005": "class", "1C150A13": "int32",
    "23DE84C0": "double", "269F2716": "derivable", "27C48861": "class", "289FE3BD": "class",
    "311B4858": "class", "361C309E": "class", "3D437F21": "class", "3F98BF94": "class", "3FC6F691": "class",
    "422E2CC8": "bool", "433D4525": "class", "4CD62204": "class", "4F7AD9B1": "class", "4FC011C9": "uint16",
    "6011DAA4": "class", "620C2E03": "class", "690D13E3": "struct", "6FDAD6C7": "struct", "728689B6": "bytes",
    "767F7EF2": "interface", "7D5E58AA": "class", "81EB49AB": "class", "84455D40": "class", "9919FD9C": "class",
    "A4A4219C": "float32", "A8761733": "struct", "A987E49E": "uint32", "AB001DF4": "object", "AF20E5E5": "class",
    "B1D1E244": "class", "B3A70401": "string", "BA0E49D5": "class", "BA8236A1": "class", "BAC1F9A7": "class",
    "BEE56651": "struct", "C1EA6C92": "class", "C267177A": "class", "D6FFB311": "class", "DBF101DE": "class",
    "DD1D9FC2": "class", "E2EB6BB6": "int32array", "E4E20762": "derivable", "E9A6BE90": "class",
    "ED3B23A3": "class", "F77919C5": "class", "F99DC78D": "struct", "FAEE3A42": "int16", "FFF3AE3D": "struct",
}

ILIST = set("""001D1151 0FB5E639 14819591 1588A005 1C150A13 23DE84C0 27C48861 289FE3BD 311B4858 3D437F21
    3F98BF94 3FC6F691 4CD62204 620C2E03 6FDAD6C7 767F7EF2 7D5E58AA 81EB49AB 84455D40 9919FD9C AF20E5E5
    BA8236A1 BAC1F9A7 C1EA6C92 D6FFB311 E2EB6BB6 ED3B23A3 F77919C5 F99DC78D""".split())
ICOL_OPS = set("""1C150A13 F77919C5 289FE3BD 3F98BF94 BAC1F9A7 1588A005 E2EB6BB6 6FDAD6C7 BA8236A1 4CD62204
    23DE84C0 D6FFB311 7D5E58AA 767F7EF2 3D437F21 84455D40 001D1151 F99DC78D 311B4858 620C2E03 81EB49AB
    27C48861 ED3B23A3 9919FD9C 14819591 C1EA6C92 0FB5E639 3FC6F691""".split())
# The enumerable and enumerator hosts, in the two lots the collection parts hold them in.
ITERABLE_FIRST = set("001D1151 E2EB6BB6 BA0E49D5 DD1D9FC2 E9A6BE90 6011DAA4".split())
ITERABLE_REST = set("""1C150A13 269F2716 E4E20762 F77919C5 B3A70401 289FE3BD AF20E5E5 B1D1E244 3F98BF94
    BAC1F9A7 1588A005 6FDAD6C7 BA8236A1 C267177A 728689B6 4CD62204 23DE84C0 D6FFB311 7D5E58AA 767F7EF2
    3D437F21 84455D40 4F7AD9B1 F99DC78D 311B4858 620C2E03 DBF101DE 81EB49AB 27C48861 ED3B23A3 AB001DF4
    9919FD9C 14819591 C1EA6C92 4FC011C9 0FB5E639 3FC6F691 361C309E 433D4525""".split())
ITER_FIRST = set("E9A6BE90 DD1D9FC2 001D1151 6011DAA4 BA0E49D5 E2EB6BB6".split())
ITER_REST = set("""A8761733 F77919C5 289FE3BD AF20E5E5 B1D1E244 3F98BF94 BAC1F9A7 1588A005 6FDAD6C7 BA8236A1
    C267177A 4CD62204 D6FFB311 7D5E58AA 767F7EF2 3D437F21 84455D40 4F7AD9B1 F99DC78D 311B4858 620C2E03
    DBF101DE 81EB49AB 27C48861 ED3B23A3 9919FD9C 14819591 C1EA6C92 0FB5E639 3FC6F691 361C309E 433D4525
    1C150A13 4FC011C9 23DE84C0 B3A70401 728689B6 AB001DF4 269F2716 E4E20762""".split())

EXPECTED = {
    ("IList", None): ILIST,
    ("List", None): set("361C309E 433D4525 4CD62204 728689B6 AB001DF4 B1D1E244 B3A70401 BA8236A1".split()),
    ("List", "arg"): {"289FE3BD", "3F98BF94"},
    ("Array", None): set("1C150A13 23DE84C0 269F2716 4FC011C9 6FDAD6C7 A8761733 B3A70401 C267177A E2EB6BB6 "
                         "E4E20762".split()),
    ("Array", "arg"): set("422E2CC8 690D13E3 A4A4219C A987E49E BEE56651 F99DC78D FAEE3A42 FFF3AE3D".split()),
    ("ICol", None): {"4F7AD9B1", "AF20E5E5", "DBF101DE"},
    ("ICol", "ops"): ICOL_OPS,
    ("Iterable", None): ITERABLE_FIRST | ITERABLE_REST,
    ("Iterable", "assignable"): {"A8761733"},
    ("Iterable", "arg"): {"690D13E3"},
    ("Iter", None): ITER_FIRST | ITER_REST,
}

# The entries of each kind in binding order.
ILIST_ENTRIES = ("SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek Insert RemoveAt Pop SqInplaceConcat "
                 "SqInplaceRepeat MpSetItems MpRemoveItems Reverse Sort IndexBy CountOf btp_TypeOf btp_CastTo "
                 "btp_CastAs btp_IsAssignable").split()
ENTRIES = {
    ("IList", None): ILIST_ENTRIES,
    ("List", None): "SqLength Add Remove Clear SqContains".split() + ILIST_ENTRIES[:15]
    + "EnsureCapacity btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs btp_IsAssignable".split(),
    ("List", "arg"): ["btp_IsAssignable"],
    ("Array", None): ("SqLength SqContains SqGetItem SqGetItemNoCheck SqSetItem SqSetItemNoChek MpSetItems "
                      "Reverse Sort IndexBy CountOf btp_TypeOf btp_CastTo btp_ReInterpretObj btp_CastAs "
                      "btp_IsAssignable").split(),
    ("Array", "arg"): ["btp_IsAssignable"],
    ("ICol", None): ("SqLength Add Remove Clear SqInplaceConcat SqInplaceRepeat SqContains CountOf btp_TypeOf "
                     "btp_CastTo btp_CastAs btp_IsAssignable").split(),
    ("ICol", "ops"): "SqLength Add Remove Clear SqInplaceConcat SqInplaceRepeat SqContains CountOf".split(),
    ("Iterable", None): ["GetEnumerator"],
    ("Iterable", "assignable"): ["GetEnumerator", "btp_IsAssignable"],
    ("Iterable", "arg"): ["btp_IsAssignable"],
    ("Iter", None): "MoveNext btp_TypeOf btp_CastTo btp_CastAs btp_IsAssignable".split(),
}
WORDS = {"IList": "SiApiCntList", "List": "SiApiList", "Array": "SiApiArray", "ICol": "SiApiCntCollection",
         "Iterable": "SiApiEnumerable", "Iter": "SiApiEnumerator"}


@pytest.fixture(scope="module")
def table():
    return description.load(str(ROOT / "polyra" / "api")).generics


def test_the_table_holds_the_stated_tags_kinds_and_categories(table):
    assert len(table) == 53
    # A tag waits while its element type is not described (its category is known only then).
    ready = {t.hash for t in table if not t.pending}
    assert {t.hash for t in table} == set(CATEGORIES)
    assert {t.hash: t.category for t in table if t.hash in ready} == {h: CATEGORIES[h] for h in ready}
    found = {}
    for t in table:
        for kind, variant in t.kinds.items():
            found.setdefault((kind, variant), set()).add(t.hash)
    assert found == EXPECTED
    counts = {key: len(tags) for key, tags in found.items()}
    assert counts == {("IList", None): 29, ("List", None): 8, ("List", "arg"): 2, ("Array", None): 10,
                      ("Array", "arg"): 8, ("ICol", None): 3, ("ICol", "ops"): 28, ("Iterable", None): 45,
                      ("Iterable", "assignable"): 1, ("Iterable", "arg"): 1, ("Iter", None): 46}
    assert sum(counts.values()) == 181
    # The lots of the collection parts: 8 + 39 enumerable, 3 + 28 collection, 6 + 40 enumerator hosts.
    assert len(ITERABLE_FIRST | {"A8761733", "690D13E3"}) == 8 and len(ITERABLE_REST) == 39
    assert len(ITER_FIRST) == 6 and len(ITER_REST) == 40
    # The collection lot's 42 tags: those with an ICol, Iterable or Iter host there.
    assert len(ICOL_OPS | ITERABLE_REST | ITER_REST) == 42


def test_every_ready_host_binds_its_kinds_entries_in_order(table):
    listing = read_listing()
    listed = {name for name in listing if name.startswith("PyHost_gn_")}
    expected = set()
    for t in table:
        if t.pending:
            continue
        for kind, variant in t.kinds.items():
            name = "PyHost_gn_%s_%s" % (kind, t.hash)
            expected.add(name)
            managed = "Velmor.Loomix.Generic.%s_%s" % (WORDS[kind], t.hash)
            assert listing[name] == (managed, ENTRIES[(kind, variant)]), name
    assert listed == expected
    # Only value-type elements and the utilities classes not described yet may wait.
    waiting = {t.hash for t in table if t.pending}
    assert waiting <= {"690D13E3", "A8761733", "6FDAD6C7", "BEE56651", "FFF3AE3D", "F99DC78D", "6011DAA4",
                       "BA0E49D5"}


def host_state():
    import velmor.polyra as p
    lib = ctypes.PyDLL(p.__file__)
    fn = lib.velmor_polyra_generic_host_state
    fn.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.c_int)]

    def query(name):
        text, bound = ctypes.create_string_buffer(1024), ctypes.c_int(-1)
        status = fn(name.encode(), text, 1024, ctypes.byref(bound))
        return status, text.value.decode(), bound.value
    return query


def test_every_host_binds_in_the_running_module():
    query = host_state()
    listing = read_listing()
    for name, (managed, entries) in listing.items():
        if name.startswith("PyHost_gn_"):
            assert query(name) == (0, "", len(entries)), name
    assert query("PyHost_gn_IList_00000000")[0] == -1


_MISSING = r"""
import ctypes, json, os, sys
sys.path.insert(0, os.path.join(%r, "tests"))
from test_generic_hosts import host_state
query = host_state()
first = query(sys.argv[1])
second = query(sys.argv[1])
log = open(os.environ["VELMOR_STANDIN_CALL_LOG"]).read().splitlines()
binds = [l for l in log if l.startswith("bind ") and sys.argv[2] in l]
print("OUT " + json.dumps([first, second, len(binds)]))
"""


# One host of each kind and variant, with the entry that is hidden and its slot.
@pytest.mark.parametrize("host, entry, slot", [
    ("PyHost_gn_IList_1C150A13", "SqGetItem", 0),
    ("PyHost_gn_IList_BA8236A1", "btp_IsAssignable", 18),
    ("PyHost_gn_List_B3A70401", "EnsureCapacity", 20),
    ("PyHost_gn_List_289FE3BD", "btp_IsAssignable", 0),
    ("PyHost_gn_Array_1C150A13", "MpSetItems", 6),
    ("PyHost_gn_Array_422E2CC8", "btp_IsAssignable", 0),
    ("PyHost_gn_ICol_AF20E5E5", "btp_TypeOf", 8),
    ("PyHost_gn_ICol_F77919C5", "CountOf", 7),
    ("PyHost_gn_Iterable_B3A70401", "GetEnumerator", 0),
    ("PyHost_gn_Iter_BA8236A1", "MoveNext", 0),
])
def test_a_missing_entry_leaves_the_host_invalid_for_good(tmp_path, host, entry, slot):
    kind, tag = host[len("PyHost_gn_"):].split("_")
    managed = "Velmor.Loomix.Generic.%s_%s" % (WORDS[kind], tag)
    log = tmp_path / "calls.log"
    done = run_python(_MISSING % str(ROOT), host, managed, VELMOR_STANDIN_HIDE=managed + "." + entry,
                      VELMOR_STANDIN_CALL_LOG=log)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    first, second, binds = json.loads(lines[0][4:])
    text = ("While initializing the host for the '" + managed + " (Assembly=Haldex.Velmor.Polyra)' type, an error "
            "occurred - Method '" + entry + "' not found (error=-5)")
    assert first == [1, text, slot]
    # Asked again: the same answer, and nothing is bound a second time.
    assert second == first
    assert binds == slot + 1


_STATE = r"""
import json, os, sys
import velmor.polyra as p
import velmor_gn_hosts_probe as g
g.start(p.__file__)

def outcome(fn):
    try:
        result = fn()
        return ["ok", repr(result)] if isinstance(result, tuple) and len(result) == 2 else None
    except Exception as e:
        cause = e.__cause__
        return [type(e).__name__, str(e), None if cause is None else str(cause), cause is e.__context__]

import gc, velmor_probe
gc.collect()
start = velmor_probe.ledger()["live"]
out = {}
for name, fn in [(n, eval("lambda: " + code)) for n, code in json.loads(sys.argv[1])]:
    out[name] = [outcome(fn), outcome(fn)]
gc.collect()
out["leaked"] = velmor_probe.ledger()["live"] - start
log = open(os.environ["VELMOR_STANDIN_CALL_LOG"]).read().splitlines()
out["binds"] = [l.split()[2] for l in log if l.startswith("bind ") and "Generic.SiApi" in l]
print("OUT " + json.dumps(out))
"""


def run_state(tmp_path, hidden, cases):
    log = tmp_path / "calls.log"
    done = run_python(_STATE, json.dumps(cases), VELMOR_STANDIN_HIDE=",".join(hidden), VELMOR_STANDIN_CALL_LOG=log)
    lines = [l for l in done.stdout.splitlines() if l.startswith("OUT ")]
    assert lines, done.stdout + done.stderr
    return json.loads(lines[0][4:])


def gn_missing(word, tag, entry):
    return ("While initializing the host for the 'Velmor.Loomix.Generic.%s_%s (Assembly=Haldex.Velmor.Polyra)' type, "
            "an error occurred - Method '%s' not found (error=-5)" % (word, tag, entry))


REFERENCED = "one or more refereced type is not initialized"


def test_a_failed_referenced_host_is_chained_under_the_types_own_error(tmp_path):
    out = run_state(tmp_path, ["Velmor.Loomix.Generic.SiApiEnumerable_BA8236A1.GetEnumerator"], [
        ("ilist", "p.Node('n').child_nodes"),
        ("list", "g.new('list', 'BA8236A1')"),
        ("query", "g.is_not_valid('BA8236A1', 'list')"),
        ("own query", "g.is_not_valid('BA8236A1', 'ilist')"),
        ("other", "g.new('ilist', 'F77919C5')"),
        ("python list", "g.convert('ilist', 'BA8236A1', [1])"),
    ])
    text = gn_missing("SiApiEnumerable", "BA8236A1", "GetEnumerator")
    for case in ("ilist", "list"):
        # Raised afresh on every use, the same each time.
        assert out[case] == [["TypeError", REFERENCED, text, True]] * 2
    assert out["other"] == [None, None] and out["python list"] == [None, None]
    # The list's state reports the referenced host's text; the list-interface host itself bound.
    assert out["query"][0] == ["ok", repr((True, text))]
    assert out["own query"][0] == ["ok", repr((False, "untouched"))]
    # The host was asked once, for all its users.
    assert out["binds"].count("Velmor.Loomix.Generic.SiApiEnumerable_BA8236A1.GetEnumerator") == 1


def test_an_own_failure_wins_and_the_referenced_hosts_are_not_built(tmp_path):
    out = run_state(tmp_path, ["Velmor.Loomix.Generic.SiApiCntList_BA8236A1.SqGetItem",
                               "Velmor.Loomix.Generic.SiApiEnumerable_BA8236A1.GetEnumerator"], [
        ("ilist", "p.Node('n').child_nodes"),
        ("managed argument", "g.convert('ilist', 'BA8236A1', g.new('list', 'B3A70401'))"),
        ("none", "g.convert('ilist', 'BA8236A1', None)"),
    ])
    text = gn_missing("SiApiCntList", "BA8236A1", "SqGetItem")
    assert out["ilist"] == [["TypeError", text, None, True]] * 2
    assert out["managed argument"] == [["TypeError", text, None, True]] * 2
    assert out["none"] == [None, None]
    assert not [b for b in out["binds"] if "_BA8236A1." in b and "SiApiCntList_" not in b]


def test_the_collection_and_array_protocol_hosts_are_referenced_hosts(tmp_path):
    out = run_state(tmp_path, ["Velmor.Loomix.Generic.SiApiCntCollection_F77919C5.CountOf",
                               "Velmor.Loomix.Interop.SiApiArray.SqLength"], [
        ("ilist", "g.new('ilist', 'F77919C5')"),
        ("array", "g.new('array', '23DE84C0')"),
    ])
    assert out["ilist"][0] == ["TypeError", REFERENCED, gn_missing("SiApiCntCollection", "F77919C5", "CountOf"), True]
    kind, text, cause, same = out["array"][0]
    assert (kind, text, same) == ("TypeError", REFERENCED, True) and "Velmor.Loomix.Interop.SiApiArray" in cause
    # The array's enumerable host is not asked once the protocol state failed.
    assert "Velmor.Loomix.Generic.SiApiEnumerable_23DE84C0.GetEnumerator" not in out["binds"]


def test_an_invalid_iterator_type_releases_the_enumerator(tmp_path):
    out = run_state(tmp_path, ["Velmor.Loomix.Generic.SiApiEnumerator_BA8236A1.MoveNext"], [
        ("iter", "iter(p.Node('n').child_nodes)"),
    ])
    assert out["iter"] == [["TypeError", gn_missing("SiApiEnumerator", "BA8236A1", "MoveNext"), None, True]] * 2
    # The enumerator obtained before the iterator type refused is released.
    assert out["leaked"] == 0


def test_argument_only_hosts_gate_managed_objects_only(tmp_path):
    out = run_state(tmp_path, ["Velmor.Loomix.Generic.SiApiList_289FE3BD.btp_IsAssignable",
                               "Velmor.Loomix.Generic.SiApiArray_422E2CC8.btp_IsAssignable"], [
        ("list managed", "g.convert('list', '289FE3BD', g.new('list', 'B3A70401'))"),
        ("list python", "g.convert('list', '289FE3BD', [])"),
        ("array managed", "g.convert('array', '422E2CC8', g.new('list', 'B3A70401'))"),
        ("array python", "g.convert('array', '422E2CC8', (True,))"),
    ])
    assert out["list managed"][0] == ["TypeError", gn_missing("SiApiList", "289FE3BD", "btp_IsAssignable"), None, True]
    assert out["array managed"][0] == ["TypeError", gn_missing("SiApiArray", "422E2CC8", "btp_IsAssignable"), None,
                                       True]
    assert out["list python"] == [None, None] and out["array python"] == [None, None]
