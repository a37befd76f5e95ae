#include "thread_state.h"

#include <cstdlib>
#include <cxxabi.h>

namespace standin {

namespace {

// A thread's state goes with it (what it holds was given back before: see boxed_values.cpp).
void end_thread_state(void* state)
{
    std::free(state);
}

ThreadKey make_key()
{
    ThreadKey made {};
    made.made = pthread_key_create(&made.key, &end_thread_state) == 0;
    return made;
}

// Only in a process that had no key left.
thread_local ThreadState t_keyless;

// More than the C library takes to make the C++ runtime's block on a thread and to grow the
// thread's table of blocks: a request of this size met and given back leaves that much at hand.
constexpr size_t kThreadStateRoom = 16 * 1024;

}  // namespace

const ThreadKey g_thread_key = make_key();

ThreadState& keyless_thread_state() noexcept
{
    return t_keyless;
}

bool prepare_thread() noexcept
{
    if (g_thread_key.made && pthread_getspecific(g_thread_key.key) != nullptr)
        return true;
    // This image's own state first, checked; then room for what the C++ runtime makes on the
    // first touch of its block, which only the C library can make (and it ends the process when
    // it cannot).
    void* own = g_thread_key.made ? std::calloc(1, sizeof(ThreadState)) : &t_keyless;
    if (own == nullptr)
        return false;
    void* room = std::malloc(kThreadStateRoom);
    if (room == nullptr) {
        if (g_thread_key.made)
            std::free(own);
        return false;
    }
    std::free(room);
    // Kept, so that the compiler makes the touch.
    abi::__cxa_eh_globals* volatile exceptions = abi::__cxa_get_globals();
    (void)exceptions;
    if (!g_thread_key.made)
        return true;
    // A key past the first few may need memory to be set: unset, nothing is made.
    if (pthread_setspecific(g_thread_key.key, own) != 0) {
        std::free(own);
        return false;
    }
    return true;
}

}  // namespace standin
