// The parameter converter of every managed Stream parameter: a managed stream held by a
// wrapper, or a Python binary file object that the managed side drives through the raw
// stream callbacks.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "variant_arg.h"

// 1 with the value filled (lent for the call), or 0 with the error set.
int wrpPye_conv_py_to_clr_stream(PyObject* obj, VariantArg* out);
