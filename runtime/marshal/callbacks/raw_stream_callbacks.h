// The raw stream callbacks (the managed side's `rawio` table): a managed stream of the managed
// side's own drives a Python binary file object through them. The file object is borrowed.
// "write" and "readinto" get a memoryview over a copy that Python owns, released when the call
// returns: whatever the file keeps can never reach the managed side's memory. Failures return
// -1 (readbyte -2) with the Python exception set.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

// "write"(view): the count written (0 when it returned None), never outside 0..length.
int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t length);
int32_t fn_clbk_rawio_write_byte(PyObject* file, uint8_t byte);
// "readinto"(view): the count read (0 when it returned None), never outside 0..length.
int32_t fn_clbk_rawio_read(PyObject* file, void* buffer, int32_t length);
// The byte 0..255, -1 at the end of the data, -2 failure.
int32_t fn_clbk_rawio_readbyte(PyObject* file);
// "seek"(offset, whence) with Python's whence: the new position, or -1.
int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t whence);
// "truncate"(length); a position past the new end then moves to it. 0 or -1.
int32_t fn_clbk_rawio_truncate(PyObject* file, int64_t length);
int32_t fn_clbk_rawio_flush(PyObject* file);
// "close"(); its failure goes to the unraisable hook, a pending exception stays pending.
void fn_clbk_rawio_close(PyObject* file);
// 1 yes, 0 no or closed, -1 failure.
int32_t fn_clbk_rawio_readable(PyObject* file);
int32_t fn_clbk_rawio_writable(PyObject* file);
int32_t fn_clbk_rawio_seekable(PyObject* file);
int64_t fn_clbk_rawio_tell(PyObject* file);
// The size found by seeking to the end and back: the length, -1 failure, -2 not seekable,
// -3 closed.
int64_t fn_clbk_rawio_length(PyObject* file);
