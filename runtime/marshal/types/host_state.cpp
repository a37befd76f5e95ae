/*
 * Reduces a wrapper type's own host and the types it refers to into one validity record, kept in a
 * function-local static once computed, which PyShHostState_Check turns into a Python TypeError.
 */
#include "host_state.h"

#include "error_raisers.h"

namespace {

constexpr const char kTypeHostName[] = "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF";
// Kept in the order of the Entry enumeration, where kIsAssignable is 0.
const char* const kTypeHostEntries[] = {"btp_IsAssignable"};

}  // namespace

PyHostState::~PyHostState() = default;

PyHostState PyHostState::compute(bool own_not_valid, const std::string& own_error,
                                 std::initializer_list<const PyHostState*> referenced)
{
    PyHostState state;
    if (own_not_valid) {
        state.invalid = true;
        state.message = own_error;
        return state;
    }
    // List order decides which failure is reported: for {valid, null, A invalid, B invalid} the
    // loop passes the first two, copies A's message and does not look at B.
    for (const PyHostState* other : referenced) {
        if (other != nullptr && other->invalid) {
            state.invalid = true;
            state.ref_not_init = true;
            state.message = other->message;
            break;
        }
    }
    return state;
}

int PyShHostState_Check(const PyHostState& state)
{
    if (!state.invalid)
        return 0;
    // This error must be set first, as the next one is chained onto it.
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    if (state.ref_not_init)
        PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return -1;
}

PyHost_cs_1DFEF1EF_Type* PyHost_cs_1DFEF1EF_Type::get_instance()
{
    static PyHost_cs_1DFEF1EF_Type host;
    return &host;
}

// Bound on first use; before the start-up that leaves it not valid rather than starting a host.
PyHost_cs_1DFEF1EF_Type::PyHost_cs_1DFEF1EF_Type() : record_(kTypeHostName, kTypeHostEntries)
{
    record_.bind_in_module_assembly();
}

const PyHostState& wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state()
{
    static const PyHostState state = [] {
        const PyHost_cs_1DFEF1EF_Type* host = PyHost_cs_1DFEF1EF_Type::get_instance();
        return PyHostState::of(host->record());
    }();
    return state;
}
