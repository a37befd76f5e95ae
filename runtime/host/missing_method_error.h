// The message every host stores when a managed entry point cannot be bound.
#pragma once

#include <string>

std::string missing_method_error_message(const char* assembly, const char* type_name, const char* method, int status);
