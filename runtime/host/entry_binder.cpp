#include "entry_binder.h"

#include <exception>

#include "host_environment.h"
#include "missing_method_error.h"

bool EntryBinder::bind_one(const char* entry, void** slot, std::string& error) const
{
    const HostEnvironment* host = nullptr;
    try {
        host = HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    } catch (const std::exception& failure) {
        // Only reachable when the host never started; hosts are not used then, but no
        // exception may leave a host's constructor.
        error = failure.what();
        return false;
    }
    void* function = nullptr;
    int status = host->try_create_delegate(assembly, managed_type, entry, &function);
    if (status != 0) {
        error = missing_method_error_message(assembly, managed_type, entry, status);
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
