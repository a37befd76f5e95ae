// Test-only module velmor_object_probe: small wrapper types of the runtime's layouts, a type that
// carries the marker attributes without the layout, an interface type, and the object
// marshalling functions exposed to pytest.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base_slots.h"
#include "clr_host.h"
#include "host_environment.h"
#include "host_state.h"
#include "interned_ids.h"
#include "module_support.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "rightmost_super.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "type_functions.h"
#include "wrapper_layout.h"

// The core module's registrations: no static, generic or reverse-call functions.

namespace {

// ---- handles as Python ints

void* handle_arg(PyObject* value, bool* ok)
{
    *ok = true;
    if (value == Py_None)
        return nullptr;
    void* handle = PyLong_AsVoidPtr(value);
    if (handle == nullptr && PyErr_Occurred())
        *ok = false;
    return handle;
}

PyObject* handle_value(void* handle)
{
    if (handle == nullptr)
        Py_RETURN_NONE;
    return PyLong_FromVoidPtr(handle);
}

// A reader's verdict: its result alone must tell; no exception may be left behind.
// A reader's -1 passes its error on; 0 and 1 must leave none set.
PyObject* reader_result(int found, PyObject* success)
{
    if (found < 0) {
        Py_XDECREF(success);
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_AssertionError, "a handle reader failed without an exception");
        return nullptr;
    }
    if (PyErr_Occurred()) {
        Py_XDECREF(success);
        PyErr_SetString(PyExc_AssertionError, "a handle reader left an exception set");
        return nullptr;
    }
    if (!found) {
        Py_XDECREF(success);
        Py_RETURN_NONE;
    }
    return success;
}

// ---- wrapper types of the PySealTpObject layout

template <int32_t Kind>
PyObject* seal_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    PyObject* self = type->tp_alloc(type, 0);
    if (self != nullptr) {
        reinterpret_cast<PySealTpObject*>(self)->handle = nullptr;
        reinterpret_cast<PySealTpObject*>(self)->kind = Kind;
    }
    return self;
}

PyObject* failing_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    PyErr_SetString(PyExc_MemoryError, "allocation refused by the probe");
    return nullptr;
}

PyObject* probe_handle_getter(PyObject* self, void*)
{
    return handle_value(reinterpret_cast<PySealTpObject*>(self)->handle);
}

PyObject* probe_kind_getter(PyObject* self, void*)
{
    return PyLong_FromLong(reinterpret_cast<PySealTpObject*>(self)->kind);
}

