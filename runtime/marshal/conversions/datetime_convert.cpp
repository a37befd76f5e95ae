#include "datetime_convert.h"

#include <datetime.h>

#include "interned_ids.h"
#include "py_owned.h"
#include "string_convert.h"
#include "type_import.h"

namespace {

constexpr int64_t kTicksPerMicrosecond = 10;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMinute = 600000000;
constexpr int64_t kTicksPerHour = 36000000000;
constexpr int64_t kTicksPerDay = 864000000000;
// Ten times this still fits a signed 64-bit tick count.
constexpr int64_t kMaxMicroseconds = 922337203685477580LL;

const int days_to_month365[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int days_to_month366[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

const char kDateTimeOverflow[] = "value too large or too small for .Net DateTime";
const char kDateTimeOffsetOverflow[] = "value too large or too small for .Net DateTimeOffSet";

// The capsule is imported afresh on every use.
bool import_datetime_api()
{
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyShImport_DateTimeApi());
    return PyDateTimeAPI != nullptr;
}

bool is_leap_year(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Ticks of a time of day, fields taken as stored; a leap second counts as 59.
int64_t time_of_day_ticks(int hour, int minute, int second, int microsecond)
{
    return hour * kTicksPerHour + minute * kTicksPerMinute + (second == 60 ? 59 : second) * kTicksPerSecond
        + microsecond * kTicksPerMicrosecond;
}

// False when the fields leave the DateTime range.
bool clock_ticks(int year, int month, int day, int hour, int minute, int second, int microsecond, int64_t* out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12) {
        return false;
    }
    const int* table = is_leap_year(year) ? days_to_month366 : days_to_month365;
    if (day < 1 || day > table[month] - table[month - 1]) {
        return false;
    }
    const int64_t y = year - 1;
    const int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + table[month - 1] + day - 1;
    const int64_t ticks = days * kTicksPerDay + time_of_day_ticks(hour, minute, second, microsecond);
    if (ticks > kClrDateTimeMaxTicks) {
        return false;
    }
    *out = ticks;
    return true;
}

bool datetime_clock_ticks(PyObject* value, int64_t* out)
{
    return clock_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value),
                       PyDateTime_DATE_GET_HOUR(value), PyDateTime_DATE_GET_MINUTE(value),
                       PyDateTime_DATE_GET_SECOND(value), PyDateTime_DATE_GET_MICROSECOND(value), out);
}

bool date_midnight_ticks(PyObject* value, int64_t* out)
{
    return clock_ticks(PyDateTime_GET_YEAR(value), PyDateTime_GET_MONTH(value), PyDateTime_GET_DAY(value), 0, 0, 0, 0,
                       out);
}

int64_t time_ticks(PyObject* value)
{
    return time_of_day_ticks(PyDateTime_TIME_GET_HOUR(value), PyDateTime_TIME_GET_MINUTE(value),
                             PyDateTime_TIME_GET_SECOND(value), PyDateTime_TIME_GET_MICROSECOND(value));
}

// A time of day moved to UTC, wrapped into one day.
int64_t time_of_day_to_utc(int64_t ticks, int64_t offset)
{
    return ((ticks - offset % kTicksPerDay) + kTicksPerDay) % kTicksPerDay;
}

// days, seconds, microseconds of a timedelta as one exact microsecond count;
// false when ten times it does not fit 64 bits.
bool delta_microseconds(PyObject* delta, int64_t* out)
{
    const __int128 total = static_cast<__int128>(PyDateTime_DELTA_GET_DAYS(delta)) * 86400000000LL
        + static_cast<__int128>(PyDateTime_DELTA_GET_SECONDS(delta)) * 1000000
        + PyDateTime_DELTA_GET_MICROSECONDS(delta);
    if (total > kMaxMicroseconds || total < -kMaxMicroseconds) {
        return false;
    }
    *out = static_cast<int64_t>(total);
    return true;
}

