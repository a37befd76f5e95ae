// Progress lines of the CLR host. Each module image has its own flag.
#pragma once

namespace trace {

extern bool g_enabled;

// Reads COREHOST_TRACE once: a leading integer above 0 turns tracing on.
void initialize();
bool is_enabled();
void enable();
void disable();

// Standard output when enabled; every line ends with "\r\n".
void info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void verbose(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Standard error, whether enabled or not.
void error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace trace
