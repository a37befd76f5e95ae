// The cast built-ins of every generated class, value type and interface, once: what a kind does
// differently (which operations its cast block binds, how a handle becomes a wrapper, whether a
// source is a reference handle or a value) is read from the type's record.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "type_info.h"

// "btp_TypeOf" through its slot: the Type wrapper of the handle it writes.
PyObject* PyShCast_TypeOfSlot(void* slot);
// "btp_ReInterpretObj" through a bound entry: None or an Object wrapper's handle in, a new
// wrapper of `type` (None for a null answer) out.
PyObject* PySh_ReinterpretThrough(void* entry, PyObject* value, PyTypeObject* type);

PyObject* PyShCast_TypeOf(const PyShTypeInfo& info);
PyObject* PyShCast_CastTo(const PyShTypeInfo& info, PyObject* value);
PyObject* PyShCast_CastFrom(const PyShTypeInfo& info, PyObject* self, PyObject* type);
PyObject* PyShCast_ReinterpretObj(const PyShTypeInfo& info, PyObject* value);
PyObject* PyShCast_CastAs(const PyShTypeInfo& info, PyObject* value);
PyObject* PyShCast_IsAssignable(const PyShTypeInfo& info, PyObject* value);
// Value types and interfaces: the safe target handle of "btp_GetTpExtraBind" (and, for value
// types, "btp_GetTpExtraTie").
PyObject* PyShCast_GetTpExtraBind(const PyShTypeInfo& info);
PyObject* PyShCast_GetTpExtraTie(const PyShTypeInfo& info);
