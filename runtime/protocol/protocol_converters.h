// How values of the protocol types cross the boundary: the parameter converters ("O&": 1, or 0
// with TypeError; the value is lent for the call) and the result converters of the five
// interface types, and the shared bodies the class protocol types use as well.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "module_internal.h"
#include "object_marshal.h"
#include "variant_arg.h"

VELMOR_INTERNAL_BEGIN
// The object as a handle value when it is a wrapper with a managed handle (lent): 1, 0 when it
// holds none, -1 when looking the handle up raised.
inline int fn_protocol_handle_of(PyObject* obj, VariantArg* out)
{
    out->kind = kParamRefHandle;
    out->value = nullptr;
    return fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
}
VELMOR_INTERNAL_END

// The parameter converter shared by the five interface types: None, an exact instance of
// `own`, another wrapper that the host finds assignable, then `python_kind` (the kind of a
// non-wrapper Python object, or -1 to refuse it); the refusal names the object's type.
int fn_protocol_param(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*gate)(),
                      int (*is_assignable)(VariantArg&), int (*python_kind)(PyObject*), const char* refusal);
// A Python object the managed side hands over (kind 6) or lends (kind 2) as itself, a null
// handle as None, any other handle owned by a new wrapper of `type` (released when none can be
// made).
PyObject* fn_protocol_result(const VariantArg& value, PyTypeObject* type);

int wrpPye_conv_py_to_clr_idisposable(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_iter(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_iterable(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_icollection(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_ilist(PyObject* obj, VariantArg* out);

PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value);
