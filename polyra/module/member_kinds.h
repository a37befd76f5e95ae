// How each kind of managed parameter and result crosses a member's entry slot: the C++ twin of
// the generator's table of type kinds (tools/wrapgen/kinds.py). One row there names one holder
// and one result here.
//
// An argument holder is made before the parse and owns what its conversion holds, giving it back
// in its destructor, whatever path the member takes:
//   Native           the entry's native argument type
//   spec             the dispatch pre-check (a cheap test that never refuses what converts)
//   convert(o, h)    the "O&" converter into the holder at `h`; 1 (or Py_CLEANUP_SUPPORTED), or 0
//                    with its error
//   raw(o, v)        the same into a bare value (a reverse call's destination)
//   pass()           the native argument, lent for the call
//   done()           right after the call: gives back what is lent only for the call (a view)
//   deliver()        after a call without error: stores an output into its list; false with the
//                    error set (an output not delivered is released by the destructor)
// A result trait converts what an entry returns:
//   Native           the entry's native result type
//   to_py(r)         a new reference, or null with the error; takes over what `r` owns
//   release(r)       gives back what `r` owns when no Python object is made of it
//   take(r)          a reverse call's argument: a new object made of the native value (never null
//                    on success), taking over what `r` owns
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "byref_convert.h"
#include "bytes_convert.h"
#include "class_pattern.h"
#include "datetime_convert.h"
#include "decimal_convert.h"
#include "guid_convert.h"
#include "host_access.h"
#include "array_types.h"
#include "interface_pattern.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "records.h"
#include "scalar_convert.h"
#include "stream_converter.h"
#include "stream_wrapper.h"
#include "string_convert.h"
#include "sysobj_translate.h"
#include "value_pattern.h"
#include "variant_arg.h"
#include "version_convert.h"

// The decimal and GUID values of the boundary, passed to an entry by address and returned by value.
struct PyShDecimalArg {
    uint32_t d[4];  // lo, mid, hi, flags
};
struct PyShGuidArg {
    uint8_t g[16];  // the bytes_le order
};
static_assert(sizeof(PyShDecimalArg) == 16 && sizeof(PyShGuidArg) == 16, "boundary value layout");

