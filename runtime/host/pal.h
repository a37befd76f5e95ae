// Platform layer: the only place where the CLR host touches the operating system.
// Linux form: /proc/self/exe, dlopen, opendir/readdir, '/' paths and ':' path lists.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

namespace pal {

// Paths and environment.
void path_append(std::string& path, const std::string& part);
std::string build_path(const std::string& base, const std::string& part);
std::string path_get_directory(const std::string& path);
bool path_is_relative(const std::string& path);
std::string get_entry_point_exe();
bool getenv(const char* name, std::string& value);
int to_int(const std::string& text);
bool is_file_exists(const std::string& path);
std::string join(const std::vector<std::string>& items, char sep, bool unique);
std::string join_unique(const std::vector<std::string>& items, char sep);
std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items, char sep);
bool get_major_netcore_path(const std::string& root, const std::string& wrap_name, std::string& out);
void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders);

// Dynamic loading and raw console output.
void* load_library(const std::string& path);
bool get_module(const std::string& path, void** handle);
int free_library(void* handle);
void* get_symbol(void* handle, const char* name);
void out_vprintf(const char* format, va_list args);
void err_vprintf(const char* format, va_list args);

}  // namespace pal
