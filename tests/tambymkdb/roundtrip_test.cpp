// Every value kind and the view design, from JSON through tambymkdb to what the client
// library hands out.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/client/tambyapi.h"
#include "tambylib/format/bytereader.h"
#include "tests/support/fixture.h"
#include "tests/support/libraryfixture.h"
#include "tests/support/scratch.h"

namespace {

// A client folder whose data directory holds what the test builds.
class TambymkdbRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TAMBY_OK, session.status); }
    void TearDown() override
    {
        if (db)
            TBXDbClose(db);
        EXPECT_TRUE(libtest::NothingHeld());
    }

    // Writes the database into the client's data directory and opens it there by its bare name.
    // Call it once per test: a second call would overwrite db without closing the first handle.
    void Build(const std::string& json)
    {
        std::string message;
        ASSERT_TRUE(support::BuildDatabase(folder.Data("built.tdb"), json, &message)) << message;
        ASSERT_EQ(TAMBY_OK, TBXDbOpen("built.tdb", &db));
    }

    libtest::ClientFolder folder{"tambymkdb"};
    libtest::Session session;
    DBHANDLE db = 0;
};

// Points into the locked buffer, so it is valid only as long as its FirstEntry. The length counts
// the two bytes of the data type as well.
struct Value {
    WORD length;
    const BYTE* bytes;  // the data type WORD, then the data
};

// The values of the first entry of a view, read with mask 0x2081 into a locked buffer
// that lives while the test looks at them.
struct FirstEntry {
    INDEXHANDLE index = 0;
    MEMHANDLE buffer = 0;
    BYTE* bytes = nullptr;
    WORD level = 0;
    std::vector<Value> values;

    // Releases in the reverse order of Read, each step guarded because Read can stop at an ASSERT_
    // halfway. The entry is a local of the test body, so this runs before TearDown closes the
    // database.
    ~FirstEntry()
    {
        if (bytes)
            OSUnlockObject(buffer);
        if (buffer)
            OSMemFree(buffer);
        if (index)
            TBXIndexClose(index);
    }

    // Unpacks the entry by hand: the level is the WORD at 4, and from 6 comes a table with the
    // value count at its offset 2, one length WORD per value from 4, and the data after the last
    // length. With twelve values the data starts at table + 28.
    void Read(DBHANDLE db, const char* view)
    {
        NOTEID id = 0;
        ASSERT_EQ(TAMBY_OK, TBXFindDesign(db, view, TAMBY_NOTE_CLASS_VIEW, &id));
        ASSERT_EQ(TAMBY_OK, TBXIndexOpen(db, db, id, 0, &index));
        TAMBY_POSITION position = {};
        DWORD returned = 0;
        WORD signal = 0;
        ASSERT_EQ(TAMBY_OK, TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT, 1,
                                                0x2081, &buffer, &returned, &signal));
        ASSERT_EQ(1u, returned);
        bytes = static_cast<BYTE*>(OSLockObject(buffer));
        ASSERT_NE(nullptr, bytes);
        level = tambyfmt::WordAt(bytes, 4);
        const BYTE* table = bytes + 6;
        WORD count = tambyfmt::WordAt(table, 2);
        const BYTE* data = table + 4 + 2 * count;
        for (WORD i = 0; i < count; ++i) {
            Value value = {tambyfmt::WordAt(table, 4 + 2 * i), data};
            values.push_back(value);
            // The data is packed without gaps. A value of length 0 shares its pointer with the
            // next one, so its bytes must not be read.
            data += value.length;
        }
    }
};

// The length check keeps a null value, which has no bytes, from showing the type of its neighbour.
WORD TypeOf(const Value& value) { return value.length >= 2 ? tambyfmt::WordAt(value.bytes, 0) : 0; }

std::string TimeText(const Value& value)
{
    char text[TAMBY_TIME_TEXT_SIZE];
    WORD length = 0;
    TAMBY_TIME time;
    // Copied out because a packed value may start at an odd address. The caller must know that the
    // value holds a whole time.
    memcpy(&time, value.bytes + 2, sizeof time);
    if (TBXTimeToText(nullptr, nullptr, &time, text, sizeof text, &length) != TAMBY_OK)
        return "(refused)";
    return std::string(text, length);
}

