#include "io_options.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// How many times a file that vanished or changed under the writer is looked up again.
constexpr int kLookups = 100;

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}


// Whether the file `st` describes is open in this process through a descriptor other than
// `except` (a path through /dev/fd, /proc/self/fd or /dev/stdout names such a file): replacing
// it would leave what the process writes to it later in a file no name leads to.
bool open_in_process(const struct stat& st, int except)
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(fds)) {
        char* end;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat open {};
        if (end != entry->d_name && *end == '\0' && fd != ::dirfd(fds) && fd != except
            && ::fstat(static_cast<int>(fd), &open) == 0 && same_file(open, st)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// The folder part of `path` ("" for none, its last slash kept) and its last name.
void split(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    name = path.substr(folder.size());
}

int open_folder(int at, const std::string& folder)
{
    return ::openat(at, folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// A new descriptor of the folder that holds the regular file `st` which `path` led the system
// to, and the file's name there: the path's own folder, or, through a link, the folder its
// target names, each read as the system reads it. -1 when no folder on the way holds that very
// file now (the folders changed since).
int folder_holding(const std::string& path, const struct stat& st, std::string& name)
{
    int at = AT_FDCWD;
    std::string text = path;
    for (int hop = 0; hop <= 40; ++hop) {
        std::string folder;
        split(text, folder, name);
        const int dir = open_folder(at, folder);
        if (at != AT_FDCWD)
            ::close(at);
        if (dir < 0)
            return -1;
        struct stat entry {};
        if (name.empty() || ::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            break;
        if (S_ISREG(entry.st_mode) && same_file(entry, st))
            return dir;
        if (!S_ISLNK(entry.st_mode)) {
            ::close(dir);
            return -1;
        }
        char target[PATH_MAX];
        const ssize_t size = ::readlinkat(dir, name.c_str(), target, sizeof(target));
        if (size <= 0 || static_cast<size_t>(size) == sizeof(target)) {
            ::close(dir);
            return -1;
        }
        text.assign(target, static_cast<size_t>(size));
        at = dir;  // a relative target is read from the link's own folder
        continue;
    }
    if (at != AT_FDCWD)
        ::close(at);
    return -1;
}

// Whether `path` leads to its file through a descriptor's name: the last link on the way is an
// entry of a process's descriptors (/proc/<pid>/fd, which /dev/fd and /dev/stdout name), read
// as the system reads it. Such a name leads to the file open there even when no folder holds it.
bool named_by_descriptor(const std::string& path)
{
    int at = AT_FDCWD;
    std::string text = path;
    for (int hop = 0; hop <= 40; ++hop) {
        std::string folder, name;
        split(text, folder, name);
        const int dir = open_folder(at, folder);
        if (at != AT_FDCWD)
            ::close(at);
        if (dir < 0)
            return false;
        struct statfs fs {};
        struct stat entry {};
        char target[PATH_MAX];
        if (::fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            ::close(dir);
            return true;
        }
        const ssize_t size = name.empty() || ::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0
                || !S_ISLNK(entry.st_mode)
            ? -1
            : ::readlinkat(dir, name.c_str(), target, sizeof(target));
        if (size <= 0 || static_cast<size_t>(size) == sizeof(target)) {
            ::close(dir);
            return false;
        }
        text.assign(target, static_cast<size_t>(size));
        at = dir;  // a relative target is read from the link's own folder
    }
    if (at != AT_FDCWD)
        ::close(at);
    return false;
}

// Whether the file open as `fd` is the root of a mount (a file mounted over another, as a
// container's hosts file is): no new file can take its place.
bool mount_root(int fd, int folder)
{
    struct statx file {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &file) != 0)
        return false;
#ifdef STATX_ATTR_MOUNT_ROOT
    if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
    struct statx dir {};
    return ::statx(folder, "", AT_EMPTY_PATH, STATX_INO, &dir) == 0
        && (file.stx_dev_major != dir.stx_dev_major || file.stx_dev_minor != dir.stx_dev_minor);
}

// The names of the extended attributes of `fd` (none where its file system keeps none); false
// when they cannot be read.
bool attribute_names(int fd, std::vector<std::string>& names)
{
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;  // grown meanwhile
        if (got < 0)
            return false;
        for (size_t at = 0; at < static_cast<size_t>(got);) {
            const size_t end = std::find(list.begin() + static_cast<long>(at), list.begin() + got, '\0') - list.begin();
            if (end > at)
                names.emplace_back(list.data() + at, end - at);
            at = end + 1;
        }
        return true;
    }
}

// Gives the new file `to` the extended attributes of `from`, its access list among them, and no
// other (a folder's default access list gives a new file one of its own). The file capabilities
// are left out: a write takes them away from a file written in place too. False when they
// cannot all be copied.
bool copy_attributes(int from, int to)
{
    std::vector<std::string> old_names, new_names;
    if (!attribute_names(from, old_names) || !attribute_names(to, new_names))
        return false;
    for (const std::string& name : new_names)
        if (std::find(old_names.begin(), old_names.end(), name) == old_names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    std::vector<char> value;
    for (const std::string& name : old_names) {
        if (name == "security.capability")
            continue;
        ssize_t size;
        for (;;) {
            size = ::fgetxattr(from, name.c_str(), nullptr, 0);
            if (size < 0)
                return false;
            value.resize(static_cast<size_t>(size) + 1);
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
            if (size >= 0 || errno != ERANGE)
                break;
        }
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
            return false;
    }
    return true;
}

// Sixteen random letters and digits for a new file's name: no other user can tell it before.
std::string random_part()
{
    uint64_t bits[2] = {0, 0};
    if (::getrandom(bits, sizeof(bits), GRND_NONBLOCK) != static_cast<ssize_t>(sizeof(bits))) {
        // The kernel's pool not ready yet: a name that still differs from the last one tried.
        static std::atomic<uint64_t> counter {0};
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits[0] ^= static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(::getpid()) << 32;
        bits[1] ^= static_cast<uint64_t>(now.tv_sec) ^ counter.fetch_add(1) * 0xC2B2AE3D27D4EB4Full;
    }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        uint64_t& word = bits[i / 8];
        out.push_back(digits[word % 36]);
        word /= 36;
    }
    return out;
}

// The stops of VELMOR_STANDIN_SAVE_STOPS, read once (see io_options.h).
const std::string& save_stops()
{
    static const std::string stops = [] {
        const char* set = std::getenv("VELMOR_STANDIN_SAVE_STOPS");
        return std::string(set ? set : "");
    }();
    return stops;
}

}  // namespace

// Looks for the file until `look` settles (done, or to be written in place), closing what a look
// that must be made again left open; `again` undoes the rest of such a look. A file that keeps
// changing under the writer is refused, never written in place for it.
template <class Look, class Again>
void LocalFileWrite::settle(Look look, Again again)
{
    for (int looks = 0; looks < kLookups; ++looks) {
        int probe = -1;
        const Next next = look(probe);
        if (next == Next::in_place) {
            in_place(probe);
            return;
        }
        if (probe >= 0)
            ::close(probe);
        if (next == Next::done)
            return;
        again();
    }
    fail(EAGAIN);
}

LocalFileWrite::LocalFileWrite(const std::string& path) : named_(path), path_(path), stops_(save_stops())
{
    settle([&](int& probe) { return look(probe); },
           [&] {
               if (folder_ >= 0)
                   ::close(folder_);
               folder_ = -1;
           });
}

LocalFileWrite::Next LocalFileWrite::look(int& probe)
{
    // Opened as open(path, "wb") opens it, without emptying or making it: the system follows
    // the links, with its own rules, and refuses what open refuses. O_NONBLOCK: a FIFO does not
    // stall here (the open in place waits for its reader).
    probe = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) {
        if (errno != ENOENT)
            return Next::in_place;  // the open in place gives the reason
        std::string folder;
        split(path_, folder, name_);
        if (name_.empty() || (folder_ = open_folder(AT_FDCWD, folder)) < 0)
            return Next::in_place;
        struct stat entry {};
        if (::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0)
            return S_ISLNK(entry.st_mode) ? Next::in_place : Next::again;  // a link that dangles makes its target
        if (errno != ENOENT)
            return Next::in_place;
        stop("found", name_);
        return open_beside(-1, nullptr) ? Next::done : Next::in_place;
    }
    struct stat st {};
    if (::fstat(probe, &st) != 0)
        return Next::in_place;
    stop("opened", path_);
    if (!S_ISREG(st.st_mode))
        return Next::in_place;
    // A file of no link is one another save replaced or removed since it was opened (a rename
    // under way shows its old file so for a while), looked up again, unless a descriptor's name
    // (/proc/<pid>/fd/N, /dev/stdout) leads to it: that is written as open writes it.
    if (st.st_nlink == 0)
        return named_by_descriptor(path_) ? Next::in_place : Next::again;
    // A new file would split a file of several links, or leave the process's own descriptor of
    // it writing to a file no name leads to.
    if (st.st_nlink > 1 || open_in_process(st, probe))
        return Next::in_place;
    if (st.st_uid != ::geteuid()) {
        // Another user's file is opened once more as open(path, "wb") opens it (O_CREAT), so that
        // the system's rules for such files in shared folders apply: where they refuse it, so
        // does the save, with their reason.
        const int as_open = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (as_open < 0) {
            ::close(probe);
            probe = -1;
            return Next::in_place;  // which gives the system's reason
        }
        struct stat opened {};
        const bool same = ::fstat(as_open, &opened) == 0 && same_file(opened, st);
        ::close(as_open);
        if (!same)
            return Next::again;
    }
    folder_ = folder_holding(path_, st, name_);
    if (folder_ < 0) {
        // The folders changed on the way (looked up again), or a descriptor's name leads to a
        // file that no name of this process does (of another mount namespace): written in place.
        return named_by_descriptor(path_) ? Next::in_place : Next::again;
    }
    stop("found", name_);
    if (mount_root(probe, folder_) || !open_beside(probe, &st))
        return Next::in_place;
    ::close(probe);
    probe = -1;
    return Next::done;
}

LocalFileWrite::LocalFileWrite(int folder, const std::string& name, const std::string& shown, int& refused)
    : named_(shown), name_(name), stops_(save_stops())
{
    refused = 0;
    folder_ = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder_ < 0)
        fail(errno);
    settle([&](int& probe) { return look_below(probe, refused); }, [] {});
}

