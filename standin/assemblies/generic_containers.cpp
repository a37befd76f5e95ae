/*
 * Keeps typed lists, arrays and their enumerators, and carries items between native arguments,
 * stored form and Python. An element type is described by a TagInfo, which register_tag files
 * under its tag string with the functions that make, copy or edit a container of it. Handles pass
 * through container_of, whose tag check is what permits the static_casts to Container that follow.
 * Views of one list share a ListCore, found through the owning object, and enumerators compare
 * versions to notice a change. Python lists, sequences and iterables are read through callback
 * tables whose positions table_positions works out.
 */
#include "generic_containers.h"

#include <csignal>
#include <cstring>
#include <map>
#include <unordered_set>
#include <utility>
#include <mutex>

#include "protocol_lists.h"
#include "spin_lock.h"

namespace standin {
namespace gn {

namespace {

std::string element_of(const TagInfo& tag)
{
    return tag.element;
}

std::string generic_name(const char* generic, const TagInfo& tag)
{
    // With the generic "List`1" and the element "System.Int32" this gives
    // "System.Collections.Generic.List`1[System.Int32]".
    return std::string("System.Collections.Generic.") + generic + "[" + element_of(tag) + "]";
}

const ManagedType& enumerator_type(const TagInfo& tag)
{
    // kind_type declares the IEnumerator interface first, so its name is known when the enumerator
    // type lists it. Enumerators over arrays carry this List type name as well.
    const ManagedType& iter = kind_type(tag, Kind::Iter);
    return declare_managed_type("System.Collections.Generic.List`1+Enumerator[" + element_of(tag) + "]",
                                TypeKind::ValueType, "System.ValueType", {iter.name.c_str()});
}

// What the registry knows of one tag. The functions hide the item category behind plain pointers,
// so callers that have just a tag string can still make and fill containers.
struct TagEntry {
    // Points at the TagInfo given to register_tag, which must therefore stay valid as long as the
    // registry is used.
    const TagInfo* first;
    // Makes an empty list, or with true an array of the given number of default items, and returns
    // a handle that the caller owns.
    void* (*second)(const TagInfo&, bool, int32_t);
    // Copies a Python collection into a new container; the flag asks for iteration in place of
    // access by index.
    void* (*from_python)(const TagInfo&, const VariantValue*, bool);
    int32_t (*edit)(const TagInfo&, const VariantValue*);
};

std::map<std::string, TagEntry, std::less<>>& tag_registry()
{
    // Looked up by a tag's C string in place: a lookup makes no string.
    static std::map<std::string, TagEntry, std::less<>> registry;
    // A function's static is built on the first call, so a registration made during static
    // initialization still finds a finished map.
    return registry;
}

// Declares one type of the chain Iterable, ICol, IList, then List or Array. Each of the later
// kinds asks kind_type for its parent, which declares the parent first, so callers may start at
// any kind.
const ManagedType& declare_kind_type(const TagInfo& tag, Kind kind)
{
    switch (kind) {
    case Kind::Iterable:
        return declare_managed_type(generic_name("IEnumerable`1", tag), TypeKind::Interface, "");
    case Kind::ICol: {
        // The copied name lives until the end of the case, which keeps the pointer from c_str
        // valid during the declaration.
        const std::string base = kind_type(tag, Kind::Iterable).name;
        return declare_managed_type(generic_name("ICollection`1", tag), TypeKind::Interface, "", {base.c_str()});
    }
    case Kind::IList: {
        const std::string base = kind_type(tag, Kind::ICol).name;
        return declare_managed_type(generic_name("IList`1", tag), TypeKind::Interface, "", {base.c_str()});
    }
    case Kind::List: {
        const std::string base = kind_type(tag, Kind::IList).name;
        return declare_managed_type(generic_name("List`1", tag), TypeKind::Class, "System.Object", {base.c_str()});
    }
    case Kind::Array: {
        const std::string base = kind_type(tag, Kind::IList).name;
        return declare_managed_type(element_of(tag) + "[]", TypeKind::Class, "System.Array", {base.c_str()});
    }
    case Kind::Iter:
    default:
        // The enumerator interface names System.IDisposable as its parent, so that type has to be
        // declared before it.
        declare_managed_type("System.IDisposable", TypeKind::Interface, "");
        return declare_managed_type(generic_name("IEnumerator`1", tag), TypeKind::Interface, "",
                                    {"System.IDisposable"});
    }
}

}  // namespace

const ManagedType& kind_type(const TagInfo& tag, Kind kind)
{
    // The registry keeps every type to the end of the process, and a declaration made again
    // returns the same type.
    std::atomic<const ManagedType*>& known = tag.kinds[static_cast<int>(kind)];
    // The acquire load pairs with the release store below: a thread that sees the pointer also
    // sees the finished type behind it.
    const ManagedType* type = known.load(std::memory_order_acquire);
    // Two threads may both find null here and both declare; they get the same type, so the second
    // store changes nothing. No lock is held, which lets declare_kind_type come back into
    // kind_type for the parent.
    if (type == nullptr) {
        type = &declare_kind_type(tag, kind);
        known.store(type, std::memory_order_release);
    }
    return *type;
}

ContainerBase::ContainerBase(const TagInfo& info, bool is_array)
    // The run-time type is declared before any cast entry asks for it.
    : ManagedObject(kind_type(info, is_array ? Kind::Array : Kind::List)), tag(info), array(is_array)
{ }

ContainerBase::~ContainerBase()
{
    // Gives back the reference that SetPyEnumerator took.
    if (py_enumerator)
        py_release(py_enumerator);
}

void ContainerBase::added_one()
{
    // Counts down to the chosen add: with 3, the first two calls leave 2 and 1, and the third
    // reaches 0 and raises the signal. The first test keeps 0 meaning off and stops the counter
    // from going negative.
    if (signal_after_adds > 0 && --signal_after_adds == 0)
        std::raise(SIGINT);
}

// Two distinct container objects are equal when they are views with the same core, that is, of the
// same list. Without a core an object equals itself alone.
bool ContainerBase::equals_object(const ManagedObject& other) const
{
    if (this == &other)
        return true;
    const auto* view = dynamic_cast<const ContainerBase*>(&other);
    return core && view && view->core == core;
}

int32_t ContainerBase::hash_code() const
{
    if (!core)
        return ManagedObject::hash_code();
    // Follows equals_object: views that share a core must hash alike, so the core's address is
    // hashed and not the view's. The upper half is folded into the lower; a hash of
    // 0x00007f1234567890 becomes 0x34560782.
    size_t hash = std::hash<const void*>()(core.get());
    return static_cast<int32_t>(hash ^ (hash >> 32));
}

namespace {

// The release of a list's last view: the core leaves its owner, if the owner is still there (the
// view may have held the owner's last reference, let go just before), then goes.
struct CoreRelease {
    // Weak, so that a core does not keep its owner alive; the owner in turn holds the core by a
    // plain pointer.
    std::weak_ptr<ClassState> owner;
    void operator()(ListCore* core) const noexcept
    {
        // The lock keeps the owner in place while its vector is edited. If the owner has gone, its
        // vector went with it and there is nothing to erase.
        if (ClassPtr kept = owner.lock()) {
            auto& cores = kept->list_cores;
            // The entry must go before the core is deleted, as list_cores holds plain pointers
            // that list_core and list_changed follow.
            cores.erase(std::remove_if(cores.begin(), cores.end(), [core](const auto& e) { return e.second == core; }),
                        cores.end());
            if (cores.empty())
                std::vector<std::pair<std::string, ListCore*>>().swap(cores);  // its storage too
        }
        delete core;
    }
};

}  // namespace

// Finds the core kept under the key or makes one. The owner does not keep it alive: the returned
// pointer and its copies do, and when the last of them goes, CoreRelease takes the entry out
// again. make_rules runs for a new core only and may be null.
std::shared_ptr<ListCore> list_core(ClassState& owner, const std::string& key,
                                    std::shared_ptr<ListRules> (*make_rules)(const ClassPtr& owner))
{
    for (auto& kept : owner.list_cores)
        if (kept.first == key)
            return kept.second->shared_from_this();
    // The owner must already be held by a ClassPtr, or shared_from_this has nothing to share.
    ClassPtr self = owner.shared_from_this();
    // Each step may fail for want of memory: the core is the owner's only once all are done.
    owner.list_cores.reserve(owner.list_cores.size() + 1);
    // The deleter is given together with the pointer, so a failure in the shared_ptr constructor
    // or in a later step still deletes the core; CoreRelease then finds no entry to erase.
    std::shared_ptr<ListCore> core(new ListCore(), CoreRelease {self});
    if (make_rules)
        core->rules = make_rules(self);
    // The room was reserved beforehand, so the vector does not grow here.
    owner.list_cores.emplace_back(key, core.get());
    return core;
}

void list_changed(ClassState& owner, const std::string& key)
{
    // If no view of the list is alive there is no core under the key, and so no enumerator to
    // warn: the call then does nothing.
    for (auto& kept : owner.list_cores)
        if (kept.first == key)
            ++kept.second->version;
}

namespace {

std::atomic<uint64_t> g_list_steps {0};

}  // namespace

void count_list_steps(size_t steps)
{
    // Relaxed order is enough, as the counter is a plain total and no other data is published
    // through it.
    g_list_steps.fetch_add(steps, std::memory_order_relaxed);
}

uint64_t list_steps()
{
    return g_list_steps.load(std::memory_order_relaxed);
}

// Keeps the last occurrence of each object and all null items, in their old order. The walk goes
// backwards so that the first sighting is the last occurrence, and the result is then reversed: A,
// B, A, null gives null, A, B and in the end B, A, null. Objects are compared by address.
std::vector<ClassPtr> last_of_each(const std::vector<ClassPtr>& items)
{
    std::unordered_set<const ClassState*> later;
    std::vector<ClassPtr> kept;
    kept.reserve(items.size());
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (!*it || later.insert(it->get()).second)
            kept.push_back(*it);
    std::reverse(kept.begin(), kept.end());
    // Counts one step per input item, so the cost recorded is linear in the input and not in what
    // was kept.
    count_list_steps(items.size());
    return kept;
}

// Turns a handle into its container or throws. Callers cast the result to the Container of one
// category straight away, so the tag check here is what makes that cast correct.
ContainerBase& container_of(void* handle, const TagInfo& tag)
{
    ContainerBase* c = object_of(handle).as_container();
    // The addresses are compared first because that is cheap; the strings decide when two TagInfo
    // objects carry the same tag.
    if (c == nullptr || (&c->tag != &tag && std::strcmp(c->tag.tag, tag.tag) != 0))
        throw_managed("System.InvalidCastException", "The object is no collection of this element type.");
    return *c;
}

// The enumerator takes over the ticket it is given and keeps it as long as it lives, since target
// is a plain pointer into the object behind it. The version noted here is the one enumerator_step
// compares with.
EnumeratorBase::EnumeratorBase(const TagInfo& info, void* container_ticket)
    : ManagedObject(enumerator_type(info).name), tag(info), container(kept_ticket(container_ticket)),
      target(&container_of(container_ticket, info)), version(target->version())
{ }

EnumeratorBase::~EnumeratorBase()
{
    // Ends the hold on the container that began with the ticket in the constructor.
    services().handle_free(container);
}

EnumeratorBase& enumerator_of(void* handle, const TagInfo& tag)
{
    auto* e = dynamic_cast<EnumeratorBase*>(&object_of(handle));
    // The same test as in container_of: an enumerator over another element type is refused, even
    // though the C++ class is the same.
    if (e == nullptr || (&e->tag != &tag && std::strcmp(e->tag.tag, tag.tag) != 0))
        throw_managed("System.InvalidCastException", "The object is no enumerator of this element type.");
    return *e;
}

bool enumerator_step(EnumeratorBase& e, size_t count, size_t* position)
{
    // The version is checked before the end of the list, so a change made after the last item was
    // read is still reported by the next step.
    if (e.target->version() != e.version)
        throw_managed("System.InvalidOperationException",
                      "Collection was modified; enumeration operation may not execute.");
    // With a count of 2 the calls give positions 0 and 1 and then false; *position is left alone
    // on false, and next stays at 2.
    if (e.next >= count)
        return false;
    *position = e.next++;
    return true;
}

std::string hi(void* handle, int32_t index)
{
    return pointer_text(handle) + " index=" + std::to_string(index);
}

// Brings a position into 0 to length, counting from the end when negative. With length 5, -2
// becomes 3, -9 becomes 0 and 9 becomes 5. The length itself is a possible result, so this suits
// slice bounds and insertion points, not the index of an item.
int32_t clamp_position(int32_t position, int32_t length)
{
    if (position < 0) {
        position += length;
        if (position < 0)
            position = 0;
    }
    return position > length ? length : position;
}

void check_index(size_t size, int64_t index)
{
    // The negative case is tested first, so the cast to unsigned sees no negative number. A size
    // of 0 refuses every index.
    if (index < 0 || static_cast<uint64_t>(index) >= size)
        throw_managed("System.ArgumentOutOfRangeException",
                      "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void not_comparable()
{
    throw_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
}

// ---- Categories ----

Boxed TextCat::take(In v)
{
    // A negative length marks None, while a length of 0 is a real empty string and goes on to be
    // stored.
    if (v == nullptr || v->length < 0)
        return Boxed();
    Stored s = Stored::of(v);
    return Boxed::of_text(s.text());
}

std::string TextCat::describe(In v)
{
    if (v == nullptr || v->length < 0)
        return "null";
    return "'" + utf16_to_utf8(Stored::of(v).text()) + "'";
}

std::string ObjectCat::describe(In v)
{
    return value_summary(v);
}

BytesCat::Item BytesCat::take(In v)
{
    // A fresh item stands for None, so the early return below needs to set nothing.
    Item item;
    auto* arg = static_cast<const BytesArgView*>(v);
    // None leaves the record without a buffer; an empty buffer still has its data.
    if (arg == nullptr || arg->length < 0 || arg->data == nullptr)
        return item;
    item.null = false;
    // The bytes are copied, so the stored item does not depend on the caller's buffer after the
    // call.
    item.bytes.assign(static_cast<const char*>(arg->data), static_cast<size_t>(arg->length));
    return item;
}

BytesCat::Out BytesCat::give(const Item& v)
{
    // None is handled before the builder is looked up, so it can be given even when no bytes
    // builder is registered.
    if (v.null)
        return static_cast<PyObjectOpaque*>(Boxed().to_python());
    BytesBuilder build = registrations().bytes_builder;
    if (build == nullptr)
        throw_managed("System.InvalidOperationException", "no bytes builder is registered");
    PyObjectOpaque* made = build(v.bytes.data(), static_cast<int32_t>(v.bytes.size()));
    // A null result from the builder means that it failed in Python, and the error is passed on as
    // such.
    if (made == nullptr)
        throw_python_error("building bytes");
    return made;
}

std::string BytesCat::describe(In v)
{
    auto* arg = static_cast<const BytesArgView*>(v);
    return arg && arg->length >= 0 ? "bytes[" + std::to_string(arg->length) + "]" : std::string("null");
}

namespace {

// Reads the handle from a value of kind 0 or 1 and refuses other kinds. The handle itself may be
// null: that is left to the callers, some of which keep a null item while ValueCat::take throws.
void* handle_of(const VariantValue* v)
{
    if (v == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null.");
    if (v->kind != 0 && v->kind != 1)
        throw_managed("System.NotSupportedException",
                      "kind " + std::to_string(v->kind) + " elements are not kept in these collections.");
    return v->value;
}

std::string variant_text(const VariantValue* v)
{
    return v ? "kind=" + std::to_string(v->kind) + " value=" + pointer_text(v->value) : std::string("null");
}

}  // namespace

InterfaceCat::Item InterfaceCat::take(In v)
{
    void* handle = handle_of(v);
    // A null handle is kept as an empty pointer, so a list can hold null items.
    return handle ? class_ptr(handle) : ClassPtr();
}

std::string InterfaceCat::describe(In v)
{
    return variant_text(v);
}

// An item that holds a Python object owns one reference to it, taken by hold and given back here.
DerivableCat::Item::~Item()
{
    if (py)
        py_release(py);
}

void DerivableCat::Item::hold()
{
    // Must run once for each item that stores the pointer, to match the release in the destructor.
    if (py)
        py_incref(py);
}

DerivableCat::Item DerivableCat::take(In v)
{
    Item item;
    // Kind 2 carries a Python object, whose pointer is merely lent by the caller. The item takes
    // its own reference so that the object outlasts the call.
    if (v != nullptr && v->kind == 2) {
        item.py = static_cast<PyObjectOpaque*>(v->value);
        item.hold();
        return item;
    }
    void* handle = handle_of(v);
    item.object = handle ? class_ptr(handle) : ClassPtr();
    return item;
}

DerivableCat::Out DerivableCat::give(const Item& v)
{
    // The item's own pointer is handed out and no reference is added here, so it is good only as
    // long as the item or someone else holds the object.
    if (v.py)
        return VariantValue {2, v.py};
    return VariantValue {0, class_handle(v.object)};
}

std::string DerivableCat::describe(In v)
{
    return variant_text(v);
}

namespace {

// The value kinds registered, in a table of its own: they register from static initializers,
// which must take no memory (a failure there could only end the process).
struct ValueKinds {
    // The limit is fixed because the table may not allocate; it counts different managed names, as
    // a repeated name reuses its place.
    static constexpr size_t kMost = 32;
    SpinLock lock;
    // Plain pointers to the registered kinds, which must stay valid for as long as lookups are
    // made.
    const ValueKind* kinds[kMost] = {};
    size_t count = 0;
};

ValueKinds& value_kinds()
{
    // Built on first use, so a static initializer that registers a kind does not depend on the
    // order in which other statics are set up.
    static ValueKinds kinds;
    return kinds;
}

}  // namespace

int ValueKind::checked(int count)
{
    // The bound keeps the copy in ValueCat::of inside the item's fixed array. The count is
    // returned unchanged so that the check can stand within an expression.
    if (count < 1 || count > kValueComponents)
        throw_managed("System.ArgumentOutOfRangeException",
                      "A list item holds 1 to " + std::to_string(kValueComponents) + " components of a value, not "
                          + std::to_string(count) + ".");
    return count;
}

void register_value_kind(const ValueKind& kind)
{
    ValueKinds& kinds = value_kinds();
    std::lock_guard<SpinLock> hold(kinds.lock);
    for (size_t i = 0; i < kinds.count; ++i) {
        // A second registration under the same managed name replaces the first, so the latest one
        // is found.
        if (std::strcmp(kinds.kinds[i]->info->managed_name, kind.info->managed_name) == 0) {
            kinds.kinds[i] = &kind;
            return;
        }
    }
    // Once 32 different names are kept a further kind is not added, and blank_item later throws
    // for its element.
    if (kinds.count < ValueKinds::kMost)
        kinds.kinds[kinds.count++] = &kind;
}

const ValueKind* find_value_kind(const char* managed_name)
{
    ValueKinds& kinds = value_kinds();
    std::lock_guard<SpinLock> hold(kinds.lock);
    for (size_t i = 0; i < kinds.count; ++i)
        if (std::strcmp(kinds.kinds[i]->info->managed_name, managed_name) == 0)
            return kinds.kinds[i];
    return nullptr;
}

template <>
ValueCat::Item blank_item<ValueCat>(const TagInfo& tag)
{
    // The kind is looked up once per tag and then read from the tag without the table's lock. A
    // kind registered again later under the same name does not reach a tag that has already stored
    // one.
    const ValueKind* kind = tag.value_kind.load(std::memory_order_acquire);
    if (kind == nullptr) {
        kind = find_value_kind(tag.element);
        // A failed lookup is not stored, so the tag works as soon as its kind has been registered.
        if (kind == nullptr)
            throw_managed("System.NotSupportedException", std::string("no list keeps values of ") + tag.element);
        tag.value_kind.store(kind, std::memory_order_release);
    }
    ValueCat::Item item;
    item.kind = kind;
    return item;
}

ValueCat::Item ValueCat::of(const ValueKind& kind, const double* c)
{
    Item item;
    item.kind = &kind;
    // Copies as many numbers as the kind has, for example 3 doubles or 24 bytes for a kind of
    // three components. c must point to at least that many.
    std::memcpy(item.c, c, sizeof(double) * static_cast<size_t>(kind.components));
    return item;
}

ValueCat::Item ValueCat::take(In v)
{
    // None and an object made without its value alike: the managed runtime has no null struct.
    if (v == nullptr || v->value == nullptr)
        throw_managed("System.NullReferenceException", "Object reference not set to an instance of an object.");
    void* handle = handle_of(v);
    const ManagedObject& object = object_of(handle);
    // The object names its own kind and is then asked for the components of that kind; an object
    // that has neither ends in the one test for null below.
    const ValueKind* kind = object.value_kind();
    const double* c = kind ? object.components_of(*kind->info) : nullptr;
    if (c == nullptr)
        throw_managed("System.InvalidCastException", "The object is no value of a vector type.");
    return of(*kind, c);
}

ValueCat::Out ValueCat::give(const Item& v)
{
    // An item has no kind when it was made by default and not by of, take or blank_item, and then
    // there is nothing to box.
    if (v.kind == nullptr)
        throw_managed("System.InvalidOperationException", "The item holds no value.");
    return v.kind->box(*v.kind, v.c);
}

bool ValueCat::equal(const Item& a, const Item& b)
{
    // Values of different kinds differ even when their numbers agree. The loop also tests a.kind,
    // so two items without a kind compare equal without reading a null pointer.
    if (a.kind != b.kind)
        return false;
    // As the values compare: component by component, so a NaN equals nothing.
    for (int i = 0; a.kind && i < a.kind->components; ++i)
        if (!(a.c[i] == b.c[i]))
            return false;
    return true;
}

std::string ValueCat::describe(In v)
{
    return variant_text(v);
}

namespace {

const TagInfo& ints_tag()
{
    // Looked up on the first call and kept, a null result included, so the int32 tag must be
    // registered before anything comes here.
    static const TagInfo* tag = find_tag("1C150A13");
    if (tag == nullptr)
        throw_managed("System.NotSupportedException", "no int32 collections");
    return *tag;
}

}  // namespace

ArrayCat::Item::Item(const Item& o) : present(o.present)
{
    // A copy is the same array: one both lists hold, so it is an object from now on.
    if (void* shared = o.object())
        ticket = kept_ticket(share_handle(shared));
}

// The copy is made first and then moved in, so a copy that throws leaves this item as it was, and
// assigning an item to itself works.
ArrayCat::Item& ArrayCat::Item::operator=(const Item& o)
{
    Item copy(o);
    *this = std::move(copy);
    return *this;
}

ArrayCat::Item::~Item()
{
    // The item owns its ticket; release_items sets it to null when it has freed the ticket itself,
    // so that it is not freed again here.
    if (ticket)
        services().handle_free(ticket);
}

// Looks in the place where the numbers are at present: in the container once there is a ticket,
// otherwise in the item. An absent array gives null, an empty one a pointer to an empty vector.
// The pointer must not be kept across a call of object, which moves the numbers.
const std::vector<int32_t>* ArrayCat::Item::ints() const
{
    if (ticket)
        return &typed<NumberCat<int32_t>>(ticket, ints_tag()).items();
    return present ? &values : nullptr;
}

// Turns a private vector into a real array object when someone else needs to see it. An absent
// item returns the null ticket; one that already has a ticket returns the same ticket each time,
// so the array keeps its identity. The ticket stays the item's own, and callers share it before
// handing it out.
void* ArrayCat::Item::object() const
{
    if (ticket || !present)
        return ticket;
    void* made = new_container<NumberCat<int32_t>>(ints_tag(), true, 0, true);
    // The swap moves the numbers without copying them and leaves the item's vector empty; from
    // here on the container holds the only copy.
    typed<NumberCat<int32_t>>(made, ints_tag()).own.swap(values);
    ticket = made;
    return ticket;
}

void release_items(std::vector<ArrayCat::Item>& items)
{
    // Freed in batches from a buffer of its own: freeing allocates nothing.
    void* tickets[256];
    // Counts the tickets waiting in the buffer. For 600 items with tickets, the calls free 256,
    // 256 and then 88.
    size_t count = 0;
    for (ArrayCat::Item& item : items) {
        if (item.ticket == nullptr)
            continue;
        tickets[count++] = item.ticket;
        // Cleared as soon as the ticket is in the buffer, so the item's destructor does not free
        // it a second time. The item still counts as present, so it is to be destroyed afterwards
        // and not read.
        item.ticket = nullptr;
        if (count == sizeof(tickets) / sizeof(tickets[0])) {
            services().handle_free_many(tickets, count);
            count = 0;
        }
    }
    if (count)
        services().handle_free_many(tickets, count);
}

ArrayCat::Item ArrayCat::take(In v)
{
    // An int32 array given as a Python list or sequence of ints: a new array of them, which only
    // this list holds.
    if (v != nullptr && (v->kind == 2 || v->kind == 3))
        return Item(int32_items(v));
    // A null handle is a valid item, the absent array; a null v is refused by handle_of.
    void* handle = handle_of(v);
    if (handle == nullptr)
        return Item();
    container_of(handle, ints_tag());  // a live int32 array only
    Item item;
    item.present = true;
    // The item takes a handle of its own, so the list and the caller share one array and the
    // caller may free its handle.
    item.ticket = kept_ticket(share_handle(handle));
    return item;
}

ArrayCat::Out ArrayCat::give(const Item& v)
{
    // Going through object makes a privately held array shared before it leaves, so that changes
    // made through the returned handle show in the list. The caller owns that handle.
    void* shared = v.object();
    return shared ? share_handle(shared) : nullptr;
}

bool ArrayCat::equal(const Item& a, const Item& b)
{
    // Arrays compare by reference: an array the list alone holds is equal to itself only.
    if (&a == &b)
        return true;
    // Two absent arrays are equal; an absent and a present one are not, even if the present one is
    // empty.
    if (!a.present || !b.present)
        return a.present == b.present;
    // An item without a ticket has never been given out, so no other item can hold the same array.
    if (!a.ticket || !b.ticket)
        return false;
    // Two handles may lead to one array, so the objects are asked and not the ticket values.
    return object_of(a.ticket).equals_object(object_of(b.ticket));
}

std::string ArrayCat::describe(In v)
{
    return variant_text(v);
}

// ---- Casts ----

namespace {

bool object_is(void* handle, const ManagedType& target)
{
    // Null is of no type here; callers that let null pass test for it before.
    return handle && is_assignable_to(runtime_type_of(object_of(handle)), target);
}

const char* kind_word(Kind kind)
{
    switch (kind) {
    case Kind::IList: return "SiApiCntList";
    case Kind::List: return "SiApiList";
    case Kind::Array: return "SiApiArray";
    case Kind::ICol: return "SiApiCntCollection";
    case Kind::Iterable: return "SiApiEnumerable";
    default: return "SiApiEnumerator";
    }
}

std::string host_type(const TagInfo& tag, Kind kind)
{
    // The tag 1C150A13 with the kind List gives "Velmor.Loomix.Generic.SiApiList_1C150A13".
    return std::string("Velmor.Loomix.Generic.") + kind_word(kind) + "_" + tag.tag;
}

// The object of `handle` as the kind's type: a new ticket (1), null for null (1), or 0.
int32_t share_as(const TagInfo& tag, Kind kind, void* handle, void** out)
{
    *out = nullptr;
    if (handle == nullptr)
        return 1;
    if (!object_is(handle, kind_type(tag, kind)))
        return 0;
    *out = share_handle(handle);
    return 1;
}

}  // namespace

int32_t type_of(const TagInfo& tag, Kind kind, void** out)
{
    // Kept in a local because managed_entry gets the pointer from c_str, which must stay valid for
    // the whole call.
    const std::string type = host_type(tag, kind);
    return managed_entry(type.c_str(), "btp_TypeOf", "", int32_t(0), [&]() {
        *out = new_type_handle(kind_type(tag, kind));
        return int32_t(1);
    });
}

int32_t cast(const TagInfo& tag, Kind kind, const char* member, const VariantValue* source, void** out)
{
    const std::string type = host_type(tag, kind);
    return managed_entry(type.c_str(), member, [&] { return variant_text(source); }, int32_t(-1), [&]() {
        *out = nullptr;
        // Kinds other than 0 and 1 carry no handle, so they are answered with 0 before the value
        // is read as one.
        if (source == nullptr || (source->kind != 0 && source->kind != 1))
            return int32_t(0);
        // share_as answers 1 for null as well, so *out is tested too: a null source gives 0 here.
        return share_as(tag, kind, source->value, out) != 0 && *out != nullptr ? int32_t(1) : int32_t(0);
    });
}

// One body for two casts that differ on failure. With reinterpret, a wrong type throws and null
// succeeds with a null result; without it, both a wrong type and null give 0. The fallback value
// differs too, 0 with reinterpret and -1 without, as 0 is already an ordinary answer in the second
// case.
int32_t cast_handle(const TagInfo& tag, Kind kind, const char* member, void* handle, void** out, bool reinterpret)
{
    const std::string type = host_type(tag, kind);
    return managed_entry(type.c_str(), member, [&] { return pointer_text(handle); }, int32_t(reinterpret ? 0 : -1),
                         [&]() {
                             int32_t done = share_as(tag, kind, handle, out);
                             if (reinterpret) {
                                 // share_as gives 0 for a non-null object alone, so object_of in
                                 // the message has an object to name.
                                 if (done == 0)
                                     throw_managed("System.InvalidCastException",
                                                   "Unable to cast object of type '"
                                                       + runtime_type_of(object_of(handle)).name + "' to type '"
                                                       + kind_type(tag, kind).name + "'.");
                                 return int32_t(1);
                             }
                             return done != 0 && *out != nullptr ? int32_t(1) : int32_t(0);
                         });
}

int32_t is_assignable(const TagInfo& tag, Kind kind, const VariantValue* source)
{
    const std::string type = host_type(tag, kind);
    return managed_entry(type.c_str(), "btp_IsAssignable", [&] { return variant_text(source); }, int32_t(0), [&]() {
        if (source == nullptr || (source->kind != 0 && source->kind != 1))
            return int32_t(0);
        // A null handle inside the source gives 0, in line with cast.
        return int32_t(object_is(source->value, kind_type(tag, kind)));
    });
}

int32_t is_assignable_handle(const TagInfo& tag, Kind kind, void* handle)
{
    const std::string type = host_type(tag, kind);
    return managed_entry(type.c_str(), "btp_IsAssignable", [&] { return pointer_text(handle); }, int32_t(0),
                         [&]() { return int32_t(object_is(handle, kind_type(tag, kind))); });
}

// Unlike the casts, success is 0 here and the fallback is -1. The result is either the Python
// object set by the fixture, as kind 2, or a new managed enumerator, as kind 0.
int32_t get_enumerator(const TagInfo& tag, const char* type, void* handle, VariantValue* out)
{
    return managed_entry(type, "GetEnumerator", [&] { return pointer_text(handle); }, int32_t(-1), [&]() {
        // Checks the handle and its element type before anything is handed out, also when a Python
        // enumerator is set.
        ContainerBase& c = container_of(handle, tag);
        if (c.py_enumerator) {
            *out = VariantValue {2, c.py_enumerator};
            return int32_t(0);
        }
        // The enumerator needs a handle of its own, which its destructor frees; the caller's
        // handle stays the caller's.
        void* ticket = share_handle(handle);
        *out = VariantValue {0, new_handle(new EnumeratorBase(tag, ticket))};
        return int32_t(0);
    });
}

// ---- Python lists and sequences handed in ----

namespace {

void** generic_table(int position)
{
    void*** tables = registrations().generic_tables;
    // Tests the outer table and the entry, as both must be registered before a callback can be
    // read from it.
    if (!tables || !tables[position])
        throw_managed("System.InvalidOperationException", "the generic callback tables are not registered.");
    return tables[position];
}

}  // namespace

// Works out where a tag's callback tables stand by walking the fixed order and counting. The first
// two tags take one place each, 0 and 1; BA8236A1 has its iterator at 2 and its list at 3;
// 1C150A13 has its list at 18 and its iterator at 19. Changing the order, or an iterator number,
// moves all later tables.
TablePositions table_positions(const TagInfo& tag)
{
    // The elements with callback tables in the order of their list tables; an iterator table
    // stands before its list table (+1) or after it (+2).
    static const struct {
        const char* hash;
        // 0 means that the element has no iterator table, 1 that it stands before the list table,
        // 2 that it stands after.
        int iterator;
    } kOrder[] = {
        {"289FE3BD", 0}, {"3F98BF94", 0}, {"BA8236A1", 1}, {"269F2716", 0}, {"E4E20762", 0},
        {"FFF3AE3D", 0}, {"BEE56651", 0}, {"F99DC78D", 0}, {"690D13E3", 1}, {"A8761733", 1},
        {"6FDAD6C7", 1}, {"422E2CC8", 0}, {"23DE84C0", 0}, {"FAEE3A42", 0}, {"1C150A13", 2},
        {"E2EB6BB6", 1}, {"A4A4219C", 0}, {"B3A70401", 0}, {"4FC011C9", 0}, {"A987E49E", 0},
    };
    // The 20 list tables and 6 iterator tables fill the places 0 to 25, so the sequence tables
    // begin at 26, one for each element: 1C150A13 is entry 14 and has its sequence table at 40.
    // This number must grow with the tables above.
    constexpr int kSequences = 26;
    int position = 0;
    for (int i = 0; i < static_cast<int>(sizeof(kOrder) / sizeof(kOrder[0])); ++i) {
        // The iterator stays -1 for an element without one, and element_table then refuses to
        // iterate it.
        TablePositions found {-1, kSequences + i, -1};
        if (kOrder[i].iterator == 1)
            found.iterator = position++;
        found.list = position++;
        if (kOrder[i].iterator == 2)
            found.iterator = position++;
        if (std::strcmp(kOrder[i].hash, tag.tag) == 0)
            return found;
    }
    // An unknown tag gets -1 for all three, which element_table turns into an exception.
    return TablePositions {-1, -1, -1};
}

namespace {

void** element_table(const TagInfo& tag, int position)
{
    if (position < 0)
        throw_managed("System.NotSupportedException",
                      std::string("Python collections of the elements of tag ") + tag.tag + " are not read.");
    return generic_table(position);
}

// Releases a Python reference on every way out of a scope.
struct PyRef {
    PyObjectOpaque* obj = nullptr;
    // Runs also when a callback or the receiver of the items throws, so the reading loops need no
    // clean-up code.
    ~PyRef()
    {
        if (obj)
            py_release(obj);
    }
};

}  // namespace

void** full_list_table(const TagInfo& tag)
{
    // For these four elements the list table is handed out for use beyond reading; the others end
    // in the exception below.
    static const char* const kFull[] = {"BA8236A1", "6FDAD6C7", "1C150A13", "E2EB6BB6"};
    for (const char* hash : kFull)
        if (std::strcmp(hash, tag.tag) == 0)
            return element_table(tag, table_positions(tag).list);
    throw_managed("System.NotSupportedException",
                  std::string("Python lists of the elements of tag ") + tag.tag + " are read only.");
}

void check_callback(int32_t status, int32_t expected, const char* what)
{
    // The expected status is given by the caller because callbacks differ in what they return on
    // success; anything else is taken as a Python error.
    if (status != expected)
        throw_python_error(what);
}

// Reads a Python collection and passes each item in native form to the receiver, by iterator, by
// list index or by sequence index. The pointer leads to one buffer that is used again for the next
// item, so the receiver must copy what it keeps. copied says that the receiver's copy does not
// need the Python item, which may then be released at once.
void read_python_items(const VariantValue* value, const TagInfo& tag, bool iterate,
                       const std::function<void(const void* native)>& each, bool copied)
{
    const auto taken = [copied](PyRef& item) {
        if (copied)
            py_release_now(std::exchange(item.obj, nullptr));
    };
    if (value == nullptr || (value->kind != 2 && value->kind != 3))
        throw_managed("System.ArgumentException", "a Python list or sequence is expected");
    PyObjectOpaque* source = static_cast<PyObjectOpaque*>(value->value);
    const TablePositions tables = table_positions(tag);
    // Room for the largest native form (a string view or a VariantValue).
    alignas(16) unsigned char native[32] = {};
    if (iterate) {
        // The first entry of an iterator table takes one step: 0 is an item, 1 the end, and any
        // other status an error.
        auto step = reinterpret_cast<int32_t (*)(PyObjectOpaque*, PyObjectOpaque**, void*)>(
            element_table(tag, tables.iterator)[0]);
        auto get_enumerator = reinterpret_cast<PyObjectOpaque* (*)(PyObjectOpaque*)>(static_callback_table(4)[4]);
        PyRef iterator;
        iterator.obj = get_enumerator(source);
        if (iterator.obj == nullptr)
            throw_python_error("the iterator");
        for (;;) {
            // Declared inside the loop, so the item's reference is gone before the next step,
            // whether or not taken released it.
            PyRef item;
            int32_t status = step(iterator.obj, &item.obj, native);
            if (status == 1)
                return;
            if (status != 0)
                throw_python_error("reading an item");
            each(native);
            taken(item);
        }
    }
    const bool is_list = value->kind == 2;
    // Both tables have their reader at place 0 but with different signatures, so the table and the
    // cast of its entry must be chosen by the same flag.
    void** table = element_table(tag, is_list ? tables.list : tables.sequence);
    auto length = reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(static_callback_table(4)[is_list ? 0 : 3]);
    // Read once before the loop, so items added to the collection during the reading are not
    // visited. A negative length is a Python error.
    int32_t n = length(source);
    if (n < 0)
        throw_python_error("the length");
    if (is_list) {
        // The list reader gives the native form alone and no reference to release, unlike the
        // sequence reader further down.
        auto get = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, void*)>(table[0]);
        for (int32_t i = 0; i < n; ++i) {
            if (get(source, i, native) != 0)
                throw_python_error("reading an item");
            each(native);
        }
        return;
    }
    auto get = reinterpret_cast<int32_t (*)(PyObjectOpaque*, int32_t, PyObjectOpaque**, void*)>(table[0]);
    for (int32_t i = 0; i < n; ++i) {
        PyRef item;
        if (get(source, i, &item.obj, native) != 0)
            throw_python_error("reading an item");
        each(native);
        taken(item);
    }
}

// Returns a copy of the numbers in a managed int32 array or list, or in a Python list or sequence.
// A missing value and a null handle both throw, so an empty result means an empty collection.
std::vector<int32_t> int32_items(const VariantValue* value)
{
    if (value == nullptr)
        throw_managed("System.ArgumentNullException", "Value cannot be null.");
    if (value->kind == 0 || value->kind == 1) {
        if (value->value == nullptr)
            throw_managed("System.ArgumentNullException", "Value cannot be null.");
        const TagInfo* ints = find_tag("1C150A13");
        auto& c = static_cast<Container<NumberCat<int32_t>>&>(container_of(value->value, *ints));
        return c.items();
    }
    std::vector<int32_t> items;
    if (value->kind == 2 && registrations().static_tables) {
        // The length is asked here just to reserve room; read_python_items asks for it again and
        // does the checking.
        auto length = reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(static_callback_table(4)[0]);
        int32_t n = length(static_cast<PyObjectOpaque*>(value->value));
        if (n > 0)
            items.reserve(static_cast<size_t>(n));
    }
    // The receiver copies the number out of the buffer, so the Python item is not needed
    // afterwards and copied is true.
    read_python_items(
        value, *find_tag("1C150A13"), false,
        [&](const void* native) { items.push_back(*static_cast<const int32_t*>(native)); }, true);
    return items;
}

// ---- Collections of described objects ----

void* object_collection(void* owner, const char* key, const char* tag_name, bool array)
{
    ClassState& state = class_object(owner);
    Stored& slot = state.slot(key);
    // The container is made on the first request and kept in the slot. Later calls return new
    // handles to that same container, so changes made through one handle are seen through the
    // others.
    if (slot.kind() != Stored::Ticket) {
        auto found = tag_registry().find(tag_name);
        if (found == tag_registry().end())
            throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag_name);
        // The slot takes a ticket of its own: the made one is freed on every way out.
        const OwnHandle made {found->second.second(*found->second.first, array, 0)};
        slot = Stored::of_handle(made.handle);
    }
    // The caller owns this handle; the slot keeps its own.
    return slot.new_handle();
}

// Turns an argument into something a slot can hold. None becomes an empty Stored, a managed
// collection is kept as the same object and not copied, and a Python collection is copied into a
// new container. Its caller can therefore finish all steps that may fail before it touches the
// slot.
Stored collection_stored(const char* tag_name, const VariantValue* value)
{
    auto found = tag_registry().find(tag_name);
    if (found == tag_registry().end())
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag_name);
    if (value == nullptr || ((value->kind == 0 || value->kind == 1) && value->value == nullptr))
        return Stored();
    if (value->kind == 0 || value->kind == 1) {
        // Called for its check alone: it throws when the object is no container or has another
        // element type.
        container_of(value->value, *found->second.first);
        return Stored::of_handle(value->value);
    }
    const OwnHandle made {found->second.from_python(*found->second.first, value, false)};
    return Stored::of_handle(made.handle);
}

void object_collection_set(void* owner, const char* key, const char* tag_name, const VariantValue* value)
{
    // Held while the items are read: a Python sequence's code may release the caller's handle.
    ClassPtr state = class_ptr(owner);
    // Converted before the slot is looked up, so a value that is refused leaves the old collection
    // in place.
    Stored kept = collection_stored(tag_name, value);
    state->slot(key) = std::move(kept);
}

VariantValue static_collection(const ClassInfo& owner, const char* member, const char* tag_name,
                               const StaticMember* members, size_t count)
{
    // In this mode a null handle is returned before any list is looked up or made.
    if (floor_mode())
        return VariantValue {0, nullptr};
    return managed_entry(owner.wrapper_type, member, "", VariantValue {0, nullptr}, [&]() {
        const TagInfo* tag = find_tag(tag_name);
        if (tag == nullptr)
            throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag_name);
        // One list, and one core its views share, for the process.
        struct Kept {
            std::shared_ptr<std::vector<ClassPtr>> items;
            std::shared_ptr<ListCore> core;
        };
        static std::mutex lock;
        // On the heap and not deleted, so views that are still in use while the process ends do
        // not meet a destroyed map.
        static auto* lists = new std::map<std::string, Kept>();  // to the end
        Kept list;
        {
            std::lock_guard<std::mutex> guard(lock);
            // The key joins the wrapper type and the member with a dot, so members of the same
            // name on different types have separate lists.
            Kept& kept = (*lists)[std::string(owner.wrapper_type) + "." + member];
            if (!kept.items) {
                // Filled apart and stored only when complete: if a constant is missing, the entry
                // stays empty and the next call tries again.
                auto made = std::make_shared<std::vector<ClassPtr>>();
                for (size_t i = 0; i < count; ++i) {
                    void* handle = class_static_object(owner, members[i].member, *members[i].type);
                    if (handle == nullptr)
                        throw_managed("System.InvalidOperationException", std::string("no constant ") + members[i].member);
                    made->push_back(class_ptr(handle));
                    // class_ptr has taken its own share of the object, so the handle is needed no
                    // longer.
                    services().handle_free(handle);
                }
                kept = Kept {made, std::make_shared<ListCore>()};
            }
            // Copies the two shared pointers while the lock is held, so that the view can be made
            // after it is released.
            list = kept;
        }
        std::shared_ptr<std::vector<ClassPtr>> items = list.items;
        // The lambda holds the shared pointer to the items, which keeps the vector alive for the
        // view that gets its plain address.
        return VariantValue {0, view_container<ClassCat>(*tag, [items](bool) { return items.get(); }, list.core)};
    });
}

void object_collection_append(void* owner, const char* key, const char* tag_name, const ClassPtr& item)
{
    const TagInfo* tag = find_tag(tag_name);
    if (tag == nullptr)
        throw_managed("System.InvalidOperationException", std::string("no generic tag ") + tag_name);
    // Makes the list if the slot has none yet, and returns a handle that belongs to this function
    // until it is freed at the end.
    void* kept = object_collection(owner, key, tag_name, false);
    auto& list = static_cast<Container<ClassCat>&>(container_of(kept, *tag));
    list.items().push_back(item);
    // The items were edited directly, so the change has to be announced separately.
    list.changed();
    services().handle_free(kept);
}

VariantValue object_collection_variant(void* owner, const char* key, const char* tag)
{
    return VariantValue {0, object_collection(owner, key, tag, false)};
}

// ---- Tags and fixtures ----

void register_tag(const TagInfo& tag, void* (*make)(const TagInfo& tag, bool array, int32_t length),
                  void* (*from_python)(const TagInfo& tag, const VariantValue* value, bool iterate),
                  int32_t (*edit)(const TagInfo& tag, const VariantValue* value))
{
    // The map keeps the address of the TagInfo, which must outlive it. Registering a tag again
    // replaces the earlier entry.
    tag_registry()[tag.tag] = {&tag, make, from_python, edit};
}

// Returns null for an unknown tag and does not throw, which lets callers word their own error.
const TagInfo* find_tag(const char* tag)
{
    auto found = tag_registry().find(tag);
    return found == tag_registry().end() ? nullptr : found->second.first;
}

namespace {

constexpr const char kFixtures[] = "Velmor.Loomix.Generic.Fixtures";

// New(tag, array, length): an empty list, or an array of `length` default items.
void* New(const char* tag, int32_t array, int32_t length)
{
    return managed_entry(
        kFixtures, "New", [&] { return std::string(tag ? tag : "null"); }, static_cast<void*>(nullptr), [&]() {
            auto found = tag_registry().find(tag ? tag : "");
            if (found == tag_registry().end())
                throw_managed("System.ArgumentException", std::string("no generic tag ") + (tag ? tag : "null"));
            // A negative length is taken as 0, and the flag decides between an array and a list.
            return found->second.second(*found->second.first, array != 0, length < 0 ? 0 : length);
        });
}

// SetFaults(container, count bias, bulk status).
void SetFaults(void* handle, int32_t count_bias, int32_t bulk_status)
{
    managed_entry_void(kFixtures, "SetFaults", "", [&]() {
        // The fixtures test for any container and not for one tag, so they work with all element
        // types.
        auto* c = dynamic_cast<ContainerBase*>(&object_of(handle));
        if (c == nullptr)
            throw_managed("System.InvalidCastException", "no generic collection");
        c->count_bias = count_bias;
        c->bulk_status = bulk_status;
    });
}

// SignalAfterAdds(container, count): the Add that is the `count`-th from now raises SIGINT in
// its thread (0: none), which only marks the signal pending, as Ctrl-C does.
void SignalAfterAdds(void* handle, int32_t count)
{
    managed_entry_void(kFixtures, "SignalAfterAdds", "", [&]() {
        auto* c = dynamic_cast<ContainerBase*>(&object_of(handle));
        if (c == nullptr)
            throw_managed("System.InvalidCastException", "no generic collection");
        // added_one counts this down; a negative count is stored as 0, which switches the signal
        // off.
        c->signal_after_adds = count < 0 ? 0 : count;
    });
}

// SetPyEnumerator(container, object): GetEnumerator hands out the object (lent) from now on.
void SetPyEnumerator(void* handle, PyObjectOpaque* obj)
{
    managed_entry_void(kFixtures, "SetPyEnumerator", "", [&]() {
        auto* c = dynamic_cast<ContainerBase*>(&object_of(handle));
        if (c == nullptr)
            throw_managed("System.InvalidCastException", "no generic collection");
        // The new reference is taken before the old one is released, so setting the same object
        // again cannot let it go in between. A null object clears the setting, and GetEnumerator
        // makes managed enumerators again.
        if (obj)
            py_incref(obj);
        if (c->py_enumerator)
            py_release(c->py_enumerator);
        c->py_enumerator = obj;
    });
}

// FromInt32Array(value): a managed method with an int32[] parameter, which copies its argument:
// a new int32 array of its items.
void* FromInt32Array(const VariantValue* value)
{
    return managed_entry(
        kFixtures, "FromInt32Array", [&] { return value ? "kind=" + std::to_string(value->kind) : std::string("null"); },
        static_cast<void*>(nullptr), [&]() {
            const TagInfo* ints = find_tag("1C150A13");
            if (ints == nullptr)
                throw_managed("System.NotSupportedException", "no int32 collections");
            if (floor_mode()) {
                // The argument is still read item by item through the callbacks, so that the
                // floor shows the hand-over's own cost; nothing is kept.
                if (value != nullptr && (value->kind == 2 || value->kind == 3))
                    read_python_items(value, *ints, false, [](const void*) {}, true);
                return static_cast<void*>(nullptr);
            }
            // The numbers are read before the container is made, so an error in the Python
            // sequence leaves no handle to free.
            std::vector<int32_t> values = int32_items(value);
            // Made with length 0 because the vector moved in next brings its own size.
            void* made = new_container<NumberCat<int32_t>>(*ints, true, 0);
            static_cast<Container<NumberCat<int32_t>>&>(container_of(made, *ints)).own = std::move(values);
            return made;
        });
}

// FromPython(tag, value, iterate): a managed method that copies a collection of the tag it is
// given as a Python list or sequence (or, with `iterate`, any iterable): a new list of its items.
void* FromPython(const char* tag, const VariantValue* value, int32_t iterate)
{
    return managed_entry(
        kFixtures, "FromPython", [&] { return std::string(tag ? tag : "null") + " " + variant_text(value); },
        static_cast<void*>(nullptr), [&]() {
            auto found = tag_registry().find(tag ? tag : "");
            if (found == tag_registry().end())
                throw_managed("System.ArgumentException", std::string("no generic tag ") + (tag ? tag : "null"));
            return found->second.from_python(*found->second.first, value, iterate != 0);
        });
}

// EditPython(tag, value): edit_python over the tag's category.
int32_t EditPython(const char* tag, const VariantValue* value)
{
    return managed_entry(
        kFixtures, "EditPython", [&] { return std::string(tag ? tag : "null") + " " + variant_text(value); },
        int32_t(-1), [&]() {
            // A null tag is looked up as an empty string, so it takes the same path to the
            // exception as an unknown one.
            auto found = tag_registry().find(tag ? tag : "");
            if (found == tag_registry().end())
                throw_managed("System.ArgumentException", std::string("no generic tag ") + (tag ? tag : "null"));
            return found->second.edit(*found->second.first, value);
        });
}

// Length(container): the stored count, without the fixture bias.
int32_t Length(void* handle)
{
    return managed_entry(kFixtures, "Length", "", int32_t(-1), [&]() {
        auto* c = dynamic_cast<ContainerBase*>(&object_of(handle));
        if (c == nullptr)
            throw_managed("System.InvalidCastException", "no generic collection");
        return static_cast<int32_t>(c->count());
    });
}

}  // namespace

void add_generic_fixture_entries(std::vector<StandinEntry>& table)
{
    // Static, so the table is built once and can be added to several entry tables.
    static const StandinEntry entries[] = {
        {kFixtures, "New", reinterpret_cast<void*>(New)},
        {kFixtures, "SetFaults", reinterpret_cast<void*>(SetFaults)},
        {kFixtures, "SignalAfterAdds", reinterpret_cast<void*>(SignalAfterAdds)},
        {kFixtures, "SetPyEnumerator", reinterpret_cast<void*>(SetPyEnumerator)},
        {kFixtures, "Length", reinterpret_cast<void*>(Length)},
        {kFixtures, "FromInt32Array", reinterpret_cast<void*>(FromInt32Array)},
        {kFixtures, "FromPython", reinterpret_cast<void*>(FromPython)},
        {kFixtures, "EditPython", reinterpret_cast<void*>(EditPython)},
    };
    table.insert(table.end(), std::begin(entries), std::end(entries));
}

}  // namespace gn
}  // namespace standin
