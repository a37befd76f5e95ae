// The lock of one `_StreamWrapper`. A stream operation makes several managed calls (a line
// read reads ahead and seeks back), and a managed stream over a Python file runs Python code
// in each, where the interpreter may switch threads; without the lock, operations of two
// threads on one stream interleave and lose or repeat data.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>
#include <pythread.h>

struct PyShStreamLock {
    PyThread_type_lock lock;  // made on first use; null before
    unsigned long owner;  // the holding thread, 0 when free
};

// Holds the lock for the span of one operation. A thread waiting for it lets the interpreter
// lock go meanwhile, so the holder can go on. The holding thread asking again (a Python file
// method that calls back into the stream it serves) is refused with RuntimeError rather than
// deadlocking.
class PyShStreamLockHold {
public:
    explicit PyShStreamLockHold(PyShStreamLock& lock) : lock_(lock) { }
    PyShStreamLockHold(const PyShStreamLockHold&) = delete;
    PyShStreamLockHold& operator=(const PyShStreamLockHold&) = delete;
    ~PyShStreamLockHold();

    // True once held; false with RuntimeError (re-entered) or MemoryError set. `self` names the
    // stream in the error.
    bool acquire(PyObject* self);

private:
    PyShStreamLock& lock_;
    bool held_ = false;
};

// Frees the lock of a stream being deallocated (nobody can hold it then).
void fn_stream_lock_free(PyShStreamLock& lock);
