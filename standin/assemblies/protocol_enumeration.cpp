// "Velmor.Loomix.Interop.SiApiDisposable", "...SiApiEnumerable" and "...SiApiEnumerator", the
// stand-in list and enumerator objects, and the cast entries of the interface protocol types.
#include "protocol_lists.h"

#include <iterator>

#include "managed_exception.h"
#include "protocol_cast_rows.h"

namespace standin {

namespace {

constexpr const char kDisposable[] = "Velmor.Loomix.Interop.SiApiDisposable";
constexpr const char kEnumerable[] = "Velmor.Loomix.Interop.SiApiEnumerable";
constexpr const char kEnumerator[] = "Velmor.Loomix.Interop.SiApiEnumerator";

constexpr int32_t kRefHandle = 0;
constexpr int32_t kStructHandle = 1;
constexpr int32_t kPyObject = 2;

const char* interface_name(Protocol protocol)
{
    switch (protocol) {
    case Protocol::Disposable:
        return "System.IDisposable";
    case Protocol::Enumerator:
        return "System.Collections.IEnumerator";
    case Protocol::Enumerable:
        return "System.Collections.IEnumerable";
    case Protocol::Collection:
        return "System.Collections.ICollection";
    case Protocol::List:
        return "System.Collections.IList";
    }
    return "?";
}

// The managed object of a value that carries a live handle; null for anything else.
ManagedObject* object_of_value(const VariantValue* value)
{
    if (!value || (value->kind != kRefHandle && value->kind != kStructHandle) || !value->value)
        return nullptr;
    return &object_of(value->value);
}

// Status of a cast: 1 with a new ticket (null for a null value), 0 when not castable.
int32_t cast_value(const VariantValue* value, Protocol protocol, void** out)
{
    if (value && value->kind == kRefHandle && !value->value) {
        *out = nullptr;
        return 1;
    }
    ManagedObject* object = object_of_value(value);
    if (!object || value->kind != kRefHandle || !implements(*object, protocol))
        return 0;
    void* ticket = share_handle(value->value);
    if (!ticket)
        throw_managed("System.ObjectDisposedException", "The handle is not live.");
    *out = ticket;
    return 1;
}

template <Protocol P>
struct InterfaceCasts {
    static const char* type;

