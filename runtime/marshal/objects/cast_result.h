// The cast-operation result of the sibling capsule, as the 3D module's cast built-ins make it:
// entry 0 of "velmor.quenda._C_APIF", kept by the 3D module's initialisation.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

extern "C" {
// A new cast-operation result from a status (non-zero: the cast succeeded) and the resulting
// object (borrowed; may be null when the cast failed).
typedef PyObject* (*PyShCastOpResult_NewFn)(int32_t status, PyObject* value);
extern PyShCastOpResult_NewFn PyShCastOpResult_New;
}
