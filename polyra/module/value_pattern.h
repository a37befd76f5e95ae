// The value-type pattern of the 3D module's wrapper structs: what every struct shares, once. An
// instance owns the handle of one boxed managed value (kind 1); every read of a struct value
// is a new instance on a new handle. The generated code of a struct is its data (a
// PyShTypeInfo, keyword lists, overload tables), its host record and the small glue of each
// member; construction, the converters and the type object are here.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "class_pattern.h"
#include "records.h"
#include "variant_arg.h"

// tp_new: the gate, then an instance with no value yet (kind 1).
PyObject* PyShValue_New(const PyShTypeInfo& info, PyTypeObject* type);
// Stores the value a constructor returned; a value held from an earlier __init__ is released.
int PyShValue_Bind(PyObject* self, void* handle);

// The argument converter: an instance of exactly the type lends its handle; another managed
// object passes when the managed side says it is assignable; anything else, None included, is
// refused with "can't build <name> value from '<type>'".
int PyShValue_FromPy(const PyShTypeInfo& info, PyObject* obj, VariantArg* out);
// The result converter: None for null, else a new instance owning the handle (released when the
// instance cannot be made).
PyObject* PyShValue_ToPy(const PyShTypeInfo& info, void* handle);

// Type objects: the struct slots, final, no base; filled once before registration readies it.
PyTypeObject PyShValue_Type(const char* name, PyMethodDef* methods, PyGetSetDef* getset, newfunc tp_new,
                            initproc tp_init, PySequenceMethods* sequence);

// The shared steps of the exported nullable pair of a value type.
int PyShNullable_ValueFromPy(const PyShTypeInfo& info, PyObject* obj, PyNullableGenArg* arg);
PyObject* PyShNullable_ValueToPy(const PyShTypeInfo& info, uint32_t has_value, void* handle);
