#include "casting_functions.h"

#include "addon_ids.h"
#include "managed_call.h"
#include "error_raisers.h"
#include "host_access.h"
#include "interned_ids.h"
#include "module_support.h"
#include "object_host.h"
#include "object_marshal.h"
#include "py_owned.h"
#include "variant_arg.h"

extern "C" {
int (*PyShCastOpResult_IsType)(PyObject*) = nullptr;
}

namespace {

const char* type_name(PyObject* type)
{
    return reinterpret_cast<PyTypeObject*>(type)->tp_name;
}

// hasattr semantics: only AttributeError means "absent"; any other error is reported (-1).
int lookup_optional(PyObject* obj, PyObject* name, PyObject** value)
{
    return PyShObject_LookupOptionalAttr(obj, name, value);
}

// Raises `exception` with `format`, whose one %U is the str() of `value`. When that str()
// raises, the value is shown in the interpreter's default form (which runs no code of the
// value's class) and the error from str() becomes the cause of the one raised here.
void raise_naming(PyObject* exception, const char* format, PyObject* value)
{
    PyOwned text(PyObject_Str(value));
    if (text) {
        PyErr_Format(exception, format, text.get());
        return;
    }
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    text.reset(PyType_Check(value) ? PyType_Type.tp_repr(value) : PyBaseObject_Type.tp_repr(value));
    if (!text) {
        // Not even the default form could be made (memory): that error stands.
        Py_XDECREF(type);
        Py_XDECREF(error);
        Py_XDECREF(traceback);
        return;
    }
    PyErr_Restore(type, error, traceback);
    PyShlErr_ChainFormat(exception, format, text.get());
}

// The enumeration case: the member's own unified enumeration object stands for it.
int take_uni_enum(PyObject* candidate, PyObject** subject, PyObject** owned_subject)
{
    PyObject* uni = PyObject_CallMethodObjArgs(candidate, PyWrpIdCastMeth_AsUniEnum, nullptr);
    if (!uni)
        return -1;
    *subject = uni;
    *owned_subject = uni;
    return 1;
}

// Checks what a _cast_to/_cast_from/_cast_as built-in returned (and takes it over):
// 1 with *value set (new reference) when the cast succeeded, 0 when it reported failure,
// -1 with an exception.
int take_cast_result(PyObject* result, PyObject* method, PyObject** value)
{
    if (!result && PyErr_Occurred())
        return -1;
    if (!result || !PyShCastOpResult_IsType || !PyShCastOpResult_IsType(result)) {
        const char* name = result ? Py_TYPE(result)->tp_name : "NULL";
        PyErr_Format(PyExc_TypeError, "The %U method is expected to return a 'cast' operation result , not '%.200s'",
                     method, name);
        Py_XDECREF(result);
        return -1;
    }
    PyShCastOpResultObject* cast = reinterpret_cast<PyShCastOpResultObject*>(result);
    int succeeded = cast->status != 0;
    if (succeeded) {
        *value = cast->result_value ? cast->result_value : Py_None;
        Py_INCREF(*value);
    }
    Py_DECREF(result);
    return succeeded;
}

bool check_pair(PyObject* args, const char* function)
{
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes exactly 2 positional arguments (%i given)", function,
                     static_cast<int>(given));
        return false;
    }
    return true;
}

// The (object, type) arguments of as_of, is_assignable and is_typeof_eq, checked in that
// order. With `raise`, both must be wrappers; without it only an exception fails.
struct ObjectTypeArgs {
    PyObject* obj = nullptr;
    PyObject* type = nullptr;
    PyObject* subject = nullptr;
    PyOwned owned_subject;
    int obj_is_wrapper = 0;
    int type_is_wrapper = 0;

    bool parse(PyObject* args, const char* function, int raise)
    {
        if (!check_pair(args, function))
            return false;
        obj = PyTuple_GET_ITEM(args, 0);
        type = PyTuple_GET_ITEM(args, 1);
        PyObject* owned = nullptr;
        obj_is_wrapper = fn_assert_given_obj(obj, raise, &subject, &owned);
        owned_subject.reset(owned);
        if (obj_is_wrapper < 0 || (raise && !obj_is_wrapper))
            return false;
        type_is_wrapper = fn_assert_given_tp(type, raise);
        return !(type_is_wrapper < 0 || (raise && !type_is_wrapper));
    }

    bool both_wrappers() const { return obj_is_wrapper && type_is_wrapper; }
};

PyObject* raise_unable_to_cast(PyObject* subject, PyObject* dst_type)
{
    PyObject* description = fn_get_unable_cast_obj_str(subject);
    if (!description)
        return nullptr;
    PyErr_Format(PyExc_ValueError, "Unable to cast %U to %.200s type", description, type_name(dst_type));
    Py_DECREF(description);
    return nullptr;
}

}  // namespace

