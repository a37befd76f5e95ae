// The enumeration pattern: what every enumeration of the 3D module shares. The generated code of
// one enumeration is its data (an PyShEnumInfo), its host class, and one-line glue functions with
// the names the rest of the module links against; the work itself is done here, once.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "cast_block.def"
#include "host_record.h"
#include "host_state.h"
#include "module_internal.h"
#include "variant_arg.h"

struct PyShEnumMember {
    const char* name;
    long value;
};

VELMOR_INTERNAL_BEGIN
// The entries of an enumeration host, in binding order: the operations of the cast block's table
// that enumerations bind (kind letter 'e'), each at its place among them.
namespace pysh_enum_slots {
enum Row : size_t {
#define PYSH_ENUM_ROW(Op, ...) kRow##Op,
    VELMOR_CAST_OPS(PYSH_ENUM_ROW)
#undef PYSH_ENUM_ROW
        kRowCount
};
constexpr const char* kKinds[] = {
#define PYSH_ENUM_KINDS(Op, kinds, ...) kinds,
    VELMOR_CAST_OPS(PYSH_ENUM_KINDS)
#undef PYSH_ENUM_KINDS
};
constexpr const char* kEntries[] = {
#define PYSH_ENUM_ENTRY(Op, ...) "btp_" #Op,
    VELMOR_CAST_OPS(PYSH_ENUM_ENTRY)
#undef PYSH_ENUM_ENTRY
};
constexpr bool binds(size_t row)
{
    for (const char* k = kKinds[row]; *k; ++k)
        if (*k == 'e')
            return true;
    return false;
}
// The slot of a row's operation, or kUnbound for one enumerations do not bind.
constexpr size_t kUnbound = 255;
constexpr size_t slot(size_t row)
{
    size_t before = 0;
    for (size_t i = 0; i < row; ++i)
        before += binds(i);
    return binds(row) ? before : kUnbound;
}
constexpr size_t count()
{
    size_t n = 0;
    for (size_t i = 0; i < kRowCount; ++i)
        n += binds(i);
    return n;
}
}  // namespace pysh_enum_slots
VELMOR_INTERNAL_END

enum PyShEnumSlot {
#define PYSH_ENUM_SLOT(Op, ...) kEnum##Op = pysh_enum_slots::slot(pysh_enum_slots::kRow##Op),
    VELMOR_CAST_OPS(PYSH_ENUM_SLOT)
#undef PYSH_ENUM_SLOT
        kEnumSlotCount = pysh_enum_slots::count()
};

// The entry names the record binds, in slot order.
struct PyShEnumEntryNames {
    const char* names[kEnumSlotCount];
};
extern const PyShEnumEntryNames kPyShEnumEntryNames;

// The host of an enumeration: the shared host record with its slots. Values cross as int32, or as
// uint8 for the byte enumerations; the slots keep the entry's own signature and the built-ins
// pick it by the value kind.
class PyShEnumHost {
public:
    bool is_not_valid() const { return record.is_not_valid(); }
    const std::string& error_msg() const { return record.error_msg(); }
    const HostRecordBase& host_record() const { return record; }
    void* slot(PyShEnumSlot which) const { return record.slot(which); }

protected:
    VELMOR_INTERNAL explicit PyShEnumHost(const char* managed_type) : record(managed_type, kPyShEnumEntryNames.names)
    {
        record.bind_in_module_assembly();
    }

    HostRecord<kEnumSlotCount> record;
};

// The host class of one enumeration: its singleton, bound on first use on the enumeration's
// managed wrapper type. `Self` names the host class the module exports; its members are that
// class's members, so this template stays outside the internal regions. `Value` is the native
// value type the entries take (int32_t or uint8_t), which the built-ins read from the info record.
template <class Self, typename Value, const char* const& ManagedType>
class PyShEnumHostFor : public PyShEnumHost {
public:
    static Self* get_instance()
    {
        static Self host;
        return &host;
    }

protected:
    PyShEnumHostFor() : PyShEnumHost(ManagedType) { }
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
