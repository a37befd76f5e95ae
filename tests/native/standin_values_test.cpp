// What the stand-in's objects keep: stored values compare and copy by what they hold, records
// (decimal, GUID and version values, kept as their bytes) included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "class_entries.h"
#include "generic_containers.h"
#include "small_objects.h"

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

// The small-object lists hand out memory that no other live object holds, whatever the sizes
// and whichever thread releases it: each object keeps the bytes written into it until it goes.
TEST(StandinSmallObjectsTest, ObjectsOfEverySizeKeepTheirBytesAcrossThreads)
{
    constexpr int kThreads = 4, kObjects = 3000;
    struct Made {
        unsigned char* memory;
        size_t size;
        unsigned char mark;
    };
    std::vector<std::vector<Made>> made(kThreads);
    std::atomic<int> damaged {0};
    auto intact = [&](const Made& m) {
        for (size_t i = 0; i < m.size; ++i)
            if (m.memory[i] != m.mark)
                return false;
        return true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<Made>& mine = made[static_cast<size_t>(t)];
            for (int i = 0; i < kObjects; ++i) {
                const size_t size = 1 + static_cast<size_t>(i * 37 + t * 11) % 600;  // over the largest list too
                Made m {static_cast<unsigned char*>(standin::small_new(size)), size,
                        static_cast<unsigned char>(t * 64 + i % 64)};
                std::memset(m.memory, m.mark, size);
                mine.push_back(m);
                if (i % 3 == 2) {  // every third goes again at once, so memory is reused while others live
                    const Made gone = mine[mine.size() - 2];
                    mine.erase(mine.end() - 2);
                    if (!intact(gone))
                        ++damaged;
                    standin::small_delete(gone.memory, gone.size);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    // Each thread releases what the next one made.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (const Made& m : made[static_cast<size_t>((t + 1) % kThreads)]) {
                if (!intact(m))
                    ++damaged;
                standin::small_delete(m.memory, m.size);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(damaged.load(), 0);
}

}  // namespace

namespace {

// A growing list of values moves them: a text keeps its very string (a copy would make a new one
// while the old one still lives), and a value that moved out of the old storage keeps nothing.
TEST(StandinBoxedTest, AGrowingListOfValuesMovesThem)
{
    std::vector<standin::Boxed> items;
    items.push_back(standin::Boxed::of_text(u"first"));
    const std::u16string* text = items[0].text();
    for (int i = 0; i < 100; ++i) {
        items.push_back(standin::Boxed::of_text(u"more"));
        ASSERT_EQ(items[0].text(), text) << "after " << i + 1 << " more";
    }
    EXPECT_EQ(*items[0].text(), u"first");
}

}  // namespace

namespace {

void* no_box(const standin::gn::ValueKind&, const double*)
{
    return nullptr;
}

// A list item holds four components: a value kind of any other count is refused when it is
// made, so that no item of it is ever written past its end; one of four keeps all four.
TEST(StandinValueKindTest, AKindOfMoreComponentsThanAnItemHoldsIsRefused)
{
    for (int count : {5, 16, 0, -1}) {
        try {
            standin::gn::ValueKind kind {nullptr, count, no_box};
            ADD_FAILURE() << "a kind of " << count << " components was made, of " << kind.components;
        } catch (const standin::ManagedException& refused) {
            EXPECT_EQ(refused.type_name, "System.ArgumentOutOfRangeException") << count;
        }
    }
    const standin::gn::ValueKind four {nullptr, 4, no_box};
    const double c[4] = {1.0, 2.0, 3.0, 4.0};
    standin::gn::ValueCat::Item item = standin::gn::ValueCat::of(four, c);
    EXPECT_EQ(item.kind, &four);
    EXPECT_EQ(std::vector<double>(item.c, item.c + 4), std::vector<double>(c, c + 4));
}

}  // namespace
