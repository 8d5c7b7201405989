// The desktop object: its lifecycle, and finding, loading, binding and refusing the
// client library (client folder, components folders, bare name).
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "corvane/client/entrypoints.h"
#include "corvane/foundation/res.h"
#include "tests/support/client.h"
#include "tests/support/desktopfixture.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

namespace {

using clienttest::CurrentDirectory;
using clienttest::DesktopScope;
using clienttest::HeldLibrary;

std::string BuiltLibrary(const char* name) { return support::ExeDir() + "\\" + name; }

// Each test starts with no client registered and ends the same way, with the current directory put
// back. The client and before members carry state between Install, the test body and TearDown.
class CorvaneClientDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no desktop is made without the service
        // resource.
        ASSERT_NE(nullptr, clienttest::ServicesRes());
        ASSERT_TRUE(support::UnregisterClients());
        before = CurrentDirectory();
    }

    void TearDown() override
    {
        // The components test moves into a scratch folder. An assertion that ends it early would
        // leave the process there, so the directory is put back here for every test.
        SetCurrentDirectoryA(before.c_str());
        support::UnregisterClients();
    }

    // A registered client; withLibrary false leaves TAMBYLIB.dll out of its folder.
    void Install(const char* tag, bool withLibrary, const std::string& iniExtra = std::string())
    {
        // The order matters: CreateClient fills in client, which the two calls after it use. A
        // failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(support::CreateClient(&client, tag, iniExtra, withLibrary));
        ASSERT_TRUE(support::RegisterClient(client));
        support::UseClientSettings(client);
    }

    // root\tambyvim\TAMBY32.dll, a copy of the client library.
    static void PlaceAlternative(const std::string& root)
    {
        // The callers have already made root, so this call normally fails because the folder
        // exists. The results are ignored because a folder that is really missing makes the copy
        // below fail.
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA((root + "\\tambyvim").c_str(), nullptr);
        ASSERT_TRUE(CopyFileA(BuiltLibrary("TAMBYLIB.dll").c_str(), (root + "\\tambyvim\\TAMBY32.dll").c_str(), FALSE));
    }

    support::TestClient client;
    std::string before;
};

}  // namespace

TEST_F(CorvaneClientDesktop, Lifecycle)
{
    desktop* constructed = new desktop;
    ASSERT_NE(nullptr, constructed);
    EXPECT_EQ(0, constructed->desktopPrepare());
    EXPECT_EQ(0, constructed->desktopLoadLibrary());
    EXPECT_EQ(0, constructed->desktopRead());
    EXPECT_EQ(0, constructed->desktopTerminate());
    baseDelete(constructed);

    desktop* refused = new desktop;
    EXPECT_EQ(0, refused->desktopInitialize(nullptr));
    EXPECT_EQ(0, refused->desktopPrepare());
    refused->desktopTerminate();
    baseDelete(refused);

    // Ready, but no client installed: the dialog still opens, nothing loads.
    DesktopScope ready;
    EXPECT_EQ(1, ready->desktopPrepare());
    EXPECT_EQ(0, ready->desktopLoadLibrary());
    EXPECT_EQ(0, ready->desktopRead());
    for (int index : {-1, 0, 19, 20}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(nullptr, ready->desktopGetPage(index));
        EXPECT_EQ(nullptr, ready->desktopGetPageDatabases(index));
    }
    EXPECT_EQ(CurrentDirectory(), before);
    EXPECT_EQ(0, ready.Terminate());  // never bound
}

