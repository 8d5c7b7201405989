// MakeRangeFromView: which design columns become spreadsheet columns, the view format
// header, finding the database and the view, and the titles.
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/importfixture.h"
#include "tests/support/scratch.h"

using namespace tessiktest;

namespace {

// Builds small databases from JSON, imports their views and compares result codes, counts and cell
// texts with fixed tables of cases. The classification, header and view-name tests put their views
// into one database and then import them one at a time, so a view's name ties it to its case. Row
// 1 of a fetched table holds the titles and entries follow from row 2, which is why every expected
// row count is one more than the entries. An Output column has a value in the entry and a
// spreadsheet column, a PassedOver one has only the value, and an Absent one has neither.
enum Expected { Output, PassedOver, Absent };

// An unset formula and an empty one are different cases: with flag 0x40 the first is PassedOver
// and the second Absent.
struct ClassCase {
    std::string name;
    std::optional<std::string> formula;
    int flags;
    Expected expected;
};

// The flags that turn an otherwise kept column into PassedOver are 0x08, 0x20 and 0x40, together
// 0x68. 0x97 has none of these bits and 0x6800 has them one byte too high, so both stay Output.
// The Absent rules win over the flags: quoted blanks with 0x08 are Absent, although 0x08 alone
// would pass the column over.
std::vector<ClassCase> ClassCases()
{
    // A formula of digits only, or an empty one, is Absent only together with 0x40; a single
    // letter among the digits leaves just the flag's effect. The quote rule needs no flag, but the
    // quote must be the first character: a leading blank makes the column Output again. Function
    // names match by exact case and in full, so "@doclevel" and "@DocLeve" are plain formulas.
    std::vector<ClassCase> cases = {
        {"no formula", std::nullopt, 0, Output},
        {"no formula, flag 0x08", std::nullopt, 0x08, PassedOver},
        {"no formula, flag 0x20", std::nullopt, 0x20, PassedOver},
        {"no formula, flag 0x40", std::nullopt, 0x40, PassedOver},
        {"no formula, other low bits", std::nullopt, 0x97, Output},
        {"no formula, the bits in the high byte", std::nullopt, 0x6800, Output},
        {"plain formula", "Subject", 0, Output},
        {"digits without 0x40", "123", 0, Output},
        {"digits with 0x40", "123", 0x40, Absent},
        {"digits and a letter with 0x40", "12a", 0x40, PassedOver},
        {"empty formula with 0x40", "", 0x40, Absent},
        {"empty formula", "", 0, Output},
        {"two quotes", "\"\"", 0, Absent},
        {"quote, blank, quote", "\" \"", 0, Absent},
        {"one quote", "\"", 0, Absent},
        {"quoted blanks with 0x08", "\"   \"", 0x08, Absent},
        {"quoted text", "\" x \"", 0, Output},
        {"blank before the quotes", " \"\"", 0, Output},
        {"quoted text with 0x20", "\"x\"", 0x20, PassedOver},
        {"name in lower case", "@doclevel", 0, Output},
        {"name cut short", "@DocLeve", 0, Output},
        {"begins with one name, contains an earlier one", "@DocLevel + @DocNumber", 0, Absent},
        {"contains a name, flag 0x08", "x + @IsCategory", 0x08, PassedOver},
    };
    // The position of the name decides: @DocNumber("x") is Absent, while "Total + @DocNumber" is
    // PassedOver. A formula that begins with one name and contains another is Absent, so a search
    // that stops at the first name found anywhere would get "@DocLevel + @DocNumber" wrong.
    for (const char* name : {"@DocNumber", "@DocSiblings", "@DocChildren", "@DocDescendants", "@IsExpandable",
                             "@DocLevel", "@IsCategory", "@DocParentNumber"}) {
        cases.push_back({std::string("begins with ") + name, std::string(name) + "(\"x\")", 0, Absent});
        cases.push_back({std::string("contains ") + name, std::string("Total + ") + name, 0, PassedOver});
    }
    return cases;
}

// Text cells and titles come back with a leading apostrophe, so the label for "A" is "'A". Adding
// it here keeps the expected rows readable.
std::vector<std::string> Labels(std::initializer_list<const char*> texts)
{
    std::vector<std::string> labels;
    for (const char* text : texts)
        labels.push_back(std::string("'") + text);
    return labels;
}

class TessikDesign : public ImportFixture {};

}  // namespace

