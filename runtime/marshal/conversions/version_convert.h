// Managed System.Version values (records.h: PySysVersionArg) to and from
// tuples of two to four ints.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "records.h"

// None gives count -1. "O&" contract.
int fn_conv_py_tuple_to_clr_version(PyObject* value, PySysVersionArg* out);
// None for count -1, else a tuple of count ints; NULL with an error set.
PyObject* fn_write_py_sysversion(const PySysVersionArg* value);
