// The object API: the four functions through which the managed side obtains None, takes and
// drops Python references and interns names. Called on the Python thread with the lock held.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

// None, as a new reference.
PyObject* fn_get_py_none();
// One reference more / less; null is ignored. Immortal objects stay untouched from 3.12 on,
// as the interpreter's own macros do.
void fn_xinc_ref(PyObject* obj);
void fn_xdec_ref(PyObject* obj);
// The interned string of the UTF-8 text, a new reference; null with the error set.
PyObject* fn_intern_from_string(const char* text);
