// The unwind that ends a thread from inside (pthread_exit, which the interpreter calls on a
// daemon thread that wakes while it finalizes, in a reverse call say) passes through the
// stand-in's frames as an exception. It must pass: a handler that swallows it aborts the
// process. A handler that catches everything lets it through first:
//     } catch (const standin::ThreadExit&) {
//         throw;
//     } catch (...) {
// The thread no longer holds the interpreter lock: nothing on the way releases a Python object
// (see abandon_managed_call).
#pragma once

#if defined(__GLIBCXX__)
#include <cxxabi.h>
#endif

namespace standin {

#if defined(__GLIBCXX__)
typedef abi::__forced_unwind ThreadExit;
#else
struct ThreadExit {};  // no unwind ends a thread here: a type nothing throws
#endif

}  // namespace standin
