// Reaching the hosts of this module image from Python slots and converters. The module's
// start-up binds them; these guards keep a process in which no start-up got that far (a test
// module, an import that failed half-way) from starting a host or calling through an empty slot.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <exception>

#include "module_internal.h"
#include "thread_exit.h"
#include "thread_ready.h"

class ObjectHost;

// Releases a managed reference-object (or value-type) handle that native code owns.
// Null is ignored; so is any handle while no exchange host is bound, since none can be live.
void fn_release_clr_handle(void* handle);
void fn_release_clr_struct(void* handle);

// True once the start-up bound the exchange host; otherwise false with RuntimeError "the
// managed runtime host is not started".
bool PyShHost_CheckStarted();

VELMOR_INTERNAL_BEGIN
// The host of class `Host` (bound on first use), once the start-up bound the exchange host.
// Never starts the runtime host, and never constructs `Host` before the start-up (its one
// binding would be spent on nothing): then null with RuntimeError. A host whose binding failed
// gives null with TypeError and its message. No C++ exception leaves it.
template <class Host>
const Host* PyShHost_Started()
{
    if (!PyShHost_CheckStarted())
        return nullptr;
    // A valid host past its first use is reached directly, without the thread's state.
    static std::atomic<const Host*> valid {nullptr};
    if (const Host* known = valid.load(std::memory_order_acquire))
        return known;
    const Host* host = nullptr;
    if (!PyShThread_Ready()) {  // nothing could be thrown on this thread
        PyErr_NoMemory();
        return nullptr;
    }
    try {
        host = Host::get_instance();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;
        PyErr_SetString(PyExc_RuntimeError, "the managed runtime host could not be reached");
        return nullptr;
    }
    if (host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, host->error_msg().c_str());
        return nullptr;
    }
    valid.store(host, std::memory_order_release);
    return host;
}
VELMOR_INTERNAL_END

// PyShHost_Started for the object host.
const ObjectHost* fn_object_host_or_raise();
