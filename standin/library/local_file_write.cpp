#include "local_file_write.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/syscall.h>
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

// Whether `path` is spelled as a descriptor's name: only where the system cannot be asked.
bool spelled_as_descriptor(const std::string& path)
{
    if (path == "/dev/stdin" || path == "/dev/stdout" || path == "/dev/stderr")
        return true;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"})
        if (path.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    const size_t digits = path.compare(0, 6, "/proc/") == 0 ? path.find_first_not_of("0123456789", 6) : 0;
    return digits > 6 && path.compare(digits, 4, "/fd/") == 0;
}

// Whether `path` reaches its file through a descriptor's name (a link of /proc that leads to what
// a descriptor holds, as /dev/stdout and /proc/self/fd/N do, however spelled): the system is asked
// by opening the path again without following such links. 1 or 0; -1 with errno when it cannot
// tell (no descriptor left, no memory).
int through_descriptor(int at, const std::string& path)
{
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, at, path.c_str(), &how, sizeof(how));
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        return 0;
    }
    switch (errno) {
    case ELOOP:
        return 1;
    case ENOSYS:  // a system without openat2 (or a filter that refuses it)
    case EPERM:
    case E2BIG:
        return spelled_as_descriptor(path) ? 1 : 0;
    case ENOENT:  // the path changed since the open: the open's file decides
    case ENOTDIR:
    case EACCES:
    case ENAMETOOLONG:
        return 0;
    default:
        return -1;
    }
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

// Whether the folder only takes new names (chattr +a): asked through statx, which an O_PATH
// descriptor answers, else through the flags of a readable one.
bool append_only(int folder, bool readable)
{
    struct statx dir {};
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &dir) == 0 && (dir.stx_attributes_mask & STATX_ATTR_APPEND))
        return (dir.stx_attributes & STATX_ATTR_APPEND) != 0;
    int flags = 0;
    return readable && ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// The names of the extended attributes of `fd` (none where its file system keeps none); 0 or
// the system's reason.
int attribute_names(int fd, std::vector<std::string>& names)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        std::vector<char> list(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE)
            continue;  // grown meanwhile
        if (got < 0)
            return errno;
        for (const char* at = list.data(); at < list.data() + got; at += std::strlen(at) + 1)
            if (*at)
                names.emplace_back(at);
        return 0;
    }
}

// Gives `to` the extended attributes of `from` (its access list among them) and no other; 0 or
// the system's reason. The file capabilities are left out: a write takes them from a file
// written in place too.
int copy_attributes(int from, int to)
{
    std::vector<std::string> old_names, new_names;
    if (const int error = attribute_names(from, old_names))
        return error;
    if (const int error = attribute_names(to, new_names))
        return error;
    for (const std::string& name : new_names)
        if (std::find(old_names.begin(), old_names.end(), name) == old_names.end()
            && ::fremovexattr(to, name.c_str()) != 0)
            return errno;
    for (const std::string& name : old_names) {
        if (name == "security.capability")
            continue;
        ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        std::vector<char> value(static_cast<size_t>(std::max<ssize_t>(size, 0)) + 1);
        if (size >= 0)
            size = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0)
            return errno;
    }
    return 0;
}

// Whether the failure `error` to give the new file the old one's state says the new file cannot
// take it (the save then writes in place), rather than that the save failed.
bool cannot_give(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
    case ENOTSUP:
    case EINVAL:
    case ENODATA:
    case ERANGE:
    case E2BIG:
        return true;
    default:
        return false;
    }
}

// The mode the file has once written: the system clears set-user-ID, and set-group-ID on a
// group-executable file, when a process without CAP_FSETID writes a file.
mode_t mode_once_written(mode_t mode)
{
    mode &= 07777;
    if (!(mode & S_ISUID) && !((mode & S_ISGID) && (mode & S_IXGRP)))
        return mode;
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] {};
    if (::syscall(SYS_capget, &header, data) == 0 && (data[0].effective & (1u << CAP_FSETID)))
        return mode;
    mode &= ~S_ISUID;
    if (mode & S_IXGRP)
        mode &= ~S_ISGID;
    return mode;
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

// The names to remove should the process exit before their saves end.
std::mutex& owned_lock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<OwnedName*>& owned_names()
{
    static auto* names = new std::set<OwnedName*>;
    return *names;
}

}  // namespace

void discard_owned_names()
{
    // Only the names are removed: a thread still running may hold the descriptors.
    std::lock_guard<std::mutex> hold(owned_lock());
    for (OwnedName* name : owned_names())
        name->remove_locked();
}

OwnedName::OwnedName()
{
    std::lock_guard<std::mutex> hold(owned_lock());
    static const bool registered = std::atexit(discard_owned_names) == 0;
    (void)registered;
    owned_names().insert(this);
}

