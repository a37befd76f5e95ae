// "Velmor.Standin.Fixtures.Lists": test-only entries that make the stand-in lists, collections
// and plain objects the interface protocol types are tried on. No shipped module binds them.
#include <iterator>

#include "boxed_values.h"
#include "managed_exception.h"
#include "protocol_lists.h"

namespace standin {

namespace {

constexpr const char kFixtures[] = "Velmor.Standin.Fixtures.Lists";

void fill(ManagedList& list, const VariantValue* items, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        list.items.push_back(Boxed::from_variant(&items[i]));
}

void* make(ManagedList* list)
{
    return new_handle(list);
}

// NewList(items, count): a list of the given values.
void* NewList(const VariantValue* items, int32_t count)
{
    return managed_entry(
        kFixtures, "NewList", [&] { return "count=" + std::to_string(count); }, static_cast<void*>(nullptr),
        [&]() {
            std::unique_ptr<ManagedList> list(new ManagedList(true));
            fill(*list, items, count);
            return make(list.release());
        });
}

// NewCollection(items, count, bias): a collection without list access whose count is off by bias.
void* NewCollection(const VariantValue* items, int32_t count, int32_t bias)
{
    return managed_entry(
        kFixtures, "NewCollection", [&] { return "count=" + std::to_string(count) + " bias=" + std::to_string(bias); },
        static_cast<void*>(nullptr),
        [&]() {
            std::unique_ptr<ManagedList> list(new ManagedList(false));
            fill(*list, items, count);
            list->count_bias = bias;
            return make(list.release());
        });
}

// NewPyEnumList(items, count, enumerator): a list whose GetEnumerator lends a Python object.
void* NewPyEnumList(const VariantValue* items, int32_t count, PyObjectOpaque* enumerator)
{
    return managed_entry(
        kFixtures, "NewPyEnumList", [&] { return "count=" + std::to_string(count); }, static_cast<void*>(nullptr),
        [&]() {
            std::unique_ptr<ManagedList> list(new ManagedList(true));
            fill(*list, items, count);
            py_incref(enumerator);
            list->py_enumerator = enumerator;
            return make(list.release());
        });
}

// FromPyIterator(iterator): a list of what a lent Python iterator yields, read through the
// registered iterator callback; each item's reference is dropped through the object API.
void* FromPyIterator(PyObjectOpaque* iterator)
{
    return managed_entry(kFixtures, "FromPyIterator", "", static_cast<void*>(nullptr), [&]() {
        typedef int32_t (*StepFn)(PyObjectOpaque*, PyObjectOpaque**, VariantValue*);
        auto step = reinterpret_cast<StepFn>(static_callback_table(3)[0]);
        if (!step)
            throw_managed("System.InvalidOperationException", "the iterator callbacks are incomplete.");
        std::unique_ptr<ManagedList> list(new ManagedList(true));
        for (;;) {
            PyObjectOpaque* item = nullptr;
            VariantValue value {0, nullptr};
            int32_t status = step(iterator, &item, &value);
            if (status == 1)
                break;
            if (status != 0)
                throw_python_error("iterating");
            try {
                list->items.push_back(Boxed::from_variant(&value));
            } catch (...) {
                py_release(item);
                throw;
            }
            py_release(item);
        }
        return make(list.release());
    });
}

// NewObject(): an object that implements none of the protocols.
void* NewObject()
{
    return managed_entry(kFixtures, "NewObject", "", static_cast<void*>(nullptr),
                         [&]() { return new_handle(new ManagedObject("System.Object")); });
}

// Share(handle): a further ticket of the same object.
void* Share(void* handle)
{
    return managed_entry(
        kFixtures, "Share", [&] { return handle_summary(handle); }, static_cast<void*>(nullptr),
        [&]() {
            object_of(handle);
            return share_handle(handle);
        });
}

int32_t IsDisposed(void* handle)
{
    return managed_entry(
        kFixtures, "IsDisposed", [&] { return handle_summary(handle); }, int32_t(-1),
        [&]() { return int32_t(object_of(handle).disposed); });
}

const StandinEntry kEntries[] = {
    {kFixtures, "NewList", reinterpret_cast<void*>(&NewList)},
    {kFixtures, "NewCollection", reinterpret_cast<void*>(&NewCollection)},
    {kFixtures, "NewPyEnumList", reinterpret_cast<void*>(&NewPyEnumList)},
    {kFixtures, "NewObject", reinterpret_cast<void*>(&NewObject)},
    {kFixtures, "FromPyIterator", reinterpret_cast<void*>(&FromPyIterator)},
    {kFixtures, "Share", reinterpret_cast<void*>(&Share)},
    {kFixtures, "IsDisposed", reinterpret_cast<void*>(&IsDisposed)},
};

}  // namespace

void add_protocol_fixture_a_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kEntries), std::end(kEntries));
}

}  // namespace standin
