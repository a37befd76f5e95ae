// The typed collection callbacks of the managed generic collections: `fn_clbk_pylist_<H>_*`
// over a Python list, `fn_clbk_pyseq_<H>_*` over any sequence and `fn_clbk_pyiter_<H>_iter_next`, named by the
// element's hash. The collection is borrowed. Items read from a sequence or an iterator are
// handed out as new references in `item`, so that what the native value points into stays
// alive until the managed side releases them through the object API; list items are borrowed.
// Reads by index stop for pending signals every few thousand items
// (callback_status::interrupted).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "records.h"
#include "variant_arg.h"

// The callbacks of every element type of api_lists.def. ITEM elements have get_item alone;
// FULL ones every member:
//   list:     get_item, set_item, add (0 or -1), insert, remove (1 removed, 0 absent, -1),
//             contains, index_of
//   sequence: get_item, contains, index_of
// and an element with an iterator table has iter_next. Reading members produce `type`; the
// members that are given an element take `wtype` (the value itself for NATIVE elements, a
// managed handle that they take over for HOOKED ones).
#define VELMOR_TYPED_ITEM(hash, type, wtype)                                                                           \
    int32_t fn_clbk_pylist_##hash##_get_item(PyObject* list, int32_t index, type* out);                                \
    int32_t fn_clbk_pyseq_##hash##_get_item(PyObject* sequence, int32_t index, PyObject** item, type* out);
#define VELMOR_TYPED_FULL(hash, type, wtype)                                                                           \
    VELMOR_TYPED_ITEM(hash, type, wtype)                                                                               \
    int32_t fn_clbk_pylist_##hash##_set_item(PyObject* list, int32_t index, wtype value);                              \
    int32_t fn_clbk_pylist_##hash##_add(PyObject* list, wtype value);                                                  \
    int32_t fn_clbk_pylist_##hash##_insert(PyObject* list, int32_t index, wtype value);                                \
    int32_t fn_clbk_pylist_##hash##_remove(PyObject* list, wtype value);                                               \
    int32_t fn_clbk_pylist_##hash##_contains(PyObject* list, wtype value);                                             \
    int32_t fn_clbk_pylist_##hash##_index_of(PyObject* list, wtype value);                                             \
    int32_t fn_clbk_pyseq_##hash##_contains(PyObject* sequence, wtype value);                                          \
    int32_t fn_clbk_pyseq_##hash##_index_of(PyObject* sequence, wtype value);
#define VELMOR_TYPED_ITER_NO_ITER(hash, type)
#define VELMOR_TYPED_ITER_ITER_FIRST(hash, type)                                                                       \
    int32_t fn_clbk_pyiter_##hash##_iter_next(PyObject* iterator, PyObject** item, type* out);
#define VELMOR_TYPED_ITER_ITER_AFTER VELMOR_TYPED_ITER_ITER_FIRST
#define VELMOR_TYPED_NATIVE(hash, members, iterator, type)                                                             \
    VELMOR_TYPED_##members(hash, type, type) VELMOR_TYPED_ITER_##iterator(hash, type)
#define VELMOR_TYPED_HOOKED(hash, members, iterator, type)                                                             \
    VELMOR_TYPED_##members(hash, type, void*) VELMOR_TYPED_ITER_##iterator(hash, type)
#define VELMOR_GENERIC_ELEMENT(hash, element, members, iterator, state, type, reader, writer)                          \
    VELMOR_TYPED_##state(hash, members, iterator, type)
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
#undef VELMOR_TYPED_HOOKED
#undef VELMOR_TYPED_NATIVE
#undef VELMOR_TYPED_ITER_ITER_AFTER
#undef VELMOR_TYPED_ITER_ITER_FIRST
#undef VELMOR_TYPED_ITER_NO_ITER
#undef VELMOR_TYPED_FULL
#undef VELMOR_TYPED_ITEM
