"""Shared pieces of the protocol case files: the started probe, the ledger, the call log."""
import gc

import velmor_probe as ledger_probe
import velmor_protocol_probe_a as probe
from protocol_helpers import call_log, throwing  # noqa: F401 (for the case files)

probe.start()


def live():
    gc.collect()
    return ledger_probe.ledger()
