"""The suites' collector control, VELMOR_TEST_GC_THRESHOLD (off unless set; see tests/README.md):
"N" or "N,N1,N2", the collector's thresholds (those not given stay as they are). 1 runs it at
nearly every allocation, so that a verdict that hangs on when it runs shows. conftest.py applies
it to every pytest process, and while it is set isolated.py puts this folder first on the path of
the scripts the suites start, whose start-up applies it as their site customization."""
import gc
import os


def apply():
    text = os.environ.get("VELMOR_TEST_GC_THRESHOLD")
    if not text:
        return
    asked = [int(part) for part in text.split(",")]
    if not 1 <= len(asked) <= 3 or any(n < 1 for n in asked):
        raise ValueError("VELMOR_TEST_GC_THRESHOLD is one to three positive counts: %r" % text)
    gc.set_threshold(*(asked + list(gc.get_threshold()[len(asked):])))


apply()
