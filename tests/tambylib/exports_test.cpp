// Every export is there under its undecorated name and its fixed ordinal.
#include <windows.h>

#include <gtest/gtest.h>

#include "tambyapi.h"

namespace {

struct Export {
    const char* name;
    WORD ordinal;
};

#define EXPORT(name) {#name, TAMBY_ORD_##name}
const Export kExports[] = {
    EXPORT(TambyInit), EXPORT(TambyTerm), EXPORT(OSPathNetConstruct), EXPORT(OSTranslate), EXPORT(TBXDbOpen),
    EXPORT(TBXDbClose), EXPORT(OSMemFree), EXPORT(OSLockObject), EXPORT(OSUnlockObject), EXPORT(TBXFindDesign),
    EXPORT(TBXFindDesignAlias), EXPORT(TBXNoteOpen), EXPORT(TBXNoteClose), EXPORT(TBXNoteFindItem),
    EXPORT(TBXReadStructure), EXPORT(TBXStructureSize), EXPORT(TBXFormulaText), EXPORT(TBXIndexOpen),
    EXPORT(TBXIndexUpdate), EXPORT(TBXIndexClose), EXPORT(TBXIndexReadEntries), EXPORT(TBXTimeToText),
    EXPORT(TBXListSize), EXPORT(TBXListItem), EXPORT(TBXDbGetSpecialNoteID), EXPORT(TBXDbReadObject),
    EXPORT(OSMemAlloc), EXPORT(OSMemRealloc), EXPORT(OSGetEnvironmentString), EXPORT(OSGetDataDirectory),
    EXPORT(NSGetServerList), EXPORT(DNAbbreviate), EXPORT(TBXSearch), EXPORT(TBXGetSummaryValue),
    EXPORT(OSLoadString), EXPORT(OSPathNetParse), EXPORT(TambyDiagnostics), EXPORT(TambyDiagReset),
};
#undef EXPORT

// The names that Corvane binds, in its order.
const char* const kBoundNames[] = {
    "TambyInit", "TambyTerm", "TBXDbOpen", "TBXDbClose", "TBXDbGetSpecialNoteID", "TBXDbReadObject",
    "OSMemAlloc", "OSMemRealloc", "OSMemFree", "OSLockObject", "OSUnlockObject", "OSPathNetConstruct",
    "OSGetEnvironmentString", "OSGetDataDirectory", "NSGetServerList", "DNAbbreviate", "TBXSearch",
    "TBXGetSummaryValue", "OSLoadString", "OSTranslate", "OSPathNetParse",
};

}  // namespace

TEST(TambylibExports, EveryNameAndOrdinalNameTheSameFunction)
{
    HMODULE library = GetModuleHandleA("TAMBYLIB.dll");
    ASSERT_NE(nullptr, library);
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(library, e.name);
        FARPROC byOrdinal = GetProcAddress(library, MAKEINTRESOURCEA(e.ordinal));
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
