// What the library's loading and saving take from an I/O configuration (a load or save options
// object): the file system files are read and written through, the folders a file name is also
// looked up in, and, for the call log, what the options hold.
#pragma once

#include <sys/stat.h>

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

// The local file `path` written anew, as open(path, "wb") would write it: the system follows a
// link (a dangling one makes its target) and refuses what it refuses, with its reason. A new
// file, and a regular file of one link that the user may write, that no descriptor of the
// process holds, that is no mount point and whose owner, group, mode and extended attributes a
// new file can take, are written in full or not at all: the bytes go to a new file beside it
// (mode 0600 until it takes the old file's), synced to the disk before they take its place. Every
// decision is made on one descriptor of the folder holding the file replaced, which is checked to
// hold that very file: another user changing the folders on the path between the steps can turn
// a save neither into another folder nor into a write in place; a file that vanished or changed
// meanwhile is looked up again. Every other path is written in place (a device, a file of several
// links, a file open in the process, another user's file, a folder where no new file may be
// made): a failure part-way leaves it cut. IOException in the system's words otherwise ("Could
// not write file '<path>': No space left on device.").
//
// VELMOR_STANDIN_SAVE_STOPS=<step>[,<step>...]:<folder> (read once) stops every writer at each named step
// until the test lets it go, so that a test can change the folder there: the writer writes
// "<step> <detail>\n" to the FIFO <folder>/reached and reads one byte from the FIFO <folder>/go
// (the test holds both open, for reading and writing). The steps: "opened" (the file the path
// leads to is open, its folder not yet found), "found" (its folder found and checked, the detail
// the name there), "naming" (before a name is tried for the new file, the name the detail),
// "made" (the new file is made, the detail its name) and "written" (every byte written and synced,
// before the new file takes the name).
class LocalFileWrite {
public:
    explicit LocalFileWrite(const std::string& path);
    // The file `name` of the folder `folder` (a descriptor the caller keeps), no link followed:
    // `shown` is the name errors give. The writer is open when it returns 0, else the error that
    // refused the file (ELOOP for a link, EISDIR for a folder, ENXIO for a file that is not
    // regular, or the system's).
    LocalFileWrite(int folder, const std::string& name, const std::string& shown, int& refused);
    ~LocalFileWrite();
    LocalFileWrite(const LocalFileWrite&) = delete;
    LocalFileWrite& operator=(const LocalFileWrite&) = delete;

    // The descriptor to write to, and a new descriptor of the same file for a stream (its taker
    // closes it).
    int fd() const { return fd_; }
    int share_fd();
    void write(const std::vector<uint8_t>& bytes);
    // Puts the file in place of the path: synced, closed and renamed when it is a new file
    // beside it. The writer is done whether this returns or throws.
    void commit();

private:
    enum class Next { done, in_place, again };
    Next look(int& probe);
    Next look_below(int& probe, int& refused);
    template <class Look, class Again>
    void settle(Look look, Again again);
    bool open_beside(int probe, const struct stat* old);
    void in_place(int probe);
    void stop(const char* step, const std::string& detail) const;
    void discard();
    [[noreturn]] void fail(int error);
    std::string named_;          // the name errors give
    std::string path_;           // the path asked for (empty below a folder)
    int folder_ = -1;            // the folder that holds the file replaced (none: written in place)
    std::string name_, temp_;    // the file's name there, and the new file's
    int fd_ = -1;
    std::string stops_;          // the stops in force (see above), empty for none
};
void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A new stream handle for `name` in the file system behind `file_system` (file_system.cpp).
void* open_in_file_system(void* file_system, const std::string& name, bool write);
// The file `name` of the file system behind `file_system` written with `bytes`: a local one's in
// full or not at all, as LocalFileWrite writes (file_system.cpp).
void write_in_file_system(void* file_system, const std::string& name, const std::vector<uint8_t>& bytes);

// The text of a string argument, as UTF-8; ArgumentNullException naming `parameter` for null.
std::string required_utf8(const StringArg* arg, const char* parameter);

}  // namespace standin
