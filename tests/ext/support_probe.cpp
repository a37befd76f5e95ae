// velmor_support_probe: exposes the runtime's module-support services (importers, the dependency
// check, raisers, type adding, marks, capability tests, version and descriptor types, hook
// folders) to the Python suites.
#include <cstdint>
#include <cstring>
#include <string>

#include "dependency_import.h"
#include "descriptor_types.h"
#include "error_raisers.h"
#include "interned_ids.h"
#include "module_support.h"
#include "pyinstaller_hooks.h"
#include "type_import.h"
#include "version_types.h"

namespace {

PyModuleDef g_probe_module_def;  // filled below; the hook-folder functions look the module up by it

bool read_version(PyObject* tuple, int32_t* out)
{
    return PyArg_ParseTuple(tuple, "iiii;version must be 4 ints", &out[0], &out[1], &out[2], &out[3]) != 0;
}

// ---- interned names

PyObject* interned_names(PyObject*, PyObject*)
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    PyObject* list = PyList_New(PyWrpId_StaticCount);
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < PyWrpId_StaticCount; ++i) {
        PyObject* name = *PyWrpId_StaticTable[i].slot;
        Py_INCREF(name);
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), name);
    }
    return list;
}

// The globals named by the hosts and converters, looked up by their C names.
PyObject* interned_global(PyObject*, PyObject* arg)
{
    struct Named {
        const char* name;
        PyObject** slot;
    };
    static const Named named[] = {
        {"PyWrpIdStr_Empty", &PyWrpIdStr_Empty},
        {"PyWrpIdTraceBack_Unknown", &PyWrpIdTraceBack_Unknown},
        {"PyWrpIdTraceBack_FormatExceptionWarning", &PyWrpIdTraceBack_FormatExceptionWarning},
        {"PyWrpIdModuleName_OsPath", &PyWrpIdModuleName_OsPath},
        {"PyWrpIdMarkattr_Handle", &PyWrpIdMarkattr_Handle},
        {"PyWrpIdOwn_BackwardCompatibilityThreshold", &PyWrpIdOwn_BackwardCompatibilityThreshold},
    };
    const char* wanted = PyUnicode_AsUTF8(arg);
    if (wanted == nullptr)
        return nullptr;
    for (const Named& entry : named) {
        if (std::strcmp(entry.name, wanted) == 0) {
            if (*entry.slot == nullptr)
                Py_RETURN_NONE;
            Py_INCREF(*entry.slot);
            return *entry.slot;
        }
    }
    PyErr_Format(PyExc_KeyError, "%s", wanted);
    return nullptr;
}

// ---- importers

PyObject* import_type(PyObject*, PyObject* args)
{
    PyObject *module, *name;
    if (!PyArg_ParseTuple(args, "UU", &module, &name))
        return nullptr;
    return PyShImport_ImportType(module, name);
}

PyObject* import_type_ex(PyObject*, PyObject* arg)
{
    PyObject* names = PySequence_Tuple(arg);
    if (names == nullptr)
        return nullptr;
    Py_ssize_t count = PyTuple_GET_SIZE(names);
    PyObject** list = new PyObject*[count + 1];
    for (Py_ssize_t i = 0; i < count; ++i)
        list[i] = PyTuple_GET_ITEM(names, i);
    list[count] = nullptr;
    PyObject* result = PyShImport_ImportTypeEx(list);
    delete[] list;
    Py_DECREF(names);
    return result;
}

PyObject* import_function(PyObject*, PyObject* args)
{
    PyObject *module, *name;
    if (!PyArg_ParseTuple(args, "UU", &module, &name))
        return nullptr;
    return PyShImport_ImportFunction(module, name);
}

PyObject* import_ref_module(PyObject*, PyObject* args)
{
    PyObject *module, *version;
    int32_t referenced[4];
    if (!PyArg_ParseTuple(args, "UO", &module, &version) || !read_version(version, referenced))
        return nullptr;
    return PyShImport_ImportRefModule(module, referenced);
}

// ---- raisers: raise_error(pending, name, *args); pending is an exception instance made
// pending first, or None.

