/*
 * Lays out the native callbacks as arrays of untyped pointers and gathers those arrays into one
 * exported table. Callers reach a function by position alone, first the table and then the entry,
 * so the order is a binary contract with the managed side. Reordering entries still compiles but
 * makes a caller reach the wrong function.
 */
#include "callback_tables.h"

#include "bytes_convert.h"
#include "datetime_convert.h"
#include "decimal_convert.h"
#include "guid_convert.h"
#include "iterator_callbacks.h"
#include "list_callbacks.h"
#include "raw_stream_callbacks.h"
#include "scalar_convert.h"
#include "sequence_callbacks.h"
#include "string_convert.h"
#include "sysobj_translate.h"
#include "type_functions.h"
#include "ucol_callbacks.h"
#include "version_convert.h"

// The cast drops the signature, so the compiler cannot notice a mismatch; whoever calls through an
// entry must use the function's exact parameter and return types.
#define FN(f) reinterpret_cast<void*>(&f)

namespace callback_tables {

// Eleven readers plus the null terminator fill the declared size. With an explicit size, a dropped
// initializer would compile and leave an extra null at the end, with later entries shifted down by
// one.
void* m_py_read_callbacks[12] = {
    FN(fn_read_py_string),  // 0
    FN(fn_read_py_bool),  // 1
    FN(fn_read_py_vers_long),  // 2
    FN(fn_read_py_double),  // 3
    FN(fn_read_py_decimal),  // 4
    FN(fn_read_py_decimal_tuple),  // 5
    FN(fn_read_py_vers_datetime),  // 6
    FN(fn_read_py_vers_date),  // 7
    FN(fn_read_py_vers_time),  // 8
    FN(fn_read_py_datetimedelta),  // 9
    FN(fn_read_py_guid),  // 10
    nullptr,  // terminator
};

// A new writer belongs after entry 14, with the size raised, so that existing positions keep their
// meaning and the terminator stays last.
void* m_py_write_callbacks[16] = {
    FN(fn_write_py_sysobj),  // 0
    FN(fn_write_py_bool),  // 1
    FN(fn_write_py_long),  // 2
    FN(fn_write_py_ulong),  // 3
    FN(fn_write_py_longlong),  // 4
    FN(fn_write_py_ulonglong),  // 5
    FN(fn_write_py_double),  // 6
    FN(fn_write_py_decimal),  // 7
    FN(fn_write_py_date_time),  // 8
    FN(fn_write_py_date_time_offset),  // 9
    FN(fn_write_py_datetimedelta),  // 10
    FN(fn_write_py_timezone),  // 11
    FN(fn_write_py_guid),  // 12
    FN(fn_write_py_char),  // 13
    FN(fn_write_py_sysversion),  // 14
    nullptr,  // terminator
};

// All four slots are functions and no null ends the table, so it cannot be walked to a terminator.
// The entries follow the order in which a buffer is used.
void* m_py_buffer_callbacks[4] = {
    FN(fn_get_sizeof_py_byffer),  // 0
    FN(fn_create_py_byffer),  // 1
    FN(fn_read_py_buffer),  // 2
    FN(fn_release_py_buffer),  // 3
};

void* m_py_iter_callbacks[2] = {
    FN(fn_clbk_iter_next),  // 0
    nullptr,  // terminator
};

void* m_py_ucol_callbacks[8] = {
    FN(fn_clbk_ucol_list_length),  // 0
    FN(fn_clbk_ucol_remove_at),  // 1
    FN(fn_clbk_ucol_clear),  // 2
    FN(fn_clbk_ucol_sequence_length),  // 3
    FN(fn_clbk_ucol_get_enumerator),  // 4
    FN(fn_clbk_ucol_object_length),  // 5
    FN(fn_clbk_ucol_get_unicode_bytes),  // 6
    nullptr,  // terminator
};

// Positions 0, 5 and 6 do the same jobs as 0, 1 and 2 of the sequence table below, so an index for
// one table is not valid for the other.
void* m_py_olist_callbacks[8] = {
    FN(fn_clbk_olist_get_item),  // 0
    FN(fn_clbk_olist_set_item),  // 1
    FN(fn_clbk_olist_add),  // 2
    FN(fn_clbk_olist_insert),  // 3
    FN(fn_clbk_olist_remove),  // 4
    FN(fn_clbk_olist_contains),  // 5
    FN(fn_clbk_olist_index_of),  // 6
    nullptr,  // terminator
};

void* m_py_oseq_callbacks[4] = {
    FN(fn_clbk_oseq_get_item),  // 0
    FN(fn_clbk_oseq_contains),  // 1
    FN(fn_clbk_oseq_index_of),  // 2
    nullptr,  // terminator
};

void* m_py_rawio_callbacks[14] = {
    FN(fn_clbk_rawio_write),  // 0
    FN(fn_clbk_rawio_write_byte),  // 1
    FN(fn_clbk_rawio_read),  // 2
    FN(fn_clbk_rawio_readbyte),  // 3
    FN(fn_clbk_rawio_seek),  // 4
    FN(fn_clbk_rawio_truncate),  // 5
    FN(fn_clbk_rawio_flush),  // 6
    FN(fn_clbk_rawio_close),  // 7
    FN(fn_clbk_rawio_readable),  // 8
    FN(fn_clbk_rawio_writable),  // 9
    FN(fn_clbk_rawio_seekable),  // 10
    FN(fn_clbk_rawio_tell),  // 11
    FN(fn_clbk_rawio_length),  // 12
    nullptr,  // terminator
};

// Like the buffer table, this one is full and has no terminator.
void* m_py_tpfuncs_callbacks[4] = {
    FN(fn_gettpextrabind_of),  // 0
    FN(fn_gettpextratie),  // 1
    FN(fn_from_obj_and_pytype),  // 2
    FN(fn_from_enum_and_pytype),  // 3
};

}  // namespace callback_tables

using namespace callback_tables;

extern "C" {

// Position 2 is the buffer table and its entry 3 is fn_release_py_buffer; position 7, entry 4 is
// fn_clbk_rawio_seek. This outer table has no terminator, so its length must agree with
// kStaticTableCount; the assertion below checks that count, but not the order or the sizes of the
// inner tables.
void** m_all_statconceptp_pytocsfx[] = {
    m_py_read_callbacks,  m_py_write_callbacks, m_py_buffer_callbacks, m_py_iter_callbacks,    m_py_ucol_callbacks,
    m_py_olist_callbacks, m_py_oseq_callbacks,  m_py_rawio_callbacks,  m_py_tpfuncs_callbacks,
};

}  // extern "C"

// The managed side counts on these lengths: a missing initializer must not pass as a null entry.
static_assert(sizeof(m_all_statconceptp_pytocsfx) / sizeof(void*) == kStaticTableCount, "static tables");
