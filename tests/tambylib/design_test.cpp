// Design lookup by name and alias, notes and items, the "$ViewFormat" records in their
// stored forms, formula texts and text lists.
#include <windows.h>

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "tambylib/format/stored.h"
#include "tambylib/tambydiag.h"
#include "tests/support/libraryfixture.h"

using libtest::ClientFolder;
using libtest::Session;

namespace {

// Runs the library's lookup, note, structure, formula and text list calls against a small database
// written anew for each test. DesignView supplies both the view that SetUp writes and the values
// the round trip is compared with. A view is reached by finding its id, opening the note, finding
// the item and locking its memory; ReadDesign then walks the locked bytes. Whatever a test takes
// it must release, since TearDown closes the database and expects nothing held. Refused calls are
// tallied, and TakeRefused empties the tally as it reports it.
tambywriter::View DesignView()
{
    tambywriter::View view;
    view.name = "売上 By Date";
    view.aliases = {"ByDate", "Sales"};
    view.formatFlags = 0x01;
    tambywriter::Column date;
    date.item = "Date";
    date.title = "日付";
    date.hasFormula = true;
    date.formula = "@Text(Date)";
    date.flags = 0x0020;
    tambywriter::Column amount;
    amount.item = "Amount";
    amount.title = "金額";
    // Without a formula this column has formula size 0, so in the stored data its constant follows
    // the title directly.
    amount.constant = "0";
    // Formula present but without text, and no item, title or constant. Its formula size must
    // still be above 0, which tells it from a column that has no formula at all.
    tambywriter::Column empty;
    empty.hasFormula = true;  // a compiled formula of no text
    empty.flags = 0x0140;
    view.columns = {date, amount, empty};
    return view;
}

// A failed ASSERT in SetUp skips the test body, but TearDown still runs.
class TambylibDesign : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(TAMBY_OK, session.status);
        tambywriter::Database database;
        database.views.push_back(DesignView());
        database.views.push_back(libtest::NumberView("Other", 1, 1));
        // The file must be complete before the open below, which finds it by its bare name.
        ASSERT_TRUE(libtest::WriteDatabase(folder, "design.tdb", database));
        ASSERT_EQ(TAMBY_OK, TBXDbOpen("design.tdb", &db));
    }
    void TearDown() override
    {
        // A test must leave db open for this close. The check for held handles comes second
        // because an open database would itself count as held.
        EXPECT_EQ(TAMBY_OK, TBXDbClose(db));
        EXPECT_TRUE(libtest::NothingHeld());
    }

    // Members are destroyed in reverse order, so the session ends before the folder object does.
    ClientFolder folder{"design"};
    Session session;
    DBHANDLE db = 0;
};

// One decoded column. The formula size is kept beside the text because an empty formula and a
// missing one both give an empty string.
struct DesignColumn {
    WORD flags = 0;
    std::string item, title, formula, constant;
    WORD formulaSize = 0;
};

std::string FormulaText(const BYTE* formula)
{
    MEMHANDLE text = 0;
    WORD length = 0;
    // EXPECT, not ASSERT: a fatal assertion needs a function that returns void.
    EXPECT_EQ(TAMBY_OK, TBXFormulaText(formula, 0, &text, &length));
    libtest::Locked block(text);
    return std::string(reinterpret_cast<char*>(block.bytes), length);
}