LocalFileWrite::Next LocalFileWrite::look_below(int& probe, int& refused)
{
    probe = ::openat(folder_, name_.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (probe < 0) {
        const int error = errno;
        struct stat entry {};
        if (error != ENOENT) {
            const bool link = ::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
            refused = link ? ELOOP : error;
            return Next::done;
        }
        if (::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(entry.st_mode)) {
                refused = ELOOP;
                return Next::done;
            }
            return Next::again;
        }
        stop("found", name_);
        return open_beside(-1, nullptr) ? Next::done : Next::in_place;
    }
    struct stat st {};
    if (::fstat(probe, &st) != 0) {
        refused = errno;
        return Next::done;
    }
    if (!S_ISREG(st.st_mode)) {
        refused = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return Next::done;
    }
    struct stat entry {};
    if (st.st_nlink == 0 || ::fstatat(folder_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(entry, st))
        return Next::again;
    stop("found", name_);
    if (st.st_nlink > 1 || open_in_process(st, probe) || mount_root(probe, folder_) || !open_beside(probe, &st))
        return Next::in_place;
    ::close(probe);
    probe = -1;
    return Next::done;
}

bool LocalFileWrite::open_beside(int probe, const struct stat* old)
{
    // ".<name>.velmor-save-<random>.tmp", the name cut (at a character's start) where the whole
    // would not fit the folder's longest name. A name taken already (left by a process that was
    // killed, or made by another user) is passed over for another.
    long longest = ::fpathconf(folder_, _PC_NAME_MAX);
    if (longest <= 0)
        longest = 255;
    for (int tries = 0;; ++tries) {
        const std::string tail = ".velmor-save-" + random_part() + ".tmp";
        const size_t room = static_cast<size_t>(longest) - std::min(static_cast<size_t>(longest), tail.size() + 1);
        size_t keep = std::min(name_.size(), room);
        while (keep > 0 && keep < name_.size() && (static_cast<unsigned char>(name_[keep]) & 0xC0) == 0x80)
            --keep;
        const std::string temp = "." + name_.substr(0, keep) + tail;
        stop("naming", temp);
        // Only the owner may read it until it takes the old file's mode; a new file's mode is the
        // one open gives it (the umask, or the folder's default access list).
        fd_ = ::openat(folder_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       old != nullptr ? 0600 : 0666);
        if (fd_ >= 0) {
            temp_ = temp;
            break;
        }
        if (errno != EEXIST)
            return false;  // no new file may be made here
        if (tries == 1000) {
            if (probe >= 0)
                ::close(probe);
            fail(EEXIST);
        }
    }
    stop("made", temp_);
    if (old == nullptr)
        return true;
    // The new file takes the owner, group, extended attributes and mode of the file it replaces,
    // or that file is written in place: so is another user's file (whose owner only root's new
    // file takes), in a folder with the sticky bit too, where the rename would be refused.
    struct stat now {};
    const bool kept = ::fstat(fd_, &now) == 0
        && ((now.st_uid == old->st_uid && now.st_gid == old->st_gid) || ::fchown(fd_, old->st_uid, old->st_gid) == 0)
        && copy_attributes(probe, fd_) && ::fchmod(fd_, old->st_mode & 07777) == 0;
    if (!kept) {
        ::close(fd_);
        fd_ = -1;
        ::unlinkat(folder_, temp_.c_str(), 0);
        temp_.clear();
    }
    return kept;
}

void LocalFileWrite::in_place(int probe)
{
    if (probe >= 0) {
        // The file the system found, as open(path, "wb") finds it, emptied.
        struct stat st {};
        if (::fstat(probe, &st) == 0 && S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(probe, 0) != 0) {
            const int error = errno;
            ::close(probe);
            fail(error);
        }
        ::fcntl(probe, F_SETFL, ::fcntl(probe, F_GETFL) & ~O_NONBLOCK);
        fd_ = probe;
        return;
    }
    // As open(path, "wb") writes it: a link is followed (a dangling one makes its target), and
    // the reason it cannot be opened is the system's.
    fd_ = path_.empty() ? ::openat(folder_, name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)
                        : ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail(errno);
}

void LocalFileWrite::stop(const char* step, const std::string& detail) const
{
    if (stops_.empty())
        return;
    const size_t colon = stops_.find(':');
    if (colon == std::string::npos)
        return;
    const std::string steps = "," + stops_.substr(0, colon) + ",";
    if (steps.find("," + std::string(step) + ",") == std::string::npos)
        return;
    const std::string folder = stops_.substr(colon + 1);
    const int reached = ::open((folder + "/reached").c_str(), O_WRONLY | O_CLOEXEC);
    const int go = ::open((folder + "/go").c_str(), O_RDONLY | O_CLOEXEC);
    if (reached >= 0 && go >= 0) {
        const std::string line = std::string(step) + " " + detail + "\n";
        if (::write(reached, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            char byte;
            while (::read(go, &byte, 1) < 0 && errno == EINTR) { }
        }
    }
    if (reached >= 0)
        ::close(reached);
    if (go >= 0)
        ::close(go);
}

LocalFileWrite::~LocalFileWrite()
{
    discard();
}

void LocalFileWrite::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temp_.empty())
        ::unlinkat(folder_, temp_.c_str(), 0);
    temp_.clear();
    if (folder_ >= 0)
        ::close(folder_);
    folder_ = -1;
}

int LocalFileWrite::share_fd()
{
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        fail(errno);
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
    // The bytes reach the disk before they take the old file's place: a power cut after the
    // save leaves the old file or the new one, never an empty one.
    if (!temp_.empty()) {
        if (::fsync(fd_) != 0)
            fail(errno);
        stop("written", temp_);
    }
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0)
        fail(errno);
    if (!temp_.empty()) {
        if (::renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0)
            fail(errno);
        temp_.clear();
    }
    discard();
}

void LocalFileWrite::fail(int error)
{
    discard();
    write_failed(named_, error);
}

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    LocalFileWrite file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace standin
