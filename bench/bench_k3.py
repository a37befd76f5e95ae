"""Our own cost per call at the stand-in's floor, beside two hand-written C-API baselines; run on
demand (not a test), one command for the whole table:

    ./run python bench/bench_k3.py [--keep DIR]

Five call shapes on velmor.polyra's wrappers with VELMOR_STANDIN_FLOOR=1 (the entries behind them
answer at once with a value of their declared type, so what is left is our code and the
interpreter), each beside the same shape on
  - bench_capi (bench/ext/capi_args.cpp): the calling form of the generated methods,
    METH_VARARGS | METH_KEYWORDS through PyArg_ParseTupleAndKeywords, a construction through
    tp_init; the baseline the targets are set against;
  - bench_capi_fast (bench/ext/capi_fast.cpp): the interpreter's own fast forms, METH_O,
    METH_FASTCALL | METH_KEYWORDS and a vectorcall construction, for information;
both with getset properties and a native library that does nothing.

The first table counts instructions (valgrind --tool=callgrind) per call inside the method: the
function the getset, the method table or the type hands the interpreter, called directly by
bench_probe with its arguments made beforehand and its result released afterwards (the
release is counted apart). The second counts the whole statement in a Python loop (lookup, call,
result release; an empty loop taken off) and times it (the best of five processes per column).
A last line counts the instructions per item of a Python list handed to a managed int32[]
parameter (the floor's method still reads every item through our callbacks).
With --keep DIR the callgrind dumps stay in DIR (one folder per column) for callgrind_annotate.
"""
import argparse
import json
import os

import benchsupport as bs

# (key, what, target against the same-form baseline)
SHAPES = (("name", "property read node.name (str)", 1.2),
          ("visible", "property read node.visible (bool)", 1.2),
          ("x", "value-type field read v.x", 1.2),
          ("construct", "value-type construction Vector3(1.0, 2.0, 3.0)", 1.5),
          ("single", "one signature get_animation_clip(\"x\")", 1.0),
          ("fourth", "4th of 5 overloads box.merge(1.0, 2.0, 3.0)", 1.25))

COLUMNS = (("velmor", "velmor"), ("bench_capi", "C-API"), ("bench_capi_fast", "C-API fast"))

CHILD = r"""
import json, sys
import benchsupport as bs
which, mode = sys.argv[1], sys.argv[2]
if which == "velmor":
    import velmor.polyra as m
    from velmor.polyra import utilities as u
    m.Vector3, m.BoundingBox = u.Vector3, u.BoundingBox
else:
    import importlib
    m = importlib.import_module(which)
node, scene, box, V = m.Node(), m.Scene(), m.BoundingBox(), m.Vector3
v = V(1.0, 2.0, 3.0)
N = 2000
R = range(N)

def name():
    for _ in R:
        node.name

def visible():
    for _ in R:
        node.visible

def x():
    for _ in R:
        v.x

def construct():
    for _ in R:
        V(1.0, 2.0, 3.0)

def single():
    for _ in R:
        scene.get_animation_clip("x")

def fourth():
    for _ in R:
        box.merge(1.0, 2.0, 3.0)

def empty():
    for _ in R:
        pass

loops = {"name": name, "visible": visible, "x": x, "construct": construct, "single": single, "fourth": fourth}
for fn in loops.values():
    fn()  # the interpreter's adaptive steps settle first
if mode == "wall":
    print(json.dumps(bs.per_call(loops, N)))
    sys.exit()

import bench_probe as probe

def found(owner, attribute):
    for klass in type(owner).__mro__:
        if attribute in vars(klass):
            return vars(klass)[attribute]
    raise SystemExit("no %s on %r" % (attribute, owner))

for _ in range(2):  # the second round is the one kept: the first warms the caches and free lists
    probe.getter("name", found(node, "name"), node, N)
    probe.getter("visible", found(node, "visible"), node, N)
    probe.getter("x", found(v, "x"), v, N)
    probe.construct("construct", V, (1.0, 2.0, 3.0), N)
    probe.method("single", found(scene, "get_animation_clip"), scene, ("x",), N)
    probe.method("fourth", found(box, "merge"), box, (1.0, 2.0, 3.0), N)
    for key, fn in loops.items():
        probe.section(key + ":statement", fn)
    probe.section("empty:statement", empty)
print(json.dumps({"n": N}))
"""


HAND_OVER = r"""
import array, json
import velmor.polyra as polyra
import bench_generic_probe as hand_over
import bench_probe as probe
hand_over.start(polyra.__file__)
items = list(range(100000))
for _ in range(2):
    probe.section("hand_over", lambda: hand_over.pass_list(items))
    probe.section("array", lambda: array.array("i", items))
print(json.dumps({"n": len(items)}))
"""


def standin(name):
    """The stand-in platform's object files: what the build puts under dotnet/ and assemblies/."""
    return name is not None and any(str(bs.BUILD / folder) + os.sep in name for folder in ("dotnet", "assemblies"))


