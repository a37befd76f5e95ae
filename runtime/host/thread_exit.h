// The unwind that ends a thread from inside: pthread_exit, which the interpreter calls on a
// daemon thread that wakes while it finalizes (in a callback the managed side made, say). It
// passes through our frames as an exception, and it must pass: a handler that swallows it
// aborts the process. Every handler that catches everything lets it through first:
//     } catch (...) {
//         if (PyShThreadExit_Caught())
//             throw;
// It is told apart by what it is not, a C++ exception: it has no exception object (a handler of
// its own type, abi::__forced_unwind, would bind a reference to none). The thread no longer holds
// the interpreter lock, so such a handler touches no Python object.
#pragma once

#include <exception>

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
// True in a handler of everything when what it caught is no C++ exception.
inline bool PyShThreadExit_Caught()
{
    return !std::current_exception();
}
VELMOR_INTERNAL_END
