// Releasing the managed handles that sibling objects own. The siblings reach the managed
// runtime already loaded in the process (the stand-in libcoreclr.so) for its handle-free
// entry; every release is also recorded so the tests can see it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sibling_python.h"

namespace sibling {

void release_handle(void* handle);
// The latest handles released by this module (at most kReleasedKept), oldest first.
constexpr std::size_t kReleasedKept = 4096;
// _standin_released(): those handles as a list of integers.
PyObject* released_list(PyObject*, PyObject*);

}  // namespace sibling
