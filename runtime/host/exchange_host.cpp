#include "exchange_host.h"

#include "entry_binder.h"

namespace {

constexpr const char kTypeName[] = "Velmor.Loomix.Interop.ExchangeHost";

struct Binding {
    ExchangeHost::Slot slot;
    const char* method;
};

// Binding order; the unraisable-string builder is bound before the string builder.
const Binding kBindings[] = {
    {ExchangeHost::kGetTypeName, "GetTypeName"},
    {ExchangeHost::kSetExceptionCallback, "SetExceptionCallback"},
    {ExchangeHost::kSetCatchAndClearErrorCallback, "SetCatchAndClearErrorCallback"},
    {ExchangeHost::kSetU16StrBuilderCallback, "SetU16StrBuilderCallback"},
    {ExchangeHost::kSetPyUnraisableStrBuilderCallback, "SetPyUnraisableStrBuilderCallback"},
    {ExchangeHost::kSetPyStrBuilderCallback, "SetPyStrBuilderCallback"},
    {ExchangeHost::kSetPyBytesBuilderCallback, "SetPyBytesBuilderCallback"},
    {ExchangeHost::kSetPyObjApiCallbacks, "SetPyObjApiCallbacks"},
    {ExchangeHost::kSetPyStaticCallbacks, "SetPyStaticCallbacks"},
    {ExchangeHost::kSetPyGenericCallbacks, "SetPyGenericCallbacks"},
    {ExchangeHost::kSetPyToCsReglTpFx, "SetPyToCsReglTpFx"},
    {ExchangeHost::kFreeInstance, "FreeInstance"},
    {ExchangeHost::kFreeStruct, "FreeInstance"},
    {ExchangeHost::kInitServices, "InitServices"},
    {ExchangeHost::kBoxStcTarget, "BoxStcTarget"},
};
static_assert(sizeof(kBindings) / sizeof(kBindings[0]) == ExchangeHost::kSlotCount,
              "every slot is bound");

typedef void (*TakesPointer)(void*);
typedef void (*TakesTable)(void**);
typedef void (*TakesTables)(void***);

}  // namespace

ExchangeHost* ExchangeHost::get_instance()
{
    static ExchangeHost host;
    return &host;
}

bool ExchangeHost::initialize(const char* assembly)
{
    assembly_name_ = assembly;
    EntryBinder binder{assembly_name_, kTypeName};
    for (const Binding& binding : kBindings) {
        if (!binder.bind_one(binding.method, &slots_[binding.slot], error_))
            return false;
    }
    return true;
}

PyObject* ExchangeHost::get_type_name(void* handle) const
{
    return reinterpret_cast<PyObject* (*)(void*)>(slots_[kGetTypeName])(handle);
}

void ExchangeHost::set_exception_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetExceptionCallback])(function);
}

void ExchangeHost::set_catch_and_clear_error_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetCatchAndClearErrorCallback])(function);
}

void ExchangeHost::set_u16_bytes_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetU16StrBuilderCallback])(function);
}

void ExchangeHost::set_py_str_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetPyStrBuilderCallback])(function);
}

void ExchangeHost::set_py_unraisable_str_builder(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetPyUnraisableStrBuilderCallback])(function);
}

void ExchangeHost::set_py_bytes_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(slots_[kSetPyBytesBuilderCallback])(function);
}

void ExchangeHost::set_py_obj_api_callbacks(void** table) const
{
    reinterpret_cast<TakesTable>(slots_[kSetPyObjApiCallbacks])(table);
}

void ExchangeHost::set_py_static_callbacks(void*** tables) const
{
    reinterpret_cast<TakesTables>(slots_[kSetPyStaticCallbacks])(tables);
}

void ExchangeHost::set_py_generic_callbacks(void*** tables) const
{
    reinterpret_cast<TakesTables>(slots_[kSetPyGenericCallbacks])(tables);
}

void ExchangeHost::set_regltp_pytocsfx(void** table) const
{
    reinterpret_cast<TakesTable>(slots_[kSetPyToCsReglTpFx])(table);
}

void ExchangeHost::free_instance(void* handle) const
{
    reinterpret_cast<TakesPointer>(slots_[kFreeInstance])(handle);
}

void ExchangeHost::free_struct(void* handle) const
{
    reinterpret_cast<TakesPointer>(slots_[kFreeStruct])(handle);
}

void ExchangeHost::init_services() const
{
    reinterpret_cast<void (*)()>(slots_[kInitServices])();
}

void* ExchangeHost::box_stc_target(void* handle) const
{
    return reinterpret_cast<void* (*)(void*)>(slots_[kBoxStcTarget])(handle);
}
