"""What a managed `object` parameter costs by the kind of Python value it gets; run on demand (not
a test):

    ./run python bench/bench_object_value.py [--keep DIR] [--rounds N]

`node.set_property("p", value)` on a velmor.polyra Node, with an int (the cheapest kind) beside a
str (the target: within 1.5x of the int, instructions and wall time alike), and for information a
tuple, a bytes object and a str subclass. The object-value converter gives a value of exactly
str, bytes, bytearray, memoryview, list or tuple its kind without importing decimal, uuid and the
date-time API; a subclass, like any other object, is still tested against those imported types
on every call, so the str subclass shows what the imports cost.

The first table counts instructions (valgrind --tool=callgrind) per call inside the method (the
method descriptor's C function called directly by bench_probe, the arguments made beforehand),
with the stand-in's part of it (its property store) apart. The second counts the whole statement
in a Python loop (an empty loop taken off) and times it (the best of N processes). The stand-in
computes: its property store is part of every figure, the same on every row.
With --keep DIR the callgrind dumps stay in DIR for callgrind_annotate.
"""
import argparse

import benchsupport as bs
from bench_k3 import standin_share

# (key, what, the value's expression in the child)
VALUES = (("int", "an int, 1", "1"),
          ("str", "a str, 'v'", "'v'"),
          ("tuple", "a tuple, ()", "()"),
          ("bytes", "bytes, b'v'", "b'v'"),
          ("str_subclass", "a str subclass instance", "Text('v')"))
TARGET = 1.5  # str against int

CHILD = r"""
import json, sys
import benchsupport as bs
import velmor.polyra as polyra
mode = sys.argv[1]

class Text(str):
    pass

node = polyra.Node()
N = 2000
R = range(N)
VALUES = {%s}
set_property = node.set_property

def loop(value):
    def run():
        for _ in R:
            set_property("p", value)
    return run

def empty():
    for _ in R:
        pass

loops = {key: loop(value) for key, value in VALUES.items()}
for fn in loops.values():
    fn()  # the interpreter's adaptive steps and the stand-in's property table settle first
if mode == "wall":
    print(json.dumps(bs.per_call(loops, N)))
    sys.exit()

import bench_probe as probe
descriptor = next(vars(k)["set_property"] for k in type(node).__mro__ if "set_property" in vars(k))
for _ in range(2):  # the second round is the one kept: the first warms the caches and free lists
    for key, value in VALUES.items():
        probe.method(key, descriptor, node, ("p", value), N)
        probe.section(key + ":statement", loops[key])
    probe.section("empty:statement", empty)
print(json.dumps({"n": N}))
""" % ", ".join("%r: %s" % (key, expression) for key, _, expression in VALUES)


def instructions(keep):
    dumps = bs.callgrind(CHILD, "instructions", keep=keep)
    n = 2000
    got = {}
    empty = dumps["empty:statement"].total() / n
    for key, _, _ in VALUES:
        dump = dumps[key]
        probe = sum(v for o, v in dump.own.items() if o and "/bench_probe." in o)
        got[key] = (dump.total() - probe) / n
        got[key + ":standin"] = standin_share(dump) / n
        statement = dumps[key + ":statement"]
        got[key + ":statement"] = statement.total() / n - empty
        got[key + ":statement:standin"] = standin_share(statement) / n
    return got


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--keep", help="keep the callgrind dumps in this folder")
    parser.add_argument("--rounds", type=int, default=5, help="processes for the wall times (best of)")
    options = parser.parse_args()
    bs.require("bench_probe")
    if not bs.valgrind():
        raise SystemExit("valgrind is missing (Debian package valgrind): the table counts instructions")
    ir = instructions(options.keep)
    wall = bs.best_of({"wall": lambda: bs.run_json(CHILD, "wall")}, options.rounds)["wall"]

    print("node.set_property('p', value), instructions per call inside the method (callgrind):")
    print("  %-26s %7s %8s %7s  %s" % ("", "total", "stand-in", "own", "/int"))
    for key, what, _ in VALUES:
        own = ir[key] - ir[key + ":standin"]
        print("  %-26s %7.0f %8.0f %7.0f  x%.2f" % (what, ir[key], ir[key + ":standin"], own, ir[key] / ir["int"]))
    print()
    print("The whole statement in a Python loop (an empty loop taken off): instructions (callgrind) and wall")
    print("time (ns, best of %d processes)" % options.rounds)
    print("  %-26s %7s %7s | %7s %6s" % ("", "instr", "/int", "ns", "/int"))
    for key, what, _ in VALUES:
        statement, ns = ir[key + ":statement"], wall[key] * 1e9
        print("  %-26s %7.0f  x%-5.2f | %7.1f  x%.2f" % (what, statement, statement / ir["int:statement"], ns,
                                                       ns / (wall["int"] * 1e9)))
    print()
    ratios = {"instructions in the method": ir["str"] / ir["int"],
              "instructions of the statement": ir["str:statement"] / ir["int:statement"],
              "wall time of the statement": wall["str"] / wall["int"]}
    for what, r in ratios.items():
        print("str against int, %s: x%.2f (target x%.2f: %s)" % (what, r, TARGET, "met" if r <= TARGET else "NOT met"))


if __name__ == "__main__":
    main()
