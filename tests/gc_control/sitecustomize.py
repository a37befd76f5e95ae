"""The site customization of every child process of the suites (isolated.Child puts this folder
first on their path).

The stacks on demand: with VELMOR_CHILD_STACKS set (by isolated.Child), SIGUSR1 makes the
process write every thread's stack to that file, which the parent reads when the child passes
its deadline before it kills it. No thread is started for it.

The suites' collector control, VELMOR_TEST_GC_THRESHOLD (off unless set; see tests/README.md):
"N" or "N,N1,N2", the collector's thresholds (those not given stay as they are). 1 runs it at
nearly every allocation, so that a verdict that hangs on when it runs shows. conftest.py applies
it to every pytest process, and the children the suites start apply it here."""
import faulthandler
import gc
import os
import signal

_stacks = None  # the dump's file, kept open for the handler


def register_stacks():
    global _stacks
    path = os.environ.get("VELMOR_CHILD_STACKS")
    if not path or not hasattr(signal, "SIGUSR1"):
        return
    try:
        _stacks = open(path, "a")
    except OSError:
        return  # a file this user may not write: the parent finds no dump and says so
    faulthandler.register(signal.SIGUSR1, file=_stacks, all_threads=True)


def apply():
    text = os.environ.get("VELMOR_TEST_GC_THRESHOLD")
    if not text:
        return
    asked = [int(part) for part in text.split(",")]
    if not 1 <= len(asked) <= 3 or any(n < 1 for n in asked):
        raise ValueError("VELMOR_TEST_GC_THRESHOLD is one to three positive counts: %r" % text)
    gc.set_threshold(*(asked + list(gc.get_threshold()[len(asked):])))


register_stacks()
apply()
