// What the runtime protocol wrapper types of "velmor.polyra._loomix._interop" share: the
// validity functions of the protocol hosts, the host-state gates, the creation slot, the type
// object template, the cast built-ins and the disposable context protocol; and the five
// interface types' converters.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <initializer_list>
#include <string>

#include "base_slots.h"
#include "cast_result.h"
#include "host_state.h"
#include "object_marshal.h"
#include "protocol_hosts.h"
#include "variant_arg.h"

// The five interface protocol types. Registered by the 3D module (readied, marked, added).
extern PyTypeObject wrpPye_tyds_IDisposableWrapper;
extern PyTypeObject wrpPye_tyds_IterWrapper;
extern PyTypeObject wrpPye_tyds_IterableWrapper;
extern PyTypeObject wrpPye_tyds_IColWrapper;
extern PyTypeObject wrpPye_tyds_IListWrapper;

// Validity functions: true, with the host's error text copied into `message`, when the type's
// own protocol host failed to bind; otherwise false and `message` untouched. Other types' host
// states consult them for the protocols their managed classes implement.
bool wrpPye_bltp_idisposable_is_not_valid(std::string& message);
bool wrpPye_bltp_iter_is_not_valid(std::string& message);
bool wrpPye_bltp_iterable_is_not_valid(std::string& message);
bool wrpPye_bltp_icollection_is_not_valid(std::string& message);
bool wrpPye_bltp_ilist_is_not_valid(std::string& message);

// Gates: true, with the TypeError raised, when the type may not be used.
bool wrpPye_uafn_idisposable_invalidate();
bool wrpPye_uafn_iter_invalidate();
bool wrpPye_uafn_iterable_invalidate();
bool wrpPye_uafn_icol_invalidate();
bool wrpPye_uafn_ilist_invalidate();

// Creation slots: the gate, then an instance without a handle.
PyObject* wrpPye_tpsb_idisposable_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_iter_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_iterable_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_icol_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* wrpPye_tpsb_ilist_tp_new(PyTypeObject* type, PyObject* args, PyObject* kwds);

// Parameter converters ("O&": 1, or 0 with TypeError): the value is lent for the call.
int wrpPye_conv_py_to_clr_idisposable(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_iter(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_iterable(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_icollection(PyObject* obj, VariantArg* out);
int wrpPye_conv_py_to_clr_ilist(PyObject* obj, VariantArg* out);

// Result converters: kind 6 hands its reference over, kind 2 is lent, a null handle is None,
// any other handle is owned by the new wrapper (released when no wrapper can be made).
PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value);
PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value);

// The disposable context protocol: `__enter__` returns the object, `__exit__` (any arguments)
// disposes the managed object and never suppresses the exception.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* unused);
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args);

// ---- Building blocks for the protocol types (these five and the class protocol types) ----

typedef bool (*PyShProtocolValidityFn)(std::string& message);

// The host state of a type: its own validity function, then its dependencies' in order.
PyHostState fn_protocol_host_state(PyShProtocolValidityFn own, std::initializer_list<PyShProtocolValidityFn> dependencies);

// The validity function body for one host class.
template <class Host>
bool fn_protocol_host_failed(std::string& message)
{
    const Host* host = Host::get_instance();
    if (!host->is_not_valid())
        return false;
    message = host->error_msg();
    return true;
}

// The creation slot body: the gate, then an allocation with a null handle and kind 0.
PyObject* fn_protocol_tp_new(PyTypeObject* type, bool (*gate)());

// A static type object with what every protocol type has: the wrapper layout, default flags
// only (no subclasses, no GC), the base slots of reference wrappers and "no constructor".
PyTypeObject fn_protocol_type_template(const char* name, newfunc tp_new, PyMethodDef* methods);

// The object as a handle value when it is a wrapper with a managed handle (lent).
inline bool fn_protocol_handle_of(PyObject* obj, VariantArg* out)
{
    out->kind = kParamRefHandle;
    out->value = nullptr;
    return fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out) != 0;
}

// The cast-operation result, or TypeError while the capsule's constructor is not known.
PyObject* fn_protocol_cast_result(int32_t status, PyObject* value);

// Cast entries as the interface hosts offer them, for ProtocolCastBuiltins.
template <class Host>
struct PyShInterfaceCastCalls {
    static const Host* host() { return Host::get_instance(); }
    static int is_assignable(VariantArg& value) { return host()->btp_IsAssignable(&value); }
    static int type_of(void** out) { return host()->btp_TypeOf(out); }
    static int cast_to(const VariantArg& value, void** out) { return host()->btp_CastTo(&value, out); }
    static int cast_as(const VariantArg& value, void** out) { return host()->btp_CastAs(&value, out); }
};