PyGetSetDef seal_getset[] = {
    {const_cast<char*>("_probe_handle"), probe_handle_getter, nullptr, nullptr, nullptr},
    {const_cast<char*>("_probe_kind"), probe_kind_getter, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef object_methods[] = {
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef struct_methods[] = {
    {"get_type", wrapClrStruct_get_type, METH_NOARGS, nullptr},
    {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_seal_type(const char* name, bool value_type, newfunc tp_new)
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = name;
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE;
    type.tp_dealloc = value_type ? wrapClrStruct_tp_dealloc : wrapClrObject_tp_dealloc;
    type.tp_richcompare = value_type ? wrapClrStruct_tp_richcompare : wrapClrObject_tp_richcompare;
    type.tp_hash = value_type ? wrapClrStruct_tp_hash : wrapClrObject_tp_hash;
    type.tp_repr = value_type ? wrapClrStruct_tp_str : wrapClrObject_tp_str;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_methods = value_type ? struct_methods : object_methods;
    type.tp_getset = seal_getset;
    type.tp_new = tp_new;
    return type;
}

PyTypeObject g_ref_type = make_seal_type("velmor_object_probe.RefWrapper", false, seal_new<0>);
PyTypeObject g_struct_type = make_seal_type("velmor_object_probe.StructWrapper", true, seal_new<1>);
PyTypeObject g_failing_type = make_seal_type("velmor_object_probe.FailingWrapper", false, failing_new);
// Same size, same marks, a non-null word where the handle would be - but never registered.
PyTypeObject g_impostor_type = make_seal_type("velmor_object_probe.MarkedImpostor", false, seal_new<0>);

const uintptr_t kImpostorWord = 0xD0D0CAFE;

PyObject* impostor_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    PyObject* self = seal_new<0>(type, args, kwds);
    if (self != nullptr)
        reinterpret_cast<PySealTpObject*>(self)->handle = reinterpret_cast<void*>(kImpostorWord);
    return self;
}

void impostor_dealloc(PyObject* self)
{
    Py_TYPE(self)->tp_free(self);
}

// ---- an interface type (heap type with the PyDerivlTpObject layout)

PyTypeObject* g_interface_type = nullptr;

bool exact_interface(PyObject* self)
{
    return Py_TYPE(self) == g_interface_type;
}

PyObject* interface_repr(PyObject* self)
{
    return exact_interface(self) ? wrapPyDerivlTp_tp_str(self) : PyShRightmostSuper_Repr(g_interface_type, self);
}

Py_hash_t interface_hash(PyObject* self)
{
    return exact_interface(self) ? wrapPyDerivlTp_tp_hash(self) : PyShRightmostSuper_Hash(g_interface_type, self);
}

PyObject* interface_richcompare(PyObject* self, PyObject* other, int op)
{
    return exact_interface(self) ? wrapPyDerivlTp_tp_richcompare(self, other, op)
                                 : PyShRightmostSuper_RichCompare(g_interface_type, self, other, op);
}

int interface_init(PyObject* self, PyObject* args, PyObject* kwds)
{
    if (exact_interface(self)) {
        PyErr_SetString(PyExc_TypeError, "the probe interface must be subclassed");
        return -1;
    }
    return PyShRightmostSuper_Init(g_interface_type, self, args, kwds);
}

#if PY_VERSION_HEX < 0x03080000
void interface_dealloc(PyObject* self)
{
    wrapPyDerivlTp_tp_dealloc(self, g_interface_type);
}
#endif

PyObject* interface_new(PyTypeObject* type, PyObject* args, PyObject* kwds)
{
    return type->tp_alloc(type, 0);
}

PyType_Slot interface_slots[] = {
#if PY_VERSION_HEX < 0x03080000
    {Py_tp_dealloc, reinterpret_cast<void*>(interface_dealloc)},
#else
    {Py_tp_dealloc, reinterpret_cast<void*>(static_cast<void (*)(PyObject*)>(wrapPyDerivlTp_tp_dealloc))},
#endif
    {Py_tp_traverse, reinterpret_cast<void*>(wrapPyDerivlTp_tp_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(wrapPyDerivlTp_tp_clear)},
    {Py_tp_repr, reinterpret_cast<void*>(interface_repr)},
    {Py_tp_hash, reinterpret_cast<void*>(interface_hash)},
    {Py_tp_richcompare, reinterpret_cast<void*>(interface_richcompare)},
    {Py_tp_init, reinterpret_cast<void*>(interface_init)},
    {Py_tp_new, reinterpret_cast<void*>(interface_new)},
#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000
    {Py_tp_members, reinterpret_cast<void*>(wrapPyDerivlTp_tp_members)},
#endif
    {0, nullptr},
};

PyType_Spec interface_spec = {
    "velmor_object_probe.IProbe",
    static_cast<int>(sizeof(PyDerivlTpObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC
#if PY_VERSION_HEX >= 0x030D0000
        | Py_TPFLAGS_MANAGED_DICT | Py_TPFLAGS_MANAGED_WEAKREF
#endif
    ,
    interface_slots,
};

PyType_Spec derived_interface_spec = {
    "velmor_object_probe.IProbeDerived",
    static_cast<int>(sizeof(PyDerivlTpObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC
#if PY_VERSION_HEX >= 0x030D0000
        | Py_TPFLAGS_MANAGED_DICT | Py_TPFLAGS_MANAGED_WEAKREF
#endif
    ,
    nullptr,  // the base's slots, set at init
};

PyObject* make_interface_type()
{
    PyObject* type = PyType_FromSpec(&interface_spec);
#if PY_VERSION_HEX < 0x03090000
    if (type != nullptr) {
        reinterpret_cast<PyTypeObject*>(type)->tp_dictoffset = offsetof(PyDerivlTpObject, dict);
        reinterpret_cast<PyTypeObject*>(type)->tp_weaklistoffset = offsetof(PyDerivlTpObject, weaklist);
    }
#endif
    return type;
}

// ---- the functions

PyTypeObject* type_arg(PyObject* value)
{
    if (!PyType_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "a type is needed");
        return nullptr;
    }
    return reinterpret_cast<PyTypeObject*>(value);
}

// variant(obj) -> (kind, value): value is the handle for kinds 0 and 1, else the object itself.
PyObject* probe_variant(PyObject*, PyObject* obj)
{
    PyShHandleKeep keep;
    VariantArg out {-1, nullptr};
    if (!fn_conv_py_variant_to_clr_variant(obj, &out)) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_AssertionError, "variant conversion failed without an error");
        return nullptr;
    }
    if (PyErr_Occurred()) {
        PyErr_SetString(PyExc_AssertionError, "variant conversion succeeded with an error set");
        return nullptr;
    }
    if (out.kind == kVariantRefHandle || out.kind == kVariantStructHandle) {
        PyOwned value(handle_value(out.value));
        return Py_BuildValue("(iO)", out.kind, value.get());
    }
    if (out.value != obj) {
        PyErr_SetString(PyExc_AssertionError, "variant value is not the object itself");
        return nullptr;
    }
    return Py_BuildValue("(iO)", out.kind, obj);
}

// The readers: None when they find no wrapper, else what they read.
PyObject* probe_gen_not_null(PyObject*, PyObject* obj)
{
    PyShHandleKeep keep;
    VariantArg out {-1, nullptr};
    int found = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &out);
    return reader_result(found, found > 0 ? Py_BuildValue("(iN)", out.kind, handle_value(out.value)) : nullptr);
}

PyObject* probe_gen_handle(PyObject*, PyObject* obj)
{
    PyShHandleKeep keep;
    VariantArg out {-1, nullptr};
    int found = fn_conv_py_obj_to_clr_gen_handle(obj, &out);
    return reader_result(found, found > 0 ? Py_BuildValue("(iN)", out.kind, handle_value(out.value)) : nullptr);
}

PyObject* probe_refobj(PyObject*, PyObject* obj)
{
    PyShHandleKeep keep;
    void* out = nullptr;
    int found = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &out);
    return reader_result(found, found > 0 ? Py_BuildValue("(N)", handle_value(out)) : nullptr);
}

PyObject* probe_from_attr(PyObject*, PyObject* obj)
{
    PyShHandleKeep keep;
    void* out = nullptr;
    int found = fn_get_clr_obj_handle_from_attr(obj, &out);
    return reader_result(found, found > 0 ? handle_value(out) : nullptr);
}

// The attribute reader outside every handle keep: what it reads is kept for good, or the
// sanitizer build stops the process naming the reader.
PyObject* probe_from_attr_unkept(PyObject*, PyObject* obj)
{
    void* out = nullptr;
    int found = fn_get_clr_obj_handle_from_attr(obj, &out);
    return reader_result(found, found > 0 ? handle_value(out) : nullptr);
}

// set_handle(wrapper, handle): stores a (fake) handle, for reader tests without a host.
PyObject* probe_set_handle(PyObject*, PyObject* args)
{
    PyObject* wrapper = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &wrapper, &value))
        return nullptr;
    if (!fn_has_wrapper_layout(Py_TYPE(wrapper))) {
        PyErr_SetString(PyExc_TypeError, "not a wrapper of the probe's layout");
        return nullptr;
    }
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    if (!ok)
        return nullptr;
    fn_inline_handle(wrapper) = handle;
    Py_RETURN_NONE;
}

// wrap(handle, type): fn_conv_clr_sealtp_to_py_sealtp.
PyObject* probe_wrap(PyObject*, PyObject* args)
{
    PyObject* value = nullptr;
    PyObject* type = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &value, &type))
        return nullptr;
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    PyTypeObject* target = ok ? type_arg(type) : nullptr;
    if (target == nullptr)
        return nullptr;
    return fn_conv_clr_sealtp_to_py_sealtp(handle, target);
}

