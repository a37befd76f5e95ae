// How one element of a generic collection crosses a host slot, per element category. A
// category gives the types of the slots (In: the element an entry is given; Out: what an item
// out-pointer receives; Ret: what "SqGetItemNoCheck" returns) and the two conversions:
//   Local             the converted element, on the caller's stack
//   from_py(obj, &l)  1, or 0 with the converter's error (nothing is held then)
//   pass(l)           the In value of a converted local, lent for the call
//   release(l)        after the call (a bytes-like view); harmless on a failed conversion
//   to_py(out)        a new reference (or null with the error) from an Out or Ret value the
//                     slot reported; an owned handle is released when no wrapper can be made
// The categories of a class, interface or value type take their element type's info as a
// template argument, so one definition serves every tag of the category.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <type_traits>

#include "bytes_convert.h"
#include "host_access.h"
#include "class_pattern.h"
#include "interface_pattern.h"
#include "managed_call.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "records.h"
#include "scalar_convert.h"
#include "string_convert.h"
#include "variant_arg.h"

VELMOR_INTERNAL_BEGIN
// Numbers by value in both directions.
template <typename T, int (*Convert)(PyObject*, T*), PyObject* (*Write)(T)>
struct PyShGnCatNumber {
    typedef T In;
    typedef T Out;
    typedef T Ret;
    typedef T Local;
    static constexpr bool kHandleOut = false;

    static Local local() { return T(); }
    static int from_py(PyObject* obj, Local* out) { return Convert(obj, out); }
    static In pass(Local& l) { return l; }
    static void release(Local&) { }
    static PyObject* to_py(Out value) { return Write(value); }
    static void drop(Out) { }
};

inline PyObject* fn_gn_write_int32(int32_t v) { return PyLong_FromLong(v); }
inline PyObject* fn_gn_write_uint16(uint16_t v) { return PyLong_FromUnsignedLong(v); }
inline PyObject* fn_gn_write_double(double v) { return PyFloat_FromDouble(v); }

typedef PyShGnCatNumber<int32_t, fn_conv_py_long_to_clr_int32, fn_gn_write_int32> PyShGnCatInt32;
typedef PyShGnCatNumber<uint16_t, fn_conv_py_ulong_to_clr_uint16, fn_gn_write_uint16> PyShGnCatUInt16;
typedef PyShGnCatNumber<double, fn_conv_py_float_to_clr_double, fn_gn_write_double> PyShGnCatDouble;

// Elements the managed side hands back as Python objects it built (a new reference each).
// `Local` is the argument record, or a holder whose `arg` member it is (a bytes view).
template <typename L, typename Record, int (*Convert)(PyObject*, Record*), void (*Release)(Record*),
          Record* (*Of)(L&)>
struct PyShGnCatReady {
    typedef Record* In;
    typedef PyObject* Out;
    typedef PyObject* Ret;
    typedef L Local;
    static constexpr bool kHandleOut = false;

    static Local local() { return Local(); }
    static int from_py(PyObject* obj, Local* out) { return Convert(obj, Of(*out)); }
    static In pass(Local& l) { return Of(l); }
    static void release(Local& l) { Release(Of(l)); }
    static void drop(Out value) { Py_XDECREF(value); }
    // The managed side always builds an object; a null one is its failure.
    static PyObject* to_py(Out value)
    {
        if (value == nullptr && !PyErr_Occurred())
            PyErr_SetString(PyExc_SystemError, "the managed side returned no element");
        return value;
    }
};

inline void fn_gn_release_none_string(PyStringArg*) { }
inline void fn_gn_release_none_variant(VariantArg*) { }
inline int fn_gn_conv_variant(PyObject* obj, VariantArg* out)
{
    out->kind = kVariantRefHandle;
    out->value = nullptr;
    return fn_conv_py_variant_to_clr_variant(obj, out);
}
template <typename T>
T* fn_gn_self(T& record)
{
    return &record;
}

