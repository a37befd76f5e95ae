// Nullable arguments and results: None is the empty nullable. One converter
// pair per element-type hash; the records are in records.h.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>

#include "module_internal.h"
#include "records.h"

VELMOR_INTERNAL_BEGIN
// The shared argument rule: None leaves has_value 0; otherwise the element is
// converted into a local and, on success only, stored behind `arg->value`
// with has_value set to 1.
template <typename T, int (*Convert)(PyObject*, T*)>
int fn_conv_py_to_clr_nullable(PyObject* value, PyNullableGenArg* arg)
{
    if (value == Py_None) {
        return 1;
    }
    T element {};
    if (!Convert(value, &element)) {
        return 0;
    }
    *static_cast<T*>(arg->value) = element;
    arg->has_value = 1;
    return 1;
}
VELMOR_INTERNAL_END

// Enumeration elements, which cross as int32: the value's type must be
// `enum_type` (the type made at module init) or a subclass.
int fn_conv_py_enum_to_clr_nullable(PyObject* value, PyObject* enum_type, const char* enum_name, PyNullableGenArg* arg);
// None without a value, else `enum_type` called with the int.
PyObject* fn_conv_clr_nullable_to_py_enum(PyObject* enum_type, const char* enum_name, uint32_t has_value,
                                          int32_t value);

// The record's object reference passes to the caller; a record without one is a failure.
PyObject* fn_take_py_nullable_object(PyObject* value);
