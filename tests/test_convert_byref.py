"""By-reference and out parameters, nullable values and the small argument helpers."""
import datetime as dt
import enum
import sys

import pytest

import velmor_convert_probe as probe


class MyList(list):
    pass


def test_ref_parameter_converts_item_zero():
    assert probe.parbyref_int32([7]) == 7
    assert probe.parbyref_int32([7, "ignored"]) == 7
    with pytest.raises(OverflowError, match="INT32 range"):
        probe.parbyref_int32([2**31])
    with pytest.raises(TypeError, match="^integer argument expected, got 'str'$"):
        probe.parbyref_int32(["7"])


@pytest.mark.parametrize("value, name", [([], "list"), (MyList([1]), "MyList"), ((1,), "tuple"), (None, "NoneType")],
                         ids=repr)
def test_ref_parameter_refusals(value, name):
    with pytest.raises(TypeError) as caught:
        probe.parbyref_int32(value)
    assert str(caught.value) == "argument should be list contains default value, not '%s'" % name


def test_out_parameter_takes_any_exact_list():
    for value in ([], [7], ["x", "y"]):
        assert probe.orefpar(value) is value
    assert probe.orefpar([7]) == [7]
    for value, name in ((MyList(), "MyList"), ((), "tuple"), (None, "NoneType")):
        with pytest.raises(TypeError) as caught:
            probe.orefpar(value)
        assert str(caught.value) == "argument should be empty list, not '%s'" % name


def test_push_result_replaces_or_appends_and_keeps_references():
    result = object()
    before = sys.getrefcount(result)
    filled, empty = [7, 8], []
    probe.push_outvalue(filled, result)
    probe.push_outvalue(empty, result)
    assert filled[0] is result and filled[1] == 8 and empty == [result]
    assert sys.getrefcount(result) == before + 2
    del filled, empty
    assert sys.getrefcount(result) == before
    with pytest.raises(SystemError):
        probe.push_outvalue((1,), result)
    assert sys.getrefcount(result) == before


@pytest.mark.parametrize("element, value, expected", [
    ("int32", None, (0, None)),
    ("int32", 5, (1, 5)),
    ("int32", -2**31, (1, -2**31)),
    ("bool", None, (0, None)),
    ("bool", True, (1, 1)),
    ("bool", False, (1, 0)),
    ("datetime", None, (0, None)),
    ("datetime", dt.datetime(2000, 1, 1), (1, 630822816000000000)),
    ("datetime", dt.date(1970, 1, 1), (1, 621355968000000000)),
])
def test_nullable_arguments(element, value, expected):
    assert probe.nullable_arg(element, value) == expected


@pytest.mark.parametrize("element, value, error, message", [
    ("int32", 2**31, OverflowError, "value '2147483648' is out of the INT32 range"),
    ("int32", True, TypeError, "integer argument expected, got 'bool'"),
    ("bool", 1, TypeError, "can't build bool from 'int'"),
    ("datetime", "2000", TypeError, "can't build DateTime from 'str'"),
    ("datetime", dt.datetime(1, 1, 1, tzinfo=dt.timezone(dt.timedelta(hours=1))), OverflowError,
     "value too large or too small for .Net DateTime"),
])
def test_nullable_argument_failures_leave_no_value(element, value, error, message):
    caught = probe.nullable_arg(element, value)
    assert type(caught) is error and str(caught) == message


def test_nullable_results():
    assert probe.nullable_result("int32", 0, 5) is None
    assert probe.nullable_result("int32", 1, -3) == -3
    assert probe.nullable_result("bool", 0, 1) is None
    assert probe.nullable_result("bool", 1, 2) is True
    assert probe.nullable_result("bool", 1, 0) is False
    assert probe.nullable_result("datetime", 0, None) is None
    stamp = dt.datetime(2020, 5, 6)
    before = sys.getrefcount(stamp)
    assert probe.nullable_result("datetime", 1, stamp) is stamp
    assert sys.getrefcount(stamp) == before
    with pytest.raises(SystemError):
        probe.nullable_result("datetime", 1, None)


Axis = enum.IntEnum("Axis", [("X_AXIS", 0), ("Y_AXIS", 1), ("Z_AXIS", 2)])


class SubAxis(int):
    pass


def test_nullable_enumerations():
    assert probe.nullable_enum_arg(Axis, "Axis", None) == (0, None)
    assert probe.nullable_enum_arg(Axis, "Axis", Axis.Z_AXIS) == (1, 2)
    for value, name in ((2, "int"), (True, "bool"), (SubAxis(1), "SubAxis")):
        caught = probe.nullable_enum_arg(Axis, "Axis", value)
        assert type(caught) is TypeError and str(caught) == "can't build Axis value from '%s'" % name
    assert probe.nullable_enum_result(Axis, "Axis", 0, 1) is None
    assert probe.nullable_enum_result(Axis, "Axis", 1, 1) is Axis.Y_AXIS
    with pytest.raises(ValueError):
        probe.nullable_enum_result(Axis, "Axis", 1, 9)
    # Before the module init made the type, nothing is read through it.
    caught = probe.nullable_enum_arg(None, "CoordinateSystem", Axis.X_AXIS)
    assert type(caught) is TypeError and str(caught) == "enum type 'CoordinateSystem' is not initialized"
    with pytest.raises(TypeError, match="^enum type 'CoordinateSystem' is not initialized$"):
        probe.nullable_enum_result(None, "CoordinateSystem", 1, 0)


@pytest.mark.parametrize("given, name, low, high, message", [
    (2, "read", 0, 1, "read() takes at most 1 argument (2 given)"),
    (0, "seek", 1, 2, "seek() takes at least 1 argument (0 given)"),
    (3, "seek", 1, 2, "seek() takes at most 2 arguments (3 given)"),
    (1, None, 2, 2, "function takes exactly 2 arguments (1 given)"),
    (0, "write", 1, 1, "write() takes exactly 1 argument (0 given)"),
])
def test_argument_count_out_of_range(given, name, low, high, message):
    with pytest.raises(TypeError) as caught:
        probe.check_args_count(given, name, low, high)
    assert str(caught.value) == message


def test_argument_count_in_range():
    for given in (0, 1):
        assert probe.check_args_count(given, "read", 0, 1) is None


class Index:
    def __index__(self):
        return 12


@pytest.mark.parametrize("entry, wrap", [("obj", lambda v: v), ("optional", lambda v: (v,))])
def test_size_arguments(entry, wrap):
    assert probe.to_ssize_t(wrap(5), entry) == 5
    assert probe.to_ssize_t(wrap(Index()), entry) == 12
    assert probe.to_ssize_t(wrap(-1), entry) == -1
    # None leaves the caller's default.
    assert probe.to_ssize_t(wrap(None), entry) == -77
    with pytest.raises(OverflowError):
        probe.to_ssize_t(wrap(2**64), entry)
    with pytest.raises(TypeError) as caught:
        probe.to_ssize_t(wrap(1.5), entry)
    assert str(caught.value) == "argument should be integer or None, not 'float'"


def test_optional_size_of_no_arguments_keeps_the_default():
    assert probe.to_ssize_t((), "optional") == -77
