// Test-only module velmor_cast_probe: wrapper types of the PySealTpObject layout for the classes
// of the stand-in's fixture hierarchy, each with the cast built-ins a generated wrapper type
// carries, built on the fixture cast entries. One table drives every type.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base_slots.h"
#include "clr_host.h"
#include "entry_binder.h"
#include "host_access.h"
#include "interned_ids.h"
#include "module_support.h"
#include "object_host.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "wrapper_layout.h"

// This module starts a host of its own (its runtime copy needs one), with no callback lists.

namespace {

constexpr const char kAssembly[] = "Haldex.Velmor.Tivorn";

typedef PyObject* (*CastResultNewFn)(int32_t status, PyObject* value);
CastResultNewFn g_cast_result_new = nullptr;

// The managed class behind each wrapper type; `base` is the index of the Python base type.
struct WrapperSpec {
    const char* managed_name;
    const char* python_name;
    bool value_type;
    int base;
};

const WrapperSpec kSpecs[] = {
    {"System.Object", "velmor_cast_probe.Object", false, -1}, {"Demo.Shape", "velmor_cast_probe.Shape", false, 0},
    {"Demo.Circle", "velmor_cast_probe.Circle", false, 1},    {"Demo.Label", "velmor_cast_probe.Label", false, 0},
    {"Demo.Extent", "velmor_cast_probe.Extent", true, -1},
};
constexpr int kSpecCount = sizeof(kSpecs) / sizeof(kSpecs[0]);

// The fixture cast entries of one managed class, in binding order.
struct CastEntries {
    int32_t (*is_assignable)(void* handle);
    int32_t (*type_of)(void** out);
    int32_t (*cast_to)(const VariantArg* value, void** out);
    int32_t (*cast_as)(void* handle, void** out);
    int32_t (*reinterpret_obj)(void* handle, void** out);
};
const char* const kCastEntryNames[]
    = {"btp_IsAssignable", "btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_ReInterpretObj"};
static_assert(sizeof(CastEntries) == sizeof(kCastEntryNames), "one slot per entry");

CastEntries g_entries[kSpecCount];
PyTypeObject g_types[kSpecCount];
void* (*g_new_object)(const char* type_name, int32_t value) = nullptr;

PyObject* new_cast_result(int32_t status, PyObject* value)
{
    return g_cast_result_new(status, value);
}

// The result of a cast entry: status 0 not castable, -1 with an error failed, else the cast
// code with a new wrapper of the target type (None for a null handle).
template <int I>
PyObject* finish_cast(int32_t status, void* out)
{
    if (status == 0 || (status == -1 && PyErr_Occurred())) {
        if (out != nullptr)
            kSpecs[I].value_type ? fn_release_clr_struct(out) : fn_release_clr_handle(out);
        return status == 0 ? new_cast_result(0, nullptr) : nullptr;
    }
    PyOwned value(fn_conv_clr_sealtp_to_py_sealtp(out, &g_types[I]));
    if (!value)
        return PyErr_Occurred() ? nullptr : new_cast_result(status, nullptr);
    return new_cast_result(status, value.get());
}

template <int I>
struct Builtins {
    static PyObject* type_of(PyObject*, PyObject*)
    {
        void* out = nullptr;
        int32_t done = g_entries[I].type_of(&out);
        if (done == 0 && PyErr_Occurred()) {
            fn_release_clr_handle(out);
            return nullptr;
        }
        return wrpPye_tran_clr_to_py_FFFFFFF_Type(out);
    }

    static PyObject* cast_to(PyObject*, PyObject* obj)
    {
        PyShHandleKeep keep;
        VariantArg value {kVariantRefHandle, nullptr};
        int read = obj == Py_None ? 1 : fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &value);
        if (read < 0)
            return nullptr;
        if (read == 0)
            return new_cast_result(0, nullptr);
        void* out = nullptr;
        int32_t status = g_entries[I].cast_to(&value, &out);
        return finish_cast<I>(status, out);
    }

