"""Benchmark of the interop paths, run on demand (not a test):

    ./run python bench/bench_interop.py

Measures, each beside the same work done by Python itself:
  - the import time of each module (a fresh process per import);
  - an item read and an item write through a managed list from Python;
  - handing a 1,000,000-item Python list to the managed side, which reads it back through the
    collection callbacks (an array list extended in place by the Python list);
  - reading 100 MB from a managed stream through _StreamWrapper, beside BytesIO reads that copy
    as ours do (a whole-buffer BytesIO.read() otherwise hands back the very object it holds).
The managed side is the stand-in platform, so the figures measure the native layer and the
boundary, not a managed library. The list figures run twice: against the stand-in's entries, and
with VELMOR_STANDIN_FLOOR=1, under which the entries they drive return a fixed result at once;
that second figure (the floor) is what our own code costs, and the difference is the stand-in's
share. Each group runs in its own process, because the host and the callback registrations are
once per process. Needs the test-only probes (build/testsite).
"""
import json

import benchsupport as bs

PATHS = ("testsite", "site")

IMPORT = r"""
import sys, time
name = sys.argv[1]
start = time.perf_counter()
__import__(name)
print(time.perf_counter() - start)
"""

LIST_ITEMS = r"""
import json
import benchsupport as bs
import velmor_protocol_probe_a as probe
probe.start()
N = 1000
py = list(range(N))
managed = probe.new_list(py)

def per_item(fn):
    return bs.timed(fn, 200) / N

def read(seq):
    def run():
        for i in range(N):
            seq[i]
    return run

def write(seq):
    def run():
        for i in range(N):
            seq[i] = i
    return run

print(json.dumps({"read": [per_item(read(managed)), per_item(read(py))],
                  "write": [per_item(write(managed)), per_item(write(py))]}))
"""

LIST_PASS = r"""
import json, os, time
import velmor_protocol_probe_b as probe
probe.start_host()
items = list(range(1000000))
managed = probe.new_arraylist([])
start = time.perf_counter()
managed += items
managed_time = time.perf_counter() - start
assert os.environ.get("VELMOR_STANDIN_FLOOR") == "1" or len(managed) == len(items)
target = []
start = time.perf_counter()
target += items
print(json.dumps([managed_time, time.perf_counter() - start]))
"""

STREAM_READ = r"""
import io, json, time
import velmor_protocol_probe_b as probe
probe.start_host()
SIZE = 100 * 1024 * 1024
data = bytes(SIZE)
stream = probe.new_stream(data, 0)
start = time.perf_counter()
got = stream.read()
managed_time = time.perf_counter() - start
assert len(got) == SIZE
buffer = bytearray(1024 * 1024)
stream.seek(0)
start = time.perf_counter()
while stream.readinto(buffer):
    pass
managed_chunks = time.perf_counter() - start
py = io.BytesIO(data)
# A view of the buffer held makes read() copy, as ours does, instead of handing back `data`.
view = py.getbuffer()
start = time.perf_counter()
copy = py.read()
py_time = time.perf_counter() - start
assert copy is not data and len(copy) == SIZE
del copy, view
py.seek(0)
start = time.perf_counter()
while py.readinto(buffer):
    pass
py_chunks = time.perf_counter() - start
print(json.dumps({"read": [managed_time, py_time], "readinto_1mb": [managed_chunks, py_chunks]}))
"""


def run(code, *args, floor=False):
    return bs.run(code, *args, floor=floor, paths=PATHS)


def best_of(code, figures, rounds=7):
    """The real and the floor figures of `code`, each the best of `rounds` processes run in turn."""
    got = bs.best_of({floor: (lambda floor=floor: figures(json.loads(run(code, floor=floor))))
                      for floor in (False, True)}, rounds)
    return got[False], got[True]


def row(what, ours, floor, theirs, unit="s"):
    scale, unit_text = (1e9, "ns") if unit == "ns" else (1e3, "ms")
    ratio = ours / theirs if theirs else float("inf")
    if floor is None:
        floor_text, over_floor = "%13s" % "-", ""
    else:
        floor_text, over_floor = "%10.1f %s" % (floor * scale, unit_text), "  x%.1f" % (ours / floor)
    print("  %-50s %10.1f %s  %s  %10.1f %s  x%-7.1f%s" % (what, ours * scale, unit_text, floor_text,
                                                         theirs * scale, unit_text, ratio, over_floor))


def main():
    print("  %-50s %13s  %13s  %13s  %-8s %s" % ("", "velmor", "floor", "Python", "/Python", "/floor"))
    imports = {name: min(float(run(IMPORT, name)) for _ in range(5))
               for name in ("velmor.tivorn", "velmor.polyra", "decimal", "enum")}
    row("import velmor.tivorn (vs import decimal)", imports["velmor.tivorn"], None, imports["decimal"])
    row("import velmor.polyra (vs import decimal)", imports["velmor.polyra"], None, imports["decimal"])
    row("import velmor.polyra (vs import enum)", imports["velmor.polyra"], None, imports["enum"])
    items, floor = best_of(LIST_ITEMS, lambda got: [got["read"], got["write"]])
    row("managed list item read (vs list)", items[0][0], floor[0][0], items[0][1], "ns")
    row("managed list item write (vs list)", items[1][0], floor[1][0], items[1][1], "ns")
    (managed, python), (floor, _) = best_of(LIST_PASS, lambda got: got)
    row("1,000,000-item list to the managed side (vs +=)", managed, floor, python)
    stream = json.loads(run(STREAM_READ))
    row("100 MB read() through _StreamWrapper (vs BytesIO copy)", stream["read"][0], None, stream["read"][1])
    row("100 MB readinto(1 MB) through _StreamWrapper", stream["readinto_1mb"][0], None, stream["readinto_1mb"][1])


if __name__ == "__main__":
    main()
