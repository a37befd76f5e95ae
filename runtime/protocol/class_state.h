// The host state of a class wrapper type: its own host first, then the validity functions of
// the types it refers to, in order.
#pragma once

#include <initializer_list>
#include <string>

#include "host_state.h"

typedef bool (*ValidityFn)(std::string& message);

template <typename Host>
PyHostState fn_class_host_state(std::initializer_list<ValidityFn> referenced)
{
    PyHostState state;
    const Host* own = Host::get_instance();
    if (own->is_not_valid()) {
        state.invalid = true;
        state.message = own->error_msg();
        return state;
    }
    for (ValidityFn not_valid : referenced) {
        std::string message;
        if (not_valid(message)) {
            state.invalid = true;
            state.ref_not_init = true;
            state.message = message;
            break;
        }
    }
    return state;
}
