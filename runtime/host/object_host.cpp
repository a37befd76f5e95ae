#include "object_host.h"

#include "exchange_host.h"
#include "entry_binder.h"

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

ObjectHost::ObjectHost() : assembly_name_(ExchangeHost::get_instance()->get_assembly_name())
{
    EntryBinder binder{assembly_name_, kTypeName};
    not_valid_ = !binder.bind(kMethods, kSlotCount, slots_, error_);
}

int ObjectHost::to_string_of_obj(void* handle, PyObject** text) const
{
    return reinterpret_cast<ToStringFn>(slots_[kToStringOfObj])(handle, text);
}

int ObjectHost::to_string_of_stc(void* handle, PyObject** text) const
{
    return reinterpret_cast<ToStringFn>(slots_[kToStringOfStc])(handle, text);
}

int32_t ObjectHost::get_hash_code_of_obj(void* handle) const
{
    return reinterpret_cast<HashFn>(slots_[kGetHashOfObj])(handle);
}

int32_t ObjectHost::get_hash_code_of_stc(void* handle) const
{
    return reinterpret_cast<HashFn>(slots_[kGetHashOfStc])(handle);
}

bool ObjectHost::equals_of_obj(void* handle, VariantArg* other) const
{
    return reinterpret_cast<EqualsFn>(slots_[kIsEqualsOfObj])(handle, other);
}

bool ObjectHost::equals_of_stc(void* handle, VariantArg* other) const
{
    return reinterpret_cast<EqualsFn>(slots_[kIsEqualsOfStc])(handle, other);
}

int ObjectHost::is_type_of(void* type_handle, VariantArg* value) const
{
    return reinterpret_cast<IsTypeOfFn>(slots_[kIsTypeOf])(type_handle, value);
}

int ObjectHost::get_type_name(VariantArg* value, PyObject** name) const
{
    return reinterpret_cast<TypeNameFn>(slots_[kGetTypeName])(value, name);
}

int ObjectHost::get_obj_type(void* handle, void** type) const
{
    return reinterpret_cast<TypeOfFn>(slots_[kGetObjType])(handle, type);
}

int ObjectHost::get_stc_type(void* handle, void** type) const
{
    return reinterpret_cast<TypeOfFn>(slots_[kGetStcType])(handle, type);
}

void ObjectHost::dispose(void* handle) const
{
    reinterpret_cast<DisposeFn>(slots_[kDispose])(handle);
}
