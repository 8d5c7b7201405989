// Walks of injected faults over a whole read of a view, the way an importer reads one:
// whichever call or allocation fails, the caller gets a status and, once it has
// released what it got, the library holds nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/libraryfixture.h"

using libtest::ClientFolder;

namespace {

// A release that an injected fault refused is made once more (a fault fires once), so
// that the walk checks the library's bookkeeping rather than this caller's.
template <typename Release>
void Released(Release release)
{
    if (!release())
        release();
}

// Opens the view, walks its design, reads all its entries and releases everything.
// 0, or a failure status.
STATUS ReadView()
{
    STATUS status = TambyInit();
    if (status != TAMBY_OK)
        return status;
    DBHANDLE db = 0;
    NOTEID view = 0;
    NOTEHANDLE note = 0;
    INDEXHANDLE index = 0;
    status = TBXDbOpen("faults.tdb", &db);
    if (status == TAMBY_OK && (status = TBXFindDesign(db, "V", TAMBY_NOTE_CLASS_VIEW, &view)) != TAMBY_OK)
        status = TBXFindDesignAlias(db, "V", TAMBY_NOTE_CLASS_VIEW, &view);
    if (status == TAMBY_OK)
        status = TBXNoteOpen(db, view, 0, &note);
    if (status == TAMBY_OK) {
        WORD type = 0;
        TAMBY_BLOCK value = {};
        DWORD length = 0;
        status = TBXNoteFindItem(note, "$ViewFormat", 11, nullptr, &type, &value, &length);
        BYTE* bytes = status == TAMBY_OK ? static_cast<BYTE*>(OSLockObject(value.memory)) : nullptr;
        if (status == TAMBY_OK && !bytes)
            status = TAMBY_ERR_INJECTED;
        if (bytes) {
            BYTE record[TAMBY_MEMSIZE_VIEW_COLUMN];
            const BYTE* at = bytes + value.offset + 2;
            WORD tableSize = TBXStructureSize(TAMBY_KIND_TABLE_FORMAT);
            WORD columnSize = TBXStructureSize(TAMBY_KIND_VIEW_COLUMN);
            if (tableSize == 0 || columnSize == 0 ||
                TBXReadStructure(at + tableSize, TAMBY_KIND_VIEW_COLUMN, record, 1) == 0) {
                status = TAMBY_ERR_INJECTED;
            } else {
                // The variable data follows the view's two column records.
                const BYTE* formula = at + tableSize + 2 * columnSize + record[TAMBY_VC_ITEM_SIZE] +
                                      record[TAMBY_VC_TITLE_SIZE];
                MEMHANDLE text = 0;
                WORD textLength = 0;
                status = TBXFormulaText(formula, 0, &text, &textLength);
                if (status == TAMBY_OK)
                    Released([&] { return OSMemFree(text) == TAMBY_OK; });
            }
            Released([&] { return OSUnlockObject(value.memory) != FALSE; });
        }
        Released([&] { return TBXNoteClose(note) == TAMBY_OK; });
    }
    if (status == TAMBY_OK)
        status = TBXIndexOpen(db, db, view, 0, &index);
    TAMBY_POSITION position = {};
    WORD signal = TAMBY_SIGNAL_MORE;
    while (status == TAMBY_OK && (signal & TAMBY_SIGNAL_MORE)) {
        MEMHANDLE buffer = 0;
        DWORD returned = 0;
        status = TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT,
                                     TAMBY_RETURN_ALL, 0x2081, &buffer, &returned, &signal);
        if (!buffer)
            continue;
        if (OSLockObject(buffer))
            Released([&] { return OSUnlockObject(buffer) != FALSE; });
        else
            status = TAMBY_ERR_INJECTED;
        Released([&] { return OSMemFree(buffer) == TAMBY_OK; });
    }
    if (index)
        Released([&] { return TBXIndexClose(index) == TAMBY_OK; });
    if (db)
        Released([&] { return TBXDbClose(db) == TAMBY_OK; });
    TambyTerm();
    return status;
}

class TambylibFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        tambywriter::Database database;
        tambywriter::View view = libtest::NumberView("V", 7, 2);
        view.columns[0].hasFormula = true;
        view.columns[0].formula = "Amount";
        database.views.push_back(view);
        ASSERT_TRUE(libtest::WriteDatabase(folder, "faults.tdb", database));
    }

    // The calls and allocations of a read without faults.
    TAMBY_DIAGNOSTICS CleanRun()
    {
        folder.Settings("EntriesPerRead=3\r\n");
        TambyDiagReset();
        EXPECT_EQ(TAMBY_OK, ReadView());
        EXPECT_TRUE(libtest::NothingHeld());
        return libtest::Diagnostics();
    }

    ClientFolder folder{"faults"};
};

// What a faulted read leaves held, named when anything is.
void ExpectNothingHeld(const TAMBY_DIAGNOSTICS& held)
{
    EXPECT_TRUE(libtest::NothingHeld()) << held.databases << " databases, " << held.notes << " notes, "
                                        << held.indexes << " indexes, " << held.memoryBlocks << " blocks, "
                                        << held.locks << " locks";
    EXPECT_EQ(0u, held.initCount);
}

}  // namespace

TEST_F(TambylibFaults, EveryAllocationCanFail)
{
    DWORD allocations = CleanRun().allocations;
    ASSERT_GT(allocations, 5u);
    for (DWORD n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        folder.Settings("EntriesPerRead=3\r\nFailAlloc=" + std::to_string(n) + "\r\n");
        TambyDiagReset();
        EXPECT_EQ(TAMBY_ERR_INJECTED, ReadView());
        EXPECT_EQ(1u, libtest::Diagnostics().faults);
        TAMBY_DIAGNOSTICS held = libtest::Diagnostics();
        ExpectNothingHeld(held);
    }
}

TEST_F(TambylibFaults, EveryCallCanFail)
{
    DWORD calls = CleanRun().calls;
    ASSERT_GT(calls, 20u);
    for (DWORD n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        folder.Settings("EntriesPerRead=3\r\nFailCall=" + std::to_string(n) + "\r\nFailStatus=0x777\r\n");
        TambyDiagReset();
        STATUS status = ReadView();
        TAMBY_DIAGNOSTICS held = libtest::Diagnostics();
        // No failure without the fault; a refused release was made again and succeeded.
        EXPECT_TRUE(status == TAMBY_OK || held.faults == 1) << status;
        EXPECT_EQ(n == calls ? 0u : 1u, held.faults);  // the last call is TambyTerm
        ExpectNothingHeld(held);
    }
}
