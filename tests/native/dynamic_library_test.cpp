/*
 * Checks DynamicLibrary against a small fixture library: loading, symbol lookup, error texts,
 * moves and release. The first case expects the fixture not to be open yet, so within one process
 * it has to run before the move case, which ends with the library kept open.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dynamic_library.h"

namespace {

typedef int (*AnswerFn)();

const std::string kFixture = VELMOR_DYNLIB_FIXTURE;

// Only an exception of type E is caught; another type escapes and fails the test, so the type is
// checked along with the text.
template <typename E>
std::string message_of(void (*action)())
{
    try {
        action();
    } catch (const E& error) {
        return error.what();
    }
    return "<no exception>";
}

TEST(DynamicLibraryTest, FirstLoadOpensAndALaterLoadTakesTheLoadedCopy)
{
    DynamicLibrary first = DynamicLibrary::load(kFixture, "fixture");
    ASSERT_TRUE(first.has_handle());
    EXPECT_TRUE(first.is_first_load());
    EXPECT_EQ(first.get_symbol<AnswerFn>("velmor_fixture_answer")(), 42);

    // `first` is still alive here, so the library is already in the process and the flag must be
    // false.
    DynamicLibrary again = DynamicLibrary::load(kFixture, "fixture");
    EXPECT_TRUE(again.has_handle());
    EXPECT_FALSE(again.is_first_load());
}

TEST(DynamicLibraryTest, FailuresThrowTheirTexts)
{
    EXPECT_EQ(message_of<std::runtime_error>([] { DynamicLibrary::load("/nonexistent/lib.so", "x"); }),
              "DynamicLibrary::load");
    EXPECT_EQ(message_of<std::logic_error>([] { DynamicLibrary().get_symbol<AnswerFn>("any"); }),
              "Library was not opened!");
    EXPECT_EQ(message_of<std::runtime_error>(
                  [] { DynamicLibrary::load(kFixture, "f").get_symbol<AnswerFn>("velmor_no_such"); }),
              "No such symbol: velmor_no_such");
}

TEST(DynamicLibraryTest, MovesHandOverTheHandleButNotCanFree)
{
    DynamicLibrary source = DynamicLibrary::load(kFixture, "fixture");
    source.set_can_free(false);
    DynamicLibrary moved(std::move(source));
    EXPECT_FALSE(source.has_handle());
    EXPECT_TRUE(moved.has_handle());

    DynamicLibrary target;
    // The flag is set on the target itself, because the move assignment does not bring the
    // source's flag along.
    target.set_can_free(false);
    target = std::move(moved);
    EXPECT_FALSE(moved.has_handle());
    EXPECT_TRUE(target.has_handle());
    // free() reports the held handle even when can_free keeps the library open.
    EXPECT_TRUE(target.free());
    EXPECT_FALSE(target.has_handle());
    // The first free() dropped the handle, so a second one has nothing to report.
    EXPECT_FALSE(target.free());
    EXPECT_FALSE(DynamicLibrary().free());
}

TEST(DynamicLibraryTest, TryLoadReleasesWhatTheObjectHeldFirst)
{
    DynamicLibrary library = DynamicLibrary::load(kFixture, "fixture");
    // The failed load still empties the object: the old handle is gone and the first-load flag is
    // back to false.
    EXPECT_FALSE(DynamicLibrary::try_load("/nonexistent/lib.so", "x", library));
    EXPECT_FALSE(library.has_handle());
    EXPECT_FALSE(library.is_first_load());
}

}  // namespace
