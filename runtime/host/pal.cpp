#include "pal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "netcore_version.h"

namespace pal {

namespace {

// The size of the buffer the executable path is read into; a longer path is a failure.
const size_t kExePathBufferSize = 1024;

// Root and entry name joined with a single '/' when the root already ends with one.
std::string join_entry(const std::string& root, const std::string& name)
{
    if (!root.empty() && root.back() == '/')
        return root + name;
    return root + "/" + name;
}

bool is_folder_like(const struct dirent* entry)
{
    if (entry->d_type != DT_DIR && entry->d_type != DT_LNK)
        return false;
    const char* name = entry->d_name;
    return !(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')));
}

}  // namespace

void path_append(std::string& path, const std::string& part)
{
    if (path.empty()) {
        path = part;
        return;
    }
    path += "/";
    path += part;
}

std::string build_path(const std::string& base, const std::string& part)
{
    std::string result = base;
    path_append(result, part);
    return result;
}

std::string path_get_directory(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return std::string();
    return path.substr(0, slash);
}

bool path_is_relative(const std::string& path)
{
    return path.empty() || path[0] != '/';
}

std::string get_entry_point_exe()
{
    char buffer[kExePathBufferSize];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length < 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return std::string();
    buffer[length] = '\0';
    std::string path(buffer, static_cast<size_t>(length));
    char* resolved = realpath(buffer, nullptr);
    if (resolved) {
        path = resolved;
        free(resolved);
    }
    return path;
}

bool getenv(const char* name, std::string& value)
{
    const char* text = ::getenv(name);
    if (!text) {
        value.clear();
        return false;
    }
    value = text;
    return !value.empty();
}

int to_int(const std::string& text)
{
    return atoi(text.c_str());
}

bool is_file_exists(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return false;
    fclose(file);
    return true;
}

std::string join(const std::vector<std::string>& items, char sep, bool unique)
{
    std::string result;
    std::vector<const std::string*> written;
    for (const std::string& item : items) {
        if (unique) {
            bool seen
                = std::any_of(written.begin(), written.end(), [&item](const std::string* w) { return *w == item; });
            if (seen)
                continue;
            written.push_back(&item);
        }
        if (&item != &items.front())
            result += sep;
        result += item;
    }
    return result;
}

std::string join_unique(const std::vector<std::string>& items, char sep)
{
    return join(items, sep, true);
}

std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items, char sep)
{
    std::string result;
    for (const std::string& item : items) {
        result += path_is_relative(item) ? build_path(base, item) : item;
        result += sep;
    }
    // Strip the trailing separators, but keep a text made of nothing else.
    size_t end = result.find_last_not_of(sep);
    if (end != std::string::npos)
        result.erase(end + 1);
    return result;
}

bool get_major_netcore_path(const std::string& root, const std::string& wrap_name, std::string& out)
{
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return false;
    std::vector<NetcoreFolder> found;
    while (const struct dirent* entry = readdir(dir)) {
        if (!is_folder_like(entry))
            continue;
        NetcoreFolder folder;
        if (try_parse(entry->d_name, folder.version)) {
            folder.name = entry->d_name;
            found.push_back(folder);
        }
    }
    closedir(dir);

    std::stable_sort(found.begin(), found.end());
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        std::string candidate = join_entry(root, it->name);
        if (is_file_exists(join_entry(candidate, wrap_name))) {
            out = candidate;
            return true;
        }
    }
    return false;
}

void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders)
{
    DIR* dir = opendir(root.c_str());
    if (!dir)
        return;
    std::vector<std::string> front;  // newest first: inserted at the front of the list
    std::vector<std::string> santel;
    while (const struct dirent* entry = readdir(dir)) {
        if (!is_folder_like(entry))
            continue;
        std::string path = join_entry(root, entry->d_name);
        if (debug) {
            path = join_entry(path, "debug");
            if (!is_file_exists(path))
                continue;
        }
        if (std::string(entry->d_name) == "santel")
            santel.push_back(path);
        else
            front.insert(front.begin(), path);
    }
    closedir(dir);
    folders.insert(folders.begin(), front.begin(), front.end());
    folders.insert(folders.end(), santel.begin(), santel.end());
}

void* load_library(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
}

bool get_module(const std::string& path, void** handle)
{
    *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    return *handle != nullptr;
}

int free_library(void* handle)
{
    return dlclose(handle);
}

void* get_symbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}

void out_vprintf(const char* format, va_list args)
{
    vfprintf(stdout, format, args);
    fputs("\r\n", stdout);
}

void err_vprintf(const char* format, va_list args)
{
    vfprintf(stderr, format, args);
    fputs("\r\n", stderr);
}

}  // namespace pal
