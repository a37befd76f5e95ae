/*
 * Assembles the Python wrapper type for managed arrays from shared templates. ArrayTraits ties the
 * array host, validity state, gate and wrapper type together, and the list operations and
 * class-cast helpers are instantiated over it to fill the slot and method tables. The functions at
 * the end expose that state, construction and the conversions in both directions.
 */
#include "array_types.h"

#include "base_slots.h"
#include "class_casts.h"
#include "iterator_types.h"
#include "list_ops.h"
#include "protocol_converters.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"
#include "protocol_slots.h"

namespace {

// Arrays keep their length: deletions are refused before anything reaches the managed side.
struct ArrayTraits : PyShClassCastCalls<PyHost_ph_Array>, list_ops::ArrayHostTraits<PyHost_ph_Array, ArrayTraits> {
    using PyShClassCastCalls<PyHost_ph_Array>::host;
    // The using line above makes the name host mean the class-cast base's member, whatever the
    // other base declares.
    static constexpr bool kFixed = true;
    static PyTypeObject* type() { return &wrpPye_tyds_ArrayWrapper; }
    static const PyHostState& state() { return wrpPye_aufn_array_get_aggregate_host_state(); }
    static bool gate() { return class_casts::gate<ArrayTraits>(); }
    static constexpr const char* build_name = "can't build Array value from '%s'";
};

typedef list_ops::ListOps<ArrayTraits> Ops;

// The slots are positional. With both in-place slots null, a += b falls back to sq_concat and
// rebinds a to its result.
PySequenceMethods wrpPye_tysd_ArrayWrapper = {
    Ops::sq_length, Ops::sq_concat, Ops::sq_repeat,   Ops::sq_item, nullptr,
    Ops::sq_ssitem, nullptr,        Ops::sq_contains, nullptr,      nullptr,
};

// Subscripts such as a[-1] arrive here with the key as written, while PySequence_GetItem first
// adds the length: -1 on three items reaches sq_item as 2.
PyMappingMethods wrpPye_tygd_ArrayWrapper = {Ops::sq_length, Ops::mp_subscript, Ops::mp_ssubscript};

PyMethodDef wrpPye_tymd_ArrayWrapper[] = {
    VELMOR_LIST_OPS_ARRAY_METHODS(Ops),
    VELMOR_CLASS_CAST_METHODS(ArrayTraits),
    {nullptr, nullptr, 0, nullptr},
};

// The null setter makes length read-only: assigning to it raises AttributeError.
PyGetSetDef wrpPye_typd_ArrayWrapper[] = {
    {const_cast<char*>("length"), Ops::length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_ArrayWrapper = fn_protocol_sequence_type(
    "velmor.polyra._loomix._interop._ArrayWrapper", wrpPye_tpsb_array_tp_new, wrpPye_tymd_ArrayWrapper,
    &wrpPye_tysd_ArrayWrapper, &wrpPye_tygd_ArrayWrapper, wrpPye_typd_ArrayWrapper);

const PyHostState& wrpPye_aufn_array_get_aggregate_host_state()
{
    // Evaluated once, so a failure found on the first call is kept as well.
    static const PyHostState state
        = fn_protocol_host_state(fn_protocol_host_failed<PyHost_ph_Array>, {wrpPye_bltp_iterable_is_not_valid});
    return state;
}

bool wrpPye_bltp_array_is_not_valid(std::string& message)
{
    return class_casts::is_not_valid<ArrayTraits>(message);
}

PyObject* wrpPye_tpsb_array_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, &ArrayTraits::gate);
}

int wrpPye_conv_py_to_clr_array(PyObject* obj, VariantArg* out)
{
    return class_casts::param_collection<ArrayTraits>(obj, out);
}

PyObject* wrpPye_conv_clr_to_py_array(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_ArrayWrapper);
}
