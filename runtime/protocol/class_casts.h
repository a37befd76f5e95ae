// What the wrapper types of managed classes (arrays, array lists, collection bases, streams)
// add to the cast built-ins and converters of the interface types: their hosts take the object's handle in
// "btp_IsAssignable" and "btp_CastAs" and have "btp_ReInterpretObj"; their converters accept Python collections.
// `Traits` derives from PyShClassCastCalls<Host> and gives `type()`, `state()` (the type's
// PyHostState) and `build_name` (the converter's TypeError text).
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

#include "collection_types.h"
#include "error_raisers.h"
#include "host_access.h"
#include "host_state.h"
#include "module_internal.h"
#include "object_marshal.h"
#include "protocol_casts.h"
#include "protocol_converters.h"
#include "sysobj_translate.h"
#include "variant_arg.h"
#include "wrapper_layout.h"

VELMOR_INTERNAL_BEGIN
namespace class_casts {

// The gate over the type's state: true with the TypeError raised.
template <typename Traits>
bool gate()
{
    return PyShHostState_Check(Traits::state()) < 0;
}

// A new wrapper of the type owning `handle`; the handle is released when none can be made.
template <typename Traits>
PyObject* wrap_owned(void* handle)
{
    PyTypeObject* type = Traits::type();
    PyObject* self = type->tp_new(type, nullptr, nullptr);
    if (self == nullptr) {
        fn_release_clr_handle(handle);
        return nullptr;
    }
    fn_inline_handle(self) = handle;
    return self;
}

// The managed-object tests that open every parameter converter (None, an instance of the type
// or a subtype, a foreign wrapper the host finds assignable): 1 converted, 0 failed (error
// set), -1 not a managed object (nothing set; the caller goes on to the Python collections).
template <typename Traits>
int param_managed(PyObject* obj, VariantArg* out)
{
    if (obj == Py_None) {
        *out = VariantArg {kParamRefHandle, nullptr};
        return 1;
    }
    if (PyObject_TypeCheck(obj, Traits::type())) {
        *out = VariantArg {kParamRefHandle, fn_inline_handle(obj)};
        return 1;
    }
    void* handle = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &handle);
    if (read < 0)
        return 0;
    if (read == 0)
        return -1;
    if (gate<Traits>())
        return 0;
    int assignable = Traits::host()->btp_IsAssignable(handle);
    if (PyErr_Occurred())
        return 0;
    if (!assignable) {
        PyErr_Format(PyExc_TypeError, Traits::build_name, Py_TYPE(obj)->tp_name);
        return 0;
    }
    *out = VariantArg {kParamRefHandle, handle};
    return 1;
}

// The collection converters add Python lists (kind 2) and other sized sequences (kind 3).
template <typename Traits>
int param_collection(PyObject* obj, VariantArg* out)
{
    int managed = param_managed<Traits>(obj, out);
    if (managed >= 0)
        return managed;
    int kind = fn_protocol_list_kind(obj);
    if (kind >= 0) {
        *out = VariantArg {kind, obj};
        return 1;
    }
    PyErr_Format(PyExc_TypeError, Traits::build_name, Py_TYPE(obj)->tp_name);
    return 0;
}

// `_cast_as`: only a reference object's handle is offered; anything else is not castable.
template <typename Traits>
PyObject* cast_as(PyObject*, PyObject* arg)
{
    if (gate<Traits>())
        return nullptr;
    PyShHandleKeep keep;
    void* handle = nullptr;
    int read = fn_conv_py_obj_to_clr_refobj_not_null_handle(arg, &handle);
    if (read < 0)
        return nullptr;
    if (read == 0)
        return fn_protocol_cast_result(0, nullptr);
    void* out = nullptr;
    int status = Traits::host()->btp_CastAs(handle, &out);
    if (status == 0 || (status == -1 && PyErr_Occurred())) {
        fn_release_clr_handle(out);
        return status == 0 ? fn_protocol_cast_result(0, nullptr) : nullptr;
    }
    if (out == nullptr)
        return fn_protocol_cast_result(status, Py_None);
    PyObject* wrapper = wrap_owned<Traits>(out);
    if (wrapper == nullptr)
        return PyErr_Occurred() ? nullptr : fn_protocol_cast_result(status, nullptr);
    PyObject* made = fn_protocol_cast_result(status, wrapper);
    Py_DECREF(wrapper);
    return made;
}

// `_reinterpret_obj`: None or a "velmor.brenlow" Object, seen as an object of this class.
template <typename Traits>
PyObject* reinterpret_obj(PyObject* arg)
{
    if (gate<Traits>())
        return nullptr;
    void* handle = nullptr;
    if (!wrpPye_tran_py_to_clr_FFFFFFF_Object(arg, &handle)) {
        if (PyShlErr_PendingMustPropagate())
            return nullptr;
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                     Py_TYPE(arg)->tp_name);
        return nullptr;
    }
    void* out = nullptr;
    if (Traits::host()->btp_ReInterpretObj(handle, &out) == 0 && PyErr_Occurred()) {
        fn_release_clr_handle(out);
        return nullptr;
    }
    if (out == nullptr)
        Py_RETURN_NONE;
    return wrap_owned<Traits>(out);
}

template <typename Traits>
PyObject* reinterpret_obj_method(PyObject*, PyObject* arg)
{
    return reinterpret_obj<Traits>(arg);
}

// The validity function of a type: the state's message when the state is invalid.
template <typename Traits>
bool is_not_valid(std::string& message)
{
    const PyHostState& state = Traits::state();
    if (!state.invalid)
        return false;
    message = state.message;
    return true;
}

}  // namespace class_casts
VELMOR_INTERNAL_END

// The eight built-ins that end the method table of a class wrapper type.
#define VELMOR_CLASS_CAST_METHODS(Traits)                                                                              \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                                                        \
        {"_type_of", ProtocolCastBuiltins<Traits>::type_of, METH_STATIC | METH_NOARGS, nullptr},                       \
        {"_cast_to", ProtocolCastBuiltins<Traits>::cast_to, METH_STATIC | METH_O, nullptr},                            \
        {"_cast_from", ProtocolCastBuiltins<Traits>::cast_from, METH_O, nullptr},                                      \
        {"_is_assignable", ProtocolCastBuiltins<Traits>::is_assignable, METH_STATIC | METH_O, nullptr},                \
        {"_reinterpret_obj", class_casts::reinterpret_obj_method<Traits>, METH_STATIC | METH_O, nullptr},              \
        {"_cast_as", class_casts::cast_as<Traits>, METH_STATIC | METH_O, nullptr},                                     \
    {                                                                                                                  \
        "_vlmsc2p_asserttp", wrapPySealTp_vlmsc2p_asserttp, METH_CLASS | METH_NOARGS, nullptr                          \
    }
