// Read-only view of the stand-in runtime's handle ledger, for test probes. The probe finds
// the symbol in the already loaded runtime (dlopen of "libcoreclr.so" with RTLD_NOLOAD).
#pragma once

#include <cstdint>

extern "C" {

struct StandinLedgerCounts {
    int64_t live;  // tickets handed out and not yet freed, held outside the stand-in (the modules')
    int64_t issued;  // every ticket ever handed out
    int64_t freed;  // tickets freed exactly once
    int64_t double_frees;  // frees of a ticket that was already freed (or never issued)
    int64_t stale_uses;  // reads of a ticket that was not live
    // Tickets the stand-in's own objects keep (a collection an object holds, an enumerator's
    // container): they live as long as what keeps them, which a cycle of stand-in objects may
    // keep alive for good, and so they are told apart from the modules' tickets.
    int64_t kept;
};

typedef void (*StandinLedgerSnapshotFn)(StandinLedgerCounts* out);

}  // extern "C"

constexpr const char kStandinLedgerSymbol[] = "velmor_standin_ledger_snapshot";
