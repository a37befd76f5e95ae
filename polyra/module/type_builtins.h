// The named built-ins of every generated type, by kind: the functions with the fixed names
// wrpPy_blts_<HASH>_<Name>_000_<op> and the method-table rows that point at them, in their table
// order. The bodies live once, in the cast built-ins (type_casts.h) and the enumeration pattern;
// a C++ template cannot give a function its name, so the per-type functions are stamped out by
// these macros from the type's stem (its hash and name, as "5537FA29_Node") and forward to them.
#pragma once

#include "enum_pattern.h"
#include "interface_pattern.h"
#include "type_casts.h"

#define PYSH_BLTS(S, op) wrpPy_blts_##S##_000_##op

// The six cast built-ins of every class, value type and interface.
#define PYSH_CAST_BUILTINS(S)                                                                                        \
    PyObject* PYSH_BLTS(S, type_of)(PyObject*, PyObject*) { return PyShCast_TypeOf(wrpPy_info_##S); }                \
    PyObject* PYSH_BLTS(S, cast_to)(PyObject*, PyObject* arg) { return PyShCast_CastTo(wrpPy_info_##S, arg); }       \
    PyObject* PYSH_BLTS(S, cast_from)(PyObject* self, PyObject* arg)                                                  \
    {                                                                                                                 \
        return PyShCast_CastFrom(wrpPy_info_##S, self, arg);                                                          \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, reinterpret_obj)(PyObject*, PyObject* arg)                                                 \
    {                                                                                                                 \
        return PyShCast_ReinterpretObj(wrpPy_info_##S, arg);                                                          \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, cast_as)(PyObject*, PyObject* arg) { return PyShCast_CastAs(wrpPy_info_##S, arg); }       \
    PyObject* PYSH_BLTS(S, is_assignable)(PyObject*, PyObject* arg)                                                   \
    {                                                                                                                 \
        return PyShCast_IsAssignable(wrpPy_info_##S, arg);                                                            \
    }

#define PYSH_CAST_ROWS(S)                                                                                            \
    {"_type_of", PYSH_BLTS(S, type_of), METH_NOARGS | METH_STATIC},                                                   \
        {"_cast_to", PYSH_BLTS(S, cast_to), METH_O | METH_STATIC}, {"_cast_from", PYSH_BLTS(S, cast_from), METH_O},   \
        {"_reinterpret_obj", PYSH_BLTS(S, reinterpret_obj), METH_O | METH_STATIC},                                    \
        {"_cast_as", PYSH_BLTS(S, cast_as), METH_O | METH_STATIC},                                                    \
        {"_is_assignable", PYSH_BLTS(S, is_assignable), METH_O | METH_STATIC}

// Reference classes: the cast block, then the shared get_type and _vlmsc2p_asserttp.
#define PYSH_CLASS_BUILTINS(S) PYSH_CAST_BUILTINS(S)
#define PYSH_CLASS_BUILTIN_ROWS(S)                                                                                   \
    PYSH_CAST_ROWS(S), {"get_type", wrapClrObject_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS}

// Value types: the struct family's get_type, and the two extra-binding built-ins.
#define PYSH_VALUE_BUILTINS(S)                                                                                       \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(wrpPy_info_##S);                                                               \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextratie)(PyObject*, PyObject*)                                               \
    {                                                                                                                 \
        return PyShCast_GetTpExtraTie(wrpPy_info_##S);                                                                \
    }
#define PYSH_VALUE_BUILTIN_ROWS(S)                                                                                   \
    PYSH_CAST_ROWS(S), {"get_type", wrapClrStruct_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS},                               \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC},                 \
        {"_vlmsc2p_gettpextratie", PYSH_BLTS(S, vlmsc2p_gettpextratie), METH_NOARGS | METH_STATIC}

// Interfaces: their own get_type and _vlmsc2p_asserttp, and the extra binding.
#define PYSH_INTERFACE_BUILTINS(S)                                                                                   \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, get_type)(PyObject* self, PyObject*) { return PyShIface_GetType(wrpPy_info_##S, self); }  \
    PyObject* PYSH_BLTS(S, vlmsc2p_asserttp)(PyObject* cls, PyObject*)                                                \
    {                                                                                                                 \
        return PyShIface_AssertTp(wrpPy_info_##S, cls);                                                               \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(wrpPy_info_##S);                                                               \
    }
#define PYSH_INTERFACE_BUILTIN_ROWS(S)                                                                               \
    PYSH_CAST_ROWS(S), {"get_type", PYSH_BLTS(S, get_type), METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", PYSH_BLTS(S, vlmsc2p_asserttp), METH_NOARGS | METH_CLASS},                              \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC}

// Sealed interfaces: the classes' get_type and _vlmsc2p_asserttp, then the extra binding.
#define PYSH_SEALED_BUILTINS(S)                                                                                      \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(wrpPy_info_##S);                                                               \
    }
#define PYSH_SEALED_BUILTIN_ROWS(S)                                                                                  \
    PYSH_CAST_ROWS(S), {"get_type", wrapClrObject_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS},                               \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC}

// Enumerations: the nine built-ins of the enumeration pattern; `first` is the class for class
// methods and the member for methods.
#define PYSH_ENUM_BUILTIN(S, op, fn)                                                                                 \
    PyObject* PYSH_BLTS(S, op)(PyObject* first, PyObject* arg) { return fn(wrpPy_info_##S, first, arg); }
#define PYSH_ENUM_BUILTINS(S)                                                                                        \
    PYSH_ENUM_BUILTIN(S, type_of, PyShEnum_TypeOf)                                                                   \
    PYSH_ENUM_BUILTIN(S, cast_to, PyShEnum_CastTo)                                                                   \
    PYSH_ENUM_BUILTIN(S, cast_from, PyShEnum_CastFrom)                                                               \
    PYSH_ENUM_BUILTIN(S, reinterpret_obj, PyShEnum_ReinterpretObj)                                                   \
    PYSH_ENUM_BUILTIN(S, as_uni_enum, PyShEnum_AsUniEnum)                                                            \
    PYSH_ENUM_BUILTIN(S, cast_as, PyShEnum_CastAs)                                                                   \
    PYSH_ENUM_BUILTIN(S, is_assignable, PyShEnum_IsAssignable)                                                       \
    PYSH_ENUM_BUILTIN(S, get_type, PyShEnum_GetType)                                                                 \
    PYSH_ENUM_BUILTIN(S, vlmsc2p_asserttp, PyShEnum_AssertTp)
#define PYSH_ENUM_BUILTIN_ROWS(S)                                                                                    \
    {"_type_of", PYSH_BLTS(S, type_of), METH_NOARGS | METH_STATIC},                                                   \
        {"_cast_to", PYSH_BLTS(S, cast_to), METH_O | METH_STATIC}, {"_cast_from", PYSH_BLTS(S, cast_from), METH_O},   \
        {"_reinterpret_obj", PYSH_BLTS(S, reinterpret_obj), METH_O | METH_STATIC},                                    \
        {"_as_uni_enum", PYSH_BLTS(S, as_uni_enum), METH_NOARGS},                                                     \
        {"_cast_as", PYSH_BLTS(S, cast_as), METH_O | METH_STATIC},                                                    \
        {"_is_assignable", PYSH_BLTS(S, is_assignable), METH_O | METH_STATIC},                                        \
        {"get_type", PYSH_BLTS(S, get_type), METH_NOARGS},                                                            \
        {"_vlmsc2p_asserttp", PYSH_BLTS(S, vlmsc2p_asserttp), METH_NOARGS | METH_CLASS}
