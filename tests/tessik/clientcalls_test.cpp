// The client calls of an import as the client sees them: Tessik's imports of the client
// library are pointed at recorders that note what each call passes (the fixed
// arguments, capacities against the lengths they go with, where a list pointer points)
// and then make the call. Every shape of call that an import makes is compared with the
// shapes the client's interface describes.
#include <cstring>
#include <set>
#include <string>

#include "tests/support/importfixture.h"

using namespace tessiktest;

namespace {

std::set<std::string>* shapes;

void Note(const std::string& shape)
{
    if (shapes)
        shapes->insert(shape);
}

std::string Decimal(DWORD value)
{
    return std::to_string(value);
}

WORD WordBefore(const void* at, int words)
{
    WORD value;
    memcpy(&value, static_cast<const BYTE*>(at) + 2 * words, sizeof value);
    return value;
}

// Where a list pointer points: at the list's first WORD, the count of its texts, when
// the WORD before it is the text-list data type (the recorded views keep their lists
// below 16 texts, so a data type is never taken for a count).
std::string ListPlace(const void* list)
{
    if (!list)
        return "null";
    WORD before = WordBefore(list, -1);
    WORD at = WordBefore(list, 0);
    if (before == TAMBY_TYPE_TEXT_LIST && at < 16)
        return "the list";
    if (at == TAMBY_TYPE_TEXT_LIST)
        return "the value's data type";
    return "elsewhere";
}

// The real functions of the calls recorded.
decltype(&OSPathNetConstruct) realOSPathNetConstruct;
decltype(&OSTranslate) realOSTranslate;
decltype(&TBXFindDesign) realTBXFindDesign;
decltype(&TBXFindDesignAlias) realTBXFindDesignAlias;
decltype(&TBXNoteOpen) realTBXNoteOpen;
decltype(&TBXNoteFindItem) realTBXNoteFindItem;
decltype(&TBXReadStructure) realTBXReadStructure;
decltype(&TBXStructureSize) realTBXStructureSize;
decltype(&TBXFormulaText) realTBXFormulaText;
decltype(&TBXIndexOpen) realTBXIndexOpen;
decltype(&TBXIndexReadEntries) realTBXIndexReadEntries;
decltype(&TBXTimeToText) realTBXTimeToText;
decltype(&TBXListSize) realTBXListSize;
decltype(&TBXListItem) realTBXListItem;

STATUS WINAPI RecordPathNetConstruct(const char* port, const char* server, const char* file, char* out)
{
    bool zeroed = out && std::string(out, TESSIK_NAME_MAX + 1) == std::string(TESSIK_NAME_MAX + 1, '\0');
    Note(std::string("OSPathNetConstruct(") + (port ? "port" : "null") + ", server, file, " +
         (zeroed ? "zero-filled out" : "out") + ")");
    return realOSPathNetConstruct(port, server, file, out);
}

WORD WINAPI RecordTranslate(WORD mode, const char* in, WORD length, char* out, WORD size)
{
    Note("OSTranslate(" + Decimal(mode) + ", in, length, out, " + (size == length ? "length" : Decimal(size)) + ")");
    return realOSTranslate(mode, in, length, out, size);
}

STATUS WINAPI RecordFindDesign(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id)
{
    Note("TBXFindDesign(db, name, " + Decimal(noteClass) + ", out)");
    return realTBXFindDesign(db, name, noteClass, id);
}

STATUS WINAPI RecordFindDesignAlias(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id)
{
    Note("TBXFindDesignAlias(db, name, " + Decimal(noteClass) + ", out)");
    return realTBXFindDesignAlias(db, name, noteClass, id);
}

STATUS WINAPI RecordNoteOpen(DBHANDLE db, NOTEID id, WORD flags, NOTEHANDLE* note)
{
    Note("TBXNoteOpen(db, id, " + Decimal(flags) + ", out)");
    return realTBXNoteOpen(db, id, flags, note);
}

STATUS WINAPI RecordNoteFindItem(NOTEHANDLE note, const char* name, WORD nameLength, void* reserved, WORD* type,
                                 TAMBY_BLOCK* value, DWORD* valueLength)
{
    Note("TBXNoteFindItem(note, " + std::string(name ? name : "null") + ", " + Decimal(nameLength) + ", " +
         (reserved ? "reserved" : "null") + ", outs)");
    return realTBXNoteFindItem(note, name, nameLength, reserved, type, value, valueLength);
}

WORD WINAPI RecordReadStructure(const void* source, WORD kind, void* out, WORD count)
{
    Note("TBXReadStructure(source, " + Decimal(kind) + ", out, " + Decimal(count) + ")");
    return realTBXReadStructure(source, kind, out, count);
}

WORD WINAPI RecordStructureSize(WORD kind)
{
    Note("TBXStructureSize(" + Decimal(kind) + ")");
    return realTBXStructureSize(kind);
}

STATUS WINAPI RecordFormulaText(const void* formula, WORD flags, MEMHANDLE* text, WORD* length)
{
    Note("TBXFormulaText(formula, " + Decimal(flags) + ", outs)");
    return realTBXFormulaText(formula, flags, text, length);
}

STATUS WINAPI RecordIndexOpen(DBHANDLE db, DBHANDLE dataDb, NOTEID view, WORD flags, INDEXHANDLE* index)
{
    Note(std::string("TBXIndexOpen(db, ") + (dataDb == db ? "db" : "another") + ", view, " + Decimal(flags) + ", out)");
    return realTBXIndexOpen(db, dataDb, view, flags, index);
}

STATUS WINAPI RecordReadEntries(INDEXHANDLE index, TAMBY_POSITION* position, WORD skipNavigate, DWORD skipCount,
                                WORD returnNavigate, DWORD returnCount, DWORD readMask, MEMHANDLE* buffer,
                                DWORD* returned, WORD* signal)
{
    Note("TBXIndexReadEntries(index, position, " + Decimal(skipNavigate) + ", " + Decimal(skipCount) + ", " +
         Decimal(returnNavigate) + ", " + (returnCount == TAMBY_RETURN_ALL ? "all" : Decimal(returnCount)) + ", " +
         Decimal(readMask) + ", outs)");
    return realTBXIndexReadEntries(index, position, skipNavigate, skipCount, returnNavigate, returnCount, readMask,
                                   buffer, returned, signal);
}

STATUS WINAPI RecordTimeToText(const void* intl, const void* format, const TAMBY_TIME* time, char* out, WORD size,
                               WORD* length)
{
    Note(std::string("TBXTimeToText(") + (intl ? "intl" : "null") + ", " + (format ? "format" : "null") +
         ", time, out, " + Decimal(size) + ", out)");
    return realTBXTimeToText(intl, format, time, out, size, length);
}

WORD WINAPI RecordListSize(const void* list, WORD measure)
{
    Note("TBXListSize(" + ListPlace(list) + ", " + Decimal(measure) + ")");
    return realTBXListSize(list, measure);
}

STATUS WINAPI RecordListItem(const void* list, WORD flags, WORD index, char** text, WORD* length)
{
    bool below = list && index < WordBefore(list, 0);
    Note("TBXListItem(" + ListPlace(list) + ", " + Decimal(flags) + ", " + (below ? "index below the count" : "index") +
         ", outs)");
    return realTBXListItem(list, flags, index, text, length);
}

class TessikClientCalls : public ImportFixture {
protected:
    // Installs the recorders in Tessik's import table for the test's life.
    template <typename Proc>
    void Record(WORD ordinal, Proc recorder, Proc* real)
    {
        void* original = patches.Patch(ordinal, reinterpret_cast<void*>(recorder));
        ASSERT_NE(nullptr, original) << ordinal;
        *real = reinterpret_cast<Proc>(original);
    }
    void SetUp() override
    {
        ImportFixture::SetUp();
        Record(TAMBY_ORD_OSPathNetConstruct, RecordPathNetConstruct, &realOSPathNetConstruct);
        Record(TAMBY_ORD_OSTranslate, RecordTranslate, &realOSTranslate);
        Record(TAMBY_ORD_TBXFindDesign, RecordFindDesign, &realTBXFindDesign);
        Record(TAMBY_ORD_TBXFindDesignAlias, RecordFindDesignAlias, &realTBXFindDesignAlias);
        Record(TAMBY_ORD_TBXNoteOpen, RecordNoteOpen, &realTBXNoteOpen);
        Record(TAMBY_ORD_TBXNoteFindItem, RecordNoteFindItem, &realTBXNoteFindItem);
        Record(TAMBY_ORD_TBXReadStructure, RecordReadStructure, &realTBXReadStructure);
        Record(TAMBY_ORD_TBXStructureSize, RecordStructureSize, &realTBXStructureSize);
        Record(TAMBY_ORD_TBXFormulaText, RecordFormulaText, &realTBXFormulaText);
        Record(TAMBY_ORD_TBXIndexOpen, RecordIndexOpen, &realTBXIndexOpen);
        Record(TAMBY_ORD_TBXIndexReadEntries, RecordReadEntries, &realTBXIndexReadEntries);
        Record(TAMBY_ORD_TBXTimeToText, RecordTimeToText, &realTBXTimeToText);
        Record(TAMBY_ORD_TBXListSize, RecordListSize, &realTBXListSize);
        Record(TAMBY_ORD_TBXListItem, RecordListItem, &realTBXListItem);
        shapes = &recorded;
    }
    void TearDown() override
    {
        shapes = nullptr;
        patches.Clear();
        ImportFixture::TearDown();
    }

