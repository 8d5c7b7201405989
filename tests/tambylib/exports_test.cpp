// Every export is there under its undecorated name and its fixed ordinal.
#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "corvane/client/entrypoints.h"
#include "corvane/client/tambyapi.h"
#include "tests/support/libraryfixture.h"

namespace {

// Looks up the exports of the loaded TAMBYLIB.dll and checks that name and ordinal lead to one
// address. Both tables are expanded from the client headers' macro lists, so they follow those
// lists without edits here. The last test calls functions directly to pin down their statuses and
// what they write to their outputs.
struct Export {
    const char* name;
    WORD ordinal;
};

// Tessik's imports, then the names that only Corvane binds and the test exports.
#define TESSIK_IMPORT(name, ordinal) {#name, ordinal},
// EXPORT(OSMemAlloc) becomes {"OSMemAlloc", TAMBY_ORD_OSMemAlloc}, so a name without an ordinal
// constant does not compile.
#define EXPORT(name) {#name, TAMBY_ORD_##name}
const Export kExports[] = {
    TAMBY_TESSIK_IMPORTS(TESSIK_IMPORT)
    EXPORT(TBXDbGetSpecialNoteID), EXPORT(TBXDbReadObject), EXPORT(OSMemAlloc), EXPORT(OSMemRealloc),
    EXPORT(OSGetEnvironmentString), EXPORT(OSGetDataDirectory), EXPORT(NSGetServerList), EXPORT(DNAbbreviate),
    EXPORT(TBXSearch), EXPORT(TBXGetSummaryValue), EXPORT(OSLoadString), EXPORT(OSPathNetParse),
    EXPORT(TambyDiagnostics), EXPORT(TambyDiagReset), EXPORT(TambyBlockSize), EXPORT(TambyDesignName),
};
#undef EXPORT
#undef TESSIK_IMPORT

// The names that Corvane binds, in its order.
#define BOUND_NAME(name) #name,
const char* const kBoundNames[] = {TAMBY_ENTRY_POINTS(BOUND_NAME)};
#undef BOUND_NAME

}  // namespace

TEST(TambylibExports, EveryNameAndOrdinalNameTheSameFunction)
{
    // Only finds a module already in the process; it does not load one.
    HMODULE library = GetModuleHandleA("TAMBYLIB.dll");
    ASSERT_NE(nullptr, library);
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(library, e.name);
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(e.ordinal));
        // Needed before the comparison: two failed lookups would be equal as well.
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(byName, byOrdinal);
    }
}

TEST(TambylibExports, TheTwentyOneBoundNamesArePresent)
{
    HMODULE library = GetModuleHandleA("TAMBYLIB.dll");
    ASSERT_NE(nullptr, library);
    for (const char* name : kBoundNames)
        EXPECT_NE(nullptr, GetProcAddress(library, name)) << name;
    // Decorated stdcall names are not exported.
    EXPECT_EQ(nullptr, GetProcAddress(library, "TambyInit@0"));
    EXPECT_EQ(nullptr, GetProcAddress(library, "_TambyInit@0"));
}

TEST(TambylibExports, TheFourUncalledNamesAnswerWithAStatus)
{
    libtest::ClientFolder folder("unused");
    libtest::Session session;
    // A nonzero start shows that the refused call clears the handle.
    MEMHANDLE list = 0x55;
    char out[64] = "x";
    EXPECT_EQ(TAMBY_ERR_NOT_SUPPORTED, NSGetServerList(nullptr, &list));
    EXPECT_EQ(0u, list);
    EXPECT_EQ(TAMBY_ERR_NOT_SUPPORTED, TBXSearch(0, "SELECT @All", nullptr, nullptr));
    EXPECT_EQ(TAMBY_ERR_NOT_SUPPORTED, TBXGetSummaryValue(nullptr, "Date", out, sizeof out));
    EXPECT_STREQ("", out);
    // The result is the length without the terminator, here 14.
    EXPECT_EQ(strlen("File not found"), OSLoadString(nullptr, TAMBY_ERR_FILE_NOT_FOUND, out, sizeof out));
    EXPECT_STREQ("File not found", out);
    EXPECT_EQ(0, OSLoadString(nullptr, 0x7777, out, sizeof out));
    // A text that does not fit in the 4 bytes gives 0, not a shortened length.
    EXPECT_EQ(0, OSLoadString(nullptr, TAMBY_ERR_FILE_NOT_FOUND, out, 4));
}