// The walk a caller makes over a locked "$ViewFormat" value: records read with
// TBXReadStructure, the position advanced by TBXStructureSize.
void ReadDesign(const BYTE* value, BYTE* version, BYTE* flags, std::vector<DesignColumn>* columns)
{
    // The value starts with its type WORD, which is no part of the records, so the walk begins two
    // bytes in.
    const BYTE* at = value + 2;
    BYTE header[TAMBY_MEMSIZE_VIEW_FORMAT_HEADER];
    // Reads succeed when they return the in-memory size, not the stored one. A failed ASSERT
    // leaves only this function, so callers must check the column count before they index the
    // result.
    ASSERT_EQ(TAMBY_MEMSIZE_VIEW_FORMAT_HEADER, TBXReadStructure(at, TAMBY_KIND_VIEW_FORMAT_HEADER, header, 1));
    *version = header[TAMBY_VFH_VERSION];
    *flags = header[TAMBY_VFH_FLAGS];
    BYTE table[TAMBY_MEMSIZE_TABLE_FORMAT];
    // Read at the same address as the header: the table record begins with the header, so the
    // position has not moved, and the two decoded copies must agree.
    ASSERT_EQ(TAMBY_MEMSIZE_TABLE_FORMAT, TBXReadStructure(at, TAMBY_KIND_TABLE_FORMAT, table, 1));
    EXPECT_EQ(0, memcmp(table + TAMBY_TF_HEADER, header, 2));
    WORD count = tambyfmt::WordAt(table, TAMBY_TF_COLUMNS);
    // Advance by the stored size; the in-memory size of the buffer is a different number and would
    // land inside or beyond the next record.
    at += TBXStructureSize(TAMBY_KIND_TABLE_FORMAT);
    // All column records come first, then the variable data of all columns. With three columns the
    // data starts three stored record sizes further on, so two positions move through the value
    // side by side.
    const BYTE* data = at + count * TBXStructureSize(TAMBY_KIND_VIEW_COLUMN);
    for (WORD i = 0; i < count; ++i) {
        BYTE record[TAMBY_MEMSIZE_VIEW_COLUMN];
        ASSERT_EQ(TAMBY_MEMSIZE_VIEW_COLUMN, TBXReadStructure(at, TAMBY_KIND_VIEW_COLUMN, record, 1));
        at += TBXStructureSize(TAMBY_KIND_VIEW_COLUMN);
        DesignColumn column;
        column.flags = tambyfmt::WordAt(record, TAMBY_VC_FLAGS);
        // The record holds only sizes. The bytes follow in the order item, title, formula,
        // constant with nothing between them, so one wrong size shifts everything after it. For
        // the second column that is 6 bytes of "Amount", the title, no formula and 1 byte of "0".
        WORD item = tambyfmt::WordAt(record, TAMBY_VC_ITEM_SIZE), title = tambyfmt::WordAt(record, TAMBY_VC_TITLE_SIZE);
        column.formulaSize = tambyfmt::WordAt(record, TAMBY_VC_FORMULA_SIZE);
        WORD constant = tambyfmt::WordAt(record, TAMBY_VC_CONSTANT_SIZE);
        column.item.assign(reinterpret_cast<const char*>(data), item);
        data += item;
        column.title.assign(reinterpret_cast<const char*>(data), title);
        data += title;
        // With size 0 the position is already at the constant or the next column's data, where no
        // formula starts.
        if (column.formulaSize > 0)
            column.formula = FormulaText(data);
        data += column.formulaSize;
        column.constant.assign(reinterpret_cast<const char*>(data), constant);
        data += constant;
        columns->push_back(column);
    }
}

}  // namespace

// The two lookups do not overlap: one matches only the name, the other only the aliases, so a
// caller that accepts both has to try both. Matching is exact, down to case and trailing blanks.
TEST_F(TambylibDesign, NamesByTheFirstLookupAliasesOnlyByTheSecond)
{
    NOTEID byName = 0, byAlias = 0, other = 0, id = 0;
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "売上 By Date", TAMBY_NOTE_CLASS_VIEW, &byName));
    ASSERT_EQ(TAMBY_OK, TBXFindDesignAlias(db, "ByDate", TAMBY_NOTE_CLASS_VIEW, &byAlias));
    EXPECT_EQ(byName, byAlias);
    ASSERT_EQ(TAMBY_OK, TBXFindDesignAlias(db, "Sales", TAMBY_NOTE_CLASS_VIEW, &id));
    EXPECT_EQ(byName, id);
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "Other", TAMBY_NOTE_CLASS_VIEW, &other));
    EXPECT_NE(byName, other);
    struct Case {
        const char* name;
        bool alias;
        const char* text;
        WORD noteClass;
        STATUS expected;
    } refused[] = {
        {"alias by the first lookup", false, "ByDate", TAMBY_NOTE_CLASS_VIEW, TAMBY_ERR_NOT_FOUND},
        {"name by the second lookup", true, "売上 By Date", TAMBY_NOTE_CLASS_VIEW, TAMBY_ERR_NOT_FOUND},
        {"other case", false, "other", TAMBY_NOTE_CLASS_VIEW, TAMBY_ERR_NOT_FOUND},
        {"trailing blank", false, "Other ", TAMBY_NOTE_CLASS_VIEW, TAMBY_ERR_NOT_FOUND},
        {"another note class", false, "Other", 1, TAMBY_ERR_NOT_SUPPORTED},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // A value that is no result, so the check for 0 below shows that a refused lookup clears
        // the id.
        id = 0x55;
        STATUS status = c.alias ? TBXFindDesignAlias(db, c.text, c.noteClass, &id)
                                : TBXFindDesign(db, c.text, c.noteClass, &id);
        EXPECT_EQ(c.expected, status);
        EXPECT_EQ(0u, id);
    }
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXFindDesign(db + 1, "Other", TAMBY_NOTE_CLASS_VIEW, &id));
    // Far longer than the names in the file: answered as not found, like other names without a
    // match.
    std::string tooLong(5000, 'x');
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXFindDesign(db, tooLong.c_str(), TAMBY_NOTE_CLASS_VIEW, &id));
    // Only the call with db + 1 is tallied. Lookups that find nothing, or name an unsupported
    // class, are ordinary answers.
    EXPECT_EQ("bad handles 1", libtest::TakeRefused());
}

