// The unwind that ends a thread from inside: pthread_exit, which the interpreter calls on a
// daemon thread that wakes while it finalizes (in a callback the managed side made, say). It
// passes through our frames as an exception, and it must pass: a handler that swallows it
// aborts the process. Every handler that catches everything lets it through first:
//     } catch (const PyShThreadExit&) {
//         throw;
//     } catch (...) {
// The thread no longer holds the interpreter lock, so such a handler touches no Python object.
#pragma once

#if defined(__GLIBCXX__)
#include <cxxabi.h>
typedef abi::__forced_unwind PyShThreadExit;
#else
// No unwind ends a thread here: a type nothing throws.
struct PyShThreadExit {};
#endif
