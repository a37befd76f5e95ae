/*
 * Covers the parsing of folder names such as netcore8.0 into ordered versions, together with the
 * string helpers for splitting, digit checks and substrings. A table drives the whole-name cases,
 * and the helpers are then tested alone at their edges.
 */
#include <gtest/gtest.h>

#include <string>

#include "netcore_version.h"
#include "strux.h"

namespace {

// `major` and `minor` are compared only for accepted names; in refused rows they are fillers.
struct ParseCase {
    const char* name;
    bool accepted;
    int major;
    int minor;
};

const ParseCase kParseCases[] = {
    {"netcore8.0", true, 8, 0},
    {"netcore10.12", true, 10, 12},
    {"netcore08.00", true, 8, 0},
    {"netcore2147483647.0", true, 2147483647, 0},
    {"netcore2147483648.0", false, 0, 0},  // does not fit int32
    {"netcore8.99999999999", false, 0, 0},
    {"netcore8", false, 0, 0},
    {"netcore8.0.1", false, 0, 0},
    {"netcore.0", false, 0, 0},
    {"netcore8.", false, 0, 0},
    {"netcore8.x", false, 0, 0},
    {"netcore+8.0", false, 0, 0},
    {"netcore-8.0", false, 0, 0},
    {"Netcore8.0", false, 0, 0},
    {"netcore 8.0", false, 0, 0},
    {"netcore8.0 ", false, 0, 0},
    {"netcor", false, 0, 0},
    {"netcore", false, 0, 0},
    {"", false, 0, 0},
    {"xnetcore8.0", false, 0, 0},
    {"netcore\xd9\xa8.0", false, 0, 0},  // non-ASCII digit
};

TEST(TryParse, AcceptsOnlyNetcoreMajorDotMinor)
{
    for (const ParseCase& c : kParseCases) {
        // No row expects -7, so a parse that reports success without writing both numbers fails
        // the comparison.
        NetcoreVersion version(-7, -7);
        bool accepted = try_parse(c.name, version);
        EXPECT_EQ(accepted, c.accepted) << "'" << c.name << "'";
        if (c.accepted && accepted) {
            EXPECT_EQ(version.major, c.major) << c.name;
            EXPECT_EQ(version.minor, c.minor) << c.name;
        }
    }
}

TEST(TryParse, VersionsOrderByMajorThenMinor)
{
    EXPECT_TRUE(NetcoreVersion(8, 0) < NetcoreVersion(10, 1));
    EXPECT_TRUE(NetcoreVersion(8, 0) < NetcoreVersion(8, 1));
    EXPECT_FALSE(NetcoreVersion(8, 1) < NetcoreVersion(8, 1));
    // The major number decides first: 9.0 is not below 8.12, although its minor number is smaller.
    EXPECT_FALSE(NetcoreVersion(9, 0) < NetcoreVersion(8, 12));
}

TEST(Split, RequiresExactlyOneDot)
{
    std::string parts[2];
    ASSERT_TRUE(split("12.34", parts));
    EXPECT_EQ(parts[0], "12");
    EXPECT_EQ(parts[1], "34");
    // Empty parts are fine for split, which looks only at the number of dots; try_parse_int is
    // what refuses an empty string.
    ASSERT_TRUE(split(".", parts));
    EXPECT_EQ(parts[0], "");
    EXPECT_EQ(parts[1], "");
    EXPECT_FALSE(split("1234", parts));
    EXPECT_FALSE(split("1.2.3", parts));
}

TEST(TryParseInt, DigitsOnly)
{
    int value = -1;
    // Leading zeros do not switch to octal, which would make 0042 equal 34.
    EXPECT_TRUE(try_parse_int("0042", value));
    EXPECT_EQ(value, 42);
    for (const char* bad : {"", "-1", "+1", " 1", "1a", "99999999999"})
        EXPECT_FALSE(try_parse_int(bad, value)) << "'" << bad << "'";
}

TEST(Strux, SubstrClampsAndStopsAtNul)
{
    EXPECT_EQ(strux_substr("abcdef", 2, 3), "cde");
    EXPECT_EQ(strux_substr("abcdef", 2, std::string::npos), "cdef");
    EXPECT_EQ(strux_substr("abcdef", 4, 100), "ef");
    EXPECT_EQ(strux_substr("abcdef", 6, 1), "");
    // A start past the end gives an empty string, where std::string::substr would throw.
    EXPECT_EQ(strux_substr("abcdef", 60, 1), "");
    // The explicit length 5 keeps the NUL inside the std::string; the result must still end before
    // it, after two characters.
    EXPECT_EQ(strux_substr(std::string("ab\0cd", 5), 0, 5), "ab");
}

TEST(Strux, IsDigitStr)
{
    EXPECT_TRUE(strux_isdigitstr("0123456789"));
    EXPECT_FALSE(strux_isdigitstr(""));
    EXPECT_FALSE(strux_isdigitstr("12 "));
    EXPECT_FALSE(strux_isdigitstr("\xb2"));  // superscript two in Latin-1
    // The slash and the colon are the ASCII neighbours of 0 and 9, so they catch a range check
    // that is off by one.
    EXPECT_FALSE(strux_isdigitstr("/"));
    EXPECT_FALSE(strux_isdigitstr(":"));
}

}  // namespace
