// The writer behind every save to a local file.
//
// One open of the path, with the flags of open(path, "wb") but no truncation, decides what the
// system allows. What the file is then decides how it is written: replaced by a new file beside
// it (made 0600 and given the old file's owner, group and extended attributes, written, given its
// state as it is at the commit, synced, renamed over the name, the folder synced), or written in
// place (emptied once every resource the save needs is held and its data are ready). The folder
// is the one the system resolved for that descriptor, checked to hold it, reached with O_PATH
// where it cannot be read (its fsync then left out). Every name the save makes (the new file, the
// file its open made) has one owner that removes it however the save ends, a C++ exception
// included, until the commit keeps it.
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

// A name a save made in a folder, removed when its owner ends unless kept, as long as the name
// still leads to the file made (and only by the process that made it). Every live one is also
// removed at the process's exit.
class OwnedName {
public:
    OwnedName();  // registered for the exit before anything is made
    ~OwnedName();
    OwnedName(const OwnedName&) = delete;
    OwnedName& operator=(const OwnedName&) = delete;

    // Room for a name of `size` bytes, so that taking one later allocates nothing.
    void reserve(size_t size);
    // Owns `name` of the folder `at` (borrowed: it outlives the ownership), the file `made`.
    void own(int at, const std::string& name, const struct stat& made);
    void remove();  // removes the name (if owned) and owns none
    void keep();    // owns none, the name left
    bool owned() const { return armed_; }

private:
    void remove_locked();
    int at_ = -1;
    std::string name_;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    pid_t owner_ = 0;
    bool armed_ = false;
    friend void discard_owned_names();
};

class LocalFileWrite {
public:
    // How a refusal of the save is told: the name shown and the system's reason; throws.
    using Refusal = void (*)(const std::string& shown, int error);

    // The file `path` leads to, as open(path, "wb") finds it; `refuse` (by default an IOException
    // naming the path and the system's reason) when it refuses or the save cannot be made.
    explicit LocalFileWrite(const std::string& path, Refusal refuse = nullptr);
    // The file `name` of the folder `folder` (the caller keeps it), no link followed and only a
    // regular file taken; `shown` is the name errors give. `refuse` tells why not: ELOOP for a
    // link, EISDIR for a folder, ENXIO for any other file that is not regular, or the system's
    // reason.
    LocalFileWrite(int folder, const std::string& name, const std::string& shown, Refusal refuse);
    ~LocalFileWrite();  // a save not committed is rolled back
    LocalFileWrite(const LocalFileWrite&) = delete;
    LocalFileWrite& operator=(const LocalFileWrite&) = delete;

    // A new descriptor of what is written, for a stream.
    Descriptor share();
    // Every resource of the save held, its data ready: a file written in place is emptied now.
    // (write() does it first itself.)
    void begin();
    void write(const std::vector<uint8_t>& bytes);
    // Puts the file in place, or rolls it back and throws. Only the process that opened the file
    // does: in a child after fork it only closes the child's descriptors. Once the new file has
    // taken the name the save has happened: a folder fsync that fails after it is reported as
    // such, nothing rolled back.
    void commit();

private:
    enum class Decision { replace, in_place, look_again };
    enum class State { open, committed };  // before the rename it rolls back; after, it stays
    void start(int at, const std::string& name, bool follow);
    Decision decide(int at, const std::string& name, bool follow);
    void resolve();
    Decision find_folder();
    Decision make_new_file();
    int give_state(const struct stat& file, mode_t mode);
    void write_in_place_from_new_file();
    void rollback();
    [[noreturn]] void refuse(int error, const char* reason = nullptr);
    [[noreturn]] void fail(int error);
    void stop(const char* step, const std::string& detail) const;

    std::string shown_;  // the name errors give
    Refusal refuse_;
    pid_t owner_;  // the process that opened the file
    State state_ = State::open;
    bool begun_ = false;     // a file written in place was emptied
    bool can_sync_ = false;  // folder_ is open for reading: fsync works
    Descriptor file_, folder_, new_file_;
    struct stat st_ {};             // the file opened, as at the open
    std::string resolved_, name_;   // the path the system gives the file; its name in folder_
    std::string new_name_;          // the new file's
    OwnedName made_, temp_;         // the file the open made; the new file
};

void write_local_file(const std::string& path, const std::vector<uint8_t>& bytes);

// ArgumentException naming `path` when it holds a NUL, which no file name of the system can.
void check_path(const std::string& path, const char* parameter = "fileName");

}  // namespace standin
