"""Shared pieces of the protocol case files: the started probe, the ledger, the call log."""
import gc

import pytest

import velmor_probe as ledger_probe
import velmor_protocol_probe_a as probe
from protocol_helpers import call_log, throwing  # noqa: F401 (for the case files)

probe.start()


def live():
    gc.collect()
    return ledger_probe.ledger()


@pytest.fixture(scope="module", autouse=True)
def ledger_back_at_its_start():
    """After the last case of the file, whichever ran and in whatever order, every handle the
    cases took is released (a teardown failure fails the run)."""
    start = live()
    yield
    end = live()
    assert end["live"] == start["live"], (start, end)
    assert end["double_frees"] == 0 and end["stale_uses"] == 0, end
