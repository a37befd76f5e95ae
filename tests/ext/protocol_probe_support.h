// What the protocol probes share: the 3D module's host start and the capsule functions it takes,
// stand-in fixture entries bound by name, Python values lent as `object` parameters, wrappers
// around fixture results, converter tables and the module's type list. Test-only.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "callback_tables.h"
#include "cast_result.h"
#include "clr_host.h"
#include "entry_binder.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "variant_arg.h"

namespace probe_support {

inline constexpr char kAssembly[] = "Haldex.Velmor.Polyra";

// The start of the 3D module's init; false with the error set.
inline bool start_host()
{
    return initialize_clr_host(std::string(), kAssembly, false, "velmor", "polyra", PyShCallbackLists_Scene()) == 0;
}

// "velmor.quenda" imported and the cast result constructor (with `safe_handles`, also the safe
// target handle functions) taken from its capsule; false with the error set.
inline bool import_capsule(bool safe_handles)
{
    PyOwned quenda(PyImport_ImportModule("velmor.quenda"));
    if (!quenda)
        return false;
    void** table = static_cast<void**>(PyCapsule_Import("velmor.quenda._C_APIF", 0));
    if (!table)
        return false;
    PyShCastOpResult_New = reinterpret_cast<PyShCastOpResult_NewFn>(table[0]);
    if (safe_handles) {
        PyShSafeTargetHandle_New = reinterpret_cast<PyShSafeTargetHandle_NewFn>(table[2]);
        PyShSafeTargetHandle_IsType = reinterpret_cast<PyShSafeTargetHandle_IsTypeFn>(table[3]);
    }
    return true;
}

// Fixture entries of the stand-in assembly, bound as every host binds its entries; failures
// raise RuntimeError with the binder's message.
inline bool bind_fixtures(const char* managed_type, const char* const* entries, size_t count, void** slots)
{
    std::string error;
    EntryBinder binder {kAssembly, managed_type};
    if (binder.bind(entries, count, slots, error))
        return true;
    PyErr_SetString(PyExc_RuntimeError, error.c_str());
    return false;
}

template <typename Fn>
Fn fixture(const char* managed_type, const char* member)
{
    void* slot = nullptr;
    return bind_fixtures(managed_type, &member, 1, &slot) ? reinterpret_cast<Fn>(slot) : nullptr;
}

VELMOR_INTERNAL_BEGIN
// The `object` values of a Python sequence, lent for the call (the fast sequence holds them).
struct Values {
    PyOwned fast;
    std::vector<VariantArg> items;

    bool read(PyObject* seq, const char* not_a_sequence)
    {
        fast.reset(PySequence_Fast(seq, not_a_sequence));
        if (!fast)
            return false;
        Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
        items.resize(static_cast<size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i)
            if (!fn_conv_py_variant_to_clr_variant(PySequence_Fast_GET_ITEM(fast.get(), i), &items[i]))
                return false;
        return true;
    }
    const VariantArg* data() const { return items.data(); }
    int32_t count() const { return static_cast<int32_t>(items.size()); }
};
VELMOR_INTERNAL_END

// A new wrapper of `type` owning `handle`; a null handle is a failed fixture call.
inline PyObject* wrap(void* handle, PyTypeObject* type)
{
    if (!handle) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_RuntimeError, "the fixture made no object");
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, type);
}

// A converter pair of one wrapper type, found by name.
struct Converter {
    const char* name;
    int (*param)(PyObject*, VariantArg*);
    PyObject* (*result)(const VariantArg&);
};

template <size_t N>
const Converter* converter(const Converter (&table)[N], const char* name)
{
    for (const Converter& c : table)
        if (std::strcmp(c.name, name) == 0)
            return &c;
    PyErr_Format(PyExc_ValueError, "no converter named %s", name);
    return nullptr;
}

struct NamedType {
    const char* name;
    PyTypeObject* type;
};

// Each type registered by `prepare` (false or negative with the error set), then added to the
// module under its name.
template <size_t N, typename Prepare>
bool add_types(PyObject* module, const NamedType (&types)[N], Prepare prepare)
{
    for (const NamedType& entry : types) {
        if (!prepare(entry.type))
            return false;
        Py_INCREF(entry.type);
        if (PyModule_AddObject(module, entry.name, reinterpret_cast<PyObject*>(entry.type)) < 0) {
            Py_DECREF(entry.type);
            return false;
        }
    }
    return true;
}

}  // namespace probe_support
