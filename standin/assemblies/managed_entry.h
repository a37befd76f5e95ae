// The boundary of every managed entry: logs the call, honours the test control that makes it
// throw, and turns any exception into a report through the exception callback plus the
// entry's failure value. Nothing thrown here ever reaches native code.
#pragma once

#include <cstdio>
#include <exception>
#include <string>

#include "interop_registrations.h"
#include "managed_exception.h"

namespace standin {

template <typename R, typename Body>
R managed_entry(const char* type_name, const char* member, const std::string& summary, R failure,
                Body body)
{
    try {
        if (services().enter(assembly_name(), type_name, member, summary.c_str()))
            throw_managed("System.InvalidOperationException",
                          std::string(member) + " was made to throw by the test controls");
        return body();
    } catch (const ManagedException& e) {
        report_exception(e.type_name, e.message);
    } catch (const std::exception& e) {
        report_exception("System.Exception", e.what());
    } catch (...) {
        report_exception("System.Exception", "unknown failure");
    }
    return failure;
}

template <typename Body>
void managed_entry_void(const char* type_name, const char* member, const std::string& summary,
                        Body body)
{
    managed_entry(type_name, member, summary, 0, [&body]() {
        body();
        return 0;
    });
}

// "set" or "null": enough for a log line about a pointer argument.
inline const char* presence(const void* pointer)
{
    return pointer ? "set" : "null";
}

inline std::string pointer_text(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", pointer);
    return text;
}

}  // namespace standin