TEST_F(CorvaneClientDesktop, LoadsFromTheClientFolderAndUnloadsAtTerminate)
{
    Install("desktop-client", true);
    std::string library = client.dir + "\\TAMBYLIB.dll";
    // Made before the desktop and kept past its end, so that the library's counters can still be
    // read after the desktop has let go of it.
    HeldLibrary held(library);
    ASSERT_NE(nullptr, held.Module());

    DesktopScope d;
    EXPECT_EQ(1, d->desktopPrepare());
    // desktopPrepare alone both loads the library and initialises it. The count must still be 1
    // after the two later calls.
    EXPECT_EQ(1, held.InitCount());
    EXPECT_EQ(CurrentDirectory(), before);
    // Bound: no second search, even with the client gone from the registry.
    ASSERT_TRUE(support::UnregisterClients());
    EXPECT_EQ(1, d->desktopLoadLibrary());
    EXPECT_EQ(1, d->desktopPrepare());
    EXPECT_EQ(1, held.InitCount());

    // The answer is 1 because a library was bound; a desktop that never bound one answers 0.
    EXPECT_EQ(1, d.Terminate());
    EXPECT_TRUE(held.NothingHeld());
}

// Corvane is linked into this program, and Corvane.dll is not loaded: the service
// resource is on this program's module, and the entry point table that a desktop binds
// is the one the program sees, not a second copy.
TEST_F(CorvaneClientDesktop, OneCorvaneInTheProcess)
{
    EXPECT_EQ(nullptr, GetModuleHandleA("Corvane.dll"));
    // A null name asks Windows for the module of the running program, which is what the resource
    // must report.
    EXPECT_EQ(GetModuleHandleA(nullptr), clienttest::ServicesRes()->resGetInstance());

    Install("desktop-onecorvane", true);
    // Windows gives the same module for the same path, so addresses looked up through held can be
    // compared with those the desktop binds.
    HeldLibrary held(client.dir + "\\TAMBYLIB.dll");
    ASSERT_NE(nullptr, held.Module());
    DesktopScope d;
    ASSERT_EQ(1, d->desktopLoadLibrary());
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(held.Module(), "TambyInit")),
              reinterpret_cast<void*>(tambyEntryPoints.TambyInit));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(held.Module(), "OSPathNetParse")),
              reinterpret_cast<void*>(tambyEntryPoints.OSPathNetParse));
    EXPECT_EQ(1, d.Terminate());
}

// The client's own folder has no library here, so the search has to go on. The order is local
// folder, network folder, then the bare name; the first case fills both folders to show that local
// wins.
TEST_F(CorvaneClientDesktop, LoadsTheAlternativeFromTheComponentsFolders)
{
    struct Case {
        const char* name;
        bool local;           // TAMBY32 under the local components folder
        bool network;         // ... under the network one
        bool bare;            // ... in the current directory only
        const char* trailing; // appended to both registry values
        int expected;
        const char* from;     // "local", "network" or "bare"
    } cases[] = {
        {"local folder", true, true, false, "", 1, "local"},
        {"local folder with trailing backslash", true, false, false, "\\", 1, "local"},
        {"network folder when local lacks it", false, true, false, "", 1, "network"},
        {"bare name from the restored current directory", false, false, true, "", 1, "bare"},
        {"nowhere", false, false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(support::UnregisterClients());
        Install("desktop-components", false);
        std::string root = support::ScratchDir("components");
        std::string local = root + "\\local", network = root + "\\network", current = root + "\\current";
        // All three folders are made in every case, so what a case lacks is the library and not
        // the folder.
        CreateDirectoryA(local.c_str(), nullptr);
        CreateDirectoryA(network.c_str(), nullptr);
        CreateDirectoryA(current.c_str(), nullptr);
        if (c.local)
            PlaceAlternative(local);
        if (c.network)
            PlaceAlternative(network);
        if (c.bare) {
            ASSERT_TRUE(CopyFileA(BuiltLibrary("TAMBYLIB.dll").c_str(), (current + "\\TAMBY32.dll").c_str(), FALSE));
        }
        // With a trailing backslash the value is "root\local\", and the library must still be
        // found as "root\local\tambyvim\TAMBY32.dll".
        ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, support::kComponentsKey, "LocalPath", local + c.trailing));
        ASSERT_TRUE(support::SetRegistryText(HKEY_LOCAL_MACHINE, support::kComponentsKey, "NetworkPath", network + c.trailing));
        ASSERT_TRUE(SetCurrentDirectoryA(current.c_str()));
        // Read back instead of reusing current, so that the later comparison uses the spelling
        // Windows reports.
        std::string start = CurrentDirectory();

        // The "nowhere" case also ends at the path in the current directory, where no file was
        // placed; there only the final check for an unloaded module uses it.
        std::string expected = std::string(c.from) == "local" ? local + "\\tambyvim\\TAMBY32.dll"
                             : std::string(c.from) == "network" ? network + "\\tambyvim\\TAMBY32.dll"
                             : current + "\\TAMBY32.dll";
        {
            // The inner block ends the desktop before the folders are removed, since Windows does
            // not delete a library that is still loaded.
            DesktopScope d;
            EXPECT_EQ(c.expected, d->desktopLoadLibrary());
            EXPECT_EQ(start, CurrentDirectory());
            if (c.expected) {
                // The copies share one file name, so only the full path shows which of them was
                // loaded.
                EXPECT_NE(nullptr, GetModuleHandleA(expected.c_str()));
            }
            EXPECT_EQ(c.expected, d.Terminate());
        }
        EXPECT_EQ(nullptr, GetModuleHandleA(expected.c_str()));
        // Windows does not remove a directory that is a process's current one, so the test leaves
        // it before RemoveTree.
        SetCurrentDirectoryA(before.c_str());
        support::RemoveTree(root);
    }
}

