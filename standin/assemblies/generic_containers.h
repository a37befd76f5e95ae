// The stand-in's generic collections: List<T>, T[] and their enumerators for every element tag
// of the API description, with Python list semantics where the hosts leave positions to the
// managed side (negative positions of insert, pop and index, stable sorting). The generated
// adapters ("Velmor.Loomix.Generic.SiApi..._<tag>") call the entries here with the element's
// category (how one element is kept and crosses) and the tag's managed names.
//
// Fault controls for the tests, on a container: a count that disagrees with the enumeration,
// a Python object handed out in place of a managed enumerator, and the status the in-place
// concatenation and bulk slice assignment report (1 done, 0 "do it item by item").
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "boxed_values.h"
#include "class_entries.h"
#include "managed_entry.h"
#include "managed_exception.h"
#include "managed_object.h"
#include "managed_types.h"

namespace standin {
namespace gn {

// The managed runtime's longest array, and the most storage a capacity request reserves at once.
constexpr int64_t kLongestArray = 0x7FFFFFC7;
constexpr int64_t kReserveBound = int64_t(1) << 22;

// How the managed side names one tag's instantiations.
enum class Kind { IList, List, Array, ICol, Iterable, Iter };

struct ValueKind;

struct TagInfo {
    const char* tag;      // "1C150A13"
    const char* element;  // the managed element type, "System.Int32"
    // The types of the kinds once declared (kind_type): every container made declares its type,
    // which must not cost a lookup by name per container.
    mutable std::atomic<const ManagedType*> kinds[6] = {};
    // A value type's kind once found (blank_item), for the same reason.
    mutable std::atomic<const ValueKind*> value_kind {nullptr};
};

// The managed type of a kind over the tag's element ("System.Collections.Generic.IList`1[...]").
const ManagedType& kind_type(const TagInfo& tag, Kind kind);

// Rules the owner of a live list keeps over what goes in and comes out of it (a node's children
// form a tree). An entry that puts an object in calls admit first, which refuses it by throwing
// or takes it out of wherever it is (this very list included: the object is in it once
// afterwards), then placed once it is in; an entry that takes objects out calls left for each.
// An entry that changes the list in one operation (a slice assignment, an extension) calls
// check for every object arriving (and a slice assignment refuse_twice for a result that would
// hold one twice) before it changes anything.
struct ListRules {
    virtual ~ListRules() = default;
    // The position `item` left in `list`, or -1 when it was not in it.
    virtual long admit(std::vector<ClassPtr>& list, const ClassPtr& item) = 0;
    virtual void placed(const ClassPtr& item) = 0;
    virtual void left(const ClassPtr& item) = 0;
    // `item` left a list that held it once: it is in it no more. Takes no memory (a removal must
    // work with none left).
    virtual void gone(const ClassPtr& item) = 0;
    // Throws where admit would refuse `item`; changes nothing.
    virtual void check(const ClassPtr& item) = 0;
    [[noreturn]] virtual void refuse_twice(const ClassPtr& item) = 0;
    // The same for the objects of one operation at once, so that what the rules look through for
    // each (the owner's ancestors, the lists the objects leave) is looked through once: check
    // for every object; admit for every one, the positions they leave told to nobody; left for
    // every one, once all have left.
    virtual void check_all(const std::vector<ClassPtr>& arriving)
    {
        for (const ClassPtr& item : arriving)
            check(item);
    }
    virtual void admit_all(std::vector<ClassPtr>& list, const std::vector<ClassPtr>& arriving)
    {
        for (const ClassPtr& item : arriving)
            admit(list, item);
    }
    virtual void left_all(const std::vector<ClassPtr>& gone)
    {
        for (const ClassPtr& item : gone)
            left(item);
    }
};

// The work the list operations did, in items looked at or moved: a count the tests read (through
// the library's velmor_standin_list_steps) to see that a bulk change costs its items, not their
// square.
void count_list_steps(size_t steps);
uint64_t list_steps();

// `items` without the objects that come again later in it (each object at its last place, as
// adding them one by one to a list that holds each object once leaves them); null items all stay.
std::vector<ClassPtr> last_of_each(const std::vector<ClassPtr>& items);

// What every live view of one list an object keeps shares, as the managed library hands out one
// list object for it: the views are equal, and a change through any of them, or by the owner
// itself, is a change the live enumerators of all of them see.
struct ListCore : std::enable_shared_from_this<ListCore> {
    uint64_t version = 0;
    std::shared_ptr<ListRules> rules;  // null for a plain list
};

// The core of the list `key` of `owner`, made (with the rules `make_rules` gives, if any) when no
// view of the list has one. A core holds nothing of its owner; the views hold it, and the last
// one's release takes it off its owner, so that a list read and let go leaves nothing there.
std::shared_ptr<ListCore> list_core(ClassState& owner, const std::string& key,
                                    std::shared_ptr<ListRules> (*make_rules)(const ClassPtr& owner) = nullptr);
// The owner changed its list `key` itself: enumerators of its views must tell.
void list_changed(ClassState& owner, const std::string& key);

struct ContainerBase : ManagedObject {
    ContainerBase(const TagInfo& info, bool array);
    ContainerBase* as_container() override { return this; }
    const TagInfo& tag;
    bool array;
    std::shared_ptr<ListCore> core;  // a live view's: what the views of the same list share
    uint64_t own_version = 0;
    int32_t count_bias = 0;
    int32_t bulk_status = 1;  // what SqInplaceConcat and MpSetItems report having done
    int32_t signal_after_adds = 0;  // the fixture control: SIGINT raised by the Add that makes
                                    // it 0 (none while it is 0)
    // After an Add: counts down to the fixture's signal, raised as Ctrl-C would raise it.
    void added_one();
    PyObjectOpaque* py_enumerator = nullptr;  // one reference held
    ~ContainerBase() override;
    virtual size_t count() const = 0;
    // Bumped by every change, so live enumerators can tell.
    uint64_t version() const { return core ? core->version : own_version; }
    void changed() { ++(core ? core->version : own_version); }
    ListRules* rules() const { return core ? core->rules.get() : nullptr; }
    // Views of one list are one list.
    bool equals_object(const ManagedObject& other) const override;
    int32_t hash_code() const override;
};

// The container of a live handle of this tag; InvalidCastException for any other object.
ContainerBase& container_of(void* handle, const TagInfo& tag);

struct EnumeratorBase : ManagedObject {
    EnumeratorBase(const TagInfo& info, void* container_ticket);
    ~EnumeratorBase() override;
    const TagInfo& tag;
    void* container;  // own ticket of the enumerated container, which keeps it alive
    ContainerBase* target;  // the container itself
    uint64_t version;
    size_t next = 0;
};

// ---- Element categories: how one element is kept (Item), given (In) and handed out (Out) ----

[[noreturn]] void not_comparable();

template <typename T>
struct NumberCat {
    typedef T Item;
    typedef T In;
    typedef T Out;
    static Item take(In v) { return v; }
    static Out give(const Item& v) { return v; }
    static bool equal(const Item& a, const Item& b) { return a == b; }
    static bool less(const Item& a, const Item& b) { return a < b; }
    static std::string describe(In v) { return std::to_string(v); }
};

// Strings and `object` values: kept as boxed managed values, handed out as new Python objects.
struct TextCat {
    typedef Boxed Item;
    typedef const StringArg* In;
    typedef PyObjectOpaque* Out;
    static Item take(In v);
    static Out give(const Item& v) { return v.to_python(); }
    static bool equal(const Item& a, const Item& b) { return a.equals(b); }
    static bool less(const Item& a, const Item& b) { return a.less(b); }
    static std::string describe(In v);
};

struct ObjectCat {
    typedef Boxed Item;
    typedef const VariantValue* In;
    typedef PyObjectOpaque* Out;
    static Item take(In v) { return Boxed::from_variant(v); }
    static Out give(const Item& v) { return v.to_python(); }
    static bool equal(const Item& a, const Item& b) { return a.equals(b); }
    static bool less(const Item& a, const Item& b) { return a.less(b); }
    static std::string describe(In v);
};

// byte[] elements: the bytes of a lent buffer record, handed out through the bytes builder.
typedef BytesArg BytesArgView;

struct BytesCat {
    struct Item {
        bool null = true;
        std::string bytes;
        bool operator==(const Item& o) const { return null == o.null && bytes == o.bytes; }
    };
    typedef const void* In;
    typedef PyObjectOpaque* Out;
    static Item take(In v);
    static Out give(const Item& v);
    static bool equal(const Item& a, const Item& b) { return a == b; }
    static bool less(const Item& a, const Item& b) { return a.bytes < b.bytes; }
    static std::string describe(In v);
};

// Objects of described classes (and interfaces): kept as the shared object, so that a
// collection can be a view of an owner's own list (a node's children); a new ticket out.
struct ClassCat {
    typedef ClassPtr Item;
    typedef void* In;
    typedef void* Out;
    static Item take(In handle) { return handle ? class_ptr(handle) : ClassPtr(); }
    static Out give(const Item& v) { return class_handle(v); }
    static bool equal(const Item& a, const Item& b) { return a == b; }
    [[noreturn]] static bool less(const Item&, const Item&) { not_comparable(); }
    static std::string describe(In handle) { return pointer_text(handle); }
};

struct InterfaceCat {
    typedef ClassPtr Item;
    typedef const VariantValue* In;
    typedef void* Out;
    static Item take(In v);
    static Out give(const Item& v) { return class_handle(v); }
    static bool equal(const Item& a, const Item& b) { return a == b; }
    [[noreturn]] static bool less(const Item&, const Item&) { not_comparable(); }
    static std::string describe(In v);
};

// Interfaces Python classes implement: a managed object, or a Python implementation (kind 2,
// one reference held) handed back lent.
struct DerivableCat {
    struct Item {
        ClassPtr object;
        PyObjectOpaque* py = nullptr;
        Item() = default;
        Item(const Item& o) : object(o.object), py(o.py) { hold(); }
        Item& operator=(const Item& o)
        {
            Item copy(o);
            std::swap(object, copy.object);
            std::swap(py, copy.py);
            return *this;
        }
        ~Item();
        void hold();
    };
    typedef const VariantValue* In;
    typedef VariantValue Out;
    static Item take(In v);
    static Out give(const Item& v);
    static bool equal(const Item& a, const Item& b) { return a.object == b.object && a.py == b.py; }
    [[noreturn]] static bool less(const Item&, const Item&) { not_comparable(); }
    static std::string describe(In v);
};

// How the values of one value type (the vectors) are kept in a list: their components, at most
// kValueComponents (what a list item holds), and what boxes them again. A kind of any other
// count cannot be made: a count known when compiling is checked then (`fixed`), any other when
// the kind is made, with ArgumentOutOfRangeException.
constexpr int kValueComponents = 4;

struct ValueKind {
    typedef void* (*Box)(const ValueKind& kind, const double* c);
    ValueKind(const ClassInfo* type, int count, Box boxer) : info(type), components(checked(count)), box(boxer) { }
    template <int Count>
    static ValueKind fixed(const ClassInfo* type, Box boxer)
    {
        static_assert(Count >= 1 && Count <= kValueComponents, "a list item holds at most four components");
        return ValueKind(type, Count, boxer);
    }
    const ClassInfo* const info;
    const int components;
    // A new boxed value of the components, owned by the caller's ticket (new_handle: never null).
    const Box box;

private:
    static int checked(int count);
};
// The kind of a value type's managed name, registered by the types that have one (null when none).
void register_value_kind(const ValueKind& kind);
const ValueKind* find_value_kind(const char* managed_name);

// Value types: kept as the value itself, as the managed runtime keeps a struct in its list. An
// item taken in is a copy of the value given, and an item handed out a new boxed copy: nothing a
// caller does to an object it gave or got changes the list, nor the reverse. A value of no value
// (null, or an object that holds none) is refused with NullReferenceException.
struct ValueCat {
    struct Item {
        const ValueKind* kind = nullptr;  // null only for the items of a list just made (zeros)
        double c[kValueComponents] = {};
    };
    typedef const VariantValue* In;
    typedef void* Out;
    static Item take(In v);
    static Out give(const Item& v);
    static bool equal(const Item& a, const Item& b);
    [[noreturn]] static bool less(const Item&, const Item&) { not_comparable(); }
    static std::string describe(In v);
    // An item of the value kind `kind` of components `c`.
    static Item of(const ValueKind& kind, const double* c);
};

// Inner arrays (int32[] items: a mesh's polygons). An array is a reference object, shared by
// whoever holds it; but an array the list alone holds is kept as its bare items, and becomes an
// object (with a ticket the list keeps) only when it leaves the list, handed out or copied into
// another list. So a list of a scan's polygons costs their indices, not an object and a ticket
// each. The first hand-out changes the item in place, as any change of the list does.
struct ArrayCat {
    struct Item {
        Item() = default;
        // An array of these items that nothing else holds.
        explicit Item(std::vector<int32_t> items) : present(true), values(std::move(items)) { }
        Item(const Item& o);
        Item& operator=(const Item& o);
        // A move hands the array over: a list that grows or shifts shares and frees none.
        Item(Item&& o) noexcept : ticket(o.ticket), present(o.present), values(std::move(o.values))
        {
            o.ticket = nullptr;
            o.present = false;
        }
        Item& operator=(Item&& o) noexcept
        {
            std::swap(ticket, o.ticket);
            std::swap(present, o.present);
            values.swap(o.values);
            return *this;
        }
        ~Item();
        // The items of the array in place; null for a null item.
        const std::vector<int32_t>* ints() const;
        // The array as an object: made now if the list alone held it. Null for a null item.
        void* object() const;
        mutable void* ticket = nullptr;  // the array object, once there is one (a kept ticket)
        mutable bool present = false;    // false for a null item
        mutable std::vector<int32_t> values;  // the items while no object holds them
    };
    typedef const VariantValue* In;
    typedef void* Out;
    static Item take(In v);
    static Out give(const Item& v);
    static bool equal(const Item& a, const Item& b);
    [[noreturn]] static bool less(const Item&, const Item&) { not_comparable(); }
    static std::string describe(In v);
};

// The tickets of a list's arrays freed a chunk at a time (one lock of the ledger each), taking
// no memory; items of other kinds release themselves.
void release_items(std::vector<ArrayCat::Item>& items);
template <class Items>
void release_items(Items&)
{ }

// A container keeps its items, or is a live view of a list its owner keeps (found anew on
// every access, since the owner may move or replace it). A view's owner may make its list only
// when something is put in it: `view(false)` is then null until it does, and a read sees no
// items, making nothing on the owner.
template <class Cat>
struct Container : ContainerBase {
    typedef std::vector<typename Cat::Item> List;
    Container(const TagInfo& info, bool array) : ContainerBase(info, array) { }
    ~Container() override { release_items(own); }
    List own;
    std::function<List*(bool make)> view;
    // The items to change (a view's owner makes its list now if it has none).
    List& items() { return view ? *view(true) : own; }
    // The items to read.
    const List& look() const
    {
        static const List none;
        if (!view)
            return own;
        const List* list = view(false);
        return list ? *list : none;
    }
    size_t count() const override { return look().size(); }
};

template <class Cat>
Container<Cat>& typed(void* handle, const TagInfo& tag)
{
    return static_cast<Container<Cat>&>(container_of(handle, tag));
}

// The item a new array of the tag holds: the default one, and a value type's zero value.
template <class Cat>
typename Cat::Item blank_item(const TagInfo&)
{
    return typename Cat::Item();
}
template <>
ValueCat::Item blank_item<ValueCat>(const TagInfo& tag);

// A new container (owned by the caller's ticket) of `length` default items.
template <class Cat>
void* new_container(const TagInfo& tag, bool array, int32_t length, bool kept = false)
{
    auto* c = new Container<Cat>(tag, array);
    c->own.resize(static_cast<size_t>(length), blank_item<Cat>(tag));
    return new_handle(c, kept);
}

// A list (IList<T>) that is a live view of the list `find` gives (it holds what keeps that list),
// sharing `core` with the other views of that list. `find(false)` may give null where the owner
// has no list yet; `find(true)` makes it.
template <class Cat>
void* view_container(const TagInfo& tag, std::function<std::vector<typename Cat::Item>*(bool make)> find,
                     std::shared_ptr<ListCore> core = nullptr)
{
    auto* c = new Container<Cat>(tag, false);
    c->view = std::move(find);
    c->core = std::move(core);
    return new_handle(c);
}

// The owner's rules over the objects of a view; lists of anything else keep none.
template <class Item>
long admit_item(ContainerBase&, std::vector<Item>&, const Item&)
{
    return -1;
}
inline long admit_item(ContainerBase& c, std::vector<ClassPtr>& list, const ClassPtr& item)
{
    ListRules* rules = c.rules();
    return rules ? rules->admit(list, item) : -1;
}
template <class Item>
void check_item(ContainerBase&, const Item&)
{ }
inline void check_item(ContainerBase& c, const ClassPtr& item)
{
    if (ListRules* rules = c.rules())
        rules->check(item);
}
template <class Item>
void placed_item(ContainerBase&, const Item&)
{ }
inline void placed_item(ContainerBase& c, const ClassPtr& item)
{
    if (ListRules* rules = c.rules())
        rules->placed(item);
}
template <class Item>
void left_items(ContainerBase&, const std::vector<Item>&)
{ }
inline void left_items(ContainerBase& c, const std::vector<ClassPtr>& gone)
{
    if (ListRules* rules = c.rules())
        rules->left_all(gone);
}
// One item off a list under its owner's rules that held it once (ListRules::gone).
template <class Item>
void left_alone(ContainerBase&, const Item&)
{ }
inline void left_alone(ContainerBase& c, const ClassPtr& item)
{
    if (ListRules* rules = c.rules())
        rules->gone(item);
}

// Under the owner's rules a list changed in one operation becomes `result` at once. Every object
// arriving is checked and a result holding an object twice is refused first, so that a refusal
// changes nothing; then the arrivals leave where they were, the list is the result, and the
// rules hear who left and who was placed. Lists of anything else keep no rules.
template <class Item>
void become_under_rules(ContainerBase& c, std::vector<Item>& list, std::vector<Item>& result)
{
    list.swap(result);
    c.changed();
}
inline void become_under_rules(ContainerBase& c, std::vector<ClassPtr>& list, std::vector<ClassPtr>& result)
{
    ListRules& rules = *c.rules();
    const auto members = [](const std::vector<ClassPtr>& items) {
        std::vector<const ClassState*> sorted;
        sorted.reserve(items.size());
        for (const ClassPtr& item : items)
            if (item)
                sorted.push_back(item.get());
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    const std::vector<const ClassState*> was = members(list), will = members(result);
    const auto twice = std::adjacent_find(will.begin(), will.end());
    if (twice != will.end())
        rules.refuse_twice(*std::find_if(result.begin(), result.end(),
                                         [&](const ClassPtr& item) { return item.get() == *twice; }));
    const auto in = [](const std::vector<const ClassState*>& sorted, const ClassPtr& item) {
        return std::binary_search(sorted.begin(), sorted.end(), item.get());
    };
    std::vector<ClassPtr> arriving, gone;
    for (const ClassPtr& item : result)
        if (item && !in(was, item))
            arriving.push_back(item);
    for (const ClassPtr& item : list)
        if (item && !in(will, item))
            gone.push_back(item);
    count_list_steps(list.size() + result.size());
    rules.check_all(arriving);
    rules.admit_all(list, arriving);
    list.swap(result);
    c.changed();
    left_items(c, gone);
    for (const ClassPtr& item : arriving)
        rules.placed(item);
}

// Under the owner's rules an extension ends as "Add" of each object in turn leaves it (one already
// in the list moves to the end), in one operation: every object is checked before the first goes
// in, then all leave where they are at once and go in. Moving objects in changes nothing a check
// saw, so none of them can be refused then. Lists of anything else keep no rules.
template <class Item>
void append_under_rules(ContainerBase& c, std::vector<Item>& list, std::vector<Item>& arriving)
{
    list.insert(list.end(), std::make_move_iterator(arriving.begin()), std::make_move_iterator(arriving.end()));
    c.changed();
}
inline void append_under_rules(ContainerBase& c, std::vector<ClassPtr>& list, std::vector<ClassPtr>& arriving)
{
    ListRules& rules = *c.rules();
    rules.check_all(arriving);
    const std::vector<ClassPtr> placed = last_of_each(arriving);
    rules.admit_all(list, placed);
    list.insert(list.end(), placed.begin(), placed.end());
    c.changed();
    for (const ClassPtr& item : placed)
        rules.placed(item);
}

// The items of a Python list (kind 2) or sequence (kind 3) handed in for a collection of the tag.
template <class Cat>
std::vector<typename Cat::Item> python_items(const TagInfo& tag, const VariantValue* value, bool iterate = false);

// The collection a described object keeps under `key` (made empty on first use: a list, or an
// array of no items): a new ticket for it.
void* object_collection(void* owner, const char* key, const char* tag, bool array);
// The same in the record an IList<T> or ICollection<T> result crosses in.
VariantValue object_collection_variant(void* owner, const char* key, const char* tag);
// Appends an object to the list of objects (tag `tag`) the object behind `owner` keeps under
// `key`, as its collection property hands it out.
void object_collection_append(void* owner, const char* key, const char* tag, const ClassPtr& item);

std::string hi(void* handle, int32_t index);
int32_t clamp_position(int32_t position, int32_t length);
void check_index(size_t size, int64_t index);

// The cast entries, by the kind the host fronts.
int32_t type_of(const TagInfo& tag, Kind kind, void** out);
int32_t cast(const TagInfo& tag, Kind kind, const char* member, const VariantValue* source, void** out);
int32_t cast_handle(const TagInfo& tag, Kind kind, const char* member, void* handle, void** out, bool reinterpret);
int32_t is_assignable(const TagInfo& tag, Kind kind, const VariantValue* source);
int32_t is_assignable_handle(const TagInfo& tag, Kind kind, void* handle);

// The enumerator entries and GetEnumerator.
int32_t get_enumerator(const TagInfo& tag, const char* type, void* handle, VariantValue* out);
EnumeratorBase& enumerator_of(void* handle, const TagInfo& tag);
// The next position of a live enumerator, or false at the end; InvalidOperationException once
// its container changed.
bool enumerator_step(EnumeratorBase& e, size_t count, size_t* position);

// The item the item entries hand out under the floor control (VELMOR_STANDIN_FLOOR): one of the
// right shape made at once, so that a benchmark shows what the host costs. Numbers are 0; an
// object is a new ticket of the container itself (only a benchmark reads it, as a handle to
// wrap and release). False for the categories without one: their entries run as they are.
template <class Cat>
struct FloorOut {
    static bool make(void*, typename Cat::Out*) { return false; }
};
template <typename T>
struct FloorOut<NumberCat<T>> {
    static bool make(void*, T* out)
    {
        *out = T();
        return true;
    }
};
template <>
struct FloorOut<ClassCat> {
    static bool make(void* container, void** out)
    {
        *out = share_handle(container);
        return *out != nullptr;
    }
};

// The entries of one element category over a container, under the managed type `type` (for
// the call log and the exception reports).
template <class Cat>
struct Entries {
    typedef typename Cat::In In;
    typedef typename Cat::Out Out;
    typedef Container<Cat> C;

    static std::vector<typename Cat::Item>& items(C& c) { return c.items(); }

    static int32_t SqLength(const TagInfo& tag, const char* type, void* h)
    {
        if (floor_mode())
            return kFloorLength;
        return managed_entry(
            type, "SqLength", [&] { return pointer_text(h); }, int32_t(-1), [&]() {
                C& c = typed<Cat>(h, tag);
                return static_cast<int32_t>(c.count()) + c.count_bias;
            });
    }

    static int32_t SqGetItem(const TagInfo& tag, const char* type, void* h, int32_t index, Out* out)
    {
        if (floor_mode() && FloorOut<Cat>::make(h, out))
            return 0;
        return managed_entry(
            type, "SqGetItem", [&] { return hi(h, index); }, int32_t(-1), [&]() {
                C& c = typed<Cat>(h, tag);
                if (index < 0 || static_cast<size_t>(index) >= c.count())
                    return int32_t(2);
                *out = Cat::give(items(c)[index]);
                return int32_t(0);
            });
    }

    static Out SqGetItemNoCheck(const TagInfo& tag, const char* type, void* h, int32_t index)
    {
        return managed_entry(
            type, "SqGetItemNoCheck", [&] { return hi(h, index); }, Out {}, [&]() {
                C& c = typed<Cat>(h, tag);
                check_index(c.count(), index);
                return Cat::give(items(c)[index]);
            });
    }

    static int32_t SqSetItem(const TagInfo& tag, const char* type, void* h, int32_t index, In v)
    {
        if (floor_mode())
            return 0;
        return managed_entry(
            type, "SqSetItem", [&] { return hi(h, index) + " " + Cat::describe(v); }, int32_t(-1), [&]() {
                C& c = typed<Cat>(h, tag);
                if (index < 0 || static_cast<size_t>(index) >= c.count())
                    return int32_t(2);
                set_at(c, static_cast<size_t>(index), Cat::take(v));
                return int32_t(0);
            });
    }

    static void SqSetItemNoChek(const TagInfo& tag, const char* type, void* h, int32_t index, In v)
    {
        managed_entry_void(type, "SqSetItemNoChek", [&] { return hi(h, index) + " " + Cat::describe(v); }, [&]() {
            C& c = typed<Cat>(h, tag);
            check_index(c.count(), index);
            set_at(c, static_cast<size_t>(index), Cat::take(v));
        });
    }

    // Under the owner's rules an object already in place stays, and one that moves here from
    // elsewhere in the list leaves its old position first.
    static void set_at(C& c, size_t index, typename Cat::Item item)
    {
        auto& list = items(c);
        if (c.rules()) {
            if (Cat::equal(list[index], item))
                return;
            long was = admit_item(c, list, item);
            if (was >= 0 && static_cast<size_t>(was) < index)
                --index;
        }
        std::vector<typename Cat::Item> gone;
        gone.push_back(std::move(list[index]));
        list[index] = std::move(item);
        c.changed();
        left_items(c, gone);
        placed_item(c, list[index]);
    }

    static void refuse_fixed(C& c)
    {
        if (c.array)
            throw_managed("System.NotSupportedException", "Collection was of a fixed size.");
    }

    static void Add(const TagInfo& tag, const char* type, void* h, In v)
    {
        managed_entry_void(type, "Add", [&] { return pointer_text(h) + " " + Cat::describe(v); }, [&]() {
            C& c = typed<Cat>(h, tag);
            refuse_fixed(c);
            append(c, Cat::take(v));
            c.added_one();
        });
    }

    // Appends under the owner's rules: an object already in the list moves to the end.
    static void append(C& c, typename Cat::Item item)
    {
        admit_item(c, items(c), item);
        items(c).push_back(std::move(item));
        c.changed();
        placed_item(c, items(c).back());
    }

    static void Insert(const TagInfo& tag, const char* type, void* h, int32_t index, In v)
    {
        managed_entry_void(type, "Insert", [&] { return hi(h, index) + " " + Cat::describe(v); }, [&]() {
            C& c = typed<Cat>(h, tag);
            refuse_fixed(c);
            auto item = Cat::take(v);
            admit_item(c, items(c), item);
            int32_t at = clamp_position(index, static_cast<int32_t>(c.count()));
            items(c).insert(items(c).begin() + at, std::move(item));
            c.changed();
            placed_item(c, items(c)[at]);
        });
    }

    static int32_t find(C& c, const typename Cat::Item& v, size_t from, size_t to)
    {
        for (size_t i = from; i < to && i < c.count(); ++i)
            if (Cat::equal(items(c)[i], v))
                return static_cast<int32_t>(i);
        return -1;
    }

    static int32_t Remove(const TagInfo& tag, const char* type, void* h, In v)
    {
        return managed_entry(
            type, "Remove", [&] { return pointer_text(h) + " " + Cat::describe(v); }, int32_t(0), [&]() {
                C& c = typed<Cat>(h, tag);
                refuse_fixed(c);
                int32_t at = find(c, Cat::take(v), 0, c.count());
                if (at < 0)
                    return int32_t(0);
                take_out(c, at, at + 1);
                return int32_t(1);
            });
    }

    static int32_t RemoveAt(const TagInfo& tag, const char* type, void* h, int32_t index)
    {
        return managed_entry(
            type, "RemoveAt", [&] { return hi(h, index); }, int32_t(-1), [&]() {
                C& c = typed<Cat>(h, tag);
                refuse_fixed(c);
                if (index < 0 || static_cast<size_t>(index) >= c.count())
                    return int32_t(2);
                take_out(c, index, index + 1);
                return int32_t(0);
            });
    }

    static int32_t Pop(const TagInfo& tag, const char* type, void* h, int32_t has_index, int32_t index, Out* out)
    {
        const auto summary
            = [&] { return pointer_text(h) + " has_index=" + std::to_string(has_index) + " index=" + std::to_string(index); };
        return managed_entry(type, "Pop", summary, int32_t(-1), [&]() {
            C& c = typed<Cat>(h, tag);
            refuse_fixed(c);
            int64_t n = static_cast<int64_t>(c.count());
            if (n == 0)
                return int32_t(1);
            int64_t at = has_index ? index : n - 1;
            if (at < 0)
                at += n;
            if (at < 0 || at >= n)
                return int32_t(2);
            *out = Cat::give(items(c)[at]);
            take_out(c, at, at + 1);
            return int32_t(0);
        });
    }

    static void Clear(const TagInfo& tag, const char* type, void* h)
    {
        managed_entry_void(type, "Clear", [&] { return pointer_text(h); }, [&]() {
            C& c = typed<Cat>(h, tag);
            refuse_fixed(c);
            take_out(c, 0, static_cast<int64_t>(c.count()));
        });
    }

    // Removes the `count` items at lowest, lowest + stride, ... in one pass over the list (the
    // items after each close up once, the removed ones gathered at the end), then tells the
    // owner's rules they left. No memory is taken: a removal must work with none left (an append
    // run refused for want of it is undone so).
    static void take_run(C& c, int64_t lowest, int64_t stride, int32_t count)
    {
        auto& list = items(c);
        const size_t first = static_cast<size_t>(lowest), gap = static_cast<size_t>(stride);
        const size_t last = first + static_cast<size_t>(count - 1) * gap;
        size_t kept = first;
        for (size_t at = first; at < list.size(); ++at) {
            if (at <= last && (at - first) % gap == 0)
                continue;
            if (kept != at)
                std::swap(list[kept], list[at]);
            ++kept;
        }
        count_list_steps(list.size() - first);
        drop_tail(c, list, list.size() - kept);
    }

    // Removes the items [from, to), then tells the owner's rules they left; no memory is taken.
    static void take_out(C& c, int64_t from, int64_t to)
    {
        auto& list = items(c);
        count_list_steps(list.size() - static_cast<size_t>(from));
        std::rotate(list.begin() + from, list.begin() + to, list.end());
        drop_tail(c, list, static_cast<size_t>(to - from));
    }

    // The last `n` items off the list, each off it before it goes and, under the owner's rules,
    // told it left (a list under rules holds an object once, so it is in the list no more).
    static void drop_tail(C& c, std::vector<typename Cat::Item>& list, size_t n)
    {
        c.changed();
        for (; n > 0; --n) {
            typename Cat::Item gone = std::move(list.back());
            list.pop_back();
            left_alone(c, gone);
        }
    }

    static int32_t SqContains(const TagInfo& tag, const char* type, void* h, In v)
    {
        return managed_entry(
            type, "SqContains", [&] { return pointer_text(h) + " " + Cat::describe(v); }, int32_t(0), [&]() {
                C& c = typed<Cat>(h, tag);
                return int32_t(find(c, Cat::take(v), 0, c.count()) >= 0);
            });
    }

    static int32_t CountOf(const TagInfo& tag, const char* type, void* h, In v)
    {
        return managed_entry(
            type, "CountOf", [&] { return pointer_text(h) + " " + Cat::describe(v); }, int32_t(0), [&]() {
                C& c = typed<Cat>(h, tag);
                auto item = Cat::take(v);
                return static_cast<int32_t>(std::count_if(c.look().begin(), c.look().end(),
                                                          [&](const typename Cat::Item& x) { return Cat::equal(x, item); }));
            });
    }

    static int32_t IndexBy(const TagInfo& tag, const char* type, void* h, int32_t has_start, int32_t start,
                           int32_t has_stop, int32_t stop, In v)
    {
        const auto summary = [&] {
            return pointer_text(h) + " has_start=" + std::to_string(has_start) + " start=" + std::to_string(start)
                + " has_stop=" + std::to_string(has_stop) + " stop=" + std::to_string(stop) + " " + Cat::describe(v);
        };
        return managed_entry(type, "IndexBy", summary, int32_t(-1), [&]() {
            C& c = typed<Cat>(h, tag);
            int32_t n = static_cast<int32_t>(c.count());
            int32_t from = has_start ? clamp_position(start, n) : 0;
            int32_t to = has_stop ? clamp_position(stop, n) : n;
            return find(c, Cat::take(v), from, to);
        });
    }

    // Another managed container of this tag: appended whole (status 1) unless the fixture
    // control says to leave the work to the caller.
    static int32_t SqInplaceConcat(const TagInfo& tag, const char* type, void* h, const VariantValue* other)
    {
        return managed_entry(
            type, "SqInplaceConcat", [&] { return pointer_text(h) + " other=" + pointer_text(other ? other->value : nullptr); },
            int32_t(0), [&]() {
                C& c = typed<Cat>(h, tag);
                refuse_fixed(c);
                // Another managed container of the tag is appended whole, and Python items too
                // under the owner's rules and into a list of values: an extension is then one
                // operation (the values read natively, each copied as it is read, and a reading
                // that fails, Ctrl-C included, changes nothing).
                if (!takes_whole(c, other))
                    return int32_t(0);
                std::vector<typename Cat::Item> copy;
                if (!bulk_items(tag, other, &copy))
                    return int32_t(0);
                items(c).reserve(c.count() + copy.size());  // a failure here changes nothing
                if (c.rules()) {
                    append_under_rules(c, items(c), copy);
                    return int32_t(1);
                }
                for (auto& item : copy)
                    items(c).push_back(std::move(item));
                c.changed();
                return int32_t(1);
            });
    }

    static void SqInplaceRepeat(const TagInfo& tag, const char* type, void* h, int32_t count)
    {
        managed_entry_void(type, "SqInplaceRepeat", [&] { return pointer_text(h) + " count=" + std::to_string(count); },
                           [&]() {
                               C& c = typed<Cat>(h, tag);
                               refuse_fixed(c);
                               // Under the owner's rules an object is in the list once: a repeat
                               // ends as extending the list by its items count - 1 times does,
                               // each object moving to the end and each null item added again,
                               // so the objects keep their order after the nulls added before
                               // them. None empties the list.
                               if (c.rules()) {
                                   if (count <= 0)
                                       take_out(c, 0, static_cast<int64_t>(c.count()));
                                   else
                                       repeat_under_rules(c, count);
                                   return;
                               }
                               // A managed list holds at most 2^31-1 items: a larger result is
                               // refused, and the result is made in full before it replaces the
                               // items, so a failure changes nothing.
                               const size_t n = c.count();
                               if (count > 0 && static_cast<int64_t>(n) * count > INT32_MAX)
                                   throw_managed("System.OutOfMemoryException",
                                                 "Array dimensions exceeded supported range.");
                               std::vector<typename Cat::Item> repeated;
                               // (An empty list stays empty, whatever the count.)
                               if (count > 0 && n > 0) {
                                   repeated.reserve(n * static_cast<size_t>(count));
                                   for (int32_t i = 0; i < count; ++i)
                                       repeated.insert(repeated.end(), items(c).begin(), items(c).end());
                               }
                               items(c).swap(repeated);
                               c.changed();
                           });
    }

    // The rules' repeat: the null items times (count - 1) before the items as they are. No
    // object arrives or leaves, so the rules have nothing to hear.
    static void repeat_under_rules(C& c, int32_t count)
    {
        if constexpr (std::is_same<typename Cat::Item, ClassPtr>::value)  // the only lists with rules
            repeat_objects(c, count);
    }
    static void repeat_objects(C& c, int32_t count)
    {
        auto& list = items(c);
        const int64_t nulls = std::count(list.begin(), list.end(), nullptr);
        if (nulls == 0 || count == 1)
            return;
        const int64_t added = nulls * (count - 1);
        if (added > INT32_MAX - static_cast<int64_t>(list.size()))
            throw_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
        std::vector<typename Cat::Item> repeated;
        repeated.reserve(list.size() + static_cast<size_t>(added));  // a failure here changes nothing
        repeated.resize(static_cast<size_t>(added));
        repeated.insert(repeated.end(), list.begin(), list.end());
        count_list_steps(repeated.size());
        list.swap(repeated);
        c.changed();
    }

    // Whether a bulk operation from `source` is done here: always under the owner's rules;
    // otherwise unless the fixture control leaves the work to the caller, from another managed
    // container, and into a list of values from Python items too.
    // Python items are taken whole by a list of values, and by a slice assignment on the kinds
    // read from Python here (bytes and objects are not): every item is made before the list
    // changes, so that a failure (no memory for an item) stores nothing.
    static bool takes_whole(const C& c, const VariantValue* source, bool slice = false)
    {
        if (c.rules())
            return true;
        if (c.bulk_status != 1 || source == nullptr)
            return false;
        constexpr bool kReadsPython = !std::is_same<Cat, BytesCat>::value && !std::is_same<Cat, ObjectCat>::value;
        const bool python = source->kind == 2 || source->kind == 3;
        return source->kind == 0
            || (python && (std::is_same<Cat, ValueCat>::value || (slice && kReadsPython && reads_python(c.tag))));
    }

    // The items of a bulk source: another container of the tag (copied: it may be this very
    // list), or Python items (taken whole under the owner's rules and into a list of values
    // only); false for any other.
    static bool bulk_items(const TagInfo& tag, const VariantValue* source, std::vector<typename Cat::Item>* out)
    {
        if (source == nullptr || source->value == nullptr)
            return false;
        if (source->kind == 2 || source->kind == 3) {
            *out = python_items<Cat>(tag, source);
            return true;
        }
        ContainerBase* from = source->kind == 0 ? dynamic_cast<ContainerBase*>(&object_of(source->value)) : nullptr;
        if (from == nullptr || &from->tag != &tag)
            return false;
        *out = static_cast<C*>(from)->look();
        return true;
    }

    static int32_t MpSetItems(const TagInfo& tag, const char* type, void* h, const VariantValue* source, int32_t start,
                              int32_t count, int32_t step)
    {
        const auto summary = [&] {
            return pointer_text(h) + " start=" + std::to_string(start) + " count=" + std::to_string(count)
                + " step=" + std::to_string(step);
        };
        return managed_entry(type, "MpSetItems", summary, int32_t(0), [&]() {
            C& c = typed<Cat>(h, tag);
            // Under the owner's rules a slice assignment is one operation, from Python items too:
            // the list becomes what a Python list would, the objects in it permuted. A list of
            // values takes Python items whole as well.
            if (!takes_whole(c, source, true))
                return int32_t(0);
            std::vector<typename Cat::Item> copy;
            if (!bulk_items(tag, source, &copy))
                return int32_t(0);
            if (copy.size() != static_cast<size_t>(count)) {
                if (!c.rules())
                    return int32_t(0);
                throw_managed("System.ArgumentException", "The source has " + std::to_string(copy.size())
                                                              + " items; the slice has " + std::to_string(count) + ".");
            }
            // Every position is checked before any is stored: a refused run changes nothing.
            for (int32_t i = 0; i < count; ++i)
                check_index(c.count(), static_cast<int64_t>(start) + static_cast<int64_t>(i) * step);
            if (c.rules()) {
                std::vector<typename Cat::Item> result = items(c);
                for (int32_t i = 0; i < count; ++i)
                    result[static_cast<int64_t>(start) + static_cast<int64_t>(i) * step] = copy[i];
                become_under_rules(c, items(c), result);
                return int32_t(1);
            }
            for (int32_t i = 0; i < count; ++i)
                items(c)[static_cast<int64_t>(start) + static_cast<int64_t>(i) * step] = std::move(copy[i]);
            c.changed();
            return int32_t(1);
        });
    }

    // A run of removals: each at `start + k * step`, in order (the callers pass a negative step,
    // or -1 with the lowest index of a contiguous run for the List kind).
    static void MpRemoveItems(const TagInfo& tag, const char* type, void* h, int32_t start, int32_t count,
                              int32_t step, bool lowest_first)
    {
        const auto summary = [&] {
            return pointer_text(h) + " start=" + std::to_string(start) + " count=" + std::to_string(count)
                + " step=" + std::to_string(step);
        };
        managed_entry_void(type, "MpRemoveItems", summary, [&]() {
            C& c = typed<Cat>(h, tag);
            refuse_fixed(c);
            if (count <= 0)
                return;
            if (lowest_first && step == -1) {
                check_index(c.count(), start);
                check_index(c.count(), static_cast<int64_t>(start) + count - 1);
                take_out(c, start, static_cast<int64_t>(start) + count);
            } else {
                // Checked against the length before the first removal, highest position first as
                // the callers give them: a refused run changes nothing.
                if (step >= 0)
                    throw_managed("System.ArgumentOutOfRangeException", "step must be negative.");
                for (int32_t k = 0; k < count; ++k)
                    check_index(c.count(), static_cast<int64_t>(start) + static_cast<int64_t>(k) * step);
                take_run(c, static_cast<int64_t>(start) + static_cast<int64_t>(count - 1) * step, -step, count);
            }
        });
    }

    static void Reverse(const TagInfo& tag, const char* type, void* h)
    {
        managed_entry_void(type, "Reverse", [&] { return pointer_text(h); }, [&]() {
            C& c = typed<Cat>(h, tag);
            std::reverse(items(c).begin(), items(c).end());
            c.changed();
        });
    }

    static void Sort(const TagInfo& tag, const char* type, void* h, int32_t reverse)
    {
        managed_entry_void(type, "Sort", [&] { return pointer_text(h) + " reverse=" + std::to_string(reverse); }, [&]() {
            C& c = typed<Cat>(h, tag);
            std::vector<typename Cat::Item> sorted = items(c);
            if (reverse)
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const typename Cat::Item& a, const typename Cat::Item& b) { return Cat::less(b, a); });
            else
                std::stable_sort(sorted.begin(), sorted.end(), Cat::less);
            items(c).swap(sorted);
            c.changed();
        });
    }

