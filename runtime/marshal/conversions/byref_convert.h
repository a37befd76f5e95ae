// By-reference and out parameters, passed from Python as one-element lists.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// Filled by the generated caller before conversion: the caller's list
// (borrowed; item 0 is the input value), the element converter and its output. The last two
// fields start zeroed and belong to the conversion.
struct PyParamByRef {
    PyObject* list;
    int (*converter)(PyObject*, void*);
    void* dest;
    // Item 0, owned until the release: `dest` may point into it (a string view), and Python
    // code run by a later converter may replace it in the list before the managed call.
    PyObject* item;
    // Whether the element converter returned Py_CLEANUP_SUPPORTED and wants the release too.
    int element_cleanup;
};

// A ref parameter: exactly a list holding the input value in item 0. A success returns
// Py_CLEANUP_SUPPORTED, as the record then owns the item: an argument parser that fails on a
// later argument calls it again with a null value, and after the managed call the caller does
// the same (or fn_release_py_parbyref). `list` and `item` are written on success only.
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* value, PyParamByRef* param);
// Releases what a successful conversion holds (the element converter's own release first);
// a second call does nothing.
void fn_release_py_parbyref(PyParamByRef* param);
// An out parameter: exactly a list, stored borrowed; its contents are not read.
int fn_conv_py_orefpar_to_clr_orefpar(PyObject* value, PyObject** list);
// Puts the result into item 0 (or appends it to an empty list); takes over
// `value`. 0, or -1 with an error set.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value);
