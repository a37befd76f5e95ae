/*
 * Finds types and callables by module and attribute name and hands them back as owned references.
 * A lookup imports the module through import_module, reads the attribute and tests its kind; the
 * nested, enumeration and instance lookups build on PyShImport_ImportType. A failing step releases
 * what it holds and returns null, or -1 from the instance test, with the exception left set for
 * the caller.
 */
#include "type_import.h"

#include "error_raisers.h"
#include "interned_ids.h"

namespace {

// Releases a non-type attribute and raises the TypeError naming what it was.
PyObject* refuse_non_type(PyObject* attribute)
{
    // The message must be formatted before the release, which may free the attribute and even its
    // type, whose name is read here.
    PyErr_Format(PyExc_TypeError, "Attribute must be %.200s object, not '%.200s'", PyType_Type.tp_name,
                 Py_TYPE(attribute)->tp_name);
    Py_DECREF(attribute);
    return nullptr;
}

// Only a real failure of the import is reported as one: the module was not found (ImportError)
// or its code raised an ordinary exception while it initialised. An interrupt, an exit, or the
// interpreter out of memory or stack says nothing about the module and leaves as itself.
PyObject* import_module(PyObject* module_name)
{
    // For a dotted name such as a.b this returns the submodule b, not the package a, so attributes
    // can be read from the result directly.
    PyObject* module = PyImport_Import(module_name);
    if (module == nullptr && !PyShlErr_PendingMustPropagate())
        PyShlErr_UnableToImportModule(module_name);
    return module;
}

}  // namespace

PyObject* PyShImport_ImportType(PyObject* module_name, PyObject* type_name)
{
    PyObject* module = import_module(module_name);
    if (module == nullptr)
        return nullptr;
    PyObject* attribute = PyObject_GetAttr(module, type_name);
    // The attribute is held by a reference of its own, so the module can go before the result is
    // tested.
    Py_DECREF(module);
    if (attribute == nullptr) {
        if (!PyShlErr_PendingMustPropagate())
            PyShlErr_UnableToImportType(type_name, module_name);
        return nullptr;
    }
    if (!PyType_Check(attribute))
        return refuse_non_type(attribute);
    return attribute;
}

PyObject* PyShImport_ImportTypeEx(PyObject** names)
{
    if (names == nullptr || names[0] == nullptr || names[1] == nullptr) {
        PyErr_SetString(PyExc_SystemError, "a type-name list needs a module name and a type name");
        return nullptr;
    }
    PyObject* current = PyShImport_ImportType(names[0], names[1]);
    // For {m, Outer, Inner, null} the first call yields m.Outer and one pass replaces it with
    // Outer.Inner. With only two names the loop body does not run. The list must end in null, as
    // nothing else stops the walk.
    for (PyObject** name = names + 2; current != nullptr && *name != nullptr; ++name) {
        PyObject* nested = PyObject_GetAttr(current, *name);
        if (nested == nullptr) {
            // The owner's tp_name goes into the error, so current is released only afterwards.
            if (!PyShlErr_PendingMustPropagate())
                PyShlErr_UnableToImportNestedType(reinterpret_cast<PyTypeObject*>(current)->tp_name, *name);
            Py_DECREF(current);
            return nullptr;
        }
        Py_DECREF(current);
        if (!PyType_Check(nested))
            return refuse_non_type(nested);
        current = nested;
    }
    return current;
}

PyObject* PyShImport_ImportFunction(PyObject* module_name, PyObject* function_name)
{
    PyObject* module = import_module(module_name);
    if (module == nullptr)
        return nullptr;
    PyObject* attribute = PyObject_GetAttr(module, function_name);
    Py_DECREF(module);
    if (attribute == nullptr) {
        if (!PyShlErr_PendingMustPropagate())
            PyShlErr_UnableToImportFunction(function_name, module_name);
        return nullptr;
    }
    // Classes are callable too, which is how super_rightmost_of gets the builtin super through
    // this function.
    if (!PyCallable_Check(attribute)) {
        PyErr_Format(PyExc_TypeError, "Attribute must be a callable object, not '%.200s'", Py_TYPE(attribute)->tp_name);
        Py_DECREF(attribute);
        return nullptr;
    }
    return attribute;
}

PyObject* PyShImport_ImportEnumType()
{
#if PY_VERSION_HEX >= 0x030B0000
    return PyShImport_ImportType(PyWrpIdModuleName_Enum, PyWrpIdTypeName_EnumType);
#else
    // Made on each use: a cached name whose first creation failed would stay null for good.
    PyObject* old_name = PyUnicode_InternFromString("EnumMeta");
    if (!old_name)
        return nullptr;
    PyObject* type = PyShImport_ImportType(PyWrpIdModuleName_Enum, old_name);
    Py_DECREF(old_name);
    return type;
#endif
}

void* PyShImport_DateTimeApi()
{
    PyObject* module = import_module(PyWrpIdModuleName_DateTime);
    if (module == nullptr)
        return nullptr;
    PyObject* capsule = PyObject_GetAttrString(module, "datetime_CAPI");
    Py_DECREF(module);
    if (capsule == nullptr)
        return nullptr;
    static const char kName[] = "datetime.datetime_CAPI";
    // PyCapsule_IsValid returns 0 without raising when the object is no capsule or carries another
    // name, so the check below has to supply an exception for that case.
    void* api = PyCapsule_IsValid(capsule, kName) ? PyCapsule_GetPointer(capsule, kName) : nullptr;
    Py_DECREF(capsule);
    if (api == nullptr && !PyErr_Occurred())
        PyErr_Format(PyExc_AttributeError, "PyCapsule_Import \"%s\" is not valid", kName);
    return api;
}

int PyShImport_IsInstance(PyObject* obj, PyObject* module_name, PyObject* type_name)
{
    PyObject* type = PyShImport_ImportType(module_name, type_name);
    if (!type)
        return -1;
    // A class can override the instance test, so this may run Python code and fail; its -1 is
    // passed on with the error set.
    int result = PyObject_IsInstance(obj, type);
    Py_DECREF(type);
    return result;
}