// A bytes-like element: the buffer view lives beside the record, released with it.
struct PyShGnBytesLocal {
    Py_buffer view {};
    PyBytesArg arg {0, &view, nullptr, 0};
    PyShGnBytesLocal() = default;
    PyShGnBytesLocal(const PyShGnBytesLocal&) = delete;
    PyShGnBytesLocal& operator=(const PyShGnBytesLocal&) = delete;
};
inline PyBytesArg* fn_gn_bytes_of(PyShGnBytesLocal& local)
{
    return &local.arg;
}

typedef PyShGnCatReady<PyStringArg, PyStringArg, fn_conv_py_string_to_clr_string, fn_gn_release_none_string,
                       fn_gn_self<PyStringArg>>
    PyShGnCatString;
typedef PyShGnCatReady<PyShGnBytesLocal, PyBytesArg, fn_conv_py_bytes_to_clr_bytes, fn_release_py_bytes_arg,
                       fn_gn_bytes_of>
    PyShGnCatBytes;
typedef PyShGnCatReady<VariantArg, VariantArg, fn_gn_conv_variant, fn_gn_release_none_variant, fn_gn_self<VariantArg>>
    PyShGnCatObject;

// A described class: its handle (null for None) in, an owned handle out that becomes a wrapper
// of the declared element class.
template <const PyShTypeInfo* Info>
struct PyShGnCatClass {
    typedef void* In;
    typedef void* Out;
    typedef void* Ret;
    typedef void* Local;
    static constexpr bool kHandleOut = true;

    static Local local() { return nullptr; }
    static int from_py(PyObject* obj, Local* out) { return PyShClass_FromPy(*Info, obj, out); }
    static In pass(Local& l) { return l; }
    static void release(Local&) { }
    static PyObject* to_py(Out handle) { return PyShClass_ToPy(*Info, handle); }
    static void drop(Out handle) { fn_release_clr_handle(handle); }
};

// A managed interface: a VariantArg in, an owned handle out that becomes an instance of the
// interface type.
template <const PyShTypeInfo* Info>
struct PyShGnCatInterface {
    typedef VariantArg* In;
    typedef void* Out;
    typedef void* Ret;
    typedef VariantArg Local;
    static constexpr bool kHandleOut = true;

    static Local local() { return VariantArg {kParamRefHandle, nullptr}; }
    static int from_py(PyObject* obj, Local* out) { return PyShIface_FromPy(*Info, obj, out); }
    static In pass(Local& l) { return &l; }
    static void release(Local&) { }
    static PyObject* to_py(Out handle) { return PyShIface_ToPy(*Info, handle); }
    static void drop(Out handle) { fn_release_clr_handle(handle); }
};

// An interface Python classes implement: a VariantArg both ways; out, kind 2 is a lent Python
// implementation (returned with a new reference), any other kind an owned handle.
template <const PyShTypeInfo* Info>
struct PyShGnCatDerivable {
    typedef VariantArg* In;
    typedef VariantArg Out;
    typedef VariantArg Ret;
    typedef VariantArg Local;
    static constexpr bool kHandleOut = false;

    static Local local() { return VariantArg {kParamRefHandle, nullptr}; }
    static int from_py(PyObject* obj, Local* out) { return PyShIface_FromPy(*Info, obj, out); }
    static In pass(Local& l) { return &l; }
    static void release(Local&) { }
    static PyObject* to_py(Out value)
    {
        if (value.kind == kInLentPyObject) {
            PyObject* obj = static_cast<PyObject*>(value.value);
            Py_XINCREF(obj);
            if (obj == nullptr)
                Py_RETURN_NONE;
            return obj;
        }
        return PyShIface_ToPy(*Info, value.value);
    }
    static void drop(Out value)
    {
        if (value.kind != kInLentPyObject)
            fn_release_clr_handle(value.value);
    }
};

