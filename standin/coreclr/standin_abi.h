// The contract between the stand-in runtime and the assemblies it loads.
// An assembly is a shared object "<AssemblyName>.so" on APP_PATHS that exports
// kStandinRegisterSymbol; the runtime calls it once, handing over its services,
// and receives the assembly's table of static entry points.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct StandinEntry {
    const char* type_name;  // full managed type name, e.g. "Velmor.Loomix.Interop.ExchangeHost"
    const char* member_name;  // managed static method
    void* function;  // native-callable entry with the member's signature
};

// Bits of the entry controls word.
constexpr uint32_t kStandinEntryLog = 1;  // every call goes to the call log
constexpr uint32_t kStandinEntryThrow = 2;  // some entries are made to throw (or fail late)
constexpr uint32_t kStandinEntryFloor = 4;  // the benchmarked entries return at once

// What should_throw answers.
constexpr int kStandinThrowNow = 1;
constexpr int kStandinThrowLate = 2;

// What the runtime offers its assemblies. Handles are tickets: every hand-out is a new
// ticket for a shared object, freed exactly once; the ledger counts and checks them.
struct StandinServices {
    // The controls that concern entry calls, read with an atomic load on every entry; while it
    // is 0 (no test control set) an entry pays nothing else.
    const uint32_t* entry_controls;
    // Writes the call line of an entry to the call log.
    void (*log_call)(const char* assembly, const char* type_name, const char* member_name, const char* summary);
    // Non-zero when the test controls want this entry to throw: kStandinThrowNow before it runs,
    // kStandinThrowLate once it made its result.
    int (*should_throw)(const char* type_name, const char* member_name);
    // Writes a free-form line to the call log (diagnostics of the assembly itself).
    void (*note)(const char* assembly, const char* text);
    // A first ticket for a new object; `release` runs when its last ticket is freed. Null when
    // the ledger has no ticket left (the object is not taken).
    void* (*handle_new)(void* object, void (*release)(void* object));
    // A further ticket for the object of `handle`; null when `handle` is not live, or when the
    // ledger has no ticket left (handle_live tells the two apart).
    void* (*handle_share)(void* handle);
    // The object of a live ticket; null (and counted as a stale use) otherwise.
    void* (*handle_target)(void* handle);
    // 0 when the ticket was live and is now freed; -1 for a double free or an unknown ticket.
    int (*handle_free)(void* handle);
    // The runtime's own object of this name, shared by every assembly (the System.Type objects
    // are the runtime's, not an assembly's): made by `make` on the first request, the same
    // object on every later one, kept until the process ends.
    void* (*runtime_object)(const char* name, void* (*make)());
    // The live ticket is kept by an object of the assembly from now on (the ledger counts it
    // apart from the tickets handed out); 0, or -1 when it is not live.
    int (*handle_keep)(void* handle);
    // handle_new and handle_keep in one step: the first ticket of a new object that an object of
    // the assembly keeps from the start.
    void* (*handle_new_kept)(void* object, void (*release)(void* object));
    // handle_free of each non-null ticket, in order, a chunk under one lock of the ledger (the
    // objects whose last ticket went are released after each chunk); it takes no memory.
    void (*handle_free_many)(void* const* handles, size_t count);
    // 1 when the ticket is live, 0 otherwise; counted neither as a use nor as a stale use.
    int (*handle_live)(void* handle);
};

typedef const StandinEntry* (*StandinRegisterFn)(const StandinServices* services, size_t* count);

}  // extern "C"

constexpr const char kStandinRegisterSymbol[] = "velmor_standin_register_assembly";