VELMOR_INTERNAL_BEGIN
namespace pysh_kinds {

// What every holder has unless it says otherwise. What owns the handles its conversion reads is
// kept by the one keep of the call that holds it (member_templates.h), not by each holder; a
// holder whose conversion never reads a handle (a number, a text, a date) says so, and a call
// of only such holders on a receiver with its handle inline has no keep.
struct ArgBase {
    static constexpr bool reads_handles = true;
    void done() { }
    bool deliver() { return true; }
    ArgBase() = default;
    ArgBase(const ArgBase&) = delete;
    ArgBase& operator=(const ArgBase&) = delete;
};

// A value converted into its native form and passed by value (numbers, characters, enumerations,
// date-time ticks, class handles).
template <typename T, int (*Convert)(PyObject*, T*), PyShArgCheck Check, bool Reads = true>
struct ByValue : ArgBase {
    static constexpr bool reads_handles = Reads;
    typedef T Native;
    typedef T Value;
    static constexpr PyShArgSpec spec {Check, nullptr};
    T value {};
    static int raw(PyObject* obj, T* out) { return Convert(obj, out); }
    static int convert(PyObject* obj, void* self) { return Convert(obj, &static_cast<ByValue*>(self)->value); }
    T pass() { return value; }
};

// A record the entry reads by address (strings, `object` values, streams, value types,
// interfaces, collections, decimals, GUIDs, versions).
template <typename T>
inline T empty_record()
{
    return T {};
}
template <>
inline PyStringArg empty_record<PyStringArg>()
{
    return PyStringArg {-1, 0, nullptr};
}
template <>
inline PySysVersionArg empty_record<PySysVersionArg>()
{
    return PySysVersionArg {-1, 0, 0, 0, 0};
}

template <typename T, int (*Convert)(PyObject*, T*), PyShArgCheck Check, typename Passed = T*, bool Reads = true>
struct ByAddress : ArgBase {
    static constexpr bool reads_handles = Reads;
    typedef Passed Native;
    typedef T Value;
    static constexpr PyShArgSpec spec {Check, nullptr};
    T value = empty_record<T>();
    static int raw(PyObject* obj, T* out) { return Convert(obj, out); }
    static int convert(PyObject* obj, void* self) { return Convert(obj, &static_cast<ByAddress*>(self)->value); }
    Passed pass() { return &value; }
};

// The same, for a conversion that never reads a handle.
template <typename T, int (*Convert)(PyObject*, T*), PyShArgCheck Check>
using Scalar = ByValue<T, Convert, Check, false>;
template <typename T, int (*Convert)(PyObject*, T*), PyShArgCheck Check, typename Passed = T*>
using ScalarAt = ByAddress<T, Convert, Check, Passed, false>;

inline int to_bool(PyObject* obj, bool* out)
{
    return fn_conv_py_bool_to_clr_bool(obj, out);
}
inline int to_decimal(PyObject* obj, PyShDecimalArg* out)
{
    *out = PyShDecimalArg {};
    return fn_conv_py_decimal_to_clr_decimal(obj, out->d);
}
inline int to_guid(PyObject* obj, PyShGuidArg* out)
{
    return fn_conv_py_uuid_to_clr_guid(obj, out->g);
}
inline int to_object(PyObject* obj, VariantArg* out)
{
    return fn_conv_py_variant_to_clr_variant(obj, out);
}

template <const PyShTypeInfo* Info>
int to_class(PyObject* obj, void** out)
{
    return PyShClass_FromPy(*Info, obj, out);
}
template <const PyShTypeInfo* Info>
int to_value(PyObject* obj, VariantArg* out)
{
    return PyShValue_FromPy(*Info, obj, out);
}
template <const PyShTypeInfo* Info>
int to_interface(PyObject* obj, VariantArg* out)
{
    return PyShIface_FromPy(*Info, obj, out);
}

// A byte array: a view of a bytes-like object, held until the call returned.
struct Bytes : ArgBase {
    typedef PyBytesArg* Native;
    static constexpr PyShArgSpec spec {kArgAny, nullptr};
    Py_buffer view {};
    PyBytesArg value {0, &view, nullptr, 0};
    static int convert(PyObject* obj, void* self) { return fn_conv_py_bytes_to_clr_bytes(obj, &static_cast<Bytes*>(self)->value); }
    PyBytesArg* pass() { return &value; }
    void done() { fn_release_py_bytes_arg(&value); }
    ~Bytes() noexcept(false) { fn_release_py_bytes_arg(&value); }
};

// A System.Type: the handle, and the object a wrapper class's `_type_of` made for it.
struct Type : ArgBase {
    typedef void* Native;
    static constexpr PyShArgSpec spec {kArgAny, nullptr};
    PyEphObjArg value {nullptr, nullptr};
    static int convert(PyObject* obj, void* self)
    {
        return wrpPye_conv_py_to_clr_FFFFFFF_Type(obj, &static_cast<Type*>(self)->value);
    }
    void* pass() { return value.handle; }
    ~Type() noexcept(false) { PyShCleanupRelease(value.temp); }
};

template <typename V, const PyShEnumInfo* Info>
int to_enum(PyObject* obj, V* out)
{
    uint32_t value = 0;
    if (!PyShEnum_FromPy(*Info, obj, &value))
        return 0;
    *out = static_cast<V>(value);
    return 1;
}

template <typename V, const PyShEnumInfo* Info>
struct Enum : ByValue<V, to_enum<V, Info>, kArgEnum> {
    static constexpr PyShArgSpec spec {kArgEnum, Info};
};

// A nullable value: the record passed by value, and the view through which a converter fills its
// value (None leaves it without one).
template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
struct Nullable : ArgBase {
    typedef Record Native;
    static constexpr PyShArgSpec spec {kArgAny, nullptr};
    Record record {};
    PyNullableGenArg view {0, &record.value};
    static int convert(PyObject* obj, void* self) { return Convert(obj, &static_cast<Nullable*>(self)->view); }
    Record pass()
    {
        record.has_value = view.has_value;
        return record;
    }
};

template <typename Record, const PyShEnumInfo* Info>
int to_nullable_enum(PyObject* obj, PyNullableGenArg* arg)
{
    if (obj == Py_None)
        return 1;
    uint32_t value = 0;
    if (!PyShEnum_FromPy(*Info, obj, &value))
        return 0;
    *static_cast<decltype(Record::value)*>(arg->value) = static_cast<decltype(Record::value)>(value);
    arg->has_value = 1;
    return 1;
}

// A nullable value type: the element's VariantArg, and the record that passes its address (no
// address without a value).
template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
struct NullableValue : ArgBase {
    typedef Record Native;
    static constexpr PyShArgSpec spec {kArgAny, nullptr};
    VariantArg element {0, nullptr};
    PyNullableGenArg view {0, &element};
    static int convert(PyObject* obj, void* self) { return Convert(obj, &static_cast<NullableValue*>(self)->view); }
    Record pass()
    {
        Record record {};
        record.has_value = view.has_value;
        record.value = view.has_value ? &element : nullptr;
        return record;
    }
};

// An out parameter: exactly a list, and the local of the element's native result kind that the
// entry fills; after the call the output goes into the list, converted as a result of its type.
template <class Element>
struct Out : ArgBase {
    typedef typename Element::Native* Native;
    static constexpr PyShArgSpec spec {kArgList, nullptr};
    PyObject* list = nullptr;
    typename Element::Native output {};
    bool delivered = false;
    static int convert(PyObject* obj, void* self)
    {
        return fn_conv_py_orefpar_to_clr_orefpar(obj, &static_cast<Out*>(self)->list);
    }
    Native pass() { return &output; }
    bool deliver()
    {
        delivered = true;
        return fn_push_parbyref_outvalue(list, Element::to_py(output)) == 0;
    }
    ~Out() noexcept(false)
    {
        if (!delivered && PyShHoldsLock())
            Element::release(output);
    }
};

// Results.

// Numbers and flags by value.
template <typename T, PyObject* (*Make)(T)>
struct Plain {
    typedef T Native;
    static PyObject* to_py(T value) { return Make(value); }
    static void release(T&) { }
    static PyObject* take(T value) { return Make(value); }
};

inline PyObject* make_bool(bool value)
{
    return PyBool_FromLong(static_cast<long>(value) & 0xFF);
}
template <typename T>
PyObject* make_long(T value)
{
    return PyLong_FromLong(static_cast<long>(value));
}
template <typename T>
PyObject* make_ulong(T value)
{
    return PyLong_FromUnsignedLong(static_cast<unsigned long>(value));
}
inline PyObject* make_longlong(int64_t value)
{
    return PyLong_FromLongLong(value);
}
inline PyObject* make_ulonglong(uint64_t value)
{
    return PyLong_FromUnsignedLongLong(value);
}
template <typename T>
PyObject* make_float(T value)
{
    return PyFloat_FromDouble(static_cast<double>(value));
}

// A Python object the managed side built (strings, byte arrays, `object` values, dates and
// times); a null one is None.
struct Ready {
    typedef PyObject* Native;
    static PyObject* to_py(PyObject* value) { return PyShClass_ReadyResult(value); }
    static void release(PyObject*& value) { Py_CLEAR(value); }
    static PyObject* take(PyObject* value) { return PyShIface_TakeArgument(value); }
};

// A handle owned by the receiver, made into a wrapper by `Make`.
template <PyObject* (*Make)(void*)>
struct Handle {
    typedef void* Native;
    static PyObject* to_py(void* handle) { return Make(handle); }
    static void release(void*& handle)
    {
        fn_release_clr_handle(handle);
        handle = nullptr;
    }
    static PyObject* take(void* handle) { return Make(handle); }
};

template <const PyShTypeInfo* Info>
PyObject* make_class(void* handle)
{
    return PyShClass_ToPy(*Info, handle);
}
template <const PyShTypeInfo* Info>
PyObject* make_value(void* handle)
{
    return PyShValue_ToPy(*Info, handle);
}

// A {kind, pointer} pair: kind 2 a lent Python object, 6 an owned one, any other a handle.
template <PyObject* (*Make)(const VariantArg&)>
struct Variant {
    typedef VariantArg Native;
    static PyObject* to_py(const VariantArg& value) { return Make(value); }
    static void release(VariantArg& value)
    {
        PyShIface_DropVariant(value);
        value = VariantArg {0, nullptr};
    }
    static PyObject* take(const VariantArg& value) { return Make(value); }
};

template <const PyShTypeInfo* Info>
PyObject* make_interface(const VariantArg& value)
{
    return PyShIface_VariantToPy(*Info, value);
}
inline PyObject* make_stream(const VariantArg& value)
{
    return wrpPye_conv_clr_to_py_stream(value);
}

template <typename V, const PyShEnumInfo* Info>
PyObject* make_enum(V value)
{
    return PyShEnum_ToPy(*Info, static_cast<long>(value));
}

// Records returned by value.
template <typename T, PyObject* (*Make)(const T&)>
struct Record {
    typedef T Native;
    static PyObject* to_py(const T& value) { return Make(value); }
    static void release(T&) { }
};

inline PyObject* make_decimal(const PyShDecimalArg& value)
{
    return fn_conv_clr_decimal_to_py_decimal(value.d);
}
inline PyObject* make_guid(const PyShGuidArg& value)
{
    return fn_conv_clr_guid_to_py_uuid(value.g);
}
inline PyObject* make_version(const PySysVersionArg& value)
{
    return fn_write_py_sysversion(&value);
}

// Nullable results: None without a value, else the value as its own kind. What the record holds
// is given back whatever its flag says.
template <typename Record, const PyShEnumInfo* Info>
struct NullableEnum {
    typedef Record Native;
    static PyObject* to_py(const Record& r) { return PyShNullable_EnumToPy(*Info, r.has_value, r.value); }
    static void release(Record&) { }
};

template <typename Record, PyObject* (*Make)(const Record&)>
struct NullableHandle {
    typedef Record Native;
    static PyObject* to_py(const Record& r) { return Make(r); }
    static void release(Record& r)
    {
        fn_release_clr_handle(r.value);
        r.value = nullptr;
    }
};

template <typename Record, PyObject* (*Make)(const Record&)>
struct NullableObject {
    typedef Record Native;
    static PyObject* to_py(const Record& r) { return Make(r); }
    static void release(Record& r) { Py_CLEAR(r.value); }
};

template <typename Record, PyObject* (*Make)(const Record&)>
struct NullablePlain {
    typedef Record Native;
    static PyObject* to_py(const Record& r) { return Make(r); }
    static void release(Record&) { }
};

}  // namespace pysh_kinds

