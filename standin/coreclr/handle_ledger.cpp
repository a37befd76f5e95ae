/*
 * Issues, shares, checks and frees tickets that stand for objects, and releases an object when its
 * last ticket goes. A ticket leads to a slot, whose state word holds the index of the record with
 * the object, its release function and its ticket count. Freed slots and records form two free
 * lists threaded through the entries themselves, and new entries are taken from the chunks when a
 * list is empty. Changes to these happen under lock_, while target and live read just the slot's
 * atomics. Release functions run after the lock is dropped.
 */
#include "handle_ledger.h"

#include <new>

#include "test_controls.h"

namespace standin {

namespace {

// A ticket is tag | generation | slot, with the low four bits clear. The tag makes it a
// non-canonical address, so neither a small integer nor a stray pointer is ever a valid ticket.
constexpr uint64_t kTag = uint64_t(0x5a) << 56;
constexpr uint64_t kTagMask = uint64_t(0xff) << 56;
// The slot index fills bits 4 to 27 and the generation bits 32 to 55, below the tag. Slot 3 in
// generation 2 gives the ticket 0x5a00000200000030.
constexpr int kSlotShift = 4;
constexpr uint64_t kIndexMask = (uint64_t(1) << HandleLedger::kIndexBits) - 1;
constexpr int kGenerationShift = 32;
constexpr uint32_t kGenerationLimit = uint32_t(1) << 24;  // a slot is retired when it runs out
// Flags of a slot's state word, above the generation in bits 32 to 55. The low 32 bits hold an
// index, wide enough for kNone as well.
constexpr uint64_t kLive = uint64_t(1) << 63;
constexpr uint64_t kKept = uint64_t(1) << 62;  // a live ticket a stand-in object keeps
// Below the slot and between the slot and the generation.
constexpr uint64_t kClearBits
    = ((uint64_t(1) << kSlotShift) - 1) | (((uint64_t(1) << kGenerationShift) - 1) & ~(kIndexMask << kSlotShift));

// For a live slot `index` is its record; for a freed one it is the next slot of the free list.
uint64_t slot_state(bool live, uint32_t generation, uint32_t index)
{
    return (live ? kLive : 0) | (uint64_t(generation) << kGenerationShift) | index;
}

uint32_t generation_of(uint64_t state)
{
    return static_cast<uint32_t>((state >> kGenerationShift) & (kGenerationLimit - 1));
}

uint32_t index_of(uint64_t state)
{
    return static_cast<uint32_t>(state);
}

}  // namespace

// Must be called under the ledger's lock. `used` advances only once the chunk exists, so a failed
// allocation changes nothing and the call can be repeated. Index 4096 is entry 0 of chunk 1.
template <typename T>
uint32_t HandleLedger::Chunks<T>::grow()
{
    if (used >= (uint32_t(1) << kIndexBits))
        return kNone;
    const uint32_t index = used;
    std::atomic<T*>& c = chunk[index >> kChunkBits];
    if (!c.load(std::memory_order_relaxed)) {
        T* fresh = new (std::nothrow) T[kChunkSize];
        if (!fresh)
            return kNone;
        // Pairs with the acquire load in at(): a reader without the lock that sees the chunk also
        // sees its entries initialised.
        c.store(fresh, std::memory_order_release);
    }
    used++;
    return index;
}

HandleLedger& HandleLedger::instance()
{
    // Never destroyed: objects may still be released by static destructors of the host.
    static HandleLedger* ledger = new HandleLedger(controls().ticket_limit);
    return *ledger;
}

// Works with or without the lock. The bit pattern is checked first, so an arbitrary pointer is
// turned away before it is used as an index. A slot not issued yet has state 0 and counts as not
// live.
inline __attribute__((always_inline)) HandleLedger::Slot* HandleLedger::live_slot(void* handle, uint64_t& state) const
{
    const uint64_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & kTagMask) != kTag || (value & kClearBits) != 0)
        return nullptr;
    Slot* slot = slots_.at(static_cast<uint32_t>((value >> kSlotShift) & kIndexMask));
    if (!slot)
        return nullptr;
    state = slot->state.load(std::memory_order_acquire);
    const uint32_t generation = static_cast<uint32_t>((value >> kGenerationShift) & (kGenerationLimit - 1));
    // The generation is what tells an old ticket from a new one in the same slot: after a free and
    // reuse, the slot is live again but one generation further on.
    return (state & kLive) && generation_of(state) == generation ? slot : nullptr;
}

// The caller holds lock_. Everything that can fail comes before the record's ticket count and the
// totals change, so a null result leaves them as they were.
void* HandleLedger::issue_locked(uint32_t record, bool kept)
{
    if (limit_ > 0 && live_ + kept_ >= limit_)
        return nullptr;
    uint32_t index = free_slot_;
    uint32_t generation = 0;
    if (index != kNone) {
        // A free slot's state already carries the generation for its next ticket, advanced when it
        // was freed, and the rest of the free list.
        const uint64_t state = slots_.at(index)->state.load(std::memory_order_relaxed);
        free_slot_ = index_of(state);
        generation = generation_of(state);
    } else {
        index = slots_.grow();
        if (index == kNone)
            return nullptr;
    }
    Record& r = *records_.at(record);
    r.tickets++;
    Slot& s = *slots_.at(index);
    s.object.store(r.object, std::memory_order_relaxed);
    // Published last: a reader that sees the live state also sees the object stored above.
    s.state.store(slot_state(true, generation, record) | (kept ? kKept : 0), std::memory_order_release);
    issued_++;
    if (kept)
        kept_++;
    else
        live_++;
    return reinterpret_cast<void*>(kTag | (uint64_t(generation) << kGenerationShift) | (uint64_t(index) << kSlotShift));
}

