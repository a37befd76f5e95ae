// The stand-in runtime is the peer of every host test, so its ledger, controls and binding
// statuses are checked on their own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standin_abi.h"

#include "handle_ledger.h"
#include "standin_status.h"
#include "test_controls.h"

namespace {

int g_released = 0;
void count_release(void*)
{
    ++g_released;
}

TEST(StandinLedgerTest, TicketsShareAnObjectAndAreFreedExactlyOnce)
{
    standin::HandleLedger& ledger = standin::HandleLedger::instance();
    const StandinLedgerCounts start = ledger.counts();
    int object = 0;
    g_released = 0;

    void* first = ledger.issue(&object, count_release);
    void* second = ledger.share(first);
    ASSERT_NE(first, second);
    EXPECT_EQ(ledger.target(second), &object);
    EXPECT_EQ(ledger.counts().live, start.live + 2);

    EXPECT_EQ(ledger.free(first), 0);
    EXPECT_EQ(g_released, 0);  // the other ticket keeps the object alive
    EXPECT_EQ(ledger.free(first), -1);
    EXPECT_EQ(ledger.target(first), nullptr);
    EXPECT_EQ(ledger.share(first), nullptr);
    EXPECT_EQ(ledger.free(second), 0);
    EXPECT_EQ(g_released, 1);
    EXPECT_EQ(ledger.free(reinterpret_cast<void*>(0x10)), -1);

    const StandinLedgerCounts end = ledger.counts();
    EXPECT_EQ(end.live, start.live);
    EXPECT_EQ(end.issued - start.issued, 2);
    EXPECT_EQ(end.freed - start.freed, 2);
    EXPECT_EQ(end.double_frees - start.double_frees, 2);
    EXPECT_EQ(end.stale_uses - start.stale_uses, 2);
}

// A freed slot comes back under a new generation: the old ticket stays stale, and a release
// that frees further tickets (as an enumerator frees its list's) runs outside the ledger's lock.
TEST(StandinLedgerTest, ReusedSlotsKeepOldTicketsStale)
{
    standin::HandleLedger& ledger = standin::HandleLedger::instance();
    const StandinLedgerCounts start = ledger.counts();
    int a = 0, b = 0;
    void* old_ticket = ledger.issue(&a, nullptr);
    ASSERT_EQ(ledger.free(old_ticket), 0);
    void* reused = ledger.issue(&b, nullptr);
    EXPECT_NE(reused, old_ticket);
    EXPECT_EQ(ledger.target(old_ticket), nullptr);
    EXPECT_EQ(ledger.free(old_ticket), -1);
    EXPECT_EQ(ledger.target(reused), &b);

    static void* inner = nullptr;
    inner = ledger.issue(&a, nullptr);
    void* outer = ledger.issue(&inner, [](void*) { EXPECT_EQ(standin::HandleLedger::instance().free(inner), 0); });
    EXPECT_EQ(ledger.free(outer), 0);
    EXPECT_EQ(ledger.target(inner), nullptr);
    EXPECT_EQ(ledger.free(reused), 0);

    // Many live at once, then all freed: every one was a distinct live ticket.
    std::vector<void*> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back(i % 2 ? ledger.share(many.back()) : ledger.issue(&a, count_release));
    g_released = 0;
    for (void* t : many)
        EXPECT_EQ(ledger.free(t), 0);
    EXPECT_EQ(g_released, 2500);

    const StandinLedgerCounts end = ledger.counts();
    EXPECT_EQ(end.live, start.live);
    EXPECT_EQ(end.issued - start.issued, 5004);
    EXPECT_EQ(end.double_frees - start.double_frees, 1);
    EXPECT_EQ(end.stale_uses - start.stale_uses, 2);
}

TEST(StandinLedgerTest, OnlyTicketsAreTickets)
{
    standin::HandleLedger& ledger = standin::HandleLedger::instance();
    int object = 0;
    void* live = ledger.issue(&object, nullptr);
    const uintptr_t value = reinterpret_cast<uintptr_t>(live);
    for (uintptr_t forged : {uintptr_t(0), uintptr_t(0x10), reinterpret_cast<uintptr_t>(&object), value + 1,
                             value ^ (uintptr_t(1) << 40), value ^ (uintptr_t(1) << 60), value | (uintptr_t(1) << 30)})
        EXPECT_EQ(ledger.target(reinterpret_cast<void*>(forged)), nullptr) << std::hex << forged;
    EXPECT_EQ(ledger.free(live), 0);
}

TEST(StandinLedgerTest, KeptTicketsAreCountedApartFromLiveOnes)
{
    standin::HandleLedger& ledger = standin::HandleLedger::instance();
    const StandinLedgerCounts start = ledger.counts();
    int object = 0;
    void* handed_out = ledger.issue(&object, nullptr);
    void* kept = ledger.share(handed_out);
    EXPECT_EQ(ledger.keep(kept), 0);
    EXPECT_EQ(ledger.keep(kept), 0);  // once kept, kept
    StandinLedgerCounts now = ledger.counts();
    EXPECT_EQ(now.live, start.live + 1);
    EXPECT_EQ(now.kept, start.kept + 1);
    EXPECT_EQ(ledger.target(kept), &object);
    EXPECT_EQ(ledger.free(handed_out), 0);
    EXPECT_EQ(ledger.free(kept), 0);
    EXPECT_EQ(ledger.keep(kept), -1);  // no longer live
    now = ledger.counts();
    EXPECT_EQ(now.live, start.live);
    EXPECT_EQ(now.kept, start.kept);
    EXPECT_EQ(now.freed, start.freed + 2);
    EXPECT_EQ(now.stale_uses, start.stale_uses + 1);
}

// A ledger with a limit refuses a new ticket, first or shared, once that many are live (kept
// ones too), says a refused share's ticket is live all the same, and gives again once one goes.
TEST(StandinLedgerTest, ALimitedLedgerRefusesTicketsUntilOneIsFreed)
{
    auto ledger = std::make_unique<standin::HandleLedger>(3);
    int object = 0;
    g_released = 0;
    void* first = ledger->issue(&object, count_release);
    void* kept = ledger->issue(&object, count_release, true);
    void* shared = ledger->share(first);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ledger->issue(&object, count_release), nullptr);
    EXPECT_EQ(ledger->issue(&object, count_release, true), nullptr);
    EXPECT_EQ(ledger->share(first), nullptr);
    EXPECT_TRUE(ledger->live(first));
    StandinLedgerCounts now = ledger->counts();
    EXPECT_EQ(now.live + now.kept, 3);
    EXPECT_EQ(now.issued, 3);
    EXPECT_EQ(now.stale_uses, 0);  // a refusal is not a stale use, nor is asking whether one is live

