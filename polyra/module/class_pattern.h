// The per-class pattern of the 3D module's wrapper classes: what every class shares, once. The
// generated code of a class is its data (a PyShClassInfo, keyword lists, overload tables), its host
// record, and small glue functions that parse, call one entry slot and convert the result; the
// dispatch over overloads, the converters' shared steps, the gates and the cast built-ins are here.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <new>

#include "enum_pattern.h"
#include "host_record.h"
#include "records.h"
#include "host_state.h"
#include "variant_arg.h"

// One class, as its generated code describes it.
struct PyShClassInfo {
    const char* name;  // the managed simple name, for the converter's text
    PyTypeObject* type;  // the wrapper type
    const HostRecordBase* (*host)();  // the host, bound on first use; null with an error set
    const PyHostState* (*state)();  // the aggregate host state; null with an error set
    size_t type_ops;  // the slot of "btp_TypeOf"; the other four follow it
};

// The host-state gate: 0 when the class is usable, else -1 with its TypeError raised.
int PyShClass_Gate(const PyShClassInfo& info);

// The handle of an instance member's receiver; null with an error set when the instance was made
// without a constructor (or its constructor failed).
void* PyShClass_SelfHandle(PyObject* self);

// Slots of the type object.
// A new wrapper object of `type` with no handle yet and the given kind word (0 reference, 1 value).
PyObject* PySh_NewSealed(PyTypeObject* type, int32_t kind);
// Stores a constructor's handle in `self` once the call succeeded, releasing the handle a second
// __init__ replaces; on a pending error the new handle is released instead. 0, or -1.
int PySh_BindSealed(PyObject* self, void* handle, void (*release)(void*));
// "btp_ReInterpretObj" through a bound entry: any managed object's handle in, a new wrapper of
// `type` (None for a null answer) out.
PyObject* PySh_ReinterpretThrough(void* entry, PyObject* value, PyTypeObject* type);
PyObject* PyShClass_New(const PyShClassInfo& info, PyTypeObject* type);
// Stores the handle a constructor returned; the handle it replaces is released only then.
int PyShClass_Bind(PyObject* self, void* handle);

// The converters: an "O&" converter to a borrowed handle (None, an instance of the class or of a
// subtype, a managed object the class is assignable from), and a new wrapper of the declared class
// owning a returned handle.
int PyShClass_FromPy(const PyShClassInfo& info, PyObject* obj, void** out);
PyObject* PyShClass_ToPy(const PyShClassInfo& info, void* handle);

// The failure of an item entry: IndexError "list index out of range" for status 2, else the
// managed side's error (a SystemError when the entry set none). Always null.
PyObject* PyShClass_ItemStatus(int32_t status);

// Deleting a property.
int PyShClass_NoDelete(PyObject* self, const char* property);

// A result that the managed side built as a Python object (strings, bytes, `object` values).
PyObject* PyShClass_ReadyResult(PyObject* result);

// "btp_TypeOf" through its slot, as the cast built-ins of classes and interfaces call it: the
// Type wrapper of the handle it writes.
PyObject* PyShCast_TypeOf(void* slot);

// The cast built-ins of a reference class.
PyObject* PyShClass_TypeOf(const PyShClassInfo& info);
PyObject* PyShClass_CastTo(const PyShClassInfo& info, PyObject* value);
PyObject* PyShClass_CastFrom();
PyObject* PyShClass_ReinterpretObj(const PyShClassInfo& info, PyObject* value);
PyObject* PyShClass_CastAs(const PyShClassInfo& info, PyObject* value);
PyObject* PyShClass_IsAssignable(const PyShClassInfo& info, PyObject* value);

// Overload dispatch. An attempt parses the arguments for one overload: 0 when the parse failed
// (its error pending), 1 when the overload ran (its result in *result, null with an error set).
typedef int (*PyShAttempt)(PyObject* self, PyObject* args, PyObject* kwargs, PyObject** result);

// What an argument's converter can refuse without running: a cheap test that never refuses a
// value the converter would take.
enum PyShArgCheck : uint8_t {
    kArgAny,  // anything may convert (classes, objects, collections)
    kArgBool,  // exactly bool
    kArgInt,  // int, not bool
    kArgFloat,  // float
    kArgStrOrNone,  // str or None
    kArgEnum,  // a member of the enumeration in `enum_type`
    kArgNotScalar,  // streams: no exact str, int, float or bool (the io classes do not take them in)
    kArgStr,  // str (characters)
    kArgTupleOrNone,  // tuple or None (versions)
    kArgValue,  // value types: no None and no plain Python data (none of them carries a handle)
    kArgList,  // out parameters: exactly a list
};

struct PyShArgSpec {
    PyShArgCheck check;
    PyObject* const* enum_type;  // kArgEnum: the enumeration's global
};

