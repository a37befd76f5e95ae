#include "exchange_host.h"

namespace {

constexpr const char kTypeName[] = "Velmor.Loomix.Interop.ExchangeHost";

// Entry names in slot order.
const char* const kEntries[ExchangeHost::kSlotCount] = {
    "GetTypeName",
    "SetExceptionCallback",
    "SetCatchAndClearErrorCallback",
    "SetU16StrBuilderCallback",
    "SetPyStrBuilderCallback",
    "SetPyUnraisableStrBuilderCallback",
    "SetPyBytesBuilderCallback",
    "SetPyObjApiCallbacks",
    "SetPyStaticCallbacks",
    "SetPyGenericCallbacks",
    "SetPyToCsReglTpFx",
    "FreeInstance",
    "FreeInstance",
    "InitServices",
    "BoxStcTarget",
};

// Binding order: the unraisable-string builder is bound before the string builder.
const unsigned char kBindOrder[ExchangeHost::kSlotCount] = {
    ExchangeHost::kGetTypeName,
    ExchangeHost::kSetExceptionCallback,
    ExchangeHost::kSetCatchAndClearErrorCallback,
    ExchangeHost::kSetU16StrBuilderCallback,
    ExchangeHost::kSetPyUnraisableStrBuilderCallback,
    ExchangeHost::kSetPyStrBuilderCallback,
    ExchangeHost::kSetPyBytesBuilderCallback,
    ExchangeHost::kSetPyObjApiCallbacks,
    ExchangeHost::kSetPyStaticCallbacks,
    ExchangeHost::kSetPyGenericCallbacks,
    ExchangeHost::kSetPyToCsReglTpFx,
    ExchangeHost::kFreeInstance,
    ExchangeHost::kFreeStruct,
    ExchangeHost::kInitServices,
    ExchangeHost::kBoxStcTarget,
};

typedef void (*TakesPointer)(void*);
typedef void (*TakesTable)(void**);
typedef void (*TakesTables)(void***);

}  // namespace

ExchangeHost* ExchangeHost::get_instance()
{
    static ExchangeHost host;
    return &host;
}

ExchangeHost::ExchangeHost() : record_(kTypeName, kEntries, kBindOrder)
{ }

ExchangeHost::~ExchangeHost() = default;

bool ExchangeHost::initialize(const char* assembly)
{
    return record_.bind(assembly);
}

PyObject* ExchangeHost::get_type_name(void* handle) const
{
    return reinterpret_cast<PyObject* (*)(void*)>(record_.slot(kGetTypeName))(handle);
}

void ExchangeHost::set_exception_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetExceptionCallback))(function);
}

void ExchangeHost::set_catch_and_clear_error_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetCatchAndClearErrorCallback))(function);
}

void ExchangeHost::set_u16_bytes_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetU16StrBuilderCallback))(function);
}

void ExchangeHost::set_py_str_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetPyStrBuilderCallback))(function);
}

void ExchangeHost::set_py_unraisable_str_builder(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetPyUnraisableStrBuilderCallback))(function);
}

void ExchangeHost::set_py_bytes_builder_callback(void* function) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kSetPyBytesBuilderCallback))(function);
}

void ExchangeHost::set_py_obj_api_callbacks(void** table) const
{
    reinterpret_cast<TakesTable>(record_.slot(kSetPyObjApiCallbacks))(table);
}

void ExchangeHost::set_py_static_callbacks(void*** tables) const
{
    reinterpret_cast<TakesTables>(record_.slot(kSetPyStaticCallbacks))(tables);
}

void ExchangeHost::set_py_generic_callbacks(void*** tables) const
{
    reinterpret_cast<TakesTables>(record_.slot(kSetPyGenericCallbacks))(tables);
}

void ExchangeHost::set_regltp_pytocsfx(void** table) const
{
    reinterpret_cast<TakesTable>(record_.slot(kSetPyToCsReglTpFx))(table);
}

void ExchangeHost::free_instance(void* handle) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kFreeInstance))(handle);
}

void ExchangeHost::free_struct(void* handle) const
{
    reinterpret_cast<TakesPointer>(record_.slot(kFreeStruct))(handle);
}

void ExchangeHost::init_services() const
{
    reinterpret_cast<void (*)()>(record_.slot(kInitServices))();
}

void* ExchangeHost::box_stc_target(void* handle) const
{
    return reinterpret_cast<void* (*)(void*)>(record_.slot(kBoxStcTarget))(handle);
}
