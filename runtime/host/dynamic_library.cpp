#include "dynamic_library.h"

#include "trace.h"

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_), first_load_(other.first_load_)
{
    other.handle_ = nullptr;
    other.first_load_ = false;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        free();
        handle_ = other.handle_;
        first_load_ = other.first_load_;
        other.handle_ = nullptr;
        other.first_load_ = false;
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary()
{
    free();
}

bool DynamicLibrary::free()
{
    if (!handle_)
        return false;
    if (can_free_)
        pal::free_library(handle_);
    handle_ = nullptr;
    first_load_ = false;
    return true;
}

bool DynamicLibrary::try_load(const std::string& path, const std::string& /*name*/, DynamicLibrary& library)
{
    library.free();
    trace::info("Try get module...");
    void* handle = nullptr;
    if (pal::get_module(path, &handle)) {
        trace::info("Using existed module...");
        library.handle_ = handle;
        library.first_load_ = false;
        return true;
    }
    trace::info("No existed module...");
    handle = pal::load_library(path);
    if (!handle) {
        trace::info("No module...");
        trace::verbose("No: '%s'", path.c_str());
        return false;
    }
    library.handle_ = handle;
    library.first_load_ = true;
    return true;
}

DynamicLibrary DynamicLibrary::load(const std::string& path, const std::string& name)
{
    DynamicLibrary library;
    if (!try_load(path, name, library))
        throw std::runtime_error("DynamicLibrary::load");
    return library;
}
