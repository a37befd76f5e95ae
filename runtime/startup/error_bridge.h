// The two callbacks that carry errors across the managed boundary.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "records.h"

// Exception callback: sets RuntimeError "Proxy error(<type>): <message>" in place of any pending
// error and takes over both references (either may be null). When an error that must leave the
// call as itself (an interrupt, say) was met while the call's callbacks failed, that error is
// set instead; else, when a text is null for want of memory (MemoryError pending), MemoryError.
void on_clr_exception(PyObject* first, PyObject* second);

// Catch-and-clear callback: 0 with the pending error's text in `text` (a new reference the
// managed side owns) and its zero-copy view in `view`; -1 without text, both left untouched.
// The pending error is cleared either way, and no error is left pending on return: one raised
// while formatting it that must leave the call as itself (an interrupt) waits for the exception
// callback and is not printed; any other
// formatting failure is reported as unraisable.
int fn_catch_and_clear_py_error(PyObject** text, PyStringArg* view);
