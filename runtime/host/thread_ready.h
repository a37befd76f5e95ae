// What a thread needs before an error of the runtime can be thrown and raised on it, made before
// anything can fail for want of memory: the C library makes a loaded module's per-thread block
// on the thread's first touch of it, and ends the process ("cannot allocate memory for
// thread-local data") when there is no memory for it. A throw touches the C++ runtime's block;
// raising the managed side's error touches the module's own (the error waiting to end a call).
// Both are made at import for the importing thread, and on any other thread by its first call
// that may need them (PyShThread_Ready before the `try`, or before the touch); where they cannot
// be made, that call raises MemoryError.
//
// The module's thread-locals are plain values that need no destructor: registering one at the
// first touch takes memory too. None is in static TLS (the modules load where none is left).
#pragma once

#include <pthread.h>

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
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
VELMOR_INTERNAL_END
