#include "type_registration.h"

#include <cstddef>
#include <cstring>

#include "error_raisers.h"
#include "module_support.h"
#include "wrapper_layout.h"

namespace {

int fail_type(int code, const char* name)
{
    PyShlErr_TypeInitializationInternalError(code, name);
    return -1;
}

// The global of an enumeration or an interface holds a reference of its own: the module's
// reference goes when an addition or a later registration fails (the import then releases the
// modules), and a global must never be left pointing at a freed type.
void set_global(PyObject** global, PyObject* type)
{
    if (global == nullptr)
        return;
    PyObject* old = *global;
    Py_XINCREF(type);
    *global = type;
    Py_XDECREF(old);
}

bool has_global(const PyShTypeRegistration& entry)
{
    return entry.kind == PyShRegKind::Enumeration || entry.kind == PyShRegKind::Interface;
}

// Ready, marks and layout record: the common head of every static kind.
int prepare_static_type(PyTypeObject* type, bool value_type)
{
    if (PyType_Ready(type) < 0)
        return fail_type(-1015, type->tp_name);
    bool marked = value_type ? fn_set_stc_type_host_markattr(type) : fn_set_obj_type_host_markattr(type);
    if (!marked)
        return fail_type(-1016, type->tp_name);
    if (fn_set_fnlt_handle_markattr(type) != 0)
        return fail_type(-1022, type->tp_name);
    // Lets the handle readers trust the inline handle of this type's instances.
    if (PyShWrapperLayout_Register(type) != 0)
        return fail_type(-1022, type->tp_name);
    return 0;
}

int register_enumeration(PyObject* module, const PyShTypeRegistration& entry)
{
    PyObject* type = entry.builder();
    set_global(entry.global, type);
    if (!type)
        return fail_type(-1013, entry.full_name);
    const char* name = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    return PyShModule_AddTypeObject(module, type, PyShRegister_ShortName(name), name);
}

int register_interface(PyObject* module, const PyShTypeRegistration& entry)
{
#if PY_VERSION_HEX >= 0x03090000
    PyObject* type = PyType_FromModuleAndSpec(module, entry.spec, nullptr);
#else
    PyObject* type = PyType_FromSpecWithBases(entry.spec, nullptr);
    if (type) {
        // The instance keeps its dictionary and weak-reference list right after the header.
        reinterpret_cast<PyTypeObject*>(type)->tp_dictoffset = offsetof(PyDerivlTpObject, dict);
        reinterpret_cast<PyTypeObject*>(type)->tp_weaklistoffset = offsetof(PyDerivlTpObject, weaklist);
    }
#endif
    set_global(entry.global, type);
    if (!type)
        return fail_type(-1015, entry.spec->name);
    return PyShModule_AddTypeObject(module, type, PyShRegister_ShortName(entry.spec->name), entry.spec->name);
}

}  // namespace

const char* PyShRegister_ShortName(const char* tp_name)
{
    const char* dot = std::strrchr(tp_name, '.');
    const char* start = dot ? dot + 1 : tp_name;
    const char* plus = std::strrchr(start, '+');
    return plus ? plus + 1 : start;
}

int PyShRegister_StaticType(PyObject* module, PyTypeObject* type, bool value_type, PyShConstantInstaller installer)
{
    if (prepare_static_type(type, value_type) < 0)
        return -1;
    if (installer && installer(type) < 0)
        return -1;  // the installer's own error stands alone
    Py_INCREF(type);
    return PyShModule_AddTypeObject(module, reinterpret_cast<PyObject*>(type), PyShRegister_ShortName(type->tp_name),
                                    type->tp_name);
}

int PyShRegister_NestedType(PyTypeObject* owner, PyTypeObject* type, bool value_type)
{
    if (prepare_static_type(type, value_type) < 0)
        return -1;
    if (PyDict_SetItemString(owner->tp_dict, PyShRegister_ShortName(type->tp_name), reinterpret_cast<PyObject*>(type))
        < 0) {
        PyShlErr_TypeInitializationInternalError(-1014, owner->tp_name, type->tp_name);
        return -1;
    }
    PyType_Modified(owner);
    return 0;
}

int PyShRegister_Types(const PyShTypeRegistration* list, size_t count, PyObject* const* modules)
{
    for (size_t i = 0; i < count; ++i) {
        const PyShTypeRegistration& entry = list[i];
        PyObject* module = modules[entry.module];
        int rc = 0;
        switch (entry.kind) {
        case PyShRegKind::ReferenceClass:
        case PyShRegKind::Generic:
            rc = PyShRegister_StaticType(module, entry.type, false, entry.installer);
            break;
        case PyShRegKind::ValueType:
            rc = PyShRegister_StaticType(module, entry.type, true, entry.installer);
            break;
        case PyShRegKind::Nested:
            rc = PyShRegister_NestedType(entry.owner, entry.type, false);
            break;
        case PyShRegKind::Enumeration:
            rc = register_enumeration(module, entry);
            break;
        case PyShRegKind::Interface:
            rc = register_interface(module, entry);
            break;
        }
        if (rc < 0) {
            // The caller releases the modules, and with them every type this run created.
            for (size_t j = 0; j <= i; ++j) {
                if (has_global(list[j]))
                    set_global(list[j].global, nullptr);
            }
            return -1;
        }
    }
    return 0;
}
