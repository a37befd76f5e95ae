#include "host_environment.h"

#include <stdexcept>

#include "coreclr_init_exception.h"
#include "library_names.h"
#include "pal.h"
#include "thread_exit.h"
#include "trace.h"

const char* const VelmorDomainName = "VelmorCLRHostDomain";

namespace {

constexpr int kDomainPropertyCount = 5;

const char* const kDomainPropertyKeys[kDomainPropertyCount]
    = {"TRUSTED_PLATFORM_ASSEMBLIES", "APP_PATHS", "APP_NI_PATHS", "NATIVE_DLL_SEARCH_DIRECTORIES",
       "AppDomainCompatSwitch"};

std::string variable_name(const char* base, const char* maker)
{
    std::string name = base;
    name += "_";
    name += maker ? maker : "";
    return name;
}

HostEnvironment& image_host()
{
    static HostEnvironment host;
    return host;
}

}  // namespace

HostEnvironment* HostEnvironment::started()
{
    HostEnvironment& host = image_host();
    return host.library.has_handle() && !host.start_failure_ ? &host : nullptr;
}

HostEnvironment* HostEnvironment::instance(const char* first, bool debug, const char* maker, const char* module,
                                           const char* netcore_dir, const char* assembly_dir)
{
    HostEnvironment& host = image_host();
    if (host.start_failure_)
        std::rethrow_exception(host.start_failure_);
    if (host.library.has_handle())
        return &host;
    try {
        trace::initialize();
        host.initialize(first, debug, maker, module, netcore_dir, assembly_dir);
        if (host.library.is_first_load())
            host.create_default_app_domain();
        else
            host.domain_ready = host.coreclr_wrap_is_domain_initialized() != 0;
    } catch (...) {
        if (PyShThreadExit_Caught())
            throw;  // not a start-up failure: the thread is being ended
        // Once the wrapper library is loaded a handle is held, and the next call would take the
        // host as started: that failure is final. Before it nothing is kept, so the next call (a
        // later import, say with a corrected environment) starts afresh.
        if (host.library.has_handle())
            host.start_failure_ = std::current_exception();
        throw;
    }
    return &host;
}

void HostEnvironment::initialize(const char* /*first*/, bool debug_mode, const char* maker, const char* /*module*/,
                                 const char* netcore_dir_override, const char* assembly_dir_override)
{
    trace::info("Initializing .NET Core host...");
    exe_path = pal::get_entry_point_exe();
    debug = debug_mode;
    const std::string wrap_name = get_libcoreclr_wrap_name();
    const std::string exe_dir = pal::path_get_directory(exe_path);

    std::string value;
    if (netcore_dir_override) {
        netcore_dir = netcore_dir_override;
    } else if (pal::getenv(variable_name("NETCORE_WRAPPER_NETCORE_DIR", maker).c_str(), value)) {
        // The variable names a root of netcore<major>.<minor> folders, never the folder itself.
        std::string found;
        netcore_dir = pal::get_major_netcore_path(value, velmor_host::kWrapperLibraryName, found) ? found : exe_dir;
    } else {
        netcore_dir = exe_dir;
    }
    trace::info("NETCORE_DIR: '%s'", netcore_dir.c_str());

    std::vector<std::string> folders;
    if (assembly_dir_override)
        folders.push_back(assembly_dir_override);
    else if (pal::getenv(variable_name("NETCORE_WRAPPER_ASSEMBLY_DIR", maker).c_str(), value))
        pal::get_app_folders(value, debug, folders);
    else
        folders.push_back(exe_dir);
    complete_app_folders(folders, netcore_dir);
    app_paths = pal::join(folders, ':', false);
    trace::info("PRODUCT_ASSEMBLY_DIR: '%s'", app_paths.c_str());

    const std::string wrap_path = pal::build_path(netcore_dir, wrap_name);
    trace::verbose("Loading: '%s'", wrap_path.c_str());
    library = DynamicLibrary::load(wrap_path, wrap_name);
    trace::info("wrap dll loaded");
    library.set_can_free(false);  // the runtime it starts cannot be unloaded

    coreclr_wrap_initialize = library.get_symbol<InitializeFn>("coreclr_wrap_initialize");
    coreclr_wrap_create_delegate = library.get_symbol<CreateDelegateFn>("coreclr_wrap_create_delegate");
    coreclr_wrap_shutdown = library.get_symbol<ShutdownFn>("coreclr_wrap_shutdown");
    coreclr_wrap_is_domain_initialized
        = library.get_symbol<IsDomainInitializedFn>("coreclr_wrap_is_domain_initialized");

    if (library.is_first_load()) {
        LoadFn coreclr_wrap_load = library.get_symbol<LoadFn>("coreclr_wrap_load");
        const std::string coreclr_path = pal::build_path(netcore_dir, velmor_host::kCoreClrLibraryName);
        trace::verbose("Loading2: '%s'", coreclr_path.c_str());
        if (coreclr_wrap_load(coreclr_path.c_str()) == 0)
            throw std::runtime_error("init coreclr wap");
    }
    trace::info(".NET Core host ready.");
}

