// The cast built-ins every protocol type carries (`_type_of`, `_cast_to`, `_cast_as`,
// `_cast_from`, `_is_assignable`, `_reinterpret_obj`), written once over the cast entries of a
// host: the interface hosts take a value, the class hosts a handle.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "base_slots.h"
#include "module_internal.h"
#include "variant_arg.h"

// The cast-operation result, or TypeError while the capsule's constructor is not known.
PyObject* fn_protocol_cast_result(int32_t status, PyObject* value);

VELMOR_INTERNAL_BEGIN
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
VELMOR_INTERNAL_END

// What every cast built-in shares, the generated classes' and interfaces' too.
// The source of a value cast: 1 with `value` filled (None as a null reference when
// `none_is_null`), 0 when `arg` carries no managed object (nothing set), -1 with an error.
int fn_cast_source(PyObject* arg, bool none_is_null, VariantArg* value);
// The answer of "btp_CastTo" and "btp_CastAs": status 0 gives the (0, none) result, a pending
// error null, anything else (status, the new wrapper `wrap` makes of the handle, which it owns).
PyObject* fn_cast_answer(int32_t status, void* handle, PyObject* (*wrap)(void* handle, PyTypeObject* type),
                         PyTypeObject* type);

// "btp_CastTo" (None as a null source) and "btp_CastAs" (None refused) through a bound entry that
// takes the source record: the built-in behind its gate, for every generated kind.
PyObject* fn_cast_entry(void* entry, PyObject* value, bool none_is_null,
                        PyObject* (*wrap)(void* handle, PyTypeObject* type), PyTypeObject* type);
// "btp_IsAssignable" through a bound entry that takes the source record: False for a value that
// carries no managed object.
PyObject* fn_is_assignable_entry(void* entry, PyObject* value);

// The shared bodies of the cast built-ins.
PyObject* fn_protocol_type_of(bool (*gate)(), int (*type_of)(void**));
PyObject* fn_protocol_cast(PyObject* arg, PyTypeObject* type, bool (*gate)(), bool none_is_null,
                           int (*cast)(const VariantArg&, void**));
PyObject* fn_protocol_is_assignable(PyObject* arg, bool (*gate)(), int (*is_assignable)(VariantArg&));
// `_reinterpret_obj` of the interface types: refuses every argument.
PyObject* fn_protocol_refuse_reinterpret(PyObject* arg, PyTypeObject* type);

VELMOR_INTERNAL_BEGIN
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
VELMOR_INTERNAL_END

// The eight built-ins, in their table order, for a method table.
#define VELMOR_PROTOCOL_BUILTIN_METHODS(Traits)                                                                        \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                                        \
        {"_type_of", ProtocolCastBuiltins<Traits>::type_of, METH_STATIC | METH_NOARGS, nullptr},                       \
        {"_cast_to", ProtocolCastBuiltins<Traits>::cast_to, METH_STATIC | METH_O, nullptr},                            \
        {"_cast_from", ProtocolCastBuiltins<Traits>::cast_from, METH_O, nullptr},                                      \
        {"_is_assignable", ProtocolCastBuiltins<Traits>::is_assignable, METH_STATIC | METH_O, nullptr},                \
        {"_reinterpret_obj", ProtocolCastBuiltins<Traits>::reinterpret_obj, METH_STATIC | METH_O, nullptr},            \
        {"_cast_as", ProtocolCastBuiltins<Traits>::cast_as, METH_STATIC | METH_O, nullptr},                            \
    {                                                                                                                  \
        "_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr                          \
    }
