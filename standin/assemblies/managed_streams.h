// The stand-in managed streams and their fixtures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "descriptor.h"
#include "standin_abi.h"

namespace standin {

// Flags of the memory-stream fixture.
constexpr int32_t kStreamNotSeekable = 1;
constexpr int32_t kStreamNotWritable = 2;
// A faulty stream: every read reports one byte more than it was asked for (nothing is copied
// beyond the request).
constexpr int32_t kStreamOverReports = 4;

void add_protocol_stream_entries(std::vector<StandinEntry>& table);

struct VariantValue;

// What the managed library reads from and writes to a Stream parameter: a managed stream handle
// (kind 0) or a Python binary file object driven through the raw stream callbacks (kind 2).
std::vector<uint8_t> read_stream_parameter(const VariantValue* value);
void write_stream_parameter(const VariantValue* value, const std::vector<uint8_t>& bytes);

// New managed streams, owned by the caller: a seekable memory stream over `bytes` (flags as the
// fixture's), and a stream over an open file descriptor that it owns and closes, made or not (a
// failed write names the file `name` when one is given, as the library's own writes do).
void* new_memory_stream(std::vector<uint8_t> bytes, int32_t flags);
void* new_file_stream(Descriptor fd, bool readable, bool writable, const std::string& name = std::string());
// What puts the file behind a file stream in place once the stream is done with it.
struct FileFinish {
    virtual ~FileFinish() = default;
    virtual void finish() = 0;  // throws the managed exception of a failure
};
// A file stream over `fd` that finishes its file with `finish` when it is closed, disposed or
// released after writes that all succeeded (a close or a dispose reports a failure to finish);
// after a failed write it drops `finish` unfinished.
void* new_file_stream(Descriptor fd, bool readable, bool writable, const std::string& name,
                      std::unique_ptr<FileFinish> finish);
// The IOException of a failed write of the file `name`, in the system's words for `error`
// ("Could not write file 'out.scene': No space left on device.").
[[noreturn]] void write_failed(const std::string& name, int error);

}  // namespace standin