std::vector<std::string> ListTexts(const Value& value)
{
    std::vector<std::string> texts;
    const BYTE* list = value.bytes + TAMBY_VALUE_TYPE_SIZE;
    // The size the library works out from the list must use up the whole value, with no byte over
    // or missing.
    EXPECT_EQ(value.length - TAMBY_VALUE_TYPE_SIZE, TBXListSize(list, TAMBY_LIST_SIZE_BYTES));
    WORD count = tambyfmt::WordAt(list, 0);
    for (WORD i = 0; i < count; ++i) {
        char* text = nullptr;
        WORD length = 0;
        EXPECT_EQ(TAMBY_OK, TBXListItem(list, TAMBY_LIST_ITEM_FLAGS, i, &text, &length));
        texts.emplace_back(text, length);
    }
    return texts;
}

}  // namespace

TEST_F(TambymkdbRoundTrip, EveryValueKindRoundTrips)
{
    // Twelve plain columns, so that each entry holds twelve values.
    Build(R"({"kind": "database", "views": [{"name": "V", "columns": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}],
        "entries": [{"level": 3, "values": [
        {"number": 12.5}, {"number": -1e300}, {"time": "2026-12-22T14:27:01"}, {"time": "2026-12-22"},
        {"text": "売上ｱ"}, {"text": ""}, {"textlist": ["ab", "日本", ""]}, {"textlist": []},
        {"empty": true}, null, {"type": 4660, "hex": "01FFa0"}, {"type": 5}]}]}]})");
    FirstEntry entry;
    entry.Read(db, "V");
    ASSERT_EQ(12u, entry.values.size());
    EXPECT_EQ(3, entry.level);
    const std::vector<Value>& v = entry.values;
    double number = 0;
    EXPECT_EQ(TAMBY_TYPE_NUMBER, TypeOf(v[0]));
    ASSERT_EQ(10, v[0].length);
    memcpy(&number, v[0].bytes + 2, 8);
    EXPECT_EQ(12.5, number);
    memcpy(&number, v[1].bytes + 2, 8);
    EXPECT_EQ(-1e300, number);
    EXPECT_EQ(TAMBY_TYPE_TIME, TypeOf(v[2]));
    EXPECT_EQ(10, v[2].length);
    EXPECT_EQ("2026/12/22 14:27:01", TimeText(v[2]));
    EXPECT_EQ("2026/12/22", TimeText(v[3]));
    EXPECT_EQ(TAMBY_TYPE_TEXT, TypeOf(v[4]));
    EXPECT_EQ("売上ｱ", std::string(reinterpret_cast<const char*>(v[4].bytes + 2), v[4].length - 2));
    EXPECT_EQ(2, v[5].length);
    EXPECT_EQ(TAMBY_TYPE_TEXT_LIST, TypeOf(v[6]));
    EXPECT_EQ((std::vector<std::string>{"ab", "日本", ""}), ListTexts(v[6]));
    EXPECT_EQ(std::vector<std::string>{}, ListTexts(v[7]));
    EXPECT_EQ(2, v[8].length);  // a data type without data
    EXPECT_EQ(0, v[9].length);  // null: no bytes at all
    // 4660 in the JSON is 0x1234.
    EXPECT_EQ(0x1234, TypeOf(v[10]));
    EXPECT_EQ(std::string("\x01\xFF\xA0", 3), std::string(reinterpret_cast<const char*>(v[10].bytes + 2), 3));
    EXPECT_EQ(5, TypeOf(v[11]));
    EXPECT_EQ(2, v[11].length);
}

