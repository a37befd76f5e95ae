// "Velmor.Loomix.Interop.SiApiCntCollection" and "...SiApiCntList": the collection and list
// protocols over the stand-in lists, with Python list semantics where the host leaves
// positions to the managed side (insert, pop and index adjust negative positions).
#include "protocol_lists.h"

#include <algorithm>
#include <iterator>

#include "managed_exception.h"

namespace standin {

namespace {

constexpr const char kCollection[] = "Velmor.Loomix.Interop.SiApiCntCollection";
constexpr const char kList[] = "Velmor.Loomix.Interop.SiApiCntList";
constexpr int32_t kRefHandle = 0;

std::string hi(void* handle, int32_t index)
{
    return handle_summary(handle) + " index=" + std::to_string(index);
}

bool in_range(const ManagedList& list, int64_t index)
{
    return index >= 0 && index < list.size();
}

void check_index(const ManagedList& list, int64_t index)
{
    if (!in_range(list, index))
        throw_managed("System.ArgumentOutOfRangeException",
                      "Index was out of range. Must be non-negative and less than the size of the collection.");
}

// Python's adjustment of a start or stop against the length.
int32_t clamp_position(int32_t position, int32_t length)
{
    if (position < 0) {
        position += length;
        if (position < 0)
            position = 0;
    }
    return position > length ? length : position;
}

int32_t count_equal(const ManagedList& list, const VariantValue* value)
{
    Boxed v = Boxed::from_variant(value);
    return static_cast<int32_t>(
        std::count_if(list.items.begin(), list.items.end(), [&](const Boxed& b) { return b.equals(v); }));
}

// The entries both protocols offer, on the collection (List false) or list type.
template <bool List>
struct Counting {
    static const char* type() { return List ? kList : kCollection; }