// The kinds by the names the generator's table gives them.
// Parameters.
typedef pysh_kinds::Scalar<bool, pysh_kinds::to_bool, kArgBool> PyShArgBool;
typedef pysh_kinds::Scalar<int8_t, fn_conv_py_long_to_clr_int8, kArgInt> PyShArgInt8;
typedef pysh_kinds::Scalar<uint8_t, fn_conv_py_ulong_to_clr_uint8, kArgInt> PyShArgUInt8;
typedef pysh_kinds::Scalar<int16_t, fn_conv_py_long_to_clr_int16, kArgInt> PyShArgInt16;
typedef pysh_kinds::Scalar<uint16_t, fn_conv_py_ulong_to_clr_uint16, kArgInt> PyShArgUInt16;
typedef pysh_kinds::Scalar<int32_t, fn_conv_py_long_to_clr_int32, kArgInt> PyShArgInt32;
typedef pysh_kinds::Scalar<uint32_t, fn_conv_py_ulong_to_clr_uint32, kArgInt> PyShArgUInt32;
typedef pysh_kinds::Scalar<int64_t, fn_conv_py_long_to_clr_int64, kArgInt> PyShArgInt64;
typedef pysh_kinds::Scalar<uint64_t, fn_conv_py_ulong_to_clr_uint64, kArgInt> PyShArgUInt64;
typedef pysh_kinds::Scalar<float, fn_conv_py_float_to_clr_float, kArgFloat> PyShArgFloat;
typedef pysh_kinds::Scalar<double, fn_conv_py_float_to_clr_double, kArgFloat> PyShArgDouble;
typedef pysh_kinds::Scalar<uint16_t, fn_conv_py_string_to_clr_char, kArgStr> PyShArgChar;
typedef pysh_kinds::Scalar<int64_t, fn_conv_py_datetime_to_clr_datetime, kArgAny> PyShArgDateTime;
typedef pysh_kinds::Scalar<int64_t, fn_conv_py_datetimedelta_to_clr_timespan, kArgAny> PyShArgTimeSpan;
typedef pysh_kinds::ScalarAt<PyStringArg, fn_conv_py_string_to_clr_string, kArgStrOrNone> PyShArgString;
typedef pysh_kinds::ByAddress<VariantArg, pysh_kinds::to_object, kArgAny> PyShArgObject;
typedef pysh_kinds::ByAddress<VariantArg, wrpPye_conv_py_to_clr_stream, kArgNotScalar> PyShArgStream;
typedef pysh_kinds::ScalarAt<PyShDecimalArg, pysh_kinds::to_decimal, kArgAny, const PyShDecimalArg*> PyShArgDecimal;
typedef pysh_kinds::ScalarAt<PyShGuidArg, pysh_kinds::to_guid, kArgAny, const PyShGuidArg*> PyShArgGuid;
typedef pysh_kinds::ScalarAt<PySysVersionArg, fn_conv_py_tuple_to_clr_version, kArgTupleOrNone,
                             const PySysVersionArg*>
    PyShArgVersion;
