// GetViewEntry and TermTessik: conversions of every data type, indented entries,
// placement by the running count, views that changed between the two calls, values
// that do not fit their bytes, the calling order, and release on every failure.
#include <float.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/diagnostics.h"
#include "tests/support/fixture.h"
#include "tests/support/importfixture.h"

using namespace tessiktest;

namespace {

class TessikCells : public ImportFixture {};

json Plain(int count)
{
    json columns = json::array();
    for (int i = 0; i < count; ++i)
        columns.push_back(Column("C" + std::to_string(i + 1)));
    return columns;
}

json Texts(std::initializer_list<const char*> texts)
{
    std::vector<json> values;
    for (const char* text : texts)
        values.push_back(Text(text));
    return values;
}

std::string Ansi(const std::string& utf8) { return support::Utf8ToAnsi(utf8); }

}  // namespace

TEST_F(TessikCells, Conversions)
{
    struct Case {
        const char* name;
        json value;
        std::string cell;  // CP932
    } cases[] = {
        {"number 0.5", Number(0.5), "=0.5"},
        {"number 12.5", Number(12.5), "=12.5"},
        {"number 0", Number(0), "=0"},
        {"negative number", Number(-2.25), "=-2.25"},
        {"six digits", Number(999999), "=999999"},
        {"one million", Number(1000000), "=1e+06"},
        {"more digits than six", Number(1234567), "=1234567"},
        {"0.0001", Number(0.0001), "=0.0001"},
        {"below 0.0001", Number(0.00001), "=1e-05"},
        {"time", {{"time", "2026-12-22T14:27:01"}}, "'2026/12/22 14:27:01"},
        {"date only", {{"time", "2026-12-22"}}, "'2026/12/22"},
        {"text", Text("abc"), "'abc"},
        {"Japanese text", Text("日本語のテキスト"), "'" + Ansi("日本語のテキスト")},
        {"half-width katakana", Text("ｶﾀｶﾅ"), "'" + Ansi("ｶﾀｶﾅ")},
        {"empty text", Text(""), "'"},
        {"text list", {{"textlist", {"ab", "cd", "ef"}}}, "'ab,cd,ef"},
        {"text list of one", {{"textlist", {"ab"}}}, "'ab"},
        {"empty text list", {{"textlist", json::array()}}, "'"},
        {"Japanese text list", {{"textlist", {"東京", "大阪"}}}, "'" + Ansi("東京,大阪")},
        {"other data type", {{"type", 4660}, {"hex", "0102"}}, "'"},
        {"data type without data", {{"empty", true}}, "'"},
        {"no value", nullptr, "'"},
    };
    std::vector<json> values;
    for (const Case& c : cases)
        values.push_back(c.value);
    Build("types.tdb", Database(json::array({View("v", Plain(static_cast<int>(std::size(cases))),
                                                   json::array({Entry(values)}))})));
    ImportResult r = Import("types.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.make);
    ASSERT_EQ(TESSIK_OK, r.get);
    ASSERT_EQ(std::size(cases), r.columns);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(cases[i].cell, r.table.At(2, i + 1).value_or("<null>"));
    }
}

// The shortest "%.Pg" text, P from 6 to 17, that strtod reads back as value.
std::string ShortestText(double value)
{
    char text[40];
    for (int precision = 6; precision <= 17; ++precision) {
        snprintf(text, sizeof text, "%.*g", precision, value);
        if (strtod(text, nullptr) == value)
            break;
    }
    return text;
}

