#include "managed_arrays.h"

#include <algorithm>
#include <iterator>

#include "managed_entry.h"
#include "managed_exception.h"
#include "managed_types.h"
#include "protocol_cast_rows.h"

namespace standin {

namespace {

constexpr const char kArray[] = "Velmor.Loomix.Interop.SiApiArray";
constexpr const char kArrayList[] = "Velmor.Loomix.Interop.SiApiArrayList";
constexpr const char kFixtures[] = "Velmor.Standin.Fixtures.Arrays";
constexpr int64_t kReserveLimit = int64_t(1) << 22;

ManagedSeq* try_seq(void* handle)
{
    if (!handle)
        return nullptr;
    ManagedList* list = object_of(handle).as_list();
    return list ? list->as_seq() : nullptr;
}

// Another managed list as the source of a bulk operation.
ManagedList* try_list(void* handle)
{
    if (!handle)
        return nullptr;
    ManagedList* list = object_of(handle).as_list();
    return list && list->is_list ? list : nullptr;
}

ManagedSeq& seq(void* handle, bool want_fixed)
{
    ManagedSeq* s = try_seq(handle);
    if (!s || s->fixed_size != want_fixed)
        throw_managed("System.InvalidCastException", "the object is not of the expected collection class.");
    return *s;
}

int32_t size_of(const ManagedSeq& s)
{
    return static_cast<int32_t>(s.items.size());
}

void check_index(const ManagedSeq& s, int32_t index)
{
    if (index < 0 || index >= size_of(s))
        throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
}

std::string h(void* handle)
{
    return "handle=" + pointer_text(handle);
}
std::string hi(void* handle, int32_t i)
{
    return h(handle) + " index=" + std::to_string(i);
}
std::string value_text(const VariantValue* v)
{
    return v ? "kind=" + std::to_string(v->kind) : std::string("value=null");
}

// Python's clamping of a start or stop against the length.
int32_t clamp_position(int32_t position, int32_t length)
{
    if (position < 0) {
        position += length;
        if (position < 0)
            position = 0;
    }
    return position > length ? length : position;
}

// The entries shared by both classes, for one `fixed` flag.
template <bool Fixed>
struct Entries {
    static const char* type() { return Fixed ? kArray : kArrayList; }
    // The sequence about to change: its live enumerators fail from now on.
    static ManagedSeq& changing(void* handle)
    {
        ManagedSeq& s = seq(handle, Fixed);
        s.changed();
        return s;
    }

