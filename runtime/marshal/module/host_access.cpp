/*
 * Frees managed handles and guards access to the hosts. Both release functions look up the
 * exchange host's slot before calling through it, so a handle released before start-up is ignored,
 * not sent through an empty pointer.
 */
#include "host_access.h"

#include "exchange_host.h"
#include "object_host.h"

void fn_release_clr_handle(void* handle)
{
    const ExchangeHost* exchange = ExchangeHost::get_instance();
    if (handle != nullptr && exchange->slot(ExchangeHost::kFreeInstance) != nullptr)
        exchange->free_instance(handle);
}

void fn_release_clr_struct(void* handle)
{
    const ExchangeHost* exchange = ExchangeHost::get_instance();
    if (handle != nullptr && exchange->slot(ExchangeHost::kFreeStruct) != nullptr)
        exchange->free_struct(handle);
}

bool PyShHost_CheckStarted()
{
    if (ExchangeHost::get_instance()->is_bound())
        return true;
    PyErr_SetString(PyExc_RuntimeError, "the managed runtime host is not started");
    return false;
}

// The result is borrowed: the host is shared and callers don't free it.
const ObjectHost* fn_object_host_or_raise()
{
    return PyShHost_Started<ObjectHost>();
}
