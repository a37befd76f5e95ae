// "Velmor.Loomix.Interop.ExchangeHost": takes the host's callbacks and tables, releases handles
// that native code owns, and starts the assembly's services.
#include "interop_entries.h"

#include "managed_entry.h"
#include "managed_object.h"

namespace standin {

namespace {

constexpr const char kType[] = "Velmor.Loomix.Interop.ExchangeHost";

PyObjectOpaque* GetTypeName(void* handle)
{
    return managed_entry(
        kType, "GetTypeName", [&] { return "handle=" + pointer_text(handle); }, static_cast<PyObjectOpaque*>(nullptr),
        [&]() {
            PyObjectOpaque* name = build_py_string(object_of(handle).type_name);
            return name;
        });
}

// A registration is stored before its call is made: storing needs no memory, and a call that
// fails for want of it (its thread's state cannot be made) may have no one yet to tell, as the
// exception callback's own registration has not.
template <typename Fn>
void store_callback(const char* member, void* function, Fn& slot)
{
    slot = reinterpret_cast<Fn>(function);
    managed_entry_void(
        kType, member, [&] { return std::string("fn=") + presence(function); },
        [&]() { slot = reinterpret_cast<Fn>(function); });
}

// The first entry tells a real table from the single null entry of a module without one.
template <typename Table>
void store_table(const char* member, Table table, Table& slot)
{
    const auto summary = [&] {
        std::string text = std::string("table=") + presence(table);
        if (table)
            text += std::string(" first=") + presence(reinterpret_cast<void*>(table[0]));
        return text;
    };
    slot = table;  // as store_callback does
    managed_entry_void(kType, member, summary, [&]() { slot = table; });
}

void SetExceptionCallback(void* function)
{
    store_callback("SetExceptionCallback", function, registrations().exception_callback);
}

void SetCatchAndClearErrorCallback(void* function)
{
    store_callback("SetCatchAndClearErrorCallback", function, registrations().catch_and_clear);
}

void SetU16StrBuilderCallback(void* function)
{
    store_callback("SetU16StrBuilderCallback", function, registrations().u16_buffer_builder);
}

void SetPyStrBuilderCallback(void* function)
{
    store_callback("SetPyStrBuilderCallback", function, registrations().string_builder);
}

void SetPyUnraisableStrBuilderCallback(void* function)
{
    store_callback("SetPyUnraisableStrBuilderCallback", function, registrations().unraisable_string_builder);
}

void SetPyBytesBuilderCallback(void* function)
{
    store_callback("SetPyBytesBuilderCallback", function, registrations().bytes_builder);
}

void SetPyObjApiCallbacks(void** table)
{
    store_table("SetPyObjApiCallbacks", table, registrations().obj_api);
}

void SetPyStaticCallbacks(void*** tables)
{
    store_table("SetPyStaticCallbacks", tables, registrations().static_tables);
}

void SetPyGenericCallbacks(void*** tables)
{
    store_table("SetPyGenericCallbacks", tables, registrations().generic_tables);
}

void SetPyToCsReglTpFx(void** table)
{
    store_table("SetPyToCsReglTpFx", table, registrations().reverse_calls);
}

void FreeInstance(void* handle)
{
    managed_entry_void(
        kType, "FreeInstance", [&] { return "handle=" + pointer_text(handle); },
        [&]() {
            if (handle && services().handle_free(handle) != 0)
                throw_managed("System.ObjectDisposedException", "FreeInstance: the handle was already released.");
        });
}

void InitServices()
{
    managed_entry_void(kType, "InitServices", "", [&]() {
        if (!registrations().exception_callback)
            throw_managed("System.InvalidOperationException", "InitServices: no exception callback registered.");
        registrations().services_ready = true;
    });
}

// A further handle for the object of a value-type handle, owned by the caller.
void* BoxStcTarget(void* handle)
{
    return managed_entry(
        kType, "BoxStcTarget", [&] { return "handle=" + pointer_text(handle); }, static_cast<void*>(nullptr),
        [&]() {
            object_of(handle);
            return share_handle(handle);
        });
}

const StandinEntry kEntries[] = {
    {kType, "GetTypeName", reinterpret_cast<void*>(GetTypeName)},
    {kType, "SetExceptionCallback", reinterpret_cast<void*>(SetExceptionCallback)},
    {kType, "SetCatchAndClearErrorCallback", reinterpret_cast<void*>(SetCatchAndClearErrorCallback)},
    {kType, "SetU16StrBuilderCallback", reinterpret_cast<void*>(SetU16StrBuilderCallback)},
    {kType, "SetPyStrBuilderCallback", reinterpret_cast<void*>(SetPyStrBuilderCallback)},
    {kType, "SetPyUnraisableStrBuilderCallback", reinterpret_cast<void*>(SetPyUnraisableStrBuilderCallback)},
    {kType, "SetPyBytesBuilderCallback", reinterpret_cast<void*>(SetPyBytesBuilderCallback)},
    {kType, "SetPyObjApiCallbacks", reinterpret_cast<void*>(SetPyObjApiCallbacks)},
    {kType, "SetPyStaticCallbacks", reinterpret_cast<void*>(SetPyStaticCallbacks)},
    {kType, "SetPyGenericCallbacks", reinterpret_cast<void*>(SetPyGenericCallbacks)},
    {kType, "SetPyToCsReglTpFx", reinterpret_cast<void*>(SetPyToCsReglTpFx)},
    {kType, "FreeInstance", reinterpret_cast<void*>(FreeInstance)},
    {kType, "InitServices", reinterpret_cast<void*>(InitServices)},
    {kType, "BoxStcTarget", reinterpret_cast<void*>(BoxStcTarget)},
};

}  // namespace

void add_exchange_host_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kEntries), std::end(kEntries));
}

}  // namespace standin
