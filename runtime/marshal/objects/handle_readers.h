// Reading the managed handle behind a Python object: every reader, side by side, over the same
// three sources (the inline handle of the wrapper layout, a safe target handle in
// "_vlmsc2p_handle", the type's own "_velmor_clr_host" mark). A handle is read from an object's
// memory only when the registry (wrapper_layout.h) says its type has a layout that holds one,
// never because the object carries a marker attribute: any Python class can carry those.
//
// The readers keep what owns a handle in the innermost PyShHandleKeep. They return 1 with the
// handle, 0 when the object holds none (nothing set), -1 when looking "_vlmsc2p_handle" up raised
// what must end the call (KeyboardInterrupt, SystemExit and any other BaseException that is no
// Exception, MemoryError, RecursionError; left set). Any other error of that lookup is cleared
// and reads as a missing attribute.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <atomic>
#include <cstdint>

#include "module_internal.h"
#include "py_owned.h"
#include "variant_arg.h"

VELMOR_INTERNAL_BEGIN
// What keeps the handles read from a safe target handle alive: the reader hands the bare handle
// on, but the safe target handle owns it, and when "_vlmsc2p_handle" made one for this read (a
// property, a __getattr__) nothing else holds it. A keep on the stack of the call that uses the
// handles (an argument holder, a cast, a comparison) holds every such owner read while it is
// the innermost keep of its thread, managed callbacks during the call included, and releases
// them when the call has returned. Keeps nest: each lives on the stack and ends in reverse order.
//
// Most calls read no owner (an inline handle, a value), so a keep costs only a look at one
// process-wide count: the owners wait in a list of their thread, each numbered from that count,
// and a keep owns those numbered from the count at its start. Nothing of it is in static TLS,
// and the thread's list is reached only when an owner was read.
class PyShHandleKeep {
public:
    PyShHandleKeep() : start_(kept_.load(std::memory_order_relaxed)) { enter(); }
    // Releasing an owner may run Python code, which may end the thread: not noexcept.
    ~PyShHandleKeep() noexcept(false)
    {
        leave();
        if (kept_.load(std::memory_order_relaxed) != start_)  // some thread kept an owner since
            release();
    }
    PyShHandleKeep(const PyShHandleKeep&) = delete;
    PyShHandleKeep& operator=(const PyShHandleKeep&) = delete;

    // The innermost keep takes a reference to `owner`, read by the function `reader`. Outside
    // every keep the reference is kept for good (a leak the ledger shows rather than a handle
    // released under its user); the sanitizer build stops there instead, naming the reader.
    // Never raises.
    static void keep(PyObject* owner, const char* reader);
    bool empty() const;
    // A new tuple of `first` (whose reference it takes over) and the owners kept here, which move
    // into it; null with the error (`first` released) when none can be made.
    PyObject* bundle(PyObject* first);

private:
    void release();
#ifdef VELMOR_SANITIZE
    static void enter();
    static void leave();
#else
    static void enter() { }
    static void leave() { }
#endif

    // How many owners every thread has kept so far; an owner's number is the count before it.
    static std::atomic<uint64_t> kept_;
    uint64_t start_;
};
VELMOR_INTERNAL_END

// Any wrapped managed object, reference or value type: its kind and handle.
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* obj, VariantArg* out);
// As above, None giving {0, null}.
int fn_conv_py_obj_to_clr_gen_handle(PyObject* obj, VariantArg* out);
// Reference objects only: value-type wrappers are refused.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* obj, void** out);
// Only a safe target handle in "_vlmsc2p_handle" (an interface instance bound to a managed
// object); 1 when its handle is not null.
int fn_get_clr_obj_handle_from_attr(PyObject* obj, void** out);

// The "_velmor_clr_host" entry of the type's own dictionary (borrowed), or null. Never raises.
PyObject* fn_type_host_mark(PyTypeObject* type);
