/*
 * Brings up the managed side in a fixed order: host environment, exchange host, native callbacks,
 * managed services, object host. start() runs these steps and stops at the first failure with a
 * Python exception pending. initialize_clr_host() wraps it so that a C++ exception becomes a
 * TypeError instead of unwinding into the caller.
 */
#include "clr_host.h"

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstring>
#include <exception>

#include "bytes_convert.h"
#include "callback_tables.h"
#include "error_bridge.h"
#include "exchange_host.h"
#include "host_environment.h"
#include "object_host.h"
#include "string_convert.h"
#include "thread_exit.h"
#include "thread_ready.h"

namespace {

// Messages carry paths, which need not be UTF-8.
void set_type_error(const char* message)
{
    // A byte that is not UTF-8 becomes a lone surrogate (a stray 0xE9 gives U+DCE9), so the
    // message still reaches Python.
    PyObject* text = PyUnicode_DecodeUTF8(message, static_cast<Py_ssize_t>(strlen(message)), "surrogateescape");
    if (!text)
        return;  // the decoding error stands in
    PyErr_SetObject(PyExc_TypeError, text);
    Py_DECREF(text);
}

// The cast drops the signature, so the compiler can't check a callback against what the managed
// side calls.
template <typename Fn>
void* as_pointer(Fn function)
{
    return reinterpret_cast<void*>(function);
}

int start(const std::string& first, const char* assembly, bool debug, const std::string& maker,
          const std::string& module, const ModuleCallbackLists& lists)
{
    HostEnvironment::instance(first.c_str(), debug, maker.c_str(), module.c_str(), nullptr, nullptr);

    ExchangeHost* exchange = ExchangeHost::get_instance();
    if (!exchange->initialize(assembly)) {
        set_type_error(exchange->error_msg().c_str());
        return -1;
    }
    // Goes first, because a failure in a later registration is reported through this callback.
    exchange->set_exception_callback(as_pointer(&on_clr_exception));
    exchange->set_catch_and_clear_error_callback(as_pointer(&fn_catch_and_clear_py_error));
    exchange->set_u16_bytes_builder_callback(as_pointer(&fn_create_u16_buffer));
    exchange->set_py_str_builder_callback(as_pointer(&fn_conv_clr_string_to_py_string));
    exchange->set_py_unraisable_str_builder(as_pointer(&fn_conv_clr_string_to_py_unraisable));
    exchange->set_py_obj_api_callbacks(m_py_obj_api_callbacks);
    exchange->set_py_static_callbacks(lists.static_tables);
    exchange->set_py_generic_callbacks(lists.generic_tables);
    exchange->set_regltp_pytocsfx(lists.reverse_calls);
    exchange->set_py_bytes_builder_callback(as_pointer(&fn_conv_clr_bytes_to_py_bytes));
    exchange->init_services();
    // A managed exception in a registration or in InitServices leaves its RuntimeError pending:
    // the start-up has failed even though those entries return nothing.
    if (PyErr_Occurred())
        return -1;

    // Failure here shows in the host's own state, not as a pending exception, so its message is
    // raised by hand.
    ObjectHost* objects = ObjectHost::get_instance();
    if (objects->is_not_valid()) {
        set_type_error(objects->error_msg().c_str());
        return -1;
    }
    return 0;
}

}  // namespace

int initialize_clr_host(std::string first, const char* assembly, bool debug, std::string maker, std::string module,
                        const ModuleCallbackLists& lists)
{
    // The importing thread's state, made before anything can fail.
    if (!PyShThread_Ready()) {
        PyErr_NoMemory();
        return -1;
    }
    try {
        return start(first, assembly, debug, maker, module, lists);
    } catch (const std::exception& error) {
        set_type_error(error.what());
    } catch (...) {
        // With glibc, a thread's exit unwinds through catch (...) too, and swallowing it would
        // abort the process.
        if (PyShThreadExit_Caught())
            throw;
        set_type_error("unknown failure while starting the CLR host");
    }
    // Both handlers that end here have left an exception set.
    return -1;
}
