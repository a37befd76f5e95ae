// The handle ledger: a handle is a ticket for a shared object. Tickets are never reused, so
// a freed ticket stays recognisable and a double free or a use after free is counted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "standin_ledger.h"

namespace standin {

class HandleLedger {
public:
    static HandleLedger& instance();

    void* issue(void* object, void (*release)(void*));
    void* share(void* handle);
    void* target(void* handle);
    int free(void* handle);
    StandinLedgerCounts counts() const;

private:
    void* issue_locked(std::shared_ptr<void> object);

    mutable std::mutex mutex_;
    std::map<uintptr_t, std::shared_ptr<void>> live_;
    uintptr_t next_ticket_ = 1;
    StandinLedgerCounts counts_{};  // the double frees and stale uses; the rest is derived
};

}  // namespace standin
