// Date and time values between Python's datetime module and the managed
// DateTime (ticks of 100 ns since 0001-01-01, kind in the top two bits),
// DateTimeOffset (clock value and offset) and TimeSpan (signed ticks).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "records.h"

// The broken-down DateTime from which Python objects are built.
struct PyDateTimeConvInfo {
    int32_t kind;
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t microsecond;
};

// Argument and result converters.
int fn_conv_py_datetime_to_clr_datetime(PyObject* value, int64_t* out);
PyObject* fn_conv_clr_datetime_to_py_datetime(const int64_t* value);
int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* value, int64_t pair[2]);
PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const int64_t pair[2]);
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* value, int64_t* ticks);
PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks);

// Read entries for objects the managed side has classified.
// datetime and time: 1 naive, 2 aware (offset word written), 0 failure.
int fn_read_py_vers_datetime(PyObject* value, int64_t pair[2]);
int fn_read_py_vers_date(PyObject* value, int64_t* ticks);
int fn_read_py_vers_time(PyObject* value, int64_t pair[2]);
int fn_read_py_datetimedelta(PyObject* value, int64_t* ticks);

// Write entries.
PyObject* fn_write_py_date_time(const int64_t* value);
PyObject* fn_write_py_date_time_offset(const int64_t pair[2]);
PyObject* fn_write_py_datetimedelta(int64_t ticks);
// A name length of -1 means no name.
PyObject* fn_write_py_timezone(const char16_t* name, int32_t name_length, int64_t offset_ticks);

// Shared steps.
struct PyUtcOffset {
    bool failed;
    bool aware;
    int64_t ticks;
};
PyUtcOffset get_utc_offset(PyObject* value);
PyObject* create_py_datetime_from_zone(const PyDateTimeConvInfo* info, PyObject* tzinfo);
PyObject* create_py_datetime_from_tz_ticks(const PyDateTimeConvInfo* info, int64_t offset_ticks);