PyObject* raise_error(PyObject*, PyObject* args)
{
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 2) {
        PyErr_SetString(PyExc_TypeError, "raise_error(pending, name, *args)");
        return nullptr;
    }
    PyObject* pending = PyTuple_GET_ITEM(args, 0);
    const char* name = PyUnicode_AsUTF8(PyTuple_GET_ITEM(args, 1));
    if (name == nullptr)
        return nullptr;
    PyObject* rest = PyTuple_GetSlice(args, 2, count);
    if (rest == nullptr)
        return nullptr;
    PyObject *o1 = nullptr, *o2 = nullptr;
    const char *s1 = nullptr, *s2 = nullptr;
    int code = 0;
    bool parsed = false;
    std::string raiser = name;
    if (raiser == "UnableToImportModule" || raiser == "DependencyImportError")
        parsed = PyArg_ParseTuple(rest, "U", &o1);
    else if (raiser == "UnableToImportFunction" || raiser == "UnableToImportType")
        parsed = PyArg_ParseTuple(rest, "UU", &o1, &o2);
    else if (raiser == "UnableToImportNestedType")
        parsed = PyArg_ParseTuple(rest, "sU", &s1, &o1);
    else if (raiser == "ModulePyInitError")
        parsed = PyArg_ParseTuple(rest, "si", &s1, &code);
    else if (raiser == "ModuleInitializationInternalError" || raiser == "TypeInitializationInternalError")
        parsed = PyArg_ParseTuple(rest, "i|ss", &code, &s1, &s2);
    else if (raiser == "CapsuleImportError")
        parsed = PyArg_ParseTuple(rest, "s", &s1);
    else if (raiser == "EnumTypeInitialization")
        parsed = PyArg_ParseTuple(rest, "ss", &s1, &s2);
    else if (raiser == "ChainFormat" || raiser == "ChainOrFormat")
        parsed = PyArg_ParseTuple(rest, "Os", &o1, &s1);
    else
        PyErr_Format(PyExc_ValueError, "unknown raiser %s", name);
    if (!parsed) {
        Py_DECREF(rest);
        return nullptr;
    }
    if (pending != Py_None)
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    if (raiser == "UnableToImportModule")
        PyShlErr_UnableToImportModule(o1);
    else if (raiser == "DependencyImportError")
        PyShlErr_DependencyImportError(o1);
    else if (raiser == "UnableToImportFunction")
        PyShlErr_UnableToImportFunction(o1, o2);
    else if (raiser == "UnableToImportType")
        PyShlErr_UnableToImportType(o1, o2);
    else if (raiser == "UnableToImportNestedType")
        PyShlErr_UnableToImportNestedType(s1, o1);
    else if (raiser == "ModulePyInitError")
        PyShlErr_ModulePyInitError(s1, code);
    else if (raiser == "ModuleInitializationInternalError") {
        if (s2 != nullptr)
            PyShlErr_ModuleInitializationInternalError(code, s1, s2);
        else if (s1 != nullptr)
            PyShlErr_ModuleInitializationInternalError(code, s1);
        else
            PyShlErr_ModuleInitializationInternalError(code);
    } else if (raiser == "TypeInitializationInternalError") {
        if (s2 != nullptr)
            PyShlErr_TypeInitializationInternalError(code, s1, s2);
        else
            PyShlErr_TypeInitializationInternalError(code, s1 != nullptr ? s1 : "");
    } else if (raiser == "CapsuleImportError")
        PyShlErr_CapsuleImportError(s1);
    else if (raiser == "EnumTypeInitialization")
        PyShlErr_EnumTypeInitialization(s1, s2);
    else if (raiser == "ChainFormat")
        PyShlErr_ChainFormat(o1, "%s", s1);
    else if (raiser == "ChainOrFormat")
        PyShlErr_ChainOrFormat(o1, s1);
    Py_DECREF(rest);
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_AssertionError, "the raiser left no exception");
    return nullptr;
}

// ---- adding types

PyTypeObject make_sample_type(const char* name)
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PyObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_new = PyType_GenericNew;
    return type;
}

PyTypeObject g_sample_type = make_sample_type("velmor_support_probe.Sample");
PyTypeObject g_unready_type = make_sample_type("velmor_support_probe.Unreadiable");

PyObject* add_type(PyObject*, PyObject* args)
{
    PyObject *module, *heap_base = nullptr;
    const char *which, *name;
    if (!PyArg_ParseTuple(args, "Oss|O!", &module, &which, &name, &PyType_Type, &heap_base))
        return nullptr;
    PyTypeObject* type = std::strcmp(which, "sample") == 0 ? &g_sample_type : &g_unready_type;
    if (heap_base != nullptr && type->tp_base == nullptr) {
        // A static type cannot derive from a heap type: readying it fails.
        Py_INCREF(heap_base);
        type->tp_base = reinterpret_cast<PyTypeObject*>(heap_base);
    }
    if (PyShModule_AddType(module, type, name) < 0)
        return nullptr;
    Py_RETURN_NONE;
}

