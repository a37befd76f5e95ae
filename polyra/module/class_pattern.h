// The per-class pattern of the 3D module's wrapper types: what every class shares, once. The
// generated code of a type is data (its PyShTypeInfo, keyword lists, overload and member tables)
// and instantiations of the member templates (member_templates.h); the dispatch over overloads,
// the converters' shared steps and the type objects' common fields are here.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <new>

#include "enum_pattern.h"
#include "host_record.h"
#include "host_state.h"
#include "module_internal.h"
#include "records.h"
#include "thread_exit.h"
#include "thread_ready.h"
#include "type_info.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

// The handle of an instance member's receiver; null with an error set when the instance was made
// without a constructor (or its constructor failed).
void* PyShClass_Unbound(PyObject* self);
inline void* PyShClass_SelfHandle(PyObject* self)
{
    void* handle = fn_inline_handle(self);
    return handle != nullptr ? handle : PyShClass_Unbound(self);
}

// Slots of the type object.
// A new wrapper object of `type` with no handle yet and the given kind word (0 reference, 1 value).
PyObject* PySh_NewSealed(PyTypeObject* type, int32_t kind);
// Stores a constructor's handle in `self` once the call succeeded, releasing the handle a second
// __init__ replaces; on a pending error the new handle is released instead. 0, or -1.
int PySh_BindSealed(PyObject* self, void* handle, void (*release)(void*));
PyObject* PyShClass_New(const PyShTypeInfo& info, PyTypeObject* type);
// Stores the handle a constructor returned; the handle it replaces is released only then.
int PyShClass_Bind(PyObject* self, void* handle);

// The converters: an "O&" converter to a borrowed handle (None, an instance of the class or of a
// subtype, a managed object the class is assignable from), and a new wrapper of the declared class
// owning a returned handle.
int PyShClass_FromPy(const PyShTypeInfo& info, PyObject* obj, void** out);
PyObject* PyShClass_ToPy(const PyShTypeInfo& info, void* handle);

// The failure of an item entry: IndexError "list index out of range" for status 2, else the
// managed side's error (a SystemError when the entry set none). Always null.
PyObject* PyShClass_ItemStatus(int32_t status);
// An item index that does not fit the entries' 32 bits: OverflowError, -1; else 0.
int PyShIndex_Check(Py_ssize_t index);
// Deleting an item of a type whose items can only be set: TypeError, -1.
int PyShItem_NoDelete(PyObject* self);

// Deleting a property.
int PyShClass_NoDelete(PyObject* self, const char* property);

// A result that the managed side built as a Python object (strings, bytes, `object` values).
PyObject* PyShClass_ReadyResult(PyObject* result);

// What an argument's converter can refuse without running: a cheap test that never refuses a
// value the converter would take.
enum PyShArgCheck : uint8_t {
    kArgAny,  // anything may convert (classes, objects, collections)
    kArgBool,  // exactly bool
    kArgInt,  // int, not bool
    kArgFloat,  // float
    kArgStrOrNone,  // str or None
    kArgEnum,  // a member of the enumeration in `enum_info`
    kArgNotScalar,  // streams: no exact str, int, float or bool (the io classes do not take them in)
    kArgStr,  // str (characters)
    kArgTupleOrNone,  // tuple or None (versions)
    kArgValue,  // value types: no None and no plain Python data (none of them carries a handle)
    kArgList,  // out parameters: exactly a list
};

struct PyShArgSpec {
    PyShArgCheck check;
    const PyShEnumInfo* enum_info;  // kArgEnum: the enumeration
};

// Overload dispatch. An attempt parses the arguments for its overload: 0 when the parse failed
// (its error pending), 1 when the overload ran (its result in *result, null with an error set).
struct PyShOverload;
typedef int (*PyShAttempt)(const PyShOverload& overload, PyObject* self, PyObject* args, PyObject* kwargs,
                           PyObject** result);

struct PyShOverload {
    PyShAttempt attempt;
    const char* const* keywords;  // null-terminated, one per parameter
    int count;
    const PyShArgSpec* args;  // `count` pre-checks
    const char* member;  // the Python member's name (the texts of unbound interface instances)
};

// When set, dispatch parses every overload in turn without the pre-checks (tests compare both).
extern "C" bool PyShDispatch_ParseEvery;

// Tries the overloads in order; the first whose arguments convert is called and its outcome is
// final. When none converts, TypeError with the list of every overload's message. A parse error
// that is not about the argument (an interrupt, an exit, MemoryError, RecursionError: see
// PyShlErr_PendingMustPropagate) ends the call as itself, in whichever overload it is raised. A
// member with one overload runs it alone: its parse error is the member's.
PyObject* PyShDispatch(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs);
// The error of a failed parse as dispatch keeps it: the value, normalised (None when there was
// none), with nothing left pending; and such a value pending again (the reference is taken over).
PyObject* PyShDispatch_TakeError();
void PyShDispatch_RestoreError(PyObject* value);
// The same for constructors: 0, or -1 with the error set.
int PyShDispatchInit(const PyShOverload* overloads, int count, PyObject* self, PyObject* args, PyObject* kwargs);

