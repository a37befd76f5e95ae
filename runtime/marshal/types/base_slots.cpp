#include "base_slots.h"

#include <cstddef>

#include "host_access.h"
#include "managed_call.h"
#include "interned_ids.h"
#include "object_host.h"
#include "object_marshal.h"
#include "sysobj_translate.h"

namespace {

const char kUnbound[] = "the method cannot be invoked on an object that is not bound to the clr object";

// The object-host members that differ between reference objects and value types.
struct Family {
    bool (ObjectHost::*equals)(void*, VariantArg*) const;
    int32_t (ObjectHost::*hash)(void*) const;
    int (ObjectHost::*to_string)(void*, PyObject**) const;
    int (ObjectHost::*type_of)(void*, void**) const;
};

const Family kObjectFamily = {&ObjectHost::equals_of_obj, &ObjectHost::get_hash_code_of_obj,
                              &ObjectHost::to_string_of_obj, &ObjectHost::get_obj_type};
const Family kStructFamily = {&ObjectHost::equals_of_stc, &ObjectHost::get_hash_code_of_stc,
                              &ObjectHost::to_string_of_stc, &ObjectHost::get_stc_type};

void* own_handle(PyObject* self)
{
    return reinterpret_cast<PySealTpObject*>(self)->handle;
}

// The inline handle of a wrapper object, as `compare` reads it.
auto own_handle_of(PyObject* self)
{
    return [self](void** handle) {
        *handle = own_handle(self);
        return true;
    };
}

// The handle of a bound interface instance, or null with the NotImplementedError.
bool bound_interface_handle(PyObject* self, void** handle)
{
    int read = fn_get_clr_obj_handle_from_attr(self, handle);
    if (read != 0)
        return read > 0;
    PyErr_SetString(PyExc_NotImplementedError, kUnbound);
    return false;
}

PyObject* bool_result(bool value)
{
    PyObject* result = value ? Py_True : Py_False;
    Py_INCREF(result);
    return result;
}

// The comparison: only == and != have an answer, the object itself is equal, None stands for
// the null handle and an object with no handle is left to its own comparison (NotImplemented);
// the managed side decides the rest. `self` may be null (the handle-only form), in which case
// the same handle on both sides stands for identity. `read_own(&handle)` reads the receiver's
// handle (false with the error) after the operand's, as every member does: reading the
// operand's may run Python code that re-binds the receiver.
template <typename ReadOwn>
PyObject* compare(const Family& family, PyObject* self, PyObject* other, int op, ReadOwn read_own)
{
    if (op != Py_EQ && op != Py_NE)
        Py_RETURN_NOTIMPLEMENTED;
    if (self != nullptr && self == other)
        return bool_result(op == Py_EQ);
    PyShHandleKeep keep;
    VariantArg value {kVariantRefHandle, nullptr};
    if (other != Py_None) {
        int read = fn_conv_py_obj_to_clr_gen_not_null_handle(other, &value);
        if (read < 0)
            return nullptr;
        if (read == 0)
            Py_RETURN_NOTIMPLEMENTED;
    }
    void* handle = nullptr;
    if (!read_own(&handle))
        return nullptr;
    if (self == nullptr && handle != nullptr && value.value == handle)
        return bool_result(op == Py_EQ);
    const ObjectHost* host = fn_object_host_or_raise();
    if (host == nullptr)
        return nullptr;
    const bool equal = PyShManagedCall([&] { return (host->*family.equals)(handle, &value); });
    if (PyErr_Occurred())
        return nullptr;
    return bool_result(op == Py_EQ ? equal : !equal);
}

Py_hash_t hash_of(const Family& family, void* handle)
{
    const ObjectHost* host = fn_object_host_or_raise();
    if (host == nullptr)
        return -1;
    int32_t hash = PyShManagedCall([&] { return (host->*family.hash)(handle); });
    if (PyErr_Occurred())
        return -1;
    return hash == -1 ? -2 : static_cast<Py_hash_t>(hash);
}

// The managed string form, or "<type object at address>" when the managed side gives none.
PyObject* managed_text(const Family& family, PyObject* self, void* handle)
{
    const ObjectHost* host = fn_object_host_or_raise();
    if (host == nullptr)
        return nullptr;
    PyObject* text = nullptr;
    int status = PyShManagedCall([&] { return (host->*family.to_string)(handle, &text); });
    // A text beside an error is no answer: the slot fails and the text is released.
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    if (status == 1 && text != nullptr)
        return text;
    Py_XDECREF(text);
    return PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name, static_cast<void*>(self));
}

