// The enumeration pattern: what every enumeration of the 3D module shares. The generated code of
// one enumeration is its data (an PyShEnumInfo), its host class, and one-line glue functions with
// the names the rest of the module links against; the work itself is done here, once.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <string>

#include "host_record.h"
#include "host_state.h"
#include "module_internal.h"
#include "variant_arg.h"

struct PyShEnumMember {
    const char* name;
    long value;
};

// The seven entries of an enumeration host, in binding order.
enum PyShEnumSlot {
    kEnumTypeOf,
    kEnumCastTo,
    kEnumReInterpretObj,
    kEnumAsUniEnum,
    kEnumCastAs,
    kEnumIsAssignable,
    kEnumGetType,
    kEnumSlotCount
};

extern const char* const kPyShEnumEntryNames[kEnumSlotCount];

// The host of an enumeration: the shared host record with the seven slots. Values cross as
// int32, or as uint8 for the byte enumerations; the slots keep the entry's own signature and the
// calls below pick it by the value kind.
class PyShEnumHost {
public:
    bool is_not_valid() const { return record.is_not_valid(); }
    const std::string& error_msg() const { return record.error_msg(); }
    const HostRecordBase& host_record() const { return record; }
    void* slot(PyShEnumSlot which) const { return record.slot(which); }

protected:
    VELMOR_INTERNAL explicit PyShEnumHost(const char* managed_type) : record(managed_type, kPyShEnumEntryNames)
    {
        record.bind_in_module_assembly();
    }

    HostRecord<kEnumSlotCount> record;
};

// The typed forwarders of the record, one per entry, as its C++ users call them. An enumeration's
// exported host class derives from it, so the template keeps default visibility and each of its
// members is internal.
template <typename Value>
class PyShEnumHostOf : public PyShEnumHost {
public:
    VELMOR_INTERNAL int32_t btp_TypeOf(void** out) const { return fn<int32_t (*)(void**)>(kEnumTypeOf)(out); }
    VELMOR_INTERNAL int32_t btp_CastTo(VariantArg* source, Value* out) const
    {
        return fn<int32_t (*)(VariantArg*, Value*)>(kEnumCastTo)(source, out);
    }
    VELMOR_INTERNAL int32_t btp_ReInterpretObj(void* handle, Value* out) const
    {
        return fn<int32_t (*)(void*, Value*)>(kEnumReInterpretObj)(handle, out);
    }
    VELMOR_INTERNAL int32_t btp_AsUniEnum(Value value, void** out) const
    {
        return fn<int32_t (*)(Value, void**)>(kEnumAsUniEnum)(value, out);
    }
    VELMOR_INTERNAL int32_t btp_CastAs(void* handle, Value* out) const
    {
        return fn<int32_t (*)(void*, Value*)>(kEnumCastAs)(handle, out);
    }
    VELMOR_INTERNAL int32_t btp_IsAssignable(void* handle) const { return fn<int32_t (*)(void*)>(kEnumIsAssignable)(handle); }
    VELMOR_INTERNAL int32_t btp_GetType(Value value, void** out) const
    {
        return fn<int32_t (*)(Value, void**)>(kEnumGetType)(value, out);
    }

protected:
    VELMOR_INTERNAL explicit PyShEnumHostOf(const char* managed_type) : PyShEnumHost(managed_type) { }

private:
    template <typename F>
    VELMOR_INTERNAL F fn(PyShEnumSlot which) const
    {
        return record.template fn<F>(which);
    }
};

// The host class of one enumeration: its singleton, bound on first use on the enumeration's
// managed wrapper type. `Self` names the host class the module exports; its members are that
// class's members, so this template stays outside the internal regions.
template <class Self, typename Value, const char* const& ManagedType>
class PyShEnumHostFor : public PyShEnumHostOf<Value> {
public:
    static Self* get_instance()
    {
        static Self host;
        return &host;
    }

protected:
    PyShEnumHostFor() : PyShEnumHostOf<Value>(ManagedType) { }
};

VELMOR_INTERNAL_BEGIN
template <class Host>
const PyShEnumHost* PyShEnumHostRecord()
{
    return Host::get_instance();
}
VELMOR_INTERNAL_END

// One enumeration, as its generated code describes it.
struct PyShEnumInfo {
    const char* name;  // the bare name, which is also the type's __name__ ("LightType")
    const char* module;  // the submodule's full name ("velmor.polyra.entities")
    bool flag;  // IntFlag (else IntEnum)
    bool byte_values;  // values cross as uint8 (else int32)
    const PyShEnumMember* members;
    int member_count;
    PyObject** type;  // the global that registration fills with the built type
    PyMethodDef* methods;  // the nine built-in records, in dictionary order
    const PyShEnumHost* (*host)();  // the host singleton, bound on first use
    bool (*invalidate)();  // the host-state check: true with TypeError set when unusable
};

// The state record of an enumeration, from its own host alone.
PyHostState PyShEnum_ComputeState(const PyShEnumHost* host);

VELMOR_INTERNAL_BEGIN
// The host-state check of an enumeration: true with its TypeError set when it cannot be used.
template <class Host>
bool PyShEnumInvalid()
{
    static const PyHostState state = PyShEnum_ComputeState(Host::get_instance());
    return PyShHostState_Check(state) != 0;
}
VELMOR_INTERNAL_END

// The builder: the enum type from the functional API, with the nine built-ins in its
// dictionary. A new reference, or null with the error set.
PyObject* PyShEnum_Build(const PyShEnumInfo& info);

// The parameter converter: members of the type (or of a subtype) only; the value's low 32 bits
// (8 for byte enumerations) in `out`. 1, or 0 with TypeError "can't build <Name> value from '%s'".
int PyShEnum_FromPy(const PyShEnumInfo& info, PyObject* obj, uint32_t* out);
VELMOR_INTERNAL_BEGIN
// The same into the enumeration's native value.
template <typename Value>
int PyShEnum_FromPyAs(const PyShEnumInfo& info, PyObject* obj, Value* out)
{
    uint32_t value = 0;
    if (!PyShEnum_FromPy(info, obj, &value))
        return 0;
    *out = static_cast<Value>(value);
    return 1;
}
VELMOR_INTERNAL_END
// The result converter: the member for a value, as the enum type decides.
PyObject* PyShEnum_ToPy(const PyShEnumInfo& info, long value);

// The nine built-ins; `first` is the class for class methods and the member for methods.
PyObject* PyShEnum_TypeOf(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_CastTo(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_CastFrom(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_ReinterpretObj(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_AsUniEnum(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_CastAs(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_IsAssignable(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_GetType(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
PyObject* PyShEnum_AssertTp(const PyShEnumInfo& info, PyObject* first, PyObject* arg);
