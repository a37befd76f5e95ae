// `_IDisposableWrapper` and the disposable context protocol that every wrapper of a disposable
// managed object shares: `__enter__` returns the object, `__exit__` (any arguments) disposes the
// managed object and never suppresses the exception.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args);
