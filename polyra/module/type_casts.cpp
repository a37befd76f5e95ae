/*
 * Carries out the cast, type-of and assignability operations that the per-type built-ins forward
 * to, driven by a PyShTypeInfo record. An operation typically passes the type's gate, looks up its
 * managed entry point in the host record's slots, calls it through PyShManaged and turns the
 * returned handle into a Python object. Managed failures show up as a pending Python error, so
 * that is checked after a call and a handle that came back with it is released. Operations a type
 * does not bind are answered from its flags, before a slot is looked up.
 */
#include "type_casts.h"

#include "host_access.h"
#include "managed_call.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "sysobj_translate.h"
#include "wrapper_layout.h"

#include <cstring>

namespace {

// The cast block in binding order, each operation with the kinds that bind it (cast_block.def).
struct CastOpRow {
    // A set of kind letters, searched one character at a time by find_slot.
    PyShTypeOp op;
    const char* kinds;
};
// Row order is part of the slot layout: moving a row, or changing its letters, shifts the slots of
// the operations after it for the kinds concerned.
constexpr CastOpRow kCastBlock[] = {
#define PYSH_CAST_OP_ROW(Op, kinds, ...) {PyShTypeOp::Op, kinds},
    VELMOR_CAST_OPS(PYSH_CAST_OP_ROW)
#undef PYSH_CAST_OP_ROW
};

// The table's letter for the kind of a type: its flags drop the operations it does not bind.
char kind_letter(const PyShTypeInfo& info)
{
    switch (info.kind) {
    case PyShTypeKind::Class:
        return (info.flags & kTypeOfOnly) ? 't' : 'c';
    case PyShTypeKind::Value:
        return (info.flags & kTypeCastFrom) ? 'w' : 'v';
    case PyShTypeKind::Interface:
    case PyShTypeKind::SealedInterface:
        return (info.flags & kTypeImplementable) ? 'm' : 'i';
    }
    // A kind outside the four above has no letter, and find_slot then finds nothing for it.
    return 0;
}

// Slots are packed per kind, so the offset counts just the rows that bind this type's letter. If a
// letter appears in rows 0, 2 and 3, the operation of row 3 sits at type_ops + 2.
void* find_slot(const PyShTypeInfo& info, const HostRecordBase* host, PyShTypeOp op)
{
    char letter = kind_letter(info);
    size_t offset = 0;
    for (const CastOpRow& row : kCastBlock) {
        // The zero test has to come first: strchr given a zero character finds the string's
        // terminator, so every row would seem to match.
        if (letter == 0 || std::strchr(row.kinds, letter) == nullptr)
            continue;
        if (row.op == op)
            return host->slot_at(info.type_ops + offset);
        ++offset;
    }
    // Null means that the type does not bind the operation. The casts below call the slot without
    // testing it, so an operation must be requested only for a type that binds it.
    return nullptr;
}

// Only plain interfaces get the derived-type conversion; classes, values and sealed interfaces
// share the sealed one.
PyObject* (*wrapper_maker(const PyShTypeInfo& info))(void*, PyTypeObject*)
{
    return info.kind == PyShTypeKind::Interface ? fn_conv_clr_derivltp_to_py_derivltp
                                                : fn_conv_clr_sealtp_to_py_sealtp;
}

// A reference class takes its cast sources as plain handles: anything that holds no managed
// reference object is answered without a managed call.
int reference_source(PyObject* value, void** source)
{
    // Callers read the answer three ways: negative is an error to pass on, zero means no managed
    // reference, and positive means source is filled in.
    return fn_conv_py_obj_to_clr_refobj_not_null_handle(value, source);
}

// The managed handle belongs to this function until a safe handle has been made from it, so each
// failing path releases it.
PyObject* safe_handle_of(void* slot, PyTypeObject* type)
{
    void* handle = PyShManaged(reinterpret_cast<void* (*)()>(slot))();
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    // This pointer stays null until init_module fills it from the velmor.quenda capsule.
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

int PyShType_GateFailed(const PyShTypeInfo&, const PyHostState* state)
{
    // A null state is the failure of its computation, whose error is set.
    return state == nullptr ? -1 : PyShHostState_Check(*state);
}

// Callers return null to Python straight away when this does, so a failing gate or host lookup
// must leave an exception set.
const HostRecordBase* PyShType_UsableHost(const PyShTypeInfo& info)
{
    if (PyShType_Gate(info) < 0)
        return nullptr;
    return info.host();
}

void* PyShType_OpSlot(const PyShTypeInfo& info, const HostRecordBase* host, PyShTypeOp op)
{
    return find_slot(info, host, op);
}

// The entry's integer result is ignored; the handle comes back through the out parameter and
// failure through the pending error.
PyObject* PyShCast_TypeOfSlot(void* slot)
{
    void* handle = nullptr;
    PyShManaged(reinterpret_cast<int32_t (*)(void**)>(slot))(&handle);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    return wrpPye_tran_clr_to_py_FFFFFFF_Type(handle);
}

PyObject* PySh_ReinterpretThrough(void* entry, PyObject* value, PyTypeObject* type)
{
    void* source = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(value, &source)) {
        // Some pending errors must reach the caller unchanged; any other conversion failure is
        // replaced by the TypeError below.
        if (PyShlErr_PendingMustPropagate())
            return nullptr;
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(value)->tp_name);
        return nullptr;
    }
    void* handle = nullptr;
    PyShManaged(reinterpret_cast<int32_t (*)(void*, void**)>(entry))(source, &handle);
    if (PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, type);
}

