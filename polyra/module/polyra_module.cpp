// velmor.polyra: module initialisation.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>

#include "callback_tables.h"
#include "cast_result.h"
#include "clr_host.h"
#include "dependency_import.h"
#include "descriptor_types.h"
#include "error_raisers.h"
#include "interned_ids.h"
#include "interop_registration.h"
#include "module_support.h"
#include "safe_target_handle.h"
#include "submodules.h"
#include "sysobj_translate.h"
#include "type_functions.h"
#include "type_list.h"
#include "version_types.h"

extern "C" {

PyObject* PyWrpIdUcsO_C6067AD5 = nullptr;  // "velmor.brenlow"
PyObject* PyWrpIdUcsO_15FC0AB4 = nullptr;  // "velmor.quenda"
PyObject* PyWrpIdUcsO_1DFEF1EF = nullptr;  // "Type"
PyObject* PyWrpIdUcsO_E80999FE = nullptr;  // "Object"
PyObject* PyWrpIdUcsO_BEAD0F5C = nullptr;  // "Enum"
// The member names the reverse calls look up on Python implementations.
#define VELMOR_REVERSE_NAME(hash, text) PyObject* PyWrpIdUcsO_##hash = nullptr;
#include "api_lists.def"
#undef VELMOR_REVERSE_NAME

PyObject*** wrpPyj_mlof_FFFFFF_dynamic_ucso();
int wrpPyj_mlof_FFFFFF_rslv_stll();
int wrpPygn_set_element_hooks();
PyMODINIT_FUNC PyInit_polyra(void);
}

namespace {

const char kModuleName[] = "velmor.polyra";
const char kCapsuleName[] = "velmor.quenda._C_APIF";
const int32_t RefVer_brenlik_C6067AD5[4] = {25, 7, 0, 0};
const int32_t RefVer_quenda_15FC0AB4[4] = {25, 7, 0, 0};

struct InternedName {
    PyObject** global;
    const char* text;
};

// In this order: the dependencies, the classes taken from "velmor.brenlow", then the member
// names in the order of the reverse calls that use them.
const InternedName kDynamicNames[] = {
    {&PyWrpIdUcsO_C6067AD5, "velmor.brenlow"},
    {&PyWrpIdUcsO_15FC0AB4, "velmor.quenda"},
    {&PyWrpIdUcsO_1DFEF1EF, "Type"},
    {&PyWrpIdUcsO_E80999FE, "Object"},
    {&PyWrpIdUcsO_BEAD0F5C, "Enum"},
#define VELMOR_REVERSE_NAME(hash, text) {&PyWrpIdUcsO_##hash, text},
#include "api_lists.def"
#undef VELMOR_REVERSE_NAME
};

// Text A: the coded import error of the whole module, chained onto the cause.
PyObject* fail_load(int code)
{
    PyShlErr_ModulePyInitError(kModuleName, code);
    return nullptr;
}

PyObject* fail_release(PyObject* root, PyObject* held)
{
    Py_XDECREF(held);
    Py_DECREF(root);
    return nullptr;
}

// Sets a new string or list as a module attribute; the module takes the reference.
bool add_attribute(PyObject* module, const char* name, PyObject* value)
{
    if (!value)
        return false;
    if (PyModule_AddObject(module, name, value) < 0) {
        Py_DECREF(value);
        return false;
    }
    return true;
}

// __package__ and, where the table says so, an empty __path__ (code -1023).
bool add_package_attributes(PyObject* module, const PolyraModuleSpec& spec)
{
    if (!add_attribute(module, "__package__", PyUnicode_FromString(spec.package))
        || (spec.has_path && !add_attribute(module, "__path__", PyList_New(0)))) {
        PyShlErr_ModuleInitializationInternalError(-1023, spec.def->m_name);
        return false;
    }
    return true;
}

// The twelve submodules, in table order; each is an attribute of its parent only.
bool build_submodules(PyObject* modules[kModCount])
{
    for (int i = kModRoot + 1; i < kModCount; ++i) {
        const PolyraModuleSpec& spec = kPolyraModules[i];
        PyObject* module = PyModule_Create2(spec.def, 1013);
        if (!module) {
            PyShlErr_ModuleInitializationInternalError(-1003, spec.def->m_name);
            return false;
        }
        if (PyModule_AddObject(modules[spec.parent], spec.attribute, module) < 0) {
            PyShlErr_ModuleInitializationInternalError(-1002, kPolyraModules[spec.parent].def->m_name,
                                                       spec.def->m_name);
            Py_DECREF(module);
            return false;
        }
        modules[i] = module;  // borrowed: the parent holds it
        if (!add_package_attributes(module, spec))
            return false;
    }
    return true;
}

}  // namespace

