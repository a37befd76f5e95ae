// The safe target handle of the sibling module "velmor.quenda": an object that owns one managed
// handle (null allowed) and releases it when it is released. Its two capsule functions are
// kept in these exported globals, which each module init sets from "velmor.quenda._C_APIF"
// (the core module sets only the test); both stay null until then.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "module_internal.h"

extern "C" {

typedef PyObject* (*PyShSafeTargetHandle_NewFn)(void* handle, PyTypeObject* type);
typedef int (*PyShSafeTargetHandle_IsTypeFn)(PyObject* obj);

extern PyShSafeTargetHandle_NewFn PyShSafeTargetHandle_New;
extern PyShSafeTargetHandle_IsTypeFn PyShSafeTargetHandle_IsType;

}  // extern "C"

VELMOR_INTERNAL_BEGIN
// True when obj is a safe target handle (false while the test is not set).
inline bool fn_is_safe_target_handle(PyObject* obj)
{
    return PyShSafeTargetHandle_IsType != nullptr && PyShSafeTargetHandle_IsType(obj) != 0;
}

// The handle of a safe target handle: the first field after its object header.
inline void* fn_safe_target_handle_value(PyObject* safe_target_handle)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(safe_target_handle) + sizeof(PyObject));
}
VELMOR_INTERNAL_END
