#include "local_file_write.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "managed_exception.h"
#include "managed_streams.h"
#include "protected_open.h"

namespace standin {

namespace {

// How often a file whose name no longer leads to it is looked up again before the save gives up.
constexpr int kLooks = 100;

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `path` is a descriptor's name (/dev/stdout, /dev/fd/N, /proc/<pid>/fd/N): the system
// leads it to what that descriptor holds, which the process may still write through it.
bool names_descriptor(const std::string& path)
{
    if (path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr")
        return true;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (path.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    const size_t digits = path.compare(0, 6, "/proc/") == 0 ? path.find_first_not_of("0123456789", 6) : 0;
    return digits > 6 && path.compare(digits, 4, "/fd/") == 0;
}

bool append_only(int fd)
{
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// Whether the file open as `fd` is the root of a mount (a file mounted over another, as a
// container's hosts file is): no new file can take its place.
bool mount_root(int fd, int folder)
{
    struct statx file {}, dir {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &file) != 0)
        return false;
    if (file.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (file.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return ::statx(folder, "", AT_EMPTY_PATH, STATX_INO, &dir) == 0
        && (file.stx_dev_major != dir.stx_dev_major || file.stx_dev_minor != dir.stx_dev_minor);
}

// The names of the extended attributes of `fd` (none where its file system keeps none).
bool attribute_names(int fd, std::vector<std::string>& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        std::vector<char> list(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;  // grown meanwhile
        if (got < 0)
            return false;
        for (const char* at = list.data(); at < list.data() + got; at += std::strlen(at) + 1)
            if (*at)
                names.emplace_back(at);
        return true;
    }
}

// Gives `to` the extended attributes of `from` (its access list among them) and no other. The file
// capabilities are left out: a write takes them from a file written in place too.
bool copy_attributes(int from, int to)
{
    std::vector<std::string> old_names, new_names;
    if (!attribute_names(from, old_names) || !attribute_names(to, new_names))
        return false;
    for (const std::string& name : new_names)
        if (std::find(old_names.begin(), old_names.end(), name) == old_names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    for (const std::string& name : old_names) {
        if (name == "security.capability")
            continue;
        ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        std::vector<char> value(static_cast<size_t>(std::max<ssize_t>(size, 0)) + 1);
        if (size >= 0)
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
            return false;
    }
    return true;
}

// Sixteen random letters and digits: no other user can tell the new file's name before.
std::string random_part()
{
    uint64_t bits[2] = {0, 0};
    while (::getrandom(bits, sizeof(bits), 0) != static_cast<ssize_t>(sizeof(bits)) && errno == EINTR) { }
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        out.push_back(digits[bits[i / 8] % 36]);
        bits[i / 8] /= 36;
    }
    return out;
}

const std::string& save_stops()
{
    static const std::string stops = std::getenv("VELMOR_STANDIN_SAVE_STOPS") ?: "";
    return stops;
}

// The saves with a file to remove should the process exit before they end.
std::mutex& pending_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<LocalFileWrite*>& pending()
{
    static auto* saves = new std::set<LocalFileWrite*>;
    return *saves;
}

}  // namespace

LocalFileWrite::LocalFileWrite(const std::string& path) : shown_(path), path_(path), owner_(::getpid())
{
    int refused = 0;
    open(AT_FDCWD, path, true, refused);
    if (refused != 0)
        fail(refused);
}

LocalFileWrite::LocalFileWrite(int folder, const std::string& name, const std::string& shown, int& refused)
    : shown_(shown), owner_(::getpid()), name_(name)
{
    refused = 0;
    open(folder, name, false, refused);
}

LocalFileWrite::~LocalFileWrite()
{
    rollback();
}

void LocalFileWrite::open(int at, const std::string& name, bool follow, int& refused)
{
    // open(path, "wb") without O_TRUNC: the file is emptied once it is to be written in place.
    // Below a folder no link is followed, and a FIFO does not stall the open.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW | O_NONBLOCK);
    for (int looks = 0; looks < kLooks; ++looks) {
        if (!file_) {
            struct stat before {};
            const bool absent
                = ::fstatat(at, name.c_str(), &before, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
            file_.reset(protected_open(at, name.c_str(), flags));
            if (!file_ || ::fstat(file_.get(), &st_) != 0) {
                refused = errno;
                file_.reset();
                return;
            }
            made_ = absent && S_ISREG(st_.st_mode) && st_.st_size == 0 && st_.st_uid == ::geteuid();
            keep_for_exit(made_);
            stop("opened", shown_);
        } else if (::fstat(file_.get(), &st_) != 0) {
            fail(errno);
        }
        if (!follow) {
            if (!S_ISREG(st_.st_mode)) {
                refused = S_ISDIR(st_.st_mode) ? EISDIR : ENXIO;
                file_.reset();
                return;
            }
            ::fcntl(file_.get(), F_SETFL, ::fcntl(file_.get(), F_GETFL) & ~O_NONBLOCK);
        }
        const Found found = replace_or_in_place(at);
        if (found == Found::moved)
            continue;
        if (found == Found::nowhere && S_ISREG(st_.st_mode) && ::ftruncate(file_.get(), 0) != 0)
            fail(errno);
        return;
    }
    fail(0, "the file kept moving while the save looked for its folder");
}

// The one decision: Found::here when a new file beside the old one is made to replace it,
// Found::nowhere to write the file in place, Found::moved to look for it again.
LocalFileWrite::Found LocalFileWrite::replace_or_in_place(int at)
{
    // A descriptor's name leads to what the process writes through that descriptor; a device or a
    // FIFO has nothing to keep; a new file would part a file of several links from its other names.
    // (An append-only file is refused by the open itself.)
    if (names_descriptor(path_) || !S_ISREG(st_.st_mode) || st_.st_nlink > 1)
        return Found::nowhere;
    if (st_.st_nlink == 0) {  // replaced or removed since it was opened: opened again
        file_.reset();
        return Found::moved;
    }
    const Found found = find_folder(at);
    if (found != Found::here)
        return found;
    stop("found", name_);
    // No new file can take a mount point's place, nor be renamed in an append-only folder.
    if (mount_root(file_.get(), folder_.get()) || append_only(folder_.get()) || !make_new_file())
        return Found::nowhere;
    return Found::here;
}

// The folder that holds the file opened, as the system resolved its name, checked to hold that
// very file; Found::nowhere when it cannot be opened.
LocalFileWrite::Found LocalFileWrite::find_folder(int at)
{
    if (path_.empty()) {
        folder_.reset(::fcntl(at, F_DUPFD_CLOEXEC, 0));
    } else {
        char link[40], target[PATH_MAX];
        std::snprintf(link, sizeof(link), "/proc/self/fd/%d", file_.get());
        const ssize_t size = ::readlink(link, target, sizeof(target));
        if (size <= 0 || size == sizeof(target) || target[0] != '/')
            return Found::nowhere;
        const std::string resolved(target, static_cast<size_t>(size));
        const size_t slash = resolved.rfind('/');
        folder_.reset(::open(slash == 0 ? "/" : resolved.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder_ && errno != ENOENT && errno != ENOTDIR)
            return Found::nowhere;
        name_ = resolved.substr(slash + 1);
    }
    struct stat entry {};
    if (folder_ && ::fstatat(folder_.get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && same_file(entry, st_))
        return Found::here;
    return Found::moved;
}

// The new file, ".<name>.velmor-save-<random>.tmp" (the name cut where the whole would not fit),
// given the old file's owner, group and extended attributes, its owner's alone (0600) until it is
// written; false when it cannot be.
bool LocalFileWrite::make_new_file()
{
    const long longest = std::max(::fpathconf(folder_.get(), _PC_NAME_MAX), 64L);
    for (int tries = 0; !new_file_; ++tries) {
        const std::string tail = ".velmor-save-" + random_part() + ".tmp";
        size_t keep = std::min(name_.size(), static_cast<size_t>(longest) - tail.size() - 1);
        while (keep > 0 && keep < name_.size() && (static_cast<unsigned char>(name_[keep]) & 0xC0) == 0x80)
            --keep;  // at a character's start
        const std::string name = "." + name_.substr(0, keep) + tail;
        stop("naming", name);
        new_file_.reset(
            ::openat(folder_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (new_file_) {
            new_name_ = name;
            keep_for_exit(true);
        } else if (errno != EEXIST) {
            return false;  // no new file may be made here
        } else if (tries == 100) {
            fail(EEXIST);  // every name taken: someone makes them first
        }
    }
    stop("made", new_name_);
    struct stat now {};
    if (::fstat(new_file_.get(), &now) == 0
        && ((now.st_uid == st_.st_uid && now.st_gid == st_.st_gid)
            || ::fchown(new_file_.get(), st_.st_uid, st_.st_gid) == 0)
        && copy_attributes(file_.get(), new_file_.get()) && ::fchmod(new_file_.get(), 0600) == 0)
        return true;
    new_file_.reset();
    ::unlinkat(folder_.get(), new_name_.c_str(), 0);
    new_name_.clear();
    return false;
}

Descriptor LocalFileWrite::share()
{
    Descriptor shared(::fcntl(new_file_ ? new_file_.get() : file_.get(), F_DUPFD_CLOEXEC, 0));
    if (!shared)
        fail(errno);
    return shared;
}

void LocalFileWrite::write(const std::vector<uint8_t>& bytes)
{
    const int fd = new_file_ ? new_file_.get() : file_.get();
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        at += static_cast<size_t>(n);
    }
}

void LocalFileWrite::commit()
{
    if (::getpid() != owner_) {  // a child after fork: the process that opened the file ends it
        rollback();
        return;
    }
    if (new_file_) {
        // Given the old file's mode once written, and on the disk before it takes the old file's
        // place: a power cut leaves one of them whole.
        if (::fchmod(new_file_.get(), st_.st_mode & 07777) != 0 || ::fsync(new_file_.get()) != 0)
            fail(errno);
        stop("written", new_name_);
        if (new_file_.close() != 0 || ::renameat(folder_.get(), new_name_.c_str(), folder_.get(), name_.c_str()) != 0)
            fail(errno);
        new_name_.clear();
        made_ = false;
        if (::fsync(folder_.get()) != 0 && errno != EINVAL)
            fail(errno);
    }
    made_ = false;
    if (file_.close() != 0)
        fail(errno);
    rollback();
}

void LocalFileWrite::rollback()
{
    keep_for_exit(false);
    remove_names();
    new_name_.clear();
    made_ = false;
    new_file_.reset();
    file_.reset();
    folder_.reset();
}

void LocalFileWrite::remove_names() const
{
    struct stat entry {};
    if (::getpid() != owner_)
        return;
    if (!new_name_.empty())
        ::unlinkat(folder_.get(), new_name_.c_str(), 0);
    if (made_ && folder_ && ::fstatat(folder_.get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0
        && same_file(entry, st_))
        ::unlinkat(folder_.get(), name_.c_str(), 0);
}

void LocalFileWrite::keep_for_exit(bool keep)
{
    std::lock_guard<std::mutex> hold(pending_lock());
    static const bool registered = std::atexit(discard_all) == 0;
    (void)registered;
    if (keep)
        pending().insert(this);
    else
        pending().erase(this);
}

void LocalFileWrite::discard_all()
{
    // Only the names are removed: a thread still running may hold the descriptors.
    std::lock_guard<std::mutex> hold(pending_lock());
    for (const LocalFileWrite* save : pending())
        save->remove_names();
    pending().clear();
}

void LocalFileWrite::stop(const char* step, const std::string& detail) const
{
    const std::string& stops = save_stops();
    const size_t colon = stops.find(':');
    if (colon == std::string::npos
        || ("," + stops.substr(0, colon) + ",").find("," + std::string(step) + ",") == std::string::npos)
        return;
    const std::string folder = stops.substr(colon + 1);
    const Descriptor reached(::open((folder + "/reached").c_str(), O_WRONLY | O_CLOEXEC));
    const Descriptor go(::open((folder + "/go").c_str(), O_RDONLY | O_CLOEXEC));
    const std::string line = std::string(step) + " " + detail + "\n";
    char byte;
    if (reached && go && ::write(reached.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size()))
        while (::read(go.get(), &byte, 1) < 0 && errno == EINTR) { }
}

void LocalFileWrite::fail(int error, const char* reason)
{
    rollback();
    if (reason != nullptr)
        throw_managed("System.IO.IOException", "Could not write file '" + shown_ + "': " + reason + ".");
    write_failed(shown_, error);
}

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    LocalFileWrite file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace standin