    static int32_t SqLength(void* handle)
    {
        if (floor_mode())
            return kFloorLength;
        return managed_entry(
            type(), "SqLength", [&] { return handle_summary(handle); }, int32_t(-1),
            [&]() {
                ManagedList& list = list_of(handle, List);
                return list.size() + list.count_bias;
            });
    }
    static int32_t SqContains(void* handle, VariantValue* value)
    {
        return managed_entry(
            type(), "SqContains", [&] { return handle_summary(handle) + " " + value_summary(value); }, int32_t(0),
            [&]() { return int32_t(count_equal(list_of(handle, List), value) > 0); });
    }
    static int32_t CountOf(void* handle, VariantValue* value)
    {
        return managed_entry(
            type(), "CountOf", [&] { return handle_summary(handle) + " " + value_summary(value); }, int32_t(0),
            [&]() { return count_equal(list_of(handle, List), value); });
    }
};

ManagedList& list(void* handle)
{
    return list_of(handle, true);
}

int32_t SqGetItem(void* handle, int32_t index, PyObjectOpaque** out)
{
    if (floor_mode() && floor_item(out))
        return 0;
    return managed_entry(
        kList, "SqGetItem", [&] { return hi(handle, index); }, int32_t(-1),
        [&]() {
            ManagedList& l = list(handle);
            if (!in_range(l, index))
                return int32_t(2);
            *out = l.items[index].to_python();
            return int32_t(0);
        });
}

PyObjectOpaque* SqGetItemNoCheck(void* handle, int32_t index)
{
    return managed_entry(
        kList, "SqGetItemNoCheck", [&] { return hi(handle, index); }, static_cast<PyObjectOpaque*>(nullptr),
        [&]() {
            ManagedList& l = list(handle);
            check_index(l, index);
            return l.items[index].to_python();
        });
}

int32_t SqSetItem(void* handle, int32_t index, VariantValue* value)
{
    if (floor_mode())
        return 0;
    return managed_entry(
        kList, "SqSetItem", [&] { return hi(handle, index) + " " + value_summary(value); }, int32_t(-1),
        [&]() {
            ManagedList& l = list(handle);
            if (!in_range(l, index))
                return int32_t(2);
            l.items[index] = Boxed::from_variant(value);
            l.changed();
            return int32_t(0);
        });
}

void SqSetItemNoCheck(void* handle, int32_t index, VariantValue* value)
{
    managed_entry_void(
        kList, "SqSetItemNoCheck", [&] { return hi(handle, index) + " " + value_summary(value); },
        [&]() {
            ManagedList& l = list(handle);
            check_index(l, index);
            l.items[index] = Boxed::from_variant(value);
            l.changed();
        });
}

void Add(void* handle, VariantValue* value)
{
    managed_entry_void(
        kList, "Add", [&] { return handle_summary(handle) + " " + value_summary(value); },
        [&]() {
            ManagedList& l = list(handle);
            l.items.push_back(Boxed::from_variant(value));
            l.changed();
        });
}

void Insert(void* handle, int32_t index, VariantValue* value)
{
    managed_entry_void(
        kList, "Insert", [&] { return hi(handle, index) + " " + value_summary(value); },
        [&]() {
            ManagedList& l = list(handle);
            Boxed v = Boxed::from_variant(value);
            l.items.insert(l.items.begin() + clamp_position(index, l.size()), std::move(v));
            l.changed();
        });
}

int32_t Remove(void* handle, VariantValue* value)
{
    return managed_entry(
        kList, "Remove", [&] { return handle_summary(handle) + " " + value_summary(value); }, int32_t(0),
        [&]() {
            ManagedList& l = list(handle);
            Boxed v = Boxed::from_variant(value);
            auto found = std::find_if(l.items.begin(), l.items.end(), [&](const Boxed& b) { return b.equals(v); });
            if (found == l.items.end())
                return int32_t(0);
            l.items.erase(found);
            l.changed();
            return int32_t(1);
        });
}

int32_t RemoveAt(void* handle, int32_t index)
{
    return managed_entry(
        kList, "RemoveAt", [&] { return hi(handle, index); }, int32_t(-1),
        [&]() {
            ManagedList& l = list(handle);
            if (!in_range(l, index))
                return int32_t(2);
            l.items.erase(l.items.begin() + index);
            l.changed();
            return int32_t(0);
        });
}

// Pop(list, argc, index, out item): 0 removed, 1 empty, 2 index out of range.
int32_t Pop(void* handle, int32_t argc, int32_t index, PyObjectOpaque** out)
{
    const auto summary
        = [&] { return handle_summary(handle) + " argc=" + std::to_string(argc) + " index=" + std::to_string(index); };
    return managed_entry(kList, "Pop", summary, int32_t(-1), [&]() {
        ManagedList& l = list(handle);
        if (l.items.empty())
            return int32_t(1);
        int64_t at = argc == 0 ? l.size() - 1 : index;
        if (at < 0)
            at += l.size();
        if (!in_range(l, at))
            return int32_t(2);
        *out = l.items[at].to_python();
        l.items.erase(l.items.begin() + at);
        l.changed();
        return int32_t(0);
    });
}

void Clear(void* handle)
{
    managed_entry_void(
        kList, "Clear", [&] { return handle_summary(handle); },
        [&]() {
            ManagedList& l = list(handle);
            l.items.clear();
            l.changed();
        });
}

// The items of another stand-in list behind a wrapper value; null for any other source.
const ManagedList* source_list(const VariantValue* source)
{
    if (!source || source->kind != kRefHandle || !source->value)
        return nullptr;
    return dynamic_cast<ManagedList*>(&object_of(source->value));
}

// 1 when every item of another stand-in list was appended; 0 hands the work back.
int32_t SqInplaceConcat(void* handle, VariantValue* other)
{
    return managed_entry(
        kList, "SqInplaceConcat", [&] { return handle_summary(handle) + " " + value_summary(other); }, int32_t(0),
        [&]() {
            ManagedList& l = list(handle);
            const ManagedList* from = source_list(other);
            if (!from)
                return int32_t(0);
            std::vector<Boxed> copy = from->items;  // the source may be the list itself
            l.items.insert(l.items.end(), std::make_move_iterator(copy.begin()), std::make_move_iterator(copy.end()));
            l.changed();
            return int32_t(1);
        });
}

void SqInplaceRepeat(void* handle, int32_t count)
{
    managed_entry_void(
        kList, "SqInplaceRepeat", [&] { return handle_summary(handle) + " count=" + std::to_string(count); },
        [&]() {
            ManagedList& l = list(handle);
            if (count <= 0) {
                l.items.clear();
            } else {
                // A managed list holds at most 2^31-1 items; a larger result is refused before
                // anything is allocated, as the managed list's capacity check does.
                if (static_cast<int64_t>(l.items.size()) * count > INT32_MAX)
                    throw_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
                std::vector<Boxed> once = l.items;
                l.items.reserve(once.size() * static_cast<size_t>(count));
                for (int32_t i = 1; i < count && !once.empty(); ++i)
                    l.items.insert(l.items.end(), once.begin(), once.end());
            }
            l.changed();
        });
}

std::string slice_summary(void* handle, int32_t start, int32_t count, int32_t step)
{
    return handle_summary(handle) + " start=" + std::to_string(start) + " count=" + std::to_string(count)
        + " step=" + std::to_string(step);
}

// Stores `count` items of another stand-in list at start, start + step, ...; 0 for any other source.
int32_t MpSetItems(void* handle, VariantValue* source, int32_t start, int32_t count, int32_t step)
{
    return managed_entry(
        kList, "MpSetItems", [&] { return slice_summary(handle, start, count, step); }, int32_t(0),
        [&]() {
            ManagedList& l = list(handle);
            const ManagedList* from = source_list(source);
            if (!from || from->size() != count)
                return int32_t(0);
            std::vector<Boxed> copy = from->items;  // the source may be the list itself
            for (int32_t i = 0; i < count; ++i)
                check_index(l, int64_t(start) + int64_t(i) * step);
            for (int32_t i = 0; i < count; ++i)
                l.items[static_cast<size_t>(int64_t(start) + int64_t(i) * step)] = std::move(copy[i]);
            l.changed();
            return int32_t(1);
        });
}

// Removes `count` items at start, start + step, ... (the step is negative: highest index first).
void MpRemoveItems(void* handle, int32_t start, int32_t count, int32_t step)
{
    managed_entry_void(
        kList, "MpRemoveItems", [&] { return slice_summary(handle, start, count, step); },
        [&]() {
            ManagedList& l = list(handle);
            if (count <= 0)
                return;
            if (step >= 0)
                throw_managed("System.ArgumentOutOfRangeException", "step must be negative.");
            for (int32_t i = 0; i < count; ++i)
                check_index(l, int64_t(start) + int64_t(i) * step);
            for (int32_t i = 0; i < count; ++i)
                l.items.erase(l.items.begin() + (int64_t(start) + int64_t(i) * step));
            l.changed();
        });
}

void Reverse(void* handle)
{
    managed_entry_void(
        kList, "Reverse", [&] { return handle_summary(handle); },
        [&]() {
            ManagedList& l = list(handle);
            std::reverse(l.items.begin(), l.items.end());
            l.changed();
        });
}

// Stable in both directions, as Python's sort is.
void Sort(void* handle, int32_t reverse)
{
    managed_entry_void(
        kList, "Sort", [&] { return handle_summary(handle) + " reverse=" + std::to_string(reverse); },
        [&]() {
            ManagedList& l = list(handle);
            sort_boxed(l.items, reverse != 0);
            l.changed();
        });
}

int32_t IndexBy(void* handle, int32_t has_start, int32_t start, int32_t has_stop, int32_t stop, VariantValue* value)
{
    const auto summary = [&] {
        return handle_summary(handle) + " has_start=" + std::to_string(has_start) + " start=" + std::to_string(start)
            + " has_stop=" + std::to_string(has_stop) + " stop=" + std::to_string(stop) + " " + value_summary(value);
    };
    return managed_entry(kList, "IndexBy", summary, int32_t(-1), [&]() {
        ManagedList& l = list(handle);
        Boxed v = Boxed::from_variant(value);
        int32_t from = has_start ? clamp_position(start, l.size()) : 0;
        int32_t to = has_stop ? clamp_position(stop, l.size()) : l.size();
        for (int32_t i = from; i < to; ++i) {
            if (l.items[i].equals(v))
                return i;
        }
        return int32_t(-1);
    });
}

#define ENTRY(type, name, fn)                                                                                          \
    {                                                                                                                  \
        type, name, reinterpret_cast<void*>(&fn)                                                                       \
    }

const StandinEntry kCollectionEntries[] = {
    ENTRY(kCollection, "SqLength", Counting<false>::SqLength),
    ENTRY(kCollection, "SqContains", Counting<false>::SqContains),
    ENTRY(kCollection, "CountOf", Counting<false>::CountOf),
};

const StandinEntry kListEntries[] = {
    ENTRY(kList, "SqGetItem", SqGetItem),
    ENTRY(kList, "SqGetItemNoCheck", SqGetItemNoCheck),
    ENTRY(kList, "SqSetItem", SqSetItem),
    ENTRY(kList, "SqSetItemNoCheck", SqSetItemNoCheck),
    ENTRY(kList, "Add", Add),
    ENTRY(kList, "Insert", Insert),
    ENTRY(kList, "Remove", Remove),
    ENTRY(kList, "RemoveAt", RemoveAt),
    ENTRY(kList, "Pop", Pop),
    ENTRY(kList, "Clear", Clear),
    ENTRY(kList, "SqInplaceConcat", SqInplaceConcat),
    ENTRY(kList, "SqInplaceRepeat", SqInplaceRepeat),
    ENTRY(kList, "MpSetItems", MpSetItems),
    ENTRY(kList, "MpRemoveItems", MpRemoveItems),
    ENTRY(kList, "Reverse", Reverse),
    ENTRY(kList, "Sort", Sort),
    ENTRY(kList, "IndexBy", IndexBy),
    ENTRY(kList, "SqContains", Counting<true>::SqContains),
    ENTRY(kList, "CountOf", Counting<true>::CountOf),
};

#undef ENTRY

}  // namespace

void add_protocol_list_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kCollectionEntries), std::end(kCollectionEntries));
    add_interface_cast_entries(table, kCollection, Protocol::Collection);
    table.insert(table.end(), std::begin(kListEntries), std::end(kListEntries));
    add_interface_cast_entries(table, kList, Protocol::List);
}

}  // namespace standin
