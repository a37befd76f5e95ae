#include "arraylist_types.h"

#include "base_slots.h"
#include "class_casts.h"
#include "iterator_types.h"
#include "list_ops.h"
#include "protocol_converters.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"
#include "protocol_slots.h"

namespace {

struct ArrListTraits : PyShClassCastCalls<PyHost_ph_ArrList>,
                       list_ops::ArrayHostTraits<PyHost_ph_ArrList, ArrListTraits>,
                       list_ops::RemoveRunFromLowest {
    using PyShClassCastCalls<PyHost_ph_ArrList>::host;
    static constexpr bool kFixed = false;
    static PyTypeObject* type() { return &wrpPye_tyds_ArrListWrapper; }
    static const PyHostState& state() { return wrpPye_uafn_arrlist_get_aggregate_host_state(); }
    static bool gate() { return class_casts::gate<ArrListTraits>(); }
    static constexpr const char* build_name = "can't build ArrayList value from '%s'";

    // Room for the items an extension knows it will add; false with the error set when the count
    // is past what a managed list holds or the call failed.
    static bool reserve(PyObject* self, Py_ssize_t count)
    {
        if (fn_protocol_capacity_refused(count))
            return false;
        host()->ensure_capacity(fn_inline_handle(self), static_cast<int>(count));
        return !PyErr_Occurred();
    }
};

typedef list_ops::ListOps<ArrListTraits> Ops;

PySequenceMethods wrpPye_tysd_ArrListWrapper = {
    Ops::sq_length, Ops::sq_concat, Ops::sq_repeat,   Ops::sq_item,           nullptr,
    Ops::sq_ssitem, nullptr,        Ops::sq_contains, Ops::sq_inplace_concat, Ops::sq_inplace_repeat,
};

PyMappingMethods wrpPye_tygd_ArrListWrapper = {Ops::sq_length, Ops::mp_subscript, Ops::mp_ssubscript};

PyMethodDef wrpPye_tymd_ArrListWrapper[] = {
    {"extend", Ops::extend, METH_O, nullptr},
    {"append", Ops::append, METH_O, nullptr},
    {"insert", Ops::insert, METH_VARARGS, nullptr},
    {"remove", Ops::remove, METH_O, nullptr},
    {"pop", Ops::pop, METH_VARARGS, nullptr},
    {"clear", Ops::clear, METH_NOARGS, nullptr},
    VELMOR_LIST_OPS_ARRAY_METHODS(Ops),
    VELMOR_CLASS_CAST_METHODS(ArrListTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_ArrListWrapper[] = {
    {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_ArrListWrapper = fn_protocol_sequence_type(
    "velmor.polyra._loomix._interop._ArrListWrapper", wrpPye_tpsb_arrlist_tp_new, wrpPye_tymd_ArrListWrapper,
    &wrpPye_tysd_ArrListWrapper, &wrpPye_tygd_ArrListWrapper, wrpPye_typd_ArrListWrapper);

const PyHostState& wrpPye_uafn_arrlist_get_aggregate_host_state()
{
    static const PyHostState state
        = fn_protocol_host_state(fn_protocol_host_failed<PyHost_ph_ArrList>, {wrpPye_bltp_iterable_is_not_valid});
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
