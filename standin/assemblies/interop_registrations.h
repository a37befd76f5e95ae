// What the host registered with this assembly's exchange type. Each assembly image keeps its
// own set, so two modules in one process never see each other's callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "standin_abi.h"

namespace standin {

// Python objects are opaque here: the assembly reaches Python only through these callbacks.
typedef struct PyObjectOpaque PyObjectOpaque;

typedef void (*ExceptionCallback)(PyObjectOpaque* type_name, PyObjectOpaque* message);
typedef int (*CatchAndClearCallback)(PyObjectOpaque** text, void* view);
typedef void* (*U16BufferBuilder)(const char16_t* units, int32_t count);
typedef PyObjectOpaque* (*StringBuilder)(const char16_t* units, int32_t count);
typedef PyObjectOpaque* (*BytesBuilder)(const void* data, int32_t count);

struct InteropRegistrations {
    ExceptionCallback exception_callback = nullptr;
    CatchAndClearCallback catch_and_clear = nullptr;
    U16BufferBuilder u16_buffer_builder = nullptr;
    StringBuilder string_builder = nullptr;
    StringBuilder unraisable_string_builder = nullptr;
    BytesBuilder bytes_builder = nullptr;
    void** obj_api = nullptr;
    void*** static_tables = nullptr;
    void*** generic_tables = nullptr;
    void** reverse_calls = nullptr;
    bool services_ready = false;
};

InteropRegistrations& registrations();
// The runtime's services, handed over at registration (inline: every entry asks).
extern const StandinServices* g_services_in_use;
inline const StandinServices& services()
{
    return *g_services_in_use;
}
// A handle of the work's own (a stream, a list made for it), released however the work ends.
struct OwnHandle {
    void* handle;
    ~OwnHandle() { services().handle_free(handle); }
};
void set_services(const StandinServices* services);
const char* assembly_name();

// Text between the library's UTF-16 strings and UTF-8 (a truncated sequence ends with U+FFFD).
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);

// A new Python str built by the registered string builder (null when there is none or it failed).
PyObjectOpaque* build_py_string(const std::string& utf8);

// Hands a managed exception to the registered exception callback (which takes both strings).
// Takes no memory of its own that it cannot do without: a text that the memory at hand cannot
// hold in full goes over cut to a reserve, and one the string builder cannot make goes over as
// null (the host then raises the builder's error, MemoryError).
void report_exception(const char* type_name, const char* message) noexcept;
inline void report_exception(const char* type_name, const std::string& message) noexcept
{
    report_exception(type_name, message.c_str());
}

}  // namespace standin
