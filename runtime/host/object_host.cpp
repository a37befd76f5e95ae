#include "object_host.h"

namespace {

constexpr const char kTypeName[] = "Velmor.Loomix.Interop.ObjectHost";

// Binding order, which is also slot order.
const char* const kMethods[ObjectHost::kSlotCount] = {
    "ToStringOfObj", "ToStringOfStc", "GetHashOfObj", "GetHashOfStc", "IsEqualsOfObj", "IsEqualsOfStc",
    "IsTypeOf",      "GetTypeName",   "GetObjType",   "GetStcType",   "Dispose",
};

typedef int (*ToStringFn)(void*, PyObject**);
typedef int32_t (*HashFn)(void*);
typedef bool (*EqualsFn)(void*, VariantArg*);
typedef int (*IsTypeOfFn)(void*, VariantArg*);
typedef int (*TypeNameFn)(VariantArg*, PyObject**);
typedef int (*TypeOfFn)(void*, void**);
typedef void (*DisposeFn)(void*);

}  // namespace

ObjectHost* ObjectHost::get_instance()
{
    static ObjectHost host;
    return &host;
}

ObjectHost::ObjectHost() : record_(kTypeName, kMethods)
{
    record_.bind_in_module_assembly();
}

ObjectHost::~ObjectHost() = default;

int ObjectHost::to_string_of_obj(void* handle, PyObject** text) const
{
    return reinterpret_cast<ToStringFn>(record_.slot(kToStringOfObj))(handle, text);
}

int ObjectHost::to_string_of_stc(void* handle, PyObject** text) const
{
    return reinterpret_cast<ToStringFn>(record_.slot(kToStringOfStc))(handle, text);
}

int32_t ObjectHost::get_hash_code_of_obj(void* handle) const
{
    return reinterpret_cast<HashFn>(record_.slot(kGetHashOfObj))(handle);
}

int32_t ObjectHost::get_hash_code_of_stc(void* handle) const
{
    return reinterpret_cast<HashFn>(record_.slot(kGetHashOfStc))(handle);
}

bool ObjectHost::equals_of_obj(void* handle, VariantArg* other) const
{
    return reinterpret_cast<EqualsFn>(record_.slot(kIsEqualsOfObj))(handle, other);
}

bool ObjectHost::equals_of_stc(void* handle, VariantArg* other) const
{
    return reinterpret_cast<EqualsFn>(record_.slot(kIsEqualsOfStc))(handle, other);
}

int ObjectHost::is_type_of(void* type_handle, VariantArg* value) const
{
    return reinterpret_cast<IsTypeOfFn>(record_.slot(kIsTypeOf))(type_handle, value);
}

int ObjectHost::get_type_name(VariantArg* value, PyObject** name) const
{
    return reinterpret_cast<TypeNameFn>(record_.slot(kGetTypeName))(value, name);
}

int ObjectHost::get_obj_type(void* handle, void** type) const
{
    return reinterpret_cast<TypeOfFn>(record_.slot(kGetObjType))(handle, type);
}

int ObjectHost::get_stc_type(void* handle, void** type) const
{
    return reinterpret_cast<TypeOfFn>(record_.slot(kGetStcType))(handle, type);
}

void ObjectHost::dispose(void* handle) const
{
    reinterpret_cast<DisposeFn>(record_.slot(kDispose))(handle);
}