typedef pysh_kinds::Bytes PyShArgBytes;
typedef pysh_kinds::Type PyShArgType;
template <const PyShTypeInfo* Info>
using PyShArgClass = pysh_kinds::ByValue<void*, pysh_kinds::to_class<Info>, kArgAny>;
template <const PyShTypeInfo* Info>
using PyShArgValue = pysh_kinds::ByAddress<VariantArg, pysh_kinds::to_value<Info>, kArgValue>;
template <const PyShTypeInfo* Info>
using PyShArgInterface = pysh_kinds::ByAddress<VariantArg, pysh_kinds::to_interface<Info>, kArgAny>;
typedef pysh_kinds::ByAddress<VariantArg, wrpPye_conv_py_to_clr_array, kArgAny> PyShArgArray;
template <int (*Convert)(PyObject*, VariantArg*)>
using PyShArgGeneric = pysh_kinds::ByAddress<VariantArg, Convert, kArgAny>;
template <typename V, const PyShEnumInfo* Info>
using PyShArgEnum = pysh_kinds::Enum<V, Info>;
template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
using PyShArgNullable = pysh_kinds::Nullable<Record, Convert>;
template <typename Record, const PyShEnumInfo* Info>
using PyShArgNullableEnum = pysh_kinds::Nullable<Record, pysh_kinds::to_nullable_enum<Record, Info>>;
template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
using PyShArgNullableValue = pysh_kinds::NullableValue<Record, Convert>;
template <class Element>
using PyShArgOut = pysh_kinds::Out<Element>;

