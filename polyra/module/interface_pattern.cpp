#include "interface_pattern.h"
#include <cstring>

#include "base_slots.h"
#include "managed_call.h"
#include "cast_result.h"
#include "class_pattern.h"
#include "protocol_casts.h"
#include "host_access.h"
#include "interned_ids.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "rightmost_super.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "variant_arg.h"

namespace {

PyTypeObject* interface_type(const PyShTypeInfo& info)
{
    return PyShType_Object(info);
}

// The handle of the safe target handle in "_vlmsc2p_handle": 1 with it, 0 when there is none
// (an ordinary lookup error reads as "not bound"), -1 with an interrupt or the like pending.
int bound_handle(PyObject* self, void** handle)
{
    return fn_get_clr_obj_handle_from_attr(self, handle);
}

}  // namespace

bool PyShIface_IsExact(const PyShTypeInfo& info, PyObject* self)
{
    return reinterpret_cast<PyObject*>(Py_TYPE(self)) == *info.heap_type;
}

void* PyShIface_BoundHandle(const PyShTypeInfo& info, PyObject* self, PyShMemberKind kind, const char* member)
{
    void* handle = nullptr;
    int read = bound_handle(self, &handle);
    if (read != 0)
        return read > 0 ? handle : nullptr;
    const bool property = kind == PyShMemberKind::Property;
    if (PyShIface_IsExact(info, self))
        PyErr_SetString(PyExc_NotImplementedError,
                        property ? "the property cannot be get/set on an object that is not bound to clr object"
                                 : "the method cannot be invoked on an object that is not bound to clr object");
    else
        PyErr_Format(PyExc_NotImplementedError, "'%s' abstract %s should be implemented in subclasses", member,
                     property ? "property" : "method");
    return nullptr;
}

PyObject* PyShIface_New(const PyShTypeInfo& info, PyTypeObject* type)
{
    if (reinterpret_cast<PyObject*>(type) == *info.heap_type && PyShType_UsableHost(info) == nullptr)
        return nullptr;
    return type->tp_alloc(type, 0);
}

int PyShIface_Init(const PyShTypeInfo& info, PyObject* self, PyObject* args, PyObject* kwargs)
{
    if (PyShIface_IsExact(info, self)) {
        PyErr_Format(PyExc_TypeError, "Can't directly instantiate the '%.100s' abstract class. '%.100s' must be subclassed.",
                     info.type_name, info.type_name);
        return -1;
    }
    return PyShRightmostSuper_Init(interface_type(info), self, args, kwargs);
}

PyObject* PyShIface_Repr(const PyShTypeInfo& info, PyObject* self)
{
    return PyShIface_IsExact(info, self) ? wrapPyDerivlTp_tp_str(self)
                                         : PyShRightmostSuper_Repr(interface_type(info), self);
}

Py_hash_t PyShIface_Hash(const PyShTypeInfo& info, PyObject* self)
{
    return PyShIface_IsExact(info, self) ? wrapPyDerivlTp_tp_hash(self)
                                         : PyShRightmostSuper_Hash(interface_type(info), self);
}

PyObject* PyShIface_RichCompare(const PyShTypeInfo& info, PyObject* self, PyObject* other, int op)
{
    return PyShIface_IsExact(info, self) ? wrapPyDerivlTp_tp_richcompare(self, other, op)
                                         : PyShRightmostSuper_RichCompare(interface_type(info), self, other, op);
}

void PyShIface_Dealloc(const PyShTypeInfo& info, PyObject* self)
{
#if PY_VERSION_HEX < 0x03080000
    wrapPyDerivlTp_tp_dealloc(self, interface_type(info));
#else
    (void)info;
    wrapPyDerivlTp_tp_dealloc(self);
#endif
}

int PyShIface_SetDict(const PyShTypeInfo& info, PyObject* self, PyObject* value)
{
    if (PyShIface_IsExact(info, self)) {
        PyErr_SetString(PyExc_AttributeError, "the __dict__ attribute is read-only");
        return -1;
    }
#if PY_VERSION_HEX >= 0x030D0000
    // With the interpreter-managed dictionary, the generic setter leaves the instance's inline
    // values in place of the new dictionary; the managed one replaces both, as a class's own
    // __dict__ setter does.
    if (value == nullptr) {
        PyErr_SetString(PyExc_TypeError, "cannot delete __dict__");
        return -1;
    }
    if (!PyDict_Check(value)) {
        PyErr_Format(PyExc_TypeError, "__dict__ must be set to a dictionary, not a '%.200s'", Py_TYPE(value)->tp_name);
        return -1;
    }
    return _PyObject_SetManagedDict(self, value);
#else
    return PyObject_GenericSetDict(self, value, nullptr);
#endif
}