int fn_assert_given_tp(PyObject* candidate, int raise)
{
    if (!PyType_HasFeature(Py_TYPE(candidate), Py_TPFLAGS_TYPE_SUBCLASS)) {
        // The fixed part of the text names the type `type` itself.
        raise_naming(PyExc_TypeError, "Argument 'type' must be type object, not %U", candidate);
        return -1;
    }
    bool wrapper = false;
    PyObject* assert_tp = nullptr;
    int found = lookup_optional(candidate, PyWrpIdCastMeth_AssertTp, &assert_tp);
    if (found < 0)
        return -1;
    if (found) {
        PyOwned result(PyObject_CallFunctionObjArgs(assert_tp, nullptr));
        Py_DECREF(assert_tp);
        if (!result.get())
            return -1;
        wrapper = result.get() == Py_True || result.get() == Py_Ellipsis;
    } else {
        PyObject* castable = nullptr;
        int has = lookup_optional(candidate, PyWrpIdMarkattr_VelmorClrCastableObj, &castable);
        Py_XDECREF(castable);
        if (has < 0)
            return -1;
        wrapper = has != 0;
    }
    if (wrapper)
        return 1;
    if (raise)
        raise_naming(PyExc_ValueError, "Argument 'type' must be a wrapper-type, not %U type", candidate);
    return 0;
}

int fn_assert_given_obj(PyObject* candidate, int raise, PyObject** subject, PyObject** owned_subject)
{
    *owned_subject = nullptr;
    if (candidate == Py_None) {
        *subject = candidate;
        return 1;
    }
    PyObject* assert_tp = nullptr;
    int found = lookup_optional(candidate, PyWrpIdCastMeth_AssertTp, &assert_tp);
    if (found < 0)
        return -1;
    if (found) {
        PyOwned result(PyObject_CallFunctionObjArgs(assert_tp, nullptr));
        Py_DECREF(assert_tp);
        if (!result.get())
            return -1;
        if (result.get() == Py_Ellipsis)
            return take_uni_enum(candidate, subject, owned_subject);
        if (result.get() == Py_True) {
            *subject = candidate;
            return 1;
        }
    } else {
        PyObject* found_mark = nullptr;
        if (lookup_optional(candidate, PyWrpIdMarkattr_VelmorClrCastableObj, &found_mark) < 0)
            return -1;
        PyOwned mark(found_mark);
        if (!mark.get()) {
            // absent: not a wrapper object
        } else if (mark.get() == Py_Ellipsis) {
            return take_uni_enum(candidate, subject, owned_subject);
        } else {
            *subject = candidate;
            return 1;
        }
    }
    if (raise)
        PyErr_Format(PyExc_ValueError, "Argument must be a wrapper type object, not '%.200s'",
                     Py_TYPE(candidate)->tp_name);
    return 0;
}

PyObject* fn_get_unable_cast_obj_str(PyObject* value)
{
    if (value == Py_None)
        return PyUnicode_FromFormat("%S", value);
    PyShHandleKeep keep;
    VariantArg handle = {0, nullptr};
    int read = fn_conv_py_obj_to_clr_gen_not_null_handle(value, &handle);
    if (read < 0)
        return nullptr;
    if (read > 0) {
        PyObject* name = nullptr;
        const ObjectHost* objects = fn_object_host_or_raise();
        if (objects && PyShManagedCall([&] { return objects->get_type_name(&handle, &name); }) && name
            && !PyErr_Occurred()) {
            PyObject* text = PyUnicode_FromFormat("a '%U' .Net object", name);
            Py_DECREF(name);
            return text;
        }
        Py_XDECREF(name);
        if (PyShlErr_PendingMustPropagate())
            return nullptr;
        PyErr_Clear();
    }
    return PyUnicode_FromFormat("a %s object", Py_TYPE(value)->tp_name);
}