TEST_F(TambymkdbRoundTrip, DesignAndDefaultsRoundTrip)
{
    // The first view gives only a name and a bare column, so its row below holds the defaults; the
    // second sets each field that is checked.
    Build(R"({"kind": "database", "title": "売上", "views": [
        {"name": "Plain", "columns": [{}]},
        {"name": "By Date", "aliases": ["ByDate"], "format": {"version": 2, "flags": 240},
         "columns": [{"item": "Date", "title": "日付", "formula": "", "constant": "c", "flags": 65535}]}]})");
    // Sizes are in bytes: the two characters of the title take 6, and the empty formula still
    // takes 4 although its text has length 0. A null formulaText skips the formula check.
    struct Expected {
        const char* view;
        BYTE version, flags;
        WORD columnFlags, item, title, formula, constant;
        const char* formulaText;
    } cases[] = {
        {"Plain", 1, 0, 0, 0, 0, 0, 0, nullptr},
        {"ByDate", 2, 240, 0xFFFF, 4, 6, 4, 1, ""},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.view);
        NOTEID id = 0;
        // Plain is found by its name; ByDate is only an alias, so the name lookup fails and the
        // second call has to find it.
        if (TBXFindDesign(db, c.view, TAMBY_NOTE_CLASS_VIEW, &id) != TAMBY_OK) {
            ASSERT_EQ(TAMBY_OK, TBXFindDesignAlias(db, c.view, TAMBY_NOTE_CLASS_VIEW, &id));
        }
        NOTEHANDLE note = 0;
        ASSERT_EQ(TAMBY_OK, TBXNoteOpen(db, id, 0, &note));
        WORD type = 0;
        TAMBY_BLOCK block = {};
        DWORD length = 0;
        ASSERT_EQ(TAMBY_OK, TBXNoteFindItem(note, "$ViewFormat", 11, nullptr, &type, &block, &length));
        const BYTE* value = static_cast<BYTE*>(OSLockObject(block.memory)) + block.offset;
        BYTE table[TAMBY_MEMSIZE_TABLE_FORMAT], column[TAMBY_MEMSIZE_VIEW_COLUMN];
        EXPECT_EQ(TAMBY_MEMSIZE_TABLE_FORMAT, TBXReadStructure(value + 2, TAMBY_KIND_TABLE_FORMAT, table, 1));
        EXPECT_EQ(c.version, table[TAMBY_VFH_VERSION]);
        EXPECT_EQ(c.flags, table[TAMBY_VFH_FLAGS]);
        EXPECT_EQ(1, tambyfmt::WordAt(table, TAMBY_TF_COLUMNS));
        // Stored records are stepped over by TBXStructureSize; the MEMSIZE constants measure the
        // unpacked copies in table and column.
        const BYTE* record = value + 2 + TBXStructureSize(TAMBY_KIND_TABLE_FORMAT);
        EXPECT_EQ(TAMBY_MEMSIZE_VIEW_COLUMN, TBXReadStructure(record, TAMBY_KIND_VIEW_COLUMN, column, 1));
        EXPECT_EQ(c.columnFlags, tambyfmt::WordAt(column, TAMBY_VC_FLAGS));
        EXPECT_EQ(c.item, tambyfmt::WordAt(column, TAMBY_VC_ITEM_SIZE));
        EXPECT_EQ(c.title, tambyfmt::WordAt(column, TAMBY_VC_TITLE_SIZE));
        EXPECT_EQ(c.formula, tambyfmt::WordAt(column, TAMBY_VC_FORMULA_SIZE));
        EXPECT_EQ(c.constant, tambyfmt::WordAt(column, TAMBY_VC_CONSTANT_SIZE));
        if (c.formulaText) {
            // The column's texts follow its record in the order item, title, formula, so the
            // formula lies 4 + 6 = 10 bytes past the record. This holds because the view has a
            // single column.
            const BYTE* formula = record + TBXStructureSize(TAMBY_KIND_VIEW_COLUMN) + c.item + c.title;
            MEMHANDLE text = 0;
            // Starts at a length no case expects, so a call that leaves it alone cannot pass for
            // an empty text.
            WORD textLength = 0xFFFF;
            EXPECT_EQ(TAMBY_OK, TBXFormulaText(formula, 0, &text, &textLength));
            EXPECT_EQ(strlen(c.formulaText), textLength);
            OSMemFree(text);
        }
        // value and record point into this block, so the unlock waits for the last read and comes
        // before the note is closed.
        OSUnlockObject(block.memory);
        EXPECT_EQ(TAMBY_OK, TBXNoteClose(note));
    }
    NOTEID id = 0;
    // The name lookup must not accept an alias, which the fallback in the loop would not show by
    // itself.
    EXPECT_EQ(TAMBY_ERR_NOT_FOUND, TBXFindDesign(db, "ByDate", TAMBY_NOTE_CLASS_VIEW, &id));
}
