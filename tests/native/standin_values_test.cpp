// What the stand-in's objects keep: stored values compare and copy by what they hold, records
// (decimal, GUID and version values, kept as their bytes) included.
#include <gtest/gtest.h>

#include <memory>

#include "class_entries.h"

// The name an assembly image is built as; this test is none.
const char* standin::assembly_name()
{
    return "values-test";
}

namespace {

using standin::ClassRef;
using standin::ClassState;
using standin::Stored;

const unsigned char kRecord[] = {1, 2, 3, 4, 5, 6, 7, 8};
const unsigned char kOther[] = {1, 2, 3, 4, 5, 6, 7, 9};

TEST(StandinStoredTest, RecordsCompareByTheirBytes)
{
    Stored a = Stored::of_bits(kRecord, sizeof kRecord);
    ASSERT_EQ(a.kind(), Stored::Bits);
    EXPECT_TRUE(a.equals(Stored::of_bits(kRecord, sizeof kRecord)));
    EXPECT_FALSE(a.equals(Stored::of_bits(kOther, sizeof kOther)));
    EXPECT_FALSE(a.equals(Stored::of_bits(kRecord, 4)));
    EXPECT_FALSE(a.equals(Stored::of(int32_t(1))));
}

TEST(StandinStoredTest, CopiesKeepTheRecord)
{
    Stored a = Stored::of_bits(kRecord, sizeof kRecord);
    Stored copy = a.copy();
    EXPECT_EQ(copy.bits(), a.bits());
    EXPECT_TRUE(copy.equals(a));
}

// A boxed value with a record field equals another of equal fields, and its copy.
TEST(StandinStoredTest, BoxedValuesWithRecordsAreEqualByValue)
{
    auto make = [](const unsigned char* bytes) {
        auto state = std::make_shared<ClassState>("Demo.Record");
        state->value_type = true;
        state->slot("stamp") = Stored::of_bits(bytes, sizeof kRecord);
        return state;
    };
    ClassRef a(make(kRecord)), b(make(kRecord)), c(make(kOther));
    EXPECT_TRUE(a.equals_object(b));
    EXPECT_FALSE(a.equals_object(c));
    std::unique_ptr<standin::ManagedObject> copy(a.clone_value());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(a.equals_object(*copy));
}

}  // namespace
