// Reading the managed handle behind a Python object: every reader, side by side, over the same
// three sources (the inline handle of the wrapper layout, a safe target handle in
// "_vlmsc2p_handle", the type's own "_velmor_clr_host" mark). A handle is read from an object's
// memory only when the registry (wrapper_layout.h) says its type has a layout that holds one,
// never because the object carries a marker attribute: any Python class can carry those.
//
// The readers keep what owns a handle in the innermost PyShHandleKeep. They return 1 with the handle, 0 when the object holds none (nothing set), -1 when
// looking "_vlmsc2p_handle" up raised what must end the call (KeyboardInterrupt, SystemExit and
// any other BaseException that is no Exception, MemoryError, RecursionError; left set). Any
// other error of that lookup is cleared and reads as a missing attribute.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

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
class PyShHandleKeep {
public:
    PyShHandleKeep() : previous_(innermost_) { innermost_ = this; }
    // Releasing an owner may run Python code, which may end the thread: not noexcept.
    ~PyShHandleKeep() noexcept(false)
    {
        innermost_ = previous_;
        if (owners_[0] != nullptr)  // the owners fill the inline slots first
            release();
    }
    PyShHandleKeep(const PyShHandleKeep&) = delete;
    PyShHandleKeep& operator=(const PyShHandleKeep&) = delete;

    // The innermost keep takes a reference to `owner`. Outside every keep the reference is kept
    // for good: a leak the ledger shows rather than a handle released under its user. Never raises.
    static void keep(PyObject* owner);
    bool empty() const { return owners_[0] == nullptr; }
    // A new tuple of `first` (whose reference it takes over) and the owners kept here, which move
    // into it; null with the error (`first` released) when none can be made.
    PyObject* bundle(PyObject* first);

private:
    void release();

    static constexpr int kInline = 2;
    // Every call's path passes here: the initial-exec model reads it without a call into the
    // dynamic loader (the modules need a few bytes of the static TLS surplus for it).
    __attribute__((tls_model("initial-exec"))) static thread_local PyShHandleKeep* innermost_;
    PyShHandleKeep* previous_;
    PyObject* owners_[kInline] = {};
    PyObject* more_ = nullptr;  // a list of the owners past the inline ones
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