    static int32_t SqLength(void* handle)
    {
        return managed_entry(
            type(), "SqLength", [&] { return h(handle); }, int32_t(-1), [&]() { return size_of(seq(handle, Fixed)); });
    }
    static int32_t SqContains(void* handle, const VariantValue* value)
    {
        return managed_entry(
            type(), "SqContains", [&] { return h(handle) + " " + value_text(value); }, int32_t(0),
            [&]() {
                ManagedSeq& s = seq(handle, Fixed);
                Boxed v = Boxed::from_variant(value);
                return int32_t(
                    std::any_of(s.items.begin(), s.items.end(), [&](const Boxed& b) { return b.equals(v); }));
            });
    }
    static int32_t CountOf(void* handle, const VariantValue* value)
    {
        return managed_entry(
            type(), "CountOf", [&] { return h(handle) + " " + value_text(value); }, int32_t(0),
            [&]() {
                ManagedSeq& s = seq(handle, Fixed);
                Boxed v = Boxed::from_variant(value);
                return int32_t(
                    std::count_if(s.items.begin(), s.items.end(), [&](const Boxed& b) { return b.equals(v); }));
            });
    }
    static int32_t SqGetItem(void* handle, int32_t index, PyObjectOpaque** out)
    {
        return managed_entry(
            type(), "SqGetItem", [&] { return hi(handle, index); }, int32_t(-1),
            [&]() {
                ManagedSeq& s = seq(handle, Fixed);
                if (index < 0 || index >= size_of(s))
                    return int32_t(2);
                *out = s.items[index].to_python();
                return int32_t(0);
            });
    }
    static PyObjectOpaque* SqGetItemNoCheck(void* handle, int32_t index)
    {
        return managed_entry(
            type(), "SqGetItemNoCheck", [&] { return hi(handle, index); }, static_cast<PyObjectOpaque*>(nullptr),
            [&]() {
                ManagedSeq& s = seq(handle, Fixed);
                check_index(s, index);
                return s.items[index].to_python();
            });
    }
    static int32_t SqSetItem(void* handle, int32_t index, const VariantValue* value)
    {
        return managed_entry(
            type(), "SqSetItem", [&] { return hi(handle, index) + " " + value_text(value); }, int32_t(-1),
            [&]() {
                ManagedSeq& s = changing(handle);
                if (index < 0 || index >= size_of(s))
                    return int32_t(2);
                s.items[index] = Boxed::from_variant(value);
                return int32_t(0);
            });
    }
    static void SqSetItemNoChek(void* handle, int32_t index, const VariantValue* value)
    {
        managed_entry_void(
            type(), "SqSetItemNoChek", [&] { return hi(handle, index) + " " + value_text(value); },
            [&]() {
                ManagedSeq& s = changing(handle);
                check_index(s, index);
                s.items[index] = Boxed::from_variant(value);
            });
    }
    // Stores the items of another stand-in collection of exactly `count` items; 0 for any other source.
    static int32_t MpSetItems(void* handle, VariantValue* source, int32_t start, int32_t count, int32_t step)
    {
        const auto summary = [&] {
            return h(handle) + " start=" + std::to_string(start) + " count=" + std::to_string(count)
                + " step=" + std::to_string(step);
        };
        return managed_entry(type(), "MpSetItems", summary, int32_t(0), [&]() {
            ManagedSeq& s = changing(handle);
            ManagedList* from = source && source->kind == 0 ? try_list(source->value) : nullptr;
            if (!from || from->size() != count)
                return int32_t(0);
            std::vector<Boxed> copy = from->items;  // the source may be the target
            for (int32_t i = 0; i < count; ++i) {
                int64_t at = int64_t(start) + int64_t(i) * step;
                if (at < 0 || at >= size_of(s))
                    throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
                s.items[static_cast<size_t>(at)] = std::move(copy[i]);
            }
            return int32_t(1);
        });
    }
    static void Reverse(void* handle)
    {
        managed_entry_void(
            type(), "Reverse", [&] { return h(handle); },
            [&]() {
                ManagedSeq& s = changing(handle);
                std::reverse(s.items.begin(), s.items.end());
            });
    }
    static void Sort(void* handle, int32_t reverse)
    {
        managed_entry_void(
            type(), "Sort", [&] { return h(handle) + " reverse=" + std::to_string(reverse); },
            [&]() {
                ManagedSeq& s = changing(handle);
                sort_boxed(s.items, reverse != 0);
            });
    }
    static int32_t IndexBy(void* handle, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop,
                           const VariantValue* value)
    {
        const auto summary = [&] {
            return h(handle) + " start=" + (has_start ? std::to_string(start) : "-")
                + " stop=" + (has_stop ? std::to_string(stop) : "-");
        };
        return managed_entry(type(), "IndexBy", summary, int32_t(-1), [&]() {
            ManagedSeq& s = seq(handle, Fixed);
            Boxed v = Boxed::from_variant(value);
            int32_t n = size_of(s);
            int32_t from = has_start ? clamp_position(start, n) : 0;
            int32_t to = has_stop ? clamp_position(stop, n) : n;
            for (int32_t i = from; i < to; ++i)
                if (s.items[i].equals(v))
                    return i;
            return int32_t(-1);
        });
    }

