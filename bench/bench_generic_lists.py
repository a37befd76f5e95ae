"""Benchmark of the generic list wrappers, run on demand (not a test):

    ./run python bench/bench_generic_lists.py

Measures, on managed lists of 100,000 items beside a Python list of the same items:
  - an item read, `lst[i]`, for every index;
  - an item write, `lst[i] = v`, for every index;
  - `list(lst)`, the whole list through the iterator wrapper.
Over two element categories: int32 values (the list interface `_IListWrapper_1C150A13`, whose
items cross by value) and Node objects (the list `_ListWrapper_BA8236A1`, whose items are handles
that become new wrappers). The figures run twice: against the stand-in's entries, and with
VELMOR_STANDIN_FLOOR=1, under which the item, store and enumeration entries return at once with
an item of the right shape (the floor is what our own code costs). Each figure is the best of several processes. Needs the test-only probes (build/testsite).
"""
import benchsupport as bs

ITEMS = r"""
import json, sys
from benchsupport import timed as best
import velmor.polyra as polyra
import velmor_gn_hosts_probe as probe
probe.start(polyra.__file__)
N = 100000
which = sys.argv[1]
if which == "int32":
    values = list(range(N))
    managed = probe.new("ilist", "1C150A13")
    value = 7
else:
    values = [polyra.Node("n%d" % i) for i in range(N)]
    managed = probe.new("list", "BA8236A1")
    value = values[0]
managed.extend(values)
py = list(values)

def read(seq):
    def run():
        for i in range(N):
            seq[i]
    return run

def write(seq):
    def run():
        for i in range(N):
            seq[i] = value
    return run

def whole(seq):
    return lambda: list(seq)

print(json.dumps({"read": [best(read(managed)), best(read(py))],
                  "write": [best(write(managed)), best(write(py))],
                  "list": [best(whole(managed)), best(whole(py))]}))
"""


def best_of(which, floor, rounds=3):
    return bs.best_of({which: lambda: bs.run_json(ITEMS, which, floor=floor, paths=("testsite", "site"))},
                      rounds)[which]


def main():
    print("  %-44s %12s  %12s  %12s  %-8s %-8s %s" % ("", "velmor", "floor", "Python", "/Python", "/floor",
                                                    "floor/Python"))
    for which in ("int32", "Node"):
        real, floor = best_of(which, False), best_of(which, True)
        for key, what in (("read", "item read"), ("write", "item write"), ("list", "list(lst)")):
            ours, theirs, low = real[key][0], real[key][1], floor[key][0]
            print("  %-44s %9.1f ms  %9.1f ms  %9.2f ms  x%-7.1f x%-7.1f x%.1f" % (
                "%s of 100,000 %s items (vs list)" % (what, which), ours * 1e3, low * 1e3, theirs * 1e3,
                ours / theirs, ours / low, low / theirs))


if __name__ == "__main__":
    main()
