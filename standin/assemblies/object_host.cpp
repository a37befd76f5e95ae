// "Velmor.Loomix.Interop.ObjectHost": the object services behind every wrapper.
#include <cstdint>
#include <functional>

#include "interop_entries.h"
#include "managed_entry.h"
#include "managed_object.h"
#include "managed_types.h"

namespace standin {

namespace {

constexpr const char kType[] = "Velmor.Loomix.Interop.ObjectHost";

// The tagged value the host passes: a 32-bit kind and a pointer-sized value.
struct VariantArgView {
    int32_t kind;
    void* value;
};
constexpr int32_t kKindHandle = 0;
constexpr int32_t kKindStructHandle = 1;

int to_string_of(const char* member, void* handle, PyObjectOpaque** text)
{
    return managed_entry(
        kType, member, [&] { return "handle=" + pointer_text(handle); }, 0,
        [&]() {
            std::string form;
            if (!object_of(handle).text_form(form))
                return 0;  // ToString gave null: the caller uses its own text
            PyObjectOpaque* made = build_py_string(form);
            if (!made)
                return 0;
            *text = made;
            return 1;
        });
}

int ToStringOfObj(void* handle, PyObjectOpaque** text)
{
    return to_string_of("ToStringOfObj", handle, text);
}
int ToStringOfStc(void* handle, PyObjectOpaque** text)
{
    return to_string_of("ToStringOfStc", handle, text);
}

int32_t hash_of(const char* member, void* handle)
{
    return managed_entry(
        kType, member, [&] { return "handle=" + pointer_text(handle); }, int32_t(0),
        [&]() { return object_of(handle).hash_code(); });
}

int32_t GetHashOfObj(void* handle)
{
    return hash_of("GetHashOfObj", handle);
}
int32_t GetHashOfStc(void* handle)
{
    return hash_of("GetHashOfStc", handle);
}

// Reference equality (the same object behind both handles) unless the object compares by value.
bool equals_of(const char* member, void* handle, VariantArgView* other)
{
    return managed_entry(
        kType, member, [&] { return "handle=" + pointer_text(handle); }, false,
        [&]() {
            ManagedObject& self = object_of(handle);
            if (!other || (other->kind != kKindHandle && other->kind != kKindStructHandle) || !other->value)
                return false;
            return self.equals_object(object_of(other->value));
        });
}

bool IsEqualsOfObj(void* handle, VariantArgView* other)
{
    return equals_of("IsEqualsOfObj", handle, other);
}
bool IsEqualsOfStc(void* handle, VariantArgView* other)
{
    return equals_of("IsEqualsOfStc", handle, other);
}

// 1 when the value's run-time type is exactly the type; -2 when the first handle is no
// System.Type. Null is of no type.
int IsTypeOf(void* type_handle, VariantArgView* value)
{
    return managed_entry(
        kType, "IsTypeOf", [&] { return "type=" + pointer_text(type_handle); }, -1,
        [&]() {
            ManagedObject& type_object = object_of(type_handle);
            const ManagedType* type = type_represented_by(type_object);
            if (!type) {
                if (is_system_type(type_object))
                    throw_managed("System.NotSupportedException",
                                  "The type object stands for no type of this assembly.");
                return -2;
            }
            if (!value || (value->kind != kKindHandle && value->kind != kKindStructHandle))
                throw_managed("System.NotSupportedException", "IsTypeOf: only handles are supported.");
            if (!value->value)
                return 0;
            return &runtime_type_of(object_of(value->value)) == type ? 1 : 0;
        });
}

int GetTypeName(VariantArgView* value, PyObjectOpaque** name)
{
    return managed_entry(
        kType, "GetTypeName", [&] { return std::string("value=") + presence(value); }, 0,
        [&]() {
            if (!value || (value->kind != kKindHandle && value->kind != kKindStructHandle))
                throw_managed("System.NotSupportedException", "GetTypeName: only handles are supported.");
            PyObjectOpaque* made = build_py_string(object_of(value->value).type_name);
            if (!made)
                return 0;
            *name = made;
            return 1;
        });
}

int type_of(const char* member, void* handle, void** type)
{
    return managed_entry(
        kType, member, [&] { return "handle=" + pointer_text(handle); }, 0,
        [&]() -> int {
            *type = new_type_handle(runtime_type_of(object_of(handle)));
            return 1;
        });
}

int GetObjType(void* handle, void** type)
{
    return type_of("GetObjType", handle, type);
}
int GetStcType(void* handle, void** type)
{
    return type_of("GetStcType", handle, type);
}

void Dispose(void* handle)
{
    managed_entry_void(
        kType, "Dispose", [&] { return "handle=" + pointer_text(handle); },
        [&]() { object_of(handle).dispose(); });
}

const StandinEntry kEntries[] = {
    {kType, "ToStringOfObj", reinterpret_cast<void*>(ToStringOfObj)},
    {kType, "ToStringOfStc", reinterpret_cast<void*>(ToStringOfStc)},
    {kType, "GetHashOfObj", reinterpret_cast<void*>(GetHashOfObj)},
    {kType, "GetHashOfStc", reinterpret_cast<void*>(GetHashOfStc)},
    {kType, "IsEqualsOfObj", reinterpret_cast<void*>(IsEqualsOfObj)},
    {kType, "IsEqualsOfStc", reinterpret_cast<void*>(IsEqualsOfStc)},
    {kType, "IsTypeOf", reinterpret_cast<void*>(IsTypeOf)},
    {kType, "GetTypeName", reinterpret_cast<void*>(GetTypeName)},
    {kType, "GetObjType", reinterpret_cast<void*>(GetObjType)},
    {kType, "GetStcType", reinterpret_cast<void*>(GetStcType)},
    {kType, "Dispose", reinterpret_cast<void*>(Dispose)},
};

}  // namespace

void add_object_host_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kEntries), std::end(kEntries));
}

}  // namespace standin
