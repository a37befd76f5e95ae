// The unwind that ends a thread from inside (pthread_exit, which the interpreter calls on a
// daemon thread that wakes while it finalizes, in a reverse call say) passes through the
// stand-in's frames as an exception. It must pass: a handler that swallows it aborts the
// process. A handler that catches everything lets it through first:
//     } catch (...) {
//         if (thread_exit_caught())
//             throw;
// It is told apart by what it is not, a C++ exception: it has no exception object (a handler of
// its own type, abi::__forced_unwind, would bind a reference to none). The thread no longer
// holds the interpreter lock: nothing on the way releases a Python object (see
// abandon_managed_call).
#pragma once

#include <exception>

namespace standin {

// True in a handler of everything when what it caught is no C++ exception.
inline bool thread_exit_caught()
{
    return !std::current_exception();
}

}  // namespace standin
