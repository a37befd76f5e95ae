"""datetime, date, time, timedelta and timezone to and from managed ticks."""
import datetime as dt

import pytest

import velmor_convert_probe as probe

UTC = dt.timezone.utc
PLUS1 = dt.timezone(dt.timedelta(hours=1))
MINUS5 = dt.timezone(dt.timedelta(hours=-5, minutes=-30))
KIND_UTC = 1 << 62
KIND_LOCAL = 2 << 62
HOUR = 36000000000
DAY = 864000000000
MAX_TICKS = 3155378975999999999
DT_OVERFLOW = "value too large or too small for .Net DateTime"


def reference_ticks(value):
    """Ticks from Python's own calendar arithmetic."""
    naive = value.replace(tzinfo=None)
    delta = naive - dt.datetime(1, 1, 1)
    return (delta.days * 86400 + delta.seconds) * 10**7 + delta.microseconds * 10


@pytest.mark.parametrize("value, expected", [
    (dt.datetime(2000, 1, 1), 630822816000000000),
    (dt.datetime(2000, 1, 1, tzinfo=UTC), 630822816000000000 | KIND_UTC),
    (dt.datetime(2000, 1, 1, tzinfo=PLUS1), 630822780000000000 | KIND_UTC),
    (dt.datetime(9999, 12, 31, 23, 59, 59, 999999), 3155378975999999990),
    (dt.datetime(1, 1, 1), 0),
    (dt.date(1970, 1, 1), 621355968000000000),
    (dt.date(2024, 2, 29), reference_ticks(dt.datetime(2024, 2, 29))),
], ids=str)
def test_python_to_datetime(value, expected):
    assert probe.dt_to_ticks(value) == expected


@pytest.mark.parametrize("value", [
    dt.datetime(1, 1, 1, tzinfo=PLUS1),
    dt.datetime(9999, 12, 31, 23, 30, tzinfo=MINUS5),
], ids=str)
def test_utc_instant_outside_the_range(value):
    with pytest.raises(OverflowError, match="^%s$" % DT_OVERFLOW):
        probe.dt_to_ticks(value)


def test_calendar_matches_python_across_the_range():
    days = [0, 58, 59, 60, 365, 366, 1460, 1461, 36523, 36524, 36525, 146096, 146097, 730119, 730484, 3652058]
    for n in days:
        value = dt.datetime(1, 1, 1) + dt.timedelta(days=n, hours=13, minutes=7, seconds=5, microseconds=123456)
        ticks = probe.dt_to_ticks(value)
        assert ticks == reference_ticks(value)
        assert probe.ticks_to_dt(ticks) == value
        assert probe.ticks_to_dt(ticks, 0, True) == value


def test_type_refusals():
    for value in ("2000-01-01", 0, None):
        with pytest.raises(TypeError, match="^can't build DateTime from '%s'$" % type(value).__name__):
            probe.dt_to_ticks(value)
    with pytest.raises(TypeError, match="^can't build DateTime from 'datetime.date'$"):
        probe.dt_to_offset(dt.date(2000, 1, 1))


class WrongOffset(dt.datetime):
    def utcoffset(self):
        return 3600


class HugeOffset(dt.datetime):
    def utcoffset(self):
        return dt.timedelta(days=10675200)


class FailingZone(dt.tzinfo):
    def utcoffset(self, value):
        raise KeyError("zone")


def test_utc_offset_failures():
    with pytest.raises(TypeError, match="^instance utcoffset\\(\\) return wrong value$"):
        probe.dt_to_ticks(WrongOffset(2000, 1, 1, tzinfo=UTC))
    with pytest.raises(OverflowError, match="^value too large or too small utc offset$"):
        probe.dt_to_ticks(HugeOffset(2000, 1, 1, tzinfo=UTC))
    with pytest.raises(KeyError):
        probe.dt_to_ticks(dt.datetime(2000, 1, 1, tzinfo=FailingZone()))
    # The interpreter's own check of a plain tzinfo passes through.
    class IntZone(dt.tzinfo):
        def utcoffset(self, value):
            return 1
    with pytest.raises(TypeError):
        probe.dt_to_ticks(dt.datetime(2000, 1, 1, tzinfo=IntZone()))


def test_time_keeps_its_time_of_day():
    assert probe.dt_to_ticks(dt.time(13, 30, 15, 250)) == 13 * HOUR + 30 * 600000000 + 15 * 10**7 + 2500
    assert probe.dt_to_ticks(dt.time(0, 30, tzinfo=PLUS1)) == (23 * HOUR + 30 * 600000000) | KIND_UTC
    assert probe.dt_to_ticks(dt.time(23, 0, tzinfo=MINUS5)) == (4 * HOUR + 30 * 600000000) | KIND_UTC
    assert probe.dt_to_ticks(dt.time(5, tzinfo=UTC), 12345) == 5 * HOUR | KIND_UTC


@pytest.mark.parametrize("value, clock, offset", [
    (dt.datetime(2000, 1, 1, tzinfo=PLUS1), 630822816000000000, HOUR),
    (dt.datetime(2000, 1, 1, 6, tzinfo=MINUS5), 630822816000000000 + 6 * HOUR, -5.5 * HOUR),
    # The UTC instant is not tested against the DateTime range here.
    (dt.datetime(1, 1, 1, tzinfo=PLUS1), 0, HOUR),
    (dt.time(8, 15, tzinfo=PLUS1), 8 * HOUR + 15 * 600000000, HOUR),
], ids=str)
def test_python_to_datetimeoffset(value, clock, offset):
    assert probe.dt_to_offset(value) == (clock, offset)


