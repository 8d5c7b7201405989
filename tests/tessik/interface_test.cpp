// Tessik.dll as a host and the loader see it: three undecorated exports and nothing
// else, the client library imported by ordinal only, exactly the 24 numbers, and no
// platform call that tells a block's size.
#include <windows.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "client/tambyapi.h"

namespace {

template <typename T>
const T* At(HMODULE module, DWORD rva)
{
    return reinterpret_cast<const T*>(reinterpret_cast<const BYTE*>(module) + rva);
}

const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int index)
{
    const IMAGE_DOS_HEADER* dos = At<IMAGE_DOS_HEADER>(module, 0);
    const IMAGE_NT_HEADERS* nt = At<IMAGE_NT_HEADERS>(module, dos->e_lfanew);
    return nt->OptionalHeader.DataDirectory[index];
}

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
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
    ASSERT_NE(0u, directory.VirtualAddress);
    const IMAGE_EXPORT_DIRECTORY* exports = At<IMAGE_EXPORT_DIRECTORY>(module, directory.VirtualAddress);
    std::set<std::string> names;
    const DWORD* nameRvas = At<DWORD>(module, exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.insert(At<char>(module, nameRvas[i]));
    EXPECT_EQ((std::set<std::string>{"GetViewEntry", "MakeRangeFromView", "TermTessik"}), names);
    EXPECT_EQ(3u, exports->NumberOfFunctions);
    for (const char* name : {"MakeRangeFromView", "GetViewEntry", "TermTessik"})
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(module, name))) << name;
}

TEST_F(TessikInterface, ImportsTheClientByOrdinalOnly)
{
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(0u, directory.VirtualAddress);
    std::set<WORD> ordinals;
    bool found = false;
    for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); d->Name;
         ++d) {
        if (lstrcmpiA(At<char>(module, d->Name), "TAMBYLIB.dll") != 0)
            continue;
        found = true;
        for (const IMAGE_THUNK_DATA32* thunk = At<IMAGE_THUNK_DATA32>(module, d->OriginalFirstThunk);
             thunk->u1.Ordinal; ++thunk) {
            EXPECT_TRUE(IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal)) << "an import by name";
            ordinals.insert(static_cast<WORD>(IMAGE_ORDINAL32(thunk->u1.Ordinal)));
        }
    }
    EXPECT_TRUE(found);
    std::set<WORD> expected = {TAMBY_ORD_TambyInit,         TAMBY_ORD_TambyTerm,          TAMBY_ORD_OSPathNetConstruct,
                               TAMBY_ORD_OSTranslate,       TAMBY_ORD_TBXDbOpen,          TAMBY_ORD_TBXDbClose,
                               TAMBY_ORD_OSMemFree,         TAMBY_ORD_OSLockObject,       TAMBY_ORD_OSUnlockObject,
                               TAMBY_ORD_TBXFindDesign,     TAMBY_ORD_TBXFindDesignAlias, TAMBY_ORD_TBXNoteOpen,
                               TAMBY_ORD_TBXNoteClose,      TAMBY_ORD_TBXNoteFindItem,    TAMBY_ORD_TBXReadStructure,
                               TAMBY_ORD_TBXStructureSize,  TAMBY_ORD_TBXFormulaText,     TAMBY_ORD_TBXIndexOpen,
                               TAMBY_ORD_TBXIndexUpdate,    TAMBY_ORD_TBXIndexClose,      TAMBY_ORD_TBXIndexReadEntries,
                               TAMBY_ORD_TBXTimeToText,     TAMBY_ORD_TBXListSize,        TAMBY_ORD_TBXListItem};
    EXPECT_EQ(expected, ordinals);
}

// The client's blocks are not the platform's: their sizes come from the interface and
// from the readable extent of memory, never from a platform call about a block.
TEST_F(TessikInterface, AsksThePlatformForNoBlockSize)
{
    const IMAGE_DATA_DIRECTORY& directory = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
    ASSERT_NE(0u, directory.VirtualAddress);
    std::set<std::string> named;
    for (const IMAGE_IMPORT_DESCRIPTOR* d = At<IMAGE_IMPORT_DESCRIPTOR>(module, directory.VirtualAddress); d->Name;
         ++d) {
        for (const IMAGE_THUNK_DATA32* thunk = At<IMAGE_THUNK_DATA32>(module, d->OriginalFirstThunk);
             thunk->u1.Ordinal; ++thunk) {
            if (!IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal))
                named.insert(At<IMAGE_IMPORT_BY_NAME>(module, thunk->u1.AddressOfData)->Name);
        }
    }
    EXPECT_TRUE(named.count("VirtualQuery")) << "the readable extent of client memory";
    for (const char* sizing : {"GlobalSize", "GlobalHandle", "HeapSize", "LocalSize", "LocalHandle", "_msize"})
        EXPECT_FALSE(named.count(sizing)) << sizing;
}
