// The failed creation of the default application domain, with what it was asked to create.
#pragma once

#include <exception>
#include <string>

class CoreClrInitException : public std::exception {
public:
    CoreClrInitException(int code, const char* exe_path, const char* domain_name, int property_count, const char** keys,
                         const char** values);
    ~CoreClrInitException() override;
    const char* what() const noexcept override;

private:
    std::string message_;
};
