// What the library's loading and saving take from an I/O configuration (a load or save options
// object): the file system files are read and written through, the folders a file name is also
// looked up in, and, for the call log, what the options hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "class_entries.h"

namespace standin {

// "options=null", or "options=<managed type>" followed by each value the object holds, in the
// order they were set: "pretty_print=True file_system=Velmor.Polyra.Utilities.LocalFileSystem".
// A byte array (a PDF password) shows as set or empty, never its bytes.
std::string options_summary(void* options);

// The bytes of the file `name`: through the options' file system when they have one, else from
// the local file `name` itself or, when that does not exist and the name is relative, from the
// first of the options' lookup paths that holds it.
std::vector<uint8_t> read_with_options(void* options, const std::string& name);
// Writes the file `name`, through the options' file system when they have one.
void write_with_options(void* options, const std::string& name, const std::vector<uint8_t>& bytes);

// A descriptor reading the local file `path`, owned by the caller: FileNotFoundException when
// there is none, else IOException in the system's words.
int open_local_file(const std::string& path);
// The whole local file `path`: FileNotFoundException when there is none, else IOException in the
// system's words ("Could not read file '<path>': Is a directory.").
std::vector<uint8_t> read_local_file(const std::string& path);

// The local file `path` written anew. A regular file the user may write, of one link, that no
// descriptor of the process holds, whose owner, group and mode a new file can take and that the
// user may rename over, and a new file, are written in full or not at all: the bytes go to a new
// file beside it that replaces it once every byte is written and the file closed. Every other
// path is written in place as open(path, "wb") writes it (a device, a file of several links, a
// link that dangles, whose target is made): a failure part-way leaves it cut. IOException in the
// system's words otherwise ("Could not write file '<path>': No space left on device.").
class LocalFileWrite {
public:
    explicit LocalFileWrite(const std::string& path);
    ~LocalFileWrite();
    LocalFileWrite(const LocalFileWrite&) = delete;
    LocalFileWrite& operator=(const LocalFileWrite&) = delete;

    // The descriptor to write to; `take_fd` hands it over (its taker closes it).
    int fd() const { return fd_; }
    int take_fd();
    void write(const std::vector<uint8_t>& bytes);
    // Closes the file (when still held) and puts it in place of the path.
    void commit();

private:
    // Makes the new file beside the path when it is to be replaced (false: written in place).
    bool open_beside();
    [[noreturn]] void fail(int error);
    std::string named_, path_, written_;  // the name asked for, the file it names, the file written
    int fd_ = -1;
    bool done_ = false;
};
void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A new stream handle for `name` in the file system behind `file_system` (file_system.cpp).
void* open_in_file_system(void* file_system, const std::string& name, bool write);

// The text of a string argument, as UTF-8; ArgumentNullException naming `parameter` for null.
std::string required_utf8(const StringArg* arg, const char* parameter);

}  // namespace standin
