/*
 * Moves values of five interface types between Python and the managed side. Each inbound converter
 * hands its wrapper type, host gate, assignability test and optional Python object test to one
 * shared routine, which fills a VariantArg. Each outbound converter names the wrapper type to one
 * shared result routine. The inbound side lends handles and objects without taking a reference, so
 * the argument must stay alive for as long as the VariantArg is used.
 */
#include "protocol_converters.h"

#include "collection_types.h"
#include "interface_types.h"
#include "module_support.h"
#include "string_convert.h"

// Tries the cheapest match first and writes `out` only on the paths that return 1, so a refused
// argument leaves it untouched. `refusal` is used as a format string and must hold exactly one %s.
int fn_protocol_param(PyObject* obj, VariantArg* out, PyTypeObject* own, bool (*gate)(),
                      int (*is_assignable)(VariantArg&), int (*python_kind)(PyObject*), const char* refusal)
{
    if (obj == Py_None) {
        out->kind = kParamRefHandle;
        out->value = nullptr;
        return 1;
    }
    // The exact type needs neither gate nor host call. An instance whose handle is still null
    // passes as a null reference, just as None does.
    if (Py_TYPE(obj) == own) {
        out->kind = kParamRefHandle;
        out->value = reinterpret_cast<PySealTpObject*>(obj)->handle;
        return 1;
    }
    VariantArg value {kParamRefHandle, nullptr};
    int read = fn_protocol_handle_of(obj, &value);
    if (read < 0)
        return 0;
    // A wrapper is judged by the host alone: if it is not assignable, control drops to the
    // TypeError and `python_kind` is not tried.
    if (read > 0) {
        if (gate())
            return 0;
        int assignable = is_assignable(value);
        // The int result cannot be told apart from a failure, so a pending exception is checked
        // before the answer is used.
        if (PyErr_Occurred())
            return 0;
        if (assignable) {
            *out = value;
            return 1;
        }
    } else if (python_kind) {
        int kind = python_kind(obj);
        if (kind >= 0) {
            // Runs before `out` is written, and the bare return of 0 relies on this check having
            // raised.
            if (!fn_refuse_surrogate_items(obj))
                return 0;
            out->kind = kind;
            out->value = obj;
            return 1;
        }
    }
    PyErr_Format(PyExc_TypeError, refusal, Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* fn_protocol_result(const VariantArg& value, PyTypeObject* type)
{
    if (value.kind == kInOwnedPyObject || value.kind == kInLentPyObject) {
        PyObject* obj = static_cast<PyObject*>(value.value);
        if (!obj) {
            PyErr_SetString(PyExc_SystemError, "a Python object value from the managed side is null");
            return nullptr;
        }
        // A lent object needs a new reference because the caller will own the result; an owned one
        // already carries the reference being passed on.
        if (value.kind == kInLentPyObject)
            Py_INCREF(obj);
        return obj;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(value.value, type);  // None for null; releases on failure
}

namespace {

int iterator_kind(PyObject* obj)
{
    return PyIter_Check(obj) ? kParamPyObject : -1;
}

int iterable_kind(PyObject* obj)
{
    return PyShlObject_HasIter(obj) ? kParamPyObject : -1;
}

// Both tests must hold: an object that can be iterated but has no length yields -1 and is refused.
int collection_kind(PyObject* obj)
{
    return PyShlObject_HasLength(obj) && PyShlObject_HasIter(obj) ? kParamPyObject : -1;
}

int list_kind(PyObject* obj)
{
    return fn_protocol_list_kind(obj);
}

}  // namespace

int wrpPye_conv_py_to_clr_idisposable(PyObject* obj, VariantArg* out)
{
    // With no Python object test, only None and wrappers can be accepted here.
    return fn_protocol_param(obj, out, &wrpPye_tyds_IDisposableWrapper, PyShIDisposableTraits::gate,
                             PyShIDisposableTraits::is_assignable, nullptr, "can't build IDisposable value from '%s'");
}

int wrpPye_conv_py_to_clr_iter(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IterWrapper, PyShIterTraits::gate, PyShIterTraits::is_assignable,
                             iterator_kind, "can't build IEnumerator value from '%s'");
}

int wrpPye_conv_py_to_clr_iterable(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IterableWrapper, PyShIterableTraits::gate,
                             PyShIterableTraits::is_assignable, iterable_kind,
                             "can't build IEnumerable value from '%s'");
}

int wrpPye_conv_py_to_clr_icollection(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IColWrapper, PyShIColTraits::gate, PyShIColTraits::is_assignable,
                             collection_kind, "can't build List value from '%s'");
}

int wrpPye_conv_py_to_clr_ilist(PyObject* obj, VariantArg* out)
{
    return fn_protocol_param(obj, out, &wrpPye_tyds_IListWrapper, PyShIListTraits::gate, PyShIListTraits::is_assignable,
                             list_kind, "can't build List value from '%s'");
}

PyObject* wrpPye_conv_clr_to_py_idisposable(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IDisposableWrapper);
}

PyObject* wrpPye_conv_clr_to_py_iter(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IterWrapper);
}

PyObject* wrpPye_conv_clr_to_py_iterable(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IterableWrapper);
}

PyObject* wrpPye_conv_clr_to_py_icollection(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IColWrapper);
}

PyObject* wrpPye_conv_clr_to_py_ilist(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_IListWrapper);
}
