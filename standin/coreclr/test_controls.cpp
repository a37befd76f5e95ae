#include "test_controls.h"

#include <cerrno>
#include <cstdlib>

namespace standin {

namespace {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

bool entry_listed(const char* variable, const std::string& type_name, const std::string& member)
{
    // Read on every call (tests change the controls while a process runs), but cheaply
    // when the control is not set at all.
    const char* set = std::getenv(variable);
    if (!set || !*set)
        return false;
    const std::string list = set;
    const std::string qualified = type_name + "." + member;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(start, end - start);
        if (!item.empty() && (item == member || item == qualified))
            return true;
        start = end + 1;
    }
    return false;
}

bool is_hidden(const std::string& type_name, const std::string& member)
{
    return entry_listed("VELMOR_STANDIN_HIDE", type_name, member);
}

bool should_throw(const std::string& type_name, const std::string& member)
{
    return entry_listed("VELMOR_STANDIN_THROW", type_name, member);
}

bool forced_result(const char* variable, int& result)
{
    const std::string text = env(variable);
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return false;
    result = static_cast<int>(value);
    return true;
}

std::string call_log_path()
{
    return env("VELMOR_STANDIN_CALL_LOG");
}

bool call_log_enabled()
{
    const char* path = std::getenv("VELMOR_STANDIN_CALL_LOG");
    return path && *path;
}

}  // namespace standin
