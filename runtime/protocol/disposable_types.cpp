/*
 * Backs Python's `with` statement with the host's dispose call, and builds the wrapper type whose
 * method table holds both functions.
 */
#include "disposable_types.h"

#include "host_access.h"
#include "managed_call.h"
#include "interface_types.h"
#include "object_host.h"
#include "protocol_slots.h"
#include "protocol_type_template.h"
#include "wrapper_layout.h"

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*)
{
    // The caller releases the reference it gets, so it must be a new one.
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*)
{
    const ObjectHost* host = fn_object_host_or_raise();
    if (!host)
        return nullptr;
    PyShManagedCall([&] { host->dispose(fn_inline_handle(self)); });
    // The call's outcome is read from the interpreter's error indicator; returning None with an
    // error set would raise SystemError.
    if (PyErr_Occurred())
        return nullptr;
    // None is false, so an exception from the `with` body keeps propagating.
    Py_RETURN_NONE;
}

namespace {

PyMethodDef wrpPygn_tymd_IDisposableWrapper[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    VELMOR_PROTOCOL_BUILTIN_METHODS(PyShIDisposableTraits),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_IDisposableWrapper
    = fn_protocol_type_template("velmor.polyra._loomix._interop._IDisposableWrapper", wrpPye_tpsb_idisposable_tp_new,
                                wrpPygn_tymd_IDisposableWrapper);
