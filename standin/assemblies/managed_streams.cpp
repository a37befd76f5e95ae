// The stand-in managed streams: a memory stream over managed bytes, and a stream over a Python
// binary file object that it drives through the registered raw stream callbacks.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <iterator>
#include <utility>
#include <vector>

#include "boxed_values.h"
#include "descriptor.h"
#include "managed_entry.h"
#include "managed_exception.h"
#include "managed_object.h"
#include "managed_streams.h"
#include "managed_types.h"
#include "protocol_cast_rows.h"

namespace standin {

namespace {

// Puts managed stream classes behind a flat table of entries that take a handle. An entry runs
// inside managed_entry, turns its handle into a ManagedStream through stream(), and calls a
// virtual method that works on a byte vector, a Python file object or a file descriptor. Failures
// travel as managed exceptions up to the entry, which reports them and returns its failure value.
// The closed and disposed flags of the base are the state the stream kinds share. The parameter
// helpers near the end run the same read and write methods for other code, and let exceptions pass
// to their caller.
constexpr const char kStream[] = "Velmor.Loomix.Interop.SiApiStream";
constexpr const char kFixtures[] = "Velmor.Standin.Fixtures.Streams";

// The contract the entries rely on: the can_ queries answer false on a closed stream instead of
// throwing, read gives 0 at the end and may give fewer bytes than asked, and write takes the whole
// count or throws.
struct ManagedStream : ManagedObject {
    using ManagedObject::ManagedObject;
    // Set by close, while the inherited disposed is set by dispose. Either one makes the stream
    // unusable, so checks have to look at both.
    bool closed = false;

    void check_open() const
    {
        if (closed || disposed)
            throw_managed("System.ObjectDisposedException", "Cannot access a closed Stream.");
    }
    virtual bool can_read() = 0;
    virtual bool can_seek() = 0;
    virtual bool can_write() = 0;
    virtual int64_t length() = 0;
    virtual int64_t position() = 0;
    virtual int32_t read(uint8_t* into, int32_t count) = 0;
    virtual int64_t seek(int64_t offset, int32_t origin) = 0;
    virtual void set_length(int64_t size) = 0;
    virtual void write(const uint8_t* from, int32_t count) = 0;
    // Does nothing by default and does not look at the closed flag, so the Flush entry calls
    // check_open itself before coming here.
    virtual void flush() { }
    virtual void close() { closed = true; }
};

struct MemoryStream : ManagedStream {
    // The first two flag bits take an ability away, so flags of 0 give a seekable, writable stream
    // that reports its read counts truthfully.
    MemoryStream(std::vector<uint8_t> bytes, int32_t flags)
        : ManagedStream("System.IO.MemoryStream"), data(std::move(bytes)), seekable(!(flags & kStreamNotSeekable)),
          writable(!(flags & kStreamNotWritable)), over_reports((flags & kStreamOverReports) != 0)
    { }
    std::vector<uint8_t> data;
    // Never negative, but it may lie beyond the end of data after a seek. Reading there gives 0
    // bytes, and writing there first grows the vector.
    int64_t pos = 0;
    bool seekable;
    bool writable;
    // Falsifies only the count that read returns; the bytes copied and the move of pos stay
    // correct.
    bool over_reports;