// One index runs over names and aliases together: a view's name, then its aliases in their written
// order, then the next view. Two views with two aliases on the first make entries 0 to 3.
TEST_F(TambylibDesign, DesignNamesInTheFilesOrder)
{
    NOTEID first = 0, second = 0;
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "売上 By Date", TAMBY_NOTE_CLASS_VIEW, &first));
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "Other", TAMBY_NOTE_CLASS_VIEW, &second));
    struct Entry {
        NOTEID id;
        WORD kind;
        std::string name;
    } expected[] = {{first, TAMBY_DESIGN_NAME, "売上 By Date"},
                    {first, TAMBY_DESIGN_ALIAS, "ByDate"},
                    {first, TAMBY_DESIGN_ALIAS, "Sales"},
                    {second, TAMBY_DESIGN_NAME, "Other"}};
    char name[64];
    NOTEID id = 0;
    WORD kind = 0, length = 0;
    for (DWORD i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(TAMBY_OK, TambyDesignName(db, i, &id, &kind, name, sizeof name, &length));
        EXPECT_EQ(expected[i].id, id);
        EXPECT_EQ(expected[i].kind, kind);
        EXPECT_EQ(expected[i].name, std::string(name, length));
    }
    // The first index past the end answers not found, so a caller can count up until it gets this
    // status.
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TambyDesignName(db, 4, &id, &kind, name, sizeof name, &length));
    // Too small a buffer: the length, nothing written.
    name[0] = '#';
    // Three bytes cannot hold the first name, but the length comes back in full and lets a caller
    // retry with a large enough buffer.
    EXPECT_EQ(TAMBY_ERR_RANGE, TambyDesignName(db, 0, &id, &kind, name, 3, &length));
    EXPECT_EQ(expected[0].name.size(), length);
    EXPECT_EQ('#', name[0]);
    // A null buffer with a size above 0 is a bad parameter, not a request for the length.
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TambyDesignName(db, 0, &id, &kind, nullptr, 3, &length));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TambyDesignName(db + 1, 0, &id, &kind, name, sizeof name, &length));
    EXPECT_EQ("bad handles 1", libtest::TakeRefused());
}

