/*
 * Presents a managed stream to Python as a binary file object. A typical method settles its
 * arguments, opens an Operation that takes the stream's lock and checks the closed flag, calls the
 * host, and then looks for a pending exception before converting the result. Reads go through the
 * stream reader functions, which rely on that lock being held. Closing and leaving a with block
 * set the closed flag that later operations test.
 */
#include "stream_wrapper.h"

#include <algorithm>

#include "arg_checks.h"
#include "managed_call.h"
#include "base_slots.h"
#include "class_casts.h"
#include "disposable_types.h"
#include "error_raisers.h"
#include "object_host.h"
#include "protocol_hosts.h"
#include "protocol_slots.h"
#include "py_owned.h"
#include "scalar_convert.h"
#include "stream_readers.h"

using stream_wrapper::StreamTraits;

namespace {

// The creation slot sets handle and kind through PySealTpObject on this same memory, so
// PyShStreamObject has to keep those members at the same place.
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
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. "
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

// The buffer of a write or readinto argument, released on every path.
class ArgBuffer {
public:
    bool get(PyObject* arg, bool writable)
    {
        // Strided requests, so that a non-contiguous buffer meets the contiguity test.
        held_ = fn_get_contiguous_buffer(arg, &view_, writable ? PyBUF_STRIDED : PyBUF_STRIDED_RO,
                                         writable ? "readinto argument must be read-write bytes-like object, not '%s'"
                                                  : "write argument must be bytes-like object, not '%s'",
                                         writable ? "readinto argument must be read-write contiguous buffer, not '%s'"
                                                  : "write argument must be contiguous buffer, not '%s'");
        return held_;
    }
    ~ArgBuffer() noexcept(false)  // an exporter's release may run Python code
    {
        if (held_ && PyShHoldsLock())
            PyBuffer_Release(&view_);
    }
    char* data() const { return static_cast<char*>(view_.buf); }
    Py_ssize_t length() const { return view_.len; }

private:
    Py_buffer view_ {};
    bool held_ = false;
};

// Holds the stream's lock for one operation; the closed check is made under it, since another
// thread may have closed the stream while this one waited.
class Operation {
public:
    // The constructor only binds the lock; begin takes it, and the hold's destructor gives it back
    // when the operation leaves scope, on error returns too.
    explicit Operation(PyObject* self) : self_(self), hold_(as_stream(self)->lock) { }
    // False with the error set: re-entered, or (when asked) closed.
    bool begin(bool check_closed = true) { return hold_.acquire(self_) && !(check_closed && closed_check(self_)); }

private:
    PyObject* self_;
    PyShStreamLockHold hold_;
};

// Writes the whole argument in pieces; the count, or -1 with the error set. The argument's
// buffer is taken before the lock, since taking it can run Python code that uses this stream.
Py_ssize_t write_buffer(PyObject* self, PyObject* arg)
{
    // Declared before the operation and so destroyed after it: the lock is given back before
    // PyBuffer_Release, which may run Python code that uses this stream.
    ArgBuffer buffer;
    if (!buffer.get(arg, false))
        return -1;
    Operation op(self);
    if (!op.begin())
        return -1;
    Py_ssize_t done = 0;
    // At least one managed write is made, even for an empty argument. A buffer of 5368709120 bytes
    // goes out as 2147483647, 2147483647 and 1073741826, since the host takes an int count. If a
    // later piece fails, the call gives -1 although earlier pieces were handed over.
    do {
        Py_ssize_t piece = std::min(buffer.length() - done, kStreamPieceMax);
        host()->write(handle_of(self), buffer.data() + done, static_cast<int>(piece));
        if (PyErr_Occurred())
            return -1;
        done += piece;
    } while (done < buffer.length());
    return buffer.length();
}

PyObject* stream_close(PyObject* self, PyObject*)
{
    Operation op(self);
    // No closed check, so closing twice returns None and not ValueError.
    if (!op.begin(false))
        return nullptr;
    if (as_stream(self)->closed)
        Py_RETURN_NONE;
    // A close that its prologue stopped was not made: the stream stays open.
    if (PyShlErr_ManagedCallStarts())
        return nullptr;
    host()->close(handle_of(self));
    // Marked closed before the exception is looked at, so a close that fails is not tried again by
    // the next one.
    as_stream(self)->closed = 1;
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* stream_flush(PyObject* self, PyObject*)
{
    Operation op(self);
    if (!op.begin())
        return nullptr;
    host()->flush(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// One body for the three capability methods; the host entry is a template argument, so each
// instance has the plain function signature the method table needs.
template <int (PyHost_ph_Stream::*Ask)(void*) const>
PyObject* stream_ask(PyObject* self, PyObject*)
{
    Operation op(self);
    if (!op.begin())
        return nullptr;
    int can = (host()->*Ask)(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(can != 0);
}

PyObject* stream_tell(PyObject* self, PyObject*)
{
    Operation op(self);
    if (!op.begin())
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
    // Arguments are settled before the lock is taken. Negative offsets are refused only for whence
    // 0, as they are meaningful relative to the current position or the end.
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", static_cast<Py_ssize_t>(offset));
        return nullptr;
    }
    Operation op(self);
    if (!op.begin())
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
    // None counts as no size. The host gets a separate flag for that, since 0 is itself a valid
    // length.
    bool has_size = given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None;
    if (has_size && !fn_conv_py_long_to_clr_int64(PyTuple_GET_ITEM(args, 0), &size))
        return nullptr;
    Operation op(self);
    if (!op.begin())
        return nullptr;
    long long result = host()->set_length(handle_of(self), has_size ? 0 : 1, has_size ? size : 0);
    if (PyErr_Occurred())
        return nullptr;
    return PyLong_FromLongLong(result);
}

PyObject* stream_write(PyObject* self, PyObject* arg)
{
    // Fails early, before the argument's buffer is taken; write_buffer checks again under the
    // lock, since the stream may be closed in between.
    if (closed_check(self))
        return nullptr;
    Py_ssize_t written = write_buffer(self, arg);
    if (written < 0)
        return nullptr;
    return PyLong_FromSsize_t(written);
}

// Each line is written under the lock on its own: the iteration runs Python code, which may
// use this stream.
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
    // Separates the end of the iteration from an exception raised by it. Lines written before the
    // exception are not taken back.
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
    Operation op(self);
    if (!op.begin())
        return nullptr;
    Py_ssize_t done = 0;
    // Repeats only when the buffer exceeds one managed request; a read shorter than asked ends the
    // loop. A 10-byte buffer that gets 4 bytes returns 4 without a second read, and an empty
    // buffer makes no managed call.
    while (done < buffer.length()) {
        Py_ssize_t want = std::min(buffer.length() - done, kStreamPieceMax);
        Py_ssize_t got = fn_stream_read_piece(self, buffer.data() + done, want);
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
    Operation op(self);
    if (!op.begin())
        return nullptr;
    // Three ways: a negative size reads to the end, a size over one managed request loops until it
    // is filled or the stream ends, and any other size makes a single read that may return fewer
    // bytes.
    if (size < 0)
        return fn_stream_read_bytes_impl(self, -1);
    if (size > kStreamPieceMax)
        return fn_stream_read_bytes_impl(self, size);
    return fn_stream_read_once(self, size);
}

PyObject* stream_readall(PyObject* self, PyObject*)
{
    Operation op(self);
    if (!op.begin())
        return nullptr;
    return fn_stream_read_bytes_impl(self, -1);
}

PyObject* stream_readline(PyObject* self, PyObject* args)
{
    Py_ssize_t size = -1;
    if (!fn_parse_optional_size(args, "readline", &size))
        return nullptr;
    Operation op(self);
    // Seekability is tested before reading because the line reader takes in bytes beyond the line
    // and seeks back; finding out afterwards would lose them.
    if (!op.begin() || seekable_check(self))
        return nullptr;
    return fn_stream_read_line_impl(self, size);
}

// The lines are read under one hold of the lock, so no other thread's read lands between
// them; without a hint (0 or less) every line up to the end is taken.
PyObject* stream_readlines(PyObject* self, PyObject* args)
{
    Py_ssize_t hint = -1;
    if (!fn_parse_optional_size(args, "readlines", &hint))
        return nullptr;
    Operation op(self);
    if (!op.begin() || seekable_check(self))
        return nullptr;
    PyOwned lines(PyList_New(0));
    if (!lines)
        return nullptr;
    Py_ssize_t total = 0;
    for (;;) {
        PyOwned line(fn_stream_read_line_impl(self, -1));
        if (!line)
            return nullptr;
        const Py_ssize_t length = PyBytes_GET_SIZE(line.get());
        // Only the end of the stream gives an empty line here; a blank line still holds its line
        // feed.
        if (length == 0)
            break;
        if (PyList_Append(lines.get(), line.get()) < 0)
            return nullptr;
        total += length;
        // The line that reaches the hint is kept: with lines of 4 bytes and a hint of 6, the total
        // goes 4, 8 and two lines are returned.
        if (hint > 0 && total >= hint)
            break;
    }
    return lines.release();
}

PyObject* stream_fileno(PyObject*, PyObject*)
{
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

// Answers without a managed call, so it takes no lock and reads just the closed flag.
PyObject* stream_isatty(PyObject* self, PyObject*)
{
    if (closed_check(self))
        return nullptr;
    Py_RETURN_FALSE;
}

// Ends a with block. The exception arguments are ignored and None is returned, so an exception
// from the block goes on. It disposes through the general object host and, unlike close, does not
// look at the closed flag first.
PyObject* stream_exit(PyObject* self, PyObject*)
{
    Operation op(self);
    if (!op.begin(false))
        return nullptr;
    // A dispose that its prologue stopped was not made: the stream stays open.
    if (PyShlErr_ManagedCallStarts())
        return nullptr;
    ObjectHost::get_instance()->dispose(handle_of(self));
    PyShlErr_ManagedCallEnds();
    as_stream(self)->closed = 1;
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

// Reads the flag without the lock, so it neither waits for a running operation nor raises on a
// closed stream.
PyObject* stream_closed(PyObject* self, void*)
{
    return PyBool_FromLong(as_stream(self)->closed != 0);
}

// The stream is its own iterator, so the new reference is to self and separate loops share one
// position. Seekability is tested once here rather than for each line.
PyObject* stream_iter(PyObject* self)
{
    Operation op(self);
    if (!op.begin() || seekable_check(self))
        return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* stream_iternext(PyObject* self)
{
    Operation op(self);
    if (!op.begin(false))
        return nullptr;
    PyObject* line = fn_stream_read_line_impl(self, -1);
    if (line == nullptr)
        return nullptr;
    // Null without an exception is how tp_iternext signals the end; returning the empty bytes
    // object instead would keep a for loop running forever.
    if (PyBytes_GET_SIZE(line) == 0) {
        Py_DECREF(line);
        return nullptr;
    }
    return line;
}

// The handle goes as for every wrapper; the lock with it.
void stream_dealloc(PyObject* self)
{
    // Has to come first: the base deallocator frees the object that holds the lock pointer.
    fn_stream_lock_free(as_stream(self)->lock);
    wrapClrObject_tp_dealloc(self);
}

// The flags must match each function's signature: METH_O passes the argument itself, METH_VARARGS
// a tuple and METH_NOARGS null. The type keeps a pointer to this table, so it has static storage,
// and the null entry ends it.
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

// With no setter, assigning to closed raises AttributeError.
PyGetSetDef wrpPye_typd_StreamWrapper[] = {
    {const_cast<char*>("closed"), stream_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Not built on fn_protocol_type_template, since the object layout, deallocator, iteration slots
// and getter differ. Without Py_TPFLAGS_BASETYPE, Python code cannot subclass the type.
PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.polyra._loomix._interop._StreamWrapper";
    type.tp_basicsize = sizeof(PyShStreamObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = stream_dealloc;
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
    // The lock needs no set-up: tp_alloc zero-fills the object, so its pointer starts null and
    // acquire makes the lock on first use.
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
