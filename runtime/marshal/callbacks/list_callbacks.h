// The untyped list callbacks (the managed side's `olist` table) and the list operations the
// typed families share. The list is borrowed; every `value` is a reference the callback takes
// over: stored in the list or released before it returns, on every path.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "py_owned.h"
#include "variant_arg.h"

// The item converted into `out`, borrowed from the list: 0, -2 (IndexError, also for a
// negative index) or -1.
int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* out);
int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* value);
// The list's length after the append, or -1.
int32_t fn_clbk_olist_add(PyObject* list, PyObject* value);
// A negative index counts from the end; beyond either end clamps. 0, -2 or -1.
int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* value);
// "remove"(value): 0, or -1 (a missing value leaves its ValueError set).
int32_t fn_clbk_olist_remove(PyObject* list, PyObject* value);
// "index"(value): 1 found, 0 not found, -1 failure.
int32_t fn_clbk_olist_contains(PyObject* list, PyObject* value);
// "index"(value): the position, -1 not found, -2 failure.
int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* value);

namespace list_ops {

// The list's own item with a reference of ours, so that a conversion running Python code that
// drops it from the list cannot free it under the reader: 0, -2 or -1.
int32_t get_held(PyObject* list, int32_t index, PyOwned& item);
// Whether `item`, read at `index` and converted into something that points into it, may now be
// lent: only while the list still holds it there does it outlive our reference. Else
// RuntimeError and false.
bool still_lent(PyObject* list, int32_t index, PyObject* item);
// "remove"(value) where a missing value is an answer: 1 removed, 0 absent, -1 failure.
int32_t remove_if_present(PyObject* list, PyObject* value);

}  // namespace list_ops
