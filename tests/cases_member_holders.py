"""What a member's arguments and results hold is given back on every path: byte views are taken
for the call and released after it, an argument converted before the receiver is refused is
released, and a result the managed side made before it failed is released too. Run in a fresh
interpreter (test_member_holders.py); the ledger ends where it started."""
import gc

import pytest

import velmor.polyra as p
from velmor.polyra import utilities as u

import velmor_probe as ledger_probe
from protocol_helpers import call_log
from standin_controls import controls

DRACO = p.FileFormat.DRACO  # class constants: one handle each, held to the end
PDF = p.FileFormat.PDF
gc.collect()  # garbage left so far, freed later, would lower the last count
START = ledger_probe.ledger()


def live():
    gc.collect()
    return ledger_probe.ledger()["live"]


@pytest.mark.parametrize("make", [lambda: b"abc", lambda: bytearray(b"abc"), lambda: memoryview(b"abc"),
                                  lambda: memoryview(bytearray(b"abc"))[1:]])
def test_a_byte_array_reaches_the_entry_and_its_view_is_released(make):
    data = make()
    with call_log() as calls:
        with pytest.raises(RuntimeError, match="The data is no Draco data"):
            DRACO.decode(data)
        with pytest.raises(RuntimeError, match=r"PdfFormat\.Extract is not supported"):
            PDF.extract(file_name=None, password=data)
    assert [m for m, _ in calls if m.startswith("call_")] == ["call_001_Decode", "call_000_Extract"]
    # No view is left: the exporter can change size again, a memoryview can be released.
    if isinstance(data, bytearray):
        data.extend(b"more")
    if isinstance(data, memoryview):
        data.release()


def test_arguments_are_released_when_the_receiver_is_refused():
    before = live()
    unbound = p.animation.BindPoint.__new__(p.animation.BindPoint)
    for _ in range(3):
        with pytest.raises(ValueError, match="not bound to a managed object"):
            unbound.add_channel("c", p.Node, None)  # the Type argument holds a handle
    data = bytearray(b"abc")
    unbound_format = type(DRACO).__new__(type(DRACO))
    with pytest.raises(ValueError, match="not bound to a managed object"):
        unbound_format.decode(data)
    data.extend(b"x")  # the view taken for the refused call is released
    del unbound, unbound_format
    assert live() == before


def late(member):
    return pytest.raises(RuntimeError, match=member + " was made to fail late")


def _node_with_child():
    node = p.Node("n")
    node.create_child_node("c")
    return node


def _asset_with_ambient():
    asset = p.AssetInfo()
    asset.ambient = u.Vector4(1.0, 2.0, 3.0, 4.0)
    return asset


# A result the managed side made before it reported its failure: a class handle, a value-type
# handle, a nullable value-type record that says it holds nothing, and out-parameter outputs.
@pytest.mark.parametrize("member, make, use", [
    ("call_000_GetChild", _node_with_child, lambda n: n.get_child(0)),
    ("get_Minimum", lambda: u.BoundingBox2D(u.Vector2(0.0, 0.0), u.Vector2(1.0, 1.0)), lambda b: b.minimum),
    ("get_Ambient", _asset_with_ambient, lambda a: a.ambient),
    ("getsa_Null", lambda: None, lambda _: u.BoundingBox.null),
    ("call_000_Decompose", lambda: u.Matrix4.translate(1.0, 2.0, 3.0),
     lambda m: m.decompose([], [], [])),
])
def test_a_result_made_before_a_failure_is_released(member, make, use):
    target = make()
    before = live()
    with controls(FAIL_LATE=member):
        for _ in range(3):
            with late(member):
                use(target)
    assert live() == before


def test_the_ledger_is_back_at_its_start():
    gc.collect()
    now = ledger_probe.ledger()
    assert now["live"] == START["live"]
    assert now["double_frees"] == 0 and now["stale_uses"] == 0
