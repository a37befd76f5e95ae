#include "handle_readers.h"

#include "error_raisers.h"
#include "interned_ids.h"
#include "module_support.h"
#include "safe_target_handle.h"
#include "wrapper_layout.h"

__attribute__((tls_model("initial-exec"))) thread_local PyShHandleKeep* PyShHandleKeep::innermost_ = nullptr;

void PyShHandleKeep::release()
{
    if (!PyShHoldsLock())
        return;  // the thread is being ended: the owners stay for the process's end
    for (PyObject*& owner : owners_)
        Py_CLEAR(owner);
    Py_CLEAR(more_);
}

void PyShHandleKeep::keep(PyObject* owner)
{
    Py_INCREF(owner);
    PyShHandleKeep* keep = innermost_;
    if (keep == nullptr)
        return;
    for (PyObject*& slot : keep->owners_) {
        if (slot == nullptr) {
            slot = owner;
            return;
        }
    }
    // Past the inline slots; should the list not grow, the owner stays kept for good.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    if (keep->more_ == nullptr)
        keep->more_ = PyList_New(0);
    if (keep->more_ != nullptr && PyList_Append(keep->more_, owner) == 0)
        Py_DECREF(owner);
    PyErr_Restore(type, value, traceback);
}

PyObject* PyShHandleKeep::bundle(PyObject* first)
{
    Py_ssize_t count = 1;
    for (PyObject* owner : owners_)
        count += owner != nullptr;
    Py_ssize_t more = more_ != nullptr ? PyList_GET_SIZE(more_) : 0;
    PyObject* tuple = PyTuple_New(count + more);
    if (tuple == nullptr) {
        Py_DECREF(first);
        return nullptr;
    }
    PyTuple_SET_ITEM(tuple, 0, first);
    Py_ssize_t at = 1;
    for (PyObject*& owner : owners_) {
        if (owner != nullptr)
            PyTuple_SET_ITEM(tuple, at++, owner);
        owner = nullptr;
    }
    for (Py_ssize_t i = 0; i < more; ++i) {
        PyObject* owner = PyList_GET_ITEM(more_, i);
        Py_INCREF(owner);
        PyTuple_SET_ITEM(tuple, at++, owner);
    }
    Py_CLEAR(more_);
    return tuple;
}

namespace {

// The three sources, each read alone.

// "_vlmsc2p_handle" of the object: 1 with a new reference, 0 missing, -1 with an error that must
// propagate (left set). An ordinary error of the lookup (a property that fails) is cleared and
// reads as a missing attribute: the caller then reports what it could not convert.
int handle_attribute(PyObject* obj, PyObject** attribute)
{
    *attribute = nullptr;
    if (PyWrpIdMarkattr_Handle == nullptr)
        return 0;
    int found = PyShObject_LookupOptionalAttr(obj, PyWrpIdMarkattr_Handle, attribute);
    if (found >= 0)
        return found;
    if (PyShlErr_PendingMustPropagate())
        return -1;
    PyErr_Clear();
    return 0;
}

// A registered static type with its handle mark gives Ellipsis without a lookup: its dictionary
// cannot change from Python and its instances have none of their own.
bool attribute_is_known(PyTypeObject* type, const PyShWrapperIdentity& id)
{
    return id.own && id.handle_mark && !PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE) && type->tp_dictoffset == 0
        && type->tp_getattro == PyObject_GenericGetAttr;
}

// The kind word of an inline handle; the sibling classes hold reference objects only.
int32_t inline_kind(PyObject* obj, PyShLayout layout)
{
    return layout == PyShLayout::wrapper ? reinterpret_cast<PySealTpObject*>(obj)->kind : kVariantRefHandle;
}

// The type's own mark, from the registry's record of a registered static type, else from the
// type's own dictionary.
PyObject* host_mark(PyTypeObject* type, const PyShWrapperIdentity& id)
{
    // The record is kept in step with the dictionary by the mark setters, and Python code cannot
    // change a static type's dictionary.
    if (id.own && !PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE)) {
        switch (id.host_mark) {
        case PyShHostMark::reference:
            return Py_None;
        case PyShHostMark::value:
            return Py_Ellipsis;
        case PyShHostMark::absent:
            return nullptr;
        }
    }
    PyObject* dict = type->tp_dict;
    if (dict == nullptr || PyWrpIdMarkattr_VelmorClrHost == nullptr)
        return nullptr;
    // The lookup form that leaves an exception already pending in the caller alone.
    return PyDict_GetItem(dict, PyWrpIdMarkattr_VelmorClrHost);
}

