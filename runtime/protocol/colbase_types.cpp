#include "colbase_types.h"

#include "base_slots.h"
#include "class_casts.h"
#include "collection_types.h"
#include "iterator_types.h"
#include "list_types.h"
#include "protocol_gates.h"
#include "protocol_hosts.h"
#include "protocol_slots.h"

namespace {

struct ColBaseTraits : PyShClassCastCalls<PyHost_ph_ColBase> {
    static PyTypeObject* type() { return &wrpPye_tyds_ColBaseWrapper; }
    static const PyHostState& state() { return wrpPye_uafn_colbase_get_aggregate_host_state(); }
    static bool gate() { return class_casts::gate<ColBaseTraits>(); }
    static constexpr const char* build_name = "can't build CollectionBase value from '%s'";
};

struct RoColBaseTraits : PyShClassCastCalls<PyHost_ph_RoColBase> {
    static PyTypeObject* type() { return &wrpPye_tyds_RoColBaseWrapper; }
    static const PyHostState& state() { return wrpPye_uafn_rocolbase_get_aggregate_host_state(); }
    static bool gate() { return class_casts::gate<RoColBaseTraits>(); }
    static constexpr const char* build_name = "can't build ReadOnlyCollectionBase value from '%s'";
};

PySequenceMethods wrpPye_tysd_ColBaseWrapper = {VELMOR_ILIST_SEQUENCE_SLOTS};

PyMappingMethods wrpPye_tygd_ColBaseWrapper = {VELMOR_ILIST_MAPPING_SLOTS};

PyMethodDef wrpPye_tymd_ColBaseWrapper[] = {
    VELMOR_ILIST_METHODS,
    VELMOR_CLASS_CAST_METHODS(ColBaseTraits),
    {nullptr, nullptr, 0, nullptr},
};

PySequenceMethods wrpPye_tysd_RoColBaseWrapper = {
    wrpPye_bltp_icol_sq_length,
    wrpPye_bltp_icol_sq_concat,
    wrpPye_bltp_icol_sq_repeat,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    wrpPye_bltp_icol_sq_contains,
    nullptr,
    nullptr,
};

PyMethodDef wrpPye_tymd_RoColBaseWrapper[] = {
    {"count", wrpPye_bltp_icol_count, METH_O, nullptr},
    {"copy", wrpPye_bltp_icol_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_icol_contains, METH_O, nullptr},
    VELMOR_CLASS_CAST_METHODS(RoColBaseTraits),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_typd_ColBases[] = {
    {const_cast<char*>("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

PyTypeObject wrpPye_tyds_ColBaseWrapper = fn_protocol_sequence_type(
    "velmor.polyra._loomix._interop._ColBaseWrapper", wrpPye_tpsb_colbase_tp_new, wrpPye_tymd_ColBaseWrapper,
    &wrpPye_tysd_ColBaseWrapper, &wrpPye_tygd_ColBaseWrapper, wrpPye_typd_ColBases);
PyTypeObject wrpPye_tyds_RoColBaseWrapper = fn_protocol_sequence_type(
    "velmor.polyra._loomix._interop._RoColBaseWrapper", wrpPye_tpsb_rocolbase_tp_new, wrpPye_tymd_RoColBaseWrapper,
    &wrpPye_tysd_RoColBaseWrapper, nullptr, wrpPye_typd_ColBases);

const PyHostState& wrpPye_uafn_colbase_get_aggregate_host_state()
{
    static const PyHostState state = fn_protocol_host_state(
        fn_protocol_host_failed<PyHost_ph_ColBase>,
        {wrpPye_bltp_ilist_is_not_valid, wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return state;
}

const PyHostState& wrpPye_uafn_rocolbase_get_aggregate_host_state()
{
    static const PyHostState state
        = fn_protocol_host_state(fn_protocol_host_failed<PyHost_ph_RoColBase>,
                                 {wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return state;
}

bool wrpPye_bltp_colbase_is_not_valid(std::string& message)
{
    return class_casts::is_not_valid<ColBaseTraits>(message);
}

bool wrpPye_bltp_rocolbase_is_not_valid(std::string& message)
{
    return class_casts::is_not_valid<RoColBaseTraits>(message);
}

PyObject* wrpPye_tpsb_colbase_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, &ColBaseTraits::gate);
}

PyObject* wrpPye_tpsb_rocolbase_tp_new(PyTypeObject* type, PyObject*, PyObject*)
{
    return fn_protocol_tp_new(type, &RoColBaseTraits::gate);
}

int wrpPye_conv_py_to_clr_colbase(PyObject* obj, VariantArg* out)
{
    return class_casts::param_collection<ColBaseTraits>(obj, out);
}

int wrpPye_conv_py_to_clr_rocolbase(PyObject* obj, VariantArg* out)
{
    return class_casts::param_collection<RoColBaseTraits>(obj, out);
}

PyObject* wrpPye_conv_clr_to_py_colbase(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_ColBaseWrapper);
}

PyObject* wrpPye_conv_clr_to_py_rocolbase(const VariantArg& value)
{
    return fn_protocol_result(value, &wrpPye_tyds_RoColBaseWrapper);
}
