#include "sibling_controls.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "sibling_python.h"

namespace sibling {

bool Controls::get(const char* control, std::string& value) const
{
    std::string name = "VELMOR_STANDIN_" + word_ + "_" + control;
    const char* text = std::getenv(name.c_str());
    if (text == nullptr)
        return false;
    value = text;
    return true;
}

bool Controls::flag(const char* control) const
{
    std::string value;
    return get(control, value) && !value.empty() && value != "0";
}

bool Controls::omits(const char* attribute) const
{
    std::string list;
    if (!get("OMIT", list))
        return false;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        if (list.compare(start, end - start, attribute) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool Controls::version(const char* control, const Version& fallback, Version& out) const
{
    std::string text;
    if (!get(control, text)) {
        out = fallback;
        return true;
    }
    const char* cursor = text.c_str();
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        errno = 0;
        long value = std::strtol(cursor, &end, 10);
        bool separator_ok = i < 3 ? *end == '.' : *end == '\0';
        if (end == cursor || errno != 0 || value < INT32_MIN || value > INT32_MAX || !separator_ok) {
            PyErr_Format(PyExc_ImportError, "VELMOR_STANDIN_%s_%s: '%s' is not a version a.b.c.d", word_.c_str(),
                         control, text.c_str());
            return false;
        }
        out.components[i] = static_cast<int32_t>(value);
        cursor = end + 1;
    }
    out.view = text;
    return true;
}

}  // namespace sibling
