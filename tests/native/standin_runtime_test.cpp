// The stand-in runtime is the peer of every host test, so its ledger, controls and binding
// statuses are checked on their own.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "handle_ledger.h"
#include "standin_status.h"
#include "test_controls.h"

namespace {

int g_released = 0;
void count_release(void*) { ++g_released; }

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

TEST(StandinControlsTest, EntryListsMatchQualifiedOrBareMembers)
{
    setenv("VELMOR_STANDIN_HIDE", "A.B.Type.Member,Other,,", 1);
    EXPECT_TRUE(standin::is_hidden("A.B.Type", "Member"));
    EXPECT_FALSE(standin::is_hidden("A.B.Kind", "Member"));
    EXPECT_TRUE(standin::is_hidden("Any.Type", "Other"));
    EXPECT_FALSE(standin::is_hidden("A.B", "Type.Member2"));
    unsetenv("VELMOR_STANDIN_HIDE");
    EXPECT_FALSE(standin::is_hidden("A.B.Type", "Member"));

    int result = 1;
    setenv("VELMOR_STANDIN_INITIALIZE_RESULT", "-2147467259", 1);
    EXPECT_TRUE(standin::forced_result("VELMOR_STANDIN_INITIALIZE_RESULT", result));
    EXPECT_EQ(result, static_cast<int>(0x80004005u));
    setenv("VELMOR_STANDIN_INITIALIZE_RESULT", "7x", 1);
    EXPECT_FALSE(standin::forced_result("VELMOR_STANDIN_INITIALIZE_RESULT", result));
    unsetenv("VELMOR_STANDIN_INITIALIZE_RESULT");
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
    ASSERT_TRUE(initialize && create);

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

    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Nothing", exchange, "InitServices", &fn), standin_status::kNoAssembly);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", "No.Such.Type", "InitServices", &fn), standin_status::kNoType);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "NoSuchMember", &fn), standin_status::kNoMember);
    EXPECT_EQ(fn, nullptr);
    setenv("VELMOR_STANDIN_HIDE", "InitServices", 1);
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), standin_status::kNoMember);
    unsetenv("VELMOR_STANDIN_HIDE");
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Polyra", exchange, "InitServices", &fn), 0);
    EXPECT_NE(fn, nullptr);

    // Each assembly image has its own entries.
    void* other = nullptr;
    EXPECT_EQ(create(host, domain, "Haldex.Velmor.Tivorn", exchange, "InitServices", &other), 0);
    EXPECT_NE(other, fn);
}

}  // namespace
