#include "handle_ledger.h"

namespace standin {

namespace {

// Tickets are spaced out so that a small integer or a stray pointer is never a valid ticket.
constexpr uintptr_t kTicketBase = 0x5a000000u;
constexpr uintptr_t kTicketStep = 16;

uintptr_t ticket_of(void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace

HandleLedger& HandleLedger::instance()
{
    // Never destroyed: objects may still be released by static destructors of the host.
    static HandleLedger* ledger = new HandleLedger();
    return *ledger;
}

void* HandleLedger::issue_locked(std::shared_ptr<void> object)
{
    uintptr_t ticket = kTicketBase + kTicketStep * next_ticket_++;
    live_.emplace(ticket, std::move(object));
    return reinterpret_cast<void*>(ticket);
}

void* HandleLedger::issue(void* object, void (*release)(void*))
{
    std::shared_ptr<void> shared(object, [release](void* p) {
        if (release)
            release(p);
    });
    std::lock_guard<std::mutex> lock(mutex_);
    return issue_locked(std::move(shared));
}

void* HandleLedger::share(void* handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(ticket_of(handle));
    if (it == live_.end()) {
        counts_.stale_uses++;
        return nullptr;
    }
    return issue_locked(it->second);
}

void* HandleLedger::target(void* handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(ticket_of(handle));
    if (it == live_.end()) {
        counts_.stale_uses++;
        return nullptr;
    }
    return it->second.get();
}

int HandleLedger::free(void* handle)
{
    std::shared_ptr<void> last;  // released outside the lock: a release may free other tickets
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = live_.find(ticket_of(handle));
        if (it == live_.end()) {
            counts_.double_frees++;
            return -1;
        }
        last = std::move(it->second);
        live_.erase(it);
    }
    return 0;
}

StandinLedgerCounts HandleLedger::counts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    StandinLedgerCounts counts = counts_;
    // What the live map and the ticket counter already say.
    counts.live = static_cast<int64_t>(live_.size());
    counts.issued = static_cast<int64_t>(next_ticket_ - 1);
    counts.freed = counts.issued - counts.live;
    return counts;
}

}  // namespace standin