struct PyShOverload {
    PyShAttempt attempt;
    const char* const* keywords;  // null-terminated, one per parameter
    int count;
    const PyShArgSpec* args;
};

// When set, dispatch parses every overload in turn without the pre-checks (tests compare both).
extern "C" bool PyShDispatch_ParseEvery;

// Tries the overloads in order; the first whose arguments convert is called and its outcome is
// final. When none converts, TypeError with the list of every overload's message.
PyObject* PyShDispatch(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs);
// The same for constructors: 0, or -1 with the error set.
int PyShDispatchInit(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs);

// Whether a call gives exactly `count` arguments, all by position (no keywords): then the
// generated parse runs each parameter's converter on its item itself, as the interpreter's parser
// would, and only other calls go through the parser.
inline bool PyShArgs_AllPositional(PyObject* args, PyObject* kwargs, Py_ssize_t count)
{
    return PyTuple_GET_SIZE(args) == count && (kwargs == nullptr || PyDict_Size(kwargs) == 0);
}

// Whether the arguments can parse for the overload at all (count, keywords, cheap type tests).
bool PyShOverload_MayParse(const PyShOverload& overload, PyObject* args, PyObject* kwargs);

// Type objects: the fields every wrapper class shares, filled once before registration readies it.
bool PyShClass_FillType(PyTypeObject& type, const char* name, PyTypeObject* base, PyMethodDef* methods,
                        PyGetSetDef* getset, newfunc tp_new, initproc tp_init);

// Installs one static-field descriptor per record into the type's dictionary, in order; 0, or -1
// with ImportError -1020 naming the type and the field.
int PyShClass_InstallStatics(PyTypeObject* type, PyGetSetDef* const* records, int count);

// Generated glue runs code that may throw (the first use of a host builds its message). Nothing
// thrown may reach the interpreter: a thrown error becomes a Python one and the result is null.
struct PyShErrorSet { };  // thrown where a Python error is already set

template <typename T>
T* PyShRequire(T* value)
{
    if (value == nullptr)
        throw PyShErrorSet {};
    return value;
}

template <typename F>
auto PyShGuarded(F body) -> decltype(body())
{
    try {
        return body();
    } catch (const PyShErrorSet&) {
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected native failure");
    }
    return nullptr;
}

// The decimal and GUID values of the boundary, passed to an entry by address and returned by value.
struct PyShDecimalArg {
    uint32_t d[4];  // lo, mid, hi, flags
};
struct PyShGuidArg {
    uint8_t g[16];  // the bytes_le order
};
static_assert(sizeof(PyShDecimalArg) == 16 && sizeof(PyShGuidArg) == 16, "boundary value layout");

// "O&" converters of decimal and GUID parameters into those records (the decimal words start at 0).
int PyShDecimal_Converter(PyObject* obj, void* out);
int PyShGuid_Converter(PyObject* obj, void* out);

// "O&" converters of class and enumeration parameters, for any class or enumeration whether or
// not it exports a converter of its own.
template <const PyShClassInfo* Info>
int PyShClass_Converter(PyObject* obj, void* out)
{
    return PyShClass_FromPy(*Info, obj, static_cast<void**>(out));
}

// A nullable argument: the record passed by value, and the view through which a converter fills
// its value (None leaves it without one).
template <typename Record>
struct PyShNullableArg {
    Record record{};
    PyNullableGenArg view{0, &record.value};

    PyShNullableArg() = default;
    PyShNullableArg(const PyShNullableArg&) = delete;
    PyShNullableArg& operator=(const PyShNullableArg&) = delete;

    Record pass()
    {
        record.has_value = view.has_value;
        return record;
    }
};

template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
int PyShNullable_Converter(PyObject* obj, void* out)
{
    return Convert(obj, &static_cast<PyShNullableArg<Record>*>(out)->view);
}

template <typename Record, const PyShEnumInfo* Info>
int PyShNullable_EnumConverter(PyObject* obj, void* out)
{
    auto* arg = static_cast<PyShNullableArg<Record>*>(out);
    if (obj == Py_None)
        return 1;
    uint32_t value = 0;
    if (!PyShEnum_FromPy(*Info, obj, &value))
        return 0;
    arg->record.value = static_cast<decltype(arg->record.value)>(value);
    arg->view.has_value = 1;
    return 1;
}

// A nullable enumeration result: None without a value, else the member.
PyObject* PyShNullable_EnumToPy(const PyShEnumInfo& info, uint32_t has_value, long value);

template <typename Value, const PyShEnumInfo* Info>
int PyShEnum_Converter(PyObject* obj, void* out)
{
    uint32_t value = 0;
    if (!PyShEnum_FromPy(*Info, obj, &value))
        return 0;
    *static_cast<Value*>(out) = static_cast<Value>(value);
    return 1;
}