// proxy(handle, type): fn_conv_clr_derivltp_to_py_derivltp.
PyObject* probe_proxy(PyObject*, PyObject* args)
{
    PyObject* value = nullptr;
    PyObject* type = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &value, &type))
        return nullptr;
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    PyTypeObject* target = ok ? type_arg(type) : nullptr;
    if (target == nullptr)
        return nullptr;
    return fn_conv_clr_derivltp_to_py_derivltp(handle, target);
}

// A VariantArg from the managed side: kinds 2 and 6 carry the object (6 hands over a new
// reference here), the others a handle.
bool managed_variant(int kind, PyObject* value, VariantArg* out)
{
    out->kind = kind;
    if (kind == kInLentPyObject || kind == kInOwnedPyObject) {
        if (kind == kInOwnedPyObject)
            Py_INCREF(value);
        out->value = value;
        return true;
    }
    bool ok = false;
    out->value = handle_arg(value, &ok);
    return ok;
}

// twin(form, kind, value, type): form 0 twinorgntp, 1 of_externtp, 2 icnpt.
PyObject* probe_twin(PyObject*, PyObject* args)
{
    int form = 0;
    int kind = 0;
    PyObject* value = nullptr;
    PyObject* type = nullptr;
    if (!PyArg_ParseTuple(args, "iiOO", &form, &kind, &value, &type))
        return nullptr;
    PyTypeObject* target = type_arg(type);
    VariantArg variant {};
    if (target == nullptr || !managed_variant(kind, value, &variant))
        return nullptr;
    switch (form) {
    case 0:
        return fn_conv_clr_twinorgntp_to_py_twinorgntp(variant, target);
    case 1:
        return fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(variant, target);
    default:
        return fn_conv_clr_icnpt_to_py_icnpt(variant, target);
    }
}

