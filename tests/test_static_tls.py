"""The modules load into a process whose static TLS is used up by the libraries loaded before
them: nothing of theirs, nor of the stand-in platform they start, asks for static TLS.

The child fills what the interpreter left of its static TLS with libraries of initial-exec
thread-locals (largest first, each size loaded again until it no longer fits, down to one byte),
shows that not one more byte fits, then imports both modules and makes a call that starts the host."""
import shutil

import pytest

from isolated import run_child, run_python

# Its own, not interposed: a global of the same name in a library loaded before would be used instead.
EATER = r"""
static __attribute__((tls_model("initial-exec"))) __thread char eaten[SIZE];
char* eat(void) { return eaten; }
"""

SIZES = [1 << k for k in range(20, -1, -1)]

CHILD = r"""
import ctypes, os, shutil, sys
folder = sys.argv[1]
loaded, copies = [], 0

def load(size):
    global copies
    copies += 1  # a library of the same path would load once: each load is a copy of its own
    path = os.path.join(folder, "copy_%d.so" % copies)
    shutil.copy(os.path.join(folder, "eat_%d.so" % size), path)
    try:
        loaded.append(ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL))
        return True
    except OSError as error:
        if "static TLS" not in str(error):
            raise
        return False

for size in [int(s) for s in sys.argv[2:]]:
    while load(size):
        pass
assert loaded and not load(1), "the static TLS is not used up"
import velmor.tivorn, velmor.polyra
from velmor.polyra import utilities
print(utilities.Vector3(1.0, 2.0, 3.0).y, len(loaded))
"""


def test_both_modules_import_and_call_when_no_static_tls_is_left(tmp_path):
    compiler = shutil.which("gcc") or shutil.which("cc")
    if compiler is None:
        pytest.skip("no C compiler to build the libraries that use up the static TLS")
    source = tmp_path / "eater.c"
    source.write_text(EATER)
    for size in SIZES:
        built = run_child([compiler, "-shared", "-fPIC", "-DSIZE=%d" % size, "-o",
                           str(tmp_path / ("eat_%d.so" % size)), str(source)])
        assert built.returncode == 0, built.stderr
    done = run_python(CHILD, str(tmp_path), *map(str, SIZES))
    assert done.returncode == 0, done.stderr
    assert done.stdout.split()[0] == "2.0"
