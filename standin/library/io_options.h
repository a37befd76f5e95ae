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

// A new stream handle for `name` in the file system behind `file_system` (file_system.cpp).
void* open_in_file_system(void* file_system, const std::string& name, bool write);
// The file `name` of the file system behind `file_system` written with `bytes`: a local one's in
// full or not at all, as LocalFileWrite writes (local_file_write.h) (file_system.cpp).
void write_in_file_system(void* file_system, const std::string& name, const std::vector<uint8_t>& bytes);

// The text of a string argument, as UTF-8; ArgumentNullException naming `parameter` for null.
std::string required_utf8(const StringArg* arg, const char* parameter);

}  // namespace standin