PyObject*** wrpPyj_mlof_FFFFFF_dynamic_ucso()
{
    // The 3D module lists no type in its table of type-name lists: a single null entry.
    static PyObject** PyWrpIdUcsbTpNamesGlobAreaFrm[1] = {nullptr};
    for (const InternedName& name : kDynamicNames)
        *name.global = PyUnicode_InternFromString(name.text);
    PyWrpIdUcsbTpNamesGlobAreaSign = PyWrpIdUcsbTpNamesGlobAreaFrm;
    return PyWrpIdUcsbTpNamesGlobAreaFrm;
}

int wrpPyj_mlof_FFFFFF_rslv_stll()
{
    PyObject* brenlow = PyShImport_ImportRefModule(PyWrpIdUcsO_C6067AD5, RefVer_brenlik_C6067AD5);
    if (!brenlow)
        return -1;
    Py_DECREF(brenlow);
    return fn_register_brenlow_classes();
}

namespace {

PyObject* init_module();

}  // namespace

PyMODINIT_FUNC PyInit_polyra(void)
{
    return PyShModule_RunInit(init_module);
}

namespace {

PyObject* init_module()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    wrpPyj_mlof_FFFFFF_dynamic_ucso();
    PyShVersionType_SetModuleName(kModuleName);
    PyShDescrTypes_SetModuleName(kModuleName);

    if (wrpPyj_mlof_FFFFFF_rslv_stll() < 0)
        return fail_load(-1009);

    void** capsule = PyShImport_RefModuleCapsule(PyWrpIdUcsO_15FC0AB4, RefVer_quenda_15FC0AB4, kCapsuleName);
    if (!capsule)
        return fail_load(-1008);
    PyShCastOpResult_New = reinterpret_cast<PyShCastOpResult_NewFn>(capsule[0]);
    PyShSafeTargetHandle_New = reinterpret_cast<PyShSafeTargetHandle_NewFn>(capsule[2]);
    PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(capsule[3]);

    // The callback tables the start-up registers convert the API's own elements through these:
    // tables without them cannot be handed over.
    if (wrpPygn_set_element_hooks() < 0)
        return fail_load(-1007);
    if (initialize_clr_host(std::string(), "Haldex.Velmor.Polyra", false, "velmor", "polyra", PyShCallbackLists_Scene())
        < 0)
        return fail_load(-1007);

    PyObject* root = PyModule_Create2(kPolyraModules[kModRoot].def, 1013);
    if (!root) {
        PyShlErr_ModuleInitializationInternalError(-1003, kModuleName);
        return nullptr;
    }
    if (PyShModule_AddType(root, &wrpPye_tyds_FFFFFFFF_FieldDescr, "_FieldDescrType") < 0
        || PyShModule_AddType(root, &wrpPye_tyds_FFFFFFFF_MixMethodDescr, "_MixMethodDescrType") < 0)
        return fail_release(root, nullptr);
    if (PyShModule_AddType(root, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0) {
        fail_load(-1004);
        return fail_release(root, nullptr);
    }
    if (!PyShVersionAttr_AddTo(root, "VERSION", 26, 9, 0, 0, "26.9.0.0")) {
        fail_load(-1001);
        return fail_release(root, nullptr);
    }
    if (!PyShVersionAttr_AddTo(root, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, 0, 0, "22.6.0.0")) {
        fail_load(-1019);
        return fail_release(root, nullptr);
    }

    PyObject* modules[kModCount] = {root};
    if (!add_package_attributes(root, kPolyraModules[kModRoot]) || !build_submodules(modules))
        return fail_release(root, nullptr);

    if (wrpPyj_mlof_FFFFFFFF_interop_wrappers(modules[kModInterop]) < 0)
        return fail_release(root, nullptr);

    if (PyShRegister_Types(kPolyraTypeRegistrations, kPolyraTypeRegistrationCount, modules) < 0)
        return fail_release(root, nullptr);
    return root;
}

}  // namespace
