/*
 * Tests two folder searches of the pal layer on temporary trees: the choice of the newest netcore
 * folder that holds the wrapper library, and the collection of application folders. The first
 * writes its result only on success. The second adds to a list the caller may already have filled,
 * so the order around existing entries matters too.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "pal.h"
#include "temp_tree.h"

namespace {

const char kWrap[] = "libvelmor.embed.coreclrwrap.so";

TEST(NetcoreFolder, NewestFolderHoldingTheWrapperWins)
{
    TempTree tree;
    tree.touch(std::string("netcore6.0/") + kWrap);
    tree.touch(std::string("netcore8.0/") + kWrap);
    tree.mkdir("netcore10.1");  // newest, but without the library

    std::string out = "untouched";
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root(), kWrap, out));
    EXPECT_EQ(out, tree.path("netcore8.0"));

    // A root with a trailing slash gives a single slash.
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root() + "/", kWrap, out));
    EXPECT_EQ(out, tree.path("netcore8.0"));
}

TEST(NetcoreFolder, VersionOrderIsNumericNotTextual)
{
    TempTree tree;
    tree.touch(std::string("netcore9.0/") + kWrap);
    tree.touch(std::string("netcore10.0/") + kWrap);
    // As text, netcore9.10 sorts after netcore10.0; compared by number, major 10 beats major 9.
    tree.touch(std::string("netcore9.10/") + kWrap);
    std::string out;
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root(), kWrap, out));
    EXPECT_EQ(out, tree.path("netcore10.0"));
}

TEST(NetcoreFolder, PlainFileIgnoredSymlinkConsidered)
{
    TempTree tree;
    // The name `real` is no version, so this folder cannot win until a link with a version name
    // points to it.
    tree.touch(std::string("real/") + kWrap);
    tree.touch(std::string("netcore6.0/") + kWrap);
    tree.touch("netcore9.0");  // a plain file named like a version folder
    std::string out;
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root(), kWrap, out));
    EXPECT_EQ(out, tree.path("netcore6.0"));

    // The link is followed to a folder that holds the wrapper, so 9.1 now beats 6.0.
    tree.symlink(tree.path("real"), "netcore9.1");
    ASSERT_TRUE(pal::get_major_netcore_path(tree.root(), kWrap, out));
    EXPECT_EQ(out, tree.path("netcore9.1"));
}

TEST(NetcoreFolder, NoCandidateLeavesResultUntouched)
{
    TempTree tree;
    // The name is valid but the folder is empty, so it does not count.
    tree.mkdir("netcore8.0");
    tree.touch(std::string("netcore8/") + kWrap);  // not a version name
    tree.touch(std::string("other/") + kWrap);
    std::string out = "untouched";
    EXPECT_FALSE(pal::get_major_netcore_path(tree.root(), kWrap, out));
    EXPECT_EQ(out, "untouched");
    // A root that does not exist ends like one without a match: false, with the result left alone.
    EXPECT_FALSE(pal::get_major_netcore_path(tree.path("missing"), kWrap, out));
    EXPECT_EQ(out, "untouched");
}

TEST(AppFolders, OthersGoAheadOfTheListSantelAfterIt)
{
    TempTree tree;
    tree.mkdir("a");
    tree.mkdir("santel");
    tree.touch("plainfile");

    // The existing entry shows both directions: `a` lands before it and `santel` after it.
    std::vector<std::string> folders = {"/pre"};
    pal::get_app_folders(tree.root(), false, folders);
    EXPECT_EQ(folders, (std::vector<std::string> {tree.path("a"), "/pre", tree.path("santel")}));
}

TEST(AppFolders, ReverseOfListingOrder)
{
    TempTree tree;
    for (const char* name : {"a", "santel", "b", "c", "d"})
        tree.mkdir(name);
    // Compare with the listing order as readdir reports it.
    std::vector<std::string> listed;
    // The order of readdir depends on the file system, so the expected list is built from a
    // listing made here instead of being fixed.
    if (DIR* dir = opendir(tree.root().c_str())) {
        while (const struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "santel")
                listed.push_back(tree.path(name));
        }
        closedir(dir);
    }
    // Each folder goes to the front of the list, so the last one listed comes first: a listing of
    // a, b, c gives c, b, a. `santel` stays last wherever it was listed.
    std::vector<std::string> expected(listed.rbegin(), listed.rend());
    expected.push_back(tree.path("santel"));

    std::vector<std::string> folders;
    pal::get_app_folders(tree.root(), false, folders);
    EXPECT_EQ(folders, expected);
}

TEST(AppFolders, DebugModeUsesOnlyDebugSubfolders)
{
    TempTree tree;
    tree.mkdir("a");
    tree.mkdir("santel");
    // Only `b` has a debug subfolder; `a` and `santel` are left out entirely rather than added
    // without it.
    tree.mkdir("b/debug");
    std::vector<std::string> folders;
    pal::get_app_folders(tree.root() + "/", true, folders);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0], tree.path("b/debug"));
}

TEST(AppFolders, UnreadableRootAddsNothing)
{
    // The entry already in the list must survive a root that cannot be opened.
    std::vector<std::string> folders = {"/keep"};
    pal::get_app_folders("/nonexistent/velmor/root", false, folders);
    EXPECT_EQ(folders, std::vector<std::string> {"/keep"});
}

}  // namespace
