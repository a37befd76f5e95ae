#include "type_functions.h"

#include "error_raisers.h"
#include "host_access.h"
#include "interned_ids.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "safe_target_handle.h"
#include "type_import.h"
#include "wrapper_layout.h"

extern "C" {
PyObject*** PyWrpIdUcsbTpNamesGlobAreaSign = nullptr;
}

namespace {

// The list at `index`, never reading past the table's terminating null entry.
PyObject** names_at(int32_t index)
{
    PyObject*** table = PyWrpIdUcsbTpNamesGlobAreaSign;
    if (table == nullptr || index < 0)
        return nullptr;
    for (int32_t i = 0; i <= index; ++i) {
        if (table[i] == nullptr)
            return nullptr;
    }
    return table[index];
}

void* call_extra_method(PyObject** names, int32_t flag, PyObject** out, PyObject* method)
{
    *out = nullptr;
    PyObject* result = nullptr;
    {
        PyOwned type(PyShImport_ImportTypeEx(names));
        if (type)
            result = PyObject_CallMethodObjArgs(type.get(), method, nullptr);
    }
    if (result == nullptr) {
        // Optional (a flag): its failure reads as none, but an interrupt waits for the call's return.
        if (flag != 0 && !PyShlErr_KeepForReturn())
            PyErr_Clear();
        return nullptr;
    }
    // The caller keeps the result: it holds the managed binding alive.
    *out = result;
    if (fn_is_safe_target_handle(result)) {
        void* handle = fn_safe_target_handle_value(result);
        if (handle == nullptr && flag != 0)
            PyErr_Format(PyExc_ValueError,
                         "The method '%U' returned a handle that is not set to an object instance (NULL)", method);
        return handle;
    }
    if (flag == 0)
        PyErr_Format(PyExc_TypeError, "The %U method is expected to return a target object safe handle, not '%.200s'",
                     method, Py_TYPE(result)->tp_name);
    return nullptr;
}

}  // namespace

void* fn_gettpextrabind_of(int32_t index, int32_t flag, PyObject** out)
{
    PyObject** names = names_at(index);
    if (names == nullptr) {
        *out = nullptr;
        if (flag == 0)
            PyErr_Format(PyExc_IndexError, "the module has no type-name list at index %d", static_cast<int>(index));
        return nullptr;
    }
    return call_extra_method(names, flag, out, PyWrpIdCastMeth_GetTpExtraBind);
}

void* fn_gettpextratie(PyObject** names, int32_t flag, PyObject** out)
{
    return call_extra_method(names, flag, out, PyWrpIdCastMeth_GetTpExtraTie);
}

PyObject* fn_from_obj_and_pytype(PyObject** names, VariantArg* value)
{
    PyOwned type_object(PyShImport_ImportTypeEx(names));
    if (!type_object) {
        // Whatever the value owns is released; a value-type handle is a handle like any other.
        if (value->kind == kInOwnedPyObject)
            Py_XDECREF(static_cast<PyObject*>(value->value));
        else if (value->kind != kInLentPyObject)
            fn_release_clr_handle(value->value);
        return nullptr;
    }
    if (value->kind == kInLentPyObject || value->kind == kInOwnedPyObject)
        return fn_conv_clr_icnpt_to_py_icnpt(*value, reinterpret_cast<PyTypeObject*>(type_object.get()));
    PyTypeObject* type = reinterpret_cast<PyTypeObject*>(type_object.get());
    if (PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE))
        return fn_conv_clr_derivltp_to_py_derivltp(value->value, type);
    // The type comes by name from the managed side: only a wrapper type may have a handle
    // stored in its instances.
    if (value->value != nullptr && !fn_has_wrapper_layout(type)) {
        fn_release_clr_handle(value->value);
        PyErr_Format(PyExc_TypeError, "'%.200s' is not a wrapper type", type->tp_name);
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(value->value, type);
}

PyObject* fn_from_enum_and_pytype(PyObject** names, PyObject* number)
{
    PyOwned taken(number);
    if (number == nullptr) {
        PyErr_SetString(PyExc_SystemError, "no enumeration value was given");
        return nullptr;
    }
    PyOwned type(PyShImport_ImportTypeEx(names));
    if (!type)
        return nullptr;
    return PyObject_CallFunctionObjArgs(type.get(), number, nullptr);
}