// Runs the printed form without losing an exception pending on entry: a new failure is
// reported as unraisable, and the pending exception is restored.
template <typename Body>
PyObject* keeping_pending_error(Body body)
{
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    const bool kept = PyErr_Occurred() != nullptr;
    if (kept)
        PyErr_Fetch(&type, &value, &traceback);
    PyObject* result = body();
    if (kept) {
        if (PyErr_Occurred())
            PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
        PyErr_Restore(type, value, traceback);
    }
    return result;
}

PyObject* seal_str(const Family& family, PyObject* self)
{
    return keeping_pending_error([&]() { return managed_text(family, self, own_handle(self)); });
}

PyObject* get_type_of(const Family& family, PyObject* self)
{
    const ObjectHost* host = fn_object_host_or_raise();
    if (host == nullptr)
        return nullptr;
    void* type_handle = nullptr;
    PyShManagedCall([&] { return (host->*family.type_of)(own_handle(self), &type_handle); });
    if (PyErr_Occurred()) {
        // A handle handed out beside a failure would have no owner.
        fn_release_clr_handle(type_handle);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(type_handle);
}

}  // namespace

void wrapClrObject_tp_dealloc(PyObject* self)
{
    PySealTpObject* object = reinterpret_cast<PySealTpObject*>(self);
    if (object->handle != nullptr) {
        fn_release_clr_handle(object->handle);
        object->handle = nullptr;
    }
    Py_TYPE(self)->tp_free(self);
}

void wrapClrStruct_tp_dealloc(PyObject* self)
{
    PySealTpObject* object = reinterpret_cast<PySealTpObject*>(self);
    if (object->handle != nullptr) {
        fn_release_clr_struct(object->handle);
        object->handle = nullptr;
    }
    Py_TYPE(self)->tp_free(self);
}

PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op)
{
    return compare(kObjectFamily, self, other, op, own_handle_of(self));
}

PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op)
{
    return compare(kStructFamily, self, other, op, own_handle_of(self));
}

Py_hash_t wrapClrObject_tp_hash(PyObject* self)
{
    return hash_of(kObjectFamily, own_handle(self));
}

Py_hash_t wrapClrStruct_tp_hash(PyObject* self)
{
    return hash_of(kStructFamily, own_handle(self));
}

PyObject* wrapClrObject_tp_str(PyObject* self)
{
    return seal_str(kObjectFamily, self);
}

PyObject* wrapClrStruct_tp_str(PyObject* self)
{
    return seal_str(kStructFamily, self);
}

