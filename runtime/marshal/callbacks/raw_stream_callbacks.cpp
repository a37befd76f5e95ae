#include "raw_stream_callbacks.h"

#include <cstring>

#include "error_raisers.h"
#include "interned_ids.h"
#include "py_owned.h"
#include "scalar_convert.h"

namespace {

// Ends the loan of a lent memoryview, so that a view kept by the file refuses later use. The
// file may hold a buffer of it, which makes the release fail (BufferError); the memory is
// Python's own, so that is harmless and the failure is dropped. A pending error of the call is
// kept; anything else the release raised that must end the call waits for its return.
void end_loan(PyObject* view)
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyOwned released(PyObject_CallMethod(view, "release", nullptr));
    if (!released && !PyShlErr_ClearIf(PyExc_BufferError) && !PyShlErr_KeepForReturn())
        PyErr_Clear();
    PyErr_Restore(type, value, traceback);
}

// After the truncate itself succeeded, the fix-up's failure is not the truncate's: an ordinary
// one (the file cannot tell or seek, a position that is no int64) is dropped, and an interrupt
// and the like wait for the call's return. 0.
int32_t fixup_failed()
{
    if (!PyShlErr_KeepForReturn())
        PyShlErr_ClearIf(PyExc_Exception);
    return 0;
}

// method(memoryview over `owner`). Python code can keep what it is given, or views of it, beyond
// the call, so it is lent memory that Python owns (a copy), never the managed side's, and gets
// a memoryview, the bytes-like object io lends to raw files (len, slicing, item assignment).
PyObject* call_with_view(PyObject* file, PyObject* method, PyObject* owner)
{
    PyOwned view(PyMemoryView_FromObject(owner));
    if (!view)
        return nullptr;
    PyObject* result = PyObject_CallMethodObjArgs(file, method, view.get(), nullptr);
    end_loan(view.get());
    return result;
}

// A negative length, or no memory behind a non-empty one, is a managed caller's fault.
bool lendable(const void* memory, int32_t length)
{
    if (length >= 0 && (memory != nullptr || length == 0))
        return true;
    PyErr_Format(PyExc_ValueError, "invalid memory block to lend (%d bytes)", length);
    return false;
}

// "write" with a read-only copy of the managed bytes.
PyObject* call_write(PyObject* file, const void* data, int32_t length)
{
    if (!lendable(data, length))
        return nullptr;
    PyOwned copy(PyBytes_FromStringAndSize(static_cast<const char*>(data), length));
    return copy ? call_with_view(file, PyWrpIdRawIo_Write, copy.get()) : nullptr;
}

// "readinto" with a zeroed bytearray of `length` bytes, handed back in `*into` for the copy out.
PyObject* call_readinto(PyObject* file, const void* buffer, int32_t length, PyOwned* into)
{
    if (!lendable(buffer, length))
        return nullptr;
    into->reset(PyByteArray_FromStringAndSize(nullptr, length));
    if (!*into)
        return nullptr;
    if (length > 0)
        std::memset(PyByteArray_AS_STRING(into->get()), 0, static_cast<size_t>(length));
    return call_with_view(file, PyWrpIdRawIo_ReadInto, into->get());
}

// Copies the `count` bytes the file read into the managed buffer. Python code can have run
// since the loan ended (the count's conversion), so the bytearray's present size bounds it.
void copy_out(PyObject* from, void* buffer, int32_t count)
{
    const Py_ssize_t size = PyByteArray_GET_SIZE(from);
    const Py_ssize_t n = count < size ? count : size;
    if (n > 0)
        std::memcpy(buffer, PyByteArray_AS_STRING(from), static_cast<size_t>(n));
}

// The count a write or readinto reported: 0 for None, else an int32 from 0 to `length`.
// A count beyond what was lent would make the managed side trust bytes that never moved.
int32_t count_of(PyObject* result, int32_t length, const char* method)
{
    if (result == Py_None)
        return 0;
    int32_t count = 0;
    if (!fn_conv_py_long_to_clr_int32(result, &count))
        return -1;
    if (count < 0 || count > length) {
        PyErr_Format(PyExc_OSError, "raw %s() returned invalid length %d (should have been between 0 and %d)", method,
                     count, length);
        return -1;
    }
    return count;
}

// A position from "seek" or "tell": an int64 of 0 or more, or false with the error set.
bool position_of(PyObject* result, int64_t* position)
{
    if (!fn_conv_py_long_to_clr_int64(result, position))
        return false;
    if (*position < 0) {
        PyErr_Format(PyExc_OSError, "Raw stream returned invalid position %lld", static_cast<long long>(*position));
        return false;
    }
    return true;
}

// A Python bool as 1 or 0, refused (-1 with the error set) unless it is exactly a bool.
int strict_bool(PyObject* value)
{
    bool flag = false;
    return fn_conv_py_bool_to_clr_bool(value, &flag) ? (flag ? 1 : 0) : -1;
}

// "closed" as exactly a bool: 1 closed, 0 open, -1 failure.
int is_closed(PyObject* file)
{
    PyOwned closed(PyObject_GetAttr(file, PyWrpIdRawIo_Closed));
    const int state = closed ? strict_bool(closed.get()) : -1;
    if (state < 0)
        PyShlErr_ChainFormat(PyExc_TypeError, "An error occurred while checking if the stream is closed");
    return state;
}

