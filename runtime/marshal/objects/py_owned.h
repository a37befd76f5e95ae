// A strong reference owned for the span of one function body, and the release every cleanup of
// a Python reference makes.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>  // not among Python.h's own includes before 3.7

#include "module_internal.h"

VELMOR_INTERNAL_BEGIN
// Whether this thread holds the interpreter lock. A thread the interpreter ends at exit (see
// thread_exit.h) does not: the cleanups its unwind passes touch no Python object, and what they
// would release is left to the process's end.
inline bool PyShHoldsLock()
{
#if PY_VERSION_HEX >= 0x030D0000
    return PyThreadState_GetUnchecked() != nullptr;
#elif PY_VERSION_HEX >= 0x030C0000
    return _PyThreadState_UncheckedGet() != nullptr;  // this thread's own, null once it let go
#else
    // The lock holder's thread state, whichever thread holds it.
    PyThreadState* holder = _PyThreadState_UncheckedGet();
    return holder != nullptr && holder->thread_id == PyThread_get_thread_ident();
#endif
}

// The release a cleanup makes: it may run Python code (a finalizer), which may end the thread,
// so a destructor that calls it is noexcept(false).
inline void PyShCleanupRelease(PyObject* ref)
{
    if (ref != nullptr && PyShHoldsLock())
        Py_DECREF(ref);
}

class PyOwned {
public:
    PyOwned() = default;
    explicit PyOwned(PyObject* ref) : ref_(ref) { }
    PyOwned(const PyOwned&) = delete;
    PyOwned& operator=(const PyOwned&) = delete;
    ~PyOwned() noexcept(false) { PyShCleanupRelease(ref_); }

    PyObject* get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // Hands the reference to the caller.
    PyObject* release()
    {
        PyObject* ref = ref_;
        ref_ = nullptr;
        return ref;
    }
    void reset(PyObject* ref = nullptr)
    {
        PyObject* old = ref_;
        ref_ = ref;
        Py_XDECREF(old);
    }

private:
    PyObject* ref_ = nullptr;
};
VELMOR_INTERNAL_END