// ---- marks and capability tests

PyObject* set_mark(PyObject*, PyObject* args)
{
    const char* which;
    PyObject* type;
    if (!PyArg_ParseTuple(args, "sO!", &which, &PyType_Type, &type))
        return nullptr;
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
    if (std::strcmp(which, "handle") == 0)
        return PyLong_FromLong(fn_set_fnlt_handle_markattr(t));
    bool set
        = std::strcmp(which, "reference") == 0 ? fn_set_obj_type_host_markattr(t) : fn_set_stc_type_host_markattr(t);
    return PyBool_FromLong(set);
}

PyObject* is_refobj_marked(PyObject*, PyObject* obj)
{
    return PyBool_FromLong(fn_is_refobj_has_host_markattr(obj));
}

// None when unmarked, else the stored is-value-type flag.
PyObject* instance_mark(PyObject*, PyObject* obj)
{
    int is_value_type = -7;
    if (!fn_is_instance_has_host_markattr(obj, &is_value_type))
        Py_RETURN_NONE;
    return PyLong_FromLong(is_value_type);
}

PyObject* has_length(PyObject*, PyObject* obj)
{
    return PyBool_FromLong(PyShlObject_HasLength(obj));
}
PyObject* has_iter(PyObject*, PyObject* obj)
{
    return PyBool_FromLong(PyShlObject_HasIter(obj));
}

// ---- version objects

PyObject* make_version(PyObject*, PyObject* args)
{
    int32_t v[4];
    const char* view;
    if (!PyArg_ParseTuple(args, "iiiis", &v[0], &v[1], &v[2], &v[3], &view))
        return nullptr;
    return PyShVersionAttr_Create(v[0], v[1], v[2], v[3], view);
}

PyObject* compare_version(PyObject*, PyObject* args)
{
    PyObject *version, *obj, *module_name = nullptr;
    int32_t v[4];
    if (!PyArg_ParseTuple(args, "OO|U", &version, &obj, &module_name) || !read_version(version, v))
        return nullptr;
    const int is_version = PyShVersionAttr_IsVersionLayout(obj, module_name);
    if (is_version <= 0) {
        if (is_version == 0)
            PyErr_SetString(PyExc_TypeError, "not a version object");
        return nullptr;
    }
    return PyLong_FromLong(PyShVersionAttr_Compare(v, obj));
}

PyObject* is_version_layout(PyObject*, PyObject* args)
{
    PyObject *obj, *module_name = nullptr;
    if (!PyArg_ParseTuple(args, "O|O", &obj, &module_name))
        return nullptr;
    const int is_version = PyShVersionAttr_IsVersionLayout(obj, module_name);
    return is_version < 0 ? nullptr : PyBool_FromLong(is_version);
}

// ---- descriptors

long g_field_reads = 0;

PyObject* counting_getter(PyObject* self, void* closure)
{
    // Each read computes anew; the closure tells which record it is.
    ++g_field_reads;
    return Py_BuildValue("(Osl)", self == nullptr ? Py_None : self, static_cast<const char*>(closure), g_field_reads);
}

PyObject* failing_getter(PyObject*, void*)
{
    PyErr_SetString(PyExc_RuntimeError, "getter failed");
    return nullptr;
}

PyGetSetDef g_fields[] = {
    {const_cast<char*>("Counted"), counting_getter, nullptr, const_cast<char*>("A counted field."),
     const_cast<char*>("counted")},
    {const_cast<char*>("Undocumented"), counting_getter, nullptr, const_cast<char*>(""),
     const_cast<char*>("undocumented")},
    {const_cast<char*>("Failing"), failing_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("Unreadable"), nullptr, nullptr, nullptr, nullptr},
};

PyObject* make_static_field(PyObject*, PyObject* args)
{
    PyObject* owner;
    int index;
    if (!PyArg_ParseTuple(args, "O!i", &PyType_Type, &owner, &index))
        return nullptr;
    if (index < 0 || index >= 4) {
        PyErr_SetString(PyExc_IndexError, "no such field record");
        return nullptr;
    }
    return PyShDescr_NewStaticField(reinterpret_cast<PyTypeObject*>(owner), &g_fields[index]);
}

