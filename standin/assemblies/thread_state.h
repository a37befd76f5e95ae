// The state a thread needs to throw and report a managed exception, made before anything can
// fail for want of memory: the C library makes a loaded image's per-thread block on the thread's
// first touch of it, and ends the process ("cannot allocate memory for thread-local data") when
// there is no memory for it. Throwing touches the C++ runtime's block, a managed call this
// image's own; so the first managed call of each thread (at import for the importing thread)
// makes both, once memory for them is there, and a thread where they cannot be made fails its
// call with OutOfMemoryException, thrown by no one.
//
// The image's per-thread state is no thread-local: it is a block this image allocates and checks
// itself, reached through a thread key (a key's first values need no memory to be set), so that
// no allocation the image cannot check comes after the check. What is left to the C library is
// the C++ runtime's own block, touched after a check of room for it. None is in static TLS (the
// modules load where none is left).
#pragma once

#include <pthread.h>

#include <cstddef>

namespace standin {

typedef struct PyObjectOpaque PyObjectOpaque;

// A thread's state: plain values, zero when made.
struct ThreadState {
    // The references dropped during a call, released when the outermost call ends
    // (boxed_values.cpp).
    struct Dropped {
        PyObjectOpaque** items;
        size_t size, capacity;
    } dropped;
    int call_depth;
    bool thread_ending;  // this thread releases nothing more
    int codec_depth;  // the texture codecs' registry operations started again inside a call
};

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

// The state of a process that had no key left: a thread-local, as the C library makes it.
ThreadState& keyless_thread_state() noexcept;

// This thread's state, once thread_ready() said it is made.
inline ThreadState& own_thread_state() noexcept
{
    if (g_thread_key.made)
        return *static_cast<ThreadState*>(pthread_getspecific(g_thread_key.key));
    return keyless_thread_state();
}

}  // namespace standin
