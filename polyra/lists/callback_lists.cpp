// The 3D module's generic and reverse-call tables, registered with its managed exchange type at
// start-up (callback_tables.h): one list, sequence and iterator table per element type of its
// API's lists, over the typed collection callbacks, and the reverse calls, whose entries come
// with the interfaces' wrappers.
#include "callback_tables.h"
#include "typed_collection_callbacks.h"

#define FN(f) reinterpret_cast<void*>(&f)

namespace callback_tables {

// Generic tables, one per element type of api_lists.def and kind. A FULL list table holds
// fn_clbk_pylist_<H>_ get_item, set_item, add, insert, remove, contains, index_of; a FULL
// sequence table fn_clbk_pyseq_<H>_ get_item, contains, index_of; ITEM tables get_item alone;
// an iterator table fn_clbk_pyiter_<H>_iter_next. HOOKED elements have the same callbacks as
// NATIVE ones; only their conversions come from the module.
#define VELMOR_LIST_FULL_NATIVE(h)                                                                                     \
    {                                                                                                                  \
        FN(fn_clbk_pylist_##h##_get_item), FN(fn_clbk_pylist_##h##_set_item), FN(fn_clbk_pylist_##h##_add),            \
            FN(fn_clbk_pylist_##h##_insert), FN(fn_clbk_pylist_##h##_remove), FN(fn_clbk_pylist_##h##_contains),       \
            FN(fn_clbk_pylist_##h##_index_of)                                                                          \
    }
#define VELMOR_LIST_FULL_HOOKED VELMOR_LIST_FULL_NATIVE
#define VELMOR_LIST_ITEM_NATIVE(h)                                                                                     \
    {                                                                                                                  \
        FN(fn_clbk_pylist_##h##_get_item)                                                                              \
    }
#define VELMOR_LIST_ITEM_HOOKED VELMOR_LIST_ITEM_NATIVE
#define VELMOR_SEQ_FULL_NATIVE(h)                                                                                      \
    {                                                                                                                  \
        FN(fn_clbk_pyseq_##h##_get_item), FN(fn_clbk_pyseq_##h##_contains), FN(fn_clbk_pyseq_##h##_index_of)           \
    }
#define VELMOR_SEQ_FULL_HOOKED VELMOR_SEQ_FULL_NATIVE
#define VELMOR_SEQ_ITEM_NATIVE(h)                                                                                      \
    {                                                                                                                  \
        FN(fn_clbk_pyseq_##h##_get_item)                                                                               \
    }
#define VELMOR_SEQ_ITEM_HOOKED VELMOR_SEQ_ITEM_NATIVE
#define VELMOR_ITER_NATIVE(h)                                                                                          \
    {                                                                                                                  \
        FN(fn_clbk_pyiter_##h##_iter_next)                                                                             \
    }
#define VELMOR_ITER_HOOKED VELMOR_ITER_NATIVE
#define VELMOR_ITER_TABLE_NO_ITER(h, state)
#define VELMOR_ITER_TABLE_ITER_FIRST(h, state) void* m_pygn_pyiter_##h##_pytocsfx[] = VELMOR_ITER_##state(h);
#define VELMOR_ITER_TABLE_ITER_AFTER VELMOR_ITER_TABLE_ITER_FIRST
#define VELMOR_GENERIC_ELEMENT(h, element, members, iterator, state, type, reader, writer)                             \
    void* m_pygn_pylist_##h##_pytocsfx[] = VELMOR_LIST_##members##_##state(h);                                         \
    void* m_pygn_pyseq_##h##_pytocsfx[] = VELMOR_SEQ_##members##_##state(h);                                           \
    VELMOR_ITER_TABLE_##iterator(h, state)
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
#undef VELMOR_ITER_TABLE_ITER_AFTER
#undef VELMOR_ITER_TABLE_ITER_FIRST
#undef VELMOR_ITER_TABLE_NO_ITER
#undef VELMOR_ITER_HOOKED
#undef VELMOR_ITER_NATIVE
#undef VELMOR_SEQ_ITEM_HOOKED
#undef VELMOR_SEQ_ITEM_NATIVE
#undef VELMOR_SEQ_FULL_HOOKED
#undef VELMOR_SEQ_FULL_NATIVE
#undef VELMOR_LIST_ITEM_HOOKED
#undef VELMOR_LIST_ITEM_NATIVE
#undef VELMOR_LIST_FULL_HOOKED
#undef VELMOR_LIST_FULL_NATIVE

}  // namespace callback_tables

using namespace callback_tables;

extern "C" {

// The list and iterator tables in element order (an element's iterator table before or after
// its list table, as the element says), then the sequence tables in the same order.
#define VELMOR_POSITION_NO_ITER(h) m_pygn_pylist_##h##_pytocsfx,
#define VELMOR_POSITION_ITER_FIRST(h) m_pygn_pyiter_##h##_pytocsfx, m_pygn_pylist_##h##_pytocsfx,
#define VELMOR_POSITION_ITER_AFTER(h) m_pygn_pylist_##h##_pytocsfx, m_pygn_pyiter_##h##_pytocsfx,
void** m_all_genconcptp_pytocsfx[] = {
#define VELMOR_GENERIC_ELEMENT(h, element, members, iterator, state, type, reader, writer) VELMOR_POSITION_##iterator(h)
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
#define VELMOR_GENERIC_ELEMENT(h, element, members, iterator, state, type, reader, writer) m_pygn_pyseq_##h##_pytocsfx,
#include "api_lists.def"
#undef VELMOR_GENERIC_ELEMENT
};
#undef VELMOR_POSITION_ITER_AFTER
#undef VELMOR_POSITION_ITER_FIRST
#undef VELMOR_POSITION_NO_ITER

// Reverse calls into Python classes that implement a managed interface, in api_lists.def
// order; each entry is still to come from its interface's wrappers.
void* m_all_regltp_pytocsfx[] = {
#define VELMOR_REVERSE_CALL(function) nullptr,
#include "api_lists.def"
#undef VELMOR_REVERSE_CALL
};

}  // extern "C"

// The managed side counts on these lengths: a missing initializer must not pass as a null entry.
static_assert(sizeof(m_all_genconcptp_pytocsfx) / sizeof(void*) == kGenericTableCount, "generic tables");
static_assert(sizeof(m_all_regltp_pytocsfx) / sizeof(void*) == kReverseCallCount, "reverse calls");
