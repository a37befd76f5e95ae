// Small argument helpers of hand-written methods: argument counts, optional size arguments
// and the buffers of bytes-like arguments.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

// True, with TypeError set, when `given` lies outside min..max.
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, Py_ssize_t min, Py_ssize_t max);
// An integer (anything with __index__) or None; None leaves the output as it was. "O&" contract.
int fn_conv_py_obj_to_ssize_t(PyObject* value, Py_ssize_t* out);
// The same for item 0 of an argument tuple; a missing item leaves the default too.
int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out);
// The optional size of a read-like method: at most one positional argument, an integer or
// None; `size` keeps the caller's default when it is absent or None. False with the error set.
bool fn_parse_optional_size(PyObject* args, const char* name, Py_ssize_t* size);
// A C-contiguous buffer of `obj` (flags as for PyObject_GetBuffer). A failure raises TypeError
// with `not_bytes_like` or `not_contiguous` ("%s": the type name, "None" for None) and leaves no
// buffer held.
bool fn_get_contiguous_buffer(PyObject* obj, Py_buffer* view, int flags, const char* not_bytes_like,
                              const char* not_contiguous);
