#include "netcore_version.h"

#include <climits>

#include "strux.h"

namespace {

const char kNetcorePrefix[] = "netcore";
const size_t kNetcorePrefixLength = sizeof(kNetcorePrefix) - 1;

}  // namespace

bool split(const std::string& s, std::string* parts)
{
    size_t dot = s.find('.');
    if (dot == std::string::npos)
        return false;
    parts[0] = strux_substr(s, 0, dot);
    if (s.find('.', dot + 1) != std::string::npos)
        return false;
    parts[1] = strux_substr(s, dot + 1, std::string::npos);
    return true;
}

bool try_parse_int(const std::string& s, int& value)
{
    if (!strux_isdigitstr(s))
        return false;
    long long result = 0;
    for (char c : s) {
        result = result * 10 + (c - '0');
        if (result > INT_MAX)
            return false;
    }
    value = static_cast<int>(result);
    return true;
}

bool try_parse(const std::string& name, NetcoreVersion& version)
{
    if (name.size() < kNetcorePrefixLength || name.compare(0, kNetcorePrefixLength, kNetcorePrefix) != 0)
        return false;
    std::string parts[2];
    if (!split(name.substr(kNetcorePrefixLength), parts))
        return false;
    int major = 0;
    int minor = 0;
    if (!try_parse_int(parts[0], major) || !try_parse_int(parts[1], minor))
        return false;
    version = NetcoreVersion(major, minor);
    return true;
}