    EXPECT_EQ(ledger->free(shared), 0);
    EXPECT_FALSE(ledger->live(shared));
    void* again = ledger->issue(&object, count_release);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ledger->target(again), &object);
    void* rest[] = {first, kept, again};
    ledger->free_many(rest, 3);
    EXPECT_EQ(g_released, 3);
    EXPECT_EQ(ledger->counts().live + ledger->counts().kept, 0);
}

// free_many over more tickets than one chunk of it: every object is released once, after its
// last ticket went, nulls are passed over and a ticket given twice is one double free; a release
// may free further tickets of the ledger.
TEST(StandinLedgerTest, FreeingManyTicketsReleasesEveryObjectOnce)
{
    standin::HandleLedger ledger;
    constexpr int kObjects = 1000;
    static standin::HandleLedger* current;
    static std::vector<void*> inner;
    current = &ledger;
    std::vector<int> objects(kObjects);
    std::vector<void*> tickets;
    for (int& object : objects) {
        tickets.push_back(ledger.issue(&object, [](void* o) { ++*static_cast<int*>(o); }));
        tickets.push_back(nullptr);
    }
    tickets.push_back(tickets[0]);
    int nested = 0;
    inner.assign(1, ledger.issue(&nested, [](void* o) { ++*static_cast<int*>(o); }));
    tickets.push_back(ledger.issue(&nested, [](void*) { EXPECT_EQ(current->free(inner[0]), 0); }));
    ledger.free_many(tickets.data(), tickets.size());
    for (int object : objects)
        EXPECT_EQ(object, 1);
    EXPECT_EQ(nested, 1);
    const StandinLedgerCounts now = ledger.counts();
    EXPECT_EQ(now.live, 0);
    EXPECT_EQ(now.freed, kObjects + 2);
    EXPECT_EQ(now.double_frees, 1);
}

