// The one open of a save (local_file_write.cpp), and the test control that makes it answer as the
// system answers with its protections for shared folders on.
#pragma once

namespace standin {

// openat(at, path, flags, 0666). Under VELMOR_STANDIN_PROTECTED=<list> (read once; a comma list
// of "regular", "fifos", "symlinks") it answers as the system does with each fs.protected_<name>
// set to 1, whatever the machine's settings: in a folder with the sticky bit that anyone may write,
// O_CREAT on an existing regular file (or FIFO) is refused (EACCES) unless the caller or the
// folder's owner owns it, and a link that ends the path is followed only by its owner or when
// the folder's owner owns it too (the system follows a link on the way as ever). The path is
// then walked one name at a time to apply those rules; a link of /proc (a descriptor's name) is
// left to the system.
int protected_open(int at, const char* path, int flags);

}  // namespace standin
