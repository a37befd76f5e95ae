#include "generic_runtime.h"

#include "array_types.h"
#include "collection_types.h"
#include "protocol_gates.h"

PyHostState fn_gn_state(PyShGnQuery own, std::initializer_list<PyShGnQuery> referenced)
{
    PyHostState state;
    if (own(state.message)) {
        state.invalid = true;
        return state;
    }
    for (PyShGnQuery query : referenced) {
        if (query(state.message)) {
            state.invalid = true;
            state.ref_not_init = true;
            break;
        }
    }
    return state;
}

int fn_gn_conv_int32_array_item(PyObject* obj, VariantArg* out, PyObject** items)
{
    *items = nullptr;
    if (!wrpPygn_conv_py_to_clr_array_1C150A13(obj, out))
        return 0;
    if (out->kind != kParamPyObject && out->kind != kParamSequence)
        return 1;
    const bool is_list = out->kind == kParamPyObject;
    Py_ssize_t n = is_list ? PyList_GET_SIZE(obj) : PySequence_Size(obj);
    if (n < 0)
        return 0;
    PyOwned converted(PyList_New(0));
    if (!converted)
        return 0;
    // Read as the managed side reads a lent one: a list's items in place, a sequence's by
    // index up to its length.
    for (Py_ssize_t i = 0; i < (is_list ? PyList_GET_SIZE(obj) : n); ++i) {
        if (fn_protocol_interrupted(i))
            return 0;
        PyObject* at = is_list ? PyList_GET_ITEM(obj, i) : nullptr;
        Py_XINCREF(at);
        PyOwned item(is_list ? at : PySequence_GetItem(obj, i));
        if (!item)
            return 0;
        int32_t value = 0;
        if (!fn_conv_py_long_to_clr_int32(item.get(), &value))
            return 0;
        // An exact int is kept; any other (an enumeration member) becomes its value.
        PyOwned kept(PyLong_CheckExact(item.get()) ? item.release() : PyLong_FromLong(value));
        if (!kept || PyList_Append(converted.get(), kept.get()) < 0)
            return 0;
    }
    out->kind = kParamPyObject;
    out->value = converted.get();
    *items = converted.release();
    return 1;
}

bool fn_gn_array_protocol_failed(std::string& message)
{
    return wrpPye_bltp_array_is_not_valid(message);
}

bool fn_gn_disposable_failed(std::string& message)
{
    return wrpPye_bltp_idisposable_is_not_valid(message);
}

PyObject* fn_gn_tp_new(bool (*gate)(), PyTypeObject* type)
{
    if (gate())
        return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr)
        return nullptr;
    auto* record = reinterpret_cast<PySealTpObject*>(self);
    record->handle = nullptr;
    record->kind = 0;
    return self;
}

PyObject* fn_gn_wrap(void* handle, PyTypeObject* type, const char* what)
{
    if (handle == nullptr)
        Py_RETURN_NONE;
    if (type == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_Format(PyExc_SystemError, "the wrapper type %s is not registered", what);
        return nullptr;
    }
    return fn_conv_clr_sealtp_to_py_sealtp(handle, type);
}

PyObject* fn_gn_iter_self(PyObject* self)
{
    Py_INCREF(self);
    return self;
}

Py_ssize_t fn_gn_count(int32_t count)
{
    if (count >= 0)
        return count;
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_SystemError, "the managed collection reported a count of %d", static_cast<int>(count));
    return -1;
}

// ---- Converters ----

int fn_gn_to_managed(const PyShGnTarget& target, PyObject* obj, VariantArg* out)
{
    out->kind = kParamRefHandle;
    out->value = nullptr;
    if (obj == Py_None)
        return 1;
    PyTypeObject* own = target.own ? *target.own : nullptr;
    if (own != nullptr && PyObject_TypeCheck(obj, own)) {
        out->value = fn_inline_handle(obj);
        return 1;
    }
    int read = target.handle_form ? fn_conv_py_obj_to_clr_refobj_not_null_handle(obj, &out->value)
                                  : fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
    if (read < 0)
        return 0;
    if (read > 0) {
        if (target.gate())
            return 0;
        if (target.handle_form)
            out->kind = kParamRefHandle;
        int32_t yes = target.assignable(out);
        if (PyErr_Occurred())
            return 0;
        if (yes)
            return 1;
    } else if (PyList_Check(obj)) {
        if (!fn_refuse_surrogate_items(obj))
            return 0;
        out->kind = kParamPyObject;
        out->value = obj;
        return 1;
    } else if (PySequence_Check(obj) && fn_protocol_has_sq_length(obj)) {
        if (!fn_refuse_surrogate_items(obj))
            return 0;
        out->kind = kParamSequence;
        out->value = obj;
        return 1;
    }
    out->kind = kParamRefHandle;
    out->value = nullptr;
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", target.word, Py_TYPE(obj)->tp_name);
    return 0;
}

