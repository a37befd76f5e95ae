// The one record a generated wrapper type of the 3D module is described by, whatever its kind:
// reference classes, value types and interfaces share the converters' steps, the host-state gate
// and the cast built-ins, and differ only in what this record says.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>

#include "cast_block.def"
#include "host_record.h"
#include "host_state.h"
#include "module_internal.h"

enum class PyShTypeKind : uint8_t {
    Class,  // a reference class: static type, kind-0 instances
    Value,  // a value type: static type, kind-1 instances owning a boxed value
    Interface,  // an interface Python classes implement: a heap type made at import
    SealedInterface,  // an interface Python cannot implement: static type, kind-0 instances
};

// What the type's cast block binds beyond its kind's operations.
enum PyShTypeFlags : uint8_t {
    kTypeCastFrom = 1,  // a value type binding "btp_CastFrom" after "btp_CastTo"
    kTypeImplementable = 2,  // an interface Python classes implement: "btp_GetType" before the extra binding
    kTypeOfOnly = 4,  // a static class binding "btp_TypeOf" alone
};

struct PyShTypeInfo {
    const char* name;  // the managed simple name, for the converters' texts
    const char* type_name;  // the Python type's full name
    PyShTypeKind kind;
    uint8_t flags;  // PyShTypeFlags
    PyTypeObject* static_type;  // classes and value types
    PyObject* const* heap_type;  // interfaces: the global that registration fills
    const HostRecordBase* (*host)();  // the host, bound on first use; null with an error set
    const PyHostState* (*state)();  // the aggregate host state; null with an error set
    size_t type_ops;  // the slot of "btp_TypeOf"; the type's cast block follows it
};

VELMOR_INTERNAL_BEGIN
// The wrapper type (null for an interface not registered yet).
inline PyTypeObject* PyShType_Object(const PyShTypeInfo& info)
{
    return info.heap_type ? reinterpret_cast<PyTypeObject*>(*info.heap_type) : info.static_type;
}
VELMOR_INTERNAL_END

// The host-state gate: 0 when the type is usable, else -1 with its TypeError raised.
int PyShType_GateFailed(const PyShTypeInfo& info, const PyHostState* state);
VELMOR_INTERNAL inline int PyShType_Gate(const PyShTypeInfo& info)
{
    const PyHostState* state = info.state();
    return state != nullptr && !state->invalid ? 0 : PyShType_GateFailed(info, state);
}
// The host past the gate; null with the error set.
const HostRecordBase* PyShType_UsableHost(const PyShTypeInfo& info);

// The operations of a type's cast block, wherever its kind puts them after `type_ops`.
enum class PyShTypeOp : uint8_t {
#define PYSH_TYPE_OP(Op, ...) Op,
    VELMOR_CAST_OPS(PYSH_TYPE_OP)
#undef PYSH_TYPE_OP
};

// The slot of one operation of the type's cast block; null for one its kind does not bind.
void* PyShType_OpSlot(const PyShTypeInfo& info, const HostRecordBase* host, PyShTypeOp op);
