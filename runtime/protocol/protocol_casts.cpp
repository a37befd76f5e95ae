#include "protocol_casts.h"

#include "cast_result.h"
#include "managed_call.h"
#include "host_access.h"
#include "object_marshal.h"
#include "protocol_converters.h"
#include "py_owned.h"
#include "sysobj_translate.h"

PyObject* fn_protocol_cast_result(int32_t status, PyObject* value)
{
    if (!PyShCastOpResult_New) {
        PyErr_SetString(PyExc_TypeError, "cast results are not available before the module is initialised");
        return nullptr;
    }
    return PyShCastOpResult_New(status, value);
}

int fn_cast_source(PyObject* arg, bool none_is_null, VariantArg* value)
{
    if (none_is_null && arg == Py_None) {
        *value = VariantArg {kParamRefHandle, nullptr};
        return 1;
    }
    return fn_protocol_handle_of(arg, value);
}

PyObject* fn_cast_answer(int32_t status, void* handle, PyObject* (*wrap)(void* handle, PyTypeObject* type),
                         PyTypeObject* type)
{
    if (status == 0 || PyErr_Occurred()) {
        fn_release_clr_handle(handle);
        return status == 0 && !PyErr_Occurred() ? fn_protocol_cast_result(0, nullptr) : nullptr;
    }
    PyOwned wrapper(wrap(handle, type));  // None for a null handle; releases the handle on failure
    if (!wrapper)
        return PyErr_Occurred() ? nullptr : fn_protocol_cast_result(status, nullptr);
    return fn_protocol_cast_result(status, wrapper.get());
}

PyObject* fn_cast_entry(void* entry, PyObject* value, bool none_is_null,
                        PyObject* (*wrap)(void* handle, PyTypeObject* type), PyTypeObject* type)
{
    PyShHandleKeep keep;
    VariantArg source {kVariantRefHandle, nullptr};
    int read = fn_cast_source(value, none_is_null, &source);
    if (read <= 0)
        return read < 0 ? nullptr : fn_protocol_cast_result(0, nullptr);
    void* handle = nullptr;
    int32_t status = PyShManaged(reinterpret_cast<int32_t (*)(VariantArg*, void**)>(entry))(&source, &handle);
    return fn_cast_answer(status, handle, wrap, type);
}

PyObject* fn_is_assignable_entry(void* entry, PyObject* value)
{
    PyShHandleKeep keep;
    VariantArg source {kVariantRefHandle, nullptr};
    int read = fn_cast_source(value, false, &source);
    if (read < 0)
        return nullptr;
    if (read == 0)
        Py_RETURN_FALSE;
    int32_t yes = PyShManaged(reinterpret_cast<int32_t (*)(VariantArg*)>(entry))(&source);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(yes != 0);
}

PyObject* fn_protocol_type_of(bool (*gate)(), int (*type_of)(void**))
{
    if (gate())
        return nullptr;
    void* type = nullptr;
    if (type_of(&type) == 0 && PyErr_Occurred()) {
        fn_release_clr_handle(type);
        return nullptr;
    }
    return wrpPye_conv_clr_to_py_FFFFFFF_Type(type);
}

PyObject* fn_protocol_cast(PyObject* arg, PyTypeObject* type, bool (*gate)(), bool none_is_null,
                           int (*cast)(const VariantArg&, void**))
{
    if (gate())
        return nullptr;
    PyShHandleKeep keep;
    VariantArg value {kParamRefHandle, nullptr};
    int read = fn_cast_source(arg, none_is_null, &value);
    if (read <= 0)
        return read < 0 ? nullptr : fn_protocol_cast_result(0, nullptr);
    void* out = nullptr;
    int status = cast(value, &out);
    return fn_cast_answer(status, out, fn_conv_clr_sealtp_to_py_sealtp, type);
}

PyObject* fn_protocol_is_assignable(PyObject* arg, bool (*gate)(), int (*is_assignable)(VariantArg&))
{
    if (gate())
        return nullptr;
    PyShHandleKeep keep;
    VariantArg value {kParamRefHandle, nullptr};
    int read = fn_cast_source(arg, false, &value);
    if (read <= 0) {
        if (read < 0)
            return nullptr;
        Py_RETURN_FALSE;
    }
    int assignable = is_assignable(value);
    if (PyErr_Occurred())
        return nullptr;
    return PyBool_FromLong(assignable != 0);
}

PyObject* fn_protocol_refuse_reinterpret(PyObject* arg, PyTypeObject* type)
{
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(arg)->tp_name, type->tp_name);
    return nullptr;
}
