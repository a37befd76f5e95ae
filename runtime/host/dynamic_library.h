// Owner of a dlopen handle: the CoreCLR wrapper library of the CLR host.
#pragma once

#include <stdexcept>
#include <string>

#include "module_internal.h"
#include "pal.h"

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    // Moving hands over the handle and `first_load`; `can_free` stays with each object.
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // Drops the handle (closing it when allowed); true when one was held.
    bool free();
    void set_can_free(bool can_free) { can_free_ = can_free; }
    bool is_first_load() const { return first_load_; }
    bool has_handle() const { return handle_ != nullptr; }

    // Takes the copy the process has loaded already, or loads it; true when a handle is held.
    static bool try_load(const std::string& path, const std::string& name, DynamicLibrary& library);
    // As try_load into a fresh object; throws std::runtime_error "DynamicLibrary::load".
    static DynamicLibrary load(const std::string& path, const std::string& name);

    template <typename Fn>
    VELMOR_INTERNAL Fn get_symbol(const char* name) const
    {
        if (!handle_)
            throw std::logic_error("Library was not opened!");
        void* symbol = pal::get_symbol(handle_, name);
        if (!symbol)
            throw std::runtime_error(std::string("No such symbol: ") + name);
        return reinterpret_cast<Fn>(symbol);
    }

private:
    bool can_free_ = true;
    void* handle_ = nullptr;
    bool first_load_ = false;
};