// When this returns null, `release` has not been called and the object remains the caller's to
// deal with.
void* HandleLedger::issue(void* object, void (*release)(void*), bool kept)
{
    std::lock_guard<SpinLock> lock(lock_);
    uint32_t record = free_record_;
    if (record != kNone) {
        free_record_ = records_.at(record)->next_free;
    } else {
        record = records_.grow();
        if (record == kNone)
            return nullptr;
    }
    Record& r = *records_.at(record);
    r.object = object;
    r.release = release;
    r.tickets = 0;
    void* ticket = issue_locked(record, kept);
    if (!ticket) {  // no slot: the record goes back
        r.object = nullptr;
        r.next_free = free_record_;
        free_record_ = record;
    }
    return ticket;
}

void* HandleLedger::share(void* handle)
{
    std::lock_guard<SpinLock> lock(lock_);
    uint64_t state = 0;
    if (!live_slot(handle, state)) {
        stale_uses_.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // The new ticket names the same record, so the object lives until both are freed. It counts as
    // live even when the ticket it was made from is kept.
    return issue_locked(index_of(state));
}

bool HandleLedger::live(void* handle) const
{
    uint64_t state = 0;
    return live_slot(handle, state) != nullptr;
}

void* HandleLedger::target(void* handle)
{
    // No lock: the slot's state word says whether the ticket is live, and its object stays put
    // while it is.
    uint64_t state = 0;
    Slot* slot = live_slot(handle, state);
    if (!slot) {
        stale_uses_.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    // Relaxed is enough, since the acquire load of the state in live_slot orders this read.
    return slot->object.load(std::memory_order_relaxed);
}

// The caller holds lock_. `object` and `release` are written only when the last ticket of the
// record goes, so the caller must set them to null beforehand.
int HandleLedger::free_locked(void* handle, void*& object, void (*&release)(void*))
{
    uint64_t state = 0;
    Slot* slot = live_slot(handle, state);
    if (!slot) {
        double_frees_++;
        return -1;
    }
    const uint32_t index = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(handle) >> kSlotShift) & kIndexMask);
    if (state & kKept)
        kept_--;
    else
        live_--;
    const uint32_t record = index_of(state);
    Record& r = *records_.at(record);
    if (--r.tickets == 0) {
        object = r.object;
        release = r.release;
        r.object = nullptr;
        r.release = nullptr;
        r.next_free = free_record_;
        free_record_ = record;
    }
    slot->object.store(nullptr, std::memory_order_relaxed);
    // Advancing the generation makes every copy of the freed ticket stale at once. At the limit
    // the slot stays off the free list: starting again from generation 0 would bring its oldest
    // tickets back to life.
    const uint32_t generation = generation_of(state) + 1;
    if (generation < kGenerationLimit) {
        slot->state.store(slot_state(false, generation, free_slot_), std::memory_order_release);
        free_slot_ = index;
    } else {
        slot->state.store(slot_state(false, 0, kNone), std::memory_order_release);  // retired
    }
    return 0;
}

// A null handle fails the tag check and is counted as a double free here, whereas free_many skips
// it.
int HandleLedger::free(void* handle)
{
    void* object = nullptr;
    void (*release)(void*) = nullptr;
    int result;
    {
        std::lock_guard<SpinLock> lock(lock_);
        result = free_locked(handle, object, release);
    }
    // Outside the lock: a release may free other tickets.
    if (release)
        release(object);
    return result;
}

void HandleLedger::free_many(void* const* handles, size_t count)
{
    // The objects whose last ticket went are released after each chunk, outside the lock: a
    // release may free other tickets.
    constexpr size_t kChunk = 256;
    void* objects[kChunk];
    void (*releases[kChunk])(void*);
    for (size_t done = 0; done < count;) {
        // For 600 handles the chunks end at 256, 512 and 600. Comparing the remainder keeps done +
        // kChunk from running past count.
        const size_t end = count - done < kChunk ? count : done + kChunk;
        size_t released = 0;
        {
            std::lock_guard<SpinLock> lock(lock_);
            for (; done < end; ++done) {
                void* object = nullptr;
                void (*release)(void*) = nullptr;
                if (handles[done] != nullptr && free_locked(handles[done], object, release) == 0 && release) {
                    objects[released] = object;
                    releases[released++] = release;
                }
            }
        }
        for (size_t i = 0; i < released; ++i)
            releases[i](objects[i]);
    }
}

int HandleLedger::keep(void* handle)
{
    std::lock_guard<SpinLock> lock(lock_);
    uint64_t state = 0;
    Slot* slot = live_slot(handle, state);
    if (!slot) {
        stale_uses_.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    // Keeping a ticket twice succeeds but moves it between the totals once. Their sum, which the
    // limit is checked against, does not change.
    if (!(state & kKept)) {
        slot->state.store(state | kKept, std::memory_order_release);
        live_--;
        kept_++;
    }
    return 0;
}

StandinLedgerCounts HandleLedger::counts() const
{
    std::lock_guard<SpinLock> lock(lock_);
    StandinLedgerCounts counts {};
    counts.live = live_;
    counts.kept = kept_;
    counts.issued = issued_;
    // Derived rather than counted: 10 issued with 3 live and 2 kept means 5 freed.
    counts.freed = issued_ - live_ - kept_;
    counts.double_frees = double_frees_;
    // Atomic because target counts stale uses without the lock.
    counts.stale_uses = stale_uses_.load(std::memory_order_relaxed);
    return counts;
}

}  // namespace standin
