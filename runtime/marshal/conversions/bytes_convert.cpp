#include "bytes_convert.h"

#include <climits>
#include <cstring>

#include "py_owned.h"

namespace {

// The refusals of the buffer protocol itself become our text; anything else (an exporter's
// own error, MemoryError, an interrupt) is not ours to replace.
void replace_refusal(PyObject* type, const char* text)
{
    if (PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_BufferError)) {
        PyErr_Clear();
        PyErr_SetString(type, text);
    }
}

}  // namespace

int fn_read_py_buffer(PyObject* value, PyBytesArg* out)
{
    Py_buffer* view = out->view;
    if (PyObject_GetBuffer(value, view, PyBUF_SIMPLE) != 0) {
        replace_refusal(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // A refused view is released at once: nothing stays exported after a failure.
    const char* refusal = !PyBuffer_IsContiguous(view, 'C') ? "buffer is not contiguous"
        : view->len > INT32_MAX                             ? "buffer is too long"
                                                            : nullptr;
    if (refusal != nullptr) {
        PyBuffer_Release(view);
        PyErr_SetString(PyExc_BufferError, refusal);
        return 0;
    }
    out->acquired = 1;
    out->data = view->buf;
    out->length = static_cast<int32_t>(view->len);
    return 1;
}

int fn_conv_py_bytes_to_clr_bytes(PyObject* value, PyBytesArg* out)
{
    if (value == nullptr) {
        fn_release_py_bytes_arg(out);
        return 1;
    }
    if (value == Py_None) {
        return 1;
    }
    if (!PyObject_CheckBuffer(value)) {
        PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(value)->tp_name);
        return 0;
    }
    return fn_read_py_buffer(value, out) ? Py_CLEANUP_SUPPORTED : 0;
}

void fn_release_py_bytes_arg(PyBytesArg* arg)
{
    if (arg->acquired == 1 && PyShHoldsLock()) {
        PyBuffer_Release(arg->view);
        arg->acquired = 0;
        arg->data = nullptr;
        arg->length = 0;
    }
}

int32_t fn_get_sizeof_py_byffer()
{
    return static_cast<int32_t>(sizeof(Py_buffer));
}

void fn_create_py_byffer(Py_buffer* view)
{
    std::memset(view, 0, sizeof(Py_buffer));
}

void fn_release_py_buffer(Py_buffer* view)
{
    PyBuffer_Release(view);
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const void* data, int32_t count)
{
    // A null source with a count would hand out uninitialised memory.
    if (data == nullptr && count != 0) {
        PyErr_BadInternalCall();
        return nullptr;
    }
    return PyByteArray_FromStringAndSize(static_cast<const char*>(data), count);
}
