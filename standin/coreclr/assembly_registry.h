// Assemblies of the running domain: found on APP_PATHS as "<AssemblyName>.so", loaded once,
// and asked for their entry table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "standin_abi.h"

namespace standin {

class AssemblyRegistry {
public:
    explicit AssemblyRegistry(std::vector<std::string> app_paths);
    ~AssemblyRegistry();
    AssemblyRegistry(const AssemblyRegistry&) = delete;
    AssemblyRegistry& operator=(const AssemblyRegistry&) = delete;

    // 0 with the entry in `function`, or one of the standin_status codes.
    int find_entry(const std::string& assembly, const std::string& type_name, const std::string& member,
                   void** function);

private:
    struct Assembly {
        void* library = nullptr;
        std::vector<StandinEntry> entries;
    };

    const Assembly* load(const std::string& name);

    std::vector<std::string> app_paths_;
    std::map<std::string, Assembly> loaded_;
};

const StandinServices& runtime_services();

}  // namespace standin