    bool can_read() override { return !closed && !disposed; }
    bool can_seek() override { return !closed && !disposed && seekable; }
    bool can_write() override { return !closed && !disposed && writable; }
    // Looks at the closed state first, so a closed stream that also cannot seek reports
    // ObjectDisposedException rather than NotSupportedException.
    void need_seek()
    {
        check_open();
        if (!seekable)
            throw_managed("System.NotSupportedException", "Stream does not support seeking.");
    }
    int64_t length() override
    {
        need_seek();
        return static_cast<int64_t>(data.size());
    }
    int64_t position() override
    {
        need_seek();
        return pos;
    }
    int32_t read(uint8_t* into, int32_t count) override
    {
        check_open();
        if (count < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
        // Negative when pos is past the end, which the clamp below turns into 0. With 10 bytes,
        // pos 8 and count 5, left is 2 and 2 bytes are copied; with pos 15, left is -5 and nothing
        // is copied.
        int64_t left = static_cast<int64_t>(data.size()) - pos;
        int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(left, count)));
        if (n > 0)
            std::memcpy(into, data.data() + pos, static_cast<size_t>(n));
        pos += n;
        // A request of the largest count has no count above it: the lie is then a negative one.
        return over_reports ? (count < INT32_MAX ? count + 1 : -1) : n;
    }
    int64_t seek(int64_t offset, int32_t origin) override
    {
        need_seek();
        // pos and the size are never negative, so -1 can stand for an unknown origin. With 10
        // bytes, origin 2 and offset -3 the new position is 7.
        int64_t base = origin == 0 ? 0 : origin == 1 ? pos : origin == 2 ? static_cast<int64_t>(data.size()) : -1;
        if (base < 0)
            throw_managed("System.ArgumentException", "Invalid seek origin.");
        if (base + offset < 0)
            throw_managed("System.IO.IOException",
                          "An attempt was made to move the position before the beginning of the stream.");
        // There is no upper limit: a position past the end is kept, and the data grows only with a
        // later write.
        pos = base + offset;
        return pos;
    }
    void set_length(int64_t size) override
    {
        need_seek();
        if (!writable)
            throw_managed("System.NotSupportedException", "Stream does not support writing.");
        // The limit keeps the size within int32_t, the type in which Contents returns it.
        if (size < 0 || size > INT32_MAX)
            throw_managed("System.ArgumentOutOfRangeException",
                          "Stream length must be non-negative and less than 2^31.");
        data.resize(static_cast<size_t>(size));
        // Shrinking pulls the position back to the new end: cutting 10 bytes to 4 with pos 8
        // leaves pos 4. Growing fills with zeros and leaves pos alone.
        pos = std::min(pos, size);
    }
    void write(const uint8_t* from, int32_t count) override
    {
        check_open();
        if (!writable)
            throw_managed("System.NotSupportedException", "Stream does not support writing.");
        if (count < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
        // Also fills the gap a seek past the end has left. With 10 bytes, pos 15 and count 3 the
        // vector grows to 18, and bytes 10 to 14 are zero.
        if (pos + count > static_cast<int64_t>(data.size()))
            data.resize(static_cast<size_t>(pos + count));
        // The Write entry lets a null buffer through when count is 0, and memcpy must not be given
        // a null pointer even for no bytes.
        if (count > 0)
            std::memcpy(data.data() + pos, from, static_cast<size_t>(count));
        pos += count;
    }
};

// A stream over a Python file object: every operation is a raw stream callback.
struct PyFileStream : ManagedStream {
    // Takes a reference of its own, so the file object outlives the caller's reference. The
    // destructor drops that reference without closing the file: only close() calls the close
    // callback.
    explicit PyFileStream(PyObjectOpaque* f) : ManagedStream("Velmor.Loomix.Interop.PyRawIoStream"), file(f)
    {
        py_incref(file);
    }
    ~PyFileStream() override { py_release(file); }
    PyObjectOpaque* file;

