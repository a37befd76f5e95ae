// Whether a protocol type may be used: the validity functions of the interface protocol hosts,
// the host state of a type built from its own host and the hosts it depends on, and the gates
// that turn a failed state into the TypeError before any slot of a host that did not bind is
// called.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <initializer_list>
#include <string>

#include "host_state.h"
#include "module_internal.h"

// Validity functions: true, with the host's error text copied into `message`, when the type's
// own protocol host failed to bind; otherwise false and `message` untouched. Other types' host
// states consult them for the protocols their managed classes implement.
bool wrpPye_bltp_idisposable_is_not_valid(std::string& message);
bool wrpPye_bltp_iter_is_not_valid(std::string& message);
bool wrpPye_bltp_iterable_is_not_valid(std::string& message);
bool wrpPye_bltp_icollection_is_not_valid(std::string& message);
bool wrpPye_bltp_ilist_is_not_valid(std::string& message);

// Gates: true, with the TypeError raised, when the type may not be used.
bool wrpPye_uafn_idisposable_invalidate();
bool wrpPye_uafn_iter_invalidate();
bool wrpPye_uafn_iterable_invalidate();
bool wrpPye_uafn_icol_invalidate();
bool wrpPye_uafn_ilist_invalidate();

typedef bool (*PyShProtocolValidityFn)(std::string& message);

// The host state of a type: its own validity function, then its dependencies' in order.
PyHostState fn_protocol_host_state(PyShProtocolValidityFn own,
                                   std::initializer_list<PyShProtocolValidityFn> dependencies);

VELMOR_INTERNAL_BEGIN
// The validity function body for one host class.
template <class Host>
bool fn_protocol_host_failed(std::string& message)
{
    const Host* host = Host::get_instance();
    if (!host->is_not_valid())
        return false;
    message = host->error_msg();
    return true;
}
VELMOR_INTERNAL_END
