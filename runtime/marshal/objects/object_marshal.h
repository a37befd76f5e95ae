// Object references across the managed boundary: Python values into VariantArg, new wrapper
// objects for returned handles, and the release of what a value from the managed side owns (the
// handle behind a wrapper object is read by handle_readers.h). Converters to the managed side
// return 1 or 0; those from it return a new reference (None for a null handle) or null with an
// exception, and own the handle passed in from the call on.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "handle_readers.h"
#include "variant_arg.h"

// A value of the managed `object` type; 0 with TypeError "unknown variant type" when no kind fits.
int fn_conv_py_variant_to_clr_variant(PyObject* obj, VariantArg* out);

// The handle readers (handle_readers.h).

// A wrapper of exactly `type` holding the handle; the type's tp_new leaves the handle unset.
PyObject* fn_conv_clr_sealtp_to_py_sealtp(void* handle, PyTypeObject* type);
// An instance of a Python-implementable interface type bound through a safe target handle.
PyObject* fn_conv_clr_derivltp_to_py_derivltp(void* handle, PyTypeObject* type);
// Kind 2 (and 6): the Python object itself; any other kind is a handle for the forms above.
PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp(const VariantArg& value, PyTypeObject* type);
PyObject* fn_conv_clr_twinorgntp_to_py_twinorgntp_of_externtp(const VariantArg& value, PyTypeObject* type);
PyObject* fn_conv_clr_icnpt_to_py_icnpt(const VariantArg& value, PyTypeObject* type);

PyObject* fn_py_return_none();

// A new instance from the type's tp_new alone (no tp_init): handle unset, kind word set.
PyObject* fn_new_unbound_instance(PyTypeObject* type);

extern "C" {
// Releases a non-null reference-object handle.
void PyShWrp_FreeGcHandlePtr(void* handle);
// Releases what a value from the managed side owns: kind 6 its Python reference, kind 0 its handle.
void PyShWrp_FreeTwinOriginObj(const VariantArg* value);
}