VELMOR_INTERNAL_BEGIN
// A member with one overload calls its attempt directly.
template <size_t N>
PyObject* PyShCall(const PyShOverload (&overloads)[N], PyObject* self, PyObject* args, PyObject* kwargs)
{
    if constexpr (N == 1) {
        PyObject* result = nullptr;
        overloads[0].attempt(overloads[0], self, args, kwargs, &result);
        return result;
    } else {
        return PyShDispatch(overloads, static_cast<int>(N), self, args, kwargs);
    }
}
template <size_t N>
int PyShInit(const PyShOverload (&overloads)[N], PyObject* self, PyObject* args, PyObject* kwargs)
{
    if constexpr (N == 1) {
        PyObject* result = nullptr;
        if (!overloads[0].attempt(overloads[0], self, args, kwargs, &result) || result == nullptr)
            return -1;
        Py_DECREF(result);
        return 0;
    } else {
        return PyShDispatchInit(overloads, static_cast<int>(N), self, args, kwargs);
    }
}
template <size_t N>
PyObject* PyShCallStatic(const PyShTypeInfo& info, const PyShOverload (&overloads)[N], PyObject* args,
                         PyObject* kwargs)
{
    if (PyShType_Gate(info) < 0)
        return nullptr;
    return PyShCall(overloads, nullptr, args, kwargs);
}
VELMOR_INTERNAL_END

VELMOR_INTERNAL_BEGIN
// Whether a call gives exactly `count` arguments, all by position (no keywords): then the
// member's parse runs each parameter's converter on its item itself, as the interpreter's parser
// would, and only other calls go through the parser.
inline bool PyShArgs_AllPositional(PyObject* args, PyObject* kwargs, Py_ssize_t count)
{
    return PyTuple_GET_SIZE(args) == count && (kwargs == nullptr || PyDict_Size(kwargs) == 0);
}
VELMOR_INTERNAL_END

// The parse of an overload through the interpreter's parser: one "O&" per parameter, in order,
// with the overload's keywords; `converters` and `destinations` give each parameter's converter
// and what it fills. A call with no argument tuple (a method without parameters) parses.
typedef int (*PyShConverter)(PyObject*, void*);
bool PyShParse(const PyShOverload& overload, PyObject* args, PyObject* kwargs, const PyShConverter* converters,
               void* const* destinations);

// Type objects: the fields every wrapper class shares, filled once before registration readies it.
PyTypeObject PyShClass_Type(const char* name, PyTypeObject* base, PyMethodDef* methods, PyGetSetDef* getset,
                            newfunc tp_new, initproc tp_init, PySequenceMethods* sequence, getiterfunc iter);

VELMOR_INTERNAL_BEGIN
// A property record: no docstring, no closure (the name is not const in every interpreter's record).
constexpr PyGetSetDef PyShProperty(const char* name, getter get, setter set)
{
    return PyGetSetDef {const_cast<char*>(name), get, set, nullptr, nullptr};
}
VELMOR_INTERNAL_END

// Installs one static-field descriptor per record into the type's dictionary, in order; 0, or -1
// with ImportError -1020 naming the type and the field.
int PyShClass_InstallStatics(PyTypeObject* type, PyGetSetDef* const* records, int count);
VELMOR_INTERNAL_BEGIN
template <size_t N>
int PyShInstallStatics(PyTypeObject* type, PyGetSetDef* const (&records)[N])
{
    return PyShClass_InstallStatics(type, records, static_cast<int>(N));
}
VELMOR_INTERNAL_END

// Generated glue runs code that may throw (the first use of a host builds its message). Nothing
// thrown may reach the interpreter: a thrown error becomes a Python one and the result is null.
struct PyShErrorSet { };  // thrown where a Python error is already set

VELMOR_INTERNAL_BEGIN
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
    if (!PyShThread_Ready())  // nothing could be thrown on this thread
        return PyErr_NoMemory(), nullptr;
    try {
        return body();
    } catch (const PyShErrorSet&) {
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
        PyErr_SetString(PyExc_SystemError, "unexpected native failure");
    }
    return nullptr;
}
VELMOR_INTERNAL_END

// A nullable enumeration result: None without a value, else the member.
PyObject* PyShNullable_EnumToPy(const PyShEnumInfo& info, uint32_t has_value, long value);
