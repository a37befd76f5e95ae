"""Benchmark of the generic collection paths, run on demand (not a test):

    ./run python bench/bench_generic.py

Measures, beside what Python itself does with the same data:
  - a 1,000,000-item Python list of ints handed to a managed int32[] parameter (the 3D module's
    int32 array converter lends the list, and the managed method copies it through the int32
    list callbacks), beside array.array('i', list);
  - a 1,000,000-item managed int32 array read back into a Python list (list() over the array
    wrapper: its iteration slot and one managed step per item), beside list(array).
The managed side is the stand-in platform. Each figure runs twice: against the stand-in's
entries, and with VELMOR_STANDIN_FLOOR=1, under which the managed method returns at once without
reading its argument; the first run's excess over the floor is the stand-in's share. Each run
has its own process. Needs build/bench (the module bench_generic_probe).
"""
import json
import os
import pathlib
import subprocess
import sys

BUILD = pathlib.Path(os.environ.get("VELMOR_BUILD_DIR", pathlib.Path(__file__).resolve().parents[1] / "build"))

RUN = r"""
import array, json, sys, time
import velmor.polyra as polyra
import bench_generic_probe as probe
probe.start(polyra.__file__)
N = 1000000
items = list(range(N))

def best(fn, rounds=5):
    t = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        t = min(t, time.perf_counter() - start)
    return t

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
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([str(BUILD / "bench"), str(BUILD / "site"), env.get("PYTHONPATH", "")])
    env["NETCORE_WRAPPER_NETCORE_DIR_velmor"] = str(BUILD / "dotnet")
    env["NETCORE_WRAPPER_ASSEMBLY_DIR_velmor"] = str(BUILD / "assemblies")
    if floor:
        env["VELMOR_STANDIN_FLOOR"] = "1"
    else:
        env.pop("VELMOR_STANDIN_FLOOR", None)
    done = subprocess.run([sys.executable, "-c", RUN, "1" if floor else "0"], env=env, capture_output=True,
                          text=True, timeout=600)
    if done.returncode != 0:
        raise SystemExit(done.stdout + done.stderr)
    return json.loads(done.stdout.splitlines()[-1])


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
