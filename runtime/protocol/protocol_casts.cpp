#include "protocol_casts.h"

#include "cast_result.h"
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
    VariantArg value {kParamRefHandle, nullptr};
    if (!(none_is_null && arg == Py_None)) {
        int read = fn_protocol_handle_of(arg, &value);
        if (read < 0)
            return nullptr;
        if (read == 0)
            return fn_protocol_cast_result(0, nullptr);
    }
    void* out = nullptr;
    int status = cast(value, &out);
    if (status == 0) {
        fn_release_clr_handle(out);
        return fn_protocol_cast_result(0, nullptr);
    }
    if (status == -1 && PyErr_Occurred()) {
        fn_release_clr_handle(out);
        return nullptr;
    }
    PyOwned result(fn_conv_clr_sealtp_to_py_sealtp(out, type));  // None for a null handle
    if (!result) {
        // The converter released the handle.
        if (PyErr_Occurred())
            return nullptr;
        return fn_protocol_cast_result(status, nullptr);
    }
    return fn_protocol_cast_result(status, result.get());
}

PyObject* fn_protocol_is_assignable(PyObject* arg, bool (*gate)(), int (*is_assignable)(VariantArg&))
{
    if (gate())
        return nullptr;
    VariantArg value {kParamRefHandle, nullptr};
    int read = fn_protocol_handle_of(arg, &value);
    if (read < 0)
        return nullptr;
    if (read == 0)
        Py_RETURN_FALSE;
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