void decompose_ticks(uint64_t ticks, int32_t kind, PyDateTimeConvInfo* info)
{
    const uint64_t n = ticks / static_cast<uint64_t>(kTicksPerDay);
    const uint64_t y400 = n / 146097;
    uint64_t r = n % 146097;
    const uint64_t y100 = r == 146096 ? 3 : r / 36524;
    r -= 36524 * y100;
    const uint64_t y4 = r / 1461;
    r -= 1461 * y4;
    const uint64_t y1 = r == 1460 ? 3 : r / 365;
    const uint64_t d = r - 365 * y1;
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* table = leap ? days_to_month366 : days_to_month365;
    int month = static_cast<int>(d >> 5) + 1;
    while (d >= static_cast<uint64_t>(table[month])) {
        ++month;
    }
    info->kind = kind;
    info->year = static_cast<int32_t>(400 * y400 + 100 * y100 + 4 * y4 + y1 + 1);
    info->month = month;
    info->day = static_cast<int32_t>(d - table[month - 1] + 1);
    info->hour = static_cast<int32_t>((ticks / kTicksPerHour) % 24);
    info->minute = static_cast<int32_t>((ticks / kTicksPerMinute) % 60);
    info->second = static_cast<int32_t>((ticks / kTicksPerSecond) % 60);
    info->microsecond = static_cast<int32_t>((ticks / kTicksPerMicrosecond) % 1000000);
}

PyObject* new_timedelta(int64_t ticks)
{
    const int days = static_cast<int>(ticks / kTicksPerDay);
    const int seconds = static_cast<int>((ticks / kTicksPerSecond) % 86400);
    const int microseconds = static_cast<int>((ticks / kTicksPerMicrosecond) % 1000000);
    return PyDelta_FromDSU(days, seconds, microseconds);
}

PyObject* build_local_datetime(int64_t value, int64_t offset_ticks)
{
    PyDateTimeConvInfo info;
    decompose_ticks(static_cast<uint64_t>(value & kClrDateTimeTicksMask),
                    static_cast<int32_t>(static_cast<uint64_t>(value) >> 62), &info);
    return create_py_datetime_from_tz_ticks(&info, offset_ticks);
}

// The timedelta paths read the object's storage, so only a timedelta may pass.
bool require_timedelta(PyObject* value)
{
    if (!PyDelta_Check(value)) {
        PyErr_Format(PyExc_TypeError, "can't build TimeSpan from '%s'", Py_TYPE(value)->tp_name);
        return false;
    }
    return true;
}

int timedelta_to_ticks(PyObject* value, int64_t* ticks)
{
    int64_t microseconds = 0;
    if (!delta_microseconds(value, &microseconds)) {
        PyErr_SetString(PyExc_OverflowError, "value too large or too small for .Net TimeSpan");
        return 0;
    }
    *ticks = microseconds * kTicksPerMicrosecond;
    return 1;
}

}  // namespace

PyUtcOffset get_utc_offset(PyObject* value)
{
    PyUtcOffset result {false, false, 0};
    PyOwned tzinfo(PyObject_GetAttr(value, PyWrpIdDateTime_Tzinfo));
    if (!tzinfo) {
        result.failed = true;
        return result;
    }
    if (tzinfo.get() == Py_None) {
        return result;
    }
    PyOwned offset(PyObject_CallMethodObjArgs(value, PyWrpIdDateTime_UtcOffset, nullptr));
    if (!offset || PyErr_Occurred()) {
        result.failed = true;
        return result;
    }
    if (offset.get() == Py_None) {
        return result;
    }
    if (!PyDelta_Check(offset.get())) {
        PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
        result.failed = true;
        return result;
    }
    int64_t microseconds = 0;
    if (!delta_microseconds(offset.get(), &microseconds)) {
        PyErr_SetString(PyExc_OverflowError, "value too large or too small utc offset");
        result.failed = true;
        return result;
    }
    result.aware = true;
    result.ticks = microseconds * kTicksPerMicrosecond;
    return result;
}

PyObject* create_py_datetime_from_zone(const PyDateTimeConvInfo* info, PyObject* tzinfo)
{
    PyOwned type(PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_DateTime));
    if (!type) {
        return nullptr;
    }
    PyOwned args(Py_BuildValue("iiiiiiiO", info->year, info->month, info->day, info->hour, info->minute, info->second,
                               info->microsecond, tzinfo));
    if (!args) {
        return nullptr;
    }
    return PyObject_Call(type.get(), args.get(), nullptr);
}

