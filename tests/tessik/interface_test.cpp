// Tessik.dll as a host and the loader see it: three undecorated exports and nothing
// else, the client library imported by ordinal only, exactly the 24 numbers, and no
// platform call that tells a block's size.
#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "client/tambyapi.h"
#include "support/importtable.h"

namespace {

class TessikInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = LoadLibraryA("Tessik.dll");
        ASSERT_NE(nullptr, module);
    }
    void TearDown() override { FreeLibrary(module); }
    HMODULE module = nullptr;
};

}  // namespace

TEST_F(TessikInterface, ExportsThreePlainNames)
{
    const IMAGE_NT_HEADERS* nt = support::NtHeaders(module);
    ASSERT_NE(nullptr, nt);
    const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(0u, directory.VirtualAddress);
    const IMAGE_EXPORT_DIRECTORY* exports = support::ImageAt<const IMAGE_EXPORT_DIRECTORY>(module, directory.VirtualAddress);
    std::set<std::string> names;
    const DWORD* nameRvas = support::ImageAt<const DWORD>(module, exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(support::ImageAt<const char>(module, nameRvas[i]));
    EXPECT_EQ((std::set<std::string>{"GetViewEntry", "MakeRangeFromView", "TermTessik"}), names);
    EXPECT_EQ(3u, exports->NumberOfFunctions);
    for (const char* name : {"MakeRangeFromView", "GetViewEntry", "TermTessik"})
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
}

TEST_F(TessikInterface, ImportsTheClientByOrdinalOnly)
{
    std::set<WORD> ordinals;
    std::set<std::string> named;
    support::ForEachImport(module, "TAMBYLIB.dll", [&](const support::Import& import) {
        if (import.name)
            named.insert(import.name);
        else
            ordinals.insert(import.ordinal);
        return true;
    });
    EXPECT_TRUE(named.empty()) << "imports by name, the first: " << (named.empty() ? "" : *named.begin());
    std::set<WORD> expected;
#define TAMBY_EXPECTED_ORDINAL(name, ordinal) expected.insert(ordinal);
    TAMBY_TESSIK_IMPORTS(TAMBY_EXPECTED_ORDINAL)
#undef TAMBY_EXPECTED_ORDINAL
    EXPECT_EQ(24u, expected.size());
    EXPECT_EQ(expected, ordinals);
}

// The client's blocks are not the platform's: their sizes come from the interface and
// from the readable extent of memory, never from a platform call about a block.
TEST_F(TessikInterface, AsksThePlatformForNoBlockSize)
{
    std::set<std::string> named;
    support::ForEachImport(module, nullptr, [&](const support::Import& import) {
        if (import.name)
            named.insert(import.name);
        return true;
    });
    EXPECT_TRUE(named.count("VirtualQuery")) << "the readable extent of client memory";
    for (const char* sizing : {"GlobalSize", "GlobalHandle", "HeapSize", "LocalSize", "LocalHandle", "_msize"})
        EXPECT_FALSE(named.count(sizing)) << sizing;
}
