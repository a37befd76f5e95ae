#include "handle_release.h"

#include <dlfcn.h>

#include <cstddef>

namespace sibling {

namespace {

typedef int (*HandleFreeFn)(void* handle);

// The last handles released, oldest first, in a ring of its own: no release or static
// initializer allocates (none may fail for want of memory).
uintptr_t g_released[kReleasedKept];
size_t g_released_first = 0, g_released_count = 0;

// Looked up on each release: the runtime may be loaded after the sibling module.
HandleFreeFn runtime_handle_free()
{
    void* runtime = dlopen("libcoreclr.so", RTLD_NOW | RTLD_NOLOAD);
    if (runtime == nullptr)
        return nullptr;
    void* symbol = dlsym(runtime, "velmor_standin_handle_free");
    dlclose(runtime);  // drops only the reference that RTLD_NOLOAD took
    return reinterpret_cast<HandleFreeFn>(symbol);
}

}  // namespace

void release_handle(void* handle)
{
    if (handle == nullptr)
        return;
    g_released[(g_released_first + g_released_count) % kReleasedKept] = reinterpret_cast<uintptr_t>(handle);
    if (g_released_count < kReleasedKept)
        ++g_released_count;
    else
        g_released_first = (g_released_first + 1) % kReleasedKept;
    if (HandleFreeFn free_fn = runtime_handle_free())
        free_fn(handle);
}

PyObject* released_list(PyObject*, PyObject*)
{
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(g_released_count));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < g_released_count; ++i) {
        PyObject* item
            = PyLong_FromVoidPtr(reinterpret_cast<void*>(g_released[(g_released_first + i) % kReleasedKept]));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace sibling
