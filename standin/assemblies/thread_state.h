// The state a thread needs to throw and report a managed exception, made before anything can
// fail for want of memory: the C library makes a loaded image's per-thread block on the thread's
// first touch of it, and ends the process ("cannot allocate memory for thread-local data") when
// there is no memory for it. Throwing touches the C++ runtime's block, a managed call this
// image's own; so the first managed call of each thread (at import for the importing thread)
// makes both, once memory for them is there, and a thread where they cannot be made fails its
// call with OutOfMemoryException, thrown by no one.
//
// The image's thread-locals are plain values that need no destructor: registering one at the
// first touch takes memory too. None is in static TLS (the modules load where none is left).
#pragma once

#include <pthread.h>

namespace standin {

struct ThreadKey {
    pthread_key_t key;
    bool made;  // false when the process had no key left: every call prepares then
};
extern const ThreadKey g_thread_key;

// Whether this thread's state is made: a look at a thread-specific value, which takes no memory.
inline bool thread_made() noexcept
{
    return g_thread_key.made && pthread_getspecific(g_thread_key.key) != nullptr;
}

// Makes this thread's state; false, with nothing made, when there is no memory for it.
bool prepare_thread() noexcept;

// Whether this thread may throw and report: made, or made now.
inline bool thread_ready() noexcept
{
    return thread_made() || prepare_thread();
}

}  // namespace standin
