#include "io_options.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

// Whether the file `st` describes is open in this process (a path through /dev/fd, /proc/self/fd
// or /dev/stdout names such a file): replacing it would leave what the process writes to it
// later in a file no name leads to.
bool open_in_process(const struct stat& st)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(fds)) {
        char* end;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat open {};
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(fds) && ::fstat(static_cast<int>(fd), &open) == 0
            && open.st_dev == st.st_dev && open.st_ino == st.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

}  // namespace

LocalFileWrite::LocalFileWrite(const std::string& path) : named_(path), path_(path), written_(path)
{
    if (open_beside())
        return;
    // Written in place, as open(path, "wb") writes it: a link is followed (a dangling one makes
    // its target), and the reason it cannot be opened is the system's.
    path_ = written_ = named_;
    fd_ = ::open(named_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail(errno);
}

bool LocalFileWrite::open_beside()
{
    if (named_.empty() || named_.back() == '/')
        return false;
    struct stat st {};
    const bool existing = ::lstat(named_.c_str(), &st) == 0;
    if (!existing && errno != ENOENT)
        return false;
    if (existing) {
        if (S_ISLNK(st.st_mode)) {
            // A link stays a link: the file it names is the one replaced. One that dangles or
            // loops is left to the in-place open.
            char* real = ::realpath(named_.c_str(), nullptr);
            if (real == nullptr)
                return false;
            path_ = real;
            std::free(real);
            if (::stat(path_.c_str(), &st) != 0)
                return false;
        }
        // A new file would split a file of several links, and bypass a file the user may not
        // write (the open in place refuses it, as it should).
        if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) != 0
            || open_in_process(st))
            return false;
    }
    const size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = path_.substr(folder.size());
    const char* folder_path = folder.empty() ? "." : folder.c_str();
    // ".<name>.velmor-save-<pid>-<n>.tmp", the name cut (at a character's start) where the whole
    // would not fit the folder's longest name; a name left by a process that was killed is
    // passed over.
    long longest = ::pathconf(folder_path, _PC_NAME_MAX);
    if (longest <= 0)
        longest = 255;
    static std::atomic<unsigned> made {0};
    for (int tries = 0; tries < 1000; ++tries) {
        const std::string tail = ".velmor-save-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".tmp";
        const size_t room = static_cast<size_t>(longest) - std::min(static_cast<size_t>(longest), tail.size() + 1);
        size_t keep = std::min(name.size(), room);
        while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
        written_ = folder + "." + name.substr(0, keep) + tail;
        fd_ = ::open(written_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST)
            break;
    }
    if (fd_ < 0)
        return false;  // no new file may be made here
    if (existing) {
        // The file it replaces keeps its owner, group and mode, or it is written in place: so is
        // another user's file (whose owner only root's new file takes), in a folder with the
        // sticky bit too, where the rename would be refused.
        struct stat now {};
        const bool made_here = ::fstat(fd_, &now) == 0;
        const bool owned = made_here && now.st_uid == st.st_uid && now.st_gid == st.st_gid;
        const bool kept = made_here && (owned || ::fchown(fd_, st.st_uid, st.st_gid) == 0)
            && ::fchmod(fd_, st.st_mode & 07777) == 0;
        if (!kept) {
            ::close(fd_);
            ::unlink(written_.c_str());
            fd_ = -1;
            return false;
        }
    }
    return true;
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
    write_failed(named_, error);
}

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    LocalFileWrite file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace standin
