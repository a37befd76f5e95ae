#include "entry_binder.h"

#include <exception>

#include "host_environment.h"
#include "missing_method_error.h"

namespace {

// The image's started host, or null with the start's failure text. Hosts are only used after
// a successful start; this just keeps exceptions out of the hosts' constructors.
const HostEnvironment* started_host(std::string& error)
{
    try {
        return HostEnvironment::instance(nullptr, false, nullptr, nullptr, nullptr, nullptr);
    } catch (const std::exception& failure) {
        error = failure.what();
        return nullptr;
    }
}

bool bind_entry(const HostEnvironment& host, const EntryBinder& binder, const char* entry, void** slot,
                std::string& error)
{
    void* function = nullptr;
    int status = host.try_create_delegate(binder.assembly, binder.managed_type, entry, &function);
    if (status != 0) {
        error = missing_method_error_message(binder.assembly, binder.managed_type, entry, status);
        return false;
    }
    *slot = function;
    return true;
}

}  // namespace

bool EntryBinder::bind_one(const char* entry, void** slot, std::string& error) const
{
    const HostEnvironment* host = started_host(error);
    return host && bind_entry(*host, *this, entry, slot, error);
}

bool EntryBinder::bind(const char* const* entries, size_t count, void** slots, std::string& error) const
{
    const HostEnvironment* host = started_host(error);
    if (!host)
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!bind_entry(*host, *this, entries[i], &slots[i], error))
            return false;
    }
    return true;
}
