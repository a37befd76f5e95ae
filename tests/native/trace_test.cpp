/*
 * Checks when tracing switches on and which stream each kind of message goes to. Trace state and
 * COREHOST_TRACE belong to the whole process, so the fixture resets both after each test, and
 * output is caught with gtest's capture helpers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "trace.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

class TraceTest : public testing::Test {
protected:
    // Without this reset an enabled trace would carry over into the next test.
    void TearDown() override
    {
        trace::disable();
        unsetenv("COREHOST_TRACE");
    }

    // Runs trace::initialize with COREHOST_TRACE set to `value` (nullptr: unset).
    std::string initialize_with(const char* value)
    {
        // initialize does nothing while tracing is on, so it is switched off first.
        trace::disable();
        if (value)
            setenv("COREHOST_TRACE", value, 1);
        else
            unsetenv("COREHOST_TRACE");
        CaptureStdout();
        trace::initialize();
        return GetCapturedStdout();
    }
};

TEST_F(TraceTest, EnablingValuesPrintTheBanner)
{
    for (const char* value : {"1", "2", "3abc", "+4"}) {
        EXPECT_EQ(initialize_with(value), "CLR host tracing enabled\r\n") << value;
        EXPECT_TRUE(trace::is_enabled()) << value;
    }
}

TEST_F(TraceTest, OtherValuesStayQuiet)
{
    // "-1" is a number other than zero and still stays quiet, so the value has to be positive.
    for (const char* value : {static_cast<const char*>(nullptr), "", "0", "-1", "abc", " x1"}) {
        EXPECT_EQ(initialize_with(value), "") << (value ? value : "<unset>");
        EXPECT_FALSE(trace::is_enabled()) << (value ? value : "<unset>");
    }
}

// A second initialize while enabled neither prints the banner again nor reads the variable, so the
// "0" has no effect.
TEST_F(TraceTest, InitializeReadsOnlyOnceEnabled)
{
    initialize_with("1");
    setenv("COREHOST_TRACE", "0", 1);
    CaptureStdout();
    trace::initialize();
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(trace::is_enabled());
}

TEST_F(TraceTest, LevelsAndStreams)
{
    trace::disable();
    CaptureStdout();
    CaptureStderr();
    trace::info("info %d", 1);
    trace::error("error %s", "always");
    EXPECT_EQ(GetCapturedStdout(), "");
    // With tracing off, info is dropped but error is still written, with a CRLF ending.
    EXPECT_EQ(GetCapturedStderr(), "error always\r\n");

    trace::enable();
    CaptureStdout();
    trace::info("APP_PATH: '%s'", "/a:/b");
    trace::verbose("v%c", '!');
    trace::warning("%s", "w");
    EXPECT_EQ(GetCapturedStdout(), "APP_PATH: '/a:/b'\r\nv!\r\nw\r\n");
}

}  // namespace
