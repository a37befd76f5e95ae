// The validity record of a wrapper type, computed once on first use from the type's own host and
// the states of the types it refers to; and the host of the managed System.Type test.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "host_record.h"

struct PyHostState {
    bool invalid = false;
    // Set with `invalid` when the own host bound but a referenced one did not.
    bool ref_not_init = false;
    std::string message;

    ~PyHostState();

    // The own host's failure wins; otherwise the first invalid referenced state.
    static PyHostState compute(bool own_not_valid, const std::string& own_error,
                               std::initializer_list<const PyHostState*> referenced = {});
    // The same from the type's own host record.
    static PyHostState of(const HostRecordBase& own, std::initializer_list<const PyHostState*> referenced = {})
    {
        return compute(own.is_not_valid(), own.error_msg(), referenced);
    }
};

// 0 for a valid state; otherwise TypeError with the message (and "one or more refereced type
// is not initialized" chained onto it when only a referenced type failed), and -1.
int PyShHostState_Check(const PyHostState& state);

// Bound on "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF" on first use; never retried.
class PyHost_cs_1DFEF1EF_Type {
public:
    typedef int32_t (*IsAssignableFn)(void* handle);

    static PyHost_cs_1DFEF1EF_Type* get_instance();

    enum Entry { kIsAssignable, kEntryCount };

    bool is_not_valid() const { return record_.is_not_valid(); }
    const std::string& error_msg() const { return record_.error_msg(); }
    const HostRecord<kEntryCount>& record() const { return record_; }
    // Non-zero when the managed object of the handle is a System.Type.
    int32_t btp_IsAssignable(void* handle) const { return record_.fn<IsAssignableFn>(kIsAssignable)(handle); }

private:
    PyHost_cs_1DFEF1EF_Type();

    HostRecord<kEntryCount> record_;
};

const PyHostState& wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state();