// Writes DesignView, reads it back through the stored records and compares field by field, then
// checks who owns the value's memory and in which order it must be released.
TEST_F(TambylibDesign, ViewFormatRoundTripsThroughTheStoredForms)
{
    NOTEID view = 0;
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "売上 By Date", TAMBY_NOTE_CLASS_VIEW, &view));
    NOTEHANDLE note = 0;
    ASSERT_EQ(TAMBY_OK, TBXNoteOpen(db, view, 0, &note));
    WORD type = 0;
    TAMBY_BLOCK value = {};
    DWORD length = 0;
    // The name is passed with its length, 11 bytes for "$ViewFormat".
    ASSERT_EQ(TAMBY_OK, TBXNoteFindItem(note, "$ViewFormat", 11, nullptr, &type, &value, &length));
    EXPECT_EQ(TAMBY_TYPE_VIEW_FORMAT, type);
    EXPECT_GT(value.offset, 0u);  // the value does not start the block: callers must add the offset
    BYTE* base = static_cast<BYTE*>(OSLockObject(value.memory));
    ASSERT_NE(nullptr, base);
    EXPECT_EQ(TAMBY_TYPE_VIEW_FORMAT, tambyfmt::WordAt(base + value.offset, 0));

    BYTE version = 0, flags = 0;
    std::vector<DesignColumn> columns;
    ReadDesign(base + value.offset, &version, &flags, &columns);
    EXPECT_EQ(1, version);
    EXPECT_EQ(0x01, flags);
    const tambywriter::View expected = DesignView();
    // Fatal, because the loop below indexes both vectors with the same i.
    ASSERT_EQ(expected.columns.size(), columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected.columns[i].flags, columns[i].flags);
        EXPECT_EQ(expected.columns[i].item, columns[i].item);
        EXPECT_EQ(expected.columns[i].title, columns[i].title);
        EXPECT_EQ(expected.columns[i].formula, columns[i].formula);
        // Matters for the third column, whose formula text is empty although a compiled formula is
        // stored.
        EXPECT_EQ(expected.columns[i].hasFormula, columns[i].formulaSize > 0);
        EXPECT_EQ(expected.columns[i].constant, columns[i].constant);
    }
    // The note owns its value memory: not the caller's to free, and not counted.
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, OSMemFree(value.memory));
    EXPECT_EQ(0u, libtest::Diagnostics().memoryBlocks);
    // A note cannot be closed while its value is locked. The refusal leaves it open, as the
    // successful close after the unlock shows.
    EXPECT_EQ(TAMBY_ERR_LOCKED, TBXNoteClose(note));
    EXPECT_TRUE(OSUnlockObject(value.memory));
    EXPECT_EQ(TAMBY_OK, TBXNoteClose(note));
    // Closing the note ended its value memory too, so the old handle no longer locks.
    EXPECT_EQ(nullptr, OSLockObject(value.memory));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXNoteClose(note));
    // The three bad handles are the attempt to free the note's memory, the lock after the close
    // and the second close; the locked release is the close that came too early.
    EXPECT_EQ("bad handles 3, releases of locked blocks 1", libtest::TakeRefused());
}

TEST_F(TambylibDesign, NotesAndItemsRefuseBadArguments)
{
    NOTEID view = 0;
    ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, "Other", TAMBY_NOTE_CLASS_VIEW, &view));
    NOTEHANDLE note = 0;
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXNoteOpen(db, 0x999, 0, &note));
    // The open flags must be 0.
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXNoteOpen(db, view, 1, &note));
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXNoteOpen(db + 1, view, 0, &note));
    NOTEID workspace = 0;
    ASSERT_EQ(TAMBY_OK, TBXDbGetSpecialNoteID(db, 1, &workspace));
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXNoteOpen(db, workspace, 0, &note));  // a raw object, not a note
    ASSERT_EQ(TAMBY_OK, TBXNoteOpen(db, view, 0, &note));
    WORD type = 0;
    TAMBY_BLOCK value = {};
    DWORD length = 0;
    int reserved = 0;
    // The given length decides the name, not the terminator: 10 bytes make "$ViewForma", which is
    // not in the note.
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXNoteFindItem(note, "$ViewFormat", 10, nullptr, &type, &value, &length));
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXNoteFindItem(note, "$VIEWFORMAT", 11, nullptr, &type, &value, &length));
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXNoteFindItem(note, "$ViewFormat", 11, &reserved, &type, &value, &length));
    // A database handle is not accepted where a note handle belongs.
    EXPECT_EQ(TAMBY_ERR_BAD_HANDLE, TBXNoteFindItem(db, "$ViewFormat", 11, nullptr, &type, &value, &length));
    EXPECT_EQ(TAMBY_OK, TBXNoteFindItem(note, "$TITLE", 6, nullptr, &type, &value, &length));
    EXPECT_EQ(TAMBY_TYPE_TEXT, type);
    // The length covers the type WORD as well: 2 bytes and the 5 of "Other" make 7.
    EXPECT_EQ(2u + 5u, length);
    EXPECT_EQ(TAMBY_OK, TBXNoteClose(note));
    // These are db + 1 and the database handle passed as a note; the wrong flags, ids and names
    // are not tallied.
    EXPECT_EQ("bad handles 2", libtest::TakeRefused());
}

