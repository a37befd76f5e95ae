#include "coreclr_init_exception.h"

#include <cstdint>
#include <cstdio>

namespace {

const char* or_empty(const char* text)
{
    return text ? text : "";
}

}  // namespace

CoreClrInitException::CoreClrInitException(int code, const char* exe_path, const char* domain_name, int property_count,
                                           const char** keys, const char** values)
{
    // The code's bit pattern: a failure HRESULT reads as its usual eight hex digits.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(static_cast<uint32_t>(code)));
    message_ = "coreclr_initialize failed (0x";
    message_ += hex;
    message_ += ")";
    message_ += " [<APP_DOMAIN_NAME>='";
    message_ += or_empty(domain_name);
    message_ += "',<HOST_EXE_PATH>='";
    message_ += or_empty(exe_path);
    message_ += "'";
    for (int i = 0; i < property_count; ++i) {
        message_ += ",<";
        message_ += or_empty(keys ? keys[i] : nullptr);
        message_ += ">='";
        message_ += or_empty(values ? values[i] : nullptr);
        message_ += "'";
    }
    message_ += "]";
}

CoreClrInitException::~CoreClrInitException() = default;

const char* CoreClrInitException::what() const noexcept
{
    return message_.c_str();
}
