#include "nullable_convert.h"

#include "datetime_convert.h"
#include "py_owned.h"
#include "scalar_convert.h"

namespace {

// The bool element crosses as one byte.
int convert_bool_byte(PyObject* value, uint8_t* out) {
    bool flag = false;
    if (!fn_conv_py_bool_to_clr_bool(value, &flag)) {
        return 0;
    }
    *out = flag ? 1 : 0;
    return 1;
}

bool require_enum_type(PyObject* enum_type, const char* enum_name) {
    if (enum_type == nullptr || !PyType_Check(enum_type)) {
        PyErr_Format(PyExc_TypeError, "enum type '%s' is not initialized", enum_name);
        return false;
    }
    return true;
}

}  // namespace

int fn_conv_py_enum_to_clr_nullable(PyObject* value, PyObject* enum_type, const char* enum_name,
                                    PyNullableGenArg* arg) {
    if (value == Py_None) {
        return 1;
    }
    if (!require_enum_type(enum_type, enum_name)) {
        return 0;
    }
    if (!PyObject_TypeCheck(value, reinterpret_cast<PyTypeObject*>(enum_type))) {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", enum_name, Py_TYPE(value)->tp_name);
        return 0;
    }
    const long element = PyLong_AsLong(value);
    if (element == -1 && PyErr_Occurred()) {
        return 0;
    }
    *static_cast<int32_t*>(arg->value) = static_cast<int32_t>(element);
    arg->has_value = 1;
    return 1;
}

PyObject* fn_conv_clr_nullable_to_py_enum(PyObject* enum_type, const char* enum_name, uint32_t has_value,
                                          int32_t value) {
    if (!has_value) {
        Py_RETURN_NONE;
    }
    if (!require_enum_type(enum_type, enum_name)) {
        return nullptr;
    }
    PyOwned number(PyLong_FromLong(value));
    if (!number) {
        return nullptr;
    }
    return PyObject_CallFunctionObjArgs(enum_type, number.get(), nullptr);
}

int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_1C150A13(PyObject* value, PyNullableGenArg* arg) {
    return fn_conv_py_to_clr_nullable<int32_t, fn_conv_py_long_to_clr_int32>(value, arg);
}

int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_422E2CC8(PyObject* value, PyNullableGenArg* arg) {
    return fn_conv_py_to_clr_nullable<uint8_t, convert_bool_byte>(value, arg);
}

int wrpPygn_conv_py_to_clr_NullBlittPyToCsArg_67DCD58E(PyObject* value, PyNullableGenArg* arg) {
    return fn_conv_py_to_clr_nullable<int64_t, fn_conv_py_datetime_to_clr_datetime>(value, arg);
}

PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_1C150A13(const NullBlittCsToPyArg_1C150A13& value) {
    if (!value.has_value) {
        Py_RETURN_NONE;
    }
    return PyLong_FromLong(value.value);
}

PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_422E2CC8(const NullBlittCsToPyArg_422E2CC8& value) {
    if (!value.has_value) {
        Py_RETURN_NONE;
    }
    return PyBool_FromLong(value.value != 0);
}

PyObject* wrpPygn_conv_clr_to_py_NullBlittCsToPyArg_67DCD58E(const NullBlittCsToPyArg_67DCD58E& value) {
    if (!value.has_value) {
        Py_RETURN_NONE;
    }
    // A value without its object means the managed side failed to build it.
    if (value.value == nullptr && !PyErr_Occurred()) {
        PyErr_BadInternalCall();
    }
    return value.value;
}
