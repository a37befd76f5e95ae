// The typed collection callbacks of the managed generic collections whose elements are plain
// values (numbers, bool, strings): `fn_clbk_pylist_<H>_*` over a Python list,
// `fn_clbk_pyseq_<H>_*` over any sequence and `fn_clbk_pyiter_<H>_iter_next`, named by the
// element's hash. The collection is borrowed. Items read from a sequence or an iterator are
// handed out as new references in `item`, so that what the native value points into stays
// alive until the managed side releases them through the object API; list items are borrowed.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "records.h"

// int32 (1C150A13): every member.
int32_t fn_clbk_pylist_1C150A13_get_item(PyObject* list, int32_t index, int32_t* out);
int32_t fn_clbk_pylist_1C150A13_set_item(PyObject* list, int32_t index, int32_t value);
int32_t fn_clbk_pylist_1C150A13_add(PyObject* list, int32_t value);  // 0 or -1
int32_t fn_clbk_pylist_1C150A13_insert(PyObject* list, int32_t index, int32_t value);
int32_t fn_clbk_pylist_1C150A13_remove(PyObject* list, int32_t value);  // 1 removed, 0 absent, -1
int32_t fn_clbk_pylist_1C150A13_contains(PyObject* list, int32_t value);
int32_t fn_clbk_pylist_1C150A13_index_of(PyObject* list, int32_t value);
int32_t fn_clbk_pyseq_1C150A13_get_item(PyObject* sequence, int32_t index, PyObject** item, int32_t* out);
int32_t fn_clbk_pyseq_1C150A13_contains(PyObject* sequence, int32_t value);
int32_t fn_clbk_pyseq_1C150A13_index_of(PyObject* sequence, int32_t value);
int32_t fn_clbk_pyiter_1C150A13_iter_next(PyObject* iterator, PyObject** item, int32_t* out);

// Reading alone: bool (one byte 0 or 1), double, int16, float32, string, uint16, uint32.
int32_t fn_clbk_pylist_422E2CC8_get_item(PyObject* list, int32_t index, uint8_t* out);
int32_t fn_clbk_pyseq_422E2CC8_get_item(PyObject* sequence, int32_t index, PyObject** item, uint8_t* out);
int32_t fn_clbk_pylist_23DE84C0_get_item(PyObject* list, int32_t index, double* out);
int32_t fn_clbk_pyseq_23DE84C0_get_item(PyObject* sequence, int32_t index, PyObject** item, double* out);
int32_t fn_clbk_pylist_FAEE3A42_get_item(PyObject* list, int32_t index, int16_t* out);
int32_t fn_clbk_pyseq_FAEE3A42_get_item(PyObject* sequence, int32_t index, PyObject** item, int16_t* out);
int32_t fn_clbk_pylist_A4A4219C_get_item(PyObject* list, int32_t index, float* out);
int32_t fn_clbk_pyseq_A4A4219C_get_item(PyObject* sequence, int32_t index, PyObject** item, float* out);
int32_t fn_clbk_pylist_B3A70401_get_item(PyObject* list, int32_t index, PyStringArg* out);
int32_t fn_clbk_pyseq_B3A70401_get_item(PyObject* sequence, int32_t index, PyObject** item, PyStringArg* out);
int32_t fn_clbk_pylist_4FC011C9_get_item(PyObject* list, int32_t index, uint16_t* out);
int32_t fn_clbk_pyseq_4FC011C9_get_item(PyObject* sequence, int32_t index, PyObject** item, uint16_t* out);
int32_t fn_clbk_pylist_A987E49E_get_item(PyObject* list, int32_t index, uint32_t* out);
int32_t fn_clbk_pyseq_A987E49E_get_item(PyObject* sequence, int32_t index, PyObject** item, uint32_t* out);