// Each case is the middle column of a view between two plain columns; the entry has a
// value for every kept column, so a wrong class shifts or loses the outer columns'
// values.
TEST_F(TessikDesign, ColumnClassification)
{
    std::vector<ClassCase> cases = ClassCases();
    json views = json::array();
    for (size_t i = 0; i < cases.size(); ++i) {
        const ClassCase& c = cases[i];
        // The entry must match the expected class. If a PassedOver column were taken for Absent,
        // its "x" would land under B; if an Absent one were taken for PassedOver, it would use up
        // "b" and leave B without a value.
        std::vector<json> values = c.expected == Absent ? std::vector<json>{Text("a"), Text("b")}
                                                        : std::vector<json>{Text("a"), Text("x"), Text("b")};
        views.push_back(View("case" + std::to_string(i),
                             json::array({Column("A"), Column("X", c.formula, c.flags), Column("B")}),
                             json::array({Entry(values)})));
    }
    Build("classes.tdb", Database(views));
    // The second pass walks the same vector in the same order, because the view name holds only
    // the index. The trace adds the readable case name to a failure.
    for (size_t i = 0; i < cases.size(); ++i) {
        const ClassCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ImportResult r = Import("classes.tdb", "case" + std::to_string(i));
        // A fatal check leaves the whole test, so the cases after a failed import are not run.
        ASSERT_EQ(TESSIK_OK, r.make);
        ASSERT_EQ(TESSIK_OK, r.get);
        EXPECT_EQ(2u, r.rows);
        if (c.expected == Output) {
            EXPECT_EQ(3u, r.columns);
            EXPECT_EQ(Labels({"A", "X", "B"}), r.table.Row(1));
            EXPECT_EQ(Labels({"a", "x", "b"}), r.table.Row(2));
        } else {
            EXPECT_EQ(2u, r.columns);
            EXPECT_EQ(Labels({"A", "B"}), r.table.Row(1));
            EXPECT_EQ(Labels({"a", "b"}), r.table.Row(2));
        }
    }
}

TEST_F(TessikDesign, TitlesThroughTranslate)
{
    // The titles cover plain ASCII, full-width and half-width Japanese, an empty title and a mix
    // of both widths.
    struct Case {
        const char* title;  // UTF-8
    } cases[] = {{"Date"}, {"日付"}, {"ｶﾀｶﾅ"}, {""}, {"売上 (円)"}};
    json columns = json::array();
    std::vector<json> values;
    for (const Case& c : cases) {
        columns.push_back(Column(c.title));
        values.push_back(Number(1));
    }
    Build("titles.tdb", Database(json::array({View("v", columns, json::array({Entry(values)}))})));
    ImportResult r = Import("titles.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        // Titles are stored as UTF-8 and arrive in the host's ANSI code page, so the expectation
        // is converted the same way. An empty title must give a lone apostrophe; "<null>" would
        // show that the slot had no text at all. Table positions count from 1, hence i + 1.
        EXPECT_EQ("'" + support::Utf8ToAnsi(cases[i].title), r.table.At(1, i + 1).value_or("<null>"));
    }
}

