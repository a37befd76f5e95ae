#include "missing_method_error.h"

std::string missing_method_error_message(const char* assembly, const char* type_name, const char* method, int status)
{
    std::string message = "While initializing the host for the '";
    message += type_name ? type_name : "";
    message += " (Assembly=";
    message += assembly ? assembly : "";
    message += ")' type, an error occurred - Method '";
    message += method ? method : "";
    message += "' not found (error=";
    message += std::to_string(status);
    message += ")";
    return message;
}
