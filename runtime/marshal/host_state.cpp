#include "host_state.h"

#include "entry_binder.h"
#include "error_raisers.h"
#include "exchange_host.h"
#include "host_environment.h"
#include "missing_method_error.h"

namespace {

constexpr const char kTypeHostName[] = "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF";
constexpr const char kIsAssignable[] = "btp_IsAssignable";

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

PyHost_cs_1DFEF1EF_Type::PyHost_cs_1DFEF1EF_Type()
    : assembly(ExchangeHost::get_instance()->get_assembly_name())
{
    // Without a bound exchange host there is no started host to bind on; asking for one here
    // would try to start it unconfigured.
    if (assembly == nullptr) {
        not_valid = true;
        error = missing_method_error_message("", kTypeHostName, kIsAssignable, HostEnvironment::kNotStarted);
        return;
    }
    void* function = nullptr;
    not_valid = !EntryBinder{assembly, kTypeHostName}.bind_one(kIsAssignable, &function, error);
    btp_IsAssignable_ = reinterpret_cast<IsAssignableFn>(function);
}

const PyHostState& wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state()
{
    static const PyHostState state = [] {
        const PyHost_cs_1DFEF1EF_Type* host = PyHost_cs_1DFEF1EF_Type::get_instance();
        return PyHostState::compute(host->is_not_valid(), host->error_msg());
    }();
    return state;
}
