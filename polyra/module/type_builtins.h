// The named built-ins of every generated type, by kind: the functions with the fixed names of
// the generator's rules (generated_names.h) and the method-table rows that point at them, in
// their table order. The bodies live once, in the cast built-ins (type_casts.h) and the enumeration pattern;
// a C++ template cannot give a function its name, so the per-type functions are stamped out by
// these macros from the type's stem (its hash and name, as "5537FA29_Node") and forward to them.
#pragma once

#include "enum_pattern.h"
#include "generated_names.h"
#include "interface_pattern.h"
#include "type_casts.h"

#define PYSH_BLTS(S, op) PYSH_BLTS_NAME_(S, op)
#define PYSH_INFO(S) PYSH_INFO_NAME_(S)

// A row of the table's groups is stamped where the group is named (cast_block.def).
#define PYSH_WHEN_CAST_CAST(...) __VA_ARGS__
#define PYSH_WHEN_CAST_ENUM(...)
#define PYSH_WHEN_CAST_OWN(...)
#define PYSH_WHEN_ENUM_CAST(...) __VA_ARGS__
#define PYSH_WHEN_ENUM_ENUM(...) __VA_ARGS__
#define PYSH_WHEN_ENUM_OWN(...)

// The cast bodies take the type's record and what of (self, argument) their method form passes.
inline PyObject* PyShCast_Call(PyObject* (*fn)(const PyShTypeInfo&), const PyShTypeInfo& info, PyObject*, PyObject*)
{
    return fn(info);
}
inline PyObject* PyShCast_Call(PyObject* (*fn)(const PyShTypeInfo&, PyObject*), const PyShTypeInfo& info, PyObject*,
                               PyObject* arg)
{
    return fn(info, arg);
}
inline PyObject* PyShCast_Call(PyObject* (*fn)(const PyShTypeInfo&, PyObject*, PyObject*), const PyShTypeInfo& info,
                               PyObject* self, PyObject* arg)
{
    return fn(info, self, arg);
}

// The cast built-ins of every class, value type and interface.
#define PYSH_CAST_BUILTIN(S, stem, name, Fn, flags, group, kinds)                                                    \
    PYSH_WHEN_CAST_##group(PyObject* PYSH_BLTS(S, stem)(PyObject* self, PyObject* arg) {                             \
        return PyShCast_Call(PyShCast_##Fn, PYSH_INFO(S), self, arg);                                              \
    })
#define PYSH_CAST_BUILTINS(S) VELMOR_TYPE_BUILTINS(PYSH_CAST_BUILTIN, S)

#define PYSH_CAST_ROW(S, stem, name, Fn, flags, group, kinds) PYSH_WHEN_CAST_##group({name, PYSH_BLTS(S, stem), flags}, )
#define PYSH_CAST_ROWS(S) VELMOR_TYPE_BUILTINS(PYSH_CAST_ROW, S)

// Reference classes: the cast block, then the shared get_type and _vlmsc2p_asserttp.
#define PYSH_CLASS_BUILTINS(S) PYSH_CAST_BUILTINS(S)
#define PYSH_CLASS_BUILTIN_ROWS(S)                                                                                   \
    PYSH_CAST_ROWS(S) {"get_type", wrapClrObject_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS}

// Value types: the struct family's get_type, and the two extra-binding built-ins.
#define PYSH_VALUE_BUILTINS(S)                                                                                       \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(PYSH_INFO(S));                                                               \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextratie)(PyObject*, PyObject*)                                               \
    {                                                                                                                 \
        return PyShCast_GetTpExtraTie(PYSH_INFO(S));                                                                \
    }
#define PYSH_VALUE_BUILTIN_ROWS(S)                                                                                   \
    PYSH_CAST_ROWS(S) {"get_type", wrapClrStruct_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS},                               \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC},                 \
        {"_vlmsc2p_gettpextratie", PYSH_BLTS(S, vlmsc2p_gettpextratie), METH_NOARGS | METH_STATIC}

// Interfaces: their own get_type and _vlmsc2p_asserttp, and the extra binding.
#define PYSH_INTERFACE_BUILTINS(S)                                                                                   \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, get_type)(PyObject* self, PyObject*) { return PyShIface_GetType(PYSH_INFO(S), self); }  \
    PyObject* PYSH_BLTS(S, vlmsc2p_asserttp)(PyObject* cls, PyObject*)                                                \
    {                                                                                                                 \
        return PyShIface_AssertTp(PYSH_INFO(S), cls);                                                               \
    }                                                                                                                 \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(PYSH_INFO(S));                                                               \
    }
#define PYSH_INTERFACE_BUILTIN_ROWS(S)                                                                               \
    PYSH_CAST_ROWS(S) {"get_type", PYSH_BLTS(S, get_type), METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", PYSH_BLTS(S, vlmsc2p_asserttp), METH_NOARGS | METH_CLASS},                              \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC}

// Sealed interfaces: the classes' get_type and _vlmsc2p_asserttp, then the extra binding.
#define PYSH_SEALED_BUILTINS(S)                                                                                      \
    PYSH_CAST_BUILTINS(S)                                                                                            \
    PyObject* PYSH_BLTS(S, vlmsc2p_gettpextrabind)(PyObject*, PyObject*)                                              \
    {                                                                                                                 \
        return PyShCast_GetTpExtraBind(PYSH_INFO(S));                                                               \
    }
#define PYSH_SEALED_BUILTIN_ROWS(S)                                                                                  \
    PYSH_CAST_ROWS(S) {"get_type", wrapClrObject_get_type, METH_NOARGS},                                            \
        {"_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_NOARGS | METH_CLASS},                               \
        {"_vlmsc2p_gettpextrabind", PYSH_BLTS(S, vlmsc2p_gettpextrabind), METH_NOARGS | METH_STATIC}

// Enumerations: the cast built-ins with their own, then get_type and _vlmsc2p_asserttp; `first`
// is the class for class methods and the member for methods.
#define PYSH_ENUM_BUILTIN(S, op, fn)                                                                                 \
    PyObject* PYSH_BLTS(S, op)(PyObject* first, PyObject* arg) { return fn(PYSH_INFO(S), first, arg); }
#define PYSH_ENUM_CAST_BUILTIN(S, stem, name, Fn, flags, group, kinds)                                               \
    PYSH_WHEN_ENUM_##group(PYSH_ENUM_BUILTIN(S, stem, PyShEnum_##Fn))
#define PYSH_ENUM_BUILTINS(S)                                                                                        \
    VELMOR_TYPE_BUILTINS(PYSH_ENUM_CAST_BUILTIN, S)                                                                  \
    PYSH_ENUM_BUILTIN(S, get_type, PyShEnum_GetType)                                                                 \
    PYSH_ENUM_BUILTIN(S, vlmsc2p_asserttp, PyShEnum_AssertTp)
#define PYSH_ENUM_ROW(S, stem, name, Fn, flags, group, kinds) PYSH_WHEN_ENUM_##group({name, PYSH_BLTS(S, stem), flags}, )
#define PYSH_ENUM_BUILTIN_ROWS(S)                                                                                    \
    VELMOR_TYPE_BUILTINS(PYSH_ENUM_ROW, S){"get_type", PYSH_BLTS(S, get_type), METH_NOARGS},                         \
        {"_vlmsc2p_asserttp", PYSH_BLTS(S, vlmsc2p_asserttp), METH_NOARGS | METH_CLASS}