// Results.
struct PyShResVoid {
    typedef void Native;
};
typedef pysh_kinds::Plain<bool, pysh_kinds::make_bool> PyShResBool;
typedef pysh_kinds::Plain<int8_t, pysh_kinds::make_long<int8_t>> PyShResInt8;
typedef pysh_kinds::Plain<uint8_t, pysh_kinds::make_ulong<uint8_t>> PyShResUInt8;
typedef pysh_kinds::Plain<int16_t, pysh_kinds::make_long<int16_t>> PyShResInt16;
typedef pysh_kinds::Plain<uint16_t, pysh_kinds::make_ulong<uint16_t>> PyShResUInt16;
typedef pysh_kinds::Plain<int32_t, pysh_kinds::make_long<int32_t>> PyShResInt32;
typedef pysh_kinds::Plain<uint32_t, pysh_kinds::make_ulong<uint32_t>> PyShResUInt32;
typedef pysh_kinds::Plain<int64_t, pysh_kinds::make_longlong> PyShResInt64;
typedef pysh_kinds::Plain<uint64_t, pysh_kinds::make_ulonglong> PyShResUInt64;
typedef pysh_kinds::Plain<float, pysh_kinds::make_float<float>> PyShResFloat;
typedef pysh_kinds::Plain<double, pysh_kinds::make_float<double>> PyShResDouble;
typedef pysh_kinds::Plain<uint16_t, fn_conv_clr_char_to_py_string> PyShResChar;
typedef pysh_kinds::Ready PyShResReady;
typedef pysh_kinds::Handle<wrpPye_tran_clr_to_py_FFFFFFF_Type> PyShResType;
typedef pysh_kinds::Variant<pysh_kinds::make_stream> PyShResStream;
typedef pysh_kinds::Record<PyShDecimalArg, pysh_kinds::make_decimal> PyShResDecimal;
typedef pysh_kinds::Record<PyShGuidArg, pysh_kinds::make_guid> PyShResGuid;
typedef pysh_kinds::Record<PySysVersionArg, pysh_kinds::make_version> PyShResVersion;
template <const PyShTypeInfo* Info>
using PyShResClass = pysh_kinds::Handle<pysh_kinds::make_class<Info>>;
template <const PyShTypeInfo* Info>
using PyShResValue = pysh_kinds::Handle<pysh_kinds::make_value<Info>>;
template <const PyShTypeInfo* Info>
using PyShResInterface = pysh_kinds::Variant<pysh_kinds::make_interface<Info>>;
// A sealed interface's handle becomes a wrapper of exactly that interface, as a class's does.
template <const PyShTypeInfo* Info>
using PyShResSealedInterface = pysh_kinds::Handle<pysh_kinds::make_class<Info>>;
template <typename V, const PyShEnumInfo* Info>
using PyShResEnum = pysh_kinds::Plain<V, pysh_kinds::make_enum<V, Info>>;
template <PyObject* (*Make)(void*)>
using PyShResGenericHandle = pysh_kinds::Handle<Make>;
template <PyObject* (*Make)(const VariantArg&)>
using PyShResGenericVariant = pysh_kinds::Variant<Make>;
template <typename Record, const PyShEnumInfo* Info>
using PyShResNullableEnum = pysh_kinds::NullableEnum<Record, Info>;
template <typename Record, PyObject* (*Make)(const Record&)>
using PyShResNullableValue = pysh_kinds::NullableHandle<Record, Make>;
template <typename Record, PyObject* (*Make)(const Record&)>
using PyShResNullableObject = pysh_kinds::NullableObject<Record, Make>;
template <typename Record, PyObject* (*Make)(const Record&)>
using PyShResNullable = pysh_kinds::NullablePlain<Record, Make>;
VELMOR_INTERNAL_END
