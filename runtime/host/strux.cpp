#include "strux.h"

#include <cstring>

std::string strux_substr(const std::string& s, size_t pos, size_t count)
{
    if (pos >= s.size())
        return std::string();
    size_t available = s.size() - pos;
    size_t length = count < available ? count : available;
    // c_str() keeps the buffer zero-terminated; strnlen stops at an embedded NUL
    // exactly as a copy through a C string would.
    const char* start = s.c_str() + pos;
    return std::string(start, strnlen(start, length));
}

bool strux_isdigitstr(const std::string& s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