int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwds)
{
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

PyObject* wrapClrObject_get_type(PyObject* self, PyObject* unused)
{
    return get_type_of(kObjectFamily, self);
}

PyObject* wrapClrStruct_get_type(PyObject* self, PyObject* unused)
{
    return get_type_of(kStructFamily, self);
}

PyObject* wrapPySealTp_vlmsc2p_asserttp(PyObject* cls, PyObject* unused)
{
    Py_RETURN_TRUE;
}

PyObject* wrapClrObject_get_tp_richcompare(void* handle, PyObject* other, int op)
{
    return compare(kObjectFamily, nullptr, other, op, [handle](void** own) {
        *own = handle;
        return true;
    });
}

Py_hash_t wrapClrObject_get_hash(void* handle)
{
    return hash_of(kObjectFamily, handle);
}

int wrapClrObject_conv_py_to_clr_capsifc(PyObject* obj, VariantArg* out)
{
    PyErr_SetString(PyExc_NotImplementedError,
                    "The type object convert function is deprecated. The Python extension you use is not "
                    "compatible with the satellite module.");
    return 0;
}

PyObject* wrapClrObject_conv_clr_to_py_capsifc(const PyObjectOutArg& value)
{
    PyErr_SetString(PyExc_NotImplementedError,
                    "The type factory function is deprecated. The Python extension you use is not compatible "
                    "with the satellite module.");
    return nullptr;
}

#if PY_VERSION_HEX < 0x03080000
void wrapPyDerivlTp_tp_dealloc(PyObject* self, PyTypeObject* interface_type)
#else
void wrapPyDerivlTp_tp_dealloc(PyObject* self)
#endif
{
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    // Dropping the dictionary drops the safe target handle, which releases the managed handle.
#if PY_VERSION_HEX >= 0x030D0000
    PyObject_ClearManagedDict(self);
    PyObject_ClearWeakRefs(self);
#else
    PyDerivlTpObject* object = reinterpret_cast<PyDerivlTpObject*>(self);
    Py_CLEAR(object->dict);
    if (object->weaklist != nullptr)
        PyObject_ClearWeakRefs(self);
#endif
    type->tp_free(self);
#if PY_VERSION_HEX < 0x03080000
    // Before 3.8 the dealloc of a Python subclass drops its own heap type itself.
    if (type == interface_type)
        Py_DECREF(type);
#else
    Py_DECREF(type);
#endif
}

int wrapPyDerivlTp_tp_traverse(PyObject* self, visitproc visit, void* arg)
{
#if PY_VERSION_HEX >= 0x03090000
    Py_VISIT(Py_TYPE(self));
#endif
#if PY_VERSION_HEX >= 0x030D0000
    return PyObject_VisitManagedDict(self, visit, arg);
#else
    Py_VISIT(reinterpret_cast<PyDerivlTpObject*>(self)->dict);
    return 0;
#endif
}

int wrapPyDerivlTp_tp_clear(PyObject* self)
{
#if PY_VERSION_HEX >= 0x030D0000
    PyObject_ClearManagedDict(self);
#else
    Py_CLEAR(reinterpret_cast<PyDerivlTpObject*>(self)->dict);
#endif
    return 0;
}

PyObject* wrapPyDerivlTp_tp_richcompare(PyObject* self, PyObject* other, int op)
{
    PyShHandleKeep keep;
    void* handle = nullptr;
    // An unbound instance raises before the operator is examined; the handle the comparison
    // uses is read again after the operand's.
    if (!bound_interface_handle(self, &handle))
        return nullptr;
    return compare(kObjectFamily, self, other, op, [self](void** own) { return bound_interface_handle(self, own); });
}

Py_hash_t wrapPyDerivlTp_tp_hash(PyObject* self)
{
    PyShHandleKeep keep;
    void* handle = nullptr;
    if (!bound_interface_handle(self, &handle))
        return -1;
    return hash_of(kObjectFamily, handle);
}

PyObject* wrapPyDerivlTp_tp_str(PyObject* self)
{
    return keeping_pending_error([&]() -> PyObject* {
        PyShHandleKeep keep;
        void* handle = nullptr;
        if (!bound_interface_handle(self, &handle))
            return nullptr;
        return managed_text(kObjectFamily, self, handle);
    });
}

#if PY_VERSION_HEX >= 0x03090000 && PY_VERSION_HEX < 0x030D0000
PyMemberDef wrapPyDerivlTp_tp_members[3] = {
    {const_cast<char*>("__dictoffset__"), T_PYSSIZET, offsetof(PyDerivlTpObject, dict), READONLY, nullptr},
    {const_cast<char*>("__weaklistoffset__"), T_PYSSIZET, offsetof(PyDerivlTpObject, weaklist), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
#endif
