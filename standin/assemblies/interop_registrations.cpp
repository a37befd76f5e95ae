#include "interop_registrations.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace standin {

const StandinServices* g_services_in_use = nullptr;

namespace {

// Hands `put` the UTF-16 units of the UTF-8 text, a truncated sequence ending it with U+FFFD.
template <typename Put>
void decode_utf8(const char* text, size_t size, Put put)
{
    size_t i = 0;
    while (i < size) {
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
        if (i + extra >= size) {  // a truncated sequence ends the text
            put(u'\ufffd');
            break;
        }
        for (size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xd800 + (cp >> 10)));
            put(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
}

}  // namespace

std::u16string utf8_to_utf16(const std::string& text)
{
    std::u16string out;
    decode_utf8(text.data(), text.size(), [&out](char16_t unit) { out.push_back(unit); });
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

namespace {

// The units of a report's text that the stack holds: more than any type name and the
// library's own messages; a longer text takes memory, and is cut to this when there is none.
constexpr size_t kReportReserve = 1024;

// A Python str of a report's text, made by the string builder (null when it fails), with no
// memory taken that a failure to get would end the call without its report.
PyObjectOpaque* build_report_text(StringBuilder builder, const char* utf8) noexcept
{
    const size_t size = std::strlen(utf8);
    size_t count = 0;
    decode_utf8(utf8, size, [&count](char16_t) { ++count; });
    char16_t reserve[kReportReserve];
    std::unique_ptr<char16_t[]> taken;
    char16_t* units = reserve;
    size_t room = kReportReserve;
    if (count > room) {
        taken.reset(new (std::nothrow) char16_t[count]);
        if (taken) {
            units = taken.get();
            room = count;
        }
    }
    size_t made = 0;
    decode_utf8(utf8, size, [&](char16_t unit) {
        if (made < room)
            units[made++] = unit;
    });
    if (made < count && made > 0 && units[made - 1] >= 0xd800 && units[made - 1] < 0xdc00)
        --made;  // a cut never leaves half a pair
    return builder(made != 0 ? units : u"", static_cast<int32_t>(made));
}

}  // namespace

void report_exception(const char* type_name, const char* message) noexcept
{
    const InteropRegistrations& r = registrations();
    if (!r.exception_callback) {
        try {
            services().note(assembly_name(), (std::string("unreported ") + type_name + ": " + message).c_str());
        } catch (const std::exception&) {
            services().note(assembly_name(), type_name);
        }
        return;
    }
    // A string the builder could not make goes over as null; the host names it itself.
    PyObjectOpaque* type_text = r.string_builder ? build_report_text(r.string_builder, type_name) : nullptr;
    PyObjectOpaque* message_text = r.string_builder ? build_report_text(r.string_builder, message) : nullptr;
    r.exception_callback(type_text, message_text);
}

}  // namespace standin
