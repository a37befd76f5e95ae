// The writer behind every save to a local file.
//
// One open of the path, with the flags of open(path, "wb") but no truncation, decides what the
// system allows. The folder is the one the system resolved for that descriptor, checked to hold
// it. One function then decides: replace the file with a new one beside it (made 0600 and given
// the old file's owner, group and extended attributes, written, given its mode, synced, renamed
// over the name, the folder synced), or write the file in place (emptied first). Every failure
// removes the new file, and a file that the open itself made is removed again while its name
// still leads to it.
//
// VELMOR_STANDIN_SAVE_STOPS=<step>[,<step>...]:<folder> (read once) stops every writer at each
// named step until the test lets it go: it writes "<step> <detail>\n" to the FIFO <folder>/reached
// and reads one byte from the FIFO <folder>/go (the test holds both open, for reading and
// writing). The steps: "opened" (the path's one open made, detail the name shown), "found" (its
// folder found and checked, detail the name there), "naming" (before a name is tried for the new
// file), "made" (the new file made) and "written" (every byte written and synced, before the
// rename), the detail of the last three the new file's name.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "descriptor.h"

namespace standin {

class LocalFileWrite {
public:
    // The file `path` leads to, as open(path, "wb") finds it; IOException naming the path and the
    // system's reason when it refuses.
    explicit LocalFileWrite(const std::string& path);
    // The file `name` of the folder `folder` (the caller keeps it), no link followed and only a
    // regular file taken; `shown` is the name errors give. Open when `refused` is 0, else why not:
    // ELOOP for a link, EISDIR for a folder, ENXIO for any other file that is not regular, or the
    // system's reason.
    LocalFileWrite(int folder, const std::string& name, const std::string& shown, int& refused);
    ~LocalFileWrite();  // a save not committed is rolled back
    LocalFileWrite(const LocalFileWrite&) = delete;
    LocalFileWrite& operator=(const LocalFileWrite&) = delete;

    // A new descriptor of what is written, for a stream.
    Descriptor share();
    void write(const std::vector<uint8_t>& bytes);
    // Puts the file in place, or rolls it back and throws. Only the process that opened the file
    // does: in a child after fork it only closes the child's descriptors.
    void commit();
    // Rolls back every save not yet committed in this process (at its exit).
    static void discard_all();

private:
    enum class Found { here, moved, nowhere };
    void open(int at, const std::string& name, bool follow, int& refused);
    Found replace_or_in_place(int at);
    Found find_folder(int at);
    bool make_new_file();
    void rollback();
    void remove_names() const;  // the new file's, and the file's where the open made it
    void keep_for_exit(bool keep);
    [[noreturn]] void fail(int error, const char* reason = nullptr);
    void stop(const char* step, const std::string& detail) const;

    std::string shown_, path_;  // the name errors give; the path asked for ("" below a folder)
    pid_t owner_;               // the process that opened the file
    Descriptor file_, folder_, new_file_;
    struct stat st_ {};          // the file opened
    std::string name_, new_name_;  // the file's name in folder_, and the new file's
    bool made_ = false;          // the open made the file
};

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace standin