// Guards against copying records straight out of a value: for these three kinds the stored size
// differs from the in-memory size, so code has to decode through TBXReadStructure.
TEST_F(TambylibDesign, StoredFormsDifferFromInMemoryForms)
{
    const WORD kinds[] = {TAMBY_KIND_VIEW_FORMAT_HEADER, TAMBY_KIND_TABLE_FORMAT, TAMBY_KIND_VIEW_COLUMN};
    const WORD memory[] = {TAMBY_MEMSIZE_VIEW_FORMAT_HEADER, TAMBY_MEMSIZE_TABLE_FORMAT, TAMBY_MEMSIZE_VIEW_COLUMN};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kinds[i]);
        WORD stored = TBXStructureSize(kinds[i]);
        EXPECT_NE(0, stored);
        EXPECT_NE(memory[i], stored);
    }
    // A kind the library does not know has size 0, so a walk must not advance by it unchecked.
    EXPECT_EQ(0, TBXStructureSize(31));

    // A column record whose sizes are all different, decoded field by field.
    std::string record(TBXStructureSize(TAMBY_KIND_VIEW_COLUMN), '\0');
    // Distinct values in every field make a swapped pair of sizes show up in the checks below.
    tambyfmt::ViewColumn column;
    column.flags = 0x0168;
    column.itemSize = 1;
    column.titleSize = 2;
    column.formulaSize = 3;
    column.constantSize = 4;
    tambyfmt::EncodeViewColumn(column, reinterpret_cast<BYTE*>(&record[0]));
    // The low byte of the flags, 0x68, must turn up somewhere in the encoded record.
    EXPECT_NE(std::string::npos, record.find('\x68'));
    libtest::Locked block(libtest::BlockWith(record));
    BYTE out[TAMBY_MEMSIZE_VIEW_COLUMN];
    ASSERT_EQ(TAMBY_MEMSIZE_VIEW_COLUMN, TBXReadStructure(block.bytes, TAMBY_KIND_VIEW_COLUMN, out, 1));
    EXPECT_EQ(0x0168, tambyfmt::WordAt(out, TAMBY_VC_FLAGS));
    EXPECT_EQ(1, tambyfmt::WordAt(out, TAMBY_VC_ITEM_SIZE));
    EXPECT_EQ(2, tambyfmt::WordAt(out, TAMBY_VC_TITLE_SIZE));
    EXPECT_EQ(3, tambyfmt::WordAt(out, TAMBY_VC_FORMULA_SIZE));
    EXPECT_EQ(4, tambyfmt::WordAt(out, TAMBY_VC_CONSTANT_SIZE));
    EXPECT_NE(0, memcmp(out, block.bytes, TAMBY_MEMSIZE_VIEW_COLUMN));
}

TEST_F(TambylibDesign, RawPointersMustLieInsideALockedBlock)
{
    const std::string formula = tambyfmt::EncodeFormula("Amount * 2");
    // The 30 zero bytes after the formula leave room to read a table record up to the very end of
    // the block.
    MEMHANDLE memory = libtest::BlockWith(formula + std::string(30, '\0'));
    BYTE out[TAMBY_MEMSIZE_TABLE_FORMAT];
    MEMHANDLE text = 0;
    WORD length = 0;
    // A block's address after it was unlocked, and memory that is no block at all.
    BYTE* stale = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, stale);
    OSUnlockObject(memory);
    char stack[64] = {};
    // The stack copy is a valid formula byte for byte, so only its place can be the reason for the
    // refusal.
    memcpy(stack, formula.data(), formula.size());
    for (const void* outside : {static_cast<const void*>(stale), static_cast<const void*>(stack)}) {
        EXPECT_EQ(TAMBY_ERR_RANGE, TBXFormulaText(outside, 0, &text, &length));
        EXPECT_EQ(0, TBXReadStructure(outside, TAMBY_KIND_TABLE_FORMAT, out, 1));
    }
    libtest::Locked block(memory);
    BYTE* end = block.bytes + formula.size() + 30;
    EXPECT_EQ("Amount * 2", FormulaText(block.bytes));
    EXPECT_EQ(TAMBY_ERR_CORRUPT, TBXFormulaText(block.bytes + 1, 0, &text, &length));  // no magic there
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXFormulaText(block.bytes, 1, &text, &length));
    // Two bytes before the end there is too little left to hold a formula's start, which gives a
    // range error and not a corrupt one.
    EXPECT_EQ(TAMBY_ERR_RANGE, TBXFormulaText(end - 2, 0, &text, &length));
    const WORD stored = TBXStructureSize(TAMBY_KIND_TABLE_FORMAT);
    // A record that ends exactly with the block is still read; one byte further on, the next
    // check, it no longer fits.
    EXPECT_EQ(TAMBY_MEMSIZE_TABLE_FORMAT, TBXReadStructure(end - stored, TAMBY_KIND_TABLE_FORMAT, out, 1));
    EXPECT_EQ(0, TBXReadStructure(end - stored + 1, TAMBY_KIND_TABLE_FORMAT, out, 1));
    EXPECT_EQ(0, TBXReadStructure(block.bytes, 31, out, 1));
    EXPECT_EQ(0, TBXReadStructure(block.bytes, TAMBY_KIND_TABLE_FORMAT, nullptr, 1));
    // The formula's own length must fit in the block too.
    block.bytes[2] = 0xFF;
    EXPECT_EQ(TAMBY_ERR_CORRUPT, TBXFormulaText(block.bytes, 0, &text, &length));
    // Still 0 from its declaration: none of the refused calls handed out a block. The one
    // successful read used a handle of its own in FormulaText.
    EXPECT_EQ(0u, text);
}

