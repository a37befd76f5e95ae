"""The ten protocol hosts and the frame of the interface protocol types. The cases on a started
host are in cases_protocol_hosts.py; each failed-binding scenario gets its own process."""
import json

import pytest

from isolated import run_python


# Starts the host with the stand-in's controls, reports the named hosts' records and what using
# each interface type does, then the ledger.
_SCENARIO = r"""
import json, sys
import velmor_probe as ledger
import velmor_protocol_probe_a as p
p.start()
report = {"hosts": {name: p.host_state(name) for name in sys.argv[1].split(",")}, "uses": {}}
def chain(error):
    links = []
    while error is not None:
        links.append([type(error).__name__, str(error), error.__context__ is error.__cause__])
        error = error.__cause__
    return links
uses = {
    "IList": lambda: p.new_list([1]),
    "ICol": lambda: p.new_collection([1]),
    "Iterable": lambda: p.rewrap(p.new_object(), p.IterableWrapper),
    "IterAssignable": lambda: p.IterWrapper._is_assignable(p.new_object()),
    "IterTypeOf": lambda: type(p.IterWrapper._type_of()).__name__,
    "ListCastTo": lambda: p.IListWrapper._cast_to(None),
    "ListParam": lambda: p.param("ilist", p.new_object()),
    "IterOfList": lambda: iter(p.new_list([1])),
}
for name, use in uses.items():
    try:
        result = use()
        report["uses"][name] = ["ok", repr(result) if isinstance(result, (bool, str)) else type(result).__name__]
    except BaseException as error:
        report["uses"][name] = chain(error)
    result = None
report["ledger"] = ledger.ledger()
print("REPORT " + json.dumps(report))
"""


def scenario(hidden, hosts):
    done = run_python(_SCENARIO, ",".join(hosts), VELMOR_STANDIN_HIDE=hidden)
    lines = [line for line in done.stdout.splitlines() if line.startswith("REPORT ")]
    assert done.returncode == 0 and lines, done.stdout + done.stderr
    report = json.loads(lines[-1][len("REPORT "):])
    assert report["ledger"]["live"] == 0 and report["ledger"]["double_frees"] == 0
    return report


def missing(managed_type, entry):
    return ("While initializing the host for the 'Velmor.Loomix.Interop.%s (Assembly=Haldex.Velmor.Polyra)' type, "
            "an error occurred - Method '%s' not found (error=-5)" % (managed_type, entry))


def test_a_missing_third_entry_stops_the_binding_there():
    report = scenario("Velmor.Loomix.Interop.SiApiCntCollection.CountOf", ["ICol", "IList"])
    col = report["hosts"]["ICol"]
    assert col["slots"] == [True, True] + [False] * 5
    assert col["not_valid"] and col["error"] == missing("SiApiCntCollection", "CountOf")
    # The list host binds; the list type fails through the collection host it depends on.
    assert not report["hosts"]["IList"]["not_valid"] and all(report["hosts"]["IList"]["slots"])
    assert report["uses"]["ICol"] == [["TypeError", col["error"], True]]
    assert report["uses"]["IList"] == [
        ["TypeError", "one or more refereced type is not initialized", True], ["TypeError", col["error"], True]]
    assert report["uses"]["ListCastTo"] == report["uses"]["IList"]
    assert report["uses"]["ListParam"] == report["uses"]["IList"]


def test_only_the_iterable_host_failed():
    report = scenario("Velmor.Loomix.Interop.SiApiEnumerable.GetEnumerator", ["Iterable", "Iter"])
    error = missing("SiApiEnumerable", "GetEnumerator")
    assert report["hosts"]["Iterable"]["slots"] == [False] * 5 and report["hosts"]["Iterable"]["error"] == error
    chained = [["TypeError", "one or more refereced type is not initialized", True], ["TypeError", error, True]]
    assert report["uses"]["IList"] == chained and report["uses"]["ICol"] == chained
    assert report["uses"]["Iterable"] == [["TypeError", error, True]]
    # The iterator type does not depend on the iterable host.
    assert report["uses"]["IterAssignable"] == ["ok", "False"]
    assert report["uses"]["IterTypeOf"] == ["ok", "'Type'"]


def test_a_failed_iterator_host_fails_iteration_and_releases_the_enumerator():
    report = scenario("Velmor.Loomix.Interop.SiApiEnumerator.MoveNext", ["Iter"])
    error = missing("SiApiEnumerator", "MoveNext")
    assert report["uses"]["IterOfList"] == [["TypeError", error, True]]
    assert report["uses"]["IList"] == ["ok", "_IListWrapper"]  # the ledger check shows the release


@pytest.mark.parametrize("hidden, host, position", [
    ("Velmor.Loomix.Interop.SiApiCntList.SqSetItemNoCheck", "IList", 3),
    ("Velmor.Loomix.Interop.SiApiArray.SqSetItemNoChek", "Array", 5),
    ("Velmor.Loomix.Interop.SiApiArrayList.SqSetItemNoChek", "ArrList", 8),
    ("Velmor.Loomix.Interop.SiApiStream.btp_CastAs", "Stream", 15),
])
def test_each_host_names_its_first_missing_entry(hidden, host, position):
    state = scenario(hidden, [host])["hosts"][host]
    entry = hidden.rsplit(".", 1)[1]
    assert state["entries"][position] == entry
    assert state["slots"] == [True] * position + [False] * (len(state["slots"]) - position)
    assert state["error"] == missing(hidden.split(".")[3], entry)