int fn_gn_to_managed_iterable(const PyHostState* (*state)(), int32_t (*assignable)(VariantArg*), PyObject* obj,
                              VariantArg* out)
{
    out->kind = kParamRefHandle;
    out->value = nullptr;
    if (obj == Py_None)
        return 1;
    int read = fn_conv_py_obj_to_clr_gen_not_null_handle(obj, out);
    if (read < 0)
        return 0;
    if (read > 0) {
        const PyHostState* s = state();
        if (s == nullptr)
            return 0;
        if (s->invalid) {
            PyErr_SetString(PyExc_TypeError, s->message.c_str());
            return 0;
        }
        int32_t yes = assignable(out);
        if (PyErr_Occurred())
            return 0;
        if (yes)
            return 1;
    } else if (Py_TYPE(obj)->tp_iter != nullptr || PySequence_Check(obj)) {
        if (!fn_refuse_surrogate_items(obj))
            return 0;
        out->kind = kParamPyObject;
        out->value = obj;
        return 1;
    }
    out->kind = kParamRefHandle;
    out->value = nullptr;
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%s'", Py_TYPE(obj)->tp_name);
    return 0;
}

PyObject* fn_gn_variant_result(const VariantArg& value, PyTypeObject* type, const char* what)
{
    if (value.kind == kInLentPyObject) {
        PyObject* obj = static_cast<PyObject*>(value.value);
        if (obj == nullptr)
            Py_RETURN_NONE;
        Py_INCREF(obj);
        return obj;
    }
    return fn_gn_wrap(value.value, type, what);
}

// ---- Collection bulk methods ----

namespace {

void raise_modified()
{
    PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
}

// The collection's own elements into slots 0 .. length-1 of `result` (each copied `repeat`
// times, `length` apart), by iterating it: exactly `length` of them. 0, or -1 with the error
// (the iteration's own error when it raised).
int fill_own(PyObject* self, PyObject* result, Py_ssize_t length, Py_ssize_t repeat)
{
    PyOwned iterator(PyObject_GetIter(self));
    if (!iterator) {
        if (!PyErr_Occurred())
            raise_modified();
        return -1;
    }
    Py_ssize_t placed = 0;
    while (PyObject* item = PyIter_Next(iterator.get())) {
        if (placed == length) {
            Py_DECREF(item);
            raise_modified();
            return -1;
        }
        PyList_SET_ITEM(result, placed, item);
        for (Py_ssize_t k = 1; k < repeat; ++k) {
            Py_INCREF(item);
            PyList_SET_ITEM(result, placed + k * length, item);
        }
        ++placed;
    }
    if (PyErr_Occurred())
        return -1;
    if (placed != length) {
        raise_modified();
        return -1;
    }
    return 0;
}

}  // namespace

namespace {

int fn_gn_fill_own(PyObject* self, PyObject* result, Py_ssize_t length)
{
    return fill_own(self, result, length, 1);
}

}  // namespace

PyObject* fn_gn_concat(PyObject* self, PyObject* other, Py_ssize_t (*length_of)(PyObject* self))
{
    return fn_protocol_concat(self, other, PyShOwnItems {length_of, fn_gn_fill_own});
}

PyObject* fn_gn_repeat(PyObject* self, Py_ssize_t count, Py_ssize_t (*length_of)(PyObject* self))
{
    if (count < 1)
        return fn_protocol_repeat(self, count, PyShOwnItems {length_of, fn_gn_fill_own});
    Py_ssize_t length = length_of(self);
    if (length < 0)
        return nullptr;
    // An empty collection is still enumerated, so that an enumeration that disagrees with the
    // count fails here as on a longer one.
    if (length == 0) {
        PyOwned result(PyList_New(0));
        if (!result || fill_own(self, result.get(), 0, 1) < 0)
            return nullptr;
        return result.release();
    }
    return fn_protocol_repeat(self, count, PyShOwnItems {length_of, fn_gn_fill_own});
}
