// BytesAsStream: a caller's bytes-like object shown as a fixed-size binary stream.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

struct PyShlBytesAsStreamObject {
    PyObject_HEAD Py_buffer buffer_view;
    int32_t closed;
    int32_t has_buffer;
    int32_t readable;
    int32_t writable;
    Py_ssize_t pos;
};

extern PyTypeObject PyShlBytesAsStream_Type;
