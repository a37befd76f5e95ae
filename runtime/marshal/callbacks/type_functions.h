// The type-function callbacks: entries 0 to 3 of the type-functions table through which the
// managed side reaches Python types named by type-name lists (module, type, nested types,
// null-terminated). Called from inside managed calls, with the interpreter lock held.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "variant_arg.h"

extern "C" {
// The module's table of type-name lists, set by its dynamic interning step. It ends with a null
// entry; an index at or past that entry names no list. Null while the module has no table.
extern PyObject*** PyWrpIdUcsbTpNamesGlobAreaSign;
}

// 0: `_vlmsc2p_gettpextrabind` of the type at `index` of the module's table.
// 1: `_vlmsc2p_gettpextratie` of the type named by `names`.
// Both store the method's result in *out (a new reference the caller releases) and return the
// handle of the safe target handle it is, or null.
void* fn_gettpextrabind_of(int32_t index, int32_t flag, PyObject** out);
void* fn_gettpextratie(PyObject** names, int32_t flag, PyObject** out);
// 2: a Python object of the named type for the value (kind 2: the object; else a handle owned
// from now on).
PyObject* fn_from_obj_and_pytype(PyObject** names, VariantArg* value);
// 3: the named enumeration type called with `number`, which the callback takes over.
PyObject* fn_from_enum_and_pytype(PyObject** names, PyObject* number);
