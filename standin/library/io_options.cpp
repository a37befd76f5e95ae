/*
 * Turns an options object into the place files are read from or written to, and into a line of
 * text for the call log. A read or write first looks for a file system in the options and, if
 * there is one, goes through it alone. Otherwise the local disk is used, and a read may then try
 * the lookup folders. Handles made from stored values belong to this code, which frees them once
 * it is done with them.
 */
#include "io_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "generic_containers.h"
#include "library_entries.h"
#include "local_file_write.h"
#include "managed_streams.h"

namespace standin {

namespace {

// Text is quoted, so the string 'null' can be told from an empty slot, which prints as a bare
// null.
std::string value_text(const Stored& value)
{
    switch (value.kind()) {
    case Stored::Empty:
        return "null";
    case Stored::Text:
        return "'" + utf16_to_utf8(value.text()) + "'";
    case Stored::Bytes:
        return value.bits().empty() ? "empty" : "set";
    case Stored::Object:
        return value.object()->type_name;
    // new_handle gives a handle of our own, so the type name is copied out before the handle is
    // freed.
    case Stored::Ticket: {
        void* ticket = value.new_handle();
        std::string name = object_of(ticket).type_name;
        services().handle_free(ticket);
        return name;
    }
    case Stored::Value:
        // to_chars writes the shortest text that reads back as the same double, 0.1 rather than
        // 0.10000000000000001. It adds no terminator, hence the string is built up to the end
        // pointer.
        if (value.boxed().kind() == Boxed::Float) {
            char text[32];
            auto end = std::to_chars(text, text + sizeof(text), value.as_double()).ptr;
            return std::string(text, end);
        }
        return value.boxed().describe();
    default:
        return "?";
    }
}

// The options' file system, as a new ticket, or null.
void* file_system_of(ClassState& options)
{
    const Stored* fs = options.find("file_system");
    return fs ? fs->new_handle() : nullptr;
}

// Gives an empty list when the options hold no paths; null entries in the list are skipped.
std::vector<std::string> lookup_paths(ClassState& options)
{
    std::vector<std::string> out;
    const Stored* kept = options.find("lookup_paths");
    void* list = kept ? kept->new_handle() : nullptr;
    if (list == nullptr)
        return out;
    try {
        const gn::TagInfo* strings = gn::find_tag("B3A70401");
        for (const Boxed& path : gn::typed<gn::TextCat>(list, *strings).items())
            if (const std::u16string* text = path.text())
                out.push_back(utf16_to_utf8(*text));
    } catch (...) {
        services().handle_free(list);
        throw;
    }
    services().handle_free(list);
    return out;
}

// True for directories too, and false whenever stat fails, even if the cause is a folder that may
// not be searched.
bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Takes over the stream handle and frees it whether or not the read succeeds.
std::vector<uint8_t> read_stream(void* stream)
{
    VariantValue arg {0, stream};
    try {
        std::vector<uint8_t> bytes = read_stream_parameter(&arg);
        services().handle_free(stream);
        return bytes;
    } catch (...) {
        services().handle_free(stream);
        throw;
    }
}

}  // namespace

std::string required_utf8(const StringArg* arg, const char* parameter)
{
    return utf16_to_utf8(required_text(arg, parameter));
}

std::string options_summary(void* options)
{
    if (options == nullptr)
        return "options=null";
    ClassState& state = class_object(options);
    std::string text = "options=" + state.type_name;
    for (const auto& entry : state.values)
        text += " " + entry.first + "=" + value_text(entry.second);
    return text;
}

std::vector<uint8_t> read_with_options(void* options, const std::string& name)
{
    check_path(name);
    if (void* fs = options ? file_system_of(class_object(options)) : nullptr) {
        void* stream;
        try {
            stream = open_in_file_system(fs, name, false);
        } catch (...) {
            services().handle_free(fs);
            throw;
        }
        services().handle_free(fs);
        return read_stream(stream);
    }
    std::string path = name;
    // With folders "a" and "b" and only b/x.obj present, "x.obj" becomes "b/x.obj". If no folder
    // has it, path stays as given, so the error names the file the caller asked for.
    if (!exists(path) && options && !name.empty() && name[0] != '/')
        for (const std::string& folder : lookup_paths(class_object(options)))
            if (exists(folder + "/" + name)) {
                path = folder + "/" + name;
                break;
            }
    return read_local_file(path);
}

// Lookup paths play no part here: without a file system, the name is written as given.
void write_with_options(void* options, const std::string& name, const std::vector<uint8_t>& bytes)
{
    check_path(name);
    if (void* fs = options ? file_system_of(class_object(options)) : nullptr) {
        try {
            write_in_file_system(fs, name, bytes);
        } catch (...) {
            services().handle_free(fs);
            throw;
        }
        services().handle_free(fs);
        return;
    }
    write_local_file(name, bytes);
}

int open_local_file(const std::string& path)
{
    check_path(path);
    // Opening a directory read-only succeeds on Linux, so that mistake surfaces at the first read
    // instead.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            throw_managed("System.IO.FileNotFoundException", "Could not find file '" + path + "'.");
        throw_managed("System.IO.IOException", "Could not open file '" + path + "': " + std::strerror(errno) + ".");
    }
    return fd;
}

std::vector<uint8_t> read_local_file(const std::string& path)
{
    const Descriptor fd(open_local_file(path));
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        // A read may return less than a full chunk, so only 0 ends the loop: 70000 bytes can
        // arrive as 65536, 4464, then 0. A read interrupted by a signal is tried again.
        const ssize_t n = ::read(fd.get(), chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw_managed("System.IO.IOException", "Could not read file '" + path + "': " + std::strerror(errno) + ".");
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

}  // namespace standin
