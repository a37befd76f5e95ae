#include "wrapper_layout.h"

#include "interned_ids.h"

namespace {

// The record is a capsule kept in the type's tp_cache, a field the interpreter documents as
// unused, never inherits and releases with a heap type. It points back at its own type, so a
// record that is not the type's own never counts. Python code cannot reach the field, and
// each module image (the two modules, the test modules) reads the others' records alike.
constexpr const char kRecordName[] = "velmor.wrapper_identity";

uintptr_t encode(const PyShWrapperIdentity& id)
{
    return static_cast<uintptr_t>(id.layout) | (id.handle_mark ? 4u : 0u) | (static_cast<uintptr_t>(id.host_mark) << 3);
}

PyShWrapperIdentity decode(uintptr_t bits)
{
    PyShWrapperIdentity id;
    id.layout = static_cast<PyShLayout>(bits & 3u);
    id.handle_mark = (bits & 4u) != 0;
    id.host_mark = static_cast<PyShHostMark>((bits >> 3) & 3u);
    return id;
}

// The type's own record, or null. Never raises.
PyObject* own_record(PyTypeObject* type)
{
    PyObject* record = type->tp_cache;
    if (record == nullptr || !PyCapsule_IsValid(record, kRecordName))
        return nullptr;
    return PyCapsule_GetPointer(record, kRecordName) == static_cast<void*>(type) ? record : nullptr;
}

// An entry of the type's own dictionary, without the bases'. Never raises: the keys are
// interned strings, whose hash and comparison cannot fail.
PyObject* own_entry(PyTypeObject* type, PyObject* key)
{
    PyObject* dict = type->tp_dict;
    if (key == nullptr || dict == nullptr || !PyDict_Check(dict))
        return nullptr;
    return PyDict_GetItem(dict, key);
}

void read_marks(PyTypeObject* type, PyShWrapperIdentity& id)
{
    id.handle_mark = own_entry(type, PyWrpIdMarkattr_Handle) == Py_Ellipsis;
    PyObject* host = own_entry(type, PyWrpIdMarkattr_VelmorClrHost);
    id.host_mark = host == Py_None ? PyShHostMark::reference
        : host == Py_Ellipsis      ? PyShHostMark::value
                                   : PyShHostMark::absent;
}

// Stores (or rewrites) the type's record. 0, or -1 with an exception.
int store_record(PyTypeObject* type, PyShLayout layout)
{
    PyShWrapperIdentity id;
    id.layout = layout;
    read_marks(type, id);
    void* context = reinterpret_cast<void*>(encode(id));
    if (PyObject* record = own_record(type))
        return PyCapsule_SetContext(record, context);
    if (type->tp_cache != nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%s' keeps something else in its native record field", type->tp_name);
        return -1;
    }
    PyObject* record = PyCapsule_New(type, kRecordName, nullptr);
    if (record == nullptr)
        return -1;
    if (PyCapsule_SetContext(record, context) < 0) {
        Py_DECREF(record);
        return -1;
    }
    type->tp_cache = record;  // the type keeps this reference for its lifetime
    return 0;
}

}  // namespace

extern "C" int PyShWrapperLayout_Register(PyTypeObject* type)
{
    if (type->tp_dict == nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%s' is not ready", type->tp_name);
        return -1;
    }
    if (type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PySealTpObject))) {
        PyErr_Format(PyExc_SystemError, "type '%s' does not have the wrapper instance layout", type->tp_name);
        return -1;
    }
    return store_record(type, PyShLayout::wrapper);
}

void fn_register_sibling_class(PyTypeObject* cls)
{
    if (!fn_has_sibling_handle_layout(cls) || own_record(cls) != nullptr || cls->tp_cache != nullptr)
        return;
    if (store_record(cls, PyShLayout::sibling) < 0)
        PyErr_Clear();  // only a failed allocation of our own record: the class stays unknown
}

void fn_refresh_wrapper_marks(PyTypeObject* type)
{
    PyObject* record = own_record(type);
    if (record == nullptr)
        return;
    PyShWrapperIdentity id = decode(reinterpret_cast<uintptr_t>(PyCapsule_GetContext(record)));
    read_marks(type, id);
    // Setting the context of a valid capsule cannot fail.
    PyCapsule_SetContext(record, reinterpret_cast<void*>(encode(id)));
}

PyShWrapperIdentity fn_wrapper_identity(PyTypeObject* type)
{
    // The layout is inherited along tp_base only, so that is the chain to walk. Records sit
    // on the registered static types alone; a type without one costs a pointer test per level.
    for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
        if (t->tp_cache == nullptr)
            continue;
        PyObject* record = own_record(t);
        if (record == nullptr)
            continue;
        PyShWrapperIdentity id = decode(reinterpret_cast<uintptr_t>(PyCapsule_GetContext(record)));
        id.own = t == type;
        return id;
    }
    return PyShWrapperIdentity {};
}

bool fn_has_sibling_handle_layout(PyTypeObject* cls)
{
    // A class made by Python code (a heap type) could sit in a replaced module under the same
    // name; only the extension's own type has the known layout.
    return !PyType_HasFeature(cls, Py_TPFLAGS_HEAPTYPE)
        && cls->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyObject) + sizeof(void*));
}
