#include "io_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "generic_containers.h"
#include "library_entries.h"
#include "managed_streams.h"

namespace standin {

namespace {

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
    case Stored::Ticket: {
        void* ticket = value.new_handle();
        std::string name = object_of(ticket).type_name;
        services().handle_free(ticket);
        return name;
    }
    case Stored::Value:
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

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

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
    if (!exists(path) && options && !name.empty() && name[0] != '/')
        for (const std::string& folder : lookup_paths(class_object(options)))
            if (exists(folder + "/" + name)) {
                path = folder + "/" + name;
                break;
            }
    return read_local_file(path);
}

void write_with_options(void* options, const std::string& name, const std::vector<uint8_t>& bytes)
{
    if (void* fs = options ? file_system_of(class_object(options)) : nullptr) {
        void* stream;
        try {
            stream = open_in_file_system(fs, name, true);
        } catch (...) {
            services().handle_free(fs);
            throw;
        }
        services().handle_free(fs);
        VariantValue arg {0, stream};
        try {
            write_stream_parameter(&arg, bytes);
        } catch (...) {
            services().handle_free(stream);
            throw;
        }
        services().handle_free(stream);
        return;
    }
    write_local_file(name, bytes);
}

int open_local_file(const std::string& path)
{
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
    const int fd = open_local_file(path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw_managed("System.IO.IOException", "Could not read file '" + path + "': " + std::strerror(error) + ".");
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

LocalFileWrite::LocalFileWrite(const std::string& path) : named_(path), path_(path), written_(path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link stays a link: the file it names is the one replaced.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            path_ = written_ = real;
            std::free(real);
        }
    }
    const std::string& target = path_;
    if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        static std::atomic<unsigned> made {0};
        written_ = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(made++);
        fd_ = ::open(written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 && ::stat(target.c_str(), &st) == 0)
            ::fchmod(fd_, st.st_mode & 07777);  // the file it replaces keeps its mode
    } else if (S_ISDIR(st.st_mode)) {
        fail(EISDIR);
    } else {
        fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd_ < 0 && written_ != target && errno == EACCES && ::stat(target.c_str(), &st) == 0) {
        // A file that may be written in a folder that may not: written in place.
        written_ = target;
        fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    if (fd_ < 0) {
        written_ = target;
        fail(errno);
    }
}

LocalFileWrite::~LocalFileWrite()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!done_ && written_ != path_)
        ::unlink(written_.c_str());
}

int LocalFileWrite::take_fd()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void LocalFileWrite::write(const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        at += static_cast<size_t>(n);
    }
}

void LocalFileWrite::commit()
{
    if (fd_ >= 0) {
        const int fd = take_fd();
        if (::close(fd) != 0)
            fail(errno);
    }
    if (written_ != path_ && ::rename(written_.c_str(), path_.c_str()) != 0)
        fail(errno);
    done_ = true;
}

void LocalFileWrite::fail(int error)
{
    throw_managed("System.IO.IOException", "Could not write file '" + named_ + "': " + std::strerror(error) + ".");
}

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    LocalFileWrite file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace standin
