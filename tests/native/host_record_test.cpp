#include <gtest/gtest.h>

#include <string>

#include "host_environment.h"
#include "host_record.h"
#include "missing_method_error.h"
#include "trace.h"

namespace {

const char* const kEntries[] = {"First", "Second"};

// No start-up runs in this process: a host looked up now must neither start the runtime host
// nor keep anything bound, whatever assembly it is given.
TEST(HostRecordTest, BindingBeforeStartUpStartsNothingAndNamesTheFirstEntry)
{
    trace::enable();  // an attempted start would print its first line
    testing::internal::CaptureStdout();
    const std::string not_started = std::to_string(HostEnvironment::kNotStarted);
    struct Case {
        const char* assembly;
        bool via_module;
        const char* shown;
    } cases[] = {{nullptr, true, ""}, {"Haldex.Velmor.Polyra", false, "Haldex.Velmor.Polyra"}};
    for (const Case& c : cases) {
        HostRecord<2> record("Velmor.Test.Host", kEntries);
        bool bound = c.via_module ? record.bind_in_module_assembly() : record.bind(c.assembly);
        EXPECT_FALSE(bound);
        EXPECT_TRUE(record.is_not_valid());
        EXPECT_EQ(record.error_msg(),
                  missing_method_error_message(c.shown, "Velmor.Test.Host", "First", HostEnvironment::kNotStarted));
        EXPECT_NE(record.error_msg().find("(error=" + not_started + ")"), std::string::npos);
        EXPECT_EQ(record.slot(0), nullptr);
        EXPECT_EQ(record.slot(1), nullptr);
        EXPECT_STREQ(record.managed_type_name(), "Velmor.Test.Host");
        EXPECT_EQ(record.entry_names(), kEntries);
    }
    std::string printed = testing::internal::GetCapturedStdout();
    trace::disable();
    EXPECT_EQ(printed.find("Initializing .NET Core host..."), std::string::npos) << printed;
    EXPECT_EQ(HostEnvironment::started(), nullptr);
}

// A bind order names the first entry it tries, not the first slot.
TEST(HostRecordTest, BindOrderDecidesWhichEntryIsReported)
{
    const unsigned char order[] = {1, 0};
    HostRecord<2> record("Velmor.Test.Host", kEntries, order);
    EXPECT_FALSE(record.bind("A"));
    EXPECT_EQ(record.error_msg(),
              missing_method_error_message("A", "Velmor.Test.Host", "Second", HostEnvironment::kNotStarted));
}

// A further entry bound by name: when it cannot be bound, the host keeps that entry's message in
// place of the one it had (not beside it), and its slot stays empty.
TEST(HostRecordTest, ABindingOfOneMoreEntryReplacesTheMessage)
{
    HostRecord<2> record("Velmor.Test.Host", kEntries);
    EXPECT_FALSE(record.bind("A"));
    void* slot = nullptr;
    EXPECT_FALSE(record.bind_extra("Third", &slot));
    EXPECT_TRUE(record.is_not_valid());
    EXPECT_EQ(record.error_msg(),
              missing_method_error_message("A", "Velmor.Test.Host", "Third", HostEnvironment::kNotStarted));
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(record.bound_count(), 0u);
    EXPECT_EQ(record.entry_count(), 2u);
}

}  // namespace