def test_datetimeoffset_needs_a_zone():
    with pytest.raises(ValueError, match="^The tzinfo property of a given datetime should not be None$"):
        probe.dt_to_offset(dt.datetime(2000, 1, 1))
    with pytest.raises(ValueError, match="^The tzinfo property of a given time should not be None$"):
        probe.dt_to_offset(dt.time(1))


def test_datetime_to_python():
    assert probe.ticks_to_dt(0) == dt.datetime(1, 1, 1)
    assert probe.ticks_to_dt(0).tzinfo is None
    assert probe.ticks_to_dt(KIND_UTC).tzinfo is UTC
    local = probe.ticks_to_dt(KIND_LOCAL | 630822816000000000, HOUR)
    assert local.tzinfo == PLUS1 and local.replace(tzinfo=None) == dt.datetime(2000, 1, 1)
    assert probe.ticks_to_dt((3 << 62) | 0, -HOUR).utcoffset() == dt.timedelta(hours=-1)
    # The last 100-nanosecond digit is dropped.
    assert probe.ticks_to_dt(15).microsecond == 1
    with pytest.raises(ValueError):
        probe.ticks_to_dt(MAX_TICKS + DAY)
    with pytest.raises(ValueError):
        probe.ticks_to_dt(KIND_UTC | (MAX_TICKS + DAY))


def test_datetimeoffset_to_python_ignores_kind_bits():
    for write_entry in (False, True):
        value = probe.offset_to_dt(KIND_UTC | 630822816000000000, -2 * HOUR, write_entry)
        assert value == dt.datetime(2000, 1, 1, tzinfo=dt.timezone(dt.timedelta(hours=-2)))
        assert value.utcoffset() == dt.timedelta(hours=-2)


def test_aware_round_trip_through_utc():
    value = dt.datetime(2021, 7, 4, 12, 0, 0, 5, tzinfo=MINUS5)
    back = probe.ticks_to_dt(probe.dt_to_ticks(value))
    assert back == value and back.tzinfo is UTC
    assert probe.offset_to_dt(*probe.dt_to_offset(value)) == value


@pytest.mark.parametrize("delta, ticks", [
    (dt.timedelta(days=1), DAY),
    (dt.timedelta(microseconds=-1), -10),
    (dt.timedelta(days=-1, seconds=1), -DAY + 10**7),
    (dt.timedelta(days=10675199), 10675199 * DAY),
    (dt.timedelta(days=-10675199, microseconds=-1), -10675199 * DAY - 10),
])
@pytest.mark.parametrize("read_entry", [False, True])
def test_timedelta_to_timespan(delta, ticks, read_entry):
    assert probe.td_to_ticks(delta, read_entry) == ticks
    assert probe.ticks_to_td(ticks) == delta


@pytest.mark.parametrize("delta", [dt.timedelta(days=10675200), dt.timedelta(days=-10675200), dt.timedelta.max])
def test_timespan_range(delta):
    with pytest.raises(OverflowError, match="^value too large or too small for .Net TimeSpan$"):
        probe.td_to_ticks(delta)


def test_timespan_refusals_and_sub_microsecond_ticks():
    with pytest.raises(TypeError, match="^can't build TimeSpan from 'int'$"):
        probe.td_to_ticks(5)
    with pytest.raises(TypeError, match="^can't build TimeSpan from 'int'$"):
        probe.td_to_ticks(5, True)
    assert probe.ticks_to_td(-15) == dt.timedelta(microseconds=-1)
    assert probe.ticks_to_td(9, True) == dt.timedelta(0)
    assert probe.ticks_to_td(-(2**63)) == dt.timedelta(microseconds=-(2**63) // 10 + 1)


def test_read_entries():
    aware = dt.datetime(2000, 1, 1, tzinfo=PLUS1)
    assert probe.read_datetime(aware, "datetime") == (2, 630822816000000000, HOUR)
    assert probe.read_datetime(dt.datetime(2000, 1, 1), "datetime") == (1, 630822816000000000, None)
    assert probe.read_datetime(dt.date(1970, 1, 1), "date") == (1, 621355968000000000, None)
    assert probe.read_datetime(dt.time(1, 2, 3), "time") == (1, HOUR + 2 * 600000000 + 3 * 10**7, None)
    assert probe.read_datetime(dt.time(1, tzinfo=MINUS5), "time") == (2, HOUR, -5.5 * HOUR)
    with pytest.raises(OverflowError, match="^value too large or too small utc offset$"):
        probe.read_datetime(HugeOffset(2000, 1, 1, tzinfo=UTC), "datetime")
    # Storage is read only from objects of the right type.
    for entry in ("datetime", "date", "time"):
        with pytest.raises(TypeError):
            probe.read_datetime(object(), entry)


def test_timezone_builder():
    name = "X".encode("utf-16-le")
    assert probe.write_timezone(None, 0) == dt.timezone(dt.timedelta(0))
    assert probe.write_timezone(None, 0).tzname(None) == "UTC"
    named = probe.write_timezone(name, -HOUR)
    assert named.tzname(None) == "X" and named.utcoffset(None) == dt.timedelta(hours=-1)
    with pytest.raises(ValueError):
        probe.write_timezone(None, 24 * HOUR)
    with pytest.raises(LookupError):
        probe.write_timezone("\ud800".encode("utf-16-le", "surrogatepass"), 0)