PyObject* fn_do_is_typeof_eq(PyObject* type, PyObject* value)
{
    PyOwned clr_type(PyObject_CallMethodObjArgs(type, PyWrpIdCastMeth_TypeOf, nullptr));
    if (!clr_type.get())
        return nullptr;
    auto not_a_type = [&clr_type]() -> PyObject* {
        PyErr_Format(PyExc_TypeError,
                     "The %U method is expected to return an object of the wrapper-type of .Net System.Type, "
                     "not '%.200s'",
                     PyWrpIdCastMeth_TypeOf, Py_TYPE(clr_type.get())->tp_name);
        return nullptr;
    };
    PyShHandleKeep keep;
    void* type_handle = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(clr_type.get(), &type_handle);
    if (read < 0)
        return nullptr;
    if (read == 0)
        return not_a_type();
    VariantArg subject = {0, nullptr};
    read = fn_conv_py_obj_to_clr_gen_handle(value, &subject);
    if (read < 0)
        return nullptr;
    if (read == 0) {
        PyErr_Format(PyExc_ValueError, "Argument type must be a wrapper-type object, not '%.200s'",
                     Py_TYPE(value)->tp_name);
        return nullptr;
    }
    const ObjectHost* objects = fn_object_host_or_raise();
    if (!objects)
        return nullptr;
    int result = PyShManagedCall([&] { return objects->is_type_of(type_handle, &subject); });
    if ((result == 0 || result == 1) && !PyErr_Occurred())
        return PyBool_FromLong(result);
    if (result == -2)
        return not_a_type();
    if (!PyErr_Occurred())
        PyErr_SetString(PyExc_SystemError, "type test failed without an error");
    return nullptr;
}

PyObject* fn_do_is_assignable(PyObject* type, PyObject* value)
{
    PyObject* result = PyObject_CallMethodObjArgs(type, PyWrpIdCastMeth_IsAssignable, value, nullptr);
    if (!result || PyBool_Check(result))
        return result;
    PyErr_Format(PyExc_TypeError, "The %U method is expected to return a bool, not '%.200s'",
                 PyWrpIdCastMeth_IsAssignable, Py_TYPE(result)->tp_name);
    Py_DECREF(result);
    return nullptr;
}

PyObject* fn_cast(PyObject*, PyObject* args)
{
    if (!check_pair(args, "cast"))
        return nullptr;
    PyObject* dst_type = PyTuple_GET_ITEM(args, 0);
    PyObject* obj = PyTuple_GET_ITEM(args, 1);
    if (fn_assert_given_tp(dst_type, 1) != 1)
        return nullptr;
    PyObject* subject = nullptr;
    PyObject* owned = nullptr;
    if (fn_assert_given_obj(obj, 1, &subject, &owned) != 1)
        return nullptr;
    PyOwned owned_subject(owned);

    PyObject* value = nullptr;
    int status = take_cast_result(PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_CastTo, subject, nullptr),
                                  PyWrpIdCastMeth_CastTo, &value);
    if (status != 0)
        return status > 0 ? value : nullptr;
    if (subject == Py_None) {
        PyShlErr_FormatText(PyExc_ValueError, "Unable to cast %S to %.200s type", subject, type_name(dst_type));
        return nullptr;
    }
    PyObject* clr_type = PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_TypeOf, nullptr);
    if (!clr_type)
        return nullptr;
    PyObject* from = PyObject_CallMethodObjArgs(subject, PyWrpIdCastMeth_CastFrom, clr_type, nullptr);
    Py_DECREF(clr_type);
    status = take_cast_result(from, PyWrpIdCastMeth_CastFrom, &value);
    if (status < 0)
        return nullptr;
    if (status == 0)
        return raise_unable_to_cast(subject, dst_type);
    PyOwned converted(value);
    return PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_ReInterpretObj, converted.get(), nullptr);
}

PyObject* fn_as_of(PyObject*, PyObject* args)
{
    ObjectTypeArgs in;
    if (!in.parse(args, "as_of", 1))
        return nullptr;
    PyObject* value = nullptr;
    int status = take_cast_result(PyObject_CallMethodObjArgs(in.type, PyWrpIdCastMeth_CastAs, in.subject, nullptr),
                                  PyWrpIdCastMeth_CastAs, &value);
    if (status < 0)
        return nullptr;
    if (status == 0)
        return raise_unable_to_cast(in.subject, in.type);
    return value;
}

PyObject* fn_is_assignable(PyObject*, PyObject* args)
{
    ObjectTypeArgs in;
    if (!in.parse(args, "is_assignable", 0))
        return nullptr;
    if (in.both_wrappers())
        return fn_do_is_assignable(in.type, in.subject);
    int is_instance = PyObject_IsInstance(in.obj, in.type);
    if (is_instance < 0)
        return nullptr;
    return PyBool_FromLong(is_instance);
}

PyObject* fn_is_typeof_eq(PyObject*, PyObject* args)
{
    ObjectTypeArgs in;
    if (!in.parse(args, "is_typeof_eq", 0))
        return nullptr;
    if (in.both_wrappers())
        return fn_do_is_typeof_eq(in.type, in.subject);
    return PyBool_FromLong(reinterpret_cast<PyObject*>(Py_TYPE(in.obj)) == in.type);
}

PyObject* fn_type_of(PyObject*, PyObject* ptype)
{
    if (fn_assert_given_tp(ptype, 1) != 1)
        return nullptr;
    return PyObject_CallMethodObjArgs(ptype, PyWrpIdCastMeth_TypeOf, nullptr);
}
