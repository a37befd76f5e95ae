#include "thread_state.h"

#include <cstdlib>
#include <cxxabi.h>

namespace standin {

namespace {

ThreadKey make_key()
{
    ThreadKey made {};
    made.made = pthread_key_create(&made.key, nullptr) == 0;
    return made;
}

// A thread-local of this image: touching it makes the image's whole block on the thread.
thread_local char t_touched;

// More than the C library takes to make an image's block on a thread and to grow the thread's
// table of blocks: a request of this size met and given back leaves that much at hand.
constexpr size_t kThreadStateRoom = 16 * 1024;

}  // namespace

const ThreadKey g_thread_key = make_key();

bool prepare_thread() noexcept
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
    // A key past the first few may need memory to be set: unset, the next call prepares again.
    if (g_thread_key.made)
        pthread_setspecific(g_thread_key.key, &t_touched);
    return true;
}

}  // namespace standin
