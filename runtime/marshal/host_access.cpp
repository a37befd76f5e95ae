#include "host_access.h"

#include <exception>

#include "exchange_host.h"
#include "object_host.h"

namespace {

bool exchange_bound(ExchangeHost::Slot slot)
{
    return ExchangeHost::get_instance()->slot(slot) != nullptr;
}

}  // namespace

void fn_release_clr_handle(void* handle)
{
    if (handle != nullptr && exchange_bound(ExchangeHost::kFreeInstance))
        ExchangeHost::get_instance()->free_instance(handle);
}

void fn_release_clr_struct(void* handle)
{
    if (handle != nullptr && exchange_bound(ExchangeHost::kFreeStruct))
        ExchangeHost::get_instance()->free_struct(handle);
}

const ObjectHost* fn_object_host_or_raise()
{
    // The object host binds after the exchange host; before that its construction would try to
    // start a host with no configuration.
    if (!exchange_bound(ExchangeHost::kInitServices)) {
        PyErr_SetString(PyExc_RuntimeError, "the managed runtime host is not started");
        return nullptr;
    }
    const ObjectHost* host = nullptr;
    try {
        host = ObjectHost::get_instance();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
        return nullptr;
    } catch (...) {
        PyErr_SetString(PyExc_RuntimeError, "the managed runtime host could not be reached");
        return nullptr;
    }
    if (host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, host->error_msg().c_str());
        return nullptr;
    }
    return host;
}