// A list given at its first WORD, in a locked block or in the caller's own memory (a
// copy of an entry's values): list-size with measure 1, list-item with flags 0.
TEST_F(TambylibDesign, TextListsAreMeasuredAndSplitWhereTheyLie)
{
    // Includes an empty last text and one outside ASCII, so that lengths count bytes and an empty
    // item is told from a missing one.
    const std::string list = tambyfmt::EncodeTextList({"ab", "日本", ""});
    libtest::Locked block(libtest::BlockWith(list));
    const std::string copy = list;
    struct Place {
        const char* name;
        const BYTE* list;
    } places[] = {{"locked block", block.bytes}, {"caller's memory", reinterpret_cast<const BYTE*>(copy.data())}};
    struct Item {
        WORD index;
        const char* text;
    } items[] = {{0, "ab"}, {1, "日本"}, {2, ""}};
    char* text = nullptr;
    WORD length = 0;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // The measured size takes in the count and the lengths, not just the texts.
        EXPECT_EQ(list.size(), TBXListSize(place.list, TAMBY_LIST_SIZE_BYTES));
        for (const Item& item : items) {
            SCOPED_TRACE(item.index);
            // Set to a wrong value so that the empty item has to write its length of 0.
            length = 0xFFFF;
            ASSERT_EQ(TAMBY_OK, TBXListItem(place.list, TAMBY_LIST_ITEM_FLAGS, item.index, &text, &length));
            EXPECT_EQ(std::string(item.text), std::string(text, length));
        }
        // Three items have indexes 0 to 2; index 3 is an ordinary not found and leaves the tally
        // empty.
        EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXListItem(place.list, TAMBY_LIST_ITEM_FLAGS, 3, &text, &length));
    }
    EXPECT_EQ("", libtest::TakeRefused());

    // A count or a length that runs past the block: answered, the list does not fit.
    BYTE* data = block.bytes;
    // Changes the low byte of the count from 3 to 4, one text more than was encoded.
    data[0] = 4;
    EXPECT_EQ(0, TBXListSize(data, TAMBY_LIST_SIZE_BYTES));
    // Even item 0 is refused, since an item is given only from a list that fits as a whole.
    EXPECT_EQ(TAMBY_ERR_RANGE, TBXListItem(data, TAMBY_LIST_ITEM_FLAGS, 0, &text, &length));
    // The count is put back first, so that only the first length is wrong: 0x40 claims 64 bytes,
    // more than the whole list has.
    data[0] = 3;
    data[2] = 0x40;
    EXPECT_EQ(0, TBXListSize(data, TAMBY_LIST_SIZE_BYTES));
    // Restores the 2 of "ab"; the misuse cases below then fail for their arguments alone.
    data[2] = 2;
    EXPECT_EQ("", libtest::TakeRefused());

    // Calls that cannot be answered from their arguments: misuse.
    struct Unanswerable {
        const char* name;
        const void* list;
        WORD second;
    } unanswerable[] = {
        {"no list", nullptr, TAMBY_LIST_SIZE_BYTES},
        {"a measure the library does not know", data, 0},
        {"another measure", data, 2},
    };
    for (const Unanswerable& c : unanswerable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, TBXListSize(c.list, c.second));
        // Reads 1 on every pass because each report empties the tally.
        EXPECT_EQ("unbounded text lists 1", libtest::TakeRefused());
    }
    EXPECT_EQ(TAMBY_ERR_BAD_PARAM, TBXListItem(data, 1, 0, &text, &length)) << "flags";
    EXPECT_EQ("unbounded text lists 1", libtest::TakeRefused());
    // The same status as for a list that does not fit, but here it is tallied as misuse.
    EXPECT_EQ(TAMBY_ERR_RANGE, TBXListItem(nullptr, TAMBY_LIST_ITEM_FLAGS, 0, &text, &length));
    EXPECT_EQ("unbounded text lists 1", libtest::TakeRefused());
}

