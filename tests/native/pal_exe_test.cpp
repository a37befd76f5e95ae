/*
 * Checks how the path of the running executable is found, first in the test process and then in a
 * helper program that prints the path in brackets. The helper is started through a symlink and
 * from copies at chosen path lengths, to test link resolution and the buffer limit.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pal.h"
#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

// Runs the command through the shell and returns its standard output; the exit status is ignored,
// so callers judge by the text alone.
std::string run_and_capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "<popen failed>";
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

TEST(EntryPointExe, IsTheResolvedExecutable)
{
    std::string exe = pal::get_entry_point_exe();
    EXPECT_EQ(exe, fs::canonical("/proc/self/exe").string());
    EXPECT_FALSE(pal::path_is_relative(exe));
}

TEST(EntryPointExe, StartedThroughASymlinkGivesTheTarget)
{
    TempTree tree;
    tree.symlink(VELMOR_PRINT_EXE, "through-link");
    std::string expected = "[" + fs::canonical(VELMOR_PRINT_EXE).string() + "]\n";
    EXPECT_EQ(run_and_capture(tree.path("through-link")), expected);
}

// Copies the helper to a path of exactly `length` bytes under `tree` and runs it.
std::string run_copy_with_path_length(const TempTree& tree, size_t length, const std::string& tag)
{
    const std::string name = "/print_exe";
    std::string dir = tree.path(tag);
    while (dir.size() + name.size() < length) {
        size_t room = length - dir.size() - name.size();
        // Each pass adds a slash and one component. With 61 bytes or fewer left, the component
        // fills the rest exactly. With 62 left, a 60-byte name would leave one byte, too few for a
        // slash and a name, so 50 is used: 11 remain, and the next pass adds a slash and 10 bytes.
        size_t component = room > 61 ? 60 : room - 1;
        if (room > 61 && room - 61 < 2)
            component = 50;  // leave room for one more "/x" component
        dir += "/" + std::string(component, 'd');
    }
    std::string exe = dir + name;
    EXPECT_EQ(exe.size(), length);
    fs::create_directories(dir);
    fs::copy_file(VELMOR_PRINT_EXE, exe);
    fs::permissions(exe, fs::perms::owner_all);
    // The output and the path travel in one string, and callers cut it at the first bar.
    return run_and_capture(exe) + "|" + exe;
}

TEST(EntryPointExe, PathOfTheBufferSizeOrMoreIsAFailure)
{
    TempTree tree;
    // A path of 1024 bytes leaves no room for the terminator, and the helper then prints empty
    // brackets.
    for (size_t length : {1024u, 1500u}) {
        std::string result = run_copy_with_path_length(tree, length, "long" + std::to_string(length));
        EXPECT_EQ(result.substr(0, result.find('|')), "[]\n") << length;
    }
    // One byte shorter still fits the buffer with its terminator.
    std::string result = run_copy_with_path_length(tree, 1023, "short");
    std::string exe = result.substr(result.find('|') + 1);
    EXPECT_EQ(result.substr(0, result.find('|')), "[" + exe + "]\n");
}

}  // namespace
