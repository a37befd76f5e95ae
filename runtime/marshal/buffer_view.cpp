#include "buffer_view.h"

#include "error_raisers.h"
#include "py_owned.h"

namespace {

PyShlBufferView* as_view(PyObject* obj)
{
    return reinterpret_cast<PyShlBufferView*>(obj);
}

PyBufferProcs wrpPye_tybp_ShlBufferView = {
    wrpPye_blpt_shl_buffer_getbuffer,
    wrpPye_blpt_shl_buffer_releasebuffer,
};

PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.polyra._loomix._interop._ShlBufferView";
    type.tp_basicsize = sizeof(PyShlBufferView);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_as_buffer = &wrpPye_tybp_ShlBufferView;
    // No tp_new: Python code cannot make one.
    return type;
}

// A call that raised can leave buffers of the view in the locals of its frames, which its
// traceback keeps alive; clearing those finished frames gives the buffers back before the
// memory goes. A frame that refuses to clear is left as it is.
void clear_frames_of_pending_error()
{
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyOwned step(traceback);
    Py_XINCREF(traceback);
    while (step && step.get() != Py_None) {
        PyOwned frame(PyObject_GetAttrString(step.get(), "tb_frame"));
        PyOwned cleared(frame ? PyObject_CallMethod(frame.get(), "clear", nullptr) : nullptr);
        if (!cleared)
            PyErr_Clear();
        step.reset(PyObject_GetAttrString(step.get(), "tb_next"));
        if (!step)
            PyErr_Clear();
    }
    PyErr_Restore(type, value, traceback);
}

}  // namespace

PyTypeObject wrpPye_tyds_ShlBufferView = make_type();

PyObject* fn_create_shlbuffer_view(void* data, int64_t length, int32_t readonly)
{
    if (length < 0 || (data == nullptr && length > 0)) {
        PyErr_Format(PyExc_ValueError, "invalid memory block to lend (%lld bytes)", static_cast<long long>(length));
        return nullptr;
    }
    if (!PyType_HasFeature(&wrpPye_tyds_ShlBufferView, Py_TPFLAGS_READY) &&
        PyType_Ready(&wrpPye_tyds_ShlBufferView) < 0)
        return nullptr;
    PyObject* obj = PyType_GenericAlloc(&wrpPye_tyds_ShlBufferView, 0);
    if (obj == nullptr)
        return nullptr;
    PyShlBufferView* view = as_view(obj);
    view->data = data;
    view->length = length;
    view->readonly = readonly != 0 ? 1 : 0;
    view->released = 0;
    view->exports = 0;
    return obj;
}

int fn_release_shlbuffer_view(PyObject* obj)
{
    PyShlBufferView* view = as_view(obj);
    view->data = nullptr;
    view->length = 0;
    view->released = 1;
    if (view->exports > 0 && PyErr_Occurred())
        clear_frames_of_pending_error();
    if (view->exports > 0) {
        // The holder's pointer cannot be taken back; the loan is reported as broken.
        PyShlErr_ChainFormat(PyExc_BufferError, "%zd buffer(s) of the lent memory still held after the call",
                             view->exports);
        return -1;
    }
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
    if (PyBuffer_FillInfo(buffer, obj, view->data, static_cast<Py_ssize_t>(view->length), view->readonly, flags) < 0)
        return -1;
    ++view->exports;
    return 0;
}

void wrpPye_blpt_shl_buffer_releasebuffer(PyObject* obj, Py_buffer*)
{
    --as_view(obj)->exports;
}
