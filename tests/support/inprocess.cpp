// Corvane's process attach and detach for a program that links Corvane's code.
#include "inprocess.h"

#include <windows.h>

#include <gtest/gtest.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);

namespace support {

namespace {

const char kCorvaneDll[] = "Corvane.dll";

// Runs in RUN_ALL_TESTS, so after every static object of Corvane's is constructed
// (the loader calls a DLL's entry point only after its constructors too).
class CorvaneInProcess : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(AttachCorvaneInProcess()) << kCorvaneDll << " is loaded beside the Corvane linked in";
    }
    void TearDown() override
    {
        EXPECT_TRUE(DetachCorvaneInProcess()) << kCorvaneDll << " was loaded beside the Corvane linked in";
    }
};

::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new CorvaneInProcess);

}  // namespace

bool AttachCorvaneInProcess()
{
    if (GetModuleHandleA(kCorvaneDll))
        return false;
    DllMain(GetModuleHandleA(nullptr), DLL_PROCESS_ATTACH, nullptr);
    return true;
}

bool DetachCorvaneInProcess()
{
    DllMain(GetModuleHandleA(nullptr), DLL_PROCESS_DETACH, nullptr);
    return !GetModuleHandleA(kCorvaneDll);
}

}  // namespace support
