// Small string helpers used by the platform layer and the .NET folder parser.
#pragma once

#include <cstddef>
#include <string>

// The characters of `s` from `pos`, at most `count` of them (npos: to the end).
// The copy goes through a zero-terminated buffer, so it stops at the first NUL.
std::string strux_substr(const std::string& s, size_t pos, size_t count);

// True when `s` is non-empty and every byte is an ASCII decimal digit.
bool strux_isdigitstr(const std::string& s);
