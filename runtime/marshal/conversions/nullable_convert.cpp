#include "nullable_convert.h"

#include "py_owned.h"

namespace {

bool require_enum_type(PyObject* enum_type, const char* enum_name)
{
    if (enum_type == nullptr || !PyType_Check(enum_type)) {
        PyErr_Format(PyExc_TypeError, "enum type '%s' is not initialized", enum_name);
        return false;
    }
    return true;
}

}  // namespace

int fn_conv_py_enum_to_clr_nullable(PyObject* value, PyObject* enum_type, const char* enum_name, PyNullableGenArg* arg)
{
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

PyObject* fn_conv_clr_nullable_to_py_enum(PyObject* enum_type, const char* enum_name, uint32_t has_value, int32_t value)
{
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

PyObject* fn_take_py_nullable_object(PyObject* value)
{
    // A value without its object means the managed side failed to build it.
    if (value == nullptr && !PyErr_Occurred()) {
        PyErr_BadInternalCall();
    }
    return value;
}
