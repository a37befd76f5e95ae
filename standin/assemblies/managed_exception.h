// A managed exception of the stand-in assemblies: thrown inside an entry, caught at the entry's
// boundary and reported through the host's exception callback.
#pragma once

#include <string>

namespace standin {

struct ManagedException {
    std::string type_name;  // e.g. "System.NotSupportedException"
    std::string message;
};

[[noreturn]] inline void throw_managed(const char* type_name, const std::string& message)
{
    throw ManagedException {type_name, message};
}

}  // namespace standin
