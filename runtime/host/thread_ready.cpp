#include "thread_ready.h"

#include <cstdlib>
#include <cxxabi.h>

namespace {

// A thread's state goes with it (what it holds was given back before: see handle_readers.cpp).
void end_thread_state(void* state)
{
    std::free(state);
}

PyShThreadKey make_key()
{
    PyShThreadKey made {};
    made.made = pthread_key_create(&made.key, &end_thread_state) == 0;
    return made;
}

// Only in a process that had no key left.
thread_local PyShThreadState t_keyless;

// More than the C library takes to make the C++ runtime's block on a thread and to grow the
// thread's table of blocks: a request of this size met and given back leaves that much at hand.
constexpr size_t kThreadStateRoom = 16 * 1024;

}  // namespace

const PyShThreadKey PyShThread_Key = make_key();

PyShThreadState& PyShThread_KeylessState() noexcept
{
    return t_keyless;
}

bool PyShThread_Prepare() noexcept
{
    if (PyShThread_Key.made && pthread_getspecific(PyShThread_Key.key) != nullptr)
        return true;
    // This module's own state first, checked; then room for what the C++ runtime makes on the
    // first touch of its block, which only the C library can make (and it ends the process when
    // it cannot).
    void* own = PyShThread_Key.made ? std::calloc(1, sizeof(PyShThreadState)) : &t_keyless;
    if (own == nullptr)
        return false;
    void* room = std::malloc(kThreadStateRoom);
    if (room == nullptr) {
        if (PyShThread_Key.made)
            std::free(own);
        return false;
    }
    std::free(room);
    // Kept, so that the compiler makes the touch.
    abi::__cxa_eh_globals* volatile exceptions = abi::__cxa_get_globals();
    (void)exceptions;
    if (!PyShThread_Key.made)
        return true;
    // A key past the first few may need memory to be set: unset, nothing is made.
    if (pthread_setspecific(PyShThread_Key.key, own) != 0) {
        std::free(own);
        return false;
    }
    return true;
}