// A value type: a VariantArg filled by the value type's converter in (an exact value as {1, its
// handle}), an owned value handle out that becomes a new value object.
template <int (*Convert)(PyObject*, VariantArg*), PyObject* (*Make)(void*), const PyShTypeInfo* Info>
struct PyShGnCatStruct {
    typedef VariantArg* In;
    typedef void* Out;
    typedef void* Ret;
    typedef VariantArg Local;
    static constexpr bool kHandleOut = true;

    static Local local() { return VariantArg {kParamRefHandle, nullptr}; }
    static int from_py(PyObject* obj, Local* out) { return Convert(obj, out); }
    static In pass(Local& l) { return &l; }
    static void release(Local&) { }
    static PyObject* to_py(Out handle) { return Make(handle); }
    static void drop(Out handle) { fn_release_clr_struct(handle); }

    // What a bulk operation holds of an item it took from Python code that runs again before
    // the item is stored (an iterator, a sequence's __getitem__): a value object of the type is
    // copied now (the type's own cast, which gives a new boxed copy), since that code may go on
    // to change it; anything else is held as it is, for its conversion to judge. A new
    // reference, or null with the error.
    static PyObject* held_copy(PyObject* obj)
    {
        void* handle = Py_TYPE(obj) == Info->static_type ? fn_inline_handle(obj) : nullptr;
        if (handle == nullptr) {  // another object, or one made by __new__ alone
            Py_INCREF(obj);
            return obj;
        }
        const HostRecordBase* host = PyShType_UsableHost(*Info);
        if (host == nullptr)
            return nullptr;
        VariantArg value {kVariantStructHandle, handle};
        void* copy = nullptr;
        int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(VariantArg*, void**)>(
            PyShType_OpSlot(*Info, host, PyShTypeOp::CastTo)))(&value, &copy);
        if (PyErr_Occurred() || status != 1 || copy == nullptr) {
            if (copy != nullptr)
                fn_release_clr_struct(copy);
            if (!PyErr_Occurred())
                PyErr_Format(PyExc_SystemError, "a %s value could not be copied", Info->name);
            return nullptr;
        }
        return Make(copy);
    }
};
VELMOR_INTERNAL_END

// Arrays of int32 as elements: in through the int32 array converter (None, an int32 array,
// a Python list or another sized sequence of ints), out an owned array handle that becomes an
// int32 array object.
extern "C" int wrpPygn_conv_py_to_clr_array_1C150A13(PyObject* obj, VariantArg* out);
extern "C" PyObject* wrpPygn_conv_clr_to_py_array_1C150A13(void* handle);

VELMOR_INTERNAL_BEGIN
// An int32 array given to a collection as a Python list or other sized sequence: its items are
// converted now, as the int32 converter converts one (its TypeError or OverflowError), into a
// new list that only `*items` holds (one reference), and the managed side is handed that list.
// So a bad item is refused before the collection changes, and nothing the caller's objects do
// afterwards changes what the managed side reads. Ctrl-C ends a long one (every 4096 items).
// None and managed arrays convert as the int32 array converter takes them (`*items` null).
// 1, or 0 with the error set and nothing held.
int fn_gn_conv_int32_array_item(PyObject* obj, VariantArg* out, PyObject** items);

struct PyShGnCatInt32Array {
    typedef VariantArg* In;
    typedef void* Out;
    typedef void* Ret;
    struct Local {
        VariantArg arg;
        PyObject* items;  // the converted items of a Python list or sequence, owned
    };
    static constexpr bool kHandleOut = true;

    static Local local() { return Local {VariantArg {kParamRefHandle, nullptr}, nullptr}; }
    static int from_py(PyObject* obj, Local* out) { return fn_gn_conv_int32_array_item(obj, &out->arg, &out->items); }
    static In pass(Local& l) { return &l.arg; }
    static void release(Local& l) { Py_CLEAR(l.items); }
    static PyObject* to_py(Out handle) { return wrpPygn_conv_clr_to_py_array_1C150A13(handle); }
    static void drop(Out handle) { fn_release_clr_handle(handle); }
};

