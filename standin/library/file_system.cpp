// File systems that I/O configurations read and write through: a local directory, a zip archive
// (read only) and a dummy one. Names come from the files being loaded, so a local file system
// never opens anything outside its root: absolute names, ".." and symbolic links are refused,
// and every lookup walks the name one component at a time below the root's descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "behaviours.h"
#include "boxed_values.h"
#include "class_entries.h"
#include "generated_classes.h"
#include "descriptor.h"
#include "io_options.h"
#include "local_file_write.h"
#include "library_entries.h"
#include "managed_streams.h"

namespace standin {

namespace {

// Describes the public FileSystem class. The entries log under its wrapper type, and subtype names
// it as the parent of the concrete kinds below.
const ClassInfo& kFileSystem = standin_class_667417FC_FileSystem;

// Declares a concrete file system type with FileSystem as its base, so objects made here carry
// their own type name while still descending from the public class.
const ManagedType& subtype(const char* name)
{
    return declare_managed_type(name, TypeKind::Class, class_type(kFileSystem).name);
}

// Turns a required string argument into UTF-8. An argument that holds no text raises
// ArgumentNullException naming `parameter`, so callers that accept a missing string, such as the
// zip factory's base directory, must test the kind themselves.
std::string text_of(const StringArg* arg, const char* parameter)
{
    Stored value = Stored::of(arg);
    if (value.kind() != Stored::Text)
        throw_managed("System.ArgumentNullException",
                      std::string("Value cannot be null. (Parameter '") + parameter + "')");
    return utf16_to_utf8(value.text());
}

// Raises the one exception type used for names that are refused rather than missing, with the
// reason in the message. It does not return, so callers need no code after it.
[[noreturn]] void outside(const std::string& name, const char* why)
{
    throw_managed("System.UnauthorizedAccessException",
                  "Access to the path '" + name + "' is denied: " + why + ".");
}

// The components of a file name relative to a root; both separators count, empty and "."
// components drop out, and a name that would leave the root is refused.
std::vector<std::string> components(const std::string& name)
{
    if (name.empty())
        throw_managed("System.ArgumentException", "The path is empty. (Parameter 'fileName')");
    check_path(name);
    // A leading separator of either kind counts as absolute, and so does a colon in second place,
    // which catches drive names such as "C:data" even though they have no separator after the
    // colon.
    if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        outside(name, "the path is absolute");
    std::vector<std::string> parts;
    std::string part;
    // The loop runs one step past the last character so that the end of the name closes the final
    // component just as a separator does. For example "a//./b\c.txt" gives a, b and c.txt.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            // Any ".." is refused, even in "a/../b", which would stay below the root. Resolving it
            // by text could give a different folder from the one the disk would give.
            if (part == "..")
                outside(name, "the path leaves the file system's root");
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(name[i]);
        }
    }
    // Names such as "." or "a name of separators and dots" can leave nothing over. Refusing them
    // here guarantees at least one component, which lets callers use parts.back() and pop_back()
    // without a check.
    if (parts.empty())
        throw_managed("System.ArgumentException", "The path '" + name + "' names no file. (Parameter 'fileName')");
    return parts;
}

// Base of the file systems made by the factories. read and write each return a handle to a new
// stream, and implementations call check_live before touching their storage, because a disposed
// object can still be reached through its handle.
struct FileSystemObject : ManagedObject {
    FileSystemObject(const char* type) : ManagedObject(subtype(type)) { }
    void check_live() const
    {
        if (disposed)
            throw_managed("System.ObjectDisposedException",
                          "Cannot access a disposed object. Object name: '" + type_name.str() + "'.");
    }
    virtual void* read(const std::string& name) = 0;
    virtual void* write(const std::string& name) = 0;
    // The file `name` written with `bytes`, through a stream of `write` unless the file system
    // writes it its own way.
    virtual void write_all(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        // The stream handle is owned by this scope, so it is released when the function ends, also
        // when writing throws. For streams that complete their work on release, that is the moment
        // the file is finished.
        const OwnHandle stream {write(name)};
        VariantValue arg {0, stream.handle};
        write_stream_parameter(&arg, bytes);
    }
};