    static int32_t IsAssignable(VariantValue* value)
    {
        return managed_entry(
            type, "btp_IsAssignable", [&] { return value_summary(value); }, int32_t(0),
            [&]() {
                ManagedObject* object = object_of_value(value);
                return int32_t(object && value->kind == kRefHandle && implements(*object, P));
            });
    }
    static int32_t TypeOf(void** out)
    {
        return managed_entry(type, "btp_TypeOf", "", int32_t(0), [&]() {
            *out = new_handle(new ManagedTypeObject(interface_name(P)));
            return int32_t(1);
        });
    }
    static int32_t CastTo(const VariantValue* value, void** out)
    {
        return managed_entry(
            type, "btp_CastTo", [&] { return value_summary(value); }, int32_t(-1),
            [&]() { return cast_value(value, P, out); });
    }
    static int32_t CastAs(const VariantValue* value, void** out)
    {
        return managed_entry(
            type, "btp_CastAs", [&] { return value_summary(value); }, int32_t(-1),
            [&]() { return cast_value(value, P, out); });
    }
};

template <>
const char* InterfaceCasts<Protocol::Disposable>::type = kDisposable;
template <>
const char* InterfaceCasts<Protocol::Enumerator>::type = kEnumerator;
template <>
const char* InterfaceCasts<Protocol::Enumerable>::type = kEnumerable;
template <>
const char* InterfaceCasts<Protocol::Collection>::type = "Velmor.Loomix.Interop.SiApiCntCollection";
template <>
const char* InterfaceCasts<Protocol::List>::type = "Velmor.Loomix.Interop.SiApiCntList";

template <Protocol P>
void add_casts(std::vector<StandinEntry>& table, const char* type_name)
{
#define INTERFACE_CAST(Op, iface, cls)                                                                                 \
    STANDIN_CAST_IF_##iface(table.push_back({type_name, "btp_" #Op, reinterpret_cast<void*>(&InterfaceCasts<P>::Op)});)
    VELMOR_PROTOCOL_CAST_OPS(INTERFACE_CAST)
#undef INTERFACE_CAST
}

// GetEnumerator(enumerable, out value): a new enumerator ticket, or the fixture's Python object
// lent as kind 2.
int32_t GetEnumerator(void* handle, VariantValue* out)
{
    return managed_entry(
        kEnumerable, "GetEnumerator", [&] { return handle_summary(handle); }, int32_t(-1),
        [&]() {
            ManagedList& list = list_of(handle, false);
            if (list.py_enumerator) {
                out->kind = kPyObject;
                out->value = list.py_enumerator;
                return int32_t(0);
            }
            void* ticket = share_handle(handle);
            if (!ticket)
                throw_managed("System.ObjectDisposedException", "The handle is not live.");
            ManagedEnumerator* enumerator = new ManagedEnumerator(ticket);
            enumerator->version = list.version;
            out->kind = kRefHandle;
            out->value = new_handle(enumerator);
            return int32_t(0);
        });
}

ManagedEnumerator& enumerator_of(void* handle)
{
    ManagedEnumerator* enumerator = dynamic_cast<ManagedEnumerator*>(&object_of(handle));
    if (!enumerator)
        throw_managed("System.InvalidCastException", "the object is not an enumerator.");
    if (enumerator->disposed)
        throw_managed("System.ObjectDisposedException", "Cannot access a disposed object.");
    return *enumerator;
}

// MoveNext(enumerator, out item): 0 with a new Python reference, 1 at the end.
int32_t MoveNext(void* handle, PyObjectOpaque** item)
{
    return managed_entry(
        kEnumerator, "MoveNext", [&] { return handle_summary(handle); }, int32_t(-1),
        [&]() {
            ManagedEnumerator& enumerator = enumerator_of(handle);
            ManagedList& list = list_of(enumerator.list, false);
            if (list.version != enumerator.version)
                throw_managed("System.InvalidOperationException",
                              "Collection was modified; enumeration operation may not execute.");
            if (enumerator.next >= list.items.size())
                return int32_t(1);
            *item = list.items[enumerator.next].to_python();
            ++enumerator.next;
            return int32_t(0);
        });
}

}  // namespace

ManagedList::~ManagedList()
{
    py_release(py_enumerator);
}

ManagedEnumerator::~ManagedEnumerator()
{
    services().handle_free(list);
}

ManagedList& list_of(void* handle, bool need_list)
{
    ManagedList* list = object_of(handle).as_list();
    if (!list || (need_list && !list->is_list))
        throw_managed("System.InvalidCastException",
                      need_list ? "the object does not implement IList."
                                : "the object does not implement ICollection.");
    return *list;
}

bool implements(ManagedObject& object, Protocol protocol)
{
    if (ManagedList* list = dynamic_cast<ManagedList*>(&object))
        return protocol == Protocol::Enumerable || protocol == Protocol::Collection
            || (protocol == Protocol::List && list->is_list);
    if (dynamic_cast<ManagedEnumerator*>(&object))
        return protocol == Protocol::Enumerator || protocol == Protocol::Disposable;
    return false;
}

std::string handle_summary(void* handle)
{
    return "handle=" + pointer_text(handle);
}

std::string value_summary(const VariantValue* value)
{
    if (!value)
        return "value=null";
    if (value->kind == kRefHandle || value->kind == kStructHandle)
        return "kind=" + std::to_string(value->kind) + " handle=" + (value->value ? "set" : "null");
    return "kind=" + std::to_string(value->kind);
}

void add_interface_cast_entries(std::vector<StandinEntry>& table, const char* type_name, Protocol protocol)
{
    switch (protocol) {
    case Protocol::Disposable:
        add_casts<Protocol::Disposable>(table, type_name);
        break;
    case Protocol::Enumerator:
        add_casts<Protocol::Enumerator>(table, type_name);
        break;
    case Protocol::Enumerable:
        add_casts<Protocol::Enumerable>(table, type_name);
        break;
    case Protocol::Collection:
        add_casts<Protocol::Collection>(table, type_name);
        break;
    case Protocol::List:
        add_casts<Protocol::List>(table, type_name);
        break;
    }
}

void add_protocol_enumeration_entries(std::vector<StandinEntry>& table)
{
    add_interface_cast_entries(table, kDisposable, Protocol::Disposable);
    table.push_back({kEnumerator, "MoveNext", reinterpret_cast<void*>(&MoveNext)});
    add_interface_cast_entries(table, kEnumerator, Protocol::Enumerator);
    table.push_back({kEnumerable, "GetEnumerator", reinterpret_cast<void*>(&GetEnumerator)});
    add_interface_cast_entries(table, kEnumerable, Protocol::Enumerable);
}

}  // namespace standin
