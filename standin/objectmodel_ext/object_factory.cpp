// "Velmor.Test.ObjectFactory": makes objects of the interop assemblies' object model and hands
// out further tickets for them. The objects are released through the tickets like any other.
#include <string>

#include "managed_object.h"
#include "standin_abi.h"

namespace {

constexpr const char kType[] = "Velmor.Test.ObjectFactory";
constexpr const char kAssembly[] = "Haldex.Velmor.ObjectModelExt";

const StandinServices* g_services = nullptr;

void release_object(void* object)
{
    delete static_cast<standin::ManagedObject*>(object);
}

// Logs the call while the call log is on (these entries never throw).
void log_call(const char* member, const char* summary)
{
    if (__atomic_load_n(g_services->entry_controls, __ATOMIC_ACQUIRE) & kStandinEntryLog)
        g_services->log_call(kAssembly, kType, member, summary);
}

// A first ticket for a new object of the named managed type; null for a null name, and when the
// ledger has no ticket left.
void* NewObject(const char* type_name)
{
    log_call("NewObject", type_name ? type_name : "null");
    if (type_name == nullptr)
        return nullptr;
    auto* object = new standin::ManagedObject(type_name);
    void* ticket = g_services->handle_new(object, release_object);
    if (ticket == nullptr)
        delete object;  // no ticket left: null, and the object is not kept
    return ticket;
}

// A further ticket for the object of a live ticket; null otherwise.
void* ShareHandle(void* handle)
{
    log_call("ShareHandle", "");
    return handle ? g_services->handle_share(handle) : nullptr;
}

const StandinEntry kEntries[] = {
    {kType, "NewObject", reinterpret_cast<void*>(NewObject)},
    {kType, "ShareHandle", reinterpret_cast<void*>(ShareHandle)},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const StandinEntry*
velmor_standin_register_assembly(const StandinServices* services, size_t* count)
{
    g_services = services;
    *count = sizeof(kEntries) / sizeof(kEntries[0]);
    return kEntries;
}
