// Iteration of managed enumerators and enumerables: `_IterWrapper` walks a managed enumerator,
// and the iteration slot of `_IterableWrapper`, which every runtime collection type shares,
// asks the managed object for a fresh enumerator.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

PyObject* wrpPye_bltp_iter_iter(PyObject* self);
PyObject* wrpPye_bltp_iter_iternext(PyObject* self);
// A new `_IterWrapper`, the Python iterator the managed side lends, or the iterator of the
// Python iterable it lends; null with an error.
PyObject* wrpPye_bltp_iterable_iter(PyObject* self);
