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
#include "typed_collection_callbacks.h"
#include "ucol_callbacks.h"
#include "version_convert.h"

#define FN(f) reinterpret_cast<void*>(&f)

namespace callback_tables {

void* m_py_read_callbacks[12] = {
    FN(fn_read_py_string),         // 0
    FN(fn_read_py_bool),           // 1
    FN(fn_read_py_vers_long),      // 2
    FN(fn_read_py_double),         // 3
    FN(fn_read_py_decimal),        // 4
    FN(fn_read_py_decimal_tuple),  // 5
    FN(fn_read_py_vers_datetime),  // 6
    FN(fn_read_py_vers_date),      // 7
    FN(fn_read_py_vers_time),      // 8
    FN(fn_read_py_datetimedelta),  // 9
    FN(fn_read_py_guid),           // 10
    nullptr,                       // terminator
};

void* m_py_write_callbacks[16] = {
    FN(fn_write_py_sysobj),            // 0
    FN(fn_write_py_bool),              // 1
    FN(fn_write_py_long),              // 2
    FN(fn_write_py_ulong),             // 3
    FN(fn_write_py_longlong),          // 4
    FN(fn_write_py_ulonglong),         // 5
    FN(fn_write_py_double),            // 6
    FN(fn_write_py_decimal),           // 7
    FN(fn_write_py_date_time),         // 8
    FN(fn_write_py_date_time_offset),  // 9
    FN(fn_write_py_datetimedelta),     // 10
    FN(fn_write_py_timezone),          // 11
    FN(fn_write_py_guid),              // 12
    FN(fn_write_py_char),              // 13
    FN(fn_write_py_sysversion),        // 14
    nullptr,                           // terminator
};

void* m_py_buffer_callbacks[4] = {
    FN(fn_get_sizeof_py_byffer),  // 0
    FN(fn_create_py_byffer),      // 1
    FN(fn_read_py_buffer),        // 2
    FN(fn_release_py_buffer),     // 3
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

void* m_py_tpfuncs_callbacks[4] = {
    FN(fn_gettpextrabind_of),  // 0
    FN(fn_gettpextratie),  // 1
    FN(fn_from_obj_and_pytype),  // 2
    FN(fn_from_enum_and_pytype),  // 3
};

// Generic tables, one per element hash and kind. A full list table holds fn_clbk_pylist_<H>_
// get_item, set_item, add, insert, remove, contains, index_of; a full sequence table
// fn_clbk_pyseq_<H>_ get_item, contains, index_of; the others get_item alone; an iterator table
// fn_clbk_pyiter_<H>_iter_next. A null entry is a function still to come.
#define FULL_LIST(h) void* m_pygn_pylist_##h##_pytocsfx[7] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
#define ITEM_LIST(h) void* m_pygn_pylist_##h##_pytocsfx[1] = {nullptr};
#define FULL_SEQ(h) void* m_pygn_pyseq_##h##_pytocsfx[3] = {nullptr, nullptr, nullptr};
#define ITEM_SEQ(h) void* m_pygn_pyseq_##h##_pytocsfx[1] = {nullptr};
#define ITER(h) void* m_pygn_pyiter_##h##_pytocsfx[1] = {nullptr};
// Element types whose callbacks exist.
#define FULL_LIST_OF(h)                                                                        \
    void* m_pygn_pylist_##h##_pytocsfx[7] = {                                                  \
        FN(fn_clbk_pylist_##h##_get_item), FN(fn_clbk_pylist_##h##_set_item),                  \
        FN(fn_clbk_pylist_##h##_add),      FN(fn_clbk_pylist_##h##_insert),                    \
        FN(fn_clbk_pylist_##h##_remove),   FN(fn_clbk_pylist_##h##_contains),                  \
        FN(fn_clbk_pylist_##h##_index_of)};
#define FULL_SEQ_OF(h)                                                                         \
    void* m_pygn_pyseq_##h##_pytocsfx[3] = {FN(fn_clbk_pyseq_##h##_get_item),                  \
                                            FN(fn_clbk_pyseq_##h##_contains),                  \
                                            FN(fn_clbk_pyseq_##h##_index_of)};
#define ITEM_LIST_OF(h) void* m_pygn_pylist_##h##_pytocsfx[1] = {FN(fn_clbk_pylist_##h##_get_item)};
#define ITEM_SEQ_OF(h) void* m_pygn_pyseq_##h##_pytocsfx[1] = {FN(fn_clbk_pyseq_##h##_get_item)};
#define ITER_OF(h) void* m_pygn_pyiter_##h##_pytocsfx[1] = {FN(fn_clbk_pyiter_##h##_iter_next)};

ITEM_LIST(289FE3BD) ITEM_SEQ(289FE3BD)                          // EnumValue
ITEM_LIST(3F98BF94) ITEM_SEQ(3F98BF94)                          // Property
FULL_LIST(BA8236A1) FULL_SEQ(BA8236A1) ITER(BA8236A1)           // Node
ITEM_LIST(269F2716) ITEM_SEQ(269F2716)                          // ITextureDecoder
ITEM_LIST(E4E20762) ITEM_SEQ(E4E20762)                          // ITextureEncoder
ITEM_LIST(FFF3AE3D) ITEM_SEQ(FFF3AE3D)                          // FVector2
ITEM_LIST(BEE56651) ITEM_SEQ(BEE56651)                          // FVector3
ITEM_LIST(F99DC78D) ITEM_SEQ(F99DC78D)                          // FVector4
ITEM_LIST(690D13E3) ITEM_SEQ(690D13E3) ITER(690D13E3)           // Vector2
ITEM_LIST(A8761733) ITEM_SEQ(A8761733) ITER(A8761733)           // Vector3
FULL_LIST(6FDAD6C7) FULL_SEQ(6FDAD6C7) ITER(6FDAD6C7)           // Vector4
ITEM_LIST_OF(422E2CC8) ITEM_SEQ_OF(422E2CC8)                    // bool
ITEM_LIST_OF(23DE84C0) ITEM_SEQ_OF(23DE84C0)                    // double
ITEM_LIST_OF(FAEE3A42) ITEM_SEQ_OF(FAEE3A42)                    // int16
FULL_LIST_OF(1C150A13) FULL_SEQ_OF(1C150A13) ITER_OF(1C150A13)  // int32
FULL_LIST(E2EB6BB6) FULL_SEQ(E2EB6BB6) ITER(E2EB6BB6)           // int32[]
ITEM_LIST_OF(A4A4219C) ITEM_SEQ_OF(A4A4219C)                    // float32
ITEM_LIST_OF(B3A70401) ITEM_SEQ_OF(B3A70401)                    // string
ITEM_LIST_OF(4FC011C9) ITEM_SEQ_OF(4FC011C9)                    // uint16
ITEM_LIST_OF(A987E49E) ITEM_SEQ_OF(A987E49E)                    // uint32

#undef FULL_LIST
#undef ITEM_LIST
#undef FULL_SEQ
#undef ITEM_SEQ
#undef ITER
#undef FULL_LIST_OF
#undef ITEM_LIST_OF
#undef FULL_SEQ_OF
#undef ITEM_SEQ_OF
#undef ITER_OF

}  // namespace callback_tables

using namespace callback_tables;

extern "C" {

void** m_all_statconceptp_pytocsfx[] = {
    m_py_read_callbacks, m_py_write_callbacks, m_py_buffer_callbacks, m_py_iter_callbacks,
    m_py_ucol_callbacks, m_py_olist_callbacks, m_py_oseq_callbacks, m_py_rawio_callbacks,
    m_py_tpfuncs_callbacks,
};

void** m_all_genconcptp_pytocsfx[] = {
    m_pygn_pylist_289FE3BD_pytocsfx,  // 0 EnumValue list
    m_pygn_pylist_3F98BF94_pytocsfx,  // 1 Property list
    m_pygn_pyiter_BA8236A1_pytocsfx,  // 2 Node iterator
    m_pygn_pylist_BA8236A1_pytocsfx,  // 3 Node list
    m_pygn_pylist_269F2716_pytocsfx,  // 4 ITextureDecoder list
    m_pygn_pylist_E4E20762_pytocsfx,  // 5 ITextureEncoder list
    m_pygn_pylist_FFF3AE3D_pytocsfx,  // 6 FVector2 list
    m_pygn_pylist_BEE56651_pytocsfx,  // 7 FVector3 list
    m_pygn_pylist_F99DC78D_pytocsfx,  // 8 FVector4 list
    m_pygn_pyiter_690D13E3_pytocsfx,  // 9 Vector2 iterator
    m_pygn_pylist_690D13E3_pytocsfx,  // 10 Vector2 list
    m_pygn_pyiter_A8761733_pytocsfx,  // 11 Vector3 iterator
    m_pygn_pylist_A8761733_pytocsfx,  // 12 Vector3 list
    m_pygn_pyiter_6FDAD6C7_pytocsfx,  // 13 Vector4 iterator
    m_pygn_pylist_6FDAD6C7_pytocsfx,  // 14 Vector4 list
    m_pygn_pylist_422E2CC8_pytocsfx,  // 15 bool list
    m_pygn_pylist_23DE84C0_pytocsfx,  // 16 double list
    m_pygn_pylist_FAEE3A42_pytocsfx,  // 17 int16 list
    m_pygn_pylist_1C150A13_pytocsfx,  // 18 int32 list
    m_pygn_pyiter_1C150A13_pytocsfx,  // 19 int32 iterator (after its list)
    m_pygn_pyiter_E2EB6BB6_pytocsfx,  // 20 int32[] iterator
    m_pygn_pylist_E2EB6BB6_pytocsfx,  // 21 int32[] list
    m_pygn_pylist_A4A4219C_pytocsfx,  // 22 float32 list
    m_pygn_pylist_B3A70401_pytocsfx,  // 23 string list
    m_pygn_pylist_4FC011C9_pytocsfx,  // 24 uint16 list
    m_pygn_pylist_A987E49E_pytocsfx,  // 25 uint32 list
    m_pygn_pyseq_289FE3BD_pytocsfx,   // 26 EnumValue sequence
    m_pygn_pyseq_3F98BF94_pytocsfx,   // 27 Property sequence
    m_pygn_pyseq_BA8236A1_pytocsfx,   // 28 Node sequence
    m_pygn_pyseq_269F2716_pytocsfx,   // 29 ITextureDecoder sequence
    m_pygn_pyseq_E4E20762_pytocsfx,   // 30 ITextureEncoder sequence
    m_pygn_pyseq_FFF3AE3D_pytocsfx,   // 31 FVector2 sequence
    m_pygn_pyseq_BEE56651_pytocsfx,   // 32 FVector3 sequence
    m_pygn_pyseq_F99DC78D_pytocsfx,   // 33 FVector4 sequence
    m_pygn_pyseq_690D13E3_pytocsfx,   // 34 Vector2 sequence
    m_pygn_pyseq_A8761733_pytocsfx,   // 35 Vector3 sequence
    m_pygn_pyseq_6FDAD6C7_pytocsfx,   // 36 Vector4 sequence
    m_pygn_pyseq_422E2CC8_pytocsfx,   // 37 bool sequence
    m_pygn_pyseq_23DE84C0_pytocsfx,   // 38 double sequence
    m_pygn_pyseq_FAEE3A42_pytocsfx,   // 39 int16 sequence
    m_pygn_pyseq_1C150A13_pytocsfx,   // 40 int32 sequence
    m_pygn_pyseq_E2EB6BB6_pytocsfx,   // 41 int32[] sequence
    m_pygn_pyseq_A4A4219C_pytocsfx,   // 42 float32 sequence
    m_pygn_pyseq_B3A70401_pytocsfx,   // 43 string sequence
    m_pygn_pyseq_4FC011C9_pytocsfx,   // 44 uint16 sequence
    m_pygn_pyseq_A987E49E_pytocsfx,   // 45 uint32 sequence
};

// Reverse calls into Python classes that implement a managed interface; each entry is still
// to come from its interface's wrappers.
void* m_all_regltp_pytocsfx[] = {
    nullptr,  // 0 rwpPy_pafn_EA872FA4_INamedObject_000_get_name
    nullptr,  // 1 rwpPy_pafn_B5CE5189_IIndexedVertexElement_000_get_indices
    nullptr,  // 2 rwpPy_mtfn_22AF51A0_IMeshConvertible_000_to_mesh
    nullptr,  // 3 rwpPy_pafn_9D78FD0F_IOrientable_000_get_direction
    nullptr,  // 4 rwpPy_pafn_9D78FD0F_IOrientable_000_set_direction
    nullptr,  // 5 rwpPy_pafn_9D78FD0F_IOrientable_000_get_target
    nullptr,  // 6 rwpPy_pafn_9D78FD0F_IOrientable_000_set_target
    nullptr,  // 7 rwpPy_mtfn_39C38BC9_ICommandList_000_bind_pipeline
    nullptr,  // 8 rwpPy_mtfn_39C38BC9_ICommandList_000_bind_vertex_buffer
    nullptr,  // 9 rwpPy_mtfn_39C38BC9_ICommandList_000_bind_index_buffer
    nullptr,  // 10 rwpPy_mtfn_39C38BC9_ICommandList_000_bind_descriptor_set
    nullptr,  // 11 rwpPy_mtfn_39C38BC9_ICommandList_000_draw (two ints)
    nullptr,  // 12 rwpPy_mtfn_39C38BC9_ICommandList_001_draw (no arguments)
    nullptr,  // 13 rwpPy_mtfn_39C38BC9_ICommandList_000_draw_index (no arguments)
    nullptr,  // 14 rwpPy_mtfn_39C38BC9_ICommandList_001_draw_index (two ints)
    nullptr,  // 15 rwpPy_mtfn_39C38BC9_ICommandList_000_push_constants
    nullptr,  // 16 rwpPy_mtfn_39C38BC9_ICommandList_001_push_constants
    nullptr,  // 17 rwpPy_mtfn_57FFB281_IRenderQueue_000_add
    nullptr,  // 18 rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_decoders
    nullptr,  // 19 rwpPy_mtfn_75AC1BD5_ITextureCodec_000_get_encoders
    nullptr,  // 20 rwpPy_mtfn_4DC0613B_ITextureDecoder_000_decode
    nullptr,  // 21 rwpPy_mtfn_EFB2BAB9_ITextureEncoder_000_encode
    nullptr,  // 22 rwpPy_pafn_EFB2BAB9_ITextureEncoder_000_get_file_extension
};

}  // extern "C"

// The managed side counts on these lengths: a missing initializer must not pass as a null entry.
static_assert(sizeof(m_all_statconceptp_pytocsfx) / sizeof(void*) == kStaticTableCount, "static tables");
static_assert(sizeof(m_all_genconcptp_pytocsfx) / sizeof(void*) == kGenericTableCount, "generic tables");
static_assert(sizeof(m_all_regltp_pytocsfx) / sizeof(void*) == kReverseCallCount, "reverse calls");