PyObject* PyShCast_TypeOf(const PyShTypeInfo& info)
{
    const HostRecordBase* host = PyShType_UsableHost(info);
    return host == nullptr ? nullptr : PyShCast_TypeOfSlot(PyShType_OpSlot(info, host, PyShTypeOp::TypeOf));
}

PyObject* PyShCast_CastTo(const PyShTypeInfo& info, PyObject* value)
{
    // Answered before the gate, so a type that offers only type-of reports a failed cast even when
    // the host is not usable.
    if (info.flags & kTypeOfOnly)
        return fn_protocol_cast_result(0, nullptr);
    const HostRecordBase* host = PyShType_UsableHost(info);
    // The true marks a cast-to; PyShCast_CastAs calls the same helper with false.
    return host == nullptr ? nullptr
                           : fn_cast_entry(PyShType_OpSlot(info, host, PyShTypeOp::CastTo), value, true,
                                           wrapper_maker(info), PyShType_Object(info));
}

// Casts the value held by self to the .Net type given as argument, the reverse direction of the
// other casts. The target is known only at run time, so the result is converted as a general
// Object rather than with a wrapper maker.
PyObject* PyShCast_CastFrom(const PyShTypeInfo& info, PyObject* self, PyObject* type)
{
    if (!(info.flags & kTypeCastFrom))
        return fn_protocol_cast_result(0, nullptr);
    void* type_handle = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Type(type, &type_handle)) {
        if (PyShlErr_PendingMustPropagate())
            return nullptr;
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                     Py_TYPE(type)->tp_name);
        return nullptr;
    }
    const HostRecordBase* host = info.host();
    if (host == nullptr)
        return nullptr;
    void* handle = nullptr;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void*, void*, void**)>(
        PyShType_OpSlot(info, host, PyShTypeOp::CastFrom)))(fn_inline_handle(self), type_handle, &handle);
    // A zero status without an error is an ordinary refusal and gives a result object with status
    // 0; a pending error gives null, whatever the status.
    if (status == 0 || PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return status == 0 && !PyErr_Occurred() ? fn_protocol_cast_result(0, nullptr) : nullptr;
    }
    PyOwned object(wrpPye_tran_clr_to_py_FFFFFFF_Object(handle));
    // A null object with no error pending is a valid outcome: the cast succeeded with nothing to
    // wrap, so the status is still reported.
    if (!object)
        return PyErr_Occurred() ? nullptr : fn_protocol_cast_result(status, nullptr);
    return fn_protocol_cast_result(status, object.get());
}