    // Looks a callback up in the registered table at each use. The slots are untyped, so the cast
    // at each call site has to match the signature of that index; the compiler cannot check it.
    void* cb(int index)
    {
        void* f = static_callback_table(7)[index];
        if (!f)
            throw_managed("System.InvalidOperationException", "the raw stream callbacks are incomplete.");
        return f;
    }
    // The callback answers in three ways: negative for a Python error, 0 for no, anything else for
    // yes.
    bool flag(int index, const char* what)
    {
        int32_t r = reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(cb(index))(file);
        if (r < 0)
            throw_python_error(what);
        return r != 0;
    }
    // The state is tested first, so a closed stream answers false without calling into Python,
    // where asking a closed file could raise an error.
    bool can_read() override { return !closed && !disposed && flag(8, "readable"); }
    bool can_seek() override { return !closed && !disposed && flag(10, "seekable"); }
    bool can_write() override { return !closed && !disposed && flag(9, "writable"); }
    int64_t length() override
    {
        check_open();
        int64_t r = reinterpret_cast<int64_t (*)(PyObjectOpaque*)>(cb(12))(file);
        // -2 and -3 are answers with a meaning of their own and must be tested before the general
        // negative case, which would report them as a Python error.
        if (r == -2)
            throw_managed("System.NotSupportedException", "Stream does not support seeking.");
        if (r == -3)
            throw_managed("System.ObjectDisposedException", "Cannot access a closed file.");
        if (r < 0)
            throw_python_error("length");
        return r;
    }
    int64_t position() override
    {
        check_open();
        int64_t r = reinterpret_cast<int64_t (*)(PyObjectOpaque*)>(cb(11))(file);
        if (r < 0)
            throw_python_error("tell");
        return r;
    }
    int32_t read(uint8_t* into, int32_t count) override
    {
        check_open();
        // The callback fills the caller's buffer directly and may deliver fewer bytes than count;
        // the number it gives is passed on as it is.
        int32_t r = reinterpret_cast<int32_t (*)(PyObjectOpaque*, void*, int32_t)>(cb(2))(file, into, count);
        if (r < 0)
            throw_python_error("readinto");
        return r;
    }
    int64_t seek(int64_t offset, int32_t origin) override
    {
        check_open();
        int64_t r = reinterpret_cast<int64_t (*)(PyObjectOpaque*, int64_t, int32_t)>(cb(4))(file, offset, origin);
        if (r < 0)
            throw_python_error("seek");
        return r;
    }
    void set_length(int64_t size) override
    {
        check_open();
        if (reinterpret_cast<int32_t (*)(PyObjectOpaque*, int64_t)>(cb(5))(file, size) < 0)
            throw_python_error("truncate");
    }
    // A raw write may take fewer bytes than offered; the managed contract writes them all.
    void write(const uint8_t* from, int32_t count) override
    {
        check_open();
        int32_t done = 0;
        // The body runs before the test, so a count of 0 still makes one callback. With a count of
        // 10 and a first answer of 4, the next round offers 6 bytes starting at offset 4.
        do {
            int32_t r = reinterpret_cast<int32_t (*)(PyObjectOpaque*, const void*, int32_t)>(cb(0))(file, from + done,
                                                                                                    count - done);
            if (r < 0)
                throw_python_error("write");
            // Without this, a file object that keeps taking 0 bytes would hold the loop forever.
            if (r == 0 && count > 0)
                throw_managed("System.IO.IOException", "the file object accepted no bytes.");
            done += r;
        } while (done < count);
    }
    void flush() override
    {
        check_open();
        if (reinterpret_cast<int32_t (*)(PyObjectOpaque*)>(cb(6))(file) < 0)
            throw_python_error("flush");
    }
    void close() override
    {
        // The callback runs for the first close only; closing again does nothing.
        if (!closed)
            reinterpret_cast<void (*)(PyObjectOpaque*)>(cb(7))(file);
        closed = true;
    }
};

// A stream over a file descriptor of its own (System.IO.FileStream): closed on Close, Dispose
// and release.
struct FileStream : ManagedStream {
    // Takes over the descriptor. The two access flags come from the caller and are not compared
    // with the mode the descriptor was opened in.
    FileStream(Descriptor descriptor, bool r, bool w, std::string file)
        : ManagedStream("System.IO.FileStream"), fd(std::move(descriptor)), readable(r), writable(w), name(std::move(file))
    { }
    ~FileStream() override
    {
        // The descriptor goes before the finish step, the same order as in close and dispose.
        release();
        // Released without a close: nobody is left to hear of a failure to finish the file (a
        // managed exception, or no memory for one).
        try {
            // When new_handle finds no ticket it deletes the stream before handed is set, so a
            // stream its caller never received does not finish the file.
            if (handed)
                finish_file();
        } catch (const ManagedException&) {
        } catch (const std::exception&) {
        }
    }
    Descriptor fd;
    bool readable;
    bool writable;
    std::string name;  // the file a failed write names, when known
    // Work to do once after the descriptor has been released; null for a stream made without it.
    std::unique_ptr<FileFinish> finish;
    bool failed = false;  // a write failed: the file is not finished
    bool handed = false;  // a handle of it was handed out (else it was never the caller's)

