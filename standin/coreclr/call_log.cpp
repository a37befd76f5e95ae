#include "call_log.h"

#include <cstdio>

#include "test_controls.h"

namespace standin {

bool log_on()
{
    return !controls().call_log.empty();
}

void log_line(const std::string& line)
{
    const std::string& path = controls().call_log;
    if (path.empty())
        return;
    // Opened per line: the log survives crashes and is shared by every user in the process.
    FILE* file = std::fopen(path.c_str(), "a");
    if (!file)
        return;
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
    std::fclose(file);
}

}  // namespace standin
