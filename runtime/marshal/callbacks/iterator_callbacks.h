// The untyped iterator callback (the managed side's `iter` table) and the step the typed
// iterator families share. The iterator is borrowed.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "variant_arg.h"

// 0: the next item converted into `out`, the item itself (a new reference, released by the
// managed side through the object API) in `item`; 1: exhausted, no error; 2: failure.
int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* out);

namespace iterator_ops {

// One step: 0 with a new reference in `item`, 1 at the end, 2 with the error set.
int32_t step(PyObject* iterator, PyObject** item);

}  // namespace iterator_ops
