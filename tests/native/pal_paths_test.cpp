/*
 * Checks the pal helpers for paths, joined lists, environment values, file tests and shared
 * libraries against fixed results. The path and join tests pass in only strings, while the others
 * change the process environment, build a temporary tree or look into the loaded C library. Table
 * cases use EXPECT, so a wrong case does not stop those after it, and the input is printed with
 * the failure.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pal.h"
#include "temp_tree.h"

namespace {

TEST(PalPaths, PathAppend)
{
    struct {
        const char* path;
        const char* part;
        const char* expected;
    } cases[] = {
        {"/a/", "b", "/a//b"},  // no test for a slash already there
        {"", "b", "b"},
        {"/a", "b", "/a/b"},
        {"a", "", "a/"},
    };
    for (const auto& c : cases) {
        // path_append changes its argument in place, so each case starts from a fresh copy.
        std::string path = c.path;
        pal::path_append(path, c.part);
        EXPECT_EQ(path, c.expected) << c.path << " + " << c.part;
    }
    EXPECT_EQ(pal::build_path("/x", "y"), "/x/y");
    EXPECT_EQ(pal::build_path("", std::string("y")), "y");
}

// The result is what stands before the last slash, without that slash: "/usr/bin/" gives
// "/usr/bin", while "/python" and "python3" both give an empty string.
TEST(PalPaths, PathGetDirectory)
{
    struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/python", ""}, {"/usr/bin/python3", "/usr/bin"}, {"python3", ""}, {"", ""},
        {"a/b", "a"},    {"/usr/bin/", "/usr/bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pal::path_get_directory(c.path), c.expected) << c.path;
}

TEST(PalPaths, PathIsRelative)
{
    // Only a leading slash makes a path absolute, so the empty path counts as relative.
    EXPECT_TRUE(pal::path_is_relative(""));
    EXPECT_TRUE(pal::path_is_relative("a/b"));
    EXPECT_TRUE(pal::path_is_relative("./a"));
    EXPECT_FALSE(pal::path_is_relative("/a"));
}

TEST(PalPaths, Join)
{
    // The repeated "x" comes last, which shows that the first occurrence keeps its place and the
    // later one is dropped.
    std::vector<std::string> xyx = {"x", "y", "x"};
    EXPECT_EQ(pal::join(xyx, ':', false), "x:y:x");
    EXPECT_EQ(pal::join(xyx, ':', true), "x:y");
    EXPECT_EQ(pal::join_unique(xyx, ':'), "x:y");
    EXPECT_EQ(pal::join({}, ':', false), "");
    EXPECT_EQ(pal::join({"only"}, ':', true), "only");
    EXPECT_EQ(pal::join_unique({"a", "a", "a"}, ';'), "a");
    // An empty first item is still written, and a later empty item is its duplicate.
    EXPECT_EQ(pal::join_unique({"", "a", ""}, ':'), ":a");
}

TEST(PalPaths, JoinToFullPath)
{
    // Relative items are put under the base and absolute ones stay as they are.
    EXPECT_EQ(pal::join_to_full_path("/base", {"a", "/c"}, ':'), "/base/a:/c");
    EXPECT_EQ(pal::join_to_full_path("/base", {}, ':'), "");
    // An empty base adds no slash, as in path_append, so the items stay relative.
    EXPECT_EQ(pal::join_to_full_path("", {"a", "b"}, ':'), "a:b");
    // An absolute item ending in the separator loses it with the rest of the tail.
    EXPECT_EQ(pal::join_to_full_path("/base", {"/c::"}, ':'), "/c");
    // Nothing but separators is returned unchanged.
    EXPECT_EQ(pal::join_to_full_path("/base", {"/", "/"}, '/'), "////");
}

TEST(PalEnv, GetenvAndToInt)
{
    // The old content shows that a failed lookup clears the output string.
    std::string value = "stale";
    unsetenv("VELMOR_PAL_TEST_VAR");
    EXPECT_FALSE(pal::getenv("VELMOR_PAL_TEST_VAR", value));
    EXPECT_EQ(value, "");
    // A variable set to an empty value is reported like an unset one.
    setenv("VELMOR_PAL_TEST_VAR", "", 1);
    EXPECT_FALSE(pal::getenv("VELMOR_PAL_TEST_VAR", value));
    setenv("VELMOR_PAL_TEST_VAR", "/some/where", 1);
    EXPECT_TRUE(pal::getenv("VELMOR_PAL_TEST_VAR", value));
    EXPECT_EQ(value, "/some/where");
    unsetenv("VELMOR_PAL_TEST_VAR");

    // Leading spaces and a sign are accepted and parsing stops at the first other character. Text
    // without a number gives 0, so the result alone cannot tell "abc" from "0".
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"1", 1}, {"-3", -3}, {"3abc", 3}, {"abc", 0}, {"", 0}, {"  7", 7}, {"+2", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pal::to_int(c.text), c.value) << c.text;
}

TEST(PalEnv, IsFileExists)
{
    TempTree tree;
    tree.touch("file");
    tree.mkdir("dir");
    EXPECT_TRUE(pal::is_file_exists(tree.path("file")));
    EXPECT_TRUE(pal::is_file_exists(tree.path("dir")));  // a readable folder counts
    EXPECT_FALSE(pal::is_file_exists(tree.path("missing")));
}

TEST(PalLibrary, LoadFindAndResolve)
{
    void* handle = nullptr;
    // libdl-style services are in the C library itself, which every process has loaded.
    EXPECT_TRUE(pal::get_module("libc.so.6", &handle));
    // The lookups below need a real handle, so the test stops here without one.
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(pal::get_symbol(handle, "strlen"), nullptr);
    EXPECT_EQ(pal::get_symbol(handle, "velmor_no_such_symbol"), nullptr);
    pal::free_library(handle);

    // The handle still holds the old address here, so the null below shows that a failed lookup
    // resets it.
    EXPECT_FALSE(pal::get_module("libvelmor-not-loaded.so", &handle));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(pal::load_library("/nonexistent/libnothing.so"), nullptr);
}

}  // namespace
