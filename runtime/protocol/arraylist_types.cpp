#include "arraylist_types.h"

#include "base_slots.h"
#include "class_casts.h"
#include "iterator_types.h"
#include "protocol_frame.h"
#include "protocol_hosts.h"
#include "seq_ops.h"

namespace {

using seq_ops::handle_of;

struct ArrListTraits;
typedef seq_ops::SeqOps<ArrListTraits> Ops;

const PyHost_ph_ArrList* host()
{
    return PyHost_ph_ArrList::get_instance();
}

struct ArrListTraits : PyShClassCastCalls<PyHost_ph_ArrList> {
    typedef PyHost_ph_ArrList Host;
    static constexpr bool kFixed = false;
    static PyTypeObject* type() { return &wrpPye_tyds_ArrListWrapper; }
    static const PyHostState& state() { return wrpPye_uafn_arrlist_get_aggregate_host_state(); }
    static bool gate() { return class_casts::gate<ArrListTraits>(); }
    static constexpr const char* build_name = "can't build ArrayList value from '%s'";

    static int remove_at(PyObject* self, int index)
    {
        return Ops::status_result(host()->remove_at(handle_of(self), index));
    }

    // One call for the whole run: a contiguous run (step -1) by its lowest index, any other by
    // its highest index walking down.
    static int delete_slice(PyObject* self, Py_ssize_t start, Py_ssize_t step, Py_ssize_t n)
    {
        if (step > 0) {
            start += (n - 1) * step;
            step = -step;
        }
        if (step == -1) {
            start = start - n + 1;
            if (start < 0)
                start = 0;
        } else if (start < 0) {
            start = 0;
        }
        host()->mp_remove(handle_of(self), static_cast<int>(start), static_cast<int>(n), static_cast<int>(step));
        return PyErr_Occurred() ? -1 : 0;
    }
};

// Converts and adds one item; false with the error set.
bool append_item(PyObject* self, PyObject* item)
{
    VariantArg v{};
    if (!fn_conv_py_variant_to_clr_variant(item, &v))
        return false;
    host()->add(handle_of(self), &v);
    return !PyErr_Occurred();
}

// False with the error set when the count does not fit 32 bits or the call failed.
bool ensure_capacity(PyObject* self, Py_ssize_t count)
{
    if (seq_ops::index_out_of_int32(count))
        return false;
    host()->ensure_capacity(handle_of(self), static_cast<int>(count));
    return !PyErr_Occurred();
}

PyObject* arrlist_extend(PyObject* self, PyObject* other)
{
    VariantArg managed{};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(other, &managed)) {
        int done = host()->sq_inplace_concat(handle_of(self), &managed);
        if (PyErr_Occurred())
            return nullptr;
        if (done == 1)
            Py_RETURN_NONE;
    }
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        PyOwned fast(PySequence_Fast(other, "argument must be iterable"));
        if (!fast)
            return nullptr;
        Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.get());
        if (!ensure_capacity(self, n))
            return nullptr;
        for (Py_ssize_t i = 0; i < n; ++i)
            if (!append_item(self, PySequence_Fast_GET_ITEM(fast.get(), i)))
                return nullptr;
        Py_RETURN_NONE;
    }
    if (PySequence_Check(other) && seq_ops::has_sq_length(other)) {
        Py_ssize_t n = PySequence_Size(other);
        if (n < 0 || !ensure_capacity(self, n))
            return nullptr;
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyOwned item(PySequence_GetItem(other, i));
            if (!item || !append_item(self, item.get()))
                return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (!Py_TYPE(other)->tp_iter && !PySequence_Check(other)) {
        PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
        return nullptr;
    }
    PyOwned iterator(PyObject_GetIter(other));
    if (!iterator) {
        if (!PyErr_Occurred())
            PyErr_SetString(PyExc_ValueError, "argument must be iterable");
        return nullptr;
    }
    while (PyObject* item = PyIter_Next(iterator.get())) {
        PyOwned held(item);
        if (!append_item(self, item))
            return nullptr;
    }
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* arrlist_append(PyObject* self, PyObject* item)
{
    if (!append_item(self, item))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* arrlist_insert(PyObject* self, PyObject* args)
{
    Py_ssize_t index;
    VariantArg v{};
    if (!PyArg_ParseTuple(args, "nO&:insert", &index, fn_conv_py_variant_to_clr_variant, &v))
        return nullptr;
    if (seq_ops::index_out_of_int32(index))
        return nullptr;
    host()->insert(handle_of(self), static_cast<int>(index), &v);
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* arrlist_remove(PyObject* self, PyObject* value)
{
    VariantArg v{};
    if (!fn_conv_py_variant_to_clr_variant(value, &v))
        return nullptr;
    int removed = host()->remove(handle_of(self), &v);
    if (PyErr_Occurred())
        return nullptr;
    if (!removed) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// pop(None) is pop(): None stands for the absent index, never for index 0.
PyObject* arrlist_pop(PyObject* self, PyObject* args)
{
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1))
        return nullptr;
    Py_ssize_t index = 0;
    int argc = 0;
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (!fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &index) || seq_ops::index_out_of_int32(index))
            return nullptr;
        argc = 1;
    }
    void* item = nullptr;
    int status = host()->pop(handle_of(self), argc, static_cast<int>(index), &item);
    if (status == 0 && !PyErr_Occurred())
        return static_cast<PyObject*>(item);
    Py_XDECREF(static_cast<PyObject*>(item));
    if (!PyErr_Occurred() && (status == 1 || status == 2)) {
        PyErr_SetString(PyExc_IndexError, status == 1 ? "pop from empty list" : "pop index out of range");
        return nullptr;
    }
    seq_ops::ensure_error();
    return nullptr;
}

