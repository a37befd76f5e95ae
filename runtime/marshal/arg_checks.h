// Small argument helpers of hand-written methods: argument counts and
// optional size arguments.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// True, with TypeError set, when `given` lies outside min..max.
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min, Py_ssize_t max);
// An integer (anything with __index__) or None; None leaves the output as it was. "O&" contract.
int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out);
// The same for item 0 of an argument tuple; a missing item leaves the default too.
int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out);