void HostEnvironment::complete_app_folders(std::vector<std::string>& folders, const std::string& netcore_dir)
{
    for (const std::string& folder : folders) {
        if (folder == netcore_dir)
            return;
    }
    folders.push_back(netcore_dir);
}

bool HostEnvironment::create_default_app_domain()
{
    if (domain_ready)
        return false;
    trace::info("Creating default AppDomain...");
    trace::verbose("APP_PATH: '%s'", app_paths.c_str());
    trace::verbose("APP_NI_PATHS: '%s'", app_paths.c_str());
    trace::verbose("NATIVE_DLL_SEARCH_DIRECTORIES: '%s'", app_paths.c_str());
    trace::verbose("HOST_EXE_PATH: '%s'", exe_path.c_str());
    const char* values[kDomainPropertyCount]
        = {"", app_paths.c_str(), app_paths.c_str(), app_paths.c_str(), "UseLatestBehaviorWhenTFMNotSpecified"};
    const char** keys = const_cast<const char**>(kDomainPropertyKeys);
    int result = coreclr_wrap_initialize(exe_path.c_str(), VelmorDomainName, kDomainPropertyCount, keys, values);
    if (result != 0)
        throw CoreClrInitException(result, exe_path.c_str(), VelmorDomainName, kDomainPropertyCount, keys, values);
    domain_ready = true;
    trace::info("Default AppDomain ready.");
    return true;
}

int HostEnvironment::try_create_delegate(const char* assembly, const char* type_name, const char* method_name,
                                         void** slot) const
{
    if (!coreclr_wrap_create_delegate)
        return kNotStarted;
    return coreclr_wrap_create_delegate(assembly, type_name, method_name, slot);
}

const char* HostEnvironment::get_libcoreclr_wrap_name() const
{
    return debug ? velmor_host::kWrapperLibraryDebugName : velmor_host::kWrapperLibraryName;
}

bool HostEnvironment::shutdown_if_owner()
{
    if (!coreclr_wrap_shutdown || !domain_ready)
        return false;
    bool shut_down = false;
    if (library.has_handle() && library.is_first_load()) {
        trace::info("Shutdowning .NET Core host...");
        int result = coreclr_wrap_shutdown();
        trace::info(".NET Core host is down: %d", result);
        shut_down = true;
    }
    domain_ready = false;
    return shut_down;
}

int HostEnvironment::try_shutdown_default_app_domain()
{
    return shutdown_if_owner() ? 0 : -1;
}

HostEnvironment::~HostEnvironment()
{
    // Run at exit: a shutdown that cannot finish (no memory for its trace) is left undone rather
    // than ending the process from an exit handler.
    try {
        shutdown_if_owner();
    } catch (const std::exception&) {
    }
}