// method() as exactly a bool: 1, 0, or -1 with the error set.
int bool_call(PyObject* file, PyObject* method)
{
    PyOwned result(PyObject_CallMethodObjArgs(file, method, nullptr));
    return result ? strict_bool(result.get()) : -1;
}

int32_t capability(PyObject* file, PyObject* method)
{
    const int closed = is_closed(file);
    if (closed != 0)
        return closed > 0 ? 0 : -1;
    return bool_call(file, method);
}

// The end found by seeking there from the current position and back: 0 with the end in
// `end`, -2 not seekable, -1 failure.
int64_t seek_to_end_and_back(PyObject* file, int64_t* end)
{
    const int seekable = bool_call(file, PyWrpIdRawIo_Seekable);
    if (seekable <= 0)
        return seekable == 0 ? -2 : -1;
    PyOwned zero(PyLong_FromLong(0));
    PyOwned from_current(PyLong_FromLong(1));
    PyOwned from_end(PyLong_FromLong(2));
    if (!zero || !from_current || !from_end)
        return -1;
    PyOwned current(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, zero.get(), from_current.get(), nullptr));
    if (!current)
        return -1;
    PyOwned last(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, zero.get(), from_end.get(), nullptr));
    if (!last)
        return -1;
    PyOwned restored(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, current.get(), nullptr));
    if (!restored)
        return -1;
    return position_of(last.get(), end) ? 0 : -1;
}

}  // namespace

int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t length)
{
    PyOwned result(call_write(file, data, length));
    if (!result)
        return -1;
    return count_of(result.get(), length, "write");
}

int32_t fn_clbk_rawio_write_byte(PyObject* file, uint8_t byte)
{
    uint8_t local = byte;
    return fn_clbk_rawio_write(file, &local, 1);
}

int32_t fn_clbk_rawio_read(PyObject* file, void* buffer, int32_t length)
{
    PyOwned into;
    PyOwned result(call_readinto(file, buffer, length, &into));
    if (!result)
        return -1;
    const int32_t count = count_of(result.get(), length, "readinto");
    if (count > 0)
        copy_out(into.get(), buffer, count);
    return count;
}

int32_t fn_clbk_rawio_readbyte(PyObject* file)
{
    uint8_t local = 0;
    PyOwned into;
    PyOwned result(call_readinto(file, &local, 1, &into));
    if (!result)
        return -2;
    if (result.get() == Py_None) {
        PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
        return -2;
    }
    const int32_t count = count_of(result.get(), 1, "readinto");
    if (count < 0)
        return -2;
    if (count == 0)
        return -1;
    copy_out(into.get(), &local, 1);
    return local;
}

int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t whence)
{
    PyOwned py_offset(PyLong_FromLongLong(offset));
    PyOwned py_whence(PyLong_FromLong(whence));
    if (!py_offset || !py_whence)
        return -1;
    PyOwned result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, py_offset.get(), py_whence.get(), nullptr));
    if (!result)
        return -1;
    int64_t position = 0;
    return position_of(result.get(), &position) ? position : -1;
}

int32_t fn_clbk_rawio_truncate(PyObject* file, int64_t length)
{
    PyOwned py_length(PyLong_FromLongLong(length));
    if (!py_length)
        return -1;
    PyOwned truncated(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Truncate, py_length.get(), nullptr));
    if (!truncated)
        return -1;
    // The managed convention for setting a length: a position past the new end moves to it.
    PyOwned told(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Tell, nullptr));
    if (!told)
        return fixup_failed();
    int64_t position = 0;
    if (!fn_conv_py_long_to_clr_int64(told.get(), &position))
        return fixup_failed();
    if (position >= 0 && length >= 0 && position > length) {
        PyOwned from_start(PyLong_FromLong(0));
        PyOwned moved(
            from_start ? PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, py_length.get(), from_start.get(), nullptr)
                       : nullptr);
        if (!moved)
            return fixup_failed();
    }
    return 0;
}

int32_t fn_clbk_rawio_flush(PyObject* file)
{
    PyOwned result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Flush, nullptr));
    return result ? 0 : -1;
}

void fn_clbk_rawio_close(PyObject* file)
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyOwned result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Close, nullptr));
    // Nothing reports a close's failure to the managed side: an interrupt and the like wait for
    // the call's return, anything else is told as unraisable.
    if (!result && !PyShlErr_KeepForReturn())
        PyErr_WriteUnraisable(file);
    PyErr_Restore(type, value, traceback);
}

int32_t fn_clbk_rawio_readable(PyObject* file)
{
    return capability(file, PyWrpIdRawIo_Readable);
}

int32_t fn_clbk_rawio_writable(PyObject* file)
{
    return capability(file, PyWrpIdRawIo_Writable);
}

int32_t fn_clbk_rawio_seekable(PyObject* file)
{
    return capability(file, PyWrpIdRawIo_Seekable);
}

int64_t fn_clbk_rawio_tell(PyObject* file)
{
    PyOwned result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Tell, nullptr));
    if (!result)
        return -1;
    int64_t position = 0;
    return position_of(result.get(), &position) ? position : -1;
}

int64_t fn_clbk_rawio_length(PyObject* file)
{
    const int closed = is_closed(file);
    if (closed != 0)
        return closed > 0 ? -3 : -1;
    int64_t end = 0;
    const int64_t rc = seek_to_end_and_back(file, &end);
    if (rc == -2)
        return -2;
    if (rc < 0) {
        PyShlErr_ChainFormat(PyExc_TypeError, "While calculating the length of the stream, an error occurred.");
        return -1;
    }
    return end;
}
