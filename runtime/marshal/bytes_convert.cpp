/*
 * Lends the memory of Python buffer objects to the managed side and copies managed bytes into new
 * bytearrays. A lent pointer stays valid only until its view is released.
 */
#include "bytes_convert.h"

#include <climits>
#include <cstring>

int fn_read_py_buffer(PyObject* value, PyBytesArg* out) {
    if (PyObject_GetBuffer(value, out->view, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // Set as soon as the view is held, so that the caller also releases it when a check below
    // fails.
    out->acquired = 1;
    if (!PyBuffer_IsContiguous(out->view, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    // The length is handed over as int32, so a larger buffer is refused rather than truncated.
    if (out->view->len > INT32_MAX) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    out->data = out->view->buf;
    out->length = static_cast<int32_t>(out->view->len);
    return 1;
}

int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out) {
    if (value == Py_None) {
        // None succeeds with `out` untouched, so the caller must have initialised it.
        return 1;
    }
    if (!PyObject_CheckBuffer(value)) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_read_py_buffer(value, out);
}

int32_t fn_get_sizeof_py_byffer() {
    return static_cast<int32_t>(sizeof(Py_buffer));
}

void fn_create_py_byffer(Py_buffer* view) {
    // A zeroed view has no owner object, which makes releasing it harmless if no buffer was ever
    // acquired.
    std::memset(view, 0, sizeof(Py_buffer));
}

void fn_release_py_buffer(Py_buffer* view) {
    PyBuffer_Release(view);
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t count) {
    // A null source with a count would hand out uninitialised memory.
    if (data == nullptr && count != 0) {
        PyErr_BadInternalCall();
        return nullptr;
    }
    // A null source with count 0 gives an empty bytearray.
    return PyByteArray_FromStringAndSize(static_cast<const char*>(data), count);
}