namespace {

// The refusal of a value that is no date or time of the accepted kinds; always 0.
int refuse_datetime(PyObject* value)
{
    PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(value)->tp_name);
    return 0;
}

}  // namespace

PyObject* create_py_datetime_from_tz_ticks(const PyDateTimeConvInfo* info, int64_t offset_ticks)
{
    // An unnamed fixed-offset zone, as the timezone writer makes it.
    PyOwned zone(fn_write_py_timezone(nullptr, -1, offset_ticks));
    if (!zone) {
        return nullptr;
    }
    return create_py_datetime_from_zone(info, zone.get());
}

int fn_conv_py_datetime_to_clr_datetime(PyObject* value, int64_t* out)
{
    if (!import_datetime_api()) {
        return 0;
    }
    if (PyDateTime_Check(value)) {
        const PyUtcOffset offset = get_utc_offset(value);
        if (offset.failed) {
            return 0;
        }
        int64_t ticks = 0;
        if (!datetime_clock_ticks(value, &ticks)) {
            PyErr_SetString(PyExc_OverflowError, kDateTimeOverflow);
            return 0;
        }
        if (!offset.aware) {
            *out = ticks;
            return 1;
        }
        const int64_t utc = ticks - offset.ticks;
        if (utc < 0 || utc > kClrDateTimeMaxTicks) {
            PyErr_SetString(PyExc_OverflowError, kDateTimeOverflow);
            return 0;
        }
        *out = utc | kClrDateTimeKindUtc;
        return 1;
    }
    if (PyDate_Check(value)) {
        int64_t ticks = 0;
        if (!date_midnight_ticks(value, &ticks)) {
            PyErr_SetString(PyExc_OverflowError, kDateTimeOverflow);
            return 0;
        }
        *out = ticks;
        return 1;
    }
    if (PyTime_Check(value)) {
        // A time of day on the first day; an aware one moved to UTC within the day.
        const PyUtcOffset offset = get_utc_offset(value);
        if (offset.failed) {
            return 0;
        }
        const int64_t ticks = time_ticks(value);
        *out = offset.aware ? time_of_day_to_utc(ticks, offset.ticks) | kClrDateTimeKindUtc : ticks;
        return 1;
    }
    return refuse_datetime(value);
}

int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* value, int64_t pair[2])
{
    if (!import_datetime_api()) {
        return 0;
    }
    if (PyDateTime_Check(value)) {
        const PyUtcOffset offset = get_utc_offset(value);
        if (offset.failed) {
            return 0;
        }
        if (!offset.aware) {
            PyErr_SetString(PyExc_ValueError, "The tzinfo property of a given datetime should not be None");
            return 0;
        }
        int64_t ticks = 0;
        if (!datetime_clock_ticks(value, &ticks)) {
            PyErr_SetString(PyExc_OverflowError, kDateTimeOverflow);
            return 0;
        }
        pair[1] = offset.ticks;
        pair[0] = ticks;
        return 1;
    }
    if (PyTime_Check(value)) {
        const PyUtcOffset offset = get_utc_offset(value);
        if (offset.failed) {
            return 0;
        }
        if (!offset.aware) {
            PyErr_SetString(PyExc_ValueError, "The tzinfo property of a given time should not be None");
            return 0;
        }
        // Its clock time on the first day, at its own offset.
        pair[1] = offset.ticks;
        pair[0] = time_ticks(value);
        return 1;
    }
    return refuse_datetime(value);
}

int fn_read_py_vers_datetime(PyObject* value, int64_t pair[2])
{
    if (!import_datetime_api()) {
        return 0;
    }
    // The fields are read from the object's storage: nothing else may pass.
    if (!PyDateTime_Check(value)) {
        return refuse_datetime(value);
    }
    const PyUtcOffset offset = get_utc_offset(value);
    if (offset.failed) {
        return 0;
    }
    int64_t ticks = 0;
    if (!datetime_clock_ticks(value, &ticks)) {
        PyErr_SetString(PyExc_OverflowError, offset.aware ? kDateTimeOffsetOverflow : kDateTimeOverflow);
        return 0;
    }
    if (offset.aware) {
        pair[1] = offset.ticks;
    }
    pair[0] = ticks;
    return offset.aware ? 2 : 1;
}

