// Corvane's OLE reference count and its load and unload work. The test loads the DLL
// itself, as a host does, and counts OleInitialize/OleUninitialize through Corvane's
// import table, so that every initialisation and uninitialisation is seen, including
// those of DllMain at unload.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "tests/support/importtable.h"

namespace {

int oleInitializeCalls;
int oleUninitializeCalls;
bool failOleInitialize;
DWORD buildVersion;
void* realOleInitialize;
void* realOleUninitialize;

HRESULT WINAPI CountingOleInitialize(LPVOID reserved)
{
    ++oleInitializeCalls;
    if (failOleInitialize)
        return E_OUTOFMEMORY;
    return reinterpret_cast<HRESULT(WINAPI*)(LPVOID)>(realOleInitialize)(reserved);
}

void WINAPI CountingOleUninitialize()
{
    ++oleUninitializeCalls;
    reinterpret_cast<void(WINAPI*)()>(realOleUninitialize)();
}

DWORD WINAPI FakeBuildVersion()
{
    return buildVersion;
}

// Whether this thread has OLE (COM in a single-threaded apartment) right now.
bool OleActive()
{
    HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(result))
        CoUninitialize();
    return result == S_FALSE;
}

class CorvaneBrowserOleReferences : public ::testing::Test {
protected:
    void Load()
    {
        oleInitializeCalls = 0;
        oleUninitializeCalls = 0;
        failOleInitialize = false;
        corvane = LoadLibraryA("Corvane.dll");
        ASSERT_NE(nullptr, corvane);
        initialize = Export<int (*)()>("_Z16ldlistInitializev");
        terminate = Export<int (*)()>("_Z15ldlistTerminatev");
        instance = Export<void* (*)()>("_Z17ldlistGetInstancev");
        servicesRes = Export<int (*)(void**)>("_Z22servicesGetServicesResPP3res");
        ASSERT_TRUE(initialize && terminate && instance && servicesRes);
        // Left in place: the import table goes away with the module, and DllMain's
        // calls at unload must be counted too.
        ASSERT_TRUE(support::HookImport(corvane, "ole32.dll", "OleInitialize",
                                        reinterpret_cast<void*>(CountingOleInitialize), &realOleInitialize));
        ASSERT_TRUE(support::HookImport(corvane, "ole32.dll", "OleUninitialize",
                                        reinterpret_cast<void*>(CountingOleUninitialize), &realOleUninitialize));
    }
    template <typename Function>
    Function Export(const char* decorated)
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(corvane, decorated)));
    }
    void Unload()
    {
        FreeLibrary(corvane);
        corvane = nullptr;
    }
    void TearDown() override
    {
        if (corvane)
            Unload();
    }

    HMODULE corvane = nullptr;
    int (*initialize)() = nullptr;
    int (*terminate)() = nullptr;
    void* (*instance)() = nullptr;
    int (*servicesRes)(void**) = nullptr;
};

}  // namespace

TEST_F(CorvaneBrowserOleReferences, LoadHoldsOneReferenceThatOnlyUnloadDrops)
{
    ASSERT_FALSE(OleActive());
    Load();
    EXPECT_TRUE(OleActive());
    EXPECT_EQ(static_cast<void*>(corvane), instance());
    void* resources = nullptr;
    EXPECT_EQ(1, servicesRes(&resources));  // the service resource made at attach
    EXPECT_NE(nullptr, resources);

    EXPECT_EQ(1, initialize());
    EXPECT_EQ(1, initialize());
    EXPECT_EQ(1, terminate());
    EXPECT_EQ(1, terminate());
    EXPECT_EQ(0, oleInitializeCalls);
    EXPECT_EQ(0, oleUninitializeCalls);
    EXPECT_TRUE(OleActive());

    Unload();
    EXPECT_EQ(1, oleUninitializeCalls);
    EXPECT_FALSE(OleActive());
}

TEST_F(CorvaneBrowserOleReferences, UnloadEndsOleOnceWhateverCallersStillHold)
{
    Load();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(1, initialize());
    Unload();
    EXPECT_EQ(0, oleInitializeCalls);
    EXPECT_EQ(1, oleUninitializeCalls);
    EXPECT_FALSE(OleActive());
}

// OLE already initialised on the thread: OleInitialize answers S_FALSE, the count starts
// at 2, and the matching OleUninitialize comes from the second terminate.
TEST_F(CorvaneBrowserOleReferences, ThreadWithOleAlreadyStartsAtTwo)
{
    ASSERT_EQ(S_OK, OleInitialize(nullptr));
    Load();
    EXPECT_EQ(1, terminate());
    EXPECT_EQ(0, oleUninitializeCalls);
    EXPECT_EQ(1, terminate());
    EXPECT_EQ(1, oleUninitializeCalls);
    EXPECT_EQ(1, terminate());  // at 0: stays there, no further call
    EXPECT_EQ(1, oleUninitializeCalls);
    EXPECT_TRUE(OleActive());   // the test's own initialisation

    EXPECT_EQ(1, initialize());  // from 0 again: S_FALSE, so 2
    EXPECT_EQ(1, oleInitializeCalls);
    Unload();                    // forced to 1, ended once
    EXPECT_EQ(2, oleUninitializeCalls);
    EXPECT_TRUE(OleActive());
    OleUninitialize();
    EXPECT_FALSE(OleActive());
}

// From a count of 0, the first reference checks the OLE build and OleInitialize's result.
TEST_F(CorvaneBrowserOleReferences, FirstReferenceNeedsBuild23Minor639AndOle)
{
    Load();
    EXPECT_EQ(1, terminate());  // the load's reference: now at 0
    EXPECT_FALSE(OleActive());
    ASSERT_TRUE(support::HookImport(corvane, "ole32.dll", "CoBuildVersion", reinterpret_cast<void*>(FakeBuildVersion),
                                    nullptr));
    struct Case { const char* name; WORD major; WORD minor; bool oleFails; int result; } cases[] = {
        {"23.639", 23, 639, false, 1},
        {"23.824", 23, 824, false, 1},
        {"23.638", 23, 638, false, 0},
        {"22.900", 22, 900, false, 0},
        {"24.0", 24, 0, false, 0},
        {"OleInitialize fails", 23, 700, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildVersion = MAKELONG(c.minor, c.major);
        failOleInitialize = c.oleFails;
        int initCalls = oleInitializeCalls;
        int uninitCalls = oleUninitializeCalls;
        EXPECT_EQ(c.result, initialize());
        bool versionPassed = c.major == 23 && c.minor >= 639;
        EXPECT_EQ(versionPassed ? 1 : 0, oleInitializeCalls - initCalls);
        EXPECT_EQ(c.result == 1, OleActive());
        EXPECT_EQ(1, terminate());  // back to 0; ends OLE only when it was started
        EXPECT_EQ(c.result, oleUninitializeCalls - uninitCalls);
        EXPECT_FALSE(OleActive());
    }
    int uninitCalls = oleUninitializeCalls;
    Unload();  // count 0: nothing to end
    EXPECT_EQ(uninitCalls, oleUninitializeCalls);
}
