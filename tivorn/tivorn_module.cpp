// velmor.tivorn: module initialisation.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "addon_ids.h"
#include "bytes_as_stream.h"
#include "casting_functions.h"
#include "clr_host.h"
#include "dependency_import.h"
#include "error_raisers.h"
#include "interned_ids.h"
#include "module_support.h"
#include "object_marshal.h"
#include "pyinstaller_hooks.h"
#include "safe_target_handle.h"
#include "type_functions.h"
#include "version_types.h"

extern "C" {
PyObject* PyWrpIdUcsO_15FC0AB4 = nullptr;
PyObject* PyWrpIdCastMeth_CastTo = nullptr;
PyObject* PyWrpIdCastMeth_CastFrom = nullptr;
PyObject* PyWrpIdCastMeth_CastAs = nullptr;
PyObject* PyWrpIdCastMeth_ReInterpretObj = nullptr;
PyObject* PyWrpIdCastMeth_IsAssignable = nullptr;

void* PyShAddOn_AcceptMaintCaps(void** capsule_table);
int PyShAddOn_Init(PyObject* module);
PyMODINIT_FUNC PyInit_tivorn(void);
}

namespace {

const char kModuleName[] = "velmor.tivorn";
const char kCapsuleName[] = "velmor.quenda._C_APIF";
const int32_t RefVer_quenda_15FC0AB4[4] = {25, 7, 0, 0};

// The core module names no types for the managed side: its table holds no list.
PyObject** tivorn_type_name_table[] = {nullptr};

const char* kHookNames[] = {"tivorn", "quenda"};

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject* module, PyObject*);

const char kCastDoc[]
    = "cast(dst_type, obj)\n--\n\nCasts or converts a wrapper-object to a type\n\nThe function returns a new "
      "wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. If 'obj' "
      "cannot be\ncast to 'dst_type', an error occurs. Unlike the 'as_of' function, this\nfunction converts 'obj' "
      "to 'dst_type' with respect to internal methods\npossibly defined in 'dst_type' for explicit conversions "
      "between\n'dst_type' and the original'obj' type\n\n";
const char kAsOfDoc[]
    = "as_of(obj, dst_type)\n--\n\nReinterprets 'obj' as an object of 'dst_type'\n\nThe function returns a new "
      "wrapper-object of 'dst_type' created for the\nunderlying .Net object of the Python object 'obj'. If 'obj' "
      "cannot be\ncast to 'dst_type', an error occurs. Unlike the ':func:`cast`' function\n, this function "
      "converts 'obj' to 'dst_type' without regard to internal\nmethods possibly defined in 'dst_type' for "
      "explicit conversions between\n'dst_type'and the original type of 'obj'\n\n";
const char kIsAssignableDoc[]
    = "is_assignable(obj, dst_type)\n--\n\nReturns True if 'obj' can be cast to 'dst_type' with the 'as_of'\n"
      "function, otherwise False\n\n";
const char kIsTypeofEqDoc[]
    = "is_typeof_eq(obj, origin_type)\n--\n\nReturns True if the original wrapper-type of the underlying .Net "
      "object\nof the Python object 'obj' is 'origin_type' otherwise False\n\n";
const char kTypeOfDoc[]
    = "type_of(ptype)\n--\n\nReturns a wrapper-object representing the underlying .Net type for\na ptype\n\n";
const char kModuleDoc[] = "This module contains the functions for wrapper-type-casting,\nwrapper-type conversions and "
                          "wrapper-type-testing";

