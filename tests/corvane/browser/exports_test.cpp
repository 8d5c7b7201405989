// Plain exports are reachable by their undecorated names, as a host finds them.
#include <windows.h>

#include <gtest/gtest.h>

TEST(CorvaneBrowserExports, CorvanePlainNames)
{
    HMODULE corvane = LoadLibraryA("Corvane.dll");
    ASSERT_NE(nullptr, corvane);
    for (const char* name : {"GetDBInfoFromDesktop", "DllMain"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(corvane, name)));
    }
    for (const char* decorated : {"GetDBInfoFromDesktop@16", "_GetDBInfoFromDesktop@16"}) {
        SCOPED_TRACE(decorated);
        EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(corvane, decorated)));
    }
    FreeLibrary(corvane);
}