// Version 1 with flag bits below 0xF0 is analysed; any of the bits 0xF0 skips the
// columns (no titles, no cells); any other version fails.
TEST_F(TessikDesign, ViewFormatHeader)
{
    // 0x0F and 0x10 sit on either side of the flag boundary. Version 2 with 0x10 fails, so the
    // skipping flag does not excuse a wrong version. The column count of a failing case is a
    // filler that is not compared.
    struct Case {
        int version;
        int flags;
        int result;
        DWORD columns;
    } cases[] = {
        {1, 0x00, TESSIK_OK, 2}, {1, 0x0F, TESSIK_OK, 2}, {1, 0x10, TESSIK_OK, 0}, {1, 0x20, TESSIK_OK, 0},
        {1, 0x40, TESSIK_OK, 0}, {1, 0x80, TESSIK_OK, 0}, {1, 0xF0, TESSIK_OK, 0}, {2, 0x00, TESSIK_FAILED, 0},
        {0, 0x00, TESSIK_FAILED, 0}, {2, 0x10, TESSIK_FAILED, 0},
    };
    json views = json::array();
    for (const Case& c : cases) {
        json view = View("v" + std::to_string(c.version) + "_" + std::to_string(c.flags),
                         json::array({Column("A"), Column("B")}),
                         json::array({Entry({Text("a"), Text("b")}), Entry({Text("c"), Text("d")})}));
        // Replaces the view's format after it is built, so the views differ in nothing but name
        // and header.
        view["format"] = {{"version", c.version}, {"flags", c.flags}};
        views.push_back(view);
    }
    Build("headers.tdb", Database(views));
    for (const Case& c : cases) {
        std::string name = "v" + std::to_string(c.version) + "_" + std::to_string(c.flags);
        SCOPED_TRACE(name);
        ImportResult r = Import("headers.tdb", name);
        EXPECT_EQ(c.result, r.make);
        if (r.make != TESSIK_OK)
            continue;
        EXPECT_EQ(c.columns, r.columns);
        // The two entries are still counted when the columns are skipped: the result is 3 rows by
        // 0 columns, and the table has 3 * 0 = 0 slots, yet fetching it succeeds.
        EXPECT_EQ(3u, r.rows);
        ASSERT_EQ(TESSIK_OK, r.get);
        EXPECT_EQ(r.rows * r.columns, r.table.slotCount);
        if (c.columns) {
            EXPECT_EQ(Labels({"c", "d"}), r.table.Row(3));
        }
    }
}

