// The managed side's calls into Python implementations of its interfaces, through the reverse
// calls the host registered (positions from 0 in the reverse-call table). The proxy owns the result
// slots of each call and releases every filled one after it; a failed call becomes a managed
// exception carrying the Python error.
#pragma once

#include "boxed_values.h"

namespace standin {

constexpr int kMaxReverseSlots = 5;

// The slots of one reverse call, released as the managed caller releases them.
struct ReverseSlots {
    PyObjectOpaque* items[kMaxReverseSlots] = {};
    ReverseSlots() = default;
    ReverseSlots(const ReverseSlots&) = delete;
    ReverseSlots& operator=(const ReverseSlots&) = delete;
    ~ReverseSlots()
    {
        for (PyObjectOpaque* item : items)
            if (item != nullptr)
                py_release(item);
    }
};

// The registered reverse call at `position` (NotSupportedException when there is none).
void* reverse_call(int position);
// Throws the Python error a reverse call left when it reported failure (`done` 0).
void check_reverse_call(int done, const char* what);
// A new reference to None.
PyObjectOpaque* python_none();

}  // namespace standin
