#include "buffer_view.h"

#include <cstring>

namespace {

PyShlBufferView* as_view(PyObject* obj)
{
    return reinterpret_cast<PyShlBufferView*>(obj);
}

PyBufferProcs wrpPye_tybp_ShlBufferView = {
    wrpPye_blpt_shl_buffer_getbuffer,
    nullptr,
};

// Runs only once no buffer of the view is out: each buffer holds a reference to it.
void view_dealloc(PyObject* obj)
{
    PyMem_Free(as_view(obj)->data);
    Py_TYPE(obj)->tp_free(obj);
}

PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.polyra._loomix._interop._ShlBufferView";
    type.tp_basicsize = sizeof(PyShlBufferView);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = view_dealloc;
    type.tp_as_buffer = &wrpPye_tybp_ShlBufferView;
    // No tp_new: Python code cannot make one.
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_ShlBufferView = make_type();

PyObject* fn_create_shlbuffer_view(const void* data, int64_t length, int32_t readonly)
{
    if (length < 0 || static_cast<uint64_t>(length) > static_cast<uint64_t>(PY_SSIZE_T_MAX)) {
        PyErr_Format(PyExc_ValueError, "invalid memory block to lend (%lld bytes)", static_cast<long long>(length));
        return nullptr;
    }
    if (!PyType_HasFeature(&wrpPye_tyds_ShlBufferView, Py_TPFLAGS_READY)
        && PyType_Ready(&wrpPye_tyds_ShlBufferView) < 0)
        return nullptr;
    // One byte at least, so that an empty view still has memory of its own.
    void* copy = data ? PyMem_Malloc(length > 0 ? static_cast<size_t>(length) : 1)
                      : PyMem_Calloc(length > 0 ? static_cast<size_t>(length) : 1, 1);
    if (copy == nullptr)
        return PyErr_NoMemory();
    if (data && length > 0)
        std::memcpy(copy, data, static_cast<size_t>(length));
    PyObject* obj = PyType_GenericAlloc(&wrpPye_tyds_ShlBufferView, 0);
    if (obj == nullptr) {
        PyMem_Free(copy);
        return nullptr;
    }
    PyShlBufferView* view = as_view(obj);
    view->data = copy;
    view->length = length;
    view->readonly = readonly != 0 ? 1 : 0;
    view->released = 0;
    return obj;
}

void* fn_shlbuffer_view_data(PyObject* obj)
{
    return as_view(obj)->data;
}

int fn_release_shlbuffer_view(PyObject* obj)
{
    as_view(obj)->released = 1;
    return 0;
}

int wrpPye_blpt_shl_buffer_getbuffer(PyObject* obj, Py_buffer* buffer, int flags)
{
    PyShlBufferView* view = as_view(obj);
    if (view->released) {
        buffer->obj = nullptr;
        PyErr_SetString(PyExc_ValueError, "operation forbidden on released buffer view");
        return -1;
    }
    return PyBuffer_FillInfo(buffer, obj, view->data, static_cast<Py_ssize_t>(view->length), view->readonly, flags);
}
