/*
 * Adds ready types to a module, stamps and reads marks in type dictionaries, and holds small
 * lookup and init helpers. Marks are written through set_type_mark and read back through
 * fn_get_type_host_markattr, on which the two host tests build. The add functions pass ownership
 * of a type reference along, so the failure path has to release it.
 */
#include "module_support.h"

#include <new>

#include "error_raisers.h"
#include "handle_readers.h"
#include "interned_ids.h"
#include "thread_exit.h"
#include "wrapper_layout.h"

namespace {

// Sets a mark in the type's own dictionary and drops the lookup caches that may hold the old value.
int set_type_mark(PyTypeObject* type, PyObject* const& name, PyObject* value)
{
    // The names are interned at module init; make them if this runs first.
    if (name == nullptr && fn_intern_static_ucso() < 0)
        return -1;
    // A static type has no dictionary until PyType_Ready has run, so marking comes after readying.
    if (type->tp_dict == nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%s' is not ready", type->tp_name);
        return -1;
    }
    // name is a reference to the global pointer, so it shows the string that the interning above
    // has just stored; a copy would still be null here.
    if (PyDict_SetItem(type->tp_dict, name, value) < 0)
        return -1;
    // Writing to tp_dict directly bypasses the type's own attribute setter, so the attribute cache
    // must be invalidated by hand.
    PyType_Modified(type);
    fn_refresh_wrapper_marks(type);
    return 0;
}

}  // namespace

int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* name)
{
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(-1015, type->tp_name);
        return -1;
    }
    // PyShModule_AddTypeObject consumes one reference, and this one is made for it.
    Py_INCREF(type);
    return PyShModule_AddTypeObject(module, reinterpret_cast<PyObject*>(type), name, type->tp_name);
}

int PyShModule_AddTypeObject(PyObject* module, PyObject* type, const char* name, const char* reported_name)
{
    // PyModule_AddObject steals the reference only on success, hence the release in the failure
    // branch.
    if (PyModule_AddObject(module, name, type) < 0) {
        // PyModule_GetDef raises for a non-module, which would replace the error being chained.
        PyModuleDef* def = PyModule_Check(module) ? PyModule_GetDef(module) : nullptr;
        const char* module_name = def != nullptr && def->m_name != nullptr ? def->m_name : "?";
        // Raised before the release, because reported_name may be the type's own tp_name.
        PyShlErr_TypeInitializationInternalError(-1014, module_name, reported_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

int fn_set_fnlt_handle_markattr(PyTypeObject* type)
{
    return set_type_mark(type, PyWrpIdMarkattr_Handle, Py_Ellipsis);
}

bool fn_set_obj_type_host_markattr(PyTypeObject* type)
{
    return set_type_mark(type, PyWrpIdMarkattr_VelmorClrHost, Py_None) == 0;
}

bool fn_set_stc_type_host_markattr(PyTypeObject* type)
{
    return set_type_mark(type, PyWrpIdMarkattr_VelmorClrHost, Py_Ellipsis) == 0;
}

bool fn_is_refobj_has_host_markattr(PyObject* obj)
{
    // A type without the mark gives null, which is not Py_None, so the answer is false.
    return fn_get_type_host_markattr(obj) == Py_None;
}

bool fn_is_instance_has_host_markattr(PyObject* obj, int* is_value_type)
{
    PyObject* mark = fn_get_type_host_markattr(obj);
    if (mark == Py_None) {
        *is_value_type = 0;
        return true;
    }
    if (mark == Py_Ellipsis) {
        *is_value_type = 1;
        return true;
    }
    // *is_value_type is left unwritten here; read it only after a true result.
    return false;
}

bool PyShlObject_HasLength(PyObject* obj)
{
    PyTypeObject* type = Py_TYPE(obj);
    // Looks at slots only, so no length method of the object runs.
    return (type->tp_as_sequence != nullptr && type->tp_as_sequence->sq_length != nullptr)
        || (type->tp_as_mapping != nullptr && type->tp_as_mapping->mp_length != nullptr);
}

bool PyShlObject_HasIter(PyObject* obj)
{
    // PySequence_Check admits objects without tp_iter that can still be iterated by index.
    return Py_TYPE(obj)->tp_iter != nullptr || PySequence_Check(obj);
}

PyObject* fn_get_type_host_markattr(PyObject* obj)
{
    return fn_type_host_mark(Py_TYPE(obj));
}

int PyShObject_LookupOptionalAttr(PyObject* obj, PyObject* name, PyObject** result)
{
#if PY_VERSION_HEX >= 0x030D0000
    return PyObject_GetOptionalAttr(obj, name, result);
#elif PY_VERSION_HEX >= 0x03070000
    return _PyObject_LookupAttr(obj, name, result);
#else
    *result = PyObject_GetAttr(obj, name);
    if (*result != nullptr)
        return 1;
    if (!PyErr_ExceptionMatches(PyExc_AttributeError))
        return -1;
    PyErr_Clear();
    return 0;
#endif
}

PyObject* PyShModule_RunInit(PyObject* (*init)())
{
    try {
        return init();
    } catch (const std::bad_alloc&) {
        // An exception that the init set before throwing is more precise, so it is kept.
        if (!PyErr_Occurred())
            PyErr_NoMemory();
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ImportError, "the module's init failed");
    }
    return nullptr;
}
