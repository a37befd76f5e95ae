// The managed object services behind every wrapper: string form, hash, equality, type tests,
// the managed type and disposal. Bound once, on first use; a failed binding is final.
#pragma once

#ifndef PY_SSIZE_T_CLEAN
#define PY_SSIZE_T_CLEAN
#endif
#include <Python.h>

#include <cstdint>
#include <string>

#include "host_record.h"

struct VariantArg;

class ObjectHost {
public:
    static ObjectHost* get_instance();
    ~ObjectHost();

    bool is_not_valid() const { return record_.is_not_valid(); }
    const std::string& error_msg() const { return record_.error_msg(); }

    // Forwarders. They do not test validity: a module whose object host is not valid fails its
    // import, so no wrapper can reach them.
    int to_string_of_obj(void* handle, PyObject** text) const;
    int to_string_of_stc(void* handle, PyObject** text) const;
    int32_t get_hash_code_of_obj(void* handle) const;
    int32_t get_hash_code_of_stc(void* handle) const;
    bool equals_of_obj(void* handle, VariantArg* other) const;
    bool equals_of_stc(void* handle, VariantArg* other) const;
    int is_type_of(void* type_handle, VariantArg* value) const;
    int get_type_name(VariantArg* value, PyObject** name) const;
    int get_obj_type(void* handle, void** type) const;
    int get_stc_type(void* handle, void** type) const;
    void dispose(void* handle) const;

    enum Slot {
        kToStringOfObj,
        kToStringOfStc,
        kGetHashOfObj,
        kGetHashOfStc,
        kIsEqualsOfObj,
        kIsEqualsOfStc,
        kIsTypeOf,
        kGetTypeName,
        kGetObjType,
        kGetStcType,
        kDispose,
        kSlotCount
    };
    void* slot(Slot which) const { return record_.slot(which); }
    const HostRecord<kSlotCount>& record() const { return record_; }

private:
    ObjectHost();

    HostRecord<kSlotCount> record_;
};