    // Reference classes read a reference handle; the value type takes its own boxed handle.
    static PyObject* cast_as(PyObject*, PyObject* obj)
    {
        PyShHandleKeep keep;
        void* handle = nullptr;
        int found;
        if (kSpecs[I].value_type) {
            VariantArg value {kVariantRefHandle, nullptr};
            found = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &value);
            handle = value.value;
        } else {
            found = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle);
        }
        if (found < 0)
            return nullptr;
        if (found == 0)
            return new_cast_result(0, nullptr);
        void* out = nullptr;
        int32_t status = g_entries[I].cast_as(handle, &out);
        return finish_cast<I>(status, out);
    }

    static PyObject* cast_from(PyObject*, PyObject*) { return new_cast_result(0, nullptr); }

    static PyObject* is_assignable(PyObject*, PyObject* obj)
    {
        PyShHandleKeep keep;
        VariantArg value {kVariantRefHandle, nullptr};
        int read = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &value);
        if (read < 0)
            return nullptr;
        if (read == 0)
            Py_RETURN_FALSE;
        int32_t assignable = g_entries[I].is_assignable(value.value);
        if (PyErr_Occurred())
            return nullptr;
        return PyBool_FromLong(assignable != 0);
    }

    static PyObject* reinterpret_obj(PyObject*, PyObject* obj)
    {
        void* handle = nullptr;
        if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(obj, &handle)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                         Py_TYPE(obj)->tp_name);
            return nullptr;
        }
        void* out = nullptr;
        int32_t done = g_entries[I].reinterpret_obj(handle, &out);
        if (done == 0 && PyErr_Occurred()) {
            fn_release_clr_handle(out);
            return nullptr;
        }
        return fn_conv_clr_sealtp_to_py_sealtp(out, &g_types[I]);
    }

    static PyMethodDef methods[9];
};

template <int I>
PyMethodDef Builtins<I>::methods[9] = {
    {"_type_of", type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", cast_from, METH_O, nullptr},
    {"_cast_as", cast_as, METH_O | METH_STATIC, nullptr},
    {"_reinterpret_obj", reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_is_assignable", is_assignable, METH_O | METH_STATIC, nullptr},
    {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr},
    {"get_type", kSpecs[I].value_type ? wrapClrStruct_get_type : wrapClrObject_get_type, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

template <int I>
PyObject* seal_new(PyTypeObject* type, PyObject*, PyObject*)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr) {
        reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
        reinterpret_cast<PySealTpObject*>(self)->kind = kSpecs[I].value_type ? 1 : 0;
    }
    return self;
}

template <int I>
void fill_type()
{
    const WrapperSpec& spec = kSpecs[I];
    PyTypeObject& type = g_types[I];
    type = PyTypeObject {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = spec.python_name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_dealloc = spec.value_type ? wrapClrStruct_tp_dealloc : wrapClrObject_tp_dealloc;
    type.tp_richcompare = spec.value_type ? wrapClrStruct_tp_richcompare : wrapClrObject_tp_richcompare;
    type.tp_hash = spec.value_type ? wrapClrStruct_tp_hash : wrapClrObject_tp_hash;
    type.tp_repr = spec.value_type ? wrapClrStruct_tp_str : wrapClrObject_tp_str;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = seal_new<I>;
    type.tp_methods = Builtins<I>::methods;
    type.tp_base = spec.base >= 0 ? &g_types[spec.base] : nullptr;
}

template <int I>
void fill_types()
{
    fill_type<I>();
    fill_types<I + 1>();
}

template <>
void fill_types<kSpecCount>()
{ }

int spec_index(PyObject* type)
{
    for (int i = 0; i < kSpecCount; ++i)
        if (type == reinterpret_cast<PyObject*>(&g_types[i]))
            return i;
    PyErr_SetString(PyExc_TypeError, "not a wrapper type of this module");
    return -1;
}

// make(wrapper_type, managed_type_name, value=0): a new fixture object in a wrapper.
PyObject* probe_make(PyObject*, PyObject* args)
{
    PyObject* type = nullptr;
    const char* managed_name = nullptr;
    int value = 0;
    if (!PyArg_ParseTuple(args, "Os|i", &type, &managed_name, &value))
        return nullptr;
    if (spec_index(type) < 0)
        return nullptr;
    void* handle = g_new_object(managed_name, value);
    if (handle == nullptr) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_RuntimeError, "NewObject gave no object");
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, reinterpret_cast<PyTypeObject*>(type));
}

// handle_of(wrapper): the ticket a wrapper holds (None when unbound), to tell tickets apart.
PyObject* probe_handle_of(PyObject*, PyObject* obj)
{
    if (!fn_has_wrapper_layout(Py_TYPE(obj))) {
        PyErr_SetString(PyExc_TypeError, "not a wrapper");
        return nullptr;
    }
    void* handle = fn_inline_handle(obj);
    if (handle == nullptr)
        Py_RETURN_NONE;
    return PyLong_FromVoidPtr(handle);
}

// type_text(value): the managed text of the System.Type that a Type parameter would receive
// for `value` (a brenlow Type, a wrapper class, or a wrapper of a managed System.Type).
PyObject* probe_type_text(PyObject*, PyObject* obj)
{
    PyEphObjArg arg {nullptr, nullptr};
    int converted = wrpPye_conv_py_to_clr_FFFFFFF_Type(obj, &arg);
    PyOwned temp(arg.temp);
    if (!converted)
        return nullptr;
    if (arg.handle == nullptr)
        Py_RETURN_NONE;
    PyObject* text = nullptr;
    int status = ObjectHost::get_instance()->to_string_of_obj(arg.handle, &text);
    if (status == 1 && text != nullptr)
        return text;
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_RuntimeError, "the type object gave no text");
    return nullptr;
}

