#include "interop_registrations.h"

#include <string>

namespace standin {

const StandinServices* g_services_in_use = nullptr;

std::u16string utf8_to_utf16(const std::string& text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xe0) == 0xc0) {
            cp = c & 0x1f;
            extra = 1;
        } else if ((c & 0xf0) == 0xe0) {
            cp = c & 0x0f;
            extra = 2;
        } else {
            cp = c & 0x07;
            extra = 3;
        }
        if (i + extra >= text.size()) {  // a truncated sequence ends the text
            out.push_back(u'\ufffd');
            break;
        }
        for (size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16_to_utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}


InteropRegistrations& registrations()
{
    static InteropRegistrations state;
    return state;
}

void set_services(const StandinServices* services)
{
    g_services_in_use = services;
}

PyObjectOpaque* build_py_string(const std::string& utf8)
{
    StringBuilder builder = registrations().string_builder;
    if (!builder)
        return nullptr;
    std::u16string units = utf8_to_utf16(utf8);
    return builder(units.data(), static_cast<int32_t>(units.size()));
}

void report_exception(const std::string& type_name, const std::string& message)
{
    ExceptionCallback callback = registrations().exception_callback;
    if (!callback) {
        services().note(assembly_name(), ("unreported " + type_name + ": " + message).c_str());
        return;
    }
    // A string the builder could not make goes over as null; the host names it itself.
    PyObjectOpaque* type_text = build_py_string(type_name);
    PyObjectOpaque* message_text = build_py_string(message);
    callback(type_text, message_text);
}

}  // namespace standin