OwnedName::~OwnedName()
{
    std::lock_guard<std::mutex> hold(owned_lock());
    remove_locked();
    owned_names().erase(this);
}

void OwnedName::reserve(size_t size)
{
    name_.reserve(size);
}

void OwnedName::own(int at, const std::string& name, const struct stat& made)
{
    std::lock_guard<std::mutex> hold(owned_lock());
    name_.assign(name);  // within the room reserved: nothing allocated
    at_ = at;
    dev_ = made.st_dev;
    ino_ = made.st_ino;
    owner_ = ::getpid();
    armed_ = true;
}

void OwnedName::remove()
{
    std::lock_guard<std::mutex> hold(owned_lock());
    remove_locked();
}

void OwnedName::keep()
{
    std::lock_guard<std::mutex> hold(owned_lock());
    armed_ = false;
}

void OwnedName::remove_locked()
{
    if (!armed_)
        return;
    armed_ = false;
    struct stat entry {};
    if (::getpid() == owner_ && ::fstatat(at_, name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0
        && entry.st_dev == dev_ && entry.st_ino == ino_)
        ::unlinkat(at_, name_.c_str(), 0);
}

void check_path(const std::string& path, const char* parameter)
{
    if (path.find('\0') == std::string::npos)
        return;
    std::string shown;
    for (const char c : path)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw_managed("System.ArgumentException", "The path '" + shown + "' contains a null character. (Parameter '"
                                                  + parameter + "')");
}

LocalFileWrite::LocalFileWrite(const std::string& path, Refusal refuse)
    : shown_(path), refuse_(refuse), owner_(::getpid())
{
    check_path(path);
    start(AT_FDCWD, path, true);
}

LocalFileWrite::LocalFileWrite(int folder, const std::string& name, const std::string& shown, Refusal refuse)
    : shown_(shown), refuse_(refuse), owner_(::getpid())
{
    check_path(name);
    folder_.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!folder_)
        fail(errno);
    can_sync_ = (::fcntl(folder_.get(), F_GETFL) & O_PATH) == 0;
    start(folder_.get(), name, false);
}

LocalFileWrite::~LocalFileWrite()
{
    rollback();
}