TEST_F(CorvaneClientDesktop, NoLibraryAndNoComponentsKey)
{
    Install("desktop-nolibrary", false);
    DesktopScope d;
    EXPECT_EQ(0, d->desktopLoadLibrary());
    // Preparing succeeds although loading has just failed: a missing library does not make the
    // desktop unusable.
    EXPECT_EQ(1, d->desktopPrepare());
    EXPECT_EQ(before, CurrentDirectory());
    EXPECT_EQ(nullptr, GetModuleHandleA((client.dir + "\\TAMBYLIB.dll").c_str()));
}

TEST_F(CorvaneClientDesktop, RefusesALibraryWithoutTBXSearch)
{
    Install("desktop-nosearch", false);
    std::string library = client.dir + "\\TAMBYLIB.dll";
    // The stub takes the name the search looks for in the client folder, so it is found first and
    // then refused.
    ASSERT_TRUE(CopyFileA(BuiltLibrary("TambyNoSearch.dll").c_str(), library.c_str(), FALSE));
    // The stub really lacks only that name.
    HMODULE stub = LoadLibraryA(BuiltLibrary("TambyNoSearch.dll").c_str());
    ASSERT_NE(nullptr, stub);
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(stub, "OSPathNetParse")));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(stub, "TBXSearch")));
    // This copy was loaded from the build folder, a different path from library, so it does not
    // affect the module check below.
    FreeLibrary(stub);

    DesktopScope d;
    EXPECT_EQ(0, d->desktopLoadLibrary());
    // Refusing must also unload: a module left behind would still be found under this path.
    EXPECT_EQ(nullptr, GetModuleHandleA(library.c_str()));
    EXPECT_EQ(0, d.Terminate());
}

TEST_F(CorvaneClientDesktop, RefusesWhenTambyInitFailsAndSearchesAgainNextTime)
{
    Install("desktop-initfails", true, "FailCall=1\r\n");
    std::string library = client.dir + "\\TAMBYLIB.dll";
    DesktopScope d;
    // The setting given to Install makes this first attempt fail.
    EXPECT_EQ(0, d->desktopLoadLibrary());
    EXPECT_EQ(nullptr, GetModuleHandleA(library.c_str()));

    ASSERT_TRUE(support::WriteClientSettings(client, ""));
    // Made only now, because holding the library earlier would have kept it loaded and spoiled the
    // check above.
    HeldLibrary held(library);
    // The same desktop object tries again; the failure is not remembered.
    EXPECT_EQ(1, d->desktopLoadLibrary());
    // The failed attempt is not in this count, because the library was unloaded after it and
    // starts with fresh data.
    EXPECT_EQ(1, held.InitCount());
    EXPECT_EQ(1, d.Terminate());
    EXPECT_TRUE(held.NothingHeld());
}
