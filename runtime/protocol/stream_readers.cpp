/*
 * Turns reads on a managed stream into bytes objects. The readers allocate an unfilled bytes
 * object, fill it in place through fn_stream_read_piece, enlarge it when it is full and more may
 * come, and finally cut it to what arrived. Resizing may move or free the buffer, so ownership
 * passes through grow and finish.
 */
#include "stream_readers.h"

#include <algorithm>
#include <cstring>

#include "protocol_hosts.h"
#include "stream_wrapper.h"

namespace {

// The largest size a bytes object can have.
constexpr Py_ssize_t kBytesMax = PY_SSIZE_T_MAX - static_cast<Py_ssize_t>(sizeof(PyBytesObject));

const PyHost_ph_Stream* host()
{
    return PyHost_ph_Stream::get_instance();
}

void* handle_of(PyObject* self)
{
    return reinterpret_cast<PyShStreamObject*>(self)->handle;
}

// Grows the buffer of `size` bytes (all filled) by the schedule; false with the error set.
bool grow(PyObject** buffer, Py_ssize_t* size, Py_ssize_t cap)
{
    if (*size >= kBytesMax) {
        Py_CLEAR(*buffer);
        PyErr_SetString(PyExc_OverflowError, "unbounded read returned more bytes than a Python bytes buffer can hold");
        return false;
    }
    Py_ssize_t next = fn_stream_next_buffer_size(*size, cap);
    // On failure _PyBytes_Resize frees the object and nulls the pointer, so callers return without
    // releasing the buffer.
    if (_PyBytes_Resize(buffer, next) < 0)
        return false;
    *size = next;
    return true;
}

// Shrinks to `length` and hands the buffer over.
PyObject* finish(PyObject* buffer, Py_ssize_t length, Py_ssize_t size)
{
    if (length != size && _PyBytes_Resize(&buffer, length) < 0)
        return nullptr;
    return buffer;
}

}  // namespace

Py_ssize_t fn_stream_read_piece(PyObject* self, char* into, Py_ssize_t count)
{
    int got = host()->read(handle_of(self), into, static_cast<int>(std::min(count, kStreamPieceMax)));
    if (PyErr_Occurred())
        return -1;
    // Callers add this count to their filled length, so a value outside the request would move it
    // past the buffer.
    if (got < 0 || got > count) {
        PyErr_Format(PyExc_RuntimeError, "the managed stream reported %d bytes read for a request of %zd", got,
                     std::min(count, kStreamPieceMax));
        return -1;
    }
    return got;
}

// Adds 4096 at first, then triples the size, then adds an eighth but at least 65536: 1024, 5120,
// 9216, 27648, 82944, 148480. Comparing with cap - step avoids overflow in the sum.
Py_ssize_t fn_stream_next_buffer_size(Py_ssize_t size, Py_ssize_t cap)
{
    Py_ssize_t step;
    if (size < 8193)
        step = 4096;
    else if (size <= 65536)
        step = size * 2;
    else
        step = std::max<Py_ssize_t>(size / 8, 65536);
    return size > cap - step ? cap : size + step;
}

// A bounded read allocates its whole size at once and stops when full, so a limit of 0 makes no
// managed call. Short reads do not end the loop; a read of 0 bytes does.
PyObject* fn_stream_read_bytes_impl(PyObject* self, int64_t limit)
{
    const bool bounded = limit >= 0;
    Py_ssize_t size = bounded ? static_cast<Py_ssize_t>(std::min<int64_t>(limit, kBytesMax)) : 1024;
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr)
        return nullptr;
    Py_ssize_t filled = 0;
    for (;;) {
        if (filled == size) {
            if (bounded)
                break;
            if (!grow(&buffer, &size, kBytesMax))
                return nullptr;
        }
        Py_ssize_t got = fn_stream_read_piece(self, PyBytes_AS_STRING(buffer) + filled, size - filled);
        if (got < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        if (got == 0)
            break;
        filled += got;
    }
    return finish(buffer, filled, size);
}

PyObject* fn_stream_read_line_impl(PyObject* self, int64_t limit)
{
    const Py_ssize_t cap = limit >= 0 ? static_cast<Py_ssize_t>(std::min<int64_t>(limit, kBytesMax)) : kBytesMax;
    Py_ssize_t size = std::min<Py_ssize_t>(cap, 1024);
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr)
        return nullptr;
    Py_ssize_t filled = 0;
    Py_ssize_t line = -1;
    for (;;) {
        Py_ssize_t got = fn_stream_read_piece(self, PyBytes_AS_STRING(buffer) + filled, size - filled);
        if (got < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        if (got == 0) {
            line = filled;
            break;
        }
        const char* start = PyBytes_AS_STRING(buffer) + filled;
        // Only the new bytes are searched; earlier pieces held no line feed.
        const void* feed = memchr(start, '\n', static_cast<size_t>(got));
        filled += got;
        if (feed != nullptr) {
            line = static_cast<const char*>(feed) - PyBytes_AS_STRING(buffer) + 1;
            break;
        }
        if (limit >= 0 && filled == cap) {
            line = filled;
            break;
        }
        if (filled == size && !grow(&buffer, &size, cap))
            return nullptr;
    }
    if (filled > line) {
        // The stream has to stand just after the line for the next read. With 7 bytes read and the
        // line feed at offset 2, line is 3, so it moves 4 back from the current position.
        host()->seek(handle_of(self), -static_cast<long long>(filled - line), 1);
        if (PyErr_Occurred()) {
            Py_DECREF(buffer);
            return nullptr;
        }
    }
    return finish(buffer, line, size);
}

// A short read is final here, unlike in the looping readers, so fewer bytes than size do not mean
// the end of the stream.
PyObject* fn_stream_read_once(PyObject* self, Py_ssize_t size)
{
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr)
        return nullptr;
    Py_ssize_t got = fn_stream_read_piece(self, PyBytes_AS_STRING(buffer), size);
    if (got < 0) {
        Py_DECREF(buffer);
        return nullptr;
    }
    return finish(buffer, got, size);
}
