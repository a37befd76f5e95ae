#include "handle_release.h"

#include <dlfcn.h>

#include <deque>

namespace sibling {

namespace {

typedef int (*HandleFreeFn)(void* handle);

std::deque<uintptr_t> g_released;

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
    g_released.push_back(reinterpret_cast<uintptr_t>(handle));
    if (g_released.size() > kReleasedKept)
        g_released.pop_front();
    if (HandleFreeFn free_fn = runtime_handle_free())
        free_fn(handle);
}

PyObject* released_list(PyObject*, PyObject*)
{
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(g_released.size()));
    if (list == nullptr)
        return nullptr;
    for (size_t i = 0; i < g_released.size(); ++i) {
        PyObject* item = PyLong_FromVoidPtr(reinterpret_cast<void*>(g_released[i]));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

}  // namespace sibling
