// "Velmor.Loomix.Interop.SiApiCollectionBase" and "...SiApiReadOnlyCollectionBase": the cast
// entries of the two collection-base classes. Their objects are managed lists (the list and
// collection protocols serve them on their own handles); what the classes add is their type.
#include <iterator>

#include "managed_entry.h"
#include "managed_exception.h"
#include "managed_types.h"
#include "protocol_cast_rows.h"
#include "protocol_lists.h"

namespace standin {

namespace {

constexpr const char kColBase[] = "Velmor.Loomix.Interop.SiApiCollectionBase";
constexpr const char kRoColBase[] = "Velmor.Loomix.Interop.SiApiReadOnlyCollectionBase";
constexpr const char kFixtures[] = "Velmor.Standin.Fixtures.CollectionBases";

// A CollectionBase subclass (a list) or a ReadOnlyCollectionBase subclass (counting and
// enumeration only).
struct ManagedCollectionBase : ManagedList {
    // The base takes the opposite sense of the flag: read_only true passes false to ManagedList,
    // and read_only false passes true.
    explicit ManagedCollectionBase(bool read_only) : ManagedList(!read_only), read_only(read_only)
    {
        type_name = read_only ? "Velmor.Standin.Fixtures.ReadOnlyItems" : "Velmor.Standin.Fixtures.Items";
    }
    // The one mark that tells the two classes apart; is_mine compares it with the ReadOnly
    // parameter, so it must not change once a handle is out.
    bool read_only;
};

// Type is a template argument, so it must be an array with static storage such as kColBase. The
// two instantiations have separate static functions, which gives each class its own addresses in
// the entry table.
template <const char* Type, bool ReadOnly>
struct ClassCasts {
    static bool is_mine(void* handle)
    {
        // The null test comes first, so object_of is not asked about a null handle; an object of
        // another class ends as a null pointer from dynamic_cast.
        auto* base = handle ? dynamic_cast<ManagedCollectionBase*>(&object_of(handle)) : nullptr;
        return base && base->read_only == ReadOnly;
    }
    // 1 with a further handle (null for null) for an object of the class, else 0.
    static int32_t cast(void* handle, void** out)
    {
        *out = nullptr;
        // Null counts as a successful cast: the result is 1 while *out stays null, so a caller
        // that needs an object must look at *out too.
        if (!handle)
            return 1;
        if (!is_mine(handle))
            return 0;
        *out = share_handle(handle);
        return 1;
    }
    static int32_t IsAssignable(void* handle)
    {
        // Null is not assignable here and gives 0, although cast answers 1 for it.
        return managed_entry(
            Type, "btp_IsAssignable", [&] { return handle_summary(handle); }, int32_t(0),
            [&]() { return int32_t(is_mine(handle)); });
    }
    static int32_t TypeOf(void** out)
    {
        return managed_entry(Type, "btp_TypeOf", "", int32_t(0), [&]() {
            *out = new_type_handle(managed_type(ReadOnly ? "System.Collections.ReadOnlyCollectionBase"
                                                         : "System.Collections.CollectionBase"));
            return int32_t(1);
        });
    }
    static int32_t CastTo(const VariantValue* value, void** out)
    {
        // A missing value, or one whose kind is not 0, gives 0 before cast runs, and *out is then
        // left as the caller had it.
        return managed_entry(
            Type, "btp_CastTo", [&] { return value_summary(value); }, int32_t(-1),
            [&]() { return value && value->kind == 0 ? cast(value->value, out) : int32_t(0); });
    }
    static int32_t ReInterpretObj(void* handle, void** out)
    {
        return managed_entry(
            Type, "btp_ReInterpretObj", [&] { return handle_summary(handle); }, int32_t(0),
            [&]() {
                // cast gives 0 for a non-null object of another class alone, so null passes
                // through as a null result and does not throw.
                if (cast(handle, out) == 0)
                    throw_managed("System.InvalidCastException", std::string("the object is not a ") + Type + ".");
                return int32_t(1);
            });
    }
    static int32_t CastAs(void* handle, void** out)
    {
        return managed_entry(
            Type, "btp_CastAs", [&] { return handle_summary(handle); }, int32_t(-1),
            [&]() { return cast(handle, out); });
    }

    static void add(std::vector<StandinEntry>& table)
    {
// Op serves twice: CastTo becomes the member name "btp_CastTo" and the address &CastTo. An
// operation in the list therefore needs a static method of the same name in this struct.
#define STUB_CAST(Op, iface, cls) STANDIN_CAST_IF_##cls(table.push_back({Type, "btp_" #Op, reinterpret_cast<void*>(&Op)});)
        VELMOR_PROTOCOL_CAST_OPS(STUB_CAST)
#undef STUB_CAST
    }
};

// NewCollectionBase(items, count, read_only): a collection-base object of the given values.
void* NewCollectionBase(const VariantValue* items, int32_t count, int32_t read_only)
{
    return managed_entry(
        kFixtures, "NewCollectionBase", [&] { return "count=" + std::to_string(count); }, static_cast<void*>(nullptr),
        [&]() {
            // The object has no owner until new_handle takes it, so a failed item conversion must
            // delete it here before the exception goes on. A count of zero or less gives an empty
            // collection.
            auto* base = new ManagedCollectionBase(read_only != 0);
            try {
                for (int32_t i = 0; i < count; ++i)
                    base->items.push_back(Boxed::from_variant(&items[i]));
            } catch (...) {
                delete base;
                throw;
            }
            return new_handle(base);
        });
}

}  // namespace

void add_protocol_stub_b_entries(std::vector<StandinEntry>& table)
{
    ClassCasts<kColBase, false>::add(table);
    ClassCasts<kRoColBase, true>::add(table);
    table.push_back({kFixtures, "NewCollectionBase", reinterpret_cast<void*>(&NewCollectionBase)});
}

}  // namespace standin
