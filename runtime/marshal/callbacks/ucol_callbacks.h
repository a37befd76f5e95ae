// The untyped collection callbacks (the managed side's `ucol` table): lengths, removal by
// index and clearing of Python lists, iterators of iterables, and the UTF-16 text of a str.
// Arguments are borrowed; failures leave the Python exception set.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

// Lengths: the value, or -1 (OverflowError at 2^31 and beyond).
int32_t fn_clbk_ucol_list_length(PyObject* list);
int32_t fn_clbk_ucol_sequence_length(PyObject* sequence);
int32_t fn_clbk_ucol_object_length(PyObject* obj);
// "pop"(index) by name, so a subclass's override runs: 0, -2 for IndexError, -1.
int32_t fn_clbk_ucol_remove_at(PyObject* list, int32_t index);
// "clear"(): 0 or -1.
int32_t fn_clbk_ucol_clear(PyObject* list);
// iter(iterable) as a new reference, or null.
PyObject* fn_clbk_ucol_get_enumerator(PyObject* iterable);
// The str's UTF-16 code units without the byte-order mark: 1, or 0 on failure. The bytes
// object that holds them goes to `holder` as a new reference; the managed side copies `count`
// units from `data` and then releases the holder through the object API.
int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* str, PyObject** holder, int32_t* count, const void** data);
