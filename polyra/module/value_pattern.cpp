#include "value_pattern.h"

#include "base_slots.h"
#include "host_access.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "protocol_type_template.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "wrapper_layout.h"

namespace {

// The cast block of a value type, in binding order from `type_ops`; "btp_CastFrom" only where
// the struct binds it.
enum ValueOp { kTypeOf, kCastTo, kCastFrom, kReInterpretObj, kCastAs, kIsAssignable, kExtraBind, kExtraTie };

void* value_op(const PyShValueInfo& info, const HostRecordBase* host, ValueOp op)
{
    size_t offset = static_cast<size_t>(op);
    if (!info.cast_from && op > kCastFrom)
        --offset;
    return host->slot_at(info.type_ops + offset);
}

const HostRecordBase* usable_host(const PyShValueInfo& info)
{
    if (PyShValue_Gate(info) < 0)
        return nullptr;
    return info.host();
}

PyObject* safe_handle(void* (*entry)(), PyTypeObject* type)
{
    void* handle = entry();
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    if (PyShSafeTargetHandle_New == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_SetString(PyExc_TypeError, "safe target handles are not available");
        return nullptr;
    }
    PyObject* safe = PyShSafeTargetHandle_New(handle, type);
    if (safe == nullptr)
        fn_release_clr_handle(handle);
    return safe;
}

}  // namespace

int PyShValue_Gate(const PyShValueInfo& info)
{
    const PyHostState* state = info.state();
    if (state == nullptr)
        return -1;
    return PyShHostState_Check(*state);
}

PyObject* PyShValue_New(const PyShValueInfo& info, PyTypeObject* type)
{
    return PyShValue_Gate(info) < 0 ? nullptr : PySh_NewSealed(type, 1);
}

int PyShValue_Bind(PyObject* self, void* handle)
{
    return PySh_BindSealed(self, handle, fn_release_clr_struct);
}

int PyShValue_FromPy(const PyShValueInfo& info, PyObject* obj, VariantArg* out)
{
    if (Py_TYPE(obj) == info.type) {
        *out = VariantArg {kVariantStructHandle, fn_inline_handle(obj)};
        return 1;
    }
    VariantArg value {kVariantRefHandle, nullptr};
    int read = obj == Py_None ? 0 : fn_conv_py_obj_to_clr_gen_not_null_handle(obj, &value);
    if (read < 0)
        return 0;
    if (read > 0) {
        const HostRecordBase* host = usable_host(info);
        if (host == nullptr)
            return 0;
        int32_t yes = reinterpret_cast<int32_t (*)(VariantArg*)>(value_op(info, host, kIsAssignable))(&value);
        if (!PyErr_Occurred() && yes) {
            *out = value;
            return 1;
        }
    }
    // The refusal replaces whatever the managed test left.
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* PyShValue_ToPy(const PyShValueInfo& info, void* handle)
{
    return fn_conv_clr_sealtp_to_py_sealtp(handle, info.type);
}

PyObject* PyShValue_TypeOf(const PyShValueInfo& info)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr : PyShCast_TypeOf(value_op(info, host, kTypeOf));
}

PyObject* PyShValue_CastTo(const PyShValueInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr
                           : fn_cast_entry(value_op(info, host, kCastTo), value, true, fn_conv_clr_sealtp_to_py_sealtp,
                                           info.type);
}

PyObject* PyShValue_CastFrom(const PyShValueInfo& info, PyObject* self, PyObject* type)
{
    if (!info.cast_from)
        return fn_protocol_cast_result(0, nullptr);
    void* type_handle = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Type(type, &type_handle)) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                     Py_TYPE(type)->tp_name);
        return nullptr;
    }
    const HostRecordBase* host = info.host();
    if (host == nullptr)
        return nullptr;
    void* handle = nullptr;
    int32_t status = reinterpret_cast<int32_t (*)(void*, void*, void**)>(value_op(info, host, kCastFrom))(
        fn_inline_handle(self), type_handle, &handle);
    if (status == 0 || PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return status == 0 && !PyErr_Occurred() ? fn_protocol_cast_result(0, nullptr) : nullptr;
    }
    PyOwned object(wrpPye_tran_clr_to_py_FFFFFFF_Object(handle));
    if (!object)
        return PyErr_Occurred() ? nullptr : fn_protocol_cast_result(status, nullptr);
    return fn_protocol_cast_result(status, object.get());
}

PyObject* PyShValue_ReinterpretObj(const PyShValueInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr : PySh_ReinterpretThrough(value_op(info, host, kReInterpretObj), value, info.type);
}

PyObject* PyShValue_CastAs(const PyShValueInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr
                           : fn_cast_entry(value_op(info, host, kCastAs), value, false, fn_conv_clr_sealtp_to_py_sealtp,
                                           info.type);
}

PyObject* PyShValue_IsAssignable(const PyShValueInfo& info, PyObject* value)
{
    const HostRecordBase* host = usable_host(info);
    return host == nullptr ? nullptr : fn_is_assignable_entry(value_op(info, host, kIsAssignable), value);
}

PyObject* PyShValue_GetTpExtraBind(const PyShValueInfo& info)
{
    const HostRecordBase* host = usable_host(info);
    if (host == nullptr)
        return nullptr;
    return safe_handle(reinterpret_cast<void* (*)()>(value_op(info, host, kExtraBind)), info.type);
}

PyObject* PyShValue_GetTpExtraTie(const PyShValueInfo& info)
{
    const HostRecordBase* host = usable_host(info);
    if (host == nullptr)
        return nullptr;
    return safe_handle(reinterpret_cast<void* (*)()>(value_op(info, host, kExtraTie)), info.type);
}

bool PyShValue_FillType(PyTypeObject& type, const char* name, PyMethodDef* methods, PyGetSetDef* getset,
                        newfunc tp_new, initproc tp_init)
{
    // The wrapper layout of every wrapper type, with the slots of the struct family: the value
    // is released through the value-type release, printed, hashed and compared by the managed
    // value. No flags: final, and no collector support, since instances hold no Python objects.
    type = fn_protocol_type_template(name, tp_new, methods);
    type.tp_flags = 0;
    type.tp_base = nullptr;
    type.tp_dealloc = wrapClrStruct_tp_dealloc;
    type.tp_repr = wrapClrStruct_tp_str;
    type.tp_str = nullptr;
    type.tp_hash = wrapClrStruct_tp_hash;
    type.tp_richcompare = wrapClrStruct_tp_richcompare;
    type.tp_getset = getset;
    type.tp_init = tp_init;
    return true;
}

int PyShValue_CheckIndex(Py_ssize_t index)
{
    if (index < INT32_MIN || index > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "the index (%zi) is out of the INT32 range", index);
        return -1;
    }
    return 0;
}

int PyShValue_NoItemDelete(PyObject* self)
{
    PyErr_Format(PyExc_TypeError, "'%.100s' object does not support item deletion", Py_TYPE(self)->tp_name);
    return -1;
}

int PyShNullable_ValueFromPy(const PyShValueInfo& info, PyObject* obj, PyNullableGenArg* arg)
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

PyObject* PyShNullable_ValueToPy(const PyShValueInfo& info, uint32_t has_value, void* handle)
{
    if (!has_value) {
        fn_release_clr_handle(handle);
        Py_RETURN_NONE;
    }
    return PyShValue_ToPy(info, handle);
}
