"""The math utility classes (MathUtils, TransformBuilder, ParseException) through their wrappers, in
a fresh interpreter that imports velmor.polyra (test_utility_math.py). The expected numbers are
computed here in Python."""
import gc
import math
import struct

import pytest

import velmor.polyra as polyra
from velmor.polyra import Axis

U = polyra.utilities
ComposeOrder, MathUtils, ParseException, TransformBuilder = (
    U.ComposeOrder, U.MathUtils, U.ParseException, U.TransformBuilder)

import velmor_probe as ledger_probe
from protocol_helpers import call_log

START = ledger_probe.ledger()


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def entries(calls):
    return [(member, summary) for member, summary in calls if member not in ("FreeInstance", "FreeStruct")]


# --- MathUtils ---

def test_math_utils_has_no_constructor():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        MathUtils()


@pytest.mark.parametrize("val, lo, hi, expected", [
    (0.5, 0.0, 1.0, 0.5),
    (-3.0, 0.0, 1.0, 0.0),
    (7.0, 0.0, 1.0, 1.0),
    (float("inf"), -2.0, 2.0, 2.0),
    (float("-inf"), -2.0, 2.0, -2.0),
])
def test_clamp(val, lo, hi, expected):
    result = MathUtils.clamp(val, lo, hi)
    assert type(result) is float and result == expected
    assert MathUtils.clamp(max=hi, val=val, min=lo) == expected


def test_clamp_refuses_integers():
    with pytest.raises(TypeError, match=r"^numeric argument expected, got 'int'$"):
        MathUtils.clamp(1, 0.0, 2.0)


# --- ParseException ---

def test_parse_exception_is_a_plain_wrapper():
    for made in (ParseException("bad token"), ParseException(None), ParseException(msg="m")):
        assert type(made) is ParseException and not isinstance(made, BaseException)
        assert repr(made) == "Velmor.Polyra.Utilities.ParseException"


def test_parse_exception_reports_its_single_parse_error():
    with pytest.raises(TypeError) as error:
        ParseException()
    assert not isinstance(error.value.args[0], list) and "'msg'" in str(error.value)
    with pytest.raises(TypeError, match=r"^can't build String from 'int'$"):
        ParseException(3)


# --- TransformBuilder ---

def test_builder_construction_and_compose_order():
    builder = TransformBuilder(ComposeOrder.PREPEND)
    assert builder.compose_order is ComposeOrder.PREPEND
    builder.compose_order = ComposeOrder.APPEND
    assert builder.compose_order is ComposeOrder.APPEND
    assert TransformBuilder(order=ComposeOrder.APPEND).compose_order is ComposeOrder.APPEND
    with pytest.raises(TypeError, match=r"^can't build ComposeOrder value from 'int'$"):
        builder.compose_order = 1
    with pytest.raises(AttributeError, match=r"does not support deletion of 'compose_order' property"):
        del builder.compose_order


def test_builder_constructor_refusals():
    with pytest.raises(TypeError) as error:
        TransformBuilder(0)
    assert "can't build ComposeOrder value from 'int'" in str(error.value)


def test_fluent_steps_return_new_wrappers():
    builder = TransformBuilder(ComposeOrder.APPEND)
    steps = [
        lambda b: b.rotate_euler_degree(10.0, 20.0, 30.0),
        lambda b: b.rotate_euler_degree(deg_z=1.0, deg_x=2.0, deg_y=3.0),
        lambda b: b.rearrange(Axis.Y_AXIS, Axis.Z_AXIS, Axis.X_AXIS),
    ]
    for step in steps:
        result = step(builder)
        assert type(result) is TransformBuilder and result is not builder
        assert result == builder  # the same managed builder, through a handle of its own
        result.compose_order = ComposeOrder.PREPEND
        assert builder.compose_order is ComposeOrder.PREPEND
        builder.compose_order = ComposeOrder.APPEND
    assert builder.reset() is None


def test_rearrange_takes_axis_members_only():
    builder = TransformBuilder(ComposeOrder.APPEND)
    with pytest.raises(TypeError, match=r"^can't build Axis value from 'int'$"):
        builder.rearrange(0, Axis.Y_AXIS, Axis.Z_AXIS)
    with pytest.raises(RuntimeError, match="three different directions"):
        builder.rearrange(Axis.X_AXIS, Axis.NEGATIVE_X_AXIS, Axis.Z_AXIS)


def test_cast_from_never_reaches_the_managed_side():
    builder = TransformBuilder(ComposeOrder.APPEND)
    with call_log() as calls:
        for value in (None, 5, builder):
            assert repr(builder._cast_from(value)) == repr(MathUtils._cast_to(5))
    assert entries(calls) == []


def test_ledger_is_back_at_its_start():
    gc.collect()
    end = ledger_probe.ledger()
    assert end["live"] == START["live"]
    assert end["double_frees"] == 0 and end["stale_uses"] == 0