PyObject* mixed_static(PyObject* self, PyObject* args)
{
    return Py_BuildValue("(sOO)", "static", self == nullptr ? Py_None : self, args);
}

PyObject* mixed_instance(PyObject* self, PyObject* args)
{
    return Py_BuildValue("(sOO)", "instance", self == nullptr ? Py_None : self, args);
}

PyMethodDef g_mixed_static_def = {"describe", mixed_static, METH_VARARGS, "static form"};
PyMethodDef g_mixed_instance_def = {"describe", mixed_instance, METH_VARARGS, "Describes the call."};

PyObject* make_mixed_method(PyObject*, PyObject* owner)
{
    if (!PyType_Check(owner)) {
        PyErr_SetString(PyExc_TypeError, "owner must be a type");
        return nullptr;
    }
    return PyShDescr_NewMixedMethod(reinterpret_cast<PyTypeObject*>(owner), &g_mixed_static_def, &g_mixed_instance_def);
}

// Calls tp_descr_get as the interpreter does, with null for None.
PyObject* descr_get(PyObject*, PyObject* args)
{
    PyObject *descr, *obj, *type;
    if (!PyArg_ParseTuple(args, "OOO", &descr, &obj, &type))
        return nullptr;
    descrgetfunc get = Py_TYPE(descr)->tp_descr_get;
    if (get == nullptr) {
        PyErr_SetString(PyExc_TypeError, "not a descriptor");
        return nullptr;
    }
    return get(descr, obj == Py_None ? nullptr : obj, type == Py_None ? nullptr : type);
}

// ---- hook folders

const char* g_core_names[] = {"tivorn", "quenda"};
const char* g_module_names[] = {"polyra", "brenlow", "quenda", "tivorn"};

PyObject* get_pyinstaller_hook_dirs(PyObject*, PyObject*)
{
    return fn_get_pyinstaller_hook_dirs(&g_probe_module_def, g_core_names, 2, "__pyinstaller");
}

PyObject* get_polyra_hook_dirs(PyObject*, PyObject*)
{
    return fn_get_pyinstaller_hook_dirs(&g_probe_module_def, g_module_names, 4, "__pyinstaller");
}

// ---- the sibling modules, read through the layouts the runtime relies on

struct HandleLayout {
    PyObject_HEAD void* handle;
};

struct CastOpResultLayout {
    PyObject_HEAD int32_t status;
    PyObject* result_value;
};

void** capsule_table()
{
    return static_cast<void**>(PyCapsule_Import("velmor.quenda._C_APIF", 0));
}

// Creates an instance through tp_new with null arguments and stores the handle, as the
// object marshalling does with the brenlow classes.
PyObject* new_with_handle(PyObject*, PyObject* args)
{
    PyObject* type;
    unsigned long long handle;
    if (!PyArg_ParseTuple(args, "O!K", &PyType_Type, &type, &handle))
        return nullptr;
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
    PyObject* obj = t->tp_new(t, nullptr, nullptr);
    if (obj == nullptr)
        return nullptr;
    reinterpret_cast<HandleLayout*>(obj)->handle = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    return obj;
}

PyObject* first_field_handle(PyObject*, PyObject* obj)
{
    return PyLong_FromVoidPtr(reinterpret_cast<HandleLayout*>(obj)->handle);
}

PyObject* cast_result_new(PyObject*, PyObject* args)
{
    int status;
    PyObject* value;
    if (!PyArg_ParseTuple(args, "iO", &status, &value))
        return nullptr;
    void** table = capsule_table();
    if (table == nullptr)
        return nullptr;
    auto fn = reinterpret_cast<PyObject* (*)(int32_t, PyObject*)>(table[0]);
    return fn(status, value == Py_None ? nullptr : value);
}

PyObject* is_cast_result(PyObject*, PyObject* obj)
{
    void** table = capsule_table();
    if (table == nullptr)
        return nullptr;
    return PyBool_FromLong(reinterpret_cast<int (*)(PyObject*)>(table[1])(obj));
}

// (status, result_value) read straight from the layout.
PyObject* cast_result_fields(PyObject*, PyObject* obj)
{
    CastOpResultLayout* result = reinterpret_cast<CastOpResultLayout*>(obj);
    return Py_BuildValue("(iO)", static_cast<int>(result->status),
                         result->result_value != nullptr ? result->result_value : Py_None);
}

