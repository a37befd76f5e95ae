// By-reference and out parameters, passed from Python as one-element lists.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Filled by the generated caller before conversion: the caller's list
// (borrowed; item 0 is the input value), the element converter and its output.
struct PyParamByRef {
    PyObject* list;
    int (*converter)(PyObject*, void*);
    void* dest;
};

// A ref parameter: exactly a list holding the input value in item 0. The result is the
// element converter's: Py_CLEANUP_SUPPORTED passes on, and a later call with a null value
// hands the cleanup to the element converter (made only after that result). `list` is
// written on success only.
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* value, PyParamByRef* param);
// An out parameter: exactly a list, stored borrowed; its contents are not read.
int fn_conv_py_orefpar_to_clr_orefpar(PyObject* value, PyObject** list);
// Puts the result into item 0 (or appends it to an empty list); takes over
// `value`. 0, or -1 with an error set.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value);
