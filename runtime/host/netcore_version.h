// Version of a .NET installation folder ("netcore<major>.<minor>").
#pragma once

#include <cstdint>
#include <string>

struct NetcoreVersion {
    int32_t major;
    int32_t minor;

    // Left unset on purpose: only ever followed by a successful parse.
    NetcoreVersion() { }
    NetcoreVersion(int32_t major_, int32_t minor_) : major(major_), minor(minor_) { }

    bool operator<(const NetcoreVersion& other) const
    {
        if (major != other.major)
            return major < other.major;
        return minor < other.minor;
    }
};

struct NetcoreFolder {
    NetcoreVersion version;
    std::string name;  // bare directory entry name, not a path

    bool operator<(const NetcoreFolder& other) const { return version < other.version; }
};

// Splits "a.b" into parts[0] = "a" and parts[1] = "b"; false unless `s` holds exactly one '.'.
bool split(const std::string& s, std::string* parts);

// Decimal digits only (no sign, no blanks), and the value must fit int32.
bool try_parse_int(const std::string& s, int& value);

// Parses a folder name such as "netcore8.0" or "netcore10.12".
bool try_parse(const std::string& name, NetcoreVersion& version);
