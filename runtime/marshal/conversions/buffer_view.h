// `_ShlBufferView`: lends bytes to Python code through the buffer protocol for the span of
// one call. Python code can keep a buffer of whatever it is given beyond the call, so the
// view holds its own copy of the lent bytes and frees it only when the last buffer of it is
// gone; ending the loan makes the view refuse every later buffer request.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

struct PyShlBufferView {
    PyObject_HEAD void* data;  // the view's own copy of the lent bytes, freed with the view
    int64_t length;  // bytes
    int32_t readonly;  // 1: may only be read (lent to write); 0: may be written (to readinto)
    int32_t released;  // 1 once the loan has ended
};

extern PyTypeObject wrpPye_tyds_ShlBufferView;

// A new view over a copy of (data, length), zero-filled when data is null, or null with the
// error set. The type is made ready on first use. A negative length is refused.
PyObject* fn_create_shlbuffer_view(const void* data, int64_t length, int32_t readonly);

// The view's bytes, where a writable view's reader finds what Python code wrote.
void* fn_shlbuffer_view_data(PyObject* view);

// Ends the loan: the view refuses every later buffer request with ValueError "operation
// forbidden on released buffer view". Buffers already handed out stay valid (they keep the
// view and its bytes alive) and never reach the lender's memory. Returns 0.
int fn_release_shlbuffer_view(PyObject* view);

// The get-buffer slot (there is no release slot: a buffer's reference keeps the bytes alive).
int wrpPye_blpt_shl_buffer_getbuffer(PyObject* view, Py_buffer* buffer, int flags);
