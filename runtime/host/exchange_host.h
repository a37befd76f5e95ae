// The managed exchange type of the module's interop assembly: takes the native callbacks and
// tables, releases handles native code owns, and names the assembly every host binds in.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <string>

#include "host_record.h"

class ExchangeHost {
public:
    static ExchangeHost* get_instance();
    ~ExchangeHost();

    // Binds every slot; false with error_msg() set at the first entry that cannot be bound.
    bool initialize(const char* assembly);
    // The assembly initialize() was given (null before), in which every host of the image binds.
    const char* get_assembly_name() const { return record_.assembly_name(); }
    const std::string& error_msg() const { return record_.error_msg(); }
    // initialize() bound every slot: the start-up has reached the managed side.
    bool is_bound() const { return record_.assembly_name() != nullptr && !record_.is_not_valid(); }

    // Forwarders; callable once initialize() succeeded.
    PyObject* get_type_name(void* handle) const;
    void set_exception_callback(void* function) const;
    void set_catch_and_clear_error_callback(void* function) const;
    void set_u16_bytes_builder_callback(void* function) const;
    void set_py_str_builder_callback(void* function) const;
    void set_py_unraisable_str_builder(void* function) const;
    void set_py_bytes_builder_callback(void* function) const;
    void set_py_obj_api_callbacks(void** table) const;
    void set_py_static_callbacks(void*** tables) const;
    void set_py_generic_callbacks(void*** tables) const;
    void set_regltp_pytocsfx(void** table) const;
    void free_instance(void* handle) const;
    void free_struct(void* handle) const;
    void init_services() const;
    void* box_stc_target(void* handle) const;

    enum Slot {
        kGetTypeName,
        kSetExceptionCallback,
        kSetCatchAndClearErrorCallback,
        kSetU16StrBuilderCallback,
        kSetPyStrBuilderCallback,
        kSetPyUnraisableStrBuilderCallback,
        kSetPyBytesBuilderCallback,
        kSetPyObjApiCallbacks,
        kSetPyStaticCallbacks,
        kSetPyGenericCallbacks,
        kSetPyToCsReglTpFx,
        kFreeInstance,
        kFreeStruct,
        kInitServices,
        kBoxStcTarget,
        kSlotCount
    };
    // The bound entry of a slot (null until bound), for diagnostics.
    void* slot(Slot which) const { return record_.slot(which); }
    const HostRecord<kSlotCount>& record() const { return record_; }

private:
    ExchangeHost();

    HostRecord<kSlotCount> record_;
};
