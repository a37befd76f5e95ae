#include "stream_lock.h"

#include "error_raisers.h"

bool PyShStreamLockHold::acquire(PyObject* self)
{
    // Made under the interpreter lock, which no other thread holds meanwhile.
    if (lock_.lock == nullptr && (lock_.lock = PyThread_allocate_lock()) == nullptr) {
        PyErr_NoMemory();
        return false;
    }
    if (!PyThread_acquire_lock(lock_.lock, NOWAIT_LOCK)) {
        // The owner is cleared before each release, so a thread that does not hold the lock
        // never reads its own identity here.
        if (lock_.owner == static_cast<unsigned long>(PyThread_get_thread_ident())) {
            PyShlErr_FormatText(PyExc_RuntimeError, "reentrant call inside %R", self);
            return false;
        }
        PyThreadState* saved = PyEval_SaveThread();
        PyThread_acquire_lock(lock_.lock, WAIT_LOCK);
        PyEval_RestoreThread(saved);
    }
    lock_.owner = static_cast<unsigned long>(PyThread_get_thread_ident());
    held_ = true;
    return true;
}

PyShStreamLockHold::~PyShStreamLockHold()
{
    if (!held_)
        return;
    lock_.owner = 0;
    PyThread_release_lock(lock_.lock);
}

void fn_stream_lock_free(PyShStreamLock& lock)
{
    if (lock.lock != nullptr)
        PyThread_free_lock(lock.lock);
    lock.lock = nullptr;
    lock.owner = 0;
}
