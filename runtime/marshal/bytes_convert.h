// Bytes-like objects lent to the managed side as buffer views, and managed
// byte arrays built as Python bytearrays.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "records.h"

// Argument converter ("O&" contract). The caller releases the view whenever
// `acquired` is 1, also after a failure.
int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out);

// Buffer entries of the managed side, used in the order: size, create, read, release.
int fn_read_py_buffer(PyObject* value, PyBytesArg* out);
int32_t fn_get_sizeof_py_byffer();
void fn_create_py_byffer(Py_buffer* view);
void fn_release_py_buffer(Py_buffer* view);

// A new bytearray holding a copy of `count` bytes, or NULL with an error set.
PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t count);