TEST_F(TessikDesign, FindingTheView)
{
    const std::string japanese = "日付別";
    const std::string display = "表示";
    std::string kanji85;
    for (int i = 0; i < 85; ++i)
        kanji85 += "日";  // 170 bytes in CP932, 255 in the client's character set
    json one = json::array({Column("A")});
    json entries = json::array({Entry({Text("a")})});
    json aliased = View("By Date", one, entries);
    // The alias differs from the view's name, so "ByDate" can be found only through the alias.
    aliased["aliases"] = json::array({"ByDate"});
    Build("views.tdb", Database(json::array({aliased, View(japanese, one, entries), View(display, one, entries),
                                             View(" ", one, entries), View(kanji85, one, entries),
                                             View("Empty", one, json::array())})));
    // The length limit of 256 bytes applies to the host text and again after translation. 85 kanji
    // give 255 bytes and are found; 86 give 258 and fail, although they are only 172 bytes in
    // CP932. A name of exactly 256 bytes passes the length check and is simply not found, while
    // 257 bytes fail. Trimming stops at one blank, so "   " finds the view named " ", but an empty
    // name finds nothing.
    struct Case {
        std::string name;
        std::string view;  // host text (CP932)
        int result;
    } cases[] = {
        {"exact name", "By Date", TESSIK_OK},
        {"alias, through the second lookup", "ByDate", TESSIK_OK},
        {"trailing blanks removed", "By Date   ", TESSIK_OK},
        {"a tab is not a blank", "By Date\t", TESSIK_NO_VIEW},
        {"names are exact bytes", "by date", TESSIK_NO_VIEW},
        {"no such view", "Missing", TESSIK_NO_VIEW},
        {"Japanese name", support::Utf8ToAnsi(japanese), TESSIK_OK},
        {"Japanese name, trailing blanks", support::Utf8ToAnsi(japanese) + "  ", TESSIK_OK},
        {"name ending in a lone lead byte", support::Utf8ToAnsi(display) + "\x93", TESSIK_NO_VIEW},
        {"blanks only keep one blank", "   ", TESSIK_OK},
        {"empty name", "", TESSIK_NO_VIEW},
        {"translated name of 255 bytes", support::Utf8ToAnsi(kanji85), TESSIK_OK},
        {"translated name over 256 bytes", support::Utf8ToAnsi(kanji85 + "日"), TESSIK_FAILED},
        {"name of 256 bytes", std::string(256, 'v'), TESSIK_NO_VIEW},
        {"name of 257 bytes", std::string(257, 'v'), TESSIK_FAILED},
        {"view without entries", "Empty", TESSIK_NO_ENTRIES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportResult r = Import("views.tdb", c.view);
        EXPECT_EQ(c.result, r.make);
        if (r.make == TESSIK_OK) {
            EXPECT_EQ(1u, r.columns);
            EXPECT_EQ(2u, r.rows);
            EXPECT_EQ(TESSIK_OK, r.get);
        }
    }
}

TEST_F(TessikDesign, OpeningTheDatabase)
{
    std::string serverDir = support::ScratchDir("tessik-server");
    // Maps srv01 to the scratch directory. This test writes remote.tdb only there, so that case
    // can succeed only through the setting.
    Settings("[Servers]\r\nsrv01=" + serverDir + "\r\n");
    json db = Database(json::array({View("v", json::array({Column("A")}), json::array({Entry({Text("a")})}))}));
    Build("local.tdb", db);
    std::string message;
    ASSERT_TRUE(support::BuildDatabase(serverDir + "\\remote.tdb", db.dump(), &message)) << message;
    // Names over 256 bytes are refused as arguments with TESSIK_FAILED. The 200-byte name is
    // within that limit and gets as far as opening, so it reports TESSIK_CANNOT_OPEN instead.
    struct Case {
        std::string name;
        std::string server;
        std::string file;
        int result;
    } cases[] = {
        {"local file", "", "local.tdb", TESSIK_OK},
        {"file on a listed server", "srv01", "remote.tdb", TESSIK_OK},
        {"missing file", "", "missing.tdb", TESSIK_CANNOT_OPEN},
        {"server not listed", "srv02", "remote.tdb", TESSIK_CANNOT_OPEN},
        {"path that cannot be composed", "", std::string(200, 'f'), TESSIK_CANNOT_OPEN},
        {"file name of 257 bytes", "", std::string(257, 'f'), TESSIK_FAILED},
        {"server name of 257 bytes", std::string(257, 's'), "local.tdb", TESSIK_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 77 is a marker that no case here produces as a count, so an unwanted write on failure
        // shows up.
        DWORD columns = 77, rows = 77;
        EXPECT_EQ(c.result, Make(c.file, "v", &columns, &rows, c.server));
        if (c.result != TESSIK_OK) {
            EXPECT_EQ(77u, columns) << "counts are written only on success";
            EXPECT_EQ(77u, rows);
        }
        // Ending the session must return 0 after a failed open as well, and it lets each case
        // start afresh.
        EXPECT_EQ(0, Term());
    }
}

TEST_F(TessikDesign, MissingArguments)
{
    Build("args.tdb", Database(json::array({View("v", json::array({Column("A")}), json::array({Entry({Text("a")})}))})));
    DWORD columns = 0, rows = 0;
    // Each call leaves out one argument and keeps the rest valid. An empty server name is not a
    // missing one: it stands for a local file.
    EXPECT_EQ(TESSIK_FAILED, MakeRangeFromView(nullptr, "args.tdb", "v", &columns, &rows));
    EXPECT_EQ(TESSIK_FAILED, MakeRangeFromView("", nullptr, "v", &columns, &rows));
    EXPECT_EQ(TESSIK_FAILED, MakeRangeFromView("", "args.tdb", nullptr, &columns, &rows));
    EXPECT_EQ(TESSIK_FAILED, MakeRangeFromView("", "args.tdb", "v", nullptr, &rows));
    EXPECT_EQ(TESSIK_FAILED, MakeRangeFromView("", "args.tdb", "v", &columns, nullptr));
    ExpectNothingHeld("MakeRangeFromView with missing arguments");
    // The same file and view open once all arguments are given, so the failures above came from
    // the null pointers.
    EXPECT_EQ(TESSIK_OK, Make("args.tdb", "v", &columns, &rows));
}
