/*
 * Sends the host's printf-style messages to the pal output functions, gated by one flag that
 * starts off. initialize can turn the flag on from the environment, and enable and disable set it
 * directly. Errors go out whatever the flag says.
 */
#include "trace.h"

#include <cstdarg>
#include <string>

#include "pal.h"

namespace trace {

bool g_enabled = false;

void initialize()
{
    // Once tracing is on, the environment is not consulted, so a value of 0 there cannot switch it
    // off.
    if (g_enabled)
        return;
    std::string value;
    if (pal::getenv("COREHOST_TRACE", value)) {
        g_enabled = pal::to_int(value) > 0;
        // The flag must be set before this call, because info prints nothing while it is off.
        if (g_enabled)
            info("%s", "CLR host tracing enabled");
    }
}

bool is_enabled()
{
    return g_enabled;
}
void enable()
{
    g_enabled = true;
}
void disable()
{
    g_enabled = false;
}

// Expands only inside a variadic function whose last named parameter is `format`; the do/while
// makes it one statement, so it can follow an unbraced if.
#define VELMOR_TRACE_TO(sink)                                                                                          \
    do {                                                                                                               \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        sink(format, args);                                                                                            \
        va_end(args);                                                                                                  \
    } while (0)

void info(const char* format, ...)
{
    if (g_enabled)
        VELMOR_TRACE_TO(pal::out_vprintf);
}

void verbose(const char* format, ...)
{
    if (g_enabled)
        VELMOR_TRACE_TO(pal::out_vprintf);
}

void warning(const char* format, ...)
{
    if (g_enabled)
        VELMOR_TRACE_TO(pal::out_vprintf);
}

void error(const char* format, ...)
{
    VELMOR_TRACE_TO(pal::err_vprintf);
}

}  // namespace trace
