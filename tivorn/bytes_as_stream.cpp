/*
 * Implements a Python stream type that reads and writes directly in the memory of another object's
 * buffer, at a position that moves with each transfer. bas_init acquires the buffer and
 * release_buffer gives it back on close, on a repeated __init__ or on deallocation. The methods
 * test the closed flag and the mode before touching the memory, and pos stays between 0 and the
 * buffer length, which cannot grow. Acquiring or releasing a buffer can run Python code that
 * re-enters the same stream, so state is checked again after such a call.
 */
#include "bytes_as_stream.h"

#include <cstring>

#include "arg_checks.h"

namespace {

using Self = PyShlBytesAsStreamObject;

Py_ssize_t remaining(const Self* self)
{
    return self->buffer_view.len - self->pos;
}

bool check_open(Self* self)
{
    if (self->closed) {
        PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
        return false;
    }
    return true;
}

// A closed stream is reported as closed before its mode is looked at.
bool check_readable(Self* self)
{
    if (!check_open(self))
        return false;
    if (!self->readable) {
        PyErr_SetString(PyExc_ValueError, "Stream does not support reading");
        return false;
    }
    return true;
}

bool check_writable(Self* self)
{
    if (!check_open(self))
        return false;
    if (!self->writable) {
        PyErr_SetString(PyExc_ValueError, "Stream does not support writing");
        return false;
    }
    return true;
}

// The state changes before the release: an exporter's __release_buffer__ can run Python code
// that uses or initialises this stream again, and must find it closed.
void release_buffer(Self* self)
{
    // Worked out before the flags change below, as it depends on both of them.
    const bool held = self->has_buffer && !self->closed;
    // The release works on a local copy, since code it runs may install another view in
    // buffer_view.
    Py_buffer view = self->buffer_view;
    self->has_buffer = 0;
    self->closed = 1;
    if (held)
        PyBuffer_Release(&view);
}

// The caller keeps count within what remains. The position moves only once the bytes object
// exists, so running out of memory skips no data.
PyObject* read_bytes(Self* self, Py_ssize_t count)
{
    PyObject* result = PyBytes_FromStringAndSize(static_cast<const char*>(self->buffer_view.buf) + self->pos, count);
    if (result)
        self->pos += count;
    return result;
}

// The next line from `pos`, ending after the first newline or at `limit`.
PyObject* read_line(Self* self, Py_ssize_t limit)
{
    const char* data = static_cast<const char*>(self->buffer_view.buf);
    // With "ab\ncd", pos 0 and limit 5, the newline is at 2, so end is 3 and the line is "ab\n".
    // The next call finds no newline and returns "cd" up to the limit.
    const void* newline = memchr(data + self->pos, '\n', static_cast<size_t>(limit - self->pos));
    Py_ssize_t end = newline ? static_cast<const char*>(newline) - data + 1 : limit;
    return read_bytes(self, end - self->pos);
}

PyObject* bas_new(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    Self* self = reinterpret_cast<Self*>(type->tp_alloc(type, 0));
    if (!self)
        return nullptr;
    // Between __new__ and __init__ the stream is not closed, yet with both mode flags at zero it
    // refuses to read or write.
    self->closed = 0;
    self->has_buffer = 0;
    self->readable = 0;
    self->writable = 0;
    self->pos = 0;
    return reinterpret_cast<PyObject*>(self);
}

// Accepts "r", "w" or both in either order. Both flags must come in as 0, because a flag already
// set is taken for a repeated letter: "rw" passes, while "rr", "" and "x" are invalid. A flag may
// be set even when the result is false, so the caller passes locals and not the stream's fields.
bool parse_mode(PyObject* mode, int32_t* readable, int32_t* writable)
{
    if (!PyType_HasFeature(Py_TYPE(mode), Py_TPFLAGS_UNICODE_SUBCLASS)) {
        PyErr_Format(PyExc_TypeError, "BytesAsStream() argument 'mode' must be str, not '%s'", Py_TYPE(mode)->tp_name);
        return false;
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(mode, &size);
    if (!text)
        return false;
    // strlen stops at the first null, so a shorter length than size means that the text contains
    // one.
    if (strlen(text) != static_cast<size_t>(size)) {
        PyErr_SetString(PyExc_ValueError, "embedded null character");
        return false;
    }
    bool valid = size > 0;
    for (Py_ssize_t i = 0; valid && i < size; ++i) {
        int32_t* flag = text[i] == 'w' ? writable : text[i] == 'r' ? readable : nullptr;
        if (!flag || *flag)
            valid = false;
        else
            *flag = 1;
    }
    if (!valid) {
        PyErr_Format(PyExc_ValueError, "invalid mode: '%.200s'", text);
        return false;
    }
    return true;
}

int bas_init(PyObject* obj, PyObject* args, PyObject* kwargs)
{
    Self* self = reinterpret_cast<Self*>(obj);
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "BytesAsStream", 1, 2))
        return -1;

