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

struct PyHostState {
    bool invalid = false;
    // Set with `invalid` when the own host bound but a referenced one did not.
    bool ref_not_init = false;
    std::string message;

    ~PyHostState();

    // The own host's failure wins; otherwise the first invalid referenced state.
    static PyHostState compute(bool own_not_valid, const std::string& own_error,
                               std::initializer_list<const PyHostState*> referenced = {});
};

// 0 for a valid state; otherwise TypeError with the message (and "one or more refereced type
// is not initialized" chained onto it when only a referenced type failed), and -1.
int PyShHostState_Check(const PyHostState& state);

// Bound on "Velmor.Loomix.Generic.WrpQr_Type_1DFEF1EF" on first use; never retried.
class PyHost_cs_1DFEF1EF_Type {
public:
    typedef int32_t (*IsAssignableFn)(void* handle);

    static PyHost_cs_1DFEF1EF_Type* get_instance();

    bool is_not_valid() const { return not_valid; }
    const std::string& error_msg() const { return error; }
    // Non-zero when the managed object of the handle is a System.Type.
    int32_t btp_IsAssignable(void* handle) const { return btp_IsAssignable_(handle); }

private:
    PyHost_cs_1DFEF1EF_Type();

    const char* assembly = nullptr;
    bool not_valid = false;
    std::string error;
    IsAssignableFn btp_IsAssignable_ = nullptr;
};

const PyHostState& wrpPy_uafn_1DFEF1EF_Type_get_aggregate_host_state();