// Threads that issue, share, read and free tickets at once lose no change of the ledger: every
// object is released once, by its last ticket, and the counts come back to where they were.
TEST(StandinLedgerTest, ThreadsChangingTheLedgerAtOnceLoseNothing)
{
    standin::HandleLedger& ledger = standin::HandleLedger::instance();
    const StandinLedgerCounts start = ledger.counts();
    constexpr int kThreads = 4, kRounds = 5000;
    std::atomic<int> released {0};
    std::atomic<int> wrong {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            std::vector<int> objects(8);
            for (int round = 0; round < kRounds; ++round) {
                int& object = objects[static_cast<size_t>(round) % objects.size()];
                void* first = ledger.issue(&object, [](void* o) { ++*static_cast<int*>(o); }, round % 2 == 0);
                void* second = ledger.share(first);
                if (ledger.target(second) != &object || ledger.target(first) != &object)
                    ++wrong;
                ledger.free(first);
                if (ledger.target(second) != &object)
                    ++wrong;
                void* both[] = {second, nullptr};
                ledger.free_many(both, 2);
            }
            int count = 0;
            for (int object : objects)
                count += object;
            released += count;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(released.load(), kThreads * kRounds);
    const StandinLedgerCounts now = ledger.counts();
    EXPECT_EQ(now.live, start.live);
    EXPECT_EQ(now.kept, start.kept);
    EXPECT_EQ(now.issued, start.issued + 2 * kThreads * kRounds);
    EXPECT_EQ(now.double_frees, start.double_frees);
    EXPECT_EQ(now.stale_uses, start.stale_uses);
}

TEST(StandinControlsTest, EntryListsMatchQualifiedOrBareMembers)
{
    const standin::EntryList list("A.B.Type.Member,Other,,");
    EXPECT_TRUE(list.contains("A.B.Type", "Member"));
    EXPECT_FALSE(list.contains("A.B.Kind", "Member"));
    EXPECT_TRUE(list.contains("Any.Type", "Other"));
    EXPECT_FALSE(list.contains("A.B", "Type.Member2"));
    EXPECT_FALSE(list.contains("A.B.Type", "Membe"));
    EXPECT_FALSE(list.contains("A.B.Typ", "e.Member"));
    EXPECT_TRUE(standin::EntryList("").empty());
    EXPECT_TRUE(standin::EntryList(",,").empty());

    int result = 1;
    setenv("VELMOR_STANDIN_INITIALIZE_RESULT", "-2147467259", 1);
    EXPECT_TRUE(standin::forced_result("VELMOR_STANDIN_INITIALIZE_RESULT", result));
    EXPECT_EQ(result, static_cast<int>(0x80004005u));
    setenv("VELMOR_STANDIN_INITIALIZE_RESULT", "7x", 1);
    EXPECT_FALSE(standin::forced_result("VELMOR_STANDIN_INITIALIZE_RESULT", result));
    unsetenv("VELMOR_STANDIN_INITIALIZE_RESULT");
}

// The controls are one reading of the environment; the entry word carries what entry calls test.
TEST(StandinControlsTest, OneReadingUntilReloaded)
{
    setenv("VELMOR_STANDIN_THROW", "Member", 1);
    setenv("VELMOR_STANDIN_FLOOR", "1", 1);
    standin::reload_controls();
    const standin::Controls& first = standin::controls();
    setenv("VELMOR_STANDIN_CALL_LOG", "/nonexistent/log", 1);
    unsetenv("VELMOR_STANDIN_THROW");
    EXPECT_EQ(&standin::controls(), &first);
    EXPECT_EQ(*standin::entry_controls_word(), kStandinEntryThrow | kStandinEntryFloor);

    standin::reload_controls();
    EXPECT_TRUE(first.throw_entries.contains("T", "Member"));  // an earlier reading stays valid
    EXPECT_TRUE(standin::controls().throw_entries.empty());
    EXPECT_EQ(standin::controls().call_log, "/nonexistent/log");
    EXPECT_EQ(*standin::entry_controls_word(), kStandinEntryLog | kStandinEntryFloor);

    unsetenv("VELMOR_STANDIN_CALL_LOG");
    setenv("VELMOR_STANDIN_FLOOR", "0", 1);
    standin::reload_controls();
    EXPECT_EQ(*standin::entry_controls_word(), 0u);
    unsetenv("VELMOR_STANDIN_FLOOR");
}

typedef int (*InitializeFn)(const char*, const char*, int, const char**, const char**, void**, unsigned*);
typedef int (*CreateDelegateFn)(void*, unsigned, const char*, const char*, const char*, void**);

// One domain per process: the whole binding story is one test.
TEST(StandinRuntimeTest, BindingFailuresHaveDistinctStatuses)
{
    void* runtime = dlopen(VELMOR_STANDIN_CORECLR, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(runtime, nullptr) << dlerror();
    auto initialize = reinterpret_cast<InitializeFn>(dlsym(runtime, "coreclr_initialize"));
    auto create = reinterpret_cast<CreateDelegateFn>(dlsym(runtime, "coreclr_create_delegate"));
    auto reload = reinterpret_cast<void (*)()>(dlsym(runtime, "velmor_standin_reload_controls"));
    ASSERT_TRUE(initialize && create && reload);

    void* fn = nullptr;
    const char* exchange = "Velmor.Loomix.Interop.ExchangeHost";
    EXPECT_EQ(create(nullptr, 1, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), standin_status::kNoDomain);

    const std::string app_paths = std::string("/nonexistent:") + VELMOR_STANDIN_ASSEMBLIES;
    const char* keys[] = {"APP_PATHS"};
    const char* values[] = {app_paths.c_str()};
    void* host = nullptr;
    unsigned domain = 0;
    ASSERT_EQ(initialize("/bin/true", "D", 1, keys, values, &host, &domain), 0);
    EXPECT_EQ(initialize("/bin/true", "D", 1, keys, values, &host, &domain), standin_status::kAlreadyInitialized);

    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Nothing", exchange, "InitServices", &fn),
              standin_status::kNoAssembly);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", "No.Such.Type", "InitServices", &fn),
              standin_status::kNoType);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "NoSuchMember", &fn), standin_status::kNoMember);
    EXPECT_EQ(fn, nullptr);
    setenv("VELMOR_STANDIN_HIDE", "InitServices", 1);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), 0);  // read at start
    reload();
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), standin_status::kNoMember);
    unsetenv("VELMOR_STANDIN_HIDE");
    reload();
    fn = nullptr;
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), 0);
    EXPECT_NE(fn, nullptr);

    // Each assembly image has its own entries.
    void* other = nullptr;
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Tivorn", exchange, "InitServices", &other), 0);
    EXPECT_NE(other, fn);
}

}  // namespace
