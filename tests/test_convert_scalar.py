"""Booleans, integers and floating-point values between Python and the managed side."""
import enum
import struct
import sys

import pytest

import velmor_convert_probe as probe


class MyInt(int):
    pass


class MyFloat(float):
    pass


class Color(enum.IntEnum):
    RED = 3


class Flags(enum.IntFlag):
    A = 1
    B = 2


WIDTHS = {
    # width: (low, high, range text format or None for the C API's own error)
    "int8": (-128, 127, "value '{}' is out of the INT8 range"),
    "uint8": (0, 255, "value '{}' is out of the UINT8 range"),
    "int16": (-32768, 32767, "value '{}' is out of the INT16 range"),
    "uint16": (0, 65535, "value '{}' is out of the UINT16 range"),
    "int32": (-2**31, 2**31 - 1, "value '{}' is out of the INT32 range"),
    "uint32": (0, 2**32 - 1, "value '{}' is out of the UINT32 range"),
    "int64": (-2**63, 2**63 - 1, None),
    "uint64": (0, 2**64 - 1, None),
}


@pytest.mark.parametrize("width", WIDTHS)
def test_integer_bounds_and_range_texts(width):
    low, high, text = WIDTHS[width]
    assert probe.conv_int(width, low) == low
    assert probe.conv_int(width, high) == high
    with pytest.raises(OverflowError) as above:
        probe.conv_int(width, high + 1)
    with pytest.raises(OverflowError) as below:
        probe.conv_int(width, low - 1)
    if text is not None:
        assert str(above.value) == text.format(high + 1)
    if text is None or low == 0:
        # Negative values and the 64-bit reads keep the interpreter's own error.
        assert "range" not in str(below.value)
    else:
        assert str(below.value) == text.format(low - 1)


@pytest.mark.parametrize("width", ["int8", "uint8", "int32", "uint64"])
@pytest.mark.parametrize("value", [True, 1.0, "1", None, MyInt(1)], ids=repr)
def test_integers_only_from_int(width, value):
    with pytest.raises(TypeError) as error:
        probe.conv_int(width, value)
    assert str(error.value) == "integer argument expected, got '%s'" % type(value).__name__


def test_unsigned_minus_one_is_not_taken_for_the_largest_value():
    with pytest.raises(OverflowError):
        probe.conv_int("uint32", -1)
    with pytest.raises(OverflowError):
        probe.conv_int("uint64", -1)


@pytest.mark.parametrize("value, expected", [(5, 1), (True, 0), (MyInt(5), 0), ("5", 0), (5.0, 0),
                                             (Color.RED, 1), (Flags.A | Flags.B, 1)], ids=repr)
def test_integer_acceptance(value, expected):
    assert probe.check_long(value) == expected


def test_enumeration_members_convert_as_their_value():
    assert probe.conv_int("int32", Color.RED) == 3
    assert probe.conv_int("uint8", Flags.A | Flags.B) == 3
    with pytest.raises(OverflowError, match="INT8 range"):
        probe.conv_int("int8", enum.IntEnum("Big", {"X": 300}).X)


@pytest.mark.parametrize("value, expected", [
    (5, (1, 5)), (-2**31, (1, -2**31)), (2**31, (2, 2**31)), (2**40, (2, 2**40)), (-2**63, (2, -2**63)),
    (2**63, (3, 2**63)), (2**64 - 1, (3, 2**64 - 1)),
])
def test_width_classification(value, expected):
    assert probe.read_vers_long(value) == expected


@pytest.mark.parametrize("value", [2**64, -2**63 - 1, "5"], ids=repr)
def test_width_classification_failures(value):
    with pytest.raises(TypeError) as error:
        probe.read_vers_long(value)
    assert str(error.value) == "can't build integer value from '%s'" % type(value).__name__


class RaisingIndex:
    def __index__(self):
        raise KeyError("from __index__")


@pytest.mark.skipif(sys.version_info < (3, 8), reason="integers are read through __index__ from 3.8")
def test_width_classification_passes_on_errors_it_did_not_raise():
    with pytest.raises(KeyError, match="from __index__"):
        probe.read_vers_long(RaisingIndex())


@pytest.mark.parametrize("kind, bits, expected", [
    ("bool", 0, False), ("bool", 1, True), ("bool", 0x80000000, True),
    ("long", 0xFFFFFFFF, -1), ("long", 2**31 - 1, 2**31 - 1),
    ("ulong", 0xFFFFFFFF, 2**32 - 1),
    ("longlong", 2**64 - 1, -1), ("ulonglong", 2**64 - 1, 2**64 - 1),
])
def test_writers(kind, bits, expected):
    result = probe.write_int(kind, bits)
    assert result == expected and type(result) is type(expected)


def test_bool_only_from_bool():
    assert probe.conv_bool(True) is True
    assert probe.conv_bool(False) is False
    for value in (1, 0, None, "True"):
        with pytest.raises(TypeError) as error:
            probe.conv_bool(value)
        assert str(error.value) == "can't build bool from '%s'" % type(value).__name__


def test_read_bool_takes_any_truth_and_leaves_its_error():
    class Broken:
        def __bool__(self):
            raise ValueError("no truth")

    assert probe.read_bool([]) == (False, None)
    assert probe.read_bool([0]) == (True, None)
    result, error = probe.read_bool(Broken())
    assert result is True and isinstance(error, ValueError)


def test_floats_only_from_float_and_subclasses():
    assert probe.conv_double(1.5) == 1.5
    assert probe.conv_double(MyFloat(2.5)) == 2.5
    assert probe.conv_float(MyFloat(2.5)) == 2.5
    for value in (1, True, "1.0", None):
        for convert in (probe.conv_double, probe.conv_float):
            with pytest.raises(TypeError) as error:
                convert(value)
            assert str(error.value) == "numeric argument expected, got '%s'" % type(value).__name__


FLT_MAX = struct.unpack("<f", bytes.fromhex("ffff7f7f"))[0]
BELOW_HALFWAY = float.fromhex("0x1.fffffefffffffp+127")  # rounds down to FLT_MAX


@pytest.mark.parametrize("value, expected", [
    (0.1, struct.unpack("f", struct.pack("f", 0.1))[0]),
    (BELOW_HALFWAY, FLT_MAX),
    (-BELOW_HALFWAY, -FLT_MAX),
    (float("inf"), float("inf")),
    (float("-inf"), float("-inf")),
    (float("nan"), float("nan")),
    # Beyond the range a finite value becomes an infinity of its sign, without an error.
    (3.4028235677973366e38, float("inf")),
    (1e39, float("inf")),
    (-1e39, float("-inf")),
    (1e300, float("inf")),
])
def test_single_precision_rounds_to_nearest(value, expected):
    result = probe.conv_float(value)
    assert result == expected or (result != result and expected != expected)


def test_read_double_has_no_type_test():
    assert probe.read_double(3) == 3.0
    assert probe.read_double(MyFloat(0.5)) == 0.5
    with pytest.raises(TypeError):
        probe.read_double("x")
    assert probe.write_double(2.25) == 2.25