// What the attribute gives: the handle of the inline layout for Ellipsis (on an object whose
// layout holds one), of the safe target handle for one, nothing for anything else.
void* attribute_handle(PyObject* obj, PyObject* attribute, const PyShWrapperIdentity& id, bool ref_only,
                       int32_t* kind)
{
    *kind = kVariantRefHandle;
    if (attribute == Py_Ellipsis) {
        if (id.layout == PyShLayout::none)
            return nullptr;
        *kind = inline_kind(obj, id.layout);
        return !ref_only || *kind == kVariantRefHandle ? fn_inline_handle(obj) : nullptr;
    }
    if (fn_is_safe_target_handle(attribute))
        return fn_safe_target_handle_value(attribute);
    return nullptr;
}

// The last step: the type's own mark says which kind the inline handle is (null included). The
// sibling classes carry no mark of ours but are known to hold reference objects.
bool read_by_type_mark(PyObject* obj, const PyShWrapperIdentity& id, bool ref_only, VariantArg* out)
{
    if (id.layout == PyShLayout::none)
        return false;
    PyObject* mark = host_mark(Py_TYPE(obj), id);
    int32_t kind;
    if (mark == Py_None || (mark == nullptr && id.layout == PyShLayout::sibling))
        kind = kVariantRefHandle;
    else if (mark == Py_Ellipsis && !ref_only)
        kind = kVariantStructHandle;
    else
        return false;
    out->kind = kind;
    out->value = fn_inline_handle(obj);
    return true;
}

// The wrapper readers: the attribute first, then the type's mark.
int read_wrapper(PyObject* obj, bool ref_only, VariantArg* out)
{
    if (obj == Py_None)
        return 0;
    PyTypeObject* type = Py_TYPE(obj);
    PyShWrapperIdentity id = fn_wrapper_identity(type);
    void* value = nullptr;
    int32_t kind = kVariantRefHandle;
    if (attribute_is_known(type, id)) {
        value = attribute_handle(obj, Py_Ellipsis, id, ref_only, &kind);
    } else {
        PyObject* attribute = nullptr;
        int found = handle_attribute(obj, &attribute);
        if (found < 0)
            return -1;
        if (found) {
            value = attribute_handle(obj, attribute, id, ref_only, &kind);
            if (value != nullptr && attribute != Py_Ellipsis)
                PyShHandleKeep::keep(attribute);
            Py_DECREF(attribute);
        }
    }
    if (value != nullptr) {
        out->kind = kind;
        out->value = value;
        return 1;
    }
    return read_by_type_mark(obj, id, ref_only, out) ? 1 : 0;
}

}  // namespace

// The readers.

int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, VariantArg* out)
{
    return read_wrapper(obj, false, out);
}

int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out)
{
    if (obj == Py_None) {
        out->kind = kVariantRefHandle;
        out->value = nullptr;
        return 1;
    }
    return read_wrapper(obj, false, out);
}

int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** out)
{
    VariantArg value {kVariantRefHandle, nullptr};
    int read = read_wrapper(obj, true, &value);
    if (read > 0)
        *out = value.value;
    return read;
}

int fn_get_clr_obj_handle_from_attr(PyObject* obj, void** out)
{
    *out = nullptr;
    PyObject* attribute = nullptr;
    int found = handle_attribute(obj, &attribute);
    if (found <= 0)
        return found;
    if (fn_is_safe_target_handle(attribute))
        *out = fn_safe_target_handle_value(attribute);
    if (*out != nullptr)
        PyShHandleKeep::keep(attribute);
    Py_DECREF(attribute);
    return *out != nullptr ? 1 : 0;
}

PyObject* fn_type_host_mark(PyTypeObject* type)
{
    return host_mark(type, fn_wrapper_identity(type));
}