// Element types that only argument-only hosts know (bool, int16, uint32, float32): no entry
// passes such an element; the category keeps the item converter for the callbacks.
template <typename T, int (*Convert)(PyObject*, T*)>
struct PyShGnCatArgOnly {
    typedef T Local;
    static constexpr bool kHandleOut = false;
    static int from_py(PyObject* obj, Local* out) { return Convert(obj, out); }
};

typedef PyShGnCatArgOnly<bool, fn_conv_py_bool_to_clr_bool> PyShGnCatBool;
typedef PyShGnCatArgOnly<int16_t, fn_conv_py_long_to_clr_int16> PyShGnCatInt16;
typedef PyShGnCatArgOnly<uint32_t, fn_conv_py_ulong_to_clr_uint32> PyShGnCatUInt32;
typedef PyShGnCatArgOnly<float, fn_conv_py_float_to_clr_float> PyShGnCatFloat32;

// The copy a category makes of an item a bulk operation takes from running Python code (its
// `held_copy`), or null for the categories whose items are held as they are.
template <class Cat, class = void>
struct PyShGnHeldCopy {
    static constexpr PyObject* (*fn)(PyObject*) = nullptr;
};
template <class Cat>
struct PyShGnHeldCopy<Cat, std::void_t<decltype(&Cat::held_copy)>> {
    static constexpr PyObject* (*fn)(PyObject*) = &Cat::held_copy;
};

// One converted element for the duration of a call: `ok` after the conversion, the In value
// through `in()`, released on scope exit.
template <class Cat>
struct PyShGnElement {
    static constexpr PyObject* (*kHold)(PyObject*) = PyShGnHeldCopy<Cat>::fn;
    PyShHandleKeep keep;  // what owns a handle read into the local
    typename Cat::Local local = Cat::local();
    bool ok;

    explicit PyShGnElement(PyObject* obj) : ok(Cat::from_py(obj, &local) != 0) { }
    PyShGnElement() : ok(false) { }
    bool convert(PyObject* obj) { return ok = Cat::from_py(obj, &local) != 0; }
    ~PyShGnElement() noexcept(false)  // a release may run Python code, which may end the thread
    {
        if (PyShHoldsLock())
            Cat::release(local);
    }
    PyShGnElement(const PyShGnElement&) = delete;
    PyShGnElement& operator=(const PyShGnElement&) = delete;
    typename Cat::In in() { return Cat::pass(local); }
};

// A cleared out value of the category (0, 0.0, null, or {0, null}).
template <class Cat>
typename Cat::Out fn_gn_empty_out()
{
    return typename Cat::Out {};
}

// Releases an out value that a slot wrote but no caller converts (an owned handle or reference).
template <class Cat>
void fn_gn_drop_out(typename Cat::Out value)
{
    Cat::drop(value);
}

// The element conversions the runtime's typed collection callbacks use (generic_element_hooks.h):
// one item into the category's Local (the native form the callbacks hand the managed side),
// and a handle taken over into a new object.
template <class Cat>
int PyShGnHookRead(PyObject* obj, void* out)
{
    return Cat::from_py(obj, static_cast<typename Cat::Local*>(out));
}

// The managed side reads an int32 array item of a Python list as the argument converter gives
// it (lent, its items read as the managed side goes), into the callbacks' VariantArg.
template <>
inline int PyShGnHookRead<PyShGnCatInt32Array>(PyObject* obj, void* out)
{
    return wrpPygn_conv_py_to_clr_array_1C150A13(obj, static_cast<VariantArg*>(out));
}

template <class Cat>
PyObject* PyShGnHookBuild(void* handle)
{
    return Cat::to_py(static_cast<typename Cat::Out>(handle));
}
VELMOR_INTERNAL_END