PyObject* PyShCast_ReinterpretObj(const PyShTypeInfo& info, PyObject* value)
{
    // Interfaces are refused before the gate and the slot lookup, with an error naming the
    // argument's Python type and the target.
    if (info.kind == PyShTypeKind::Interface || info.kind == PyShTypeKind::SealedInterface) {
        PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(value)->tp_name,
                     info.type_name);
        return nullptr;
    }
    if (info.flags & kTypeOfOnly)
        return fn_protocol_refuse_reinterpret(value, PyShType_Object(info));
    const HostRecordBase* host = PyShType_UsableHost(info);
    return host == nullptr ? nullptr
                           : PySh_ReinterpretThrough(PyShType_OpSlot(info, host, PyShTypeOp::ReInterpretObj), value,
                                                     PyShType_Object(info));
}

PyObject* PyShCast_CastAs(const PyShTypeInfo& info, PyObject* value)
{
    if (info.flags & kTypeOfOnly)
        return fn_protocol_cast_result(0, nullptr);
    const HostRecordBase* host = PyShType_UsableHost(info);
    if (host == nullptr)
        return nullptr;
    void* slot = PyShType_OpSlot(info, host, PyShTypeOp::CastAs);
    // Values and interfaces leave reading the argument to the shared helper; classes read a plain
    // handle themselves below.
    if (info.kind != PyShTypeKind::Class)
        return fn_cast_entry(slot, value, false, wrapper_maker(info), PyShType_Object(info));
    // Declared before the source is read so that its scope covers the managed call as well.
    PyShHandleKeep keep;
    void* source = nullptr;
    int read = reference_source(value, &source);
    if (read < 0)
        return nullptr;
    // An argument without a managed reference is a failed cast, not an error, so cast-as answers
    // with status 0 and raises nothing.
    if (read == 0)
        return fn_protocol_cast_result(0, nullptr);
    void* handle = nullptr;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(void*, void**)>(slot))(source, &handle);
    return fn_cast_answer(status, handle, fn_conv_clr_sealtp_to_py_sealtp, PyShType_Object(info));
}

PyObject* PyShCast_IsAssignable(const PyShTypeInfo& info, PyObject* value)
{
    if (info.flags & kTypeOfOnly)
        Py_RETURN_FALSE;
    const HostRecordBase* host = PyShType_UsableHost(info);
    if (host == nullptr)
        return nullptr;
    void* slot = PyShType_OpSlot(info, host, PyShTypeOp::IsAssignable);
    if (info.kind != PyShTypeKind::Class)
        return fn_is_assignable_entry(slot, value);
    PyShHandleKeep keep;
    void* source = nullptr;
    int read = reference_source(value, &source);
    if (read < 0)
        return nullptr;
    if (read == 0)
        Py_RETURN_FALSE;
    int32_t yes = PyShManaged(reinterpret_cast<int32_t (*)(void*)>(slot))(source);
    // The integer alone cannot tell "not assignable" from a failed call, so the error is checked
    // before it is used.
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(yes != 0);
}

PyObject* PyShCast_GetTpExtraBind(const PyShTypeInfo& info)
{
    const HostRecordBase* host = PyShType_UsableHost(info);
    if (host == nullptr)
        return nullptr;
    return safe_handle_of(PyShType_OpSlot(info, host, PyShTypeOp::GetTpExtraBind), PyShType_Object(info));
}

// Among the built-in sets in type_builtins.h, only value types bind this one, while the extra
// binding above also serves both kinds of interface.
PyObject* PyShCast_GetTpExtraTie(const PyShTypeInfo& info)
{
    const HostRecordBase* host = PyShType_UsableHost(info);
    if (host == nullptr)
        return nullptr;
    return safe_handle_of(PyShType_OpSlot(info, host, PyShTypeOp::GetTpExtraTie), PyShType_Object(info));
}