struct LocalFileSystem : FileSystemObject {
    LocalFileSystem(const std::string& directory, Descriptor fd)
        : FileSystemObject("Velmor.Polyra.Utilities.LocalFileSystem"), root(directory), root_fd(std::move(fd))
    { }
    // The destructor repeats dispose, which may already have run on request, so dispose has to
    // stay harmless when called a second time.
    ~LocalFileSystem() override { dispose(); }
    void dispose() override
    {
        disposed = true;
        root_fd.reset();
    }

    // The folder that holds `name` below the root, every folder on the way opened without
    // following a link.
    int folder_below(const std::vector<std::string>& parts, const std::string& name)
    {
        check_live();
        // Works on a duplicate of the root descriptor, so that `dir` can be closed or handed to
        // the caller without closing the root itself. The close-on-exec flag has to be asked for
        // again because a duplicate does not inherit it.
        Descriptor dir(::fcntl(root_fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!dir)
            throw_managed("System.IO.IOException", std::string("dup: ") + std::strerror(errno));
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            Descriptor next(::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next) {
                // errno is saved first because the fstatat call below may overwrite it, and the
                // later tests and message need the reason the open failed.
                int error = errno;
                struct stat st;
                // With O_DIRECTORY and O_NOFOLLOW together, Linux may report a link as ENOTDIR
                // instead of ELOOP. Looking at the entry itself lets both cases be reported as a
                // symbolic link rather than as a missing folder.
                if (error == ELOOP || (::fstatat(dir.get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                       && S_ISLNK(st.st_mode)))
                    outside(name, "the path goes through a symbolic link");
                if (error == EACCES)
                    outside(name, "permission denied");
                throw_managed("System.IO.DirectoryNotFoundException",
                              "Could not find a part of the path '" + name + "': " + std::strerror(error) + ".");
            }
            dir = std::move(next);
        }
        // Ownership of the descriptor passes to the caller, which must wrap it in a Descriptor at
        // once, as open_below and write_below do.
        return dir.release();
    }
    // Maps an errno from opening the last component to an exception. It is static so that it can
    // also be handed to LocalFileWrite as a plain function, which keeps read and write failures
    // worded alike.
    [[noreturn]] static void refuse(const std::string& name, int error)
    {
        if (error == ELOOP)
            outside(name, "the file is a symbolic link");
        if (error == EACCES || error == EISDIR)
            outside(name, error == EISDIR ? "it is a directory" : "permission denied");
        if (error == ENOENT)
            throw_managed("System.IO.FileNotFoundException", "Could not find file '" + name + "'.");
        // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads, hence
        // the wording about regular files.
        if (error == ENXIO)
            outside(name, "it is no regular file");
        throw_managed("System.IO.IOException", "Could not open '" + name + "': " + std::strerror(error));
    }
    // Opens `name` below the root for reading: the file itself is not followed either, and only
    // a regular file is handed out.
    int open_below(const std::string& name)
    {
        const std::vector<std::string> parts = components(name);
        Descriptor dir(folder_below(parts, name));
        // O_NONBLOCK keeps a FIFO from stalling the open; it is cleared once the file is known
        // to be regular.
        Descriptor file(::openat(dir.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!file) {
            int error = errno;
            struct stat st;
            // Whatever error the open gave, a link in the last place is reported as ELOOP, so
            // refuse words it as a symbolic link.
            if (::fstatat(dir.get(), parts.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                error = ELOOP;
            refuse(name, error);
        }
        struct stat st {};
        // The check is made on the open descriptor, not on the name, so it describes the very file
        // that will be read even if the name is replaced meanwhile. Directories are caught here
        // too, since opening one read-only succeeds.
        if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            outside(name, S_ISDIR(st.st_mode) ? "it is a directory" : "it is no regular file");
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
        return file.release();
    }
    // The writer of `name` below the root, written as a local file is (io_options.h), no link
    // followed and only a regular file written.
    std::unique_ptr<LocalFileWrite> write_below(const std::string& name)
    {
        const std::vector<std::string> parts = components(name);
        Descriptor dir(folder_below(parts, name));
        return std::make_unique<LocalFileWrite>(dir.get(), parts.back(), name, refuse);
    }
    void* read(const std::string& name) override
    {
        return new_file_stream(Descriptor(open_below(name)), true, false);
    }
    // A stream whose file takes the name once the stream is closed (or released) after writes
    // that all succeeded.
    void* write(const std::string& name) override
    {
        // Ties the pending write to the stream's life: the stream owns this object, which owns the
        // writer, and finish commits it.
        struct Finish : FileFinish {
            explicit Finish(std::unique_ptr<LocalFileWrite> f) : file(std::move(f)) { }
            void finish() override { file->commit(); }
            std::unique_ptr<LocalFileWrite> file;
        };
        std::unique_ptr<LocalFileWrite> file = write_below(name);
        // The reference is taken before the pointer moves into Finish. Moving a unique_ptr leaves
        // the object where it is, so `writer` still refers to it when begin is called below.
        LocalFileWrite& writer = *file;
        Descriptor fd = file->share();
        auto finish = std::make_unique<Finish>(std::move(file));
        void* stream = new_file_stream(std::move(fd), false, true, name, std::move(finish));
        try {
            // begin comes last so that a failure to make the stream leaves an existing file's
            // content alone. If begin itself throws, the stream's handle is freed here, because no
            // caller will receive it.
            writer.begin();  // the stream made: a file written in place is emptied now
        } catch (...) {
            services().handle_free(stream);
            throw;
        }
        return stream;
    }
    void write_all(const std::string& name, const std::vector<uint8_t>& bytes) override
    {
        // All the bytes are at hand, so no stream is needed. commit is reached only if write did
        // not throw.
        std::unique_ptr<LocalFileWrite> file = write_below(name);
        file->write(bytes);
        file->commit();
    }

    std::string root;
    Descriptor root_fd;
};

// Reads a little-endian 16-bit number, as zip headers store them: bytes 34 12 (hex) give 0x1234.
// There is no bounds check, so callers must first make sure that the bytes exist.
uint32_t le16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    // The low half comes first: bytes 50 4b 01 02 (hex) give 0x4b50 and 0x0201, combined to
    // 0x02014b50.
    return le16(b, at) | le16(b, at + 2) << 16;
}

[[noreturn]] void damaged(const std::string& what)
{
    throw_managed("System.IO.InvalidDataException", "The zip archive is damaged: " + what + ".");
}

// A zip archive held in memory: its central directory read once, members inflated on demand.
struct ZipFileSystem : FileSystemObject {
    // What the central directory says of one member. `packed` and `size` are the byte counts
    // before and after inflating, and `header` is the offset of the local header. The field order
    // matters, since index fills the struct by position.
    struct Member {
        uint32_t method, flags, crc, packed, size, header;
    };

    ZipFileSystem(std::vector<uint8_t> bytes, std::string base)
        : FileSystemObject("Velmor.Polyra.Utilities.ZipFileSystem"), archive(std::move(bytes))
    {
        // Normalises the base folder as file names are, so "a\b/" becomes the prefix "a/b/". An
        // empty base must skip components, which refuses empty names. The folder is not looked up:
        // one absent from the archive shows only when a read finds nothing.
        for (const std::string& part : base.empty() ? std::vector<std::string>() : components(base))
            prefix += part + "/";
        index();
    }
    void dispose() override
    {
        disposed = true;
        // Swapping with an empty vector gives the memory back now; clear would keep the capacity.
        // Streams already handed out were built from extracted bytes, not from this buffer.
        std::vector<uint8_t>().swap(archive);
        members.clear();
    }

    void index()
    {
        const size_t n = archive.size();
        if (n < 22)
            damaged("no end of central directory");
        size_t end = n - 22;
        // The end record is 22 bytes plus a comment of at most 65535, so the search goes backwards
        // from the last possible place and stops there. With a 100-byte archive it tries offsets
        // 78 down to 0.
        size_t lowest = n > 22 + 0xFFFF ? n - 22 - 0xFFFF : 0;
        while (le32(archive, end) != 0x06054b50) {
            if (end == lowest)
                damaged("no end of central directory");
            --end;
        }
        uint32_t count = le16(archive, end + 10);
        uint32_t offset = le32(archive, end + 16);
        // These all-ones values are the format's markers for numbers kept in a Zip64 record, so
        // they cannot be used as a real offset or count.
        if (offset == 0xFFFFFFFF || count == 0xFFFF)
            throw_managed("System.NotSupportedException", "Zip64 archives are not supported by the stand-in.");
        size_t at = offset;
        for (uint32_t i = 0; i < count; ++i) {
            // The fixed 46 bytes must fit before the end record. The bounds test stands first so
            // that le32 does not read past the buffer when the offset is wrong.
            if (at + 46 > end || le32(archive, at) != 0x02014b50)
                damaged("a central directory entry is out of place");
            Member m {le16(archive, at + 10), le16(archive, at + 8), le32(archive, at + 16), le32(archive, at + 20),
                      le32(archive, at + 24), le32(archive, at + 42)};
            size_t name_length = le16(archive, at + 28);
            // An entry is its fixed part plus name, extra field and comment: a 9-byte name with
            // neither of the others gives 55 bytes to the next entry.
            size_t skip = 46 + name_length + le16(archive, at + 30) + le16(archive, at + 32);
            if (at + skip > end)
                damaged("a central directory entry overruns the directory");
            std::string name(archive.begin() + static_cast<long>(at + 46),
                             archive.begin() + static_cast<long>(at + 46 + name_length));
            for (char& c : name)
                if (c == '\\')
                    c = '/';
            // Names ending in a separator are folders and are left out. If a name occurs twice,
            // the later entry replaces the earlier one. Other names are kept as written, so one
            // holding ".." is never matched, because read cannot build such a path.
            if (!name.empty() && name.back() != '/')
                members[name] = m;
            at += skip;
        }
    }

    std::vector<uint8_t> extract(const std::string& name, const Member& m)
    {
        if (m.flags & 1)
            throw_managed("System.NotSupportedException", "'" + name + "' is encrypted; the stand-in cannot read it.");
        if (m.packed == 0xFFFFFFFF || m.size == 0xFFFFFFFF || m.size > 0x7FFFFFFF)
            throw_managed("System.NotSupportedException", "'" + name + "' is too large for the stand-in.");
        size_t at = m.header;
        if (at + 30 > archive.size() || le32(archive, at) != 0x04034b50)
            damaged("the local header of '" + name + "' is missing");
        // Name and extra lengths are taken from the local header, since its extra field may differ
        // in length from the central one. Sizes and checksum come from the central directory,
        // because archives written as a stream may leave them zero locally.
        size_t data = at + 30 + le16(archive, at + 26) + le16(archive, at + 28);
        // Comparing the bytes that remain avoids adding to `data`, and the first test keeps the
        // subtraction from wrapping below zero.
        if (data > archive.size() || archive.size() - data < m.packed)
            damaged("the data of '" + name + "' overruns the archive");
        // Deflate packs at most 1032 bytes into one: a larger recorded size is a lie that would
        // only make the archive's reader allocate.
        if (m.method == 8 && m.size / 1032 > m.packed)
            damaged("'" + name + "' records a size its data cannot hold");
        std::vector<uint8_t> out(m.size);
        if (m.method == 0) {
            if (m.packed != m.size)
                damaged("the stored member '" + name + "' has two sizes");
            std::copy(archive.begin() + static_cast<long>(data), archive.begin() + static_cast<long>(data + m.size),
                      out.begin());
        } else if (m.method == 8) {
            z_stream z;
            std::memset(&z, 0, sizeof(z));
            // A negative window size tells zlib to expect raw deflate data, which is how zip
            // stores it, without the zlib header and trailer.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                throw_managed("System.OutOfMemoryException", "inflateInit2 failed.");
            z.next_in = archive.data() + data;
            z.avail_in = m.packed;
            uint8_t spare = 0;  // a member of size 0 still needs somewhere to inflate into
            z.next_out = out.empty() ? &spare : out.data();
            z.avail_out = static_cast<uInt>(out.size());
            int status = inflate(&z, Z_FINISH);
            // Reaching the end of the stream shows that the output fitted; comparing total_out
            // also catches data that ends early and would leave zeros at the tail.
            bool whole = status == Z_STREAM_END && z.total_out == m.size;
            // The zlib state is released before the result is judged, because damaged throws and
            // would otherwise leak it.
            inflateEnd(&z);
            if (!whole)
                damaged("'" + name + "' does not inflate to its recorded size");
        } else {
            throw_managed("System.NotSupportedException", "'" + name + "' uses compression method "
                                                              + std::to_string(m.method)
                                                              + ", which the stand-in cannot read.");
        }
        // The checksum covers the unpacked bytes, so it serves stored and deflated members alike.
        // An empty member gives 0.
        if (crc32(0L, out.data(), static_cast<uInt>(out.size())) != m.crc)
            damaged("the checksum of '" + name + "' does not match");
        return out;
    }

    void* read(const std::string& name) override
    {
        check_live();
        std::string path = prefix;
        // Joins the checked components behind the prefix: with prefix "a/b/" the name "c\d.txt"
        // becomes "a/b/c/d.txt/", and the last slash is then dropped to match the index keys.
        for (const std::string& part : components(name))
            path += part + "/";
        path.pop_back();
        auto found = members.find(path);
        if (found == members.end())
            throw_managed("System.IO.FileNotFoundException", "Could not find file '" + name + "' in the zip archive.");
        return new_memory_stream(extract(name, found->second), kStreamNotWritable);
    }
    void* write(const std::string&) override
    {
        check_live();
        not_supported(kFileSystem, "call_000_WriteFile on a zip archive");
    }

    std::vector<uint8_t> archive;
    std::string prefix;
    std::map<std::string, Member> members;
};

// Holds no files; what is written to it is dropped.
struct DummyFileSystem : FileSystemObject {
    DummyFileSystem() : FileSystemObject("Velmor.Polyra.Utilities.DummyFileSystem") { }
    void* read(const std::string& name) override
    {
        check_live();
        // Called only for its refusals; the result is dropped. A bad name therefore fails here as
        // it would in the other file systems.
        components(name);
        throw_managed("System.IO.FileNotFoundException", "Could not find file '" + name + "'.");
    }
    void* write(const std::string& name) override
    {
        check_live();
        components(name);
        return new_memory_stream({}, 0);
    }
};

FileSystemObject& file_system(void* handle)
{
    // A handle may belong to another kind of object, so the cast is tested before any virtual call
    // is made on it.
    auto* fs = dynamic_cast<FileSystemObject*>(&object_of(handle));
    if (fs == nullptr)
        throw_managed("System.NotSupportedException",
                      "Velmor.Polyra.Utilities.FileSystem: only the file systems of its factories are supported "
                      "by the stand-in.");
    return *fs;
}

}  // namespace

// Lets other code of the library open a named file through a file system handle. Exceptions pass
// through to the caller, as there is no managed_entry here to handle them.
void* open_in_file_system(void* file_system_handle, const std::string& name, bool write)
{
    FileSystemObject& fs = file_system(file_system_handle);
    return write ? fs.write(name) : fs.read(name);
}

void write_in_file_system(void* file_system_handle, const std::string& name, const std::vector<uint8_t>& bytes)
{
    file_system(file_system_handle).write_all(name, bytes);
}

// The behaviours this file gives the entries of the 3D module's types (behaviours.h).

void* behaviour::FileSystem_667417FC::call_000_CreateZipFileSystem(const VariantValue* stream,
                                                                   const StringArg* base_dir)
{
    return managed_entry(kFileSystem.wrapper_type, "call_000_CreateZipFileSystem", "", static_cast<void*>(nullptr),
                         [&]() {
                             Stored base = Stored::of(base_dir);
                             // A missing base directory is allowed and means the archive's own
                             // root.
                             std::string prefix = base.kind() == Stored::Text ? utf16_to_utf8(base.text()) : "";
                             return new_handle(new ZipFileSystem(read_stream_parameter(stream), prefix));
                         });
}

void* behaviour::FileSystem_667417FC::call_001_CreateZipFileSystem(const StringArg* file_name)
{
    return managed_entry(kFileSystem.wrapper_type, "call_001_CreateZipFileSystem", "", static_cast<void*>(nullptr),
                         [&]() {
                             const std::string path = text_of(file_name, "fileName");
                             check_path(path);
                             std::ifstream in(path, std::ios::binary);
                             if (!in)
                                 throw_managed("System.IO.FileNotFoundException", "Could not find file '" + path + "'.");
                             // The whole file is read into memory, so the file on disk is not
                             // needed again after this call.
                             std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                        std::istreambuf_iterator<char>());
                             return new_handle(new ZipFileSystem(std::move(bytes), ""));
                         });
}

VariantValue behaviour::FileSystem_667417FC::call_000_ReadFile(void* handle, const StringArg* file_name, void* options)
{
    // In this entry the options are used only for the logged summary; they do not alter how the
    // file is opened.
    auto logged = [&] { return options_summary(options); };
    return managed_entry(kFileSystem.wrapper_type, "call_000_ReadFile", logged, VariantValue {0, nullptr}, [&]() {
        FileSystemObject& fs = file_system(handle);
        return VariantValue {0, fs.read(text_of(file_name, "fileName"))};
    });
}

VariantValue behaviour::FileSystem_667417FC::call_000_WriteFile(void* handle, const StringArg* file_name, void* options)
{
    auto logged = [&] { return options_summary(options); };
    return managed_entry(kFileSystem.wrapper_type, "call_000_WriteFile", logged, VariantValue {0, nullptr}, [&]() {
        FileSystemObject& fs = file_system(handle);
        return VariantValue {0, fs.write(text_of(file_name, "fileName"))};
    });
}

void* behaviour::FileSystem_667417FC::call_000_CreateLocalFileSystem(const StringArg* directory)
{
    return managed_entry(kFileSystem.wrapper_type, "call_000_CreateLocalFileSystem", "", static_cast<void*>(nullptr),
                         [&]() {
                             const std::string path = text_of(directory, "directory");
                             check_path(path, "directory");
                             if (path.empty())
                                 throw_managed("System.ArgumentException", "The path is empty. (Parameter 'directory')");
                             // O_NOFOLLOW is absent here on purpose of the walk's rule: the root
                             // the caller names may itself be a link, and only names below it are
                             // held to the no-link rule. Keeping the descriptor ties the file
                             // system to this directory even if it is renamed later.
                             Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                             if (!fd)
                                 throw_managed("System.IO.DirectoryNotFoundException",
                                               "Could not find a part of the path '" + path + "': "
                                                   + std::strerror(errno) + ".");
                             return new_handle(new LocalFileSystem(path, std::move(fd)));
                         });
}

void* behaviour::FileSystem_667417FC::call_000_CreateDummyFileSystem()
{
    return managed_entry(kFileSystem.wrapper_type, "call_000_CreateDummyFileSystem", "", static_cast<void*>(nullptr),
                         [&]() { return new_handle(new DummyFileSystem()); });
}

}  // namespace standin
