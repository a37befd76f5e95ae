// Nullable arguments and results: None is the empty nullable. One converter
// pair per element-type hash; the records are in records.h.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "records.h"

// The shared argument rule: None leaves has_value 0; otherwise the element is
// converted into a local and, on success only, stored behind `arg->value`
// with has_value set to 1.
template <typename T, int (*Convert)(PyObject*, T*)>
int fn_conv_py_to_clr_nullable(PyObject* value, PyNullableGenArg* arg) {
    if (value == Py_None) {
        return 1;
    }
    T element{};
    if (!Convert(value, &element)) {
        return 0;
    }
    *static_cast<T*>(arg->value) = element;
    arg->has_value = 1;
    return 1;
}

// Enumeration elements, which cross as int32: the value's type must be
// `enum_type` (the type made at module init) or a subclass.
int fn_conv_py_enum_to_clr_nullable(PyObject* value, PyObject* enum_type, const char* enum_name,
                                    PyNullableGenArg* arg);
// None without a value, else `enum_type` called with the int.
PyObject* fn_conv_clr_nullable_to_py_enum(PyObject* enum_type, const char* enum_name, uint32_t has_value,
                                          int32_t value);

// Argument converters ("O&" contract).
int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_1C150A13(PyObject* value, PyNullableGenArg* arg);  // int32
int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_422E2CC8(PyObject* value, PyNullableGenArg* arg);  // bool
int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_67DCD58E(PyObject* value, PyNullableGenArg* arg);  // DateTime

// Result converters: None when has_value is 0, else a new reference.
PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_1C150A13(const NullBlittCsToPyArg_1C150A13& value);
PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_422E2CC8(const NullBlittCsToPyArg_422E2CC8& value);
// The record's object reference passes to the caller.
PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_67DCD58E(const NullBlittCsToPyArg_67DCD58E& value);