    // A repeated __init__ starts over: the earlier buffer is released first, and the
    // stream stays closed unless this construction succeeds.
    release_buffer(self);
    self->readable = 0;
    self->writable = 0;
    self->pos = 0;

    PyObject* data = PyTuple_GET_ITEM(args, 0);
    PyObject* mode = given == 2 ? PyTuple_GET_ITEM(args, 1) : Py_None;
    int32_t readable = 0;
    int32_t writable = 0;
    // A missing mode or None means reading only.
    if (mode == Py_None)
        readable = 1;
    else if (!parse_mode(mode, &readable, &writable))
        return -1;

    // The mode and the buffer are installed together after the acquisition: the argument's
    // __buffer__ can run Python code that initialises this stream again, and neither its
    // buffer nor its mode may survive beside the ones acquired here.
    Py_buffer acquired;
    // Any mode with "w" asks for a writable buffer, so a read-only object such as bytes is refused
    // here and not at the first write.
    if (!fn_get_contiguous_buffer(data, &acquired, writable ? PyBUF_WRITABLE : PyBUF_SIMPLE,
                                  "BytesAsStream() argument must be read-write bytes-like object, not '%s'",
                                  "BytesAsStream() argument must be read-write contiguous buffer, not '%s'")) {
        // A nested __init__ run by the argument's __buffer__ may have installed a buffer although
        // this acquisition failed. It is dropped, so that the failed call leaves the stream
        // closed.
        if (self->has_buffer) {
            PyObject *type, *value, *traceback;
            // The pending exception is set aside because the release can run Python code, and is
            // put back for the caller.
            PyErr_Fetch(&type, &value, &traceback);
            release_buffer(self);
            PyErr_Restore(type, value, traceback);
        }
        return -1;
    }
    // Gives back a buffer that a nested __init__ installed during the acquisition; with none held,
    // it only marks the stream closed.
    release_buffer(self);
    self->buffer_view = acquired;
    self->readable = readable;
    self->writable = writable;
    self->pos = 0;
    self->has_buffer = 1;
    self->closed = 0;
    return 0;
}

void bas_dealloc(PyObject* obj)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (self->has_buffer)
        release_buffer(self);
    Py_TYPE(obj)->tp_free(obj);
}

// The stream is its own iterator, so a loop starts at the current position and shares it with the
// read methods.
PyObject* bas_iter(PyObject* obj)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_readable(self))
        return nullptr;
    Py_INCREF(obj);
    return obj;
}

PyObject* bas_iternext(PyObject* obj)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_readable(self))
        return nullptr;
    PyObject* line = read_line(self, self->buffer_view.len);
    // A line holds at least its newline or one last byte, so an empty result can only mean the
    // end.
    if (line && PyBytes_GET_SIZE(line) == 0) {
        Py_DECREF(line);
        return nullptr;  // end of the buffer: iteration stops without an exception
    }
    return line;
}

PyObject* bas_readable(PyObject* obj, PyObject*)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_open(self))
        return nullptr;
    return PyBool_FromLong(self->readable);
}

PyObject* bas_seekable(PyObject* obj, PyObject*)
{
    if (!check_open(reinterpret_cast<Self*>(obj)))
        return nullptr;
    Py_RETURN_TRUE;
}

PyObject* bas_writable(PyObject* obj, PyObject*)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_open(self))
        return nullptr;
    return PyBool_FromLong(self->writable);
}

// Raises the same error whether the stream is open or closed.
PyObject* bas_fileno(PyObject*, PyObject*)
{
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* bas_isatty(PyObject* obj, PyObject*)
{
    if (!check_open(reinterpret_cast<Self*>(obj)))
        return nullptr;
    Py_RETURN_FALSE;
}

PyObject* bas_read(PyObject* obj, PyObject* args)
{
    Self* self = reinterpret_cast<Self*>(obj);
    Py_ssize_t n = -1;
    // The size is parsed first, so a bad argument is reported even on a closed stream.
    if (!fn_parse_optional_size(args, "read", &n) || !check_readable(self))
        return nullptr;
    Py_ssize_t left = remaining(self);
    // A negative size means everything left, and a larger one is cut: with 10 bytes and pos 7,
    // read(5) returns 3 bytes.
    return read_bytes(self, n < 0 || n > left ? left : n);
}

PyObject* bas_readall(PyObject* obj, PyObject*)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_readable(self))
        return nullptr;
    return read_bytes(self, remaining(self));
}