// free_twin(kind, value): PyShWrp_FreeTwinOriginObj.
PyObject* probe_free_twin(PyObject*, PyObject* args)
{
    int kind = 0;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "iO", &kind, &value))
        return nullptr;
    VariantArg variant {};
    if (!managed_variant(kind, value, &variant))
        return nullptr;
    PyShWrp_FreeTwinOriginObj(&variant);
    Py_RETURN_NONE;
}

// The brenlow translations: to_py(which, handle), to_clr(which, obj), conv_type(obj).
PyObject* probe_sys_to_py(PyObject*, PyObject* args)
{
    const char* which = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &which, &value))
        return nullptr;
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    if (!ok)
        return nullptr;
    if (std::strcmp(which, "Type") == 0)
        return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle);
    if (std::strcmp(which, "conv_Type") == 0)
        return wrpPye_conv_clr_to_py_FFFFFFF_Type(handle);
    if (std::strcmp(which, "Object") == 0)
        return wrpPye_tran_clr_to_py_FFFFFFF_Object(handle);
    if (std::strcmp(which, "sysobj") == 0)
        return fn_write_py_sysobj(handle);
    return wrpPye_tran_clr_to_py_FFFFFFF_Enum(handle);
}

PyObject* probe_sys_to_clr(PyObject*, PyObject* args)
{
    const char* which = nullptr;
    PyObject* obj = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &which, &obj))
        return nullptr;
    void* out = reinterpret_cast<void*>(1);
    int rc = std::strcmp(which, "Type") == 0 ? wrpPye_tran_py_to_clr_FFFFFFF_Type(obj, &out)
                                             : wrpPye_tran_py_to_clr_FFFFFFF_Object(obj, &out);
    if (!rc)
        return nullptr;
    return handle_value(out);
}