    std::set<std::string> recorded;
    ClientCallPatches patches;
};

}  // namespace

// One import that makes every kind of call: a view found by its alias, a column with a
// formula, titles, a text, a number, a time and text lists, one of them inherited by an
// indented entry from Tessik's copy of the top-level values.
TEST_F(TessikClientCalls, EveryCallIsMadeAsTheInterfaceDescribes)
{
    json columns = json::array({Column("題"), Column("N"), Column("T"), Column("L", std::string("Tags"))});
    json time = {{"time", "2026-12-22T14:27:01"}};
    json entries = json::array({
        Entry({Text("日本"), Number(1.5), time, {{"textlist", {"ab", "cd", "ef"}}}}, 0),
        Entry({Text("x"), Number(2), time, nullptr}, 1),
        Entry({Text("y"), Number(3), time, {{"textlist", json::array()}}}, 0),
    });
    json view = View("一覧", columns, entries);
    view["aliases"] = json::array({"List"});
    Build("calls.tdb", Database(json::array({view})));
    ImportResult r = Import("calls.tdb", "List");
    ASSERT_EQ(TESSIK_OK, r.make);
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ("'ab,cd,ef", r.table.At(3, 4).value_or("<null>")) << "inherited from the copy";

    std::set<std::string> expected = {
        "OSPathNetConstruct(null, server, file, zero-filled out)",
        "OSTranslate(0, in, length, out, 257)",
        "OSTranslate(1, in, length, out, length)",
        "TBXFindDesign(db, name, 8, out)",
        "TBXFindDesignAlias(db, name, 8, out)",
        "TBXNoteOpen(db, id, 0, out)",
        "TBXNoteFindItem(note, $ViewFormat, 11, null, outs)",
        "TBXReadStructure(source, 42, out, 1)",
        "TBXReadStructure(source, 29, out, 1)",
        "TBXReadStructure(source, 30, out, 1)",
        "TBXStructureSize(42)",
        "TBXStructureSize(29)",
        "TBXStructureSize(30)",
        "TBXFormulaText(formula, 0, outs)",
        "TBXIndexOpen(db, db, view, 0, out)",
        "TBXIndexReadEntries(index, position, 43, 1, 43, all, 1, outs)",
        "TBXIndexReadEntries(index, position, 43, 1, 43, all, 8321, outs)",
        "TBXTimeToText(null, null, time, out, 81, out)",
        "TBXListSize(the list, 1)",
        "TBXListItem(the list, 0, index below the count, outs)",
    };
    EXPECT_EQ(expected, recorded);
}
