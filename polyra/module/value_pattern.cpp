#include "value_pattern.h"

#include "base_slots.h"
#include "managed_call.h"
#include "host_access.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "protocol_type_template.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "wrapper_layout.h"

PyObject* PyShValue_New(const PyShTypeInfo& info, PyTypeObject* type)
{
    return PyShType_Gate(info) < 0 ? nullptr : PySh_NewSealed(type, 1);
}

int PyShValue_Bind(PyObject* self, void* handle)
{
    return PySh_BindSealed(self, handle, fn_release_clr_struct);
}

int PyShValue_FromPy(const PyShTypeInfo& info, PyObject* obj, VariantArg* out)
{
    if (Py_TYPE(obj) == info.static_type) {
        *out = VariantArg {kVariantStructHandle, fn_inline_handle(obj)};
        return 1;
    }
    VariantArg value {kVariantRefHandle, nullptr};
    int read = obj == Py_None ? 0 : fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &value);
    if (read < 0)
        return 0;
    if (read > 0) {
        const HostRecordBase* host = PyShType_UsableHost(info);
        if (host == nullptr)
            return 0;
        int32_t yes = PyShManaged(reinterpret_cast<int32_t (*)(VariantArg*)>(
            PyShType_OpSlot(info, host, PyShTypeOp::IsAssignable)))(&value);
        if (!PyErr_Occurred() && yes) {
            *out = value;
            return 1;
        }
    }
    // The refusal replaces the managed test's failure; what must end the call as itself stays.
    if (PyShlErr_PendingMustPropagate())
        return 0;
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* PyShValue_ToPy(const PyShTypeInfo& info, void* handle)
{
    return fn_conv_clr_sealtp_to_py_sealtp(handle, info.static_type);
}

PyTypeObject PyShValue_Type(const char* name, PyMethodDef* methods, PyGetSetDef* getset, newfunc tp_new,
                            initproc tp_init, PySequenceMethods* sequence)
{
    // The wrapper layout of every wrapper type, with the slots of the struct family: the value
    // is released through the value-type release, printed, hashed and compared by the managed
    // value. No flags: final, and no collector support, since instances hold no Python objects.
    PyTypeObject type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_flags = 0;
    type.tp_base = nullptr;
    type.tp_dealloc = wrapClrStruct_tp_dealloc;
    type.tp_repr = wrapClrStruct_tp_str;
    type.tp_str = nullptr;
    type.tp_hash = wrapClrStruct_tp_hash;
    type.tp_richcompare = wrapClrStruct_tp_richcompare;
    type.tp_getset = getset;
    type.tp_init = tp_init;
    type.tp_as_sequence = sequence;
    return type;
}

int PyShNullable_ValueFromPy(const PyShTypeInfo& info, PyObject* obj, PyNullableGenArg* arg)
{
    if (obj == Py_None)
        return 1;
    VariantArg element {0, nullptr};
    if (!PyShValue_FromPy(info, obj, &element))
        return 0;
    *static_cast<VariantArg*>(arg->value) = element;
    arg->has_value = 1;
    return 1;
}

PyObject* PyShNullable_ValueToPy(const PyShTypeInfo& info, uint32_t has_value, void* handle)
{
    if (!has_value) {
        fn_release_clr_handle(handle);
        Py_RETURN_NONE;
    }
    return PyShValue_ToPy(info, handle);
}