// conv_type(obj) -> (handle, temp): the PyEphObjArg form; on failure the exception, with the
// temporary released as a caller would.
PyObject* probe_conv_type(PyObject*, PyObject* obj)
{
    PyEphObjArg out {reinterpret_cast<void*>(1), reinterpret_cast<PyObject*>(1)};
    int rc = wrpPye_conv_py_to_clr_FFFFFFF_Type(obj, &out);
    PyOwned temp(rc || out.temp != reinterpret_cast<PyObject*>(1) ? out.temp : nullptr);
    if (!rc)
        return nullptr;
    return Py_BuildValue("(NO)", handle_value(out.handle), temp ? temp.get() : Py_None);
}

// ---- the type-function callbacks

// A null-terminated type-name list built from a sequence of str, kept alive by `keep`.
bool names_arg(PyObject* seq, std::vector<PyObject*>& names, PyOwned& keep)
{
    keep.reset(PySequence_Tuple(seq));
    if (!keep)
        return false;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(keep.get()); ++i)
        names.push_back(PyTuple_GET_ITEM(keep.get(), i));
    names.push_back(nullptr);
    return true;
}

// The outcome of callbacks 0 and 1: (handle, out object, exception or None), cleared.
PyObject* extra_outcome(void* handle, PyObject* out)
{
    PyOwned owned_out(out);
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    PyOwned error(value);
    return Py_BuildValue("(NOO)", handle_value(handle), out ? out : Py_None, value ? value : Py_None);
}

PyObject* probe_extra_tie(PyObject*, PyObject* args)
{
    PyObject* seq = nullptr;
    int flag = 0;
    if (!PyArg_ParseTuple(args, "Oi", &seq, &flag))
        return nullptr;
    std::vector<PyObject*> names;
    PyOwned keep;
    if (!names_arg(seq, names, keep))
        return nullptr;
    PyObject* out = reinterpret_cast<PyObject*>(1);
    void* handle = fn_gettpextratie(names.data(), flag, &out);
    return extra_outcome(handle, out);
}

// The module's table of type-name lists, for callback 0; set_names_table(None) removes it.
std::vector<std::vector<PyObject*>> g_name_lists;
std::vector<PyObject**> g_name_table;
PyObject* g_name_keep = nullptr;

PyObject* probe_set_names_table(PyObject*, PyObject* lists)
{
    g_name_lists.clear();
    g_name_table.clear();
    Py_CLEAR(g_name_keep);
    PyWrpIdUcsbTpNamesGlobAreaSign = nullptr;
    if (lists == Py_None)
        Py_RETURN_NONE;
    g_name_keep = PyList_New(0);
    PyOwned items(PySequence_Tuple(lists));
    if (!items || !g_name_keep)
        return nullptr;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        std::vector<PyObject*> names;
        PyOwned keep;
        if (!names_arg(PyTuple_GET_ITEM(items.get(), i), names, keep) || PyList_Append(g_name_keep, keep.get()) < 0)
            return nullptr;
        g_name_lists.push_back(names);
    }
    for (auto& names : g_name_lists)
        g_name_table.push_back(names.data());
    g_name_table.push_back(nullptr);
    PyWrpIdUcsbTpNamesGlobAreaSign = g_name_table.data();
    Py_RETURN_NONE;
}

PyObject* probe_extra_bind(PyObject*, PyObject* args)
{
    int index = 0;
    int flag = 0;
    if (!PyArg_ParseTuple(args, "ii", &index, &flag))
        return nullptr;
    PyObject* out = reinterpret_cast<PyObject*>(1);
    void* handle = fn_gettpextrabind_of(index, flag, &out);
    return extra_outcome(handle, out);
}