PyObject* safe_handle_new(PyObject*, PyObject* args)
{
    unsigned long long handle;
    PyObject* type;
    if (!PyArg_ParseTuple(args, "KO", &handle, &type))
        return nullptr;
    void** table = capsule_table();
    if (table == nullptr)
        return nullptr;
    auto fn = reinterpret_cast<PyObject* (*)(void*, PyTypeObject*)>(table[2]);
    return fn(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)),
              type == Py_None ? nullptr : reinterpret_cast<PyTypeObject*>(type));
}

PyObject* is_safe_handle(PyObject*, PyObject* obj)
{
    void** table = capsule_table();
    if (table == nullptr)
        return nullptr;
    return PyBool_FromLong(reinterpret_cast<int (*)(PyObject*)>(table[3])(obj));
}

PyMethodDef g_methods[] = {
    {"new_with_handle", new_with_handle, METH_VARARGS, nullptr},
    {"first_field_handle", first_field_handle, METH_O, nullptr},
    {"cast_result_new", cast_result_new, METH_VARARGS, nullptr},
    {"is_cast_result", is_cast_result, METH_O, nullptr},
    {"cast_result_fields", cast_result_fields, METH_O, nullptr},
    {"safe_handle_new", safe_handle_new, METH_VARARGS, nullptr},
    {"is_safe_handle", is_safe_handle, METH_O, nullptr},
    {"interned_names", interned_names, METH_NOARGS, nullptr},
    {"interned_global", interned_global, METH_O, nullptr},
    {"import_type", import_type, METH_VARARGS, nullptr},
    {"import_type_ex", import_type_ex, METH_O, nullptr},
    {"import_function", import_function, METH_VARARGS, nullptr},
    {"import_ref_module", import_ref_module, METH_VARARGS, nullptr},
    {"raise_error", raise_error, METH_VARARGS, nullptr},
    {"add_type", add_type, METH_VARARGS, nullptr},
    {"set_mark", set_mark, METH_VARARGS, nullptr},
    {"is_refobj_marked", is_refobj_marked, METH_O, nullptr},
    {"instance_mark", instance_mark, METH_O, nullptr},
    {"has_length", has_length, METH_O, nullptr},
    {"has_iter", has_iter, METH_O, nullptr},
    {"make_version", make_version, METH_VARARGS, nullptr},
    {"compare_version", compare_version, METH_VARARGS, nullptr},
    {"is_version_layout", is_version_layout, METH_VARARGS, nullptr},
    {"make_static_field", make_static_field, METH_VARARGS, nullptr},
    {"make_mixed_method", make_mixed_method, METH_O, nullptr},
    {"descr_get", descr_get, METH_VARARGS, nullptr},
    {"get_pyinstaller_hook_dirs", get_pyinstaller_hook_dirs, METH_NOARGS, PyShPyInstaller_HookDirsDoc},
    {"get_polyra_hook_dirs", get_polyra_hook_dirs, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

int add_version(PyObject* module, const char* name, int32_t major, int32_t minor, const char* view)
{
    PyObject* version = PyShVersionAttr_Create(major, minor, 0, 0, view);
    if (version == nullptr)
        return -1;
    if (PyModule_AddObject(module, name, version) < 0) {
        Py_DECREF(version);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_velmor_support_probe()
{
    if (fn_intern_static_ucso() < 0)
        return nullptr;
    g_probe_module_def = {PyModuleDef_HEAD_INIT, "velmor_support_probe", nullptr, -1, g_methods};
    PyShVersionType_SetModuleName("velmor_support_probe");
    PyShDescrTypes_SetModuleName("velmor_support_probe");
    PyObject* module = PyModule_Create(&g_probe_module_def);
    if (module == nullptr)
        return nullptr;
    if (PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_FieldDescr, "_FieldDescrType") < 0
        || PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_MixMethodDescr, "_MixMethodDescrType") < 0
        || PyShModule_AddType(module, &wrpPye_tyds_FFFFFFFF_ModuleVersion, "_ModuleVersionType") < 0
        || add_version(module, "VERSION", 25, 7, "25.7.0.0") < 0
        || add_version(module, "_BACKWARD_COMPATIBILITY_THRESHOLD", 22, 6, "22.6.0.0") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
