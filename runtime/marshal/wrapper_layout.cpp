#include "wrapper_layout.h"

#include <cstring>

namespace {

// The registration record: a capsule in the type's own dictionary that points back at that
// very type. Python code cannot make such a capsule, and one copied onto another class no
// longer points at its holder, so the record cannot be forged by attribute assignment.
constexpr const char kRecordName[] = "velmor.wrapper_layout";
constexpr const char kRecordKey[] = "_velmor_wrapper_layout";

PyObject* record_key()
{
    static PyObject* key = nullptr;
    if (key == nullptr)
        key = PyUnicode_InternFromString(kRecordKey);
    return key;
}

// The type's own dictionary entry, without looking at the bases. Never raises.
PyObject* own_entry(PyTypeObject* type, PyObject* key)
{
    PyObject* dict = type->tp_dict;
    if (dict == nullptr || !PyDict_Check(dict))
        return nullptr;
    // An interned str key cannot fail to hash; this form also leaves a pending exception alone.
    return PyDict_GetItem(dict, key);
}

bool is_registered_itself(PyTypeObject* type, PyObject* key)
{
    PyObject* entry = own_entry(type, key);
    if (entry == nullptr || !PyCapsule_CheckExact(entry))
        return false;
    const char* name = PyCapsule_GetName(entry);
    if (name == nullptr || std::strcmp(name, kRecordName) != 0)
        return false;
    return PyCapsule_GetPointer(entry, kRecordName) == static_cast<void*>(type);
}

}  // namespace

extern "C" int PyShWrapperLayout_Register(PyTypeObject* type)
{
    if (type->tp_dict == nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%s' is not ready", type->tp_name);
        return -1;
    }
    if (type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PySealTpObject))) {
        PyErr_Format(PyExc_SystemError, "type '%s' does not have the wrapper instance layout",
                     type->tp_name);
        return -1;
    }
    PyObject* key = record_key();
    if (key == nullptr)
        return -1;
    PyObject* record = PyCapsule_New(type, kRecordName, nullptr);
    if (record == nullptr)
        return -1;
    int rc = PyDict_SetItem(type->tp_dict, key, record);
    Py_DECREF(record);
    if (rc < 0)
        return -1;
    PyType_Modified(type);
    return 0;
}

bool fn_has_wrapper_layout(PyTypeObject* type)
{
    if (type->tp_basicsize < static_cast<Py_ssize_t>(sizeof(PySealTpObject)))
        return false;
    PyObject* key = record_key();
    if (key == nullptr) {
        PyErr_Clear();
        return false;
    }
    // The layout is inherited along tp_base only, so that is the chain to walk.
    for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
        if (is_registered_itself(t, key))
            return true;
    }
    return false;
}

bool fn_has_sibling_handle_layout(PyTypeObject* cls)
{
    // A class made by Python code (a heap type) could sit in a replaced module under the same
    // name; only the extension's own type has the known layout.
    return !PyType_HasFeature(cls, Py_TPFLAGS_HEAPTYPE) &&
           cls->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyObject) + sizeof(void*));
}

bool fn_is_brenlow_layout_instance(PyObject* obj, PyObject* brenlow_class, bool allow_subtype)
{
    if (brenlow_class == nullptr || !PyType_Check(brenlow_class))
        return false;
    PyTypeObject* cls = reinterpret_cast<PyTypeObject*>(brenlow_class);
    if (!fn_has_sibling_handle_layout(cls))
        return false;
    PyTypeObject* type = Py_TYPE(obj);
    if (type == cls)
        return true;
    return allow_subtype && PyType_IsSubtype(type, cls);
}
