// The untyped sequence callbacks (the managed side's `oseq` table) over any Python sequence.
// The sequence is borrowed; every `value` is a reference the callback takes over.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "variant_arg.h"

// The item converted into `out` (a negative index counts from the end): 0, -2 or -1. The
// sequence's new reference to the item is kept for the managed side: where `out` carries a
// Python object, `out->value` is that item and the managed side releases it through the
// object API. Only a None item (null value) is released here.
int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, VariantArg* out);
// Linear search by ==: 1 found, 0 not found, -1 failure.
int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* value);
// Linear search by ==: the position, -1 not found, -2 failure.
int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* value);

namespace sequence_ops {

// The item through PySequence_GetItem, a new reference: 0, -2 or -1.
int32_t get_new(PyObject* sequence, int32_t index, PyObject** item);

}  // namespace sequence_ops
