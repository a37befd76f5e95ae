/*
 * Pins the exact texts of two host start-up errors and the behaviour of a HostEnvironment that was
 * never started. The messages are compared whole, so a change in spacing, quoting or number format
 * shows up here. No case starts a runtime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coreclr_init_exception.h"
#include "host_environment.h"
#include "missing_method_error.h"

namespace {

TEST(CoreClrInitExceptionTest, MessageListsDomainExecutableAndEveryProperty)
{
    const char* keys[] = {"A", "B"};
    const char* values[] = {"", "x:y"};
    // The code is shown as unsigned hexadecimal without padding: 26 gives 1a, and -1 gives
    // ffffffff rather than a minus sign.
    struct Case {
        int code;
        const char* hex;
    } cases[] = {{static_cast<int>(0x80004005u), "80004005"}, {-1, "ffffffff"}, {26, "1a"}, {0, "0"}};
    for (const Case& c : cases) {
        CoreClrInitException error(c.code, "/bin/py", "Dom", 2, keys, values);
        EXPECT_EQ(std::string(error.what()),
                  std::string("coreclr_initialize failed (0x") + c.hex
                      + ") [<APP_DOMAIN_NAME>='Dom',<HOST_EXE_PATH>='/bin/py',<A>='',<B>='x:y']");
    }
    // With a count of 0 the null arrays must not be read, and no comma may follow the executable
    // path.
    CoreClrInitException bare(5, "e", "d", 0, nullptr, nullptr);
    EXPECT_STREQ(bare.what(), "coreclr_initialize failed (0x5) [<APP_DOMAIN_NAME>='d',<HOST_EXE_PATH>='e']");
}

TEST(MissingMethodErrorTest, NamesTypeAssemblyMethodAndSignedStatus)
{
    // The arguments go assembly, type, method, while the text puts the type before the assembly.
    // The status is decimal and keeps its sign, unlike the hexadecimal code above.
    EXPECT_EQ(
        missing_method_error_message("Haldex.Velmor.Polyra", "Velmor.Loomix.Interop.ExchangeHost", "FreeInstance", 5),
        "While initializing the host for the 'Velmor.Loomix.Interop.ExchangeHost "
        "(Assembly=Haldex.Velmor.Polyra)' type, an error occurred - Method 'FreeInstance' not "
        "found (error=5)");
    EXPECT_EQ(missing_method_error_message("A", "T", "M", -1),
              "While initializing the host for the 'T (Assembly=A)' type, an error occurred - Method "
              "'M' not found (error=-1)");
}

TEST(HostEnvironmentTest, CompleteAppFoldersAddsTheNetcoreFolderOnlyWhenAbsent)
{
    std::vector<std::string> folders = {"/a", "/n"};
    HostEnvironment::complete_app_folders(folders, "/n");
    EXPECT_EQ(folders, (std::vector<std::string> {"/a", "/n"}));
    HostEnvironment::complete_app_folders(folders, "/n/");  // compared byte for byte
    EXPECT_EQ(folders, (std::vector<std::string> {"/a", "/n", "/n/"}));
    std::vector<std::string> empty;
    HostEnvironment::complete_app_folders(empty, "/n");
    EXPECT_EQ(empty, (std::vector<std::string> {"/n"}));
}

TEST(HostEnvironmentTest, UnstartedHostRefusesToBindAndHasNothingToShutDown)
{
    HostEnvironment host;
    // The slot starts non-null so that a refused binding that cleared or wrote it would be
    // noticed.
    void* slot = &host;
    EXPECT_EQ(host.try_create_delegate("A", "T", "M", &slot), HostEnvironment::kNotStarted);
    EXPECT_EQ(slot, &host);
    EXPECT_EQ(host.try_shutdown_default_app_domain(), -1);
    EXPECT_STREQ(host.get_libcoreclr_wrap_name(), "libvelmor.embed.coreclrwrap.so");
    // The name follows the current value of `debug`, so changing the flag on an existing object is
    // enough.
    host.debug = true;
    EXPECT_STREQ(host.get_libcoreclr_wrap_name(), "libvelmor.embed.coreclrwrap.debug.so");
}

}  // namespace
