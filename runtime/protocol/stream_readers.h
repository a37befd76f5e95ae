// The reading algorithms of `_StreamWrapper`: how "Read" calls on the managed stream become
// bytes objects. Each returns a new bytes object, or null with the error set. The caller holds
// the stream's lock, since a reader makes several managed calls that must not interleave with
// another thread's.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

// Everything up to `limit` bytes or the end (a negative limit is none), reading on while the
// managed stream gives bytes.
PyObject* fn_stream_read_bytes_impl(PyObject* self, int64_t limit);
// One line, at most `limit` bytes (a negative limit is none). The read-ahead past the line is
// sought back, so the managed stream must be seekable.
PyObject* fn_stream_read_line_impl(PyObject* self, int64_t limit);
// Exactly one "Read" of `size` bytes (0 to 2147483647), shrunk to what it gave.
PyObject* fn_stream_read_once(PyObject* self, Py_ssize_t size);
// One "Read" of up to `count` bytes into `into` (at most 2147483647 per call): the count, or -1
// with the error set. A count beyond the request is refused.
Py_ssize_t fn_stream_read_piece(PyObject* self, char* into, Py_ssize_t count);

// The growth schedule of the readers' buffer, capped; exposed for tests of the schedule.
Py_ssize_t fn_stream_next_buffer_size(Py_ssize_t size, Py_ssize_t cap);

// The largest count one managed "Read" or "Write" takes.
constexpr Py_ssize_t kStreamPieceMax = 2147483647;
