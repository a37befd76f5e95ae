// The managed 96-bit decimal (records.h: ClrDecimal, four words) to and from
// decimal.Decimal and its tuple form.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "records.h"

// Working state while decimal digits are accumulated into the mantissa.
struct PyDecimalConvInfo {
    int32_t overflow;  // 1 once the mantissa needs more than 96 bits
    int64_t exponent;
    int32_t sign;
    int32_t count;  // digits accumulated so far
    int32_t round_position;  // 1-based index of the rounding digit, -1 for none
};

// Argument converters ("O&" contract); all four words are written on success.
int fn_conv_py_decimal_to_clr_decimal(PyObject* value, uint32_t d[4]);
// Reads the attributes "exponent", "sign" and "digits" of any object.
int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* value, uint32_t d[4]);

// m = m * 10^group_digits + group_value in 96 bits (group_digits 0 to 9).
void py_to_clr_accept_decimal_mantissa(PyDecimalConvInfo* info, uint32_t m[3], uint64_t group_value,
                                       int32_t group_digits);

// A new Decimal, or NULL with an error set.
PyObject* fn_conv_clr_decimal_to_py_decimal(const uint32_t d[4]);

// Entries of the managed side.
int fn_read_py_decimal(PyObject* value, uint32_t d[4]);
int fn_read_py_decimal_tuple(PyObject* value, uint32_t d[4]);
PyObject* fn_write_py_decimal(const uint32_t d[4]);
