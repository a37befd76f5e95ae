// The handle ledger: a handle is a ticket for a shared object. A ticket names a slot and the
// slot's generation; a freed slot is reused only under a new generation, so a freed ticket stays
// recognisable and a double free or a use after free is counted. Every operation is O(1): slots
// and object records live in fixed chunks (memory is taken once per 4096 new slots, never per
// call), and reading a ticket's object takes no lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "spin_lock.h"
#include "standin_ledger.h"

namespace standin {

class HandleLedger {
public:
    // The runtime's ledger, with the ticket limit of the test controls (VELMOR_STANDIN_TICKET_LIMIT).
    static HandleLedger& instance();
    // A ledger of its own: at most `limit` tickets live at once (kept ones too; 0 for no limit
    // below the index space).
    explicit HandleLedger(int64_t limit = 0) : limit_(limit) { }

    // Null when no slot is left (more than 2^24 tickets or objects live at once, or the limit is
    // reached). A `kept` ticket is counted as kept from the start, as if keep() followed, under
    // one lock.
    void* issue(void* object, void (*release)(void*), bool kept = false);
    // Null when `handle` is not live (a stale use) or, for a live one, when no slot is left.
    void* share(void* handle);
    void* target(void* handle);
    // Whether the ticket is live; neither a use nor a stale use.
    bool live(void* handle) const;
    int free(void* handle);
    // free() of each non-null handle, a chunk of them under one lock; it takes no memory, so that
    // freeing works when none is left.
    void free_many(void* const* handles, size_t count);
    // The ticket is kept by a stand-in object from now on: counted as kept, not live.
    int keep(void* handle);
    StandinLedgerCounts counts() const;

    static constexpr int kIndexBits = 24;

private:
    static constexpr int kChunkBits = 12;
    static constexpr uint32_t kChunkSize = uint32_t(1) << kChunkBits;
    static constexpr uint32_t kChunkCount = uint32_t(1) << (kIndexBits - kChunkBits);
    static constexpr uint32_t kNone = UINT32_MAX;

    // A slot's state: live bit, generation and record index (the next free slot when not live),
    // in one word so that a reader without the lock sees a consistent pair; beside it the
    // record's object, so that reading a ticket touches one cache line.
    struct Slot {
        std::atomic<uint64_t> state {0};
        std::atomic<void*> object {nullptr};
    };
    // One shared object: what releases it, and how many live tickets name it.
    struct Record {
        void* object = nullptr;
        void (*release)(void*) = nullptr;
        uint32_t tickets = 0;
        uint32_t next_free = kNone;
    };

    template <typename T>
    struct Chunks {
        std::atomic<T*> chunk[kChunkCount] = {};
        uint32_t used = 0;  // entries handed out so far, all of them in allocated chunks
        Chunks() = default;
        Chunks(const Chunks&) = delete;
        Chunks& operator=(const Chunks&) = delete;
        ~Chunks()
        {
            for (std::atomic<T*>& c : chunk)
                delete[] c.load(std::memory_order_relaxed);
        }
        T* at(uint32_t index) const
        {
            T* c = chunk[index >> kChunkBits].load(std::memory_order_acquire);
            return c ? &c[index & (kChunkSize - 1)] : nullptr;
        }
        // A fresh entry at the end; kNone when the index space is used up.
        uint32_t grow();
    };

    // The slot of a live ticket, and its state word; null otherwise.
    Slot* live_slot(void* handle, uint64_t& state) const;
    void* issue_locked(uint32_t record, bool kept = false);
    // Frees a ticket under the lock; the object to release (when its last ticket went) in `object`
    // and `release`.
    int free_locked(void* handle, void*& object, void (*&release)(void*));

    const int64_t limit_;
    mutable SpinLock lock_;  // for every change; target() does without it
    Chunks<Slot> slots_;
    Chunks<Record> records_;
    uint32_t free_slot_ = kNone;
    uint32_t free_record_ = kNone;
    int64_t issued_ = 0;
    int64_t live_ = 0;
    int64_t kept_ = 0;
    int64_t double_frees_ = 0;
    std::atomic<int64_t> stale_uses_ {0};
};

}  // namespace standin
