// A lock for the stand-in's short critical sections (a ledger step, a free-list pop): a few
// instructions when nobody holds it, where a mutex costs a call into the thread library both ways.
// A waiter spins briefly, then yields, so a holder that was preempted gets the processor back.
#pragma once

#include <atomic>
#include <thread>

namespace standin {

class SpinLock {
public:
    void lock() noexcept
    {
        for (unsigned spins = 0; busy_.exchange(true, std::memory_order_acquire); ++spins)
            while (busy_.load(std::memory_order_relaxed))
                if (++spins >= 64)
                    std::this_thread::yield();
    }
    void unlock() noexcept { busy_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy_ {false};
};

}  // namespace standin
