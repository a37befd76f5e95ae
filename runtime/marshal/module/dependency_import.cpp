/*
 * Imports a dependency by name and hands it out only if the version the caller was built against
 * fits the installed one. The module's version object is fetched, checked for layout and compared
 * first, and its compatibility threshold goes through the same steps second. The capsule function
 * runs that whole check before it asks for the function table, so no table comes from a rejected
 * module.
 */
#include "dependency_import.h"

#include "error_raisers.h"
#include "interned_ids.h"
#include "py_owned.h"
#include "version_types.h"

namespace {

// A dependency's version attribute, checked to be a version object before it is read.
// attribute_text is the name as the error texts give it.
PyObject* get_version_attribute(PyObject* module, PyObject* module_name, PyObject* attribute,
                                const char* attribute_text)
{
    PyObject* value = PyObject_GetAttr(module, attribute);
    if (value == nullptr) {
        // Only a missing attribute gets the text; any other failure of the lookup passes on.
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            return nullptr;
        PyErr_Clear();
        // The prefix macro holds a conversion of its own, which is why module_name is passed once
        // more than the visible text needs.
        PyErr_Format(PyExc_ImportError,
                     VELMOR_DEPENDENCY_PREFIX
                     "The %U module found does not have '%s' attribute to check version compatibility.",
                     module_name, module_name, attribute_text);
        return nullptr;
    }
    // Three results: negative is a failure with its exception already set, 0 is a foreign object,
    // 1 may be read as a version.
    const int is_version = PyShVersionAttr_IsVersionLayout(value, module_name);
    if (is_version < 0) {
        Py_DECREF(value);
        return nullptr;
    }
    if (is_version == 0) {
        PyErr_Format(PyExc_ImportError,
                     VELMOR_DEPENDENCY_PREFIX
                     "The '%s' attribute of the %U module found is not a version object ('%.200s').",
                     module_name, attribute_text, module_name, Py_TYPE(value)->tp_name);
        // Released only after the message is built, since the text reads the type name through
        // value.
        Py_DECREF(value);
        return nullptr;
    }
    return value;
}

}  // namespace

PyObject* PyShImport_ImportRefModule(PyObject* module_name, const int32_t* referenced)
{
    // The attribute names are interned at module init; make them if this runs first.
    if (PyWrpIdOwn_Version == nullptr && fn_intern_static_ucso() < 0)
        return nullptr;
    PyOwned module(PyImport_Import(module_name));
    if (!module) {
        PyShlErr_DependencyImportError(module_name);
        return nullptr;
    }
    PyOwned version(get_version_attribute(module.get(), module_name, PyWrpIdOwn_Version, "VERSION"));
    if (!version)
        return nullptr;
    if (PyShVersionAttr_Compare(referenced, version.get()) > 0) {
        PyErr_Format(PyExc_ImportError,
                     VELMOR_DEPENDENCY_PREFIX
                     "The %U module found has a version ('%U') that is lower than the referenced version of that "
                     "module ('%i.%i.%i.%i').",
                     module_name, module_name, PyShVersionAttr_GetView(version.get()), referenced[0], referenced[1],
                     referenced[2], referenced[3]);
        return nullptr;
    }
    PyOwned threshold(get_version_attribute(module.get(), module_name, PyWrpIdOwn_BackwardCompatibilityThreshold,
                                            "BACKWARD_COMPATIBILITY_THRESHOLD"));
    if (!threshold)
        return nullptr;
    if (PyShVersionAttr_Compare(referenced, threshold.get()) < 0) {
        PyErr_Format(PyExc_ImportError,
                     VELMOR_DEPENDENCY_PREFIX
                     "The installed version of the module ('%U') is not compatible with the referenced version of the "
                     "module ('%i.%i.%i.%i'). The installed version of the module is not compatible with the module "
                     "versions < '%U'.",
                     module_name, PyShVersionAttr_GetView(version.get()), referenced[0], referenced[1], referenced[2],
                     referenced[3], PyShVersionAttr_GetView(threshold.get()));
        return nullptr;
    }
    // Gives the owned reference to the caller; the early returns above let PyOwned drop it
    // instead.
    return module.release();
}

void** PyShImport_RefModuleCapsule(PyObject* module_name, const int32_t* referenced, const char* capsule_name)
{
    PyObject* module = PyShImport_ImportRefModule(module_name, referenced);
    if (module == nullptr)
        return nullptr;
    // Imports by the capsule's dotted name, independently of the module reference held here.
    void** table = static_cast<void**>(PyCapsule_Import(capsule_name, 0));
    Py_DECREF(module);
    if (table == nullptr)
        PyShlErr_CapsuleImportError(capsule_name);
    return table;
}
