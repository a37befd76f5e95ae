#include "handle_readers.h"

#include "error_raisers.h"
#include "thread_ready.h"
#include "interned_ids.h"
#include "module_support.h"
#include "safe_target_handle.h"
#include "wrapper_layout.h"

#include <cstdio>
#include <cstdlib>

std::atomic<uint64_t> PyShHandleKeep::kept_ {0};

namespace {

// The owners a thread's keeps hold, oldest first: a keep's own are the last, those numbered from
// its start. Plain memory in the thread's state (thread_ready.h), reached only where an owner is
// kept or given back; the buffer is freed when the list empties, so a thread that ends leaves
// nothing behind.
typedef PyShKeptOwner KeptOwner;
typedef PyShKeptOwners KeptOwners;
#define t_kept (PyShThread_Own().kept)

#ifdef VELMOR_SANITIZE
thread_local int t_keeps;  // the keeps alive on this thread
#endif

// The number of this keep's last owner, if that owner is its own.
bool owns_last(const KeptOwners& list, uint64_t start)
{
    return list.size > 0 && list.items[list.size - 1].number >= start;
}

void free_if_empty(KeptOwners& list)
{
    if (list.size == 0 && list.items != nullptr) {
        PyMem_RawFree(list.items);
        list = KeptOwners {};
    }
}

}  // namespace

#ifdef VELMOR_SANITIZE
void PyShHandleKeep::enter()
{
    ++t_keeps;
}

void PyShHandleKeep::leave()
{
    --t_keeps;
}
#endif

void PyShHandleKeep::release()
{
    if (!PyShHoldsLock())
        return;  // the thread is being ended: the owners stay for the process's end
    if (!PyShThread_Ready())
        return;  // no list of this thread, so no owner of this keep
    // Each is off the list before its reference goes: what that runs may keep and release too.
    KeptOwners& list = t_kept;
    while (owns_last(list, start_))
        Py_DECREF(list.items[--list.size].owner);
    free_if_empty(list);
}

void PyShHandleKeep::keep(PyObject* owner, const char* reader)
{
#ifdef VELMOR_SANITIZE
    if (t_keeps == 0) {
        fprintf(stderr, "velmor: %s read a handle outside every handle keep\n", reader);
        abort();
    }
#else
    (void)reader;
#endif
    Py_INCREF(owner);
    if (!PyShThread_Ready())
        return;  // no memory for this thread's list: the owner stays kept for good
    KeptOwners& list = t_kept;
    if (list.size == list.capacity) {
        // Should the list not grow, the owner stays kept for good.
        size_t capacity = list.capacity != 0 ? list.capacity * 2 : 8;
        void* grown = PyMem_RawRealloc(list.items, capacity * sizeof(KeptOwner));
        if (grown == nullptr)
            return;
        list.items = static_cast<KeptOwner*>(grown);
        list.capacity = capacity;
    }
    list.items[list.size++] = KeptOwner {owner, kept_.fetch_add(1, std::memory_order_relaxed)};
}

bool PyShHandleKeep::empty() const
{
    return kept_.load(std::memory_order_relaxed) == start_ || !PyShThread_Ready() || !owns_last(t_kept, start_);
}

PyObject* PyShHandleKeep::bundle(PyObject* first)
{
    if (!PyShThread_Ready()) {  // no list of this thread, so no owner of this keep
        PyObject* tuple = PyTuple_Pack(1, first);
        Py_DECREF(first);
        return tuple;
    }
    KeptOwners& list = t_kept;
    size_t from = list.size;
    while (from > 0 && list.items[from - 1].number >= start_)
        --from;
    Py_ssize_t count = static_cast<Py_ssize_t>(list.size - from);
    PyObject* tuple = PyTuple_New(1 + count);
    if (tuple == nullptr) {
        Py_DECREF(first);
        return nullptr;
    }
    PyTuple_SET_ITEM(tuple, 0, first);
    for (Py_ssize_t i = 0; i < count; ++i)
        PyTuple_SET_ITEM(tuple, 1 + i, list.items[from + i].owner);
    list.size = from;
    free_if_empty(list);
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
int read_wrapper(PyObject* obj, bool ref_only, VariantArg* out, const char* reader)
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
                PyShHandleKeep::keep(attribute, reader);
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
    return read_wrapper(obj, false, out, __func__);
}

int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out)
{
    if (obj == Py_None) {
        out->kind = kVariantRefHandle;
        out->value = nullptr;
        return 1;
    }
    return read_wrapper(obj, false, out, __func__);
}

int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** out)
{
    VariantArg value {kVariantRefHandle, nullptr};
    int read = read_wrapper(obj, true, &value, __func__);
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
        PyShHandleKeep::keep(attribute, __func__);
    Py_DECREF(attribute);
    return *out != nullptr ? 1 : 0;
}

PyObject* fn_type_host_mark(PyTypeObject* type)
{
    return host_mark(type, fn_wrapper_identity(type));
}
