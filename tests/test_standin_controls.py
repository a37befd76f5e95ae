"""The stand-in's entry controls: one reading at start (a change of the environment alone is not
seen until the runtime is asked to read again), and the floor under which the entries the
benchmarks drive return a fixed result of the right shape at once."""
import json

import pytest

from conftest import BUILD_DIR
from isolated import run_python

pytest.importorskip("velmor_protocol_probe_a")
pytest.importorskip("velmor_protocol_probe_b")

_SCRIPT = r"""
import json, os, sys
sys.path.insert(0, sys.argv[1])
import velmor_protocol_probe_a as probe_a
import velmor_protocol_probe_b as probe_b
import velmor_probe
from standin_controls import controls
probe_a.start()
probe_b.start_host()
seen = {}
items = probe_a.new_list([10, 11, 12])
array_list = probe_b.new_arraylist([1])

os.environ["VELMOR_STANDIN_THROW"] = "SqGetItem"  # not read again on its own
seen["unread"] = items[1]
with controls(THROW="SqGetItem"):
    try:
        items[1]
        seen["thrown"] = None
    except Exception as error:
        seen["thrown"] = type(error).__name__
os.environ.pop("VELMOR_STANDIN_THROW")

import velmor.polyra as polyra
from velmor.polyra import utilities
node, scene, box = polyra.Node("n"), polyra.Scene(), utilities.BoundingBox()
box.merge(1.0, 2.0, 3.0)
sys.path.insert(0, sys.argv[2])
try:
    import bench_generic_probe as hand_over
    hand_over.start(polyra.__file__)
except ImportError:
    hand_over = None
with controls(FLOOR=1):
    seen["floor_read"] = [items[0], items[2], items[100]]
    # Class getters give their zero value, setters and saves change nothing, and a member with no
    # behaviour returns its failure value instead of throwing.
    node.visible = False
    seen["floor_class"] = [node.visible, node.name, scene.get_animation_clip("x"),
                           scene.save(os.path.join(sys.argv[1], "no-such-dir", "x"))]
    box.merge(10.0, 20.0, 30.0)
    if hand_over is not None:
        # The hand-over keeps nothing but still reads every item: a bad one fails as without the floor.
        seen["floor_hand_over"] = [hand_over.pass_list([1, 2, 3])]
        try:
            hand_over.pass_list([1, 2, 1 << 40])
        except Exception as error:
            seen["floor_hand_over"].append("INT32 range" in str(error))
    items[1] = 99
    array_list += [5, 6, 7]
    seen["floor_len"] = len(items)
seen["after_class"] = [node.visible, node.name]
seen["box"] = [box.maximum.x, box.maximum.y, box.maximum.z]
seen["after"] = list(items) + [len(array_list)]
seen["live"] = velmor_probe.ledger()["live"]
del items, array_list
seen["left"] = velmor_probe.ledger()["live"]
print("SEEN " + json.dumps(seen))
"""


def test_controls_are_read_once_and_the_floor_returns_fixed_results():
    tests_dir = __file__.rsplit("/", 1)[0]
    done = run_python(_SCRIPT, tests_dir, str(BUILD_DIR / "bench"))
    lines = [line for line in done.stdout.splitlines() if line.startswith("SEEN ")]
    assert done.returncode == 0 and lines, done.stderr
    seen = json.loads(lines[0][5:])
    assert seen["unread"] == 11
    assert seen["thrown"] is not None
    # Reads give the fixed item at any index; writes and adds change nothing.
    assert seen["floor_read"] == [0, 0, 0]
    assert seen["floor_len"] == 1 << 30
    assert seen["after"] == [10, 11, 12, 1]
    # A string read gives a str, and a merge leaves the box as it was.
    assert seen["floor_class"] == [False, "floor", None, None]
    assert seen["after_class"] == [True, "n"]
    assert seen["box"] == [1.0, 2.0, 3.0]
    if "floor_hand_over" in seen:
        assert seen["floor_hand_over"] == [None, True]
    assert seen["left"] == seen["live"] - 2