// Cast entries as the class hosts offer them (handles in place of values).
template <class Host>
struct PyShClassCastCalls {
    static const Host* host() { return Host::get_instance(); }
    static int is_assignable(VariantArg& value) { return host()->btp_IsAssignable(value.value); }
    static int type_of(void** out) { return host()->btp_TypeOf(out); }
    static int cast_to(const VariantArg& value, void** out) { return host()->btp_CastTo(&value, out); }
    static int cast_as(const VariantArg& value, void** out) { return host()->btp_CastAs(value.value, out); }
};

// The shared bodies of the cast built-ins.
PyObject* fn_protocol_type_of(bool (*gate)(), int (*type_of)(void**));
PyObject* fn_protocol_cast(PyObject* arg, PyTypeObject* type, bool (*gate)(), bool none_is_null,
                           int (*cast)(const VariantArg&, void**));
PyObject* fn_protocol_is_assignable(PyObject* arg, bool (*gate)(), int (*is_assignable)(VariantArg&));
// `_reinterpret_obj` of the interface types: refuses every argument.
PyObject* fn_protocol_refuse_reinterpret(PyObject* arg, PyTypeObject* type);

// The built-ins of one protocol type. Traits gives `type()`, `gate()` and the cast calls
// (derive from PyShInterfaceCastCalls or PyShClassCastCalls), and `reinterpret_obj(arg)`.
template <class Traits>
struct ProtocolCastBuiltins {
    static PyObject* type_of(PyObject*, PyObject*) { return fn_protocol_type_of(&Traits::gate, &Traits::type_of); }
    static PyObject* cast_to(PyObject*, PyObject* arg)
    {
        return fn_protocol_cast(arg, Traits::type(), &Traits::gate, true, &Traits::cast_to);
    }
    static PyObject* cast_as(PyObject*, PyObject* arg)
    {
        return fn_protocol_cast(arg, Traits::type(), &Traits::gate, false, &Traits::cast_as);
    }
    static PyObject* cast_from(PyObject*, PyObject*) { return fn_protocol_cast_result(0, nullptr); }
    static PyObject* is_assignable(PyObject*, PyObject* arg)
    {
        return fn_protocol_is_assignable(arg, &Traits::gate, &Traits::is_assignable);
    }
    static PyObject* reinterpret_obj(PyObject*, PyObject* arg) { return Traits::reinterpret_obj(arg); }
};

// The eight built-ins, in their table order, for a method table.
#define VELMOR_PROTOCOL_BUILTIN_METHODS(Traits)                                                               \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                               \
    {"_type_of", ProtocolCastBuiltins<Traits>::type_of, METH_STATIC | METH_NOARGS, nullptr},                 \
    {"_cast_to", ProtocolCastBuiltins<Traits>::cast_to, METH_STATIC | METH_O, nullptr},                      \
    {"_cast_from", ProtocolCastBuiltins<Traits>::cast_from, METH_O, nullptr},                                 \
    {"_is_assignable", ProtocolCastBuiltins<Traits>::is_assignable, METH_STATIC | METH_O, nullptr},          \
    {"_reinterpret_obj", ProtocolCastBuiltins<Traits>::reinterpret_obj, METH_STATIC | METH_O, nullptr},      \
    {"_cast_as", ProtocolCastBuiltins<Traits>::cast_as, METH_STATIC | METH_O, nullptr},                      \
    {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr}

// The parameter converter shared by the five interface types: None, an exact instance of
// `own`, another wrapper that the host finds assignable, then `python_kind` (the kind of a
// non-wrapper Python object, or -1 to refuse it); the refusal names the object's type.
int fn_protocol_param(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*gate)(),
                      int (*is_assignable)(VariantArg&), int (*python_kind)(PyObject*), const char* refusal);
PyObject* fn_protocol_result(const VariantArg& value, PyTypeObject* type);

// Traits of the five interface types.
struct PyShIDisposableTraits : PyShInterfaceCastCalls<PyHost_ph_Disposable> {
    static PyTypeObject* type() { return &wrpPye_tyds_IDisposableWrapper; }
    static bool gate() { return wrpPye_uafn_idisposable_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIterTraits : PyShInterfaceCastCalls<PyHost_ph_Iter> {
    static PyTypeObject* type() { return &wrpPye_tyds_IterWrapper; }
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
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
struct PyShIListTraits : PyShInterfaceCastCalls<PyHost_ph_IList> {
    static PyTypeObject* type() { return &wrpPye_tyds_IListWrapper; }
    static bool gate() { return wrpPye_uafn_ilist_invalidate(); }
    static PyObject* reinterpret_obj(PyObject* arg) { return fn_protocol_refuse_reinterpret(arg, type()); }
};