    // Array lists only.
    static void Add(void* handle, const VariantValue* value)
    {
        if (floor_mode())
            return;
        managed_entry_void(
            type(), "Add", [&] { return h(handle) + " " + value_text(value); },
            [&]() { changing(handle).items.push_back(Boxed::from_variant(value)); });
    }
    static int32_t Remove(void* handle, const VariantValue* value)
    {
        return managed_entry(
            type(), "Remove", [&] { return h(handle) + " " + value_text(value); }, int32_t(0),
            [&]() {
                ManagedSeq& s = changing(handle);
                Boxed v = Boxed::from_variant(value);
                auto it = std::find_if(s.items.begin(), s.items.end(), [&](const Boxed& b) { return b.equals(v); });
                if (it == s.items.end())
                    return int32_t(0);
                s.items.erase(it);
                return int32_t(1);
            });
    }
    static void Clear(void* handle)
    {
        managed_entry_void(
            type(), "Clear", [&] { return h(handle); }, [&]() { changing(handle).items.clear(); });
    }
    static void Insert(void* handle, int32_t index, const VariantValue* value)
    {
        managed_entry_void(
            type(), "Insert", [&] { return hi(handle, index) + " " + value_text(value); },
            [&]() {
                ManagedSeq& s = changing(handle);
                Boxed v = Boxed::from_variant(value);
                int32_t at = clamp_position(index, size_of(s));
                s.items.insert(s.items.begin() + at, v);
            });
    }
    static int32_t RemoveAt(void* handle, int32_t index)
    {
        return managed_entry(
            type(), "RemoveAt", [&] { return hi(handle, index); }, int32_t(-1),
            [&]() {
                ManagedSeq& s = changing(handle);
                if (index < 0 || index >= size_of(s))
                    return int32_t(2);
                s.items.erase(s.items.begin() + index);
                return int32_t(0);
            });
    }
    static int32_t Pop(void* handle, int32_t argc, int32_t index, PyObjectOpaque** out)
    {
        const auto summary
            = [&] { return h(handle) + " argc=" + std::to_string(argc) + " index=" + std::to_string(index); };
        return managed_entry(type(), "Pop", summary, int32_t(-1), [&]() {
            ManagedSeq& s = changing(handle);
            int32_t n = size_of(s);
            if (n == 0)
                return int32_t(1);
            int64_t at = argc == 0 ? n - 1 : (index < 0 ? int64_t(index) + n : index);
            if (at < 0 || at >= n)
                return int32_t(2);
            *out = s.items[static_cast<size_t>(at)].to_python();
            s.items.erase(s.items.begin() + at);
            return int32_t(0);
        });
    }
    static int32_t SqInplaceConcat(void* handle, VariantValue* other)
    {
        return managed_entry(
            type(), "SqInplaceConcat", [&] { return h(handle) + " " + value_text(other); }, int32_t(0),
            [&]() {
                ManagedSeq& s = changing(handle);
                ManagedList* from = other && other->kind == 0 ? try_list(other->value) : nullptr;
                if (!from)
                    return int32_t(0);
                std::vector<Boxed> copy = from->items;
                s.items.insert(s.items.end(), std::make_move_iterator(copy.begin()),
                               std::make_move_iterator(copy.end()));
                return int32_t(1);
            });
    }
    static void SqInplaceRepeat(void* handle, int32_t count)
    {
        managed_entry_void(
            type(), "SqInplaceRepeat", [&] { return h(handle) + " count=" + std::to_string(count); },
            [&]() {
                ManagedSeq& s = changing(handle);
                if (count <= 0) {
                    s.items.clear();
                    return;
                }
                // At most 2^31-1 items, refused before anything is allocated (the managed capacity check).
                if (static_cast<int64_t>(s.items.size()) * count > INT32_MAX)
                    throw_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
                std::vector<Boxed> once = s.items;
                for (int32_t i = 1; i < count && !once.empty(); ++i)
                    s.items.insert(s.items.end(), once.begin(), once.end());
            });
    }
    // A step of -1 names the lowest index of a contiguous run; any other (negative) step walks
    // down from the highest index.
    static void MpRemoveItems(void* handle, int32_t start, int32_t count, int32_t step)
    {
        const auto summary = [&] {
            return h(handle) + " start=" + std::to_string(start) + " count=" + std::to_string(count)
                + " step=" + std::to_string(step);
        };
        managed_entry_void(type(), "MpRemoveItems", summary, [&]() {
            ManagedSeq& s = changing(handle);
            int32_t n = size_of(s);
            if (count < 0 || step >= 0)
                throw_managed("System.ArgumentException", "MpRemoveItems: bad run.");
            if (step == -1) {
                if (start < 0 || int64_t(start) + count > n)
                    throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
                s.items.erase(s.items.begin() + start, s.items.begin() + start + count);
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                int64_t at = int64_t(start) + int64_t(i) * step;
                if (at < 0 || at >= size_of(s))
                    throw_managed("System.ArgumentOutOfRangeException", "Index was out of range.");
                s.items.erase(s.items.begin() + at);
            }
        });
    }
    static void EnsureCapacity(void* handle, int32_t capacity)
    {
        if (floor_mode())
            return;
        managed_entry_void(
            type(), "EnsureCapacity", [&] { return h(handle) + " capacity=" + std::to_string(capacity); },
            [&]() {
                ManagedSeq& s = seq(handle, Fixed);
                if (capacity < 0)
                    throw_managed("System.ArgumentOutOfRangeException", "capacity must not be negative.");
                int64_t want = int64_t(size_of(s)) + capacity;
                if (want > s.capacity)
                    s.capacity = static_cast<int32_t>(std::min<int64_t>(want, INT32_MAX));
                // The storage too, so that the adds that follow never move the items; bounded, as a
                // caller's count may be larger than what it then adds.
                s.items.reserve(static_cast<size_t>(std::min<int64_t>(want, kReserveLimit)));
            });
    }