// from_obj(names, kind, value): callback 2.
PyObject* probe_from_obj(PyObject*, PyObject* args)
{
    PyObject* seq = nullptr;
    int kind = 0;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "OiO", &seq, &kind, &value))
        return nullptr;
    std::vector<PyObject*> names;
    PyOwned keep;
    VariantArg variant {};
    if (!names_arg(seq, names, keep) || !managed_variant(kind, value, &variant))
        return nullptr;
    return fn_from_obj_and_pytype(names.data(), &variant);
}

// from_enum(names, number): callback 3; the number's reference is handed over as the managed
// side hands it.
PyObject* probe_from_enum(PyObject*, PyObject* args)
{
    PyObject* seq = nullptr;
    PyObject* number = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &seq, &number))
        return nullptr;
    std::vector<PyObject*> names;
    PyOwned keep;
    if (!names_arg(seq, names, keep))
        return nullptr;
    Py_INCREF(number);
    return fn_from_enum_and_pytype(names.data(), number);
}

// ---- host state, hosts, rightmost super

// host_state(own_invalid, own_message, referenced_invalid, referenced_message): computes a
// state from one own host and one referenced state and raises what its users raise.
PyObject* probe_host_state(PyObject*, PyObject* args)
{
    int own_invalid = 0;
    const char* own_message = nullptr;
    int ref_invalid = 0;
    const char* ref_message = nullptr;
    if (!PyArg_ParseTuple(args, "psps", &own_invalid, &own_message, &ref_invalid, &ref_message))
        return nullptr;
    PyHostState referenced = PyHostState::compute(ref_invalid != 0, ref_message);
    PyHostState state = PyHostState::compute(own_invalid != 0, own_message, {&referenced});
    if (PyShHostState_Check(state) < 0)
        return nullptr;
    Py_RETURN_NONE;
}

// type_host_state() -> (invalid, message) of the System.Type test host.
PyObject* probe_type_host_state(PyObject*, PyObject*)
{
    const PyHostState& state = wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state();
    return Py_BuildValue("(Os)", state.invalid ? Py_True : Py_False, state.message.c_str());
}

PyObject* probe_start_host(PyObject*, PyObject* args)
{
    const char* assembly = nullptr;
    if (!PyArg_ParseTuple(args, "s", &assembly))
        return nullptr;
    // The exchange host keeps the pointer for the life of the process.
    const char* name = strdup(assembly);
    if (name == nullptr)
        return PyErr_NoMemory();
    if (initialize_clr_host(std::string(), name, false, "velmor", "tivorn", PyShCallbackLists_None()) != 0)
        return nullptr;
    Py_RETURN_NONE;
}

// new_object(type_name) -> handle, share(handle) -> handle: the test-only object factory of the
// stand-in, bound on first use once the host is started.
template <typename Fn>
Fn factory_entry(const char* member)
{
    void* function = nullptr;
    try {
        const HostEnvironment* host = HostEnvironment::started();
        if (host == nullptr) {
            PyErr_SetString(PyExc_RuntimeError, "the managed runtime host is not started");
            return nullptr;
        }
        int status
            = host->try_create_delegate("Haldex.Velmor.ObjectModelExt", "Velmor.Test.ObjectFactory", member, &function);
        if (status != 0) {
            PyErr_Format(PyExc_RuntimeError, "the object factory entry %s is not bound (%d)", member, status);
            return nullptr;
        }
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    }
    return reinterpret_cast<Fn>(function);
}

PyObject* probe_new_object(PyObject*, PyObject* args)
{
    const char* type_name = nullptr;
    if (!PyArg_ParseTuple(args, "s", &type_name))
        return nullptr;
    static auto make = factory_entry<void* (*)(const char*)>("NewObject");
    if (make == nullptr)
        return nullptr;
    return handle_value(make(type_name));
}

PyObject* probe_share(PyObject*, PyObject* value)
{
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    if (!ok)
        return nullptr;
    static auto share = factory_entry<void* (*)(void*)>("ShareHandle");
    if (share == nullptr)
        return nullptr;
    return handle_value(share(handle));
}

