#include "entry_binder.h"

#include <new>

#include "host_environment.h"
#include "missing_method_error.h"

bool EntryBinder::bind_one(const char* entry, void** slot, std::string& error) const
{
    // Binding never starts the runtime host: before the start-up, or after it failed, the entry
    // is reported as not bound.
    const HostEnvironment* host = assembly ? HostEnvironment::started() : nullptr;
    void* function = nullptr;
    int status
        = host ? host->try_create_delegate(assembly, managed_type, entry, &function) : HostEnvironment::kNotStarted;
    if (status != 0) {
        // Binding runs where no exception may leave (a host made on first use): with no memory
        // for the message, a short one that needs none.
        try {
            error = missing_method_error_message(assembly, managed_type, entry, status);
        } catch (const std::bad_alloc&) {
            error.assign("out of memory");
        }
        return false;
    }
    *slot = function;
    return true;
}

bool EntryBinder::bind(const char* const* entries, size_t count, void** slots, std::string& error) const
{
    for (size_t i = 0; i < count; ++i) {
        if (!bind_one(entries[i], &slots[i], error))
            return false;
    }
    return true;
}