PyMethodDef wrpPy_mlmd_tivorn[] = {
    {"get_pyinstaller_hook_dirs", wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs, METH_NOARGS,
     PyShPyInstaller_HookDirsDoc},
    {"cast", fn_cast, METH_VARARGS, kCastDoc},
    {"as_of", fn_as_of, METH_VARARGS, kAsOfDoc},
    {"is_assignable", fn_is_assignable, METH_VARARGS, kIsAssignableDoc},
    {"is_typeof_eq", fn_is_typeof_eq, METH_VARARGS, kIsTypeofEqDoc},
    {"type_of", fn_type_of, METH_O, kTypeOfDoc},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef wrpPy_mlds_tivorn = {
    PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, wrpPy_mlmd_tivorn, nullptr, nullptr, nullptr, nullptr,
};

PyObject* wrpPyj_mlof_FFFFFF_get_pyinstaller_hook_dirs(PyObject*, PyObject*)
{
    return fn_get_pyinstaller_hook_dirs(&wrpPy_mlds_tivorn, kHookNames, 2, "__pyinstaller");
}

void wrpPyj_mlof_FFFFFF_dynamic_ucso()
{
    PyWrpIdUcsO_15FC0AB4 = PyUnicode_InternFromString("velmor.quenda");
    PyWrpIdUcsbTpNamesGlobAreaSign = tivorn_type_name_table;
}

// Raises the coded import error, chained onto whatever caused it.
PyObject* fail(int code)
{
    PyShlErr_ModulePyInitError(kModuleName, code);
    return nullptr;
}

}  // namespace

void* PyShAddOn_AcceptMaintCaps(void** capsule_table)
{
    PyShCastOpResult_IsType = reinterpret_cast<int (*)(PyObject*)>(capsule_table[1]);
    return capsule_table[1];
}

int PyShAddOn_Init(PyObject* module)
{
    PyWrpIdCastMeth_CastTo = PyUnicode_InternFromString("_cast_to");
    PyWrpIdCastMeth_CastFrom = PyUnicode_InternFromString("_cast_from");
    PyWrpIdCastMeth_CastAs = PyUnicode_InternFromString("_cast_as");
    PyWrpIdCastMeth_ReInterpretObj = PyUnicode_InternFromString("_reinterpret_obj");
    PyWrpIdCastMeth_IsAssignable = PyUnicode_InternFromString("_is_assignable");

    PyObject* doc = PyUnicode_FromString(kModuleDoc);
    if (!doc || PyObject_SetAttrString(module, "__doc__", doc) < 0) {
        Py_XDECREF(doc);
        return -1;
    }
    Py_DECREF(doc);

    return PyShModule_AddType(module, &PyShlBytesAsStream_Type, "BytesAsStream");
}

namespace {

PyObject* init_module();

}  // namespace

PyMODINIT_FUNC PyInit_tivorn(void)
{
    return PyShModule_RunInit(init_module);
}

namespace {

PyObject* init_module()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    wrpPyj_mlof_FFFFFF_dynamic_ucso();
    PyShVersionType_SetModuleName("velmor.tivorn");

    void** capsule = PyShImport_RefModuleCapsule(PyWrpIdUcsO_15FC0AB4, RefVer_quenda_15FC0AB4, kCapsuleName);
    if (!capsule)
        return fail(-1008);
    PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(capsule[3]);
    PyShAddOn_AcceptMaintCaps(capsule);

    if (initialize_clr_host(std::string(), "Haldex.Velmor.Tivorn", false, "velmor", "tivorn", PyShCallbackLists_None())
        < 0)
        return fail(-1007);

    PyObject* module = PyModule_Create2(&wrpPy_mlds_tivorn, 1013);
    if (!module) {
        PyShlErr_ModuleInitializationInternalError(-1003, kModuleName);
        return nullptr;
    }
    if (PyShAddOn_Init(module) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    int code = 0;
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0)
        code = -1004;
    else if (!PyShVersionAttr_AddTo(module, "VERSION", 25, 7, 0, 0, "25.7.0.0"))
        code = -1001;
    else if (!PyShVersionAttr_AddTo(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, 0, 0, "22.6.0.0"))
        code = -1019;
    if (code) {
        Py_DECREF(module);
        return fail(code);
    }
    return module;
}

}  // namespace
