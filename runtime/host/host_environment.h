// The CLR host of one module image: finds the .NET and assembly folders, loads the CoreCLR
// wrapper library, has it start the runtime (or joins a runtime that another module started),
// and binds managed static methods for every host class.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "dynamic_library.h"

extern const char* const VelmorDomainName;

class HostEnvironment {
public:
    typedef int (*InitializeFn)(const char* exe_path, const char* domain_name, int property_count, const char** keys,
                                const char** values);
    typedef int (*CreateDelegateFn)(const char* assembly, const char* type_name, const char* method_name,
                                    void** delegate);
    typedef int (*ShutdownFn)();
    typedef int (*IsDomainInitializedFn)();
    typedef int (*LoadFn)(const char* libcoreclr_path);

    // Returned by try_create_delegate when the host never resolved the wrapper's entry point.
    static constexpr int kNotStarted = -1;

    // The image's host, started by the first call that finds no wrapper library loaded. Later
    // calls ignore their arguments. A start that failed before the library was loaded leaves
    // nothing behind and is tried again by the next call; after a failure with the library
    // loaded, every later call throws that start's exception again rather than return a
    // half-started host.
    static HostEnvironment* instance(const char* first, bool debug, const char* maker, const char* module,
                                     const char* netcore_dir, const char* assembly_dir);
    // The image's host when a start succeeded, else null; never starts one.
    static HostEnvironment* started();

    HostEnvironment() = default;
    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

    void initialize(const char* first, bool debug, const char* maker, const char* module, const char* netcore_dir,
                    const char* assembly_dir);
    static void complete_app_folders(std::vector<std::string>& folders, const std::string& netcore_dir);
    bool create_default_app_domain();
    int try_create_delegate(const char* assembly, const char* type_name, const char* method_name, void** slot) const;
    const char* get_libcoreclr_wrap_name() const;
    int try_shutdown_default_app_domain();

    std::string exe_path;
    std::string netcore_dir;
    std::string app_paths;
    DynamicLibrary library;
    InitializeFn coreclr_wrap_initialize = nullptr;
    CreateDelegateFn coreclr_wrap_create_delegate = nullptr;
    ShutdownFn coreclr_wrap_shutdown = nullptr;
    IsDomainInitializedFn coreclr_wrap_is_domain_initialized = nullptr;
    bool domain_ready = false;
    bool debug = false;

private:
    bool shutdown_if_owner();

    // The exception of a failed start, thrown again by every later instance() call.
    std::exception_ptr start_failure_;
};
