/*
 * Decides whether a protocol type may be used. Validity functions ask a host whether it failed to
 * bind, fn_protocol_host_state combines a type's own answer with those of its dependencies, and
 * each gate keeps the combined state in its own static and raises from it.
 */
#include "protocol_gates.h"

#include "protocol_hosts.h"

bool wrpPye_bltp_idisposable_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Disposable>(message);
}

bool wrpPye_bltp_iter_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Iter>(message);
}

bool wrpPye_bltp_iterable_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_Iterable>(message);
}

bool wrpPye_bltp_icollection_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_ICol>(message);
}

bool wrpPye_bltp_ilist_is_not_valid(std::string& message)
{
    return fn_protocol_host_failed<PyHost_ph_IList>(message);
}

// `message` is shared by all the calls because a validity function writes to it only when it
// returns true.
PyHostState fn_protocol_host_state(PyShProtocolValidityFn own,
                                   std::initializer_list<PyShProtocolValidityFn> dependencies)
{
    PyHostState state;
    std::string message;
    if (own(message)) {
        state.invalid = true;
        state.message = message;
        return state;
    }
    for (PyShProtocolValidityFn dependency : dependencies) {
        if (dependency(message)) {
            state.invalid = true;
            // Marks the failure as lying in a dependency; a failure of the type's own host returns
            // earlier without this flag.
            state.ref_not_init = true;
            state.message = message;
            break;
        }
    }
    return state;
}

bool wrpPye_uafn_idisposable_invalidate()
{
    // Computed on the first call only, so the first use of a gate fixes its answer for the
    // process.
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_idisposable_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_iter_invalidate()
{
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_iter_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_iterable_invalidate()
{
    static const PyHostState state = fn_protocol_host_state(wrpPye_bltp_iterable_is_not_valid, {});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_icol_invalidate()
{
    // A failed iterable host blocks this type as well.
    static const PyHostState state
        = fn_protocol_host_state(wrpPye_bltp_icollection_is_not_valid, {wrpPye_bltp_iterable_is_not_valid});
    return PyShHostState_Check(state) != 0;
}

bool wrpPye_uafn_ilist_invalidate()
{
    // If both dependencies failed, the collection's message wins because it is asked first.
    static const PyHostState state = fn_protocol_host_state(
        wrpPye_bltp_ilist_is_not_valid, {wrpPye_bltp_icollection_is_not_valid, wrpPye_bltp_iterable_is_not_valid});
    return PyShHostState_Check(state) != 0;
}