PyObject* probe_super_rightmost(PyObject*, PyObject* args)
{
    PyObject* type = nullptr;
    PyObject* instance = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &type, &instance))
        return nullptr;
    PyTypeObject* target = type_arg(type);
    return target ? super_rightmost_of(target, instance) : nullptr;
}

// compare_handle(handle, other, op), hash_handle(handle): the handle-only forms.
PyObject* probe_compare_handle(PyObject*, PyObject* args)
{
    PyObject* value = nullptr;
    PyObject* other = nullptr;
    int op = 0;
    if (!PyArg_ParseTuple(args, "OOi", &value, &other, &op))
        return nullptr;
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    return ok ? wrapClrObject_get_tp_richcompare(handle, other, op) : nullptr;
}

PyObject* probe_hash_handle(PyObject*, PyObject* value)
{
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    if (!ok)
        return nullptr;
    Py_hash_t hash = wrapClrObject_get_hash(handle);
    if (hash == -1)
        return nullptr;
    return PyLong_FromSsize_t(hash);
}

PyObject* probe_withdrawn(PyObject*, PyObject* which)
{
    if (PyObject_IsTrue(which)) {
        VariantArg out {};
        if (wrapClrObject_conv_py_to_clr_capsifc(Py_None, &out) != 0)
            PyErr_SetString(PyExc_AssertionError, "the withdrawn converter succeeded");
        return nullptr;
    }
    // The record is never read: an opaque stand-in is enough.
    alignas(void*) static const char record[32] = {};
    return wrapClrObject_conv_clr_to_py_capsifc(*reinterpret_cast<const PyObjectOutArg*>(record));
}

// safe_handle(handle): a safe target handle owning the handle (None: holding null).
PyObject* probe_safe_handle(PyObject*, PyObject* value)
{
    bool ok = false;
    void* handle = handle_arg(value, &ok);
    if (!ok)
        return nullptr;
    return PyShSafeTargetHandle_New(handle, g_interface_type);
}

// repr_pending(obj) -> (text or None, pending exception): calls the type's tp_repr with a
// ValueError pending, as C code formatting an error would.
PyObject* probe_repr_pending(PyObject*, PyObject* obj)
{
    PyErr_SetString(PyExc_ValueError, "pending before the printed form");
    PyObject* text = Py_TYPE(obj)->tp_repr(obj);
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    PyOwned owned_text(text);
    PyOwned error(value);
    return Py_BuildValue("(OO)", text ? text : Py_None, value ? value : Py_None);
}

