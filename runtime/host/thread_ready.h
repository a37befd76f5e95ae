// What a thread needs before an error of the runtime can be thrown and raised on it, made before
// anything can fail for want of memory: the C library makes a loaded module's per-thread block
// on the thread's first touch of it, and ends the process ("cannot allocate memory for
// thread-local data") when there is no memory for it. A throw touches the C++ runtime's block;
// raising the managed side's error touches the module's own (the error waiting to end a call).
// Both are made at import for the importing thread, and on any other thread by its first call
// that may need them (PyShThread_Ready before the `try`, or before the touch); where they cannot
// be made, that call raises MemoryError.
//
// The module's per-thread state is no thread-local: it is a block this module allocates and
// checks itself, reached through a thread key (a key's first values need no memory to be set),
// so that no allocation the module cannot check comes after the check. What is left to the C
// library is the C++ runtime's own block, touched after a check of room for it. None is in static
// TLS (the modules load where none is left).
#pragma once

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "module_internal.h"

struct _object;

VELMOR_INTERNAL_BEGIN
// The owners a thread's handle keeps hold, oldest first (handle_readers.cpp).
struct PyShKeptOwner {
    _object* owner;
    uint64_t number;
};
struct PyShKeptOwners {
    PyShKeptOwner* items;
    size_t size, capacity;
};

class PyShFillRun;

// A thread's state: plain values, zero when made.
struct PyShThreadState {
    PyShKeptOwners kept;
    _object* deferred;  // the error waiting to end this thread's call (error_raisers.cpp)
    PyShFillRun* fills;  // the thread's open fills of lists, innermost first (fill_runs.cpp)
};

// Makes this thread's state; false, with nothing made and no error set, when there is no memory
// for it.
bool PyShThread_Prepare() noexcept;

struct PyShThreadKey {
    pthread_key_t key;
    bool made;  // false when the process had no key left: every look prepares then
};
extern const PyShThreadKey PyShThread_Key;

// Whether this thread's state is made: a look at a thread-specific value, which takes no memory.
inline bool PyShThread_Made() noexcept
{
    return PyShThread_Key.made && pthread_getspecific(PyShThread_Key.key) != nullptr;
}

// Whether this thread may throw and raise: made, or made now.
inline bool PyShThread_Ready() noexcept
{
    return PyShThread_Made() || PyShThread_Prepare();
}

// The state of a process that had no key left: a thread-local, as the C library makes it.
PyShThreadState& PyShThread_KeylessState() noexcept;

// This thread's state, once PyShThread_Ready() said it is made.
inline PyShThreadState& PyShThread_Own() noexcept
{
    if (PyShThread_Key.made)
        return *static_cast<PyShThreadState*>(pthread_getspecific(PyShThread_Key.key));
    return PyShThread_KeylessState();
}
VELMOR_INTERNAL_END