    static void EnsureCapacity(const TagInfo& tag, const char* type, void* h, int32_t count)
    {
        managed_entry_void(type, "EnsureCapacity", [&] { return pointer_text(h) + " count=" + std::to_string(count); },
                           [&]() {
                               C& c = typed<Cat>(h, tag);
                               if (count <= 0)
                                   return;
                               // The managed list's capacity check; the storage is bounded, as a
                               // caller's count may be larger than what it then adds.
                               const int64_t want = static_cast<int64_t>(c.count()) + count;
                               if (want > kLongestArray)
                                   throw_managed("System.OutOfMemoryException",
                                                 "Array dimensions exceeded supported range.");
                               items(c).reserve(static_cast<size_t>(std::min<int64_t>(want, kReserveBound)));
                           });
    }

    static int32_t MoveNext(const TagInfo& tag, const char* type, void* h, Out* out)
    {
        // Under the floor control an enumerator still ends after its container's count.
        if (floor_mode()) {
            auto& e = static_cast<EnumeratorBase&>(object_of(h));
            if (e.next >= e.target->count())
                return 1;
            void* container = e.container;
            if (FloorOut<Cat>::make(container, out)) {
                ++e.next;
                return 0;
            }
        }
        return managed_entry(
            type, "MoveNext", [&] { return pointer_text(h); }, int32_t(-1), [&]() {
                EnumeratorBase& e = enumerator_of(h, tag);
                C& c = static_cast<C&>(*e.target);
                size_t at = 0;
                if (!enumerator_step(e, c.count(), &at))
                    return int32_t(1);
                *out = Cat::give(items(c)[at]);
                return int32_t(0);
            });
    }
};

// The int32 items of a value an int32[] parameter is given: a managed int32 collection (kind 0),
// or a Python list (kind 2) or other sized sequence (kind 3) read through the registered
// callback tables of the element, as a managed method taking an int32[] copies its argument.
std::vector<int32_t> int32_items(const VariantValue* value);

// Positions of an element's tables among the generic callback tables (the 26 list and
// iterator tables in element order, then the 20 sequence tables); -1 where it has none.
struct TablePositions {
    int list;
    int sequence;
    int iterator;
};
TablePositions table_positions(const TagInfo& tag);
// Whether Python lists and sequences of the tag's elements are read here (python_items).
inline bool reads_python(const TagInfo& tag)
{
    const TablePositions tables = table_positions(tag);
    return tables.list >= 0 && tables.sequence >= 0;
}

// Calls `each(native)` for each item of a Python list (kind 2) or sequence (kind 3), or, with
// `iterate`, of any iterable (kind 2), read through the element's callback tables; the native
// value (the element's form in the tables: a number, a string view, a handle or a VariantValue)
// is valid during the call only. NotSupportedException for an element without such tables.
// With `copied`, the caller copies each native value out (a number): a sequence's or an
// iterator's item is released as soon as it has been taken.
void read_python_items(const VariantValue* value, const TagInfo& tag, bool iterate,
                       const std::function<void(const void* native)>& each, bool copied = false);

// The category's In value of a native item: a pointer to it where In points to a record,
// the value itself otherwise.
template <typename In>
typename std::enable_if<std::is_pointer<In>::value && std::is_const<typename std::remove_pointer<In>::type>::value,
                        In>::type
native_in(const void* native)
{
    return static_cast<In>(native);
}
template <typename In>
typename std::enable_if<!(std::is_pointer<In>::value && std::is_const<typename std::remove_pointer<In>::type>::value),
                        In>::type
native_in(const void* native)
{
    return *static_cast<const In*>(native);
}

// The items of a Python list, sequence or iterable handed in for a collection of the tag.
template <class Cat>
std::vector<typename Cat::Item> python_items(const TagInfo& tag, const VariantValue* value, bool iterate)
{
    std::vector<typename Cat::Item> items;
    read_python_items(
        value, tag, iterate, [&](const void* native) { items.push_back(Cat::take(native_in<typename Cat::In>(native))); },
        std::is_arithmetic<typename Cat::Item>::value);
    return items;
}

// The list table of an element whose table has every member (get_item ... index_of).
void** full_list_table(const TagInfo& tag);
void check_callback(int32_t status, int32_t expected, const char* what);

// What a managed method may do to a Python list (kind 2) handed in for an IList<T> of the tag,
// through the element's full list table: append a copy of the last item, insert a null item
// at the front, store a copy of the last item at position 1, remove a copy of the last item,
// then look for the first and the last. Returns removed * 1000 + contains(first) * 100 +
// index_of(last) + 1.
template <class Cat>
int32_t edit_python(const TagInfo& tag, const VariantValue* value)
{
    typedef typename Cat::Out Out;
    std::vector<typename Cat::Item> items = python_items<Cat>(tag, value);
    if (value->kind != 2 || items.empty())
        throw_managed("System.ArgumentException", "a Python list of one item or more is expected");
    void** table = full_list_table(tag);
    PyObjectOpaque* list = static_cast<PyObjectOpaque*>(value->value);
    auto set_item = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, Out)>(table[1]);
    auto add = reinterpret_cast<int32_t (*)(PyObjectOpaque*, Out)>(table[2]);
    auto insert = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, Out)>(table[3]);
    auto remove = reinterpret_cast<int32_t (*)(PyObjectOpaque*, Out)>(table[4]);
    auto contains = reinterpret_cast<int32_t (*)(PyObjectOpaque*, Out)>(table[5]);
    auto index_of = reinterpret_cast<int32_t (*)(PyObjectOpaque*, Out)>(table[6]);
    check_callback(add(list, Cat::give(items.back())), 0, "add");
    check_callback(insert(list, 0, Out {}), 0, "insert");
    check_callback(set_item(list, 1, Cat::give(items.back())), 0, "set_item");
    int32_t removed = remove(list, Cat::give(items.back()));
    check_callback(removed < 0 ? -1 : 0, 0, "remove");
    int32_t found = contains(list, Cat::give(items.front()));
    check_callback(found < 0 ? -1 : 0, 0, "contains");
    int32_t at = index_of(list, Cat::give(items.back()));
    check_callback(at < -1 ? -1 : 0, 0, "index_of");
    return removed * 1000 + found * 100 + at + 1;
}

