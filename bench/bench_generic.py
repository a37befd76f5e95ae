"""Benchmark of the generic collection paths, run on demand (not a test):

    ./run python bench/bench_generic.py

Measures, beside what Python itself does with the same data:
  - a 1,000,000-item Python list of ints handed to a managed int32[] parameter (the 3D module's
    int32 array converter lends the list, and the managed method copies it through the int32
    list callbacks), beside array.array('i', list);
  - a 1,000,000-item managed int32 array read back into a Python list (list() over the array
    wrapper: its iteration slot and one managed step per item), beside list(array).
The managed side is the stand-in platform. Each figure runs twice: against the stand-in's
entries, and with VELMOR_STANDIN_FLOOR=1, under which the managed method still reads its argument
item by item through our int32 callbacks but keeps nothing; the first run's excess over the floor
is the stand-in's share. Each run has its own process. Needs build/bench (the module
bench_generic_probe).
"""
import benchsupport as bs

RUN = r"""
import array, json, sys
from benchsupport import timed as best
import velmor.polyra as polyra
import bench_generic_probe as probe
probe.start(polyra.__file__)
N = 1000000
items = list(range(N))

out = {"pass": best(lambda: probe.pass_list(items)), "array.array": best(lambda: array.array("i", items))}
floor = sys.argv[1] == "1"
if not floor:
    managed = probe.managed_array(items)
    assert list(managed) == items
    out["read"] = best(lambda: list(managed))
    native = array.array("i", items)
    out["list(array)"] = best(lambda: list(native))
print(json.dumps(out))
"""


def run(floor):
    return bs.run_json(RUN, "1" if floor else "0", floor=floor, timeout=600)


def main():
    full, floor = run(False), run(True)
    ms = lambda s: "%8.1f ms" % (s * 1e3)  # noqa: E731
    print("1,000,000 ints, best of 5")
    print("  Python list -> managed int32[]   %s  (floor %s)  array.array('i', list) %s  ratio %.2f (floor %.2f)"
          % (ms(full["pass"]), ms(floor["pass"]), ms(full["array.array"]), full["pass"] / full["array.array"],
             floor["pass"] / full["array.array"]))
    print("  managed int32 array -> list()    %s  list(array) %s  ratio %.2f"
          % (ms(full["read"]), ms(full["list(array)"]), full["read"] / full["list(array)"]))


if __name__ == "__main__":
    main()
