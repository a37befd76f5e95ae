/*
 * Opens a path with a single openat when no protection is chosen, and otherwise walks it name by
 * name, holding a descriptor of the folder reached so far. The part of the path still to be walked
 * is kept in one string, and the target of a followed link is put at its front. The refusal rules
 * are applied to the last name only, just before it would be followed or opened.
 */
#include "protected_open.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "descriptor.h"

namespace standin {

namespace {

struct Protections {
    bool regular = false, fifos = false, symlinks = false;
    bool any() const { return regular || fifos || symlinks; }
};

const Protections& protections()
{
    static const Protections chosen = [] {
        Protections p;
        // The added commas make the search match whole names, also at either end of the list.
        // Blanks are not stripped: in "regular, fifos" only the first counts.
        const std::string list = std::string(",") + (std::getenv("VELMOR_STANDIN_PROTECTED") ?: "") + ",";
        p.regular = list.find(",regular,") != std::string::npos;
        p.fifos = list.find(",fifos,") != std::string::npos;
        p.symlinks = list.find(",symlinks,") != std::string::npos;
        return p;
    }();
    return chosen;
}

// A folder with the sticky bit that anyone may write (as /tmp).
bool shared(const struct stat& folder)
{
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// The system's rule for O_CREAT on the existing entry `name` of `dir`.
bool create_refused(int dir, const std::string& name)
{
    struct stat folder {}, entry {};
    // A name that does not exist yet is never refused, since O_CREAT then makes a new file.
    if (::fstat(dir, &folder) != 0 || ::fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool guarded
        = (S_ISREG(entry.st_mode) && protections().regular) || (S_ISFIFO(entry.st_mode) && protections().fifos);
    // With a folder of user 0 and a file of user 1001, user 1000 is refused, while users 0 and
    // 1001 are not.
    return guarded && shared(folder) && entry.st_uid != folder.st_uid && entry.st_uid != ::geteuid();
}

// The system's rule for following the link `link` of `dir`.
bool follow_refused(int dir, const struct stat& link)
{
    struct stat folder {};
    return protections().symlinks && ::fstat(dir, &folder) == 0 && shared(folder) && link.st_uid != ::geteuid()
        && link.st_uid != folder.st_uid;
}

bool in_proc(int dir)
{
    struct statfs fs {};
    return ::fstatfs(dir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

Descriptor start(int at, const std::string& path)
{
    return Descriptor(::openat(at, !path.empty() && path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

int protected_open(int at, const char* path, int flags)
{
    if (!protections().any())
        return ::openat(at, path, flags, 0666);
    std::string rest = path;
    if (rest.empty()) {
        errno = ENOENT;
        return -1;
    }
    Descriptor dir = start(at, rest);
    for (int links = 0; dir;) {
        // When only slashes are left the search finds nothing, and the minimum turns that into
        // erasing them all.
        rest.erase(0, std::min(rest.size(), rest.find_first_not_of('/')));
        if (rest.empty())
            return ::openat(dir.get(), ".", flags, 0666);
        const size_t slash = std::min(rest.size(), rest.find('/'));
        const std::string name = rest.substr(0, slash);
        // The slashes after the name stay in the rest, so a trailing one still reaches the final
        // openat.
        rest.erase(0, slash);
        const bool last = rest.find_first_not_of('/') == std::string::npos;
        struct stat entry {};
        const bool link
            = ::fstatat(dir.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
        if (link && (!last || !(flags & O_NOFOLLOW))) {
            if (in_proc(dir.get()))
                return ::openat(dir.get(), (name + rest).c_str(), flags, 0666);
            if (last && follow_refused(dir.get(), entry)) {  // the system checks the last link only
                errno = EACCES;
                return -1;
            }
            char target[PATH_MAX];
            // readlinkat does not end the target with a zero, so only its size bounds it.
            const ssize_t size = ::readlinkat(dir.get(), name.c_str(), target, sizeof(target));
            if (size <= 0)
                return -1;
            // Stops links that lead back to themselves.
            if (++links > 40) {
                errno = ELOOP;
                return -1;
            }
            // With "/b" left, a target of "../x" gives "../x/b", walked from the folder that holds
            // the link.
            rest = std::string(target, static_cast<size_t>(size)) + rest;
            if (target[0] == '/')
                dir = start(at, rest);
            continue;
        }
        if (!last) {
            // O_NOFOLLOW makes the step fail if the name has become a link since it was examined.
            // A failed open ends the loop.
            dir = Descriptor(::openat(dir.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            continue;
        }
        if ((flags & O_CREAT) && create_refused(dir.get(), name)) {
            errno = EACCES;
            return -1;
        }
        return ::openat(dir.get(), (name + rest).c_str(), flags, 0666);
    }
    return -1;
}

}  // namespace standin
