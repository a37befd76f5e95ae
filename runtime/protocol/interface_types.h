// The five interface protocol types of "velmor.polyra._loomix._interop", each defined with its
// behaviour (disposable_types, iterator_types, collection_types, list_types) and registered by
// the 3D module; and the traits through which their cast built-ins and converters reach their
// host and gate.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include "module_internal.h"
#include "protocol_casts.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"

// Ties each interface protocol to what generic code needs from it: a host class, a type object and
// a gate. The host comes in through the base class and the rest through static members, so a
// traits struct holds no state and serves purely as a template argument, as when the method tables
// of the two iteration types are expanded. The type objects are shared by address between these
// traits, the registration table and the code that wraps results.
extern PyTypeObject wrpPye_tyds_IDisposableWrapper;
extern PyTypeObject wrpPye_tyds_IterWrapper;
extern PyTypeObject wrpPye_tyds_IterableWrapper;
extern PyTypeObject wrpPye_tyds_IColWrapper;
extern PyTypeObject wrpPye_tyds_IListWrapper;

VELMOR_INTERNAL_BEGIN
struct PyShIDisposableTraits : PyShInterfaceCastCalls<PyHost_ph_Disposable> {
    // Only the address is taken, so this works even before the type object's own initialiser has
    // run.
    static PyTypeObject* type() { return &wrpPye_tyds_IDisposableWrapper; }
    static bool gate() { return wrpPye_uafn_idisposable_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIterTraits : PyShInterfaceCastCalls<PyHost_ph_Iter> {
    static PyTypeObject* type() { return &wrpPye_tyds_IterWrapper; }
    // Asked anew on each call; no answer is cached here.
    static bool gate() { return wrpPye_uafn_iter_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIterableTraits : PyShInterfaceCastCalls<PyHost_ph_Iterable> {
    static PyTypeObject* type() { return &wrpPye_tyds_IterableWrapper; }
    static bool gate() { return wrpPye_uafn_iterable_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIColTraits : PyShInterfaceCastCalls<PyHost_ph_ICol> {
    static PyTypeObject* type() { return &wrpPye_tyds_IColWrapper; }
    static bool gate() { return wrpPye_uafn_icol_invalidate(); }
    // Makes no host call: the argument goes, with this type, to the refusal that all five traits
    // share.
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIListTraits : PyShInterfaceCastCalls<PyHost_ph_IList> {
    static PyTypeObject* type() { return &wrpPye_tyds_IListWrapper; }
    static bool gate() { return wrpPye_uafn_ilist_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
VELMOR_INTERNAL_END