PyObject* bas_readline(PyObject* obj, PyObject* args)
{
    Self* self = reinterpret_cast<Self*>(obj);
    Py_ssize_t n = -1;
    if (!fn_parse_optional_size(args, "readline", &n) || !check_readable(self))
        return nullptr;
    // Comparing n with what remains before adding keeps pos + n from overflowing. With pos 2, n 3
    // and 10 bytes the search ends at 5; a negative or larger n searches to the end of the buffer.
    Py_ssize_t limit = n >= 0 && n < remaining(self) ? self->pos + n : self->buffer_view.len;
    return read_line(self, limit);
}

PyObject* bas_readlines(PyObject* obj, PyObject* args)
{
    Self* self = reinterpret_cast<Self*>(obj);
    Py_ssize_t hint = -1;
    if (!fn_parse_optional_size(args, "readlines", &hint) || !check_readable(self))
        return nullptr;
    // A read that fails (no memory for a line or the list) leaves the position where it was.
    const Py_ssize_t start = self->pos;
    PyObject* lines = PyList_New(0);
    if (!lines)
        return nullptr;
    // A hint below 1 means no limit, and list.extend then drains the stream through its own
    // iterator.
    if (hint < 1) {
        PyObject* done = PyObject_CallMethod(lines, "extend", "O", obj);
        if (!done) {
            self->pos = start;
            Py_DECREF(lines);
            return nullptr;
        }
        Py_DECREF(done);
        return lines;
    }
    Py_ssize_t total = 0;
    while (PyObject* line = bas_iternext(obj)) {
        total += PyBytes_GET_SIZE(line);
        int failed = PyList_Append(lines, line);
        Py_DECREF(line);
        if (failed) {
            self->pos = start;
            Py_DECREF(lines);
            return nullptr;
        }
        // The line that takes the total past the hint is kept. With 4-byte lines and a hint of 8,
        // two lines give exactly 8, so a third is still read.
        if (total > hint)
            break;
    }
    // bas_iternext returns null both at the end and on failure; only a pending exception tells
    // them apart.
    if (PyErr_Occurred()) {
        self->pos = start;
        Py_DECREF(lines);
        return nullptr;
    }
    return lines;
}

PyObject* bas_readinto(PyObject* obj, PyObject* target)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_readable(self))
        return nullptr;
    Py_buffer view;
    if (!fn_get_contiguous_buffer(target, &view, PyBUF_WRITABLE,
                                  "readinto argument must be read-write bytes-like object, not '%s'",
                                  "readinto argument must be read-write contiguous buffer, not '%s'"))
        return nullptr;
    // The target's __buffer__ may have closed or re-initialised this stream.
    if (!check_readable(self)) {
        PyBuffer_Release(&view);
        return nullptr;
    }
    // Measured after the acquisition, because the target's code may have moved the position. At
    // the end of the buffer count is 0, and so is the result.
    Py_ssize_t left = remaining(self);
    Py_ssize_t count = view.len < left ? view.len : left;
    // memmove: the target may be the stream's own buffer.
    memmove(view.buf, static_cast<const char*>(self->buffer_view.buf) + self->pos, static_cast<size_t>(count));
    self->pos += count;
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(count);
}

// Stores as much as fits and returns that number: with 3 bytes left, writing 5 stores 3 and
// returns 3. The bytes go straight into the exporter's memory.
PyObject* bas_write(PyObject* obj, PyObject* source)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_writable(self))
        return nullptr;
    Py_buffer view;
    if (!fn_get_contiguous_buffer(source, &view, PyBUF_SIMPLE, "write argument must be bytes-like object, not '%s'",
                                  "write argument must be contiguous buffer, not '%s'"))
        return nullptr;
    // The source's __buffer__ may have closed or re-initialised this stream.
    if (!check_writable(self)) {
        PyBuffer_Release(&view);
        return nullptr;
    }
    Py_ssize_t left = remaining(self);
    Py_ssize_t count = view.len < left ? view.len : left;
    // memmove allows the source to overlap the stream's own buffer.
    memmove(static_cast<char*>(self->buffer_view.buf) + self->pos, view.buf, static_cast<size_t>(count));
    self->pos += count;
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(count);
}

