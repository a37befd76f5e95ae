// `_ShlBufferView`: lends native memory to Python code for the span of one call, through the
// buffer protocol and without a copy. The memory belongs to the lender; the lender ends the
// loan with fn_release_shlbuffer_view before that memory goes away, after which the view
// exports nothing, so a view that Python code kept can never reach the memory again.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

struct PyShlBufferView {
    PyObject_HEAD
    void* data;        // the lent memory, not owned; null once the loan has ended
    int64_t length;    // bytes
    int32_t readonly;  // 1: may only be read (lent to write); 0: may be written (to readinto)
    int32_t released;  // 1 once the loan has ended
    Py_ssize_t exports;  // buffers handed out and not yet released
};

extern PyTypeObject wrpPye_tyds_ShlBufferView;

// A new view over (data, length, readonly), or null with the error set. The type is made
// ready on first use. A negative length, or no memory behind a non-empty length, is refused.
PyObject* fn_create_shlbuffer_view(void* data, int64_t length, int32_t readonly);

// Ends the loan: the view forgets the memory and refuses every later buffer request. When
// buffers are still out and an error is pending, the finished frames of its traceback are
// cleared first, since their locals may hold them. 0, or -1 with BufferError (chained onto any
// pending error) when Python code still holds a buffer of the memory, which the lender must
// then treat as a failed call.
int fn_release_shlbuffer_view(PyObject* view);

// The buffer slots.
int wrpPye_blpt_shl_buffer_getbuffer(PyObject* view, Py_buffer* buffer, int flags);
void wrpPye_blpt_shl_buffer_releasebuffer(PyObject* view, Py_buffer* buffer);
