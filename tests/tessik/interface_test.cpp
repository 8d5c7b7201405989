// Tessik.dll as a host and the loader see it: three undecorated exports and nothing
// else, the client library imported by ordinal only, exactly the 24 numbers, and no
// platform call that tells a block's size made during an import.
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/client/tambyapi.h"
#include "tests/robustness/thunks.h"
#include "tests/support/importfixture.h"
#include "tests/support/importtable.h"

namespace {

class TessikInterface : public tessiktest::ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        module = LoadLibraryA("Tessik.dll");
        ASSERT_NE(nullptr, module);
    }
    void TearDown() override
    {
        FreeLibrary(module);
        ImportFixture::TearDown();
    }
    HMODULE module = nullptr;
};

// The platform functions Tessik called, by name, while recording is on.
std::vector<std::string> importNames;
std::set<std::string>* called;

void WINAPI NoteCall(DWORD id)
{
    DWORD error = GetLastError();
    if (called)
        called->insert(importNames[id]);
    SetLastError(error);
}

}  // namespace

using tessiktest::json;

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
// from the readable extent of memory, never from a platform call about a block. Every
// platform function Tessik imports by name passes through a thunk that notes it, and
// an import that converts every kind of value, an inherited text list among them,
// calls none that tells a block's size, nor looks one up at run time.
TEST_F(TessikInterface, AsksThePlatformForNoBlockSize)
{
    std::vector<std::unique_ptr<support::SlotPatch>> patches;
    support::ForEachImport(module, nullptr, [&](const support::Import& import) {
        if (!import.name)
            return true;
        importNames.push_back(import.name);
        void* thunk = robust::MakeThunk(NoteCall, static_cast<DWORD>(importNames.size() - 1), *import.slot);
        EXPECT_NE(nullptr, thunk) << import.name;
        if (thunk)
            patches.emplace_back(new support::SlotPatch(import.slot, thunk));
        return true;
    });
    using tessiktest::Entry;
    using tessiktest::Text;
    json columns = json::array({tessiktest::Column("T"), tessiktest::Column("N"), tessiktest::Column("L")});
    json entries = json::array({
        Entry({Text("a"), tessiktest::Number(1), {{"textlist", {"x", "y"}}}}, 0),
        Entry({Text("b"), {{"time", "2026-12-22"}}, nullptr}, 1),
    });
    Build("sizes.tdb", tessiktest::Database(json::array({tessiktest::View("v", columns, entries)})));
    std::set<std::string> calls;
    called = &calls;
    tessiktest::ImportResult r = Import("sizes.tdb", "v");
    called = nullptr;
    patches.clear();
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ("'x,y", r.table.At(3, 3).value_or("<null>"));
    EXPECT_FALSE(calls.empty()) << "no platform call noted";
    for (const char* sizing :
         {"GlobalSize", "GlobalHandle", "HeapSize", "LocalSize", "LocalHandle", "_msize", "GetProcAddress"})
        EXPECT_FALSE(calls.count(sizing)) << sizing;
}