    // The five cast entries of a managed class.
    static bool is_mine(void* handle)
    {
        ManagedSeq* s = try_seq(handle);
        return s && s->fixed_size == Fixed;
    }
    static int32_t btp_IsAssignable(void* handle)
    {
        return managed_entry(
            type(), "btp_IsAssignable", [&] { return h(handle); }, int32_t(0),
            [&]() { return int32_t(is_mine(handle)); });
    }
    static int32_t btp_TypeOf(void** out)
    {
        return managed_entry(type(), "btp_TypeOf", "", int32_t(0), [&]() {
            *out = new_type_handle(managed_type(Fixed ? "System.Array" : "System.Collections.ArrayList"));
            return int32_t(1);
        });
    }
    // 1 with a further handle (null for null) when the object is of the class, else 0.
    static int32_t cast(void* handle, void** out)
    {
        *out = nullptr;
        if (!handle)
            return 1;
        if (!is_mine(handle))
            return 0;
        *out = share_handle(handle);
        return 1;
    }
    static int32_t btp_CastTo(const VariantValue* value, void** out)
    {
        return managed_entry(
            type(), "btp_CastTo",
            [&] { return value_text(value) + (value && value->kind == 0 ? " " + h(value->value) : ""); }, int32_t(-1),
            [&]() {
                if (!value || value->kind != 0)
                    return int32_t(0);
                return cast(value->value, out);
            });
    }
    static int32_t btp_CastAs(void* handle, void** out)
    {
        return managed_entry(
            type(), "btp_CastAs", [&] { return h(handle); }, int32_t(-1), [&]() { return cast(handle, out); });
    }
    static int32_t btp_ReInterpretObj(void* handle, void** out)
    {
        return managed_entry(
            type(), "btp_ReInterpretObj", [&] { return h(handle); }, int32_t(0),
            [&]() {
                if (cast(handle, out) == 0)
                    throw_managed("System.InvalidCastException", "the object cannot be reinterpreted as this class.");
                return int32_t(1);
            });
    }
};

typedef Entries<true> A;
typedef Entries<false> L;

// Fixtures: NewSequence(items, count, fixed): a new array (fixed != 0) or array list of the
// given `object` values; the caller owns the handle.
void* NewSequence(const VariantValue* items, int32_t count, int32_t fixed)
{
    return managed_entry(
        kFixtures, "NewSequence", [&] { return "count=" + std::to_string(count) + " fixed=" + std::to_string(fixed); },
        static_cast<void*>(nullptr),
        [&]() {
            auto* s = new ManagedSeq(fixed ? "System.Object[]" : "System.Collections.ArrayList", fixed != 0);
            try {
                for (int32_t i = 0; i < count; ++i)
                    s->items.push_back(Boxed::from_variant(&items[i]));
            } catch (...) {
                delete s;
                throw;
            }
            s->capacity = count;
            return new_handle(s);
        });
}

}  // namespace

std::vector<Boxed> items_of_parameter(const VariantValue* value)
{
    if (!value)
        throw_managed("System.ArgumentNullException", "Value cannot be null.");
    if (value->kind == 0) {
        ManagedList* list = value->value ? try_list(value->value) : nullptr;
        if (!list)
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'items')");
        return list->items;
    }
    if (value->kind != 2 && value->kind != 3)
        throw_managed("System.ArgumentException", "unknown collection value kind " + std::to_string(value->kind));
    PyObjectOpaque* source = static_cast<PyObjectOpaque*>(value->value);
    const bool is_list = value->kind == 2;
    void** ucol = static_callback_table(4);
    void** getters = static_callback_table(is_list ? 5 : 6);
    auto length = reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(ucol[is_list ? 0 : 3]);
    auto get_item = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, VariantValue*)>(getters[0]);
    int32_t n = length(source);
    if (n < 0)
        throw_python_error("the length");
    std::vector<Boxed> items;
    for (int32_t i = 0; i < n; ++i) {
        VariantValue item {0, nullptr};
        if (get_item(source, i, &item) != 0)
            throw_python_error("reading an item");
        // A list lends its item; a sequence hands its new reference over to this side.
        bool owned = !is_list && item.kind != 0 && item.kind != 1 && item.value;
        try {
            items.push_back(Boxed::from_variant(&item));
        } catch (...) {
            if (owned)
                py_release(static_cast<PyObjectOpaque*>(item.value));
            throw;
        }
        if (owned)
            py_release(static_cast<PyObjectOpaque*>(item.value));
    }
    return items;
}

