// Booleans, integers of the eight managed widths and floating-point values
// between Python and the managed side. Argument converters follow the "O&"
// contract (1 converted, 0 failed with an error set) and are strict: bool only
// from bool, integers only from int (and enumeration members), floats only
// from float and its subclasses.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

// Booleans.
int fn_conv_py_bool_to_clr_bool(PyObject* value, bool* out);
// The same into the one byte (0 or 1) in which the managed side keeps a bool element.
int fn_conv_py_bool_to_clr_byte(PyObject* value, uint8_t* out);
bool fn_read_py_bool(PyObject* value);
PyObject* fn_write_py_bool(uint32_t value);

// Integer acceptance: 1 accept, 0 refuse (no error set), -1 error set.
int PyShLong_Check(PyObject* value);

int fn_conv_py_long_to_clr_int8(PyObject* value, int8_t* out);
int fn_conv_py_ulong_to_clr_uint8(PyObject* value, uint8_t* out);
int fn_conv_py_long_to_clr_int16(PyObject* value, int16_t* out);
int fn_conv_py_ulong_to_clr_uint16(PyObject* value, uint16_t* out);
int fn_conv_py_long_to_clr_int32(PyObject* value, int32_t* out);
int fn_conv_py_ulong_to_clr_uint32(PyObject* value, uint32_t* out);
int fn_conv_py_long_to_clr_int64(PyObject* value, int64_t* out);
int fn_conv_py_ulong_to_clr_uint64(PyObject* value, uint64_t* out);

// For an object the managed side classified as an integer: 1 (fits int32),
// 2 (int64), 3 (uint64), or 0 with an error set.
int fn_read_py_vers_long(PyObject* value, int64_t* out);

PyObject* fn_write_py_long(int32_t value);
PyObject* fn_write_py_ulong(uint32_t value);
PyObject* fn_write_py_longlong(int64_t value);
PyObject* fn_write_py_ulonglong(uint64_t value);

// Floating point.
int fn_conv_py_float_to_clr_double(PyObject* value, double* out);
int fn_conv_py_float_to_clr_float(PyObject* value, float* out);
int fn_read_py_double(PyObject* value, double* out);
PyObject* fn_write_py_double(double value);
