/*
 * Creates a uniquely named directory under the system's temporary folder, fills it on request and
 * deletes it with the object.
 */
#include "temp_tree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    // mkdtemp overwrites the X characters in place, so it needs a mutable string.
    std::string pattern = (fs::temp_directory_path() / "velmor-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
}

TempTree::~TempTree()
{
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TempTree::mkdir(const std::string& relative) const
{
    fs::create_directories(path(relative));
}

void TempTree::touch(const std::string& relative) const
{
    fs::path p = path(relative);
    fs::create_directories(p.parent_path());
    // The file holds a single newline.
    std::ofstream(p.string()).put('\n');
}

void TempTree::symlink(const std::string& target, const std::string& relative) const
{
    fs::create_symlink(target, path(relative));
}
