"""Importing velmor.tivorn: the success path and every failure path, each in its own process."""
import pytest

from isolated import import_outcomes

EXCHANGE = "Velmor.Loomix.Interop.ExchangeHost"
OBJECT = "Velmor.Loomix.Interop.ObjectHost"
LOAD_ERROR = "One or more errors occurred while loading the module 'velmor.tivorn' (%d)"
DEP = "Unable to import module dependencies. Cannot import the velmor.quenda module. "


def missing(type_name, method, status=-5):
    return ("While initializing the host for the '%s (Assembly=Haldex.Velmor.Tivorn)' type, an error "
            "occurred - Method '%s' not found (error=%d)" % (type_name, method, status))


def chain_of(outcome):
    assert not outcome["ok"]
    return [(link["type"], link["message"]) for link in outcome["chain"]]


def test_import_succeeds_and_twice_is_the_same_module():
    assert import_outcomes("velmor.tivorn", "velmor.tivorn") == [{"ok": True}, {"ok": True}]


@pytest.mark.parametrize("controls, cause", [
    ({"NETCORE_WRAPPER_NETCORE_DIR_velmor": "/nonexistent"}, ("TypeError", "DynamicLibrary::load")),
    ({"VELMOR_STANDIN_HIDE": EXCHANGE + ".InitServices"}, ("TypeError", missing(EXCHANGE, "InitServices"))),
    ({"VELMOR_STANDIN_HIDE": OBJECT + ".Dispose"}, ("TypeError", missing(OBJECT, "Dispose"))),
    ({"VELMOR_STANDIN_LOAD_RESULT": "0"}, ("TypeError", "init coreclr wap")),
], ids=["wrapper library missing", "exchange entry hidden", "object entry hidden", "wrapper load fails"])
def test_host_failures_are_1007(controls, cause):
    # A second attempt in the same process reports the same failure again: a final one (the
    # library loaded), or a fresh attempt with the variable still wrong (no library found).
    first, second = import_outcomes("velmor.tivorn", "velmor.tivorn", **controls)
    assert chain_of(first) == [("ImportError", LOAD_ERROR % -1007), cause]
    assert first["chain"][0]["context_is_cause"]
    assert chain_of(second) == chain_of(first)


def test_quenda_failing_to_import_is_1008():
    outcome, = import_outcomes("velmor.tivorn", VELMOR_STANDIN_QUENDA_FAIL_IMPORT=1)
    chain = chain_of(outcome)
    assert chain[0] == ("ImportError", LOAD_ERROR % -1008)
    assert chain[1][1].startswith(DEP)


def test_quenda_version_outside_the_accepted_range_is_1008():
    outcome, = import_outcomes("velmor.tivorn", VELMOR_STANDIN_QUENDA_VERSION="25.6.0.0")
    assert chain_of(outcome)[:2] == [
        ("ImportError", LOAD_ERROR % -1008),
        ("ImportError", DEP + "The velmor.quenda module found has a version ('25.6.0.0') that is lower than "
                              "the referenced version of that module ('25.7.0.0')."),
    ]
    outcome, = import_outcomes("velmor.tivorn", VELMOR_STANDIN_QUENDA_THRESHOLD="25.7.0.1")
    assert chain_of(outcome)[0] == ("ImportError", LOAD_ERROR % -1008)
    # A threshold equal to the referenced version, and a newer VERSION, are accepted.
    assert import_outcomes("velmor.tivorn", VELMOR_STANDIN_QUENDA_VERSION="26.0.0.0",
                           VELMOR_STANDIN_QUENDA_THRESHOLD="25.7.0.0") == [{"ok": True}]


def test_missing_capsule_is_1008_chained_onto_the_capsule_error():
    outcome, = import_outcomes("velmor.tivorn", VELMOR_STANDIN_QUENDA_NO_CAPSULE=1)
    chain = chain_of(outcome)
    assert chain[:2] == [("ImportError", LOAD_ERROR % -1008),
                         ("ImportError", "can't import capsule 'velmor.quenda._C_APIF'")]
