// Binds the static entry points of one managed type, by name, into function-pointer slots.
// Every host of the system (exchange, object, protocol, class and generic hosts) binds this
// way, through its HostRecord: in a fixed order, stopping at the first entry that cannot be
// bound, so the later slots stay empty and the host keeps the missing-method message of that
// entry. It binds on the started runtime host only and never starts one: before the start-up
// (or with no assembly) every entry fails as not started.
#pragma once

#include <cstddef>
#include <string>

struct EntryBinder {
    const char* assembly;
    const char* managed_type;

    // One entry; false with `error` set to the missing-method message.
    bool bind_one(const char* entry, void** slot, std::string& error) const;
    // `count` entries into consecutive slots; false at the first failure.
    bool bind(const char* const* entries, size_t count, void** slots, std::string& error) const;
};