    void release() { fd.reset(); }
    void finish_file()
    {
        // Moving the step out first makes it run at most once, whichever of close, dispose and the
        // destructor comes first, and also when it throws. After a failed write it is dropped
        // without being run.
        std::unique_ptr<FileFinish> once = std::move(finish);
        if (once && !failed)
            once->finish();
    }
    // Reads errno, so it has to be called straight after the system call that failed, before
    // anything else can change it.
    [[noreturn]] static void fail(const char* what)
    {
        throw_managed("System.IO.IOException", std::string(what) + ": " + std::strerror(errno));
    }
    bool can_read() override { return !closed && !disposed && readable; }
    bool can_seek() override { return !closed && !disposed; }
    bool can_write() override { return !closed && !disposed && writable; }
    int64_t length() override
    {
        check_open();
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            fail("fstat");
        return static_cast<int64_t>(st.st_size);
    }
    int64_t position() override
    {
        check_open();
        // Moving by 0 from the current place changes nothing and returns the offset, which the
        // kernel keeps; this class holds no copy of it.
        off_t at = ::lseek(fd.get(), 0, SEEK_CUR);
        if (at < 0)
            fail("lseek");
        return static_cast<int64_t>(at);
    }
    int32_t read(uint8_t* into, int32_t count) override
    {
        check_open();
        if (!readable)
            throw_managed("System.NotSupportedException", "Stream does not support reading.");
        if (count < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
        // Repeats only when a signal interrupted the call before any data came. A short read is
        // returned as it is, and 0 means the end of the file.
        for (;;) {
            ssize_t n = ::read(fd.get(), into, static_cast<size_t>(count));
            if (n >= 0)
                return static_cast<int32_t>(n);
            if (errno != EINTR)
                fail("read");
        }
    }
    int64_t seek(int64_t offset, int32_t origin) override
    {
        check_open();
        // -1 marks an unknown origin, as the real whence values are not negative.
        int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
        if (whence < 0)
            throw_managed("System.ArgumentException", "Invalid seek origin.");
        off_t at = ::lseek(fd.get(), static_cast<off_t>(offset), whence);
        if (at < 0) {
            // The origin is already known to be valid, so EINVAL here is about the resulting
            // offset, as when seeking to -1 from the start.
            if (errno == EINVAL)
                throw_managed("System.IO.IOException",
                              "An attempt was made to move the position before the beginning of the stream.");
            fail("lseek");
        }
        return static_cast<int64_t>(at);
    }
    void set_length(int64_t size) override
    {
        check_open();
        if (!writable)
            throw_managed("System.NotSupportedException", "Stream does not support writing.");
        if (size < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
        // ftruncate leaves the file offset where it was, so after shrinking the position can lie
        // past the end, unlike in MemoryStream.
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0)
            fail("ftruncate");
    }
    void write(const uint8_t* from, int32_t count) override
    {
        check_open();
        if (!writable)
            throw_managed("System.NotSupportedException", "Stream does not support writing.");
        if (count < 0)
            throw_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
        int32_t done = 0;
        // The kernel may take part of the bytes, so each round continues at done. An interrupted
        // call is repeated and does not count as a failure.
        while (done < count) {
            ssize_t n = ::write(fd.get(), from + done, static_cast<size_t>(count - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Must be set before either throw below, because it stops finish_file from finishing a
            // file that is only partly written.
            if (n <= 0)
                failed = true;
            // A write that takes 0 bytes sets no errno, so it is reported as a full device.
            // write_failed always throws, which leaves the general message below to streams
            // without a name.
            if (n <= 0 && !name.empty())
                write_failed(name, n < 0 ? errno : ENOSPC);
            if (n <= 0)
                fail("write");
            done += static_cast<int32_t>(n);
        }
    }
    void close() override
    {
        // Set before the finish step, which may throw: the stream then still counts as closed, and
        // closing it again does not repeat the step.
        closed = true;
        release();
        finish_file();
    }
    void dispose() override
    {
        disposed = true;
        release();
        finish_file();
    }
};

// Turns a handle into its stream or throws: object_of refuses null handles and ones that are not
// live, and the cast refuses objects of other classes.
ManagedStream& stream(void* handle)
{
    auto* s = dynamic_cast<ManagedStream*>(&object_of(handle));
    if (!s)
        throw_managed("System.InvalidCastException", "the object is not a Stream.");
    return *s;
}

// Gives null for a null handle or an object that is not a stream, but a handle that is not live
// still throws from object_of.
ManagedStream* try_stream(void* handle)
{
    return handle ? dynamic_cast<ManagedStream*>(&object_of(handle)) : nullptr;
}

std::string h(void* handle)
{
    return "handle=" + pointer_text(handle);
}

// The failure value 0 is also the answer for no; what tells a failure apart is the exception
// reported through the callback.
int32_t CanRead(void* handle)
{
    return managed_entry(
        kStream, "CanRead", [&] { return h(handle); }, int32_t(0),
        [&]() { return int32_t(stream(handle).can_read()); });
}
int32_t CanSeek(void* handle)
{
    return managed_entry(
        kStream, "CanSeek", [&] { return h(handle); }, int32_t(0),
        [&]() { return int32_t(stream(handle).can_seek()); });
}
int32_t CanWrite(void* handle)
{
    return managed_entry(
        kStream, "CanWrite", [&] { return h(handle); }, int32_t(0),
        [&]() { return int32_t(stream(handle).can_write()); });
}
// Real lengths are not negative, so the failure value -1 cannot be mistaken for one.
int64_t Length(void* handle)
{
    return managed_entry(
        kStream, "Length", [&] { return h(handle); }, int64_t(-1), [&]() { return stream(handle).length(); });
}
int64_t Position(void* handle)
{
    return managed_entry(
        kStream, "Position", [&] { return h(handle); }, int64_t(-1), [&]() { return stream(handle).position(); });
}
void Close(void* handle)
{
    managed_entry_void(
        kStream, "Close", [&] { return h(handle); }, [&]() { stream(handle).close(); });
}
void Flush(void* handle)
{
    managed_entry_void(
        kStream, "Flush", [&] { return h(handle); },
        [&]() {
            ManagedStream& s = stream(handle);
            // Needed for the stream kinds that inherit the empty flush, which would otherwise
            // accept a flush after being closed.
            s.check_open();
            s.flush();
        });
}
int32_t Read(void* handle, void* buffer, int32_t count)
{
    return managed_entry(
        kStream, "Read", [&] { return h(handle) + " count=" + std::to_string(count); }, int32_t(0),
        [&]() {
            ManagedStream& s = stream(handle);
            // A null buffer is refused only when bytes are wanted. This comes before the stream's
            // own checks, so a null buffer on a closed stream reports ArgumentNullException.
            if (!buffer && count > 0)
                throw_managed("System.ArgumentNullException", "Buffer cannot be null.");
            return s.read(static_cast<uint8_t*>(buffer), count);
        });
}
int64_t Seek(void* handle, long long offset, int32_t origin)
{
    return managed_entry(
        kStream, "Seek",
        [&] { return h(handle) + " offset=" + std::to_string(offset) + " origin=" + std::to_string(origin); },
        int64_t(-1), [&]() { return stream(handle).seek(offset, origin); });
}
// Flag 1: no size was given, so the stream ends at its position.
int64_t SetLength(void* handle, int32_t no_size, long long size)
{
    return managed_entry(
        kStream, "SetLength",
        [&] { return h(handle) + " flag=" + std::to_string(no_size) + " size=" + std::to_string(size); }, int64_t(-1),
        [&]() {
            ManagedStream& s = stream(handle);
            // Reading the position can throw too: a memory stream that cannot seek fails here,
            // before its length is touched. The size argument is ignored in this case.
            int64_t to = no_size ? s.position() : static_cast<int64_t>(size);
            s.set_length(to);
            return to;
        });
}
void Write(void* handle, void* buffer, int32_t count)
{
    managed_entry_void(
        kStream, "Write", [&] { return h(handle) + " count=" + std::to_string(count); },
        [&]() {
            ManagedStream& s = stream(handle);
            if (!buffer && count > 0)
                throw_managed("System.ArgumentNullException", "Buffer cannot be null.");
            s.write(static_cast<const uint8_t*>(buffer), count);
        });
}

// Returns 1 when the cast holds and 0 when the object is no stream. A null handle casts to null
// and counts as success. Otherwise out receives a further ticket for the same object, which the
// caller must free separately from handle.
int32_t cast(void* handle, void** out)
{
    *out = nullptr;
    if (!handle)
        return 1;
    if (!try_stream(handle))
        return 0;
    *out = share_handle(handle);
    return 1;
}
// A null handle gives 0 here, although cast accepts it and returns 1.
int32_t btp_IsAssignable(void* handle)
{
    return managed_entry(
        kStream, "btp_IsAssignable", [&] { return h(handle); }, int32_t(0),
        [&]() { return int32_t(try_stream(handle) != nullptr); });
}
int32_t btp_TypeOf(void** out)
{
    return managed_entry(kStream, "btp_TypeOf", "", int32_t(0), [&]() {
        *out = new_type_handle(managed_type("System.IO.Stream"));
        return int32_t(1);
    });
}
// Three results: 1 for a cast that holds, 0 for a value that is no stream handle, and -1 when an
// exception was reported. Kinds other than 0 are answered without touching the value.
int32_t btp_CastTo(const VariantValue* value, void** out)
{
    return managed_entry(
        kStream, "btp_CastTo", [&] { return value && value->kind == 0 ? h(value->value) : "kind=other"; }, int32_t(-1),
        [&]() { return value && value->kind == 0 ? cast(value->value, out) : int32_t(0); });
}
int32_t btp_CastAs(void* handle, void** out)
{
    return managed_entry(
        kStream, "btp_CastAs", [&] { return h(handle); }, int32_t(-1), [&]() { return cast(handle, out); });
}
// Unlike btp_CastAs, an object of another class is an error here: the 0 from cast becomes an
// InvalidCastException. A null handle still succeeds.
int32_t btp_ReInterpretObj(void* handle, void** out)
{
    return managed_entry(
        kStream, "btp_ReInterpretObj", [&] { return h(handle); }, int32_t(0),
        [&]() {
            if (cast(handle, out) == 0)
                throw_managed("System.InvalidCastException", "the object is not a Stream.");
            return int32_t(1);
        });
}

// Fixtures. NewMemoryStream(bytes, count, flags) and OverFile(value): a stream over a Python
// file object passed as the stream converter passes it (kind 2). Contents(handle, out, room):
// the memory stream's bytes, the full size returned. Copy(from, to, chunk): the managed
// Stream.CopyTo, each side a stream parameter; the bytes copied.
void* NewMemoryStream(const void* bytes, int32_t count, int32_t flags)
{
    return managed_entry(
        kFixtures, "NewMemoryStream",
        [&] { return "count=" + std::to_string(count) + " flags=" + std::to_string(flags); },
        static_cast<void*>(nullptr),
        [&]() {
            // The bytes are copied into the stream's own vector, so the caller may reuse its
            // buffer after the call.
            const uint8_t* b = static_cast<const uint8_t*>(bytes);
            return new_handle(new MemoryStream(std::vector<uint8_t>(b, b + count), flags));
        });
}

// A stream parameter: kind 0 a stream handle (not owned), kind 2 a Python file object.
struct StreamArg {
    // The stream to use in both cases. made is set as well only when this object created the
    // wrapper, and it alone is deleted; a stream that came by handle is left to its owner.
    ManagedStream* stream = nullptr;
    PyFileStream* made = nullptr;
    explicit StreamArg(const VariantValue* value)
    {
        if (!value || (value->kind == 0 && !value->value))
            throw_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'stream')");
        // The full qualification is needed because the member named stream hides the function of
        // that name.
        if (value->kind == 0)
            stream = &::standin::stream(value->value);
        else if (value->kind == 2)
            stream = made = new PyFileStream(static_cast<PyObjectOpaque*>(value->value));
        else
            throw_managed("System.ArgumentException", "unknown stream value kind " + std::to_string(value->kind));
    }
    // Deleting the wrapper drops its reference but does not close the Python file, which stays
    // open for the caller.
    ~StreamArg() { delete made; }
};

void* OverFile(const VariantValue* value)
{
    return managed_entry(
        kFixtures, "OverFile", [&] { return value ? "kind=" + std::to_string(value->kind) : "null"; },
        static_cast<void*>(nullptr),
        [&]() {
            if (!value || value->kind != 2)
                throw_managed("System.ArgumentException", "OverFile takes a Python file object.");
            return new_handle(new PyFileStream(static_cast<PyObjectOpaque*>(value->value)));
        });
}

int32_t Contents(void* handle, void* out, int32_t room)
{
    return managed_entry(
        kFixtures, "Contents", [&] { return h(handle); }, int32_t(-1),
        [&]() {
            // Looks at the object without check_open, so the bytes of a closed memory stream can
            // still be read.
            auto* m = dynamic_cast<MemoryStream*>(&object_of(handle));
            if (!m)
                throw_managed("System.InvalidCastException", "not a memory stream.");
            int32_t n = static_cast<int32_t>(m->data.size());
            // Copies no more than fits but returns the full size: with 10 bytes and room 4, 4 are
            // copied and 10 is returned. A null out or a room of 0 just asks for the size.
            if (out && room > 0)
                std::memcpy(out, m->data.data(), static_cast<size_t>(std::min(n, room)));
            return n;
        });
}

int64_t Copy(const VariantValue* from, const VariantValue* to, int32_t chunk)
{
    return managed_entry(
        kFixtures, "Copy", [&] { return "chunk=" + std::to_string(chunk); }, int64_t(-1),
        [&]() {
            StreamArg src(from);
            StreamArg dst(to);
            if (chunk <= 0)
                throw_managed("System.ArgumentOutOfRangeException", "Positive number required.");
            std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
            int64_t total = 0;
            // Copies from the source's current position until a read gives nothing. For 10 bytes
            // and a chunk of 4 the reads give 4, 4, 2 and then 0, and the total is 10.
            for (;;) {
                int32_t n = src.stream->read(buffer.data(), chunk);
                if (n <= 0)
                    break;
                dst.stream->write(buffer.data(), n);
                total += n;
            }
            dst.stream->flush();
            return total;
        });
}

}  // namespace

// Reads from the current position to the end without rewinding, and leaves the stream open.
// Exceptions pass through, so it has to be called inside a managed entry.
std::vector<uint8_t> read_stream_parameter(const VariantValue* value)
{
    StreamArg source(value);
    std::vector<uint8_t> bytes;
    uint8_t buffer[8192];
    for (;;) {
        int32_t n = source.stream->read(buffer, static_cast<int32_t>(sizeof(buffer)));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void write_stream_parameter(const VariantValue* value, const std::vector<uint8_t>& bytes)
{
    StreamArg target(value);
    size_t done = 0;
    while (done < bytes.size()) {
        // write takes an int32_t count, so the data goes in pieces of at most 1048576 bytes, which
        // keeps any vector size within range. 2500000 bytes go as two full pieces and one of
        // 402848.
        int32_t n = static_cast<int32_t>(std::min<size_t>(bytes.size() - done, 1 << 20));
        target.stream->write(bytes.data() + done, n);
        done += static_cast<size_t>(n);
    }
    // Runs for an empty vector as well, where no write is made.
    target.stream->flush();
}

// new_handle owns the stream from here on: when no ticket is left it deletes the object and
// throws, so nothing leaks and null is not returned.
void* new_memory_stream(std::vector<uint8_t> bytes, int32_t flags)
{
    return new_handle(new MemoryStream(std::move(bytes), flags));
}

// Has no finish step, so handed can stay false: the destructor would find nothing to run.
void* new_file_stream(Descriptor fd, bool readable, bool writable, const std::string& name)
{
    return new_handle(new FileStream(std::move(fd), readable, writable, name));
}

void* new_file_stream(Descriptor fd, bool readable, bool writable, const std::string& name,
                      std::unique_ptr<FileFinish> finish)
{
    auto* stream = new FileStream(std::move(fd), readable, writable, name);
    stream->finish = std::move(finish);
    // The order matters: the step is attached before the handle exists, and handed is set only
    // after new_handle has succeeded. If it throws, the stream is already deleted and must not be
    // touched.
    void* handle = new_handle(stream);
    stream->handed = true;
    return handle;
}

// Always throws. The error number is a parameter rather than read from errno, so a caller can pass
// a code that no system call has set.
void write_failed(const std::string& name, int error)
{
    throw_managed("System.IO.IOException", "Could not write file '" + name + "': " + std::strerror(error) + ".");
}

namespace {

// The function's own name becomes the entry name in the table, so renaming one of these functions
// also changes the name it is registered under.
#define ENTRY(name)                                                                                                    \
    {                                                                                                                  \
        kStream, #name, reinterpret_cast<void*>(&name)                                                                 \
    }

const StandinEntry kEntries[] = {
    ENTRY(CanRead),
    ENTRY(CanSeek),
    ENTRY(CanWrite),
    ENTRY(Length),
    ENTRY(Position),
    ENTRY(Close),
    ENTRY(Flush),
    ENTRY(Read),
    ENTRY(Seek),
    ENTRY(SetLength),
    ENTRY(Write),
#define STREAM_CAST(Op, iface, cls) STANDIN_CAST_IF_##cls(ENTRY(btp_##Op), )
    VELMOR_PROTOCOL_CAST_OPS(STREAM_CAST)
#undef STREAM_CAST
    {kFixtures, "NewMemoryStream", reinterpret_cast<void*>(&NewMemoryStream)},
    {kFixtures, "OverFile", reinterpret_cast<void*>(&OverFile)},
    {kFixtures, "Contents", reinterpret_cast<void*>(&Contents)},
    {kFixtures, "Copy", reinterpret_cast<void*>(&Copy)},
};

#undef ENTRY

}  // namespace

// Appends to the table and keeps what other groups have already added.
void add_protocol_stream_entries(std::vector<StandinEntry>& table)
{
    table.insert(table.end(), std::begin(kEntries), std::end(kEntries));
}

}  // namespace standin