PyObject* arrlist_clear(PyObject* self, PyObject*)
{
    host()->clear(handle_of(self));
    if (PyErr_Occurred())
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* arrlist_inplace_concat(PyObject* self, PyObject* other)
{
    PyOwned done(arrlist_extend(self, other));
    if (!done)
        return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* arrlist_inplace_repeat(PyObject* self, Py_ssize_t count)
{
    if (count < INT_MIN || count > INT_MAX) {
        PyErr_Format(PyExc_OverflowError, "the value of 'count' (%zi) is out of the INT32 range", count);
        return nullptr;
    }
    host()->sq_inplace_repeat(handle_of(self), static_cast<int>(count));
    if (PyErr_Occurred())
        return nullptr;
    Py_INCREF(self);
    return self;
}

PySequenceMethods wrpPye_tysd_ArrListWrapper = {
    Ops::sq_length,   Ops::sq_concat, Ops::sq_repeat, Ops::sq_item, nullptr, Ops::sq_ssitem, nullptr,
    Ops::sq_contains, arrlist_inplace_concat, arrlist_inplace_repeat,
};

PyMappingMethods wrpPye_tygd_ArrListWrapper = {Ops::sq_length, Ops::mp_subscript, Ops::mp_ssubscript};

PyMethodDef wrpPye_tymd_ArrListWrapper[] = {
    {"extend", arrlist_extend, METH_O, nullptr},
    {"append", arrlist_append, METH_O, nullptr},
    {"insert", arrlist_insert, METH_VARARGS, nullptr},
    {"remove", arrlist_remove, METH_O, nullptr},
    {"pop", arrlist_pop, METH_VARARGS, nullptr},
    {"clear", arrlist_clear, METH_NOARGS, nullptr},
    {"index", Ops::index, METH_VARARGS, nullptr},
    {"count", Ops::count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(Ops::sort)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"reverse", Ops::reverse, METH_NOARGS, nullptr},
    {"copy", Ops::copy, METH_NOARGS, nullptr},
    {"contains", Ops::contains, METH_O, nullptr},
    VELMOR_CLASS_CAST_METHODS(ArrListTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_ArrListWrapper[] = {
    {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type()
{
    PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
    type.tp_name = "velmor.polyra._loomix._interop._ArrListWrapper";
    type.tp_basicsize = sizeof(PySealTpObject);
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_tp_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_new = wrpPye_tpsb_arrlist_tp_new;
    type.tp_as_sequence = &wrpPye_tysd_ArrListWrapper;
    type.tp_as_mapping = &wrpPye_tygd_ArrListWrapper;
    type.tp_methods = wrpPye_tymd_ArrListWrapper;
    type.tp_getset = wrpPye_typd_ArrListWrapper;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_ArrListWrapper = make_type();

const PyHostState& wrpPye_uafn_arrlist_get_aggregate_host_state()
{
    static const PyHostState state =
        fn_protocol_host_state(fn_protocol_host_failed<PyHost_ph_ArrList>, {wrpPye_bltp_iterable_is_not_valid});
    return state;
}

bool wrpPye_bltp_arrlist_is_not_valid(std::string& message)
{
    return class_casts::is_not_valid<ArrListTraits>(message);
}

PyObject* wrpPye_tpsb_arrlist_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, &ArrListTraits::gate);
}

int wrpPye_conv_py_to_clr_arrlist(PyObject* obj, VariantArg* out)
{
    return class_casts::param_collection<ArrListTraits>(obj, out);
}

PyObject* wrpPye_conv_clr_to_py_arrlist(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_ArrListWrapper);
}
