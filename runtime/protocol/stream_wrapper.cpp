#include "stream_wrapper.h"

#include <algorithm>

#include "arg_checks.h"
#include "base_slots.h"
#include "class_casts.h"
#include "disposable_types.h"
#include "error_raisers.h"
#include "interned_ids.h"
#include "object_host.h"
#include "protocol_hosts.h"
#include "protocol_slots.h"
#include "py_owned.h"
#include "scalar_convert.h"

using stream_wrapper::StreamTraits;

namespace {

constexpr Py_ssize_t kPieceMax = 2147483647;
// The largest size a bytes object can have.
constexpr Py_ssize_t kBytesMax = PY_SSIZE_T_MAX - static_cast<Py_ssize_t>(sizeof(PyBytesObject));

PyShStreamObject* as_stream(PyObject* self)
{
    return reinterpret_cast<PyShStreamObject*>(self);
}

const PyHost_ph_Stream* host()
{
    return PyHost_ph_Stream::get_instance();
}

void* handle_of(PyObject* self)
{
    return as_stream(self)->handle;
}

// True, with ValueError set, when the stream was closed.
bool closed_check(PyObject* self)
{
    if (!as_stream(self)->closed)
        return false;
    PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
    return true;
}

// True, with TypeError set, when lines cannot be read from the inner stream.
bool seekable_check(PyObject* self)
{
    int can = host()->can_seek(handle_of(self));
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormat(PyExc_TypeError, "the operation supported only for seekable inner streams. "
                                              "an exception was thrown during 'CanSeek' check");
        return true;
    }
    if (!can) {
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner stream is not seekable");
        return true;
    }
    return false;
}

// One "Read" of up to `count` bytes into `into`; -1 with the error set.
Py_ssize_t read_piece(PyObject* self, char* into, Py_ssize_t count)
{
    int got = host()->read(handle_of(self), into, static_cast<int>(std::min(count, kPieceMax)));
    if (PyErr_Occurred())
        return -1;
    if (got < 0 || got > count) {
        PyErr_Format(PyExc_RuntimeError, "the managed stream reported %d bytes read for a request of %zd", got,
                     std::min(count, kPieceMax));
        return -1;
    }
    return got;
}

