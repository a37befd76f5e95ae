// Reading the managed handle behind a Python object: every reader, side by side, over the same
// three sources (the inline handle of the wrapper layout, a safe target handle in
// "_vlmsc2p_handle", the type's own "_velmor_clr_host" mark). A handle is read from an object's
// memory only when the registry (wrapper_layout.h) says its type has a layout that holds one,
// never because the object carries a marker attribute: any Python class can carry those.
//
// The readers return 1 with the handle, 0 when the object holds none (nothing set), -1 when
// looking "_vlmsc2p_handle" up raised something other than AttributeError (left set).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "variant_arg.h"

// Any wrapped managed object, reference or value type: its kind and handle.
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, VariantArg* out);
// As above, None giving {0, null}.
int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out);
// Reference objects only: value-type wrappers are refused.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** out);
// Only a safe target handle in "_vlmsc2p_handle" (an interface instance bound to a managed
// object); 1 when its handle is not null.
int fn_get_clr_obj_handle_from_attr(PyObject* obj, void** out);

// The "_velmor_clr_host" entry of the type's own dictionary (borrowed), or null. Never raises.
PyObject* fn_type_host_mark(PyTypeObject* type);