// A collection a described object keeps under `key`, as a property setter gives it: None forgets
// it, a managed collection of the tag is kept itself (shared), a Python list or sequence becomes
// a new managed collection of its items.
void object_collection_set(void* owner, const char* key, const char* tag, const VariantValue* value);
// A static IList<T> of a class's constants of class T (the static members `members` of `owner`,
// in order): a live view of one list made on first use, kept for the process.
struct StaticMember {
    const char* member;
    const ClassInfo* type;
};
VariantValue static_collection(const ClassInfo& owner, const char* member, const char* tag, const StaticMember* members,
                               size_t count);
// What such a collection argument is kept as.
Stored collection_stored(const char* tag, const VariantValue* value);

// Test fixtures ("Velmor.Loomix.Generic.Fixtures"): containers made from outside the library.
void add_generic_fixture_entries(std::vector<StandinEntry>& table);
// The tag of a hash, for the fixtures (registered by the generated adapters); null when none.
void register_tag(const TagInfo& tag, void* (*make)(const TagInfo& tag, bool array, int32_t length),
                  void* (*from_python)(const TagInfo& tag, const VariantValue* value, bool iterate),
                  int32_t (*edit)(const TagInfo& tag, const VariantValue* value));

// A new list of the tag's category holding the items of a Python list or sequence (or, with
// `iterate`, of an iterable).
template <class Cat>
void* container_from_python(const TagInfo& tag, const VariantValue* value, bool iterate)
{
    auto* c = new Container<Cat>(tag, false);
    try {
        c->own = python_items<Cat>(tag, value, iterate);
    } catch (...) {
        delete c;
        throw;
    }
    return new_handle(c);
}
const TagInfo* find_tag(const char* tag);

}  // namespace gn
}  // namespace standin
