// Stand-in for velmor.quenda: the version objects and the capsule "velmor.quenda._C_APIF", a
// table of four functions:
//   0  PyObject* (int32_t status, PyObject* value)    new cast-operation result (value borrowed, may be null)
//   1  int (PyObject* obj)                            non-zero for a cast-operation result
//   2  PyObject* (void* handle, PyTypeObject* type)   new safe target handle, owning the handle
//                                                     from then on (on failure the caller keeps it)
//   3  int (PyObject* obj)                            non-zero for a safe target handle
#include <cstdint>

#include "handle_release.h"
#include "sibling_controls.h"
#include "sibling_python.h"
#include "sibling_version.h"

namespace {

// Layout read by the modules: header, 32-bit status, result object.
struct CastOpResultObject {
    PyObject_HEAD int32_t status;
    PyObject* result_value;  // never null: None stands for "no object"
};

// Layout read by the modules: header, managed handle (may be null), then the type.
struct SafeTargetHandleObject {
    PyObject_HEAD void* handle;
    PyObject* type;
};

// ---- cast-operation result

void cast_result_dealloc(PyObject* self)
{
    PyObject_GC_UnTrack(self);
    Py_CLEAR(reinterpret_cast<CastOpResultObject*>(self)->result_value);
    Py_TYPE(self)->tp_free(self);
}

int cast_result_traverse(PyObject* self, visitproc visit, void* arg)
{
    Py_VISIT(reinterpret_cast<CastOpResultObject*>(self)->result_value);
    return 0;
}

int cast_result_clear(PyObject* self)
{
    CastOpResultObject* result = reinterpret_cast<CastOpResultObject*>(self);
    Py_INCREF(Py_None);
    Py_SETREF(result->result_value, Py_None);
    return 0;
}

PyObject* cast_result_status(PyObject* self, void*)
{
    return PyLong_FromLong(reinterpret_cast<CastOpResultObject*>(self)->status);
}

PyObject* cast_result_value(PyObject* self, void*)
{
    PyObject* value = reinterpret_cast<CastOpResultObject*>(self)->result_value;
    Py_INCREF(value);
    return value;
}

PyObject* cast_result_repr(PyObject* self)
{
    CastOpResultObject* result = reinterpret_cast<CastOpResultObject*>(self);
    return PyUnicode_FromFormat("<%s status=%d value=%R>", Py_TYPE(self)->tp_name, static_cast<int>(result->status),
                                result->result_value);
}

PyGetSetDef cast_result_getset[] = {
    {const_cast<char*>("status"), cast_result_status, nullptr, nullptr, nullptr},
    {const_cast<char*>("value"), cast_result_value, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_cast_result_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.quenda._CastOpResult";
    type.tp_basicsize = sizeof(CastOpResultObject);
    type.tp_dealloc = cast_result_dealloc;
    type.tp_repr = cast_result_repr;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = cast_result_traverse;
    type.tp_clear = cast_result_clear;
    type.tp_getset = cast_result_getset;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_free = PyObject_GC_Del;
    return type;
}

PyTypeObject g_cast_result_type = make_cast_result_type();

PyObject* cast_result_new(int32_t status, PyObject* value)
{
    PyObject* self = g_cast_result_type.tp_alloc(&g_cast_result_type, 0);
    if (self == nullptr)
        return nullptr;
    CastOpResultObject* result = reinterpret_cast<CastOpResultObject*>(self);
    result->status = status;
    result->result_value = value != nullptr ? value : Py_None;
    Py_INCREF(result->result_value);
    return self;
}

int cast_result_check(PyObject* obj)
{
    return obj != nullptr && Py_TYPE(obj) == &g_cast_result_type;
}

// ---- safe target handle

void safe_handle_dealloc(PyObject* self)
{
    PyObject_GC_UnTrack(self);
    SafeTargetHandleObject* object = reinterpret_cast<SafeTargetHandleObject*>(self);
    sibling::release_handle(object->handle);
    object->handle = nullptr;
    Py_CLEAR(object->type);
    Py_TYPE(self)->tp_free(self);
}

int safe_handle_traverse(PyObject* self, visitproc visit, void* arg)
{
    Py_VISIT(reinterpret_cast<SafeTargetHandleObject*>(self)->type);
    return 0;
}

int safe_handle_clear(PyObject* self)
{
    Py_CLEAR(reinterpret_cast<SafeTargetHandleObject*>(self)->type);
    return 0;
}

PyObject* safe_handle_handle(PyObject* self, void*)
{
    return PyLong_FromVoidPtr(reinterpret_cast<SafeTargetHandleObject*>(self)->handle);
}

PyObject* safe_handle_type(PyObject* self, void*)
{
    PyObject* type = reinterpret_cast<SafeTargetHandleObject*>(self)->type;
    if (type == nullptr)
        Py_RETURN_NONE;
    Py_INCREF(type);
    return type;
}

PyGetSetDef safe_handle_getset[] = {
    {const_cast<char*>("_handle"), safe_handle_handle, nullptr, nullptr, nullptr},
    {const_cast<char*>("_type"), safe_handle_type, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_safe_handle_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.quenda._SafeTargetHandle";
    type.tp_basicsize = sizeof(SafeTargetHandleObject);
    type.tp_dealloc = safe_handle_dealloc;
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_traverse = safe_handle_traverse;
    type.tp_clear = safe_handle_clear;
    type.tp_getset = safe_handle_getset;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_free = PyObject_GC_Del;
    return type;
}

PyTypeObject g_safe_handle_type = make_safe_handle_type();

PyObject* safe_handle_new(void* handle, PyTypeObject* type)
{
    PyObject* self = g_safe_handle_type.tp_alloc(&g_safe_handle_type, 0);
    if (self == nullptr)
        return nullptr;  // the caller still owns the handle
    SafeTargetHandleObject* object = reinterpret_cast<SafeTargetHandleObject*>(self);
    object->handle = handle;
    object->type = reinterpret_cast<PyObject*>(type);
    Py_XINCREF(object->type);
    return self;
}

int safe_handle_check(PyObject* obj)
{
    return obj != nullptr && Py_TYPE(obj) == &g_safe_handle_type;
}

void* g_capsule_table[4] = {
    reinterpret_cast<void*>(cast_result_new),
    reinterpret_cast<void*>(cast_result_check),
    reinterpret_cast<void*>(safe_handle_new),
    reinterpret_cast<void*>(safe_handle_check),
};

PyMethodDef quenda_methods[] = {
    {"_standin_released", sibling::released_list, METH_NOARGS,
     "The latest handles released by this module, oldest first."},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef quenda_module = {
    PyModuleDef_HEAD_INIT, "velmor.quenda", "Stand-in of the velmor.quenda sibling module.", -1, quenda_methods,
};

}  // namespace

namespace {

PyObject* init_module();

}  // namespace

PyMODINIT_FUNC PyInit_quenda()
{
    return sibling::run_init(init_module);
}

namespace {

PyObject* init_module()
{
    sibling::Controls controls("QUENDA");
    if (controls.flag("FAIL_IMPORT")) {
        PyErr_SetString(PyExc_ImportError, "velmor.quenda: import refused by VELMOR_STANDIN_QUENDA_FAIL_IMPORT");
        return nullptr;
    }
    if (PyType_Ready(&g_cast_result_type) < 0 || PyType_Ready(&g_safe_handle_type) < 0)
        return nullptr;
    PyObject* module = PyModule_Create(&quenda_module);
    if (module == nullptr)
        return nullptr;
    const sibling::Version version {{25, 7, 0, 0}, "25.7.0.0"};
    const sibling::Version threshold {{22, 6, 0, 0}, "22.6.0.0"};
    if (sibling::add_version_attributes(module, "velmor.quenda", controls, version, threshold) < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    if (!controls.flag("NO_CAPSULE") && !controls.omits("_C_APIF")) {
        PyObject* capsule = PyCapsule_New(g_capsule_table, "velmor.quenda._C_APIF", nullptr);
        if (capsule == nullptr || PyModule_AddObject(module, "_C_APIF", capsule) < 0) {
            Py_XDECREF(capsule);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

}  // namespace