// Grows the buffer of `size` bytes (all filled) by the schedule; false with the error set.
bool grow(PyObject** buffer, Py_ssize_t* size, Py_ssize_t cap)
{
    if (*size >= kBytesMax) {
        Py_CLEAR(*buffer);
        PyErr_SetString(PyExc_OverflowError,
                        "unbounded read returned more bytes than a Python bytes buffer can hold");
        return false;
    }
    Py_ssize_t next = fn_stream_next_buffer_size(*size, cap);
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

// The buffer of a write or readinto argument, released on every path.
class ArgBuffer {
public:
    bool get(PyObject* arg, bool writable)
    {
        // Strided requests, so that a non-contiguous buffer meets the contiguity test.
        held_ = fn_get_contiguous_buffer(
            arg, &view_, writable ? PyBUF_STRIDED : PyBUF_STRIDED_RO,
            writable ? "readinto argument must be read-write bytes-like object, not '%s'"
                     : "write argument must be bytes-like object, not '%s'",
            writable ? "readinto argument must be read-write contiguous buffer, not '%s'"
                     : "write argument must be contiguous buffer, not '%s'");
        return held_;
    }
    ~ArgBuffer()
    {
        if (held_)
            PyBuffer_Release(&view_);
    }
    char* data() const { return static_cast<char*>(view_.buf); }
    Py_ssize_t length() const { return view_.len; }

private:
    Py_buffer view_{};
    bool held_ = false;
};

// Writes the whole argument in pieces; the count, or -1 with the error set.
Py_ssize_t write_buffer(PyObject* self, PyObject* arg)
{
    ArgBuffer buffer;
    if (!buffer.get(arg, false))
        return -1;
    Py_ssize_t done = 0;
    do {
        Py_ssize_t piece = std::min(buffer.length() - done, kPieceMax);
        host()->write(handle_of(self), buffer.data() + done, static_cast<int>(piece));
        if (PyErr_Occurred())
            return -1;
        done += piece;
    } while (done < buffer.length());
    return buffer.length();
}

PyObject* stream_close(PyObject* self, PyObject*)
{
    if (as_stream(self)->closed)
        Py_RETURN_NONE;
    host()->close(handle_of(self));
    as_stream(self)->closed = 1;
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_flush(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    host()->flush(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

template <int (PyHost_ph_Stream::*Ask)(void*) const>
PyObject* stream_ask(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    int can = (host()->*Ask)(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(can != 0);
}

PyObject* stream_tell(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    long long position = host()->position(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* stream_seek(PyObject* self, PyObject* args)
{
    int64_t offset = 0;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "O&|i:seek", fn_conv_py_long_to_clr_int64, &offset, &whence))
        return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", static_cast<Py_ssize_t>(offset));
        return nullptr;
    }
    if (closed_check(self))
        return nullptr;
    long long position = host()->seek(handle_of(self), offset, whence);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* stream_truncate(PyObject* self, PyObject* args)
{
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "truncate", 0, 1))
        return nullptr;
    int64_t size = 0;
    bool has_size = given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None;
    if (has_size && !fn_conv_py_long_to_clr_int64(PyTuple_GET_ITEM(args, 0), &size))
        return nullptr;
    if (closed_check(self))
        return nullptr;
    long long result = host()->set_length(handle_of(self), has_size ? 0 : 1, has_size ? size : 0);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(result);
}

PyObject* stream_write(PyObject* self, PyObject* arg)
{
    if (closed_check(self))
        return nullptr;
    Py_ssize_t written = write_buffer(self, arg);
    if (written < 0)
        return nullptr;
    return PyLong_FromSsize_t(written);
}

PyObject* stream_writelines(PyObject* self, PyObject* lines)
{
    if (closed_check(self))
        return nullptr;
    PyOwned iterator(PyObject_GetIter(lines));
    if (!iterator)
        return nullptr;
    while (PyObject* item = PyIter_Next(iterator.get())) {
        PyOwned line(item);
        if (write_buffer(self, line.get()) < 0)
            return nullptr;
    }
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_readinto(PyObject* self, PyObject* arg)
{
    if (closed_check(self))
        return nullptr;
    ArgBuffer buffer;
    if (!buffer.get(arg, true))
        return nullptr;
    Py_ssize_t done = 0;
    while (done < buffer.length()) {
        Py_ssize_t want = std::min(buffer.length() - done, kPieceMax);
        Py_ssize_t got = read_piece(self, buffer.data() + done, want);
        if (got < 0)
            return nullptr;
        done += got;
        if (got < want)
            break;
    }
    return PyLong_FromSsize_t(done);
}

PyObject* stream_read(PyObject* self, PyObject* args)
{
    Py_ssize_t size = -1;
    if (!fn_parse_optional_size(args, "read", &size))
        return nullptr;
    if (closed_check(self))
        return nullptr;
    if (size < 0)
        return fn_stream_read_bytes_impl(self, -1);
    if (size > kPieceMax)
        return fn_stream_read_bytes_impl(self, size);
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr)
        return nullptr;
    Py_ssize_t got = read_piece(self, PyBytes_AS_STRING(buffer), size);
    if (got < 0) {
        Py_DECREF(buffer);
        return nullptr;
    }
    return finish(buffer, got, size);
}

PyObject* stream_readall(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    return fn_stream_read_bytes_impl(self, -1);
}

PyObject* stream_readline(PyObject* self, PyObject* args)
{
    Py_ssize_t size = -1;
    if (!fn_parse_optional_size(args, "readline", &size))
        return nullptr;
    if (closed_check(self) || seekable_check(self))
        return nullptr;
    return fn_stream_read_line_impl(self, size);
}

PyObject* stream_readlines(PyObject* self, PyObject* args)
{
    Py_ssize_t hint = -1;
    if (!fn_parse_optional_size(args, "readlines", &hint))
        return nullptr;
    if (closed_check(self) || seekable_check(self))
        return nullptr;
    PyOwned lines(PyList_New(0));
    if (!lines)
        return nullptr;
    if (hint <= 0) {
        PyOwned done(PyObject_CallMethodObjArgs(lines.get(), PyWrpIdList_Extend, self, nullptr));
        if (!done)
            return nullptr;
        return lines.release();
    }
    PyOwned iterator(PyObject_GetIter(self));
    if (!iterator)
        return nullptr;
    Py_ssize_t total = 0;
    while (PyObject* item = PyIter_Next(iterator.get())) {
        PyOwned line(item);
        if (PyList_Append(lines.get(), line.get()) < 0)
            return nullptr;
        Py_ssize_t length = PyObject_Length(line.get());
        if (length < 0)
            return nullptr;
        total += length;
        if (total >= hint)
            break;
    }
    if (PyErr_Occurred())
        return nullptr;
    return lines.release();
}

PyObject* stream_fileno(PyObject*, PyObject*)
{
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* stream_isatty(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    Py_RETURN_FALSE;
}

PyObject* stream_exit(PyObject* self, PyObject*)
{
    ObjectHost::get_instance()->dispose(handle_of(self));
    as_stream(self)->closed = 1;
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_closed(PyObject* self, void*)
{
    return PyBool_FromLong(as_stream(self)->closed != 0);
}

PyObject* stream_iter(PyObject* self)
{
    if (closed_check(self) || seekable_check(self))
        return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* stream_iternext(PyObject* self)
{
    PyObject* line = fn_stream_read_line_impl(self, -1);
    if (line == nullptr)
        return nullptr;
    if (PyBytes_GET_SIZE(line) == 0) {
        Py_DECREF(line);
        return nullptr;
    }
    return line;
}

PyMethodDef wrpPye_tymd_StreamWrapper[] = {
    {"close", stream_close, METH_NOARGS, nullptr},
    {"flush", stream_flush, METH_NOARGS, nullptr},
    {"readable", stream_ask<&PyHost_ph_Stream::can_read>, METH_NOARGS, nullptr},
    {"seekable", stream_ask<&PyHost_ph_Stream::can_seek>, METH_NOARGS, nullptr},
    {"writable", stream_ask<&PyHost_ph_Stream::can_write>, METH_NOARGS, nullptr},
    {"tell", stream_tell, METH_NOARGS, nullptr},
    {"seek", stream_seek, METH_VARARGS, nullptr},
    {"truncate", stream_truncate, METH_VARARGS, nullptr},
    {"write", stream_write, METH_O, nullptr},
    {"writelines", stream_writelines, METH_O, nullptr},
    {"readline", stream_readline, METH_VARARGS, nullptr},
    {"readlines", stream_readlines, METH_VARARGS, nullptr},
    {"readinto", stream_readinto, METH_O, nullptr},
    {"read", stream_read, METH_VARARGS, nullptr},
    {"readall", stream_readall, METH_NOARGS, nullptr},
    {"fileno", stream_fileno, METH_NOARGS, nullptr},
    {"isatty", stream_isatty, METH_NOARGS, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", stream_exit, METH_VARARGS, nullptr},
    {"_type_of", ProtocolCastBuiltins<StreamTraits>::type_of, METH_STATIC | METH_NOARGS, nullptr},
    {"_cast_to", ProtocolCastBuiltins<StreamTraits>::cast_to, METH_STATIC | METH_O, nullptr},
    {"_cast_from", ProtocolCastBuiltins<StreamTraits>::cast_from, METH_O, nullptr},
    {"_is_assignable", ProtocolCastBuiltins<StreamTraits>::is_assignable, METH_STATIC | METH_O, nullptr},
    {"_reinterpret_obj", class_casts::reinterpret_obj_method<StreamTraits>, METH_STATIC | METH_O, nullptr},
    {"_cast_as", class_casts::cast_as<StreamTraits>, METH_STATIC | METH_O, nullptr},
    {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_StreamWrapper[] = {
    {const_cast<char*>("closed"), stream_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.polyra._loomix._interop._StreamWrapper";
    type.tp_basicsize = sizeof(PyShStreamObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_iter = stream_iter;
    type.tp_iternext = stream_iternext;
    type.tp_new = wrpPye_tpsb_stream_tp_new;
    type.tp_methods = wrpPye_tymd_StreamWrapper;
    type.tp_getset = wrpPye_typd_StreamWrapper;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_StreamWrapper = make_type();

const PyHostState& wrpPye_uafn_stream_get_aggregate_host_state()
{
    static const PyHostState state = fn_protocol_host_state(fn_protocol_host_failed<PyHost_ph_Stream>, {});
    return state;
}

bool wrpPye_bltp_stream_is_not_valid(std::string& message)
{
    return class_casts::is_not_valid<StreamTraits>(message);
}

void wrpPye_init_fields_stream(PyObject* self)
{
    as_stream(self)->closed = 0;
}

PyObject* wrpPye_tpsb_stream_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    PyObject* self = fn_protocol_tp_new(type, &StreamTraits::gate);
    if (self != nullptr)
        wrpPye_init_fields_stream(self);
    return self;
}

PyObject* wrpPye_conv_clr_to_py_stream(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_StreamWrapper);
}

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
        Py_ssize_t got = read_piece(self, PyBytes_AS_STRING(buffer) + filled, size - filled);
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
        Py_ssize_t got = read_piece(self, PyBytes_AS_STRING(buffer) + filled, size - filled);
        if (got < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        if (got == 0) {
            line = filled;
            break;
        }
        const char* start = PyBytes_AS_STRING(buffer) + filled;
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
        host()->seek(handle_of(self), -static_cast<long long>(filled - line), 1);
        if (PyErr_Occurred()) {
            Py_DECREF(buffer);
            return nullptr;
        }
    }
    return finish(buffer, line, size);
}