void LocalFileWrite::start(int at, const std::string& name, bool follow)
{
    // Room for every name the save takes once it has made a file, so that nothing it must
    // remember about that file can fail to be allocated.
    resolved_.reserve(PATH_MAX);
    name_.reserve(NAME_MAX + 1);
    new_name_.reserve(NAME_MAX + 1);
    made_.reserve(PATH_MAX);
    temp_.reserve(NAME_MAX + 1);
    if (!follow)
        name_.assign(name);
    // open(path, "wb") without O_TRUNC: the file is emptied once it is to be written in place.
    // Below a folder no link is followed, and a FIFO does not stall the open.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (follow ? 0 : O_NOFOLLOW | O_NONBLOCK);
    for (int looks = 0; looks < kLooks; ++looks) {
        if (!file_) {
            struct stat before {};
            const bool absent
                = ::fstatat(at, name.c_str(), &before, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
            file_.reset(protected_open(at, name.c_str(), flags));
            if (!file_)
                refuse(errno);
            if (::fstat(file_.get(), &st_) != 0)
                fail(errno);
            if (follow)
                resolve();
            if (absent && S_ISREG(st_.st_mode) && st_.st_size == 0 && st_.st_uid == ::geteuid()) {
                if (!follow)
                    made_.own(folder_.get(), name_, st_);
                else if (!resolved_.empty() && resolved_[0] == '/')
                    made_.own(AT_FDCWD, resolved_, st_);
            }
            stop("opened", shown_);
        } else if (::fstat(file_.get(), &st_) != 0) {
            fail(errno);
        } else if (follow) {
            resolve();
        }
        if (!follow) {
            if (!S_ISREG(st_.st_mode))
                refuse(S_ISDIR(st_.st_mode) ? EISDIR : ENXIO);
            ::fcntl(file_.get(), F_SETFL, ::fcntl(file_.get(), F_GETFL) & ~O_NONBLOCK);
        }
        const Decision decision = decide(at, name, follow);
        if (decision != Decision::look_again)
            return;
        if (follow) {  // the same file, its folder found again
            if (made_.owned())
                made_.own(AT_FDCWD, resolved_, st_);  // not through the folder about to close
            folder_.reset();
        }
        if (st_.st_nlink == 0) {  // replaced or removed since it was opened: opened again
            made_.keep();  // no longer the save's to remove
            file_.reset();
        }
    }
    refuse(0, "the file kept moving while the save looked for its folder");
}

// The one decision, from what the file is: replace it with a new file made beside it, write it
// in place, or look for it again.
LocalFileWrite::Decision LocalFileWrite::decide(int at, const std::string& name, bool follow)
{
    // A device or a FIFO has nothing to keep; a new file would part a file of several links from
    // its other names. (An append-only file is refused by the open itself.)
    if (!S_ISREG(st_.st_mode) || st_.st_nlink > 1)
        return Decision::in_place;
    if (st_.st_nlink == 0)  // replaced or removed since it was opened: opened again
        return Decision::look_again;
    if (follow) {
        // A descriptor's name leads to what the process writes through that descriptor.
        const int named = through_descriptor(at, name);
        if (named < 0)
            fail(errno);
        if (named > 0)
            return Decision::in_place;
        const Decision found = find_folder();
        if (found != Decision::replace)
            return found;
    }
    struct stat entry {};
    if (::fstatat(folder_.get(), name_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT && errno != ENOTDIR && errno != EACCES)
            fail(errno);
        return Decision::look_again;
    }
    if (!same_file(entry, st_))
        return Decision::look_again;
    if (made_.owned())
        made_.own(folder_.get(), name_, st_);
    stop("found", name_);
    // No new file can take a mount point's place, nor be renamed in an append-only folder.
    if (mount_root(file_.get(), folder_.get()) || append_only(folder_.get(), can_sync_))
        return Decision::in_place;
    return make_new_file();
}

// The path the system gives the file opened (none where it gives no path, or one too long).
void LocalFileWrite::resolve()
{
    char link[40], target[PATH_MAX];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", file_.get());
    const ssize_t size = ::readlink(link, target, sizeof(target));
    resolved_.assign(target, size > 0 && size < static_cast<ssize_t>(sizeof(target)) ? size : 0);
}

// The folder that holds the file opened, as the system resolved its name (checked by the caller
// to hold that very file): open for reading where it may be (for its fsync), else with O_PATH.
LocalFileWrite::Decision LocalFileWrite::find_folder()
{
    if (resolved_.empty() || resolved_[0] != '/')
        return Decision::in_place;  // a name the system cannot give (too long, or no path)
    const size_t slash = resolved_.rfind('/');
    const size_t cut = slash == 0 ? 1 : slash;
    const char kept = resolved_[cut];
    resolved_[cut] = '\0';  // the folder's path, in place: nothing allocated
    int fd = ::open(resolved_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    can_sync_ = fd >= 0;
    if (fd < 0 && errno == EACCES)  // searchable, not readable: reached all the same
        fd = ::open(resolved_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    resolved_[cut] = kept;
    if (fd < 0) {
        if (error == ENOENT || error == ENOTDIR)
            return Decision::look_again;
        if (error == EACCES)  // the folder cannot be reached at all: no new file beside the old
            return Decision::in_place;
        fail(error);
    }
    folder_.reset(fd);
    name_.assign(resolved_, slash + 1, std::string::npos);
    return Decision::replace;
}

// The new file, ".<name>.velmor-save-<random>.tmp" (the name cut where the whole would not fit),
// given the old file's owner, group and extended attributes, its owner's alone (0600) until it is
// written; Decision::in_place when no new file may be made here or take the old one's state.
LocalFileWrite::Decision LocalFileWrite::make_new_file()
{
    const long longest = std::max(::fpathconf(folder_.get(), _PC_NAME_MAX), 64L);
    for (int tries = 0; !new_file_; ++tries) {
        const std::string tail = ".velmor-save-" + random_part() + ".tmp";
        size_t keep = std::min(name_.size(), static_cast<size_t>(longest) - tail.size() - 1);
        while (keep > 0 && keep < name_.size() && (static_cast<unsigned char>(name_[keep]) & 0xC0) == 0x80)
            --keep;  // at a character's start
        new_name_.assign(".").append(name_, 0, keep).append(tail);
        stop("naming", new_name_);
        const int fd
            = ::openat(folder_.get(), new_name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            new_file_.reset(fd);
            struct stat made {};
            if (::fstat(fd, &made) != 0) {
                const int error = errno;
                ::unlinkat(folder_.get(), new_name_.c_str(), 0);
                fail(error);
            }
            temp_.own(folder_.get(), new_name_, made);
        } else if (errno == EACCES || errno == EPERM || errno == EROFS) {
            return Decision::in_place;  // no new file may be made here
        } else if (errno != EEXIST) {
            fail(errno);
        } else if (tries == 100) {
            fail(EEXIST);  // every name taken: someone makes them first
        }
    }
    stop("made", new_name_);
    if (give_state(st_, 0600) != 0) {
        temp_.remove();
        new_file_.reset();
        return Decision::in_place;
    }
    return Decision::replace;
}

// Gives the new file the owner, group and attributes of `file` and the mode `mode`: 0, or the
// reason the new file cannot take them (any other failure fails the save).
int LocalFileWrite::give_state(const struct stat& file, mode_t mode)
{
    struct stat now {};
    if (::fstat(new_file_.get(), &now) != 0)
        fail(errno);
    int error = 0;
    if ((now.st_uid != file.st_uid || now.st_gid != file.st_gid)
        && ::fchown(new_file_.get(), file.st_uid, file.st_gid) != 0)
        error = errno;
    if (error == 0)
        error = copy_attributes(file_.get(), new_file_.get());
    if (error == 0 && ::fchmod(new_file_.get(), mode) != 0)
        error = errno;
    if (error != 0 && !cannot_give(error))
        fail(error);
    return error;
}

Descriptor LocalFileWrite::share()
{
    Descriptor shared(::fcntl(new_file_ ? new_file_.get() : file_.get(), F_DUPFD_CLOEXEC, 0));
    if (!shared)
        fail(errno);
    return shared;
}

void LocalFileWrite::begin()
{
    if (state_ != State::open || !file_ || new_file_ || begun_)
        return;
    begun_ = true;
    if (S_ISREG(st_.st_mode) && ::ftruncate(file_.get(), 0) != 0)
        fail(errno);
}

void LocalFileWrite::write(const std::vector<uint8_t>& bytes)
{
    begin();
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

// The file gained names since it was opened, or its state can no longer be given to a new file:
// what was written to the new file goes into the old one, as open would have written it.
void LocalFileWrite::write_in_place_from_new_file()
{
    if (::ftruncate(file_.get(), 0) != 0)
        fail(errno);
    off_t in = 0, out = 0;
    for (bool copying = true; copying;) {
        const ssize_t n = ::copy_file_range(new_file_.get(), &in, file_.get(), &out, 1 << 30, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && in == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            break;  // no copy between these files: by hand below
        if (n < 0)
            fail(errno);
        copying = n > 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::pread(new_file_.get(), chunk, sizeof(chunk), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(file_.get(), chunk + done, static_cast<size_t>(n - done), out);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                fail(w < 0 ? errno : ENOSPC);
            done += w;
            out += w;
        }
        in += n;
    }
    temp_.remove();
    new_file_.reset();
}

void LocalFileWrite::commit()
{
    if (::getpid() != owner_) {  // a child after fork: the process that opened the file ends it
        rollback();
        return;
    }
    if (state_ != State::open || !file_)
        return;  // rolled back: its failure was told
    if (new_file_) {
        // The file as it is now: a name added meanwhile sees the new bytes, as it would after
        // open; its owner, group, mode and attributes go to the new file.
        struct stat now {};
        if (::fstat(file_.get(), &now) != 0)
            fail(errno);
        if (now.st_nlink > 1 || give_state(now, mode_once_written(now.st_mode)) != 0) {
            write_in_place_from_new_file();
        } else {
            // On the disk before it takes the old file's place: a power cut leaves one of them whole.
            if (::fsync(new_file_.get()) != 0)
                fail(errno);
            stop("written", new_name_);
            if (new_file_.close() != 0
                || ::renameat(folder_.get(), new_name_.c_str(), folder_.get(), name_.c_str()) != 0)
                fail(errno);
            state_ = State::committed;
            temp_.keep();
            made_.keep();
            file_.reset();  // never written: nothing of the save to hear from its close
            const bool synced = !can_sync_ || ::fsync(folder_.get()) == 0 || errno == EINVAL;
            const int error = errno;
            folder_.reset();
            if (!synced)
                throw_managed("System.IO.IOException",
                              "The file '" + shown_ + "' was saved, but its folder could not be synced: "
                                  + std::strerror(error) + ". The new file is in place; its name may not be on the "
                                  "disk yet.");
            return;
        }
    }
    state_ = State::committed;
    made_.keep();
    temp_.keep();
    const int closed = file_.close();
    const int error = errno;
    folder_.reset();
    if (closed != 0)
        write_failed(shown_, error);
}

void LocalFileWrite::rollback()
{
    if (state_ == State::open) {
        temp_.remove();
        made_.remove();
    }
    new_file_.reset();
    file_.reset();
    folder_.reset();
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

void LocalFileWrite::refuse(int error, const char* reason)
{
    rollback();
    if (reason != nullptr)
        throw_managed("System.IO.IOException", "Could not write file '" + shown_ + "': " + reason + ".");
    (refuse_ ? refuse_ : write_failed)(shown_, error);
    write_failed(shown_, error);  // a refusal that returned
}

void LocalFileWrite::fail(int error)
{
    rollback();
    write_failed(shown_, error);
}

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    LocalFileWrite file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace standin
