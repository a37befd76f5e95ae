"""Shared pieces of the protocol case files: the started probe, the ledger, the call log."""
import contextlib
import gc
import os
import tempfile

import velmor_probe as ledger_probe
import velmor_protocol_probe_a as probe

probe.start()


def live():
    gc.collect()
    return ledger_probe.ledger()


@contextlib.contextmanager
def call_log():
    """Collects the stand-in's call lines made inside the block as (member, summary) pairs
    of the protocol and fixture types."""
    fd, path = tempfile.mkstemp(prefix="velmor_calls_")
    os.close(fd)
    lines = []
    os.environ["VELMOR_STANDIN_CALL_LOG"] = path
    try:
        yield lines
    finally:
        os.environ.pop("VELMOR_STANDIN_CALL_LOG", None)
        with open(path) as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 3)
                if len(parts) >= 3 and parts[0] == "call":
                    member = parts[2].rsplit(".", 1)[-1]
                    lines.append((member, parts[3] if len(parts) > 3 else ""))
        os.unlink(path)


@contextlib.contextmanager
def throwing(*members):
    """Makes the named stand-in entries throw a managed exception inside the block."""
    os.environ["VELMOR_STANDIN_THROW"] = ",".join(members)
    try:
        yield
    finally:
        os.environ.pop("VELMOR_STANDIN_THROW", None)