namespace {

// ToArray(items): a managed method with an array parameter; a new array of its items.
void* ToArray(const VariantValue* value)
{
    return managed_entry(
        kFixtures, "ToArray", [&] { return value ? "kind=" + std::to_string(value->kind) : "null"; },
        static_cast<void*>(nullptr),
        [&]() {
            auto* s = new ManagedSeq("System.Object[]", true);
            try {
                s->items = items_of_parameter(value);
            } catch (...) {
                delete s;
                throw;
            }
            return new_handle(s);
        });
}

// Capacity(handle): what EnsureCapacity left.
int32_t Capacity(void* handle)
{
    return managed_entry(
        kFixtures, "Capacity", [&] { return h(handle); }, int32_t(-1),
        [&]() {
            ManagedSeq* s = try_seq(handle);
            if (!s)
                throw_managed("System.InvalidCastException", "not a stand-in sequence.");
            return s->capacity;
        });
}

#define ENTRY(t, cls, name)                                                                                            \
    {                                                                                                                  \
        t, #name, reinterpret_cast<void*>(&cls::name)                                                                  \
    }

const StandinEntry kEntries[] = {
    ENTRY(kArray, A, SqLength),
    ENTRY(kArray, A, SqContains),
    ENTRY(kArray, A, SqGetItem),
    ENTRY(kArray, A, SqGetItemNoCheck),
    ENTRY(kArray, A, SqSetItem),
    ENTRY(kArray, A, SqSetItemNoChek),
    ENTRY(kArray, A, MpSetItems),
    ENTRY(kArray, A, Reverse),
    ENTRY(kArray, A, Sort),
    ENTRY(kArray, A, IndexBy),
    ENTRY(kArray, A, CountOf),
#define ARRAY_CAST(Op, iface, cls) STANDIN_CAST_IF_##cls(ENTRY(kArray, A, btp_##Op), )
    VELMOR_PROTOCOL_CAST_OPS(ARRAY_CAST)
#undef ARRAY_CAST

    ENTRY(kArrayList, L, SqLength),
    ENTRY(kArrayList, L, Add),
    ENTRY(kArrayList, L, Remove),
    ENTRY(kArrayList, L, Clear),
    ENTRY(kArrayList, L, SqContains),
    ENTRY(kArrayList, L, SqGetItem),
    ENTRY(kArrayList, L, SqGetItemNoCheck),
    ENTRY(kArrayList, L, SqSetItem),
    ENTRY(kArrayList, L, SqSetItemNoChek),
    ENTRY(kArrayList, L, Insert),
    ENTRY(kArrayList, L, RemoveAt),
    ENTRY(kArrayList, L, Pop),
    ENTRY(kArrayList, L, SqInplaceConcat),
    ENTRY(kArrayList, L, SqInplaceRepeat),
    ENTRY(kArrayList, L, MpSetItems),
    ENTRY(kArrayList, L, MpRemoveItems),
    ENTRY(kArrayList, L, Reverse),
    ENTRY(kArrayList, L, Sort),
    ENTRY(kArrayList, L, IndexBy),
    ENTRY(kArrayList, L, CountOf),
    ENTRY(kArrayList, L, EnsureCapacity),
#define ARRAY_LIST_CAST(Op, iface, cls) STANDIN_CAST_IF_##cls(ENTRY(kArrayList, L, btp_##Op), )
    VELMOR_PROTOCOL_CAST_OPS(ARRAY_LIST_CAST)
#undef ARRAY_LIST_CAST

    {kFixtures, "NewSequence", reinterpret_cast<void*>(&NewSequence)},
    {kFixtures, "Capacity", reinterpret_cast<void*>(&Capacity)},
    {kFixtures, "ToArray", reinterpret_cast<void*>(&ToArray)},
};

#undef ENTRY

}  // namespace

ManagedSeq* seq_of(void* handle)
{
    return try_seq(handle);
}

void add_protocol_array_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kEntries), std::end(kEntries));
}

}  // namespace standin
