// The value-type pattern of the 3D module's wrapper structs: what every struct shares, once. An
// instance owns the handle of one boxed managed value (kind 1); every read of a struct value
// is a new instance on a new handle. The generated code of a struct is its data (a
// PyShValueInfo, keyword lists, overload tables), its host record and the small glue of each
// member; construction, the converters, the type object and the cast built-ins are here.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>

#include "class_pattern.h"
#include "records.h"
#include "variant_arg.h"

struct PyShValueInfo {
    const char* name;  // the managed simple name, for the converter's text
    PyTypeObject* type;  // the wrapper type
    const HostRecordBase* (*host)();  // the host, bound on first use; null with an error set
    const PyHostState* (*state)();  // the aggregate host state; null with an error set
    size_t type_ops;  // the slot of "btp_TypeOf"; the cast block follows it
    bool cast_from;  // the cast block binds "btp_CastFrom" after "btp_CastTo"
};

// The host-state gate: 0 when the struct is usable, else -1 with its TypeError raised.
int PyShValue_Gate(const PyShValueInfo& info);

// tp_new: the gate, then an instance with no value yet (kind 1).
PyObject* PyShValue_New(const PyShValueInfo& info, PyTypeObject* type);
// Stores the value a constructor returned; a value held from an earlier __init__ is released.
int PyShValue_Bind(PyObject* self, void* handle);

// The argument converter: an instance of exactly the type lends its handle; another managed
// object passes when the managed side says it is assignable; anything else, None included, is
// refused with "can't build <name> value from '<type>'".
int PyShValue_FromPy(const PyShValueInfo& info, PyObject* obj, VariantArg* out);
// The result converter: None for null, else a new instance owning the handle (released when the
// instance cannot be made).
PyObject* PyShValue_ToPy(const PyShValueInfo& info, void* handle);

template <const PyShValueInfo* Info>
int PyShValue_Converter(PyObject* obj, void* out)
{
    return PyShValue_FromPy(*Info, obj, static_cast<VariantArg*>(out));
}

// The cast built-ins of a value type.
PyObject* PyShValue_TypeOf(const PyShValueInfo& info);
PyObject* PyShValue_CastTo(const PyShValueInfo& info, PyObject* value);
PyObject* PyShValue_CastFrom(const PyShValueInfo& info, PyObject* self, PyObject* type);
PyObject* PyShValue_ReinterpretObj(const PyShValueInfo& info, PyObject* value);
PyObject* PyShValue_CastAs(const PyShValueInfo& info, PyObject* value);
PyObject* PyShValue_IsAssignable(const PyShValueInfo& info, PyObject* value);
PyObject* PyShValue_GetTpExtraBind(const PyShValueInfo& info);
PyObject* PyShValue_GetTpExtraTie(const PyShValueInfo& info);

// Type objects: the struct slots, final, no base; filled once before registration readies it.
bool PyShValue_FillType(PyTypeObject& type, const char* name, PyMethodDef* methods, PyGetSetDef* getset,
                        newfunc tp_new, initproc tp_init);

// The sequence slots' shared steps: the index check and the deletion refusal (-1 with the error).
int PyShValue_CheckIndex(Py_ssize_t index);
int PyShValue_NoItemDelete(PyObject* self);

// A nullable value-type argument: the element's VariantArg, and the record that passes its
// address (no address without a value).
template <typename Record>
struct PyShNullableValueArg {
    VariantArg element{0, nullptr};
    PyNullableGenArg view{0, &element};

    PyShNullableValueArg() = default;
    PyShNullableValueArg(const PyShNullableValueArg&) = delete;
    PyShNullableValueArg& operator=(const PyShNullableValueArg&) = delete;

    Record pass()
    {
        Record record{};
        record.has_value = view.has_value;
        record.value = view.has_value ? &element : nullptr;
        return record;
    }
};

template <typename Record, int (*Convert)(PyObject*, PyNullableGenArg*)>
int PyShNullable_ValueConverter(PyObject* obj, void* out)
{
    return Convert(obj, &static_cast<PyShNullableValueArg<Record>*>(out)->view);
}

// The shared steps of the exported nullable pair of a value type.
int PyShNullable_ValueFromPy(const PyShValueInfo& info, PyObject* obj, PyNullableGenArg* arg);
PyObject* PyShNullable_ValueToPy(const PyShValueInfo& info, uint32_t has_value, void* handle);
