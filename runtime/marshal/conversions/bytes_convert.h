// Bytes-like objects lent to the managed side as buffer views, and managed
// byte arrays built as Python bytearrays.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "records.h"

// Argument converter ("O&" contract with cleanup). A failure holds nothing. A success that
// holds a view returns Py_CLEANUP_SUPPORTED (None gives 1): an argument parser that fails on a
// later argument calls it again with a null value, which releases the view; after the managed
// call the caller does the same (or fn_release_py_bytes_arg).
int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out);
// Releases the view when `acquired` is 1 and puts the record back to the None form; any
// number of calls. A thread without the interpreter lock (one being ended) leaves it held.
void fn_release_py_bytes_arg(PyBytesArg* arg);

// Buffer entries of the managed side, used in the order: size, create, read, release.
// fn_read_py_buffer sets `acquired` only on success; a failure holds no view.
int fn_read_py_buffer(PyObject* value, PyBytesArg* out);
int32_t fn_get_sizeof_py_byffer();
void fn_create_py_byffer(Py_buffer* view);
void fn_release_py_buffer(Py_buffer* view);

// A new bytearray holding a copy of `count` bytes, or NULL with an error set.
PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t count);
