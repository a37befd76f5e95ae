// Test-only module: runs the 3D module's type-registration procedures over a small list of
// its own types, so each kind of registration and each failure code can be checked without
// the generated API types.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "base_slots.h"
#include "interned_ids.h"
#include "py_owned.h"
#include "type_registration.h"
#include "wrapper_layout.h"

#include <cstdlib>
#include <string>

namespace {

PyTypeObject make_static(const char* name, PyTypeObject* base)
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_base = base;
    type.tp_new = PyType_GenericNew;
    return type;
}

PyTypeObject g_reference = make_static("velmor_registration_probe.Shape", nullptr);
PyTypeObject g_derived = make_static("velmor_registration_probe.Circle", &g_reference);
PyTypeObject g_value = make_static("velmor_registration_probe.Extent", nullptr);
PyTypeObject g_nested = make_static("velmor_registration_probe.Shape+Part", nullptr);
PyTypeObject g_generic = make_static("velmor_registration_probe._generic._ListWrapper_0000CAFE", nullptr);
// Given the same base twice (at run time), so readying it fails.
PyTypeObject g_unready = make_static("velmor_registration_probe.Broken", nullptr);

PyObject* g_enum_global = nullptr;
PyObject* g_interface_global = nullptr;

int g_installer_calls = 0;
int installer(PyTypeObject* type)
{
    ++g_installer_calls;
    return PyDict_SetItemString(type->tp_dict, "ORIGIN", Py_None) < 0 ? -1 : 0;
}

int failing_installer(PyTypeObject*)
{
    PyErr_SetString(PyExc_ImportError, "installer failed");
    return -1;
}

PyObject* build_enum()
{
    PyObject* enum_module = PyImport_ImportModule("enum");
    if (!enum_module)
        return nullptr;
    PyObject* type = PyObject_CallMethod(enum_module, "IntEnum", "ss", "Colour", "RED GREEN");
    Py_DECREF(enum_module);
    return type;
}

PyObject* failing_builder()
{
    PyErr_SetString(PyExc_ValueError, "builder failed");
    return nullptr;
}

PyType_Slot interface_slots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000
    {Py_tp_members, wrapPyDerivlTp_tp_members},
#endif
    {0, nullptr},
};

PyType_Spec interface_spec = {
    "velmor_registration_probe.IThing",
    static_cast<int>(sizeof(PyDerivlTpObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_BASETYPE,
    interface_slots,
};

PyShTypeRegistration entry(PyShRegKind kind, int module, PyTypeObject* type)
{
    PyShTypeRegistration e = {};
    e.kind = kind;
    e.module = module;
    e.type = type;
    return e;
}

// Registers the list of `which` into main and generic. Cases: "all", "unready", "enum_fails",
// "installer_fails", "enum_add_fails" and "interface_add_fails" (the type's module is no
// module, so adding it fails), "late_failure" (every type is added, then a last one fails).
int register_case(const std::string& which, PyObject* main, PyObject* generic)
{
    // A list cannot be added to, which makes the additions aimed at it fail.
    PyOwned not_a_module(PyList_New(0));
    if (!not_a_module)
        return -1;
    PyObject* modules[] = {main, generic, not_a_module.get()};

    PyShTypeRegistration list[9];
    size_t count = 0;
    list[count] = entry(PyShRegKind::ReferenceClass, 0, &g_reference);
    list[count++].installer = installer;
    list[count++] = entry(PyShRegKind::ReferenceClass, 0, &g_derived);
    list[count++] = entry(PyShRegKind::ValueType, 0, &g_value);
    list[count] = entry(PyShRegKind::Nested, 0, &g_nested);
    list[count++].owner = &g_reference;
    list[count++] = entry(PyShRegKind::Generic, 1, &g_generic);
    list[count] = entry(PyShRegKind::Enumeration, 0, nullptr);
    list[count].builder = which == "enum_fails" ? failing_builder : build_enum;
    if (which == "enum_add_fails")
        list[count].module = 2;
    list[count].full_name = "velmor_registration_probe.main.Colour";
    list[count++].global = &g_enum_global;
    list[count] = entry(PyShRegKind::Interface, 0, nullptr);
    list[count].spec = &interface_spec;
    if (which == "interface_add_fails")
        list[count].module = 2;
    list[count++].global = &g_interface_global;
    if (which == "unready" || which == "late_failure") {
        if (!g_unready.tp_bases) {
            g_unready.tp_bases = PyTuple_Pack(2, &g_reference, &g_reference);
            g_unready.tp_base = &g_reference;
        }
        if (which == "unready")
            list[1] = entry(PyShRegKind::ReferenceClass, 0, &g_unready);
        else
            list[count++] = entry(PyShRegKind::ReferenceClass, 0, &g_unready);
    }
    if (which == "installer_fails")
        list[0].installer = failing_installer;
    return PyShRegister_Types(list, count, modules);
}

// run(case): registers the case's list into two fresh modules ("main", "_generic") and returns
// them, or raises the registration's error after releasing both, as a failed import does.
PyObject* probe_run(PyObject*, PyObject* arg)
{
    const char* which = PyUnicode_AsUTF8(arg);
    if (!which)
        return nullptr;
    PyOwned main(PyModule_New("velmor_registration_probe.main"));
    PyOwned generic(PyModule_New("velmor_registration_probe._generic"));
    if (!main || !generic)
        return nullptr;
    if (register_case(which, main.get(), generic.get()) < 0)
        return nullptr;
    return Py_BuildValue("(OO)", main.get(), generic.get());
}

PyObject* probe_has_layout(PyObject*, PyObject* type)
{
    if (!PyType_Check(type)) {
        PyErr_SetString(PyExc_TypeError, "a type is expected");
        return nullptr;
    }
    return PyBool_FromLong(fn_has_wrapper_layout(reinterpret_cast<PyTypeObject*>(type)));
}

PyObject* type_name_of(PyObject* type)
{
    if (type == nullptr) {
        Py_INCREF(Py_None);
        return Py_None;
    }
    return PyUnicode_FromString(reinterpret_cast<PyTypeObject*>(type)->tp_name);
}

// (enum global, interface global, installer calls, the globals' type names): the names are
// read through the pointers, which must be null or point at a live type.
PyObject* probe_globals(PyObject*, PyObject*)
{
    PyObject* enum_name = type_name_of(g_enum_global);
    PyObject* interface_name = type_name_of(g_interface_global);
    return Py_BuildValue("(OOi(NN))", g_enum_global ? g_enum_global : Py_None,
                         g_interface_global ? g_interface_global : Py_None, g_installer_calls, enum_name,
                         interface_name);
}

PyMethodDef probe_methods[] = {
    {"run", probe_run, METH_O, nullptr},
    {"has_layout", probe_has_layout, METH_O, nullptr},
    {"globals", probe_globals, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, "velmor_registration_probe", nullptr, -1, probe_methods};

}  // namespace

// With VELMOR_REGISTRATION_PROBE_AT_IMPORT set to a case, the import itself registers that
// case's list into the module (both roles), as the 3D module's init does; a failing case makes
// the import fail and release the module.
PyMODINIT_FUNC PyInit_velmor_registration_probe(void)
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    PyOwned module(PyModule_Create(&probe_module));
    if (!module)
        return nullptr;
    const char* at_import = std::getenv("VELMOR_REGISTRATION_PROBE_AT_IMPORT");
    if (at_import != nullptr && *at_import != '\0' && register_case(at_import, module.get(), module.get()) < 0)
        return nullptr;
    return module.release();
}
