// The CoreCLR wrapper library: five coreclr_wrap_* entry points over the hosting API of the
// libcoreclr.so it is asked to load. A build may leave one entry point out
// (VELMOR_WRAP_OMIT_<name>) so that a host can be shown a wrapper that lacks it.
// Test control: VELMOR_STANDIN_LOAD_RESULT makes coreclr_wrap_load return that value
// without loading anything.
#include <dirent.h>
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "standin_status.h"
#include "test_controls.h"

#define WRAP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

typedef int (*InitializeFn)(const char*, const char*, int, const char**, const char**, void**, unsigned int*);
typedef int (*CreateDelegateFn)(void*, unsigned int, const char*, const char*, const char*, void**);
typedef int (*ShutdownFn)(void*, unsigned int);

struct Runtime {
    std::string folder;  // the folder of the loaded libcoreclr.so
    InitializeFn initialize = nullptr;
    CreateDelegateFn create_delegate = nullptr;
    ShutdownFn shutdown = nullptr;
    void* host_handle = nullptr;
    unsigned int domain_id = 0;
    bool domain_ready = false;
};

std::mutex g_mutex;
// Never destroyed: hosts shut the runtime down from their own static destructors at exit,
// which may run after this library's. Made in place, so that loading the library allocates
// nothing (a static initializer that throws leaves the library loaded and this unmade).
alignas(Runtime) unsigned char g_runtime_storage[sizeof(Runtime)];
Runtime& g_runtime = *new (g_runtime_storage) Runtime();

// The runtime folder's assemblies, used when the host hands over no trusted-platform list.
[[maybe_unused]] std::string list_platform_assemblies(const std::string& folder)
{
    std::string list;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return list;
    while (const struct dirent* entry = readdir(dir)) {
        size_t length = std::strlen(entry->d_name);
        if (length > 4 && std::strcmp(entry->d_name + length - 4, ".dll") == 0) {
            if (!list.empty())
                list += ':';
            list += folder + "/" + entry->d_name;
        }
    }
    closedir(dir);
    return list;
}

}  // namespace

#ifndef VELMOR_WRAP_OMIT_coreclr_wrap_load
// Non-zero when the runtime is loaded and ready for coreclr_wrap_initialize.
WRAP_EXPORT int coreclr_wrap_load(const char* libcoreclr_path)
{
    // 0, not loaded, on any failure.
    const int status = standin_status::guarded([&] {
        int forced = 0;
        if (standin::forced_result("VELMOR_STANDIN_LOAD_RESULT", forced))
            return forced;
        if (!libcoreclr_path)
            return 0;
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_runtime.initialize)
            return 1;
        void* library = dlopen(libcoreclr_path, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return 0;
        auto initialize = reinterpret_cast<InitializeFn>(dlsym(library, "coreclr_initialize"));
        auto create_delegate = reinterpret_cast<CreateDelegateFn>(dlsym(library, "coreclr_create_delegate"));
        auto shutdown = reinterpret_cast<ShutdownFn>(dlsym(library, "coreclr_shutdown"));
        if (!initialize || !create_delegate || !shutdown) {
            dlclose(library);
            return 0;
        }
        std::string folder = libcoreclr_path;
        size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
        g_runtime.folder = folder;
        g_runtime.initialize = initialize;
        g_runtime.create_delegate = create_delegate;
        g_runtime.shutdown = shutdown;
        return 1;
    });
    return status == standin_status::kOutOfMemory || status == standin_status::kFailed ? 0 : status;
}
#endif

#ifndef VELMOR_WRAP_OMIT_coreclr_wrap_initialize
WRAP_EXPORT int coreclr_wrap_initialize(const char* exe_path, const char* domain_name, int property_count,
                                        const char** keys, const char** values)
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_runtime.initialize)
            return standin_status::kNoDomain;
        if (g_runtime.domain_ready)
            return standin_status::kAlreadyInitialized;
        if (property_count < 0 || (property_count > 0 && (!keys || !values)))
            return standin_status::kInvalidArgument;
        std::vector<const char*> own_values(values, values + property_count);
        std::string platform_list;
        for (int i = 0; i < property_count; ++i) {
            if (keys[i] && std::strcmp(keys[i], "TRUSTED_PLATFORM_ASSEMBLIES") == 0 && (!values[i] || !*values[i])) {
                platform_list = list_platform_assemblies(g_runtime.folder);
                own_values[i] = platform_list.c_str();
            }
        }
        int result = g_runtime.initialize(exe_path, domain_name, property_count, keys, own_values.data(),
                                          &g_runtime.host_handle, &g_runtime.domain_id);
        if (result == 0)
            g_runtime.domain_ready = true;
        return result;
    });
}
#endif

#ifndef VELMOR_WRAP_OMIT_coreclr_wrap_create_delegate
WRAP_EXPORT int coreclr_wrap_create_delegate(const char* assembly, const char* type_name, const char* method_name,
                                             void** delegate)
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_runtime.domain_ready)
            return standin_status::kNoDomain;
        return g_runtime.create_delegate(g_runtime.host_handle, g_runtime.domain_id, assembly, type_name, method_name,
                                         delegate);
    });
}
#endif

#ifndef VELMOR_WRAP_OMIT_coreclr_wrap_is_domain_initialized
WRAP_EXPORT int coreclr_wrap_is_domain_initialized()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_runtime.domain_ready ? 1 : 0;
}
#endif

#ifndef VELMOR_WRAP_OMIT_coreclr_wrap_shutdown
WRAP_EXPORT int coreclr_wrap_shutdown()
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_runtime.domain_ready)
            return standin_status::kNoDomain;
        int result = g_runtime.shutdown(g_runtime.host_handle, g_runtime.domain_id);
        g_runtime.domain_ready = false;
        return result;
    });
}
#endif