PyObject* bas_writelines(PyObject* obj, PyObject* iterable)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_writable(self))
        return nullptr;
    PyObject* iterator = PyObject_GetIter(iterable);
    if (!iterator)
        return nullptr;
    // bas_write checks the stream for each item, which matters because the iterator can run Python
    // code that closes it. Items written before a failure stay written.
    while (PyObject* item = PyIter_Next(iterator)) {
        PyObject* count = bas_write(obj, item);
        Py_DECREF(item);
        if (!count) {
            Py_DECREF(iterator);
            return nullptr;
        }
        Py_DECREF(count);
    }
    Py_DECREF(iterator);
    // PyIter_Next also returns null when the iterator raised, so the end has to be told from an
    // error.
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* bas_seek(PyObject* obj, PyObject* args)
{
    Self* self = reinterpret_cast<Self*>(obj);
    Py_ssize_t offset = 0;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "n|i", &offset, &whence))
        return nullptr;
    if (whence < 0 || whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    if (!check_open(self))
        return nullptr;
    // The offset counts from the start, the current position or the end. With 10 bytes, seek(-3,
    // 2) gives 7 and seek(0, 2) gives 10, which is allowed, while seek(1, 2) is refused and leaves
    // the position unchanged.
    Py_ssize_t base = whence == 0 ? 0 : whence == 1 ? self->pos : self->buffer_view.len;
    // Saturate instead of overflowing on huge offsets; either way the position is refused.
    Py_ssize_t target;
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? PY_SSIZE_T_MIN : PY_SSIZE_T_MAX;
    if (target < 0) {
        PyErr_Format(PyExc_ValueError, "Seeking is attempted before the beginning of the stream %zd", target);
        return nullptr;
    }
    if (target > self->buffer_view.len) {
        PyErr_Format(PyExc_ValueError, "Seeking is attempted after the ending of the stream %zd", target);
        return nullptr;
    }
    self->pos = target;
    return PyLong_FromSsize_t(target);
}

PyObject* bas_tell(PyObject* obj, PyObject*)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!check_open(self))
        return nullptr;
    return PyLong_FromSsize_t(self->pos);
}

PyObject* bas_truncate(PyObject*, PyObject*)
{
    PyErr_SetString(PyExc_ValueError, "truncate method is not supported");
    return nullptr;
}

// Writes are not held back, so there is nothing to do beyond the check, which raises on a closed
// or read-only stream.
PyObject* bas_flush(PyObject* obj, PyObject*)
{
    if (!check_writable(reinterpret_cast<Self*>(obj)))
        return nullptr;
    Py_RETURN_NONE;
}

// Closing again does nothing. It also serves as __exit__, where the exception arguments are
// ignored and returning None lets an exception from the with block carry on.
PyObject* bas_close(PyObject* obj, PyObject*)
{
    Self* self = reinterpret_cast<Self*>(obj);
    if (!self->closed)
        release_buffer(self);
    Py_RETURN_NONE;
}

PyObject* bas_enter(PyObject* obj, PyObject*)
{
    Py_INCREF(obj);
    return obj;
}

// Can be read on a closed stream too, unlike readable or tell.
PyObject* bas_get_closed(PyObject* obj, void*)
{
    return PyBool_FromLong(reinterpret_cast<Self*>(obj)->closed);
}

PyMethodDef bas_methods[] = {
    {"readable", bas_readable, METH_NOARGS, nullptr},
    {"seekable", bas_seekable, METH_NOARGS, nullptr},
    {"writable", bas_writable, METH_NOARGS, nullptr},
    {"fileno", bas_fileno, METH_NOARGS, nullptr},
    {"isatty", bas_isatty, METH_NOARGS, nullptr},
    {"read", bas_read, METH_VARARGS, nullptr},
    {"readline", bas_readline, METH_VARARGS, nullptr},
    {"readall", bas_readall, METH_NOARGS, nullptr},
    {"readinto", bas_readinto, METH_O, nullptr},
    {"readlines", bas_readlines, METH_VARARGS, nullptr},
    {"write", bas_write, METH_O, nullptr},
    {"writelines", bas_writelines, METH_O, nullptr},
    {"seek", bas_seek, METH_VARARGS, nullptr},
    {"tell", bas_tell, METH_NOARGS, nullptr},
    {"truncate", bas_truncate, METH_VARARGS, nullptr},
    {"flush", bas_flush, METH_NOARGS, nullptr},
    {"close", bas_close, METH_NOARGS, nullptr},
    {"__enter__", bas_enter, METH_NOARGS, nullptr},
    {"__exit__", bas_close, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// With no setter, closed is read-only from Python.
PyGetSetDef bas_getset[] = {
    {const_cast<char*>("closed"), bas_get_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The flags leave out Py_TPFLAGS_BASETYPE, so Python code cannot subclass the stream. The tp_alloc
// and tp_free slots that bas_new and bas_dealloc call are not set here; PyType_Ready fills them by
// inheritance, so it must run before the first instance is made.
PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.tivorn.BytesAsStream";
    type.tp_basicsize = sizeof(Self);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_new = bas_new;
    type.tp_init = bas_init;
    type.tp_dealloc = bas_dealloc;
    type.tp_iter = bas_iter;
    type.tp_iternext = bas_iternext;
    type.tp_methods = bas_methods;
    type.tp_getset = bas_getset;
    return type;
}

}  // namespace

PyTypeObject PyShlBytesAsStream_Type = make_type();
