/*
 * Finds the entry point behind an assembly, type and member name, loading the assembly's library
 * the first time it is asked for. find_entry goes through load, which searches the application
 * folders, opens the library and hands its registration function the table of services built by
 * runtime_services. Those services are the plain functions above it: they pass an assembly's calls
 * on to the call log, the test controls and the handle ledger. What load returns stays in loaded_,
 * so a later lookup in the same assembly searches neither the folders nor the library.
 */
#include "assembly_registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "call_log.h"
#include "handle_ledger.h"
#include "standin_status.h"
#include "test_controls.h"

namespace standin {

namespace {

void log_call(const char* assembly, const char* type_name, const char* member_name, const char* summary)
{
    log_line(std::string("call ") + assembly + " " + type_name + "." + member_name + " " + (summary ? summary : ""));
}

// An immediate throw takes precedence: a member listed in both controls gets kStandinThrowNow.
// Zero means the call proceeds normally.
int should_throw(const char* type_name, const char* member_name)
{
    if (controls().throw_entries.contains(type_name, member_name))
        return kStandinThrowNow;
    return controls().fail_late.contains(type_name, member_name) ? kStandinThrowLate : 0;
}

void note(const char* assembly, const char* text)
{
    log_line(std::string("note ") + assembly + " " + text);
}

void* handle_new(void* object, void (*release)(void*))
{
    return HandleLedger::instance().issue(object, release);
}

void* handle_share(void* handle)
{
    return HandleLedger::instance().share(handle);
}

void* handle_target(void* handle)
{
    return HandleLedger::instance().target(handle);
}

int handle_free(void* handle)
{
    return HandleLedger::instance().free(handle);
}

// The lock is held while `make` runs, so two threads asking for one name get one object. It is not
// recursive: `make` must not call back into this function. A null result is not remembered, and
// the next call for that name runs `make` again.
void* runtime_object(const char* name, void* (*make)())
{
    static std::mutex lock;
    static auto* objects = new std::map<std::string, void*>();  // to the end of the process
    std::lock_guard<std::mutex> guard(lock);
    void*& object = (*objects)[name];
    if (object == nullptr)
        object = make();
    return object;
}

int handle_keep(void* handle)
{
    return HandleLedger::instance().keep(handle);
}

void* handle_new_kept(void* object, void (*release)(void*))
{
    return HandleLedger::instance().issue(object, release, true);
}

void handle_free_many(void* const* handles, size_t count)
{
    HandleLedger::instance().free_many(handles, count);
}

int handle_live(void* handle)
{
    return HandleLedger::instance().live(handle) ? 1 : 0;
}

}  // namespace

const StandinServices& runtime_services()
{
    // Filled by position, so the order here must match the fields of StandinServices.
    static const StandinServices services = {entry_controls_word(), log_call,    should_throw, note,
                                             handle_new,            handle_share, handle_target, handle_free,
                                             runtime_object,        handle_keep,  handle_new_kept, handle_free_many,
                                             handle_live};
    return services;
}

AssemblyRegistry::AssemblyRegistry(std::vector<std::string> app_paths) : app_paths_(std::move(app_paths))
{ }

AssemblyRegistry::~AssemblyRegistry()
{
    // Assemblies stay mapped: their entry points may be held by native code until exit.
}

const AssemblyRegistry::Assembly* AssemblyRegistry::load(const std::string& name)
{
    auto found = loaded_.find(name);
    if (found != loaded_.end())
        return &found->second;
    for (const std::string& folder : app_paths_) {
        if (folder.empty())
            continue;
        // The first folder with a readable file decides. If that file fails to load or has no
        // registration function, later folders are not tried; the failure is not stored either, so
        // the next lookup starts over.
        const std::string path = folder + "/" + name + ".so";
        if (access(path.c_str(), R_OK) != 0)
            continue;
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call.
        // RTLD_LOCAL keeps the library's symbols out of the lookup of others, as each exports the
        // same registration name.
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            log_line("note " + name + " cannot load " + path + ": " + dlerror());
            return nullptr;
        }
        auto registrar = reinterpret_cast<StandinRegisterFn>(dlsym(library, kStandinRegisterSymbol));
        if (!registrar) {
            log_line("note " + name + " has no registration function: " + path);
            dlclose(library);
            return nullptr;
        }
        size_t count = 0;
        const StandinEntry* table = registrar(&runtime_services(), &count);
        // No table is a registration that could not be made (no memory): the assembly is not
        // taken as loaded, so that the next binding registers it again.
        if (!table)
            throw std::bad_alloc();
        Assembly assembly;
        assembly.library = library;
        assembly.entries.assign(table, table + count);
        // Map nodes do not move, so the returned pointer stays valid when further assemblies are
        // added.
        return &loaded_.emplace(name, std::move(assembly)).first->second;
    }
    return nullptr;
}

int AssemblyRegistry::find_entry(const std::string& assembly_name, const std::string& type_name,
                                 const std::string& member, void** function)
{
    const Assembly* assembly = load(assembly_name);
    if (!assembly)
        return standin_status::kNoAssembly;
    // Separates the two failures: an unknown type gives kNoType, a known type without a usable
    // member kNoMember. An entry with a null function still proves that its type exists.
    bool type_found = false;
    for (const StandinEntry& entry : assembly->entries) {
        if (type_name != entry.type_name)
            continue;
        type_found = true;
        if (member == entry.member_name && entry.function) {
            // A hidden member is reported exactly as an absent one, and `function` is left
            // unwritten.
            if (controls().hide.contains(type_name.c_str(), member.c_str()))
                return standin_status::kNoMember;
            *function = entry.function;
            return 0;
        }
    }
    return type_found ? standin_status::kNoMember : standin_status::kNoType;
}

}  // namespace standin