PyMethodDef probe_methods[] = {
    {"make", probe_make, METH_VARARGS, nullptr},
    {"type_text", probe_type_text, METH_O, nullptr},
    {"handle_of", probe_handle_of, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, "velmor_cast_probe", nullptr, -1, probe_methods};

bool import_capsule()
{
    PyOwned quenda(PyImport_ImportModule("velmor.quenda"));
    if (!quenda)
        return false;
    void** table = static_cast<void**>(PyCapsule_Import("velmor.quenda._C_APIF", 0));
    if (table == nullptr)
        return false;
    g_cast_result_new = reinterpret_cast<CastResultNewFn>(table[0]);
    PyShSafeTargetHandle_New = reinterpret_cast<PyShSafeTargetHandle_NewFn>(table[2]);
    PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(table[3]);
    return true;
}

bool bind_fixtures()
{
    std::string error;
    EntryBinder factory {kAssembly, "Velmor.Standin.Fixtures.Objects"};
    bool bound = factory.bind_one("NewObject", reinterpret_cast<void**>(&g_new_object), error);
    // The host names are kept for the life of the process.
    static std::string hosts[kSpecCount];
    for (int i = 0; bound && i < kSpecCount; ++i) {
        hosts[i] = std::string("Velmor.Standin.Fixtures.Casts.") + kSpecs[i].managed_name;
        EntryBinder casts {kAssembly, hosts[i].c_str()};
        bound = casts.bind(kCastEntryNames, 5, reinterpret_cast<void**>(&g_entries[i]), error);
    }
    if (!bound)
        PyErr_SetString(PyExc_ImportError, error.c_str());
    return bound;
}

int add_type(PyObject* module, int i)
{
    PyTypeObject* type = &g_types[i];
    if (PyType_Ready(type) < 0 || fn_set_fnlt_handle_markattr(type) < 0)
        return -1;
    if (!(kSpecs[i].value_type ? fn_set_stc_type_host_markattr(type) : fn_set_obj_type_host_markattr(type)))
        return -1;
    if (PyShWrapperLayout_Register(type) < 0)
        return -1;
    const char* short_name = std::strrchr(kSpecs[i].python_name, '.') + 1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, short_name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_velmor_cast_probe()
{
    // The core module starts first, so its host and callbacks are in place as for a user.
    PyOwned tivorn(PyImport_ImportModule("velmor.tivorn"));
    if (!tivorn || fn_intern_static_ucso() < 0 || !import_capsule())
        return nullptr;
    if (initialize_clr_host(std::string(), kAssembly, false, "velmor", "tivorn", PyShCallbackLists_None()) != 0
        || !bind_fixtures())
        return nullptr;
    fill_types<0>();
    PyOwned module(PyModule_Create(&probe_module));
    if (!module)
        return nullptr;
    for (int i = 0; i < kSpecCount; ++i)
        if (add_type(module.get(), i) < 0)
            return nullptr;
    return module.release();
}
