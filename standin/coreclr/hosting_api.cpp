// The hosting API of the stand-in runtime: one domain per process, created by
// coreclr_initialize, whose static methods are handed out by coreclr_create_delegate.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assembly_registry.h"
#include "call_log.h"
#include "handle_ledger.h"
#include "standin_ledger.h"
#include "standin_status.h"
#include "test_controls.h"

namespace {

struct Domain {
    std::string name;
    std::unique_ptr<standin::AssemblyRegistry> assemblies;
    unsigned int id = 0;
};

std::mutex g_mutex;
Domain* g_domain = nullptr;  // left to the process at exit: assemblies may still be in use
int g_host_token;  // its address is the host handle

std::vector<std::string> split_paths(const char* list)
{
    std::vector<std::string> paths;
    std::string text = list ? list : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            paths.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int coreclr_initialize(const char* exe_path, const char* domain_name,
                                                              int property_count, const char** keys,
                                                              const char** values, void** host_handle,
                                                              unsigned int* domain_id)
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        const standin::Controls& controls = standin::controls();
        if (controls.initialize_forced && controls.initialize_result != 0) {
            standin::log_line("note runtime coreclr_initialize forced to fail: "
                              + std::to_string(controls.initialize_result));
            return controls.initialize_result;
        }
        if (!exe_path || !domain_name || !host_handle || !domain_id || property_count < 0
            || (property_count > 0 && (!keys || !values)))
            return standin_status::kInvalidArgument;
        if (g_domain)
            return standin_status::kAlreadyInitialized;
        const char* app_paths = nullptr;
        for (int i = 0; i < property_count; ++i) {
            if (keys[i] && std::strcmp(keys[i], "APP_PATHS") == 0)
                app_paths = values[i];
        }
        // Made whole before it is the domain: a failure leaves none.
        std::unique_ptr<Domain> domain(new Domain());
        domain->name = domain_name;
        domain->assemblies.reset(new standin::AssemblyRegistry(split_paths(app_paths)));
        domain->id = 1;
        g_domain = domain.release();
        *host_handle = &g_host_token;
        *domain_id = g_domain->id;
        if (standin::log_on())
            standin::log_line(std::string("note runtime domain created: ") + domain_name);
        return 0;
    });
}

__attribute__((visibility("default"))) int coreclr_create_delegate(void* host_handle, unsigned int domain_id,
                                                                   const char* assembly, const char* type_name,
                                                                   const char* method_name, void** delegate)
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!assembly || !type_name || !method_name || !delegate)
            return standin_status::kInvalidArgument;
        int status;
        if (!g_domain || host_handle != &g_host_token || domain_id != g_domain->id)
            status = standin_status::kNoDomain;
        else
            status = g_domain->assemblies->find_entry(assembly, type_name, method_name, delegate);
        if (standin::log_on())
            standin::log_line(std::string("bind ") + assembly + " " + type_name + "." + method_name + " "
                              + std::to_string(status));
        return status;
    });
}

__attribute__((visibility("default"))) int coreclr_shutdown(void* host_handle, unsigned int domain_id)
{
    return standin_status::guarded([&] {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_domain || host_handle != &g_host_token || domain_id != g_domain->id)
            return standin_status::kNoDomain;
        // The domain object stays: native code may still hold entry points of its assemblies.
        g_domain->id = 0;
        if (standin::log_on()) {
            StandinLedgerCounts counts = standin::HandleLedger::instance().counts();
            standin::log_line("note runtime shutdown live=" + std::to_string(counts.live));
        }
        return 0;
    });
}

__attribute__((visibility("default"))) void velmor_standin_ledger_snapshot(StandinLedgerCounts* out)
{
    if (out)
        *out = standin::HandleLedger::instance().counts();
}

// Reads the test controls again, for a test that changed them inside a running process.
__attribute__((visibility("default"))) void velmor_standin_reload_controls()
{
    standin::reload_controls();
}

// Releases a handle that a sibling module's wrapper object owned (the sibling modules are
// separate images and reach the ledger only through this symbol).
__attribute__((visibility("default"))) int velmor_standin_handle_free(void* handle)
{
    return standin::HandleLedger::instance().free(handle);
}

}  // extern "C"