// Number cells are "=" and the shortest "%g" text of six or more digits that reads
// back as the value: "%g" itself wherever it does. Every cell is checked against its
// text and read back, whatever way Tessik takes to it.
TEST_F(TessikCells, NumbersReadBackAsThemselves)
{
    struct Case {
        double value;
        const char* text;  // empty: the shortest text found by trying each precision
    } cases[] = {
        {1234567, "1234567"}, {4251234, "4251234"}, {123456.7, "123456.7"}, {3.141592653589793, "3.141592653589793"},
        {0.1, "0.1"}, {1e20, "1e+20"}, {100000, "100000"}, {1e6, "1e+06"}, {1200000, "1.2e+06"},
        {999999, "999999"}, {-999999.0, "-999999"}, {12345678901234, "12345678901234"},
        {123456789012345678.0, "1.2345678901234568e+17"}, {0.30000000000000004, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"}, {2.0 / 3, "0.6666666666666666"}, {12345.65, "12345.65"},
        {0.0001234567, "0.0001234567"}, {1e-5, "1e-05"}, {1.5e300, "1.5e+300"}, {4.9e-324, "4.94066e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0, "0"}, {-0.0, "-0"},
        // found from the bits of the double, or by the library
        {1, ""}, {-1, ""}, {0.5, ""}, {0.2, ""}, {0.3, ""}, {0.125, ""}, {1e-4, ""}, {9.99999e-5, ""},
        {9.999995e-5, ""}, {0.000123456, ""}, {123456, ""}, {999999.4, ""}, {999999.5, ""}, {100000.5, ""},
        {12345.6, ""}, {12345.75, ""}, {3.14159265, ""}, {-2.5e-7, ""}, {1e15, ""}, {65535.25, ""},
        {7.0e-5, ""}, {0.000999999, ""}, {0.0009999995, ""}, {81918.25, ""}, {81918.75, ""}, {99999.95, ""},
        {1.0000004, ""}, {1.0000005, ""}, {2.5e-5, ""}, {123456.5, ""}, {0.1 + 0.7, ""}, {1.1 * 1.1, ""},
        {999999999999999.0, ""}, {99999999999999.9, ""}, {123456.789012345, ""}, {0.1234567890123, ""},
        // scaled to a whole number, just within 32 bits and just beyond
        {4294.967295, ""}, {4294.967296, ""}, {1.00048828125, ""}, {-42949.67295, ""}, {4294967295.0, ""},
        {4294967296.0, ""}, {42949672950.0, ""},
    };
    std::vector<json> numbers;
    for (const Case& c : cases)
        numbers.push_back(Number(c.value));
    Build("numbers.tdb", Database(json::array({View("v", Plain(static_cast<int>(std::size(cases))),
                                                     json::array({Entry(numbers)}))})));
    // Whatever x87 precision the host runs at, 53 or 64 bits, the cells are the same.
    for (unsigned precision : {_PC_53, _PC_64}) {
        SCOPED_TRACE(precision == _PC_53 ? "host at 53-bit precision" : "host at 64-bit precision");
        const unsigned saved = _controlfp(0, 0);
        _controlfp(precision, _MCW_PC);
        ImportResult r = Import("numbers.tdb", "v");
        _controlfp(saved, _MCW_PC);
        ASSERT_EQ(TESSIK_OK, r.get);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(ShortestText(c.value));
            std::string text = *c.text ? c.text : ShortestText(c.value);
            std::string cell = r.table.At(2, i + 1).value_or("<null>");
            EXPECT_EQ("=" + text, cell);
            char sixDigits[32];
            snprintf(sixDigits, sizeof sixDigits, "%g", c.value);
            if (strtod(sixDigits, nullptr) == c.value) {
                EXPECT_EQ(std::string("=") + sixDigits, cell) << "unchanged where \"%g\" reads back";
            }
            EXPECT_EQ(c.value, strtod(cell.c_str() + 1, nullptr));
        }
    }
}

// An empty value of an indented entry shows the latest top-level entry's value.
TEST_F(TessikCells, IndentedEntriesInherit)
{
    json time = {{"time", "2026-01-02T03:04:05"}};
    std::vector<json> entries = {
        Entry({nullptr, Text("orphan"), nullptr}, 1),
        Entry({Text("t1"), Number(5), time}, 0),
        Entry({nullptr, {{"empty", true}}, nullptr}, 1),
        Entry({Text("own"), nullptr, Text("own")}, 2),
        Entry({nullptr, Text("t2"), {{"empty", true}}}, 0),
        Entry({nullptr, nullptr, nullptr}, 1),
    };
    Build("indent.tdb", Database(json::array({View("v", Plain(3), entries)})));
    ImportResult r = Import("indent.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    std::vector<std::vector<std::string>> expected = {
        {"'", "'orphan", "'"},
        {"'t1", "=5", "'2026/01/02 03:04:05"},
        {"'t1", "=5", "'2026/01/02 03:04:05"},
        {"'own", "=5", "'own"},
        {"'", "'t2", "'"},
        {"'", "'t2", "'"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(expected[i], r.table.Row(static_cast<DWORD>(i + 2)));
    }
}

// The inherited cell is made from Tessik's copy of the top-level entry's values, so
// the client's list operations must take a list outside the client's own blocks.
TEST_F(TessikCells, IndentedEntriesInheritTextLists)
{
    Settings("EntriesPerRead=1\r\n");  // the top-level entry's own buffer is gone by then
    std::vector<json> entries = {Entry({{{"textlist", {"x", "y"}}}}, 0), Entry({nullptr}, 1)};
    Build("lists.tdb", Database(json::array({View("v", Plain(1), entries)})));
    ImportResult r = Import("lists.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ("'x,y", r.table.At(3, 1).value_or("<null>"));
}

// Cells fill the table row by row by their running count, whatever entry they came
// from; values beyond a full row are not looked at.
TEST_F(TessikCells, FewerAndMoreValuesThanColumns)
{
    json view = View("v", Plain(3), json::array({Entry(Texts({"a", "b"})), Entry(Texts({"c", "d", "e", "f"})),
                                                 Entry(Texts({"g", "h", "i"}))}));
    view["anyValueCount"] = true;  // entries as they stand, not as the design counts them
    Build("counts.tdb", Database(json::array({view})));
    ImportResult r = Import("counts.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ((std::vector<std::string>{"'a", "'b", "'c"}), r.table.Row(2));
    EXPECT_EQ((std::vector<std::string>{"'d", "'e", "'g"}), r.table.Row(3));
    EXPECT_EQ((std::vector<std::string>{"'h", "'i", "<null>"}), r.table.Row(4));
}

// Passed-over columns take their value and give no cell; absent columns take none.
TEST_F(TessikCells, PassedOverAndAbsentColumns)
{
    json columns = json::array({Column("A"), Column("P", std::nullopt, 0x08), Column("N", "@DocNumber"),
                                Column("B")});
    Build("skip.tdb", Database(json::array({View("v", columns, json::array({Entry(Texts({"a", "p", "b"}))}))})));
    ImportResult r = Import("skip.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ((std::vector<std::string>{"'A", "'B"}), r.table.Row(1));
    EXPECT_EQ((std::vector<std::string>{"'a", "'b"}), r.table.Row(2));
}

// The table's layout as the host reads it: header, column-major slots.
TEST_F(TessikCells, TableLayout)
{
    json entries = json::array({Entry({Number(1), Number(2)}), Entry({Number(3), Number(4)}),
                                Entry({Number(5), Number(6)})});
    Build("layout.tdb", Database(json::array({View("v", Plain(2), entries)})));
    DWORD columns = 0, rows = 0;
    ASSERT_EQ(TESSIK_OK, Make("layout.tdb", "v", &columns, &rows));
    EXPECT_EQ(2u, columns);
    EXPECT_EQ(4u, rows);
    ViewCellTable* table = nullptr;
    ASSERT_EQ(TESSIK_OK, Get(&table));
    ASSERT_NE(nullptr, table);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(table);
    EXPECT_EQ(20, bytes[0] | bytes[1] << 8);
    EXPECT_EQ(0, bytes[2] | bytes[3] << 8);
    EXPECT_EQ(8u, table->slotCount);
    const char* expected[] = {"'C1", "=1", "=3", "=5", "'C2", "=2", "=4", "=6"};
    for (DWORD i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, table->slots[i]);
        EXPECT_STREQ(expected[i], table->slots[i]);
        EXPECT_EQ(lstrlenA(expected[i]) + 1u, GlobalSize(table->slots[i])) << "a block of the cell's size";
    }
    EXPECT_EQ(0, Term());
}

TEST_F(TessikCells, NoOutputColumns)
{
    json columns = json::array({Column("P", std::nullopt, 0x20)});
    Build("none.tdb", Database(json::array({View("v", columns, json::array({Entry(Texts({"p"})), Entry(Texts({"q"}))}))})));
    ImportResult r = Import("none.tdb", "v");
    EXPECT_EQ(TESSIK_OK, r.make);
    EXPECT_EQ(0u, r.columns);
    EXPECT_EQ(3u, r.rows);
    EXPECT_EQ(TESSIK_OK, r.get);
    EXPECT_EQ(0u, r.table.slotCount);
}

// The file is rebuilt between MakeRangeFromView and GetViewEntry.
TEST_F(TessikCells, ViewChangedAfterCounting)
{
    auto database = [](int count) {
        json entries = json::array();
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry(Texts({"e"})));
        return Database(json::array({View("v", Plain(1), entries)}));
    };
    struct Case {
        const char* name;
        int counted;
        int now;
        int result;
    } cases[] = {
        {"same", 3, 3, TESSIK_OK},
        {"shrunk", 3, 1, TESSIK_OK},
        {"shrunk to nothing", 3, 0, TESSIK_FAILED},
        {"grown by one", 3, 4, TESSIK_FAILED},
        {"grown", 3, 9, TESSIK_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("changing.tdb", database(c.counted));
        DWORD columns = 0, rows = 0;
        ASSERT_EQ(TESSIK_OK, Make("changing.tdb", "v", &columns, &rows));
        Build("changing.tdb", database(c.now));
        ViewCellTable* table = nullptr;
        EXPECT_EQ(c.result, Get(&table));
        if (c.result == TESSIK_OK) {
            Table copy = CopyTable(table, rows, columns);
            EXPECT_EQ(static_cast<DWORD>(c.counted + 1), copy.slotCount);
            for (int row = 2; row <= c.counted + 1; ++row)
                EXPECT_EQ(row <= c.now + 1, copy.At(row, 1).has_value()) << "row " << row;
        } else {
            EXPECT_EQ(nullptr, table) << "no table handed out on failure";
        }
        EXPECT_EQ(0, Term());
    }
}

// Values whose own bytes do not hold what their type needs fail the import with 5.
TEST_F(TessikCells, ValuesThatDoNotFit)
{
    struct Case {
        const char* name;
        json value;
    } cases[] = {
        {"number of 2 bytes", {{"type", 0x0300}, {"hex", "0102"}}},
        {"time of 4 bytes", {{"type", 0x0400}, {"hex", "01020304"}}},
        {"text list counting 5 texts, holding none", {{"type", 0x0501}, {"hex", "0500"}}},
        {"text list item longer than the list", {{"type", 0x0501}, {"hex", "01002000616263"}}},
    };
    json views = json::array();
    for (size_t i = 0; i < std::size(cases); ++i)
        views.push_back(View("v" + std::to_string(i), Plain(2), json::array({Entry({Text("ok"), cases[i].value})})));
    Build("bad.tdb", Database(views));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ImportResult r = Import("bad.tdb", "v" + std::to_string(i));
        EXPECT_EQ(TESSIK_OK, r.make);
        EXPECT_EQ(TESSIK_FAILED, r.get);
    }
}

TEST_F(TessikCells, CallingOrder)
{
    Build("order.tdb", Database(json::array({View("v", Plain(1), json::array({Entry(Texts({"a"}))}))})));
    ViewCellTable* const untouched = reinterpret_cast<ViewCellTable*>(0x1234);
    ViewCellTable* table = untouched;

    // Before any import, after TermTessik, after a failed MakeRangeFromView.
    EXPECT_EQ(0, Term());
    EXPECT_EQ(0, Term());
    EXPECT_EQ(TESSIK_FAILED, Get(&table));
    EXPECT_EQ(untouched, table);
    DWORD columns = 0, rows = 0;
    EXPECT_EQ(TESSIK_NO_VIEW, Make("order.tdb", "missing", &columns, &rows));
    EXPECT_EQ(TESSIK_FAILED, Get(&table));
    EXPECT_EQ(untouched, table);
    EXPECT_EQ(0, Term());

    // A null argument changes nothing: the next proper call still builds the table.
    ASSERT_EQ(TESSIK_OK, Make("order.tdb", "v", &columns, &rows));
    EXPECT_EQ(TESSIK_FAILED, Get(nullptr));
    ASSERT_EQ(TESSIK_OK, Get(&table));
    ASSERT_NE(untouched, table);

    // A second GetViewEntry fails and leaves the table that was handed out alone.
    ViewCellTable* second = untouched;
    EXPECT_EQ(TESSIK_FAILED, Get(&second));
    EXPECT_EQ(untouched, second);
    EXPECT_STREQ("'C1", table->slots[0]);
    EXPECT_STREQ("'a", table->slots[1]);
    EXPECT_EQ(0, Term());
    EXPECT_EQ(TESSIK_FAILED, Get(&second));
    EXPECT_EQ(0, Term());
}

// Every client call and every client allocation of an import made to fail in turn.
// An export that fails through the fault must leave nothing held. An export that
// succeeds despite it had the fault in a call whose result it does not need (an
// unlock, a close, the terminate, the index update): what the library then refused to
// release is its own, so the counts are taken afresh from there.
TEST_F(TessikCells, ReleasesEverythingWhenTheClientFails)
{
    std::vector<json> entries = {Entry({Text("t"), {{"time", "2026-12-22"}}, {{"textlist", {"a", "b"}}}}),
                                 Entry({nullptr, Number(1), nullptr}, 1)};
    json columns = json::array({Column("A", "Subject"), Column("B"), Column("C", "x + @DocNumber")});
    Build("faults.tdb", Database(json::array({View("v", columns, entries)})));
    FARPROC term = GetProcAddress(GetModuleHandleA("TAMBYLIB.dll"), "TambyTerm");
    ASSERT_NE(nullptr, reinterpret_cast<void*>(term));
    auto terminate = reinterpret_cast<STATUS(WINAPI*)()>(reinterpret_cast<void*>(term));
    auto held = [](const TAMBY_DIAGNOSTICS& d) {
        return std::vector<DWORD>{d.initCount, d.databases, d.notes, d.indexes, d.memoryBlocks, d.locks};
    };
    RefusedReleases refusedReleases;
    ASSERT_TRUE(refusedReleases.Installed());
    for (const char* setting : {"FailCall", "FailAlloc"}) {
        int failures = 0;
        for (int n = 1; n < 1000; ++n) {
            SCOPED_TRACE(std::string(setting) + "=" + std::to_string(n));
            Settings(std::string(setting) + "=" + std::to_string(n) + "\r\n");
            ResetDiagnostics();
            TAMBY_DIAGNOSTICS base = Diagnostics();
            DWORD columnCount = 0, rowCount = 0;
            int make = MakeRangeFromView("", "faults.tdb", "v", &columnCount, &rowCount);
            TAMBY_DIAGNOSTICS after = Diagnostics();
            EXPECT_TRUE(make == TESSIK_OK || make == TESSIK_CANNOT_OPEN || make == TESSIK_NO_VIEW ||
                        make == TESSIK_FAILED) << make;
            if (make == TESSIK_OK && after.faults > 0)
                base = after;
            EXPECT_EQ(held(base), held(after)) << "after MakeRangeFromView";
            if (make == TESSIK_OK) {
                ViewCellTable* table = nullptr;
                int get = GetViewEntry(&table);
                TAMBY_DIAGNOSTICS now = Diagnostics();
                EXPECT_TRUE(get == TESSIK_OK || get == TESSIK_CANNOT_OPEN || get == TESSIK_NO_VIEW ||
                            get == TESSIK_FAILED) << get;
                if (get == TESSIK_OK && now.faults > after.faults)
                    base = now;
                EXPECT_EQ(held(base), held(now)) << "after GetViewEntry";
                failures += get != TESSIK_OK;
            }
            failures += make != TESSIK_OK;
            EXPECT_EQ(0, TermTessik());
            TAMBY_DIAGNOSTICS end = Diagnostics();
            EXPECT_EQ(held(base), held(end)) << "after TermTessik";
            EXPECT_EQ("", support::RefusedCalls(end, TAMBY_DIAGNOSTICS(), end.faults > 0)) << "refused as misuse";
            // What a refused release kept, the client gives up when it is asked again; a
            // refused TambyTerm leaves the run time started, and the library then reads no
            // new fault settings: end it here. Then nothing may be left for later tests.
            refusedReleases.Repeat();
            for (DWORD i = 0; i < end.initCount; ++i)
                terminate();
            EXPECT_TRUE(support::ClientHoldsNothing()) << "after the refused releases were made again";
            if (end.faults == 0)
                break;
        }
        EXPECT_GE(failures, 5) << setting << ": faults that made an export fail";
    }
}
