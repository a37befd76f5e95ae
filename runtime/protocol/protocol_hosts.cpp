#include "protocol_hosts.h"

namespace {

// The names of the cast entries, beside their slots (protocol_hosts.h).
#define VELMOR_INTERFACE_CAST_ENTRY(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##iface("btp_" #Op, )
#define VELMOR_CLASS_CAST_ENTRY(Op, iface, cls) VELMOR_PROTOCOL_CAST_IF_##cls("btp_" #Op, )
#define VELMOR_INTERFACE_CAST_ENTRIES VELMOR_PROTOCOL_CAST_OPS(VELMOR_INTERFACE_CAST_ENTRY)
#define VELMOR_CLASS_CAST_ENTRIES VELMOR_PROTOCOL_CAST_OPS(VELMOR_CLASS_CAST_ENTRY)

const char* const kDisposableEntries[] = {VELMOR_INTERFACE_CAST_ENTRIES};
const char* const kIterEntries[] = {"MoveNext", VELMOR_INTERFACE_CAST_ENTRIES};
const char* const kIterableEntries[] = {"GetEnumerator", VELMOR_INTERFACE_CAST_ENTRIES};
const char* const kIColEntries[] = {"SqLength", "SqContains", "CountOf", VELMOR_INTERFACE_CAST_ENTRIES};
const char* const kIListEntries[] = {"SqGetItem",
                                     "SqGetItemNoCheck",
                                     "SqSetItem",
                                     "SqSetItemNoCheck",
                                     "Add",
                                     "Insert",
                                     "Remove",
                                     "RemoveAt",
                                     "Pop",
                                     "Clear",
                                     "SqInplaceConcat",
                                     "SqInplaceRepeat",
                                     "MpSetItems",
                                     "MpRemoveItems",
                                     "Reverse",
                                     "Sort",
                                     "IndexBy",
                                     "SqContains",
                                     "CountOf",
                                     VELMOR_INTERFACE_CAST_ENTRIES};
const char* const kArrayEntries[]
    = {"SqLength",   "SqContains", "SqGetItem", "SqGetItemNoCheck", "SqSetItem", "SqSetItemNoChek",
       "MpSetItems", "Reverse",    "Sort",      "IndexBy",          "CountOf",   VELMOR_CLASS_CAST_ENTRIES};
const char* const kArrListEntries[] = {"SqLength",         "Add",
                                       "Remove",           "Clear",
                                       "SqContains",       "SqGetItem",
                                       "SqGetItemNoCheck", "SqSetItem",
                                       "SqSetItemNoChek",  "Insert",
                                       "RemoveAt",         "Pop",
                                       "SqInplaceConcat",  "SqInplaceRepeat",
                                       "MpSetItems",       "MpRemoveItems",
                                       "Reverse",          "Sort",
                                       "IndexBy",          "CountOf",
                                       "EnsureCapacity",   VELMOR_CLASS_CAST_ENTRIES};
const char* const kColBaseEntries[] = {VELMOR_CLASS_CAST_ENTRIES};
const char* const kRoColBaseEntries[] = {VELMOR_CLASS_CAST_ENTRIES};
const char* const kStreamEntries[]
    = {"CanRead", "CanSeek", "CanWrite", "Length",    "Position", "Close",
       "Flush",   "Read",    "Seek",     "SetLength", "Write",    VELMOR_CLASS_CAST_ENTRIES};

}  // namespace

// The shared body of every host class: its managed type, its entry table (checked against the
// slot count at compile time), construction, the single-entry binder and the instance.
#define VELMOR_DEFINE_PROTOCOL_HOST(Host, ManagedType, Entries)                                                        \
    static_assert(sizeof(Entries) / sizeof(Entries[0]) == Host::kEntryCount, #Host ": one entry name per slot");       \
    const char* Host::managed_type_name()                                                                              \
    {                                                                                                                  \
        return ManagedType;                                                                                            \
    }                                                                                                                  \
    const char* const* Host::entry_names()                                                                             \
    {                                                                                                                  \
        return Entries;                                                                                                \
    }                                                                                                                  \
    Host* Host::get_instance()                                                                                         \
    {                                                                                                                  \
        static Host host;                                                                                              \
        return &host;                                                                                                  \
    }                                                                                                                  \
    Host::Host() : record_(ManagedType, Entries)                                                                       \
    {                                                                                                                  \
        record_.bind_in_module_assembly();                                                                             \
    }                                                                                                                  \
    Host::~Host() = default;

VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_Disposable, "Velmor.Loomix.Interop.SiApiDisposable", kDisposableEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_Iter, "Velmor.Loomix.Interop.SiApiEnumerator", kIterEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_Iterable, "Velmor.Loomix.Interop.SiApiEnumerable", kIterableEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_ICol, "Velmor.Loomix.Interop.SiApiCntCollection", kIColEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_IList, "Velmor.Loomix.Interop.SiApiCntList", kIListEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_Array, "Velmor.Loomix.Interop.SiApiArray", kArrayEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_ArrList, "Velmor.Loomix.Interop.SiApiArrayList", kArrListEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_ColBase, "Velmor.Loomix.Interop.SiApiCollectionBase", kColBaseEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_RoColBase, "Velmor.Loomix.Interop.SiApiReadOnlyCollectionBase", kRoColBaseEntries)
VELMOR_DEFINE_PROTOCOL_HOST(PyHost_ph_Stream, "Velmor.Loomix.Interop.SiApiStream", kStreamEntries)