// A list in the caller's memory is read only as far as that memory is readable at the
// call, also where it was readable before; the library's memory outside a locked
// block is no list.
TEST_F(TambylibDesign, ListsEndWhereReadableMemoryEnds)
{
    const std::string list = tambyfmt::EncodeTextList({"ab", "cd"});
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    // Two neighbouring pages, of which the second is then closed to reading, give the list a hard
    // edge.
    BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old));
    // Placed so that the last byte of the list is the last readable byte of the first page.
    BYTE* tail = pages + page - list.size();
    memcpy(tail, list.data(), list.size());
    char* text = nullptr;
    WORD length = 0;
    EXPECT_EQ(list.size(), TBXListSize(tail, TAMBY_LIST_SIZE_BYTES));
    tail[0] = 3;  // a third text, whose length lies in the page that cannot be read
    EXPECT_EQ(0, TBXListSize(tail, TAMBY_LIST_SIZE_BYTES));
    EXPECT_EQ(TAMBY_ERR_RANGE, TBXListItem(tail, TAMBY_LIST_ITEM_FLAGS, 0, &text, &length));
    tail[0] = 2;
    // The last item ends right at the edge, so reading even one byte too many would touch the
    // closed page.
    ASSERT_EQ(TAMBY_OK, TBXListItem(tail, TAMBY_LIST_ITEM_FLAGS, 1, &text, &length));
    EXPECT_EQ("cd", std::string(text, length));
    EXPECT_EQ("", libtest::TakeRefused());
    // Made unreadable, then released, since it was read.
    ASSERT_TRUE(VirtualProtect(pages, page, PAGE_NOACCESS, &old));
    // Readability must be asked for at each call; a remembered answer from the reads above would
    // now cause an access violation.
    EXPECT_EQ(0, TBXListSize(tail, TAMBY_LIST_SIZE_BYTES)) << "made unreadable since it was read";
    // Unreadable from its first byte on, the address holds no list and counts as misuse, unlike
    // the list above that started readable and ran over the edge.
    EXPECT_EQ("unbounded text lists 1", libtest::TakeRefused());
    // MEM_RELEASE takes the base address and size 0, and gives back both pages.
    ASSERT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
    EXPECT_EQ(0, TBXListSize(tail, TAMBY_LIST_SIZE_BYTES)) << "released since it was read";
    EXPECT_EQ(TAMBY_ERR_RANGE, TBXListItem(tail, TAMBY_LIST_ITEM_FLAGS, 1, &text, &length));
    EXPECT_EQ("unbounded text lists 2", libtest::TakeRefused());

    MEMHANDLE memory = libtest::BlockWith(list);
    BYTE* stale = static_cast<BYTE*>(OSLockObject(memory));
    ASSERT_NE(nullptr, stale);
    EXPECT_EQ(list.size(), TBXListSize(stale, TAMBY_LIST_SIZE_BYTES));
    EXPECT_TRUE(OSUnlockObject(memory));
    // The address lies in the library's own memory, so it serves as a list only while its block is
    // locked.
    EXPECT_EQ(0, TBXListSize(stale, TAMBY_LIST_SIZE_BYTES)) << "unlocked";
    EXPECT_EQ("unbounded text lists 1", libtest::TakeRefused());
    EXPECT_EQ(TAMBY_OK, OSMemFree(memory));
}
