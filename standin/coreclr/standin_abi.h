// The contract between the stand-in runtime and the assemblies it loads.
// An assembly is a shared object "<AssemblyName>.so" on APP_PATHS that exports
// kStandinRegisterSymbol; the runtime calls it once, handing over its services,
// and receives the assembly's table of static entry points.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct StandinEntry {
    const char* type_name;    // full managed type name, e.g. "Velmor.Loomix.Interop.ExchangeHost"
    const char* member_name;  // managed static method
    void* function;           // native-callable entry with the member's signature
};

// What the runtime offers its assemblies. Handles are tickets: every hand-out is a new
// ticket for a shared object, freed exactly once; the ledger counts and checks them.
struct StandinServices {
    // Logs the call and tells whether the test controls want this entry to throw (non-zero).
    int (*enter)(const char* assembly, const char* type_name, const char* member_name,
                 const char* summary);
    // Writes a free-form line to the call log (diagnostics of the assembly itself).
    void (*note)(const char* assembly, const char* text);
    // A first ticket for a new object; `release` runs when its last ticket is freed.
    void* (*handle_new)(void* object, void (*release)(void* object));
    // A further ticket for the object of `handle`; null when `handle` is not live.
    void* (*handle_share)(void* handle);
    // The object of a live ticket; null (and counted as a stale use) otherwise.
    void* (*handle_target)(void* handle);
    // 0 when the ticket was live and is now freed; -1 for a double free or an unknown ticket.
    int (*handle_free)(void* handle);
};

typedef const StandinEntry* (*StandinRegisterFn)(const StandinServices* services, size_t* count);

}  // extern "C"

constexpr const char kStandinRegisterSymbol[] = "velmor_standin_register_assembly";