PyMethodDef probe_methods[] = {
    {"safe_handle", probe_safe_handle, METH_O, nullptr},
    {"repr_pending", probe_repr_pending, METH_O, nullptr},
    {"variant", probe_variant, METH_O, nullptr},
    {"gen_not_null", probe_gen_not_null, METH_O, nullptr},
    {"gen_handle", probe_gen_handle, METH_O, nullptr},
    {"refobj", probe_refobj, METH_O, nullptr},
    {"from_attr", probe_from_attr, METH_O, nullptr},
    {"from_attr_unkept", probe_from_attr_unkept, METH_O, nullptr},
    {"set_handle", probe_set_handle, METH_VARARGS, nullptr},
    {"wrap", probe_wrap, METH_VARARGS, nullptr},
    {"proxy", probe_proxy, METH_VARARGS, nullptr},
    {"twin", probe_twin, METH_VARARGS, nullptr},
    {"free_twin", probe_free_twin, METH_VARARGS, nullptr},
    {"sys_to_py", probe_sys_to_py, METH_VARARGS, nullptr},
    {"sys_to_clr", probe_sys_to_clr, METH_VARARGS, nullptr},
    {"conv_type", probe_conv_type, METH_O, nullptr},
    {"extra_tie", probe_extra_tie, METH_VARARGS, nullptr},
    {"extra_bind", probe_extra_bind, METH_VARARGS, nullptr},
    {"set_names_table", probe_set_names_table, METH_O, nullptr},
    {"from_obj", probe_from_obj, METH_VARARGS, nullptr},
    {"from_enum", probe_from_enum, METH_VARARGS, nullptr},
    {"host_state", probe_host_state, METH_VARARGS, nullptr},
    {"type_host_state", probe_type_host_state, METH_NOARGS, nullptr},
    {"start_host", probe_start_host, METH_VARARGS, nullptr},
    {"new_object", probe_new_object, METH_VARARGS, nullptr},
    {"share", probe_share, METH_O, nullptr},
    {"super_rightmost", probe_super_rightmost, METH_VARARGS, nullptr},
    {"compare_handle", probe_compare_handle, METH_VARARGS, nullptr},
    {"hash_handle", probe_hash_handle, METH_O, nullptr},
    {"withdrawn", probe_withdrawn, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_module = {PyModuleDef_HEAD_INIT, "velmor_object_probe", nullptr, -1, probe_methods};

// Takes the safe target handle functions from the sibling's capsule, as a module init does.
bool import_capsule()
{
    PyOwned quenda(PyImport_ImportModule("velmor.quenda"));
    if (!quenda)
        return false;
    void** table = static_cast<void**>(PyCapsule_Import("velmor.quenda._C_APIF", 0));
    if (table == nullptr)
        return false;
    PyShSafeTargetHandle_New = reinterpret_cast<PyShSafeTargetHandle_NewFn>(table[2]);
    PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(table[3]);
    return true;
}

int add_seal_type(PyObject* module, const char* name, PyTypeObject* type, bool value_type, bool registered)
{
    if (PyType_Ready(type) < 0)
        return -1;
    if (fn_set_fnlt_handle_markattr(type) < 0)
        return -1;
    if (!(value_type ? fn_set_stc_type_host_markattr(type) : fn_set_obj_type_host_markattr(type)))
        return -1;
    if (registered && PyShWrapperLayout_Register(type) < 0)
        return -1;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace

PyMODINIT_FUNC PyInit_velmor_object_probe()
{
    if (fn_intern_static_ucso() < 0 || !import_capsule())
        return nullptr;
    g_impostor_type.tp_new = impostor_new;
    g_impostor_type.tp_dealloc = impostor_dealloc;
    PyOwned module(PyModule_Create(&probe_module));
    if (!module)
        return nullptr;
    if (add_seal_type(module.get(), "RefWrapper", &g_ref_type, false, true) < 0
        || add_seal_type(module.get(), "StructWrapper", &g_struct_type, true, true) < 0
        || add_seal_type(module.get(), "FailingWrapper", &g_failing_type, false, true) < 0
        || add_seal_type(module.get(), "MarkedImpostor", &g_impostor_type, false, false) < 0)
        return nullptr;
    PyObject* interface_type = make_interface_type();
    if (interface_type == nullptr)
        return nullptr;
    g_interface_type = reinterpret_cast<PyTypeObject*>(interface_type);
    if (PyModule_AddObject(module.get(), "IProbe", interface_type) < 0) {
        Py_DECREF(interface_type);
        return nullptr;
    }
    Py_INCREF(interface_type);  // the slots keep using it
    derived_interface_spec.slots = interface_slots;
    PyOwned bases(PyTuple_Pack(1, interface_type));
    PyObject* derived = bases ? PyType_FromSpecWithBases(&derived_interface_spec, bases.get()) : nullptr;
    if (derived == nullptr || PyModule_AddObject(module.get(), "IProbeDerived", derived) < 0) {
        Py_XDECREF(derived);
        return nullptr;
    }
    if (PyModule_AddObject(module.get(), "IMPOSTOR_WORD", PyLong_FromVoidPtr(reinterpret_cast<void*>(kImpostorWord)))
        < 0)
        return nullptr;
#ifdef VELMOR_SANITIZE
    constexpr long sanitized = 1;
#else
    constexpr long sanitized = 0;
#endif
    if (PyModule_AddIntConstant(module.get(), "SANITIZED", sanitized) < 0)
        return nullptr;
    return module.release();
}