def ours(name):
    """What the stand-in calls back into: our modules and the interpreter."""
    if name is None or standin(name):
        return False
    return str(bs.BUILD) + os.sep in name or os.path.basename(name).startswith(("python", "libpython"))


def standin_share(dump):
    return dump.share(standin, ours)


def instructions(which, keep):
    """{figure: instructions per call} of one column: for each shape, the count inside the method
    ("<key>"), the stand-in's part of it ("<key>:standin"), the same two for the release of the
    results and for the whole statement (less an empty loop)."""
    folder = os.path.join(keep, which) if keep else None
    dumps = bs.callgrind(CHILD, which, "instructions", floor=True, keep=folder)
    n = 2000

    def inside(label):
        dump = dumps[label]
        # The probe's own loop is outside the method.
        probe = sum(v for o, v in dump.own.items() if o and "/bench_probe." in o)
        return (dump.total() - probe) / n, standin_share(dump) / n

    got = {}
    empty = dumps["empty:statement"].total() / n
    for key, _, _ in SHAPES:
        got[key], got[key + ":standin"] = inside(key)
        got[key + ":release"], got[key + ":release:standin"] = inside(key + ":release")
        statement = dumps[key + ":statement"]
        got[key + ":statement"] = statement.total() / n - empty
        got[key + ":statement:standin"] = standin_share(statement) / n
    return got


def ratio(a, b):
    return a / b if b else float("inf")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--keep", help="keep the callgrind dumps in this folder")
    parser.add_argument("--rounds", type=int, default=5, help="processes per wall-time column (best of)")
    options = parser.parse_args()
    bs.require("bench_capi", "bench_capi_fast", "bench_probe")
    if not bs.valgrind():
        raise SystemExit("valgrind is missing (Debian package valgrind): the table counts instructions")
    ir = {which: instructions(which, options.keep) for which, _ in COLUMNS}
    wall = bs.best_of({which: (lambda w=which: bs.run_json(CHILD, w, "wall", floor=True)) for which, _ in COLUMNS},
                      options.rounds)
    ours, same, fast = (ir[w] for w, _ in COLUMNS)
    hand_over = {floor: bs.callgrind(HAND_OVER, floor=floor) for floor in (True, False)}

    print("At the floor (VELMOR_STANDIN_FLOOR=1), instructions per call inside the method (callgrind); velmor's")
    print("own code is what is left without the stand-in's part (the floor's entries, its handle ledger):")
    print("  %-48s %6s %8s %5s %6s %6s  %-7s %-6s %-4s %-7s  %s" % (
        "", "velmor", "stand-in", "own", "C-API", "fast", "own/C", "target", "met", "own/fast",
        "release: own C-API fast"))
    for key, what, target in SHAPES:
        own = ours[key] - ours[key + ":standin"]
        r = ratio(own, same[key])
        release = ours[key + ":release"] - ours[key + ":release:standin"]
        print("  %-48s %6.0f %8.0f %5.0f %6.0f %6.0f  x%-6.2f x%-5.2f %-4s x%-7.2f  %12.0f %5.0f %4.0f" % (
            what, ours[key], ours[key + ":standin"], own, same[key], fast[key], r, target,
            "yes" if r <= target else "NO", ratio(own, fast[key]), release, same[key + ":release"],
            fast[key + ":release"]))
    print()
    print("The whole statement in a Python loop (lookup, call, release of the result; an empty loop taken off):")
    print("instructions (callgrind; velmor's own, without the stand-in) and wall time (ns, best of %d processes)"
          % options.rounds)
    print("  %-48s %5s %6s %6s  %-7s %-7s | %7s %7s %7s  %-7s %s" % (
        "", "own", "C-API", "fast", "own/C", "own/fast", "velmor", "C-API", "fast", "/C-API", "/fast"))
    for key, what, _ in SHAPES:
        own = ours[key + ":statement"] - ours[key + ":statement:standin"]
        t_ours, t_same, t_fast = (wall[w][key] * 1e9 for w, _ in COLUMNS)
        print("  %-48s %5.0f %6.0f %6.0f  x%-6.2f x%-7.2f | %7.1f %7.1f %7.1f  x%-6.2f x%.2f" % (
            what, own, same[key + ":statement"], fast[key + ":statement"], ratio(own, same[key + ":statement"]),
            ratio(own, fast[key + ":statement"]), t_ours, t_same, t_fast, ratio(t_ours, t_same),
            ratio(t_ours, t_fast)))
    print()
    n = 100000
    floor, real = hand_over[True]["hand_over"], hand_over[False]["hand_over"]
    print("A 100,000-item Python list handed to a managed int32[] parameter, instructions per item: at the floor")
    print("(the managed method reads every item through our callbacks, keeps none) %.0f, of which the stand-in %.0f;"
          % (floor.total() / n, standin_share(floor) / n))
    print("against the stand-in's copy %.0f; array.array('i', list) %.0f." % (
        real.total() / n, hand_over[True]["array"].total() / n))


if __name__ == "__main__":
    main()