PyObject* PyShIface_GetType(const PyShTypeInfo& info, PyObject* self)
{
    if (!PyShIface_IsExact(info, self)) {
        PyErr_SetString(PyExc_NotImplementedError, "get_type method should be implemented in subclasses");
        return nullptr;
    }
    PyShHandleKeep keep;
    void* handle = PyShIface_BoundHandle(info, self, PyShMemberKind::Method, "get_type");
    if (handle == nullptr)
        return nullptr;
    const HostRecordBase* host = info.host();
    if (host == nullptr)
        return nullptr;
    void* type = nullptr;
    PyShManaged(reinterpret_cast<int32_t (*)(void*, void**)>(PyShType_OpSlot(info, host, PyShTypeOp::GetType)))(handle, &type);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(type);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(type);
}

PyObject* PyShIface_AssertTp(const PyShTypeInfo& info, PyObject* cls)
{
    return PyBool_FromLong(cls == *info.heap_type);
}

PyObject* PyShIface_MemberName(PyObject** cache, const char* name)
{
    if (*cache == nullptr)
        *cache = PyUnicode_InternFromString(name);  // retried on the next call when it fails
    return *cache;
}

int PyShIface_FromPy(const PyShTypeInfo& info, PyObject* obj, VariantArg* out)
{
    out->kind = kParamRefHandle;
    out->value = nullptr;
    if (obj == Py_None)
        return 1;
    PyTypeObject* type = interface_type(info);
    if ((info.flags & kTypeImplementable) && type != nullptr && PyObject_TypeCheck(obj, type)) {
        void* handle = nullptr;
        int read = bound_handle(obj, &handle);
        if (read < 0)
            return 0;
        if (read > 0) {
            out->value = handle;
            return 1;
        }
        if (!PyShIface_IsExact(info, obj)) {
            // A Python implementation: the managed side binds it when it needs to.
            out->kind = kParamPyObject;
            out->value = obj;
            return 1;
        }
    }
    int read = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
    if (read < 0)
        return 0;
    if (read > 0) {
        const HostRecordBase* host = PyShType_UsableHost(info);
        if (host == nullptr)
            return 0;
        int32_t yes = PyShManaged(reinterpret_cast<int32_t (*)(VariantArg*)>(PyShType_OpSlot(info, host, PyShTypeOp::IsAssignable)))(out);
        if (PyErr_Occurred()) {
            if (PyShlErr_PendingMustPropagate())
                return 0;
            PyErr_Clear();  // the managed test's failure reads as "not assignable"
        }
        else if (yes)
            return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", info.name, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* PyShIface_ToPy(const PyShTypeInfo& info, void* handle)
{
    if (info.kind == PyShTypeKind::SealedInterface)
        return fn_conv_clr_sealtp_to_py_sealtp(handle, info.static_type);
    return fn_conv_clr_derivltp_to_py_derivltp(handle, interface_type(info));
}

PyObject* PyShIface_VariantToPy(const PyShTypeInfo& info, VariantArg value)
{
    if (value.kind == kInLentPyObject || value.kind == kInOwnedPyObject) {
        PyObject* obj = static_cast<PyObject*>(value.value);
        if (value.kind == kInLentPyObject)
            Py_XINCREF(obj);
        if (obj == nullptr)
            Py_RETURN_NONE;
        return obj;
    }
    return PyShIface_ToPy(info, value.value);
}

void PyShIface_DropVariant(VariantArg value)
{
    if (value.kind == kInOwnedPyObject)
        Py_XDECREF(static_cast<PyObject*>(value.value));
    else if (value.kind != kInLentPyObject)
        fn_release_clr_handle(value.value);
}

PyObject* PyShIface_TakeArgument(PyObject* made)
{
    if (made != nullptr)
        return made;
    Py_INCREF(Py_None);
    return Py_None;
}
