#include "thread_ready.h"

#include <cstdlib>
#include <cxxabi.h>

namespace {

PyShThreadKey make_key()
{
    PyShThreadKey made {};
    made.made = pthread_key_create(&made.key, nullptr) == 0;
    return made;
}

// A thread-local of this module: touching it makes the module's whole block on the thread.
thread_local char t_touched;

// More than the C library takes to make a module's block on a thread and to grow the thread's
// table of blocks: a request of this size met and given back leaves that much at hand.
constexpr size_t kThreadStateRoom = 16 * 1024;

}  // namespace

const PyShThreadKey PyShThread_Key = make_key();

bool PyShThread_Prepare() noexcept
{
    void* room = std::malloc(kThreadStateRoom);
    if (room == nullptr)
        return false;
    std::free(room);
    // Each touch is kept, so that the compiler makes it.
    char* volatile own = &t_touched;
    abi::__cxa_eh_globals* volatile exceptions = abi::__cxa_get_globals();
    (void)own;
    (void)exceptions;
    // A key past the first few may need memory to be set: unset, the next look prepares again.
    if (PyShThread_Key.made)
        pthread_setspecific(PyShThread_Key.key, &t_touched);
    return true;
}
