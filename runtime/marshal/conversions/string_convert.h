// Strings and single UTF-16 characters between Python and the managed side.
// Python strings go out as views of their own storage; managed text comes in
// as UTF-16 code units and is decoded little-endian. A str holding a surrogate
// code point has no UTF-16 form and is refused on the way out.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>

#include "records.h"

// Argument converters ("O&" contract: 1 converted, 0 failed with an error set).
int fn_conv_py_string_to_clr_string(PyObject* value, PyStringArg* out);
int fn_conv_py_string_to_clr_string_value(PyObject* value, PyStringArg* out);
// A str-or-path: a success that holds a decoded str in `temp` returns Py_CLEANUP_SUPPORTED
// (None and str give 1); a null value releases it (argument-parser cleanup, and the release
// after the managed call). A failure leaves the record as it was.
int fn_conv_py_strorpath_to_clr_string(PyObject* value, PyEphStrArg* out);
// Releases `temp` when set and puts the record back to the None form; any number of calls.
void fn_release_py_strorpath_arg(PyEphStrArg* arg);
int fn_conv_py_string_to_clr_char(PyObject* value, uint16_t* out);

// 1 when the str holds no surrogate code point; else 0 with the interpreter's own
// UnicodeEncodeError of the UTF-16 encoder. Every view above makes this check.
int fn_refuse_surrogates(PyObject* value);

// The same for a Python list, tuple or str lent to the managed side, which reads its items
// during the call: each str item of an exact list or tuple, or the str itself, is checked
// before the call, so that a refusal changes nothing. Other objects give 1 (their items are
// checked as the managed side reads them).
int fn_refuse_surrogate_items(PyObject* value);

// Read entry of the managed side: the same as fn_conv_py_string_to_clr_string_value.
int fn_read_py_string(PyObject* value, PyStringArg* out);

// Builders the managed side calls; each returns a new reference or NULL.
std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count);
PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count);
PyObject* fn_conv_clr_string_to_py_string_value(const char16_t* units, int64_t count);
// Returns NULL with no error pending: a decoding failure is reported unraisably.
PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count);
PyObject* fn_conv_clr_char_to_py_string(uint16_t unit);
PyObject* fn_write_py_char(uint16_t unit);