int fn_read_py_vers_date(PyObject* value, int64_t* ticks)
{
    if (!import_datetime_api()) {
        return 0;
    }
    if (!PyDate_Check(value)) {
        return refuse_datetime(value);
    }
    if (!date_midnight_ticks(value, ticks)) {
        PyErr_SetString(PyExc_OverflowError, kDateTimeOverflow);
        return 0;
    }
    return 1;
}

int fn_read_py_vers_time(PyObject* value, int64_t pair[2])
{
    if (!import_datetime_api()) {
        return 0;
    }
    if (!PyTime_Check(value)) {
        return refuse_datetime(value);
    }
    const PyUtcOffset offset = get_utc_offset(value);
    if (offset.failed) {
        return 0;
    }
    pair[0] = time_ticks(value);
    if (!offset.aware) {
        return 1;
    }
    pair[1] = offset.ticks;
    return 2;
}

int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* value, int64_t* ticks)
{
    if (!import_datetime_api() || !require_timedelta(value)) {
        return 0;
    }
    return timedelta_to_ticks(value, ticks);
}

int fn_read_py_datetimedelta(PyObject* value, int64_t* ticks)
{
    return fn_conv_py_datetimedelta_to_clr_timespan(value, ticks);
}

PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks)
{
    if (!import_datetime_api()) {
        return nullptr;
    }
    return new_timedelta(ticks);
}

PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t* value)
{
    if (!import_datetime_api()) {
        return nullptr;
    }
    const uint64_t kind = static_cast<uint64_t>(*value) >> 62;
    if (kind >= 2) {
        const ClrLocalDateTime* local = reinterpret_cast<const ClrLocalDateTime*>(value);
        return build_local_datetime(local->value, local->utc_offset);
    }
    PyDateTimeConvInfo info;
    decompose_ticks(static_cast<uint64_t>(*value & kClrDateTimeTicksMask), static_cast<int32_t>(kind), &info);
    if (kind == 0) {
        return PyDateTime_FromDateAndTime(info.year, info.month, info.day, info.hour, info.minute, info.second,
                                          info.microsecond);
    }
    PyObject* utc = nullptr;
    {
        PyOwned timezone_type(PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_TimeZone));
        if (!timezone_type) {
            return nullptr;
        }
        utc = PyObject_GetAttr(timezone_type.get(), PyWrpIdDateTime_Utc);
    }
    PyOwned zone(utc);
    if (!zone) {
        return nullptr;
    }
    return create_py_datetime_from_zone(&info, zone.get());
}

PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t pair[2])
{
    PyDateTimeConvInfo info;
    decompose_ticks(static_cast<uint64_t>(pair[0] & kClrDateTimeTicksMask), 0, &info);
    return create_py_datetime_from_tz_ticks(&info, pair[1]);
}

PyObject* fn_write_py_date_time(const int64_t* value)
{
    return fn_conv_clr_datetime_to_py_datetime(value);
}

PyObject* fn_write_py_date_time_offset(const int64_t pair[2])
{
    return fn_conv_clr_datetimeoffset_to_py_datetime(pair);
}

PyObject* fn_write_py_datetimedelta(int64_t ticks)
{
    return fn_conv_clr_timespan_to_py_datetimedelta(ticks);
}

PyObject* fn_write_py_timezone(const char16_t* name, int32_t name_length, int64_t offset_ticks)
{
    PyOwned timezone_type(PyShImport_ImportType(PyWrpIdModuleName_DateTime, PyWrpIdTypeName_TimeZone));
    if (!timezone_type || !import_datetime_api()) {
        return nullptr;
    }
    PyOwned delta(new_timedelta(offset_ticks));
    if (!delta) {
        return nullptr;
    }
    if (name_length == -1) {
        return PyObject_CallFunctionObjArgs(timezone_type.get(), delta.get(), nullptr);
    }
    PyOwned text(fn_conv_clr_string_to_py_string(name, name_length));
    if (!text) {
        return nullptr;
    }
    return PyObject_CallFunctionObjArgs(timezone_type.get(), delta.get(), text.get(), nullptr);
}
