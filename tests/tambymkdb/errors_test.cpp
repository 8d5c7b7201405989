// tambymkdb's refusals: each names the JSON path, exits non-zero and leaves no file.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixture.h"
#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

// The files in a folder, as one text.
std::string Listing(const std::string& dir)
{
    // Each name is followed by a space, so a folder with one file reads "keep.tdb ". The
    // expectations below compare this text whole, which makes an unexpected extra file show up by
    // name. A folder that can't be searched gives the same empty text as an empty one.
    std::string names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already delivered the first entry, so the body runs before FindNextFileA
    // is asked for another.
    do {
        std::string name = found.cFileName;
        // Windows lists these two entries in ordinary folders, and they would keep an empty one
        // from reading as empty.
        if (name != "." && name != "..")
            names += name + " ";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// The length is tied to the "entry too large" case, whose message gives 70002 bytes: this text and
// two bytes more. Change both together.
const std::string kBigText(70000, 'x');

}  // namespace

TEST(TambymkdbErrors, NameTheJsonPathAndLeaveNoFile)
{
    // Syntax errors are placed by line and column, both from 1: the unfinished text has 9
    // characters, so its end is column 10. Other errors are placed by a path with indexes from 0.
    // Where values are counted, only columns that take one matter. In the case of fewer values,
    // the blank constant and the "12" with flag 64 drop out of five columns, which leaves 3
    // against the 2 values given.
    struct Case {
        const char* name;
        std::string json;
        // Needs to be only the beginning of the message. Several cases stop before the end, so the
        // rest can be reworded without touching them.
        std::string expected;  // in the tool's message
    } cases[] = {
        {"not JSON", "{\"kind\": ",
         "$: not valid JSON at line 1, column 10: the text ends before the JSON is complete"},
        {"a stray character", "{\"kind\":\n  x}", "$: not valid JSON at line 2, column 3: 'x' is not expected there"},
        {"a byte that is not UTF-8", "{\"kind\": \"\x82\xA0\"}",
         "$: not valid JSON at line 1, column 11: the byte 0x82 (texts must be UTF-8) is not expected there"},
        {"not an object", "[1]", "$: expected an object"},
        {"no kind", "{}", "$.kind: missing"},
        {"unknown kind", R"({"kind": "table"})", "$.kind: expected \"database\" or \"workspace\""},
        {"unknown key", R"({"kind": "database", "colour": 1})", "$.colour: unknown key"},
        {"view without a name", R"({"kind": "database", "views": [{}]})", "$.views[0].name: missing"},
        {"views not an array", R"({"kind": "database", "views": {}})", "$.views: expected an array"},
        {"unknown column key", R"({"kind": "database", "views": [{"name": "v", "columns": [{"width": 3}]}]})",
         "$.views[0].columns[0].width: unknown key"},
        {"flags out of range",
         R"({"kind": "database", "views": [{"name": "v", "columns": [{}, {"flags": 65536}]}]})",
         "$.views[0].columns[1].flags: expected an integer from 0 to 65535"},
        {"negative level", R"({"kind": "database", "views": [{"name": "v", "entries": [{"level": -1}]}]})",
         "$.views[0].entries[0].level: expected an integer"},
        {"format version a text", R"({"kind": "database", "views": [{"name": "v", "format": {"version": "1"}}]})",
         "$.views[0].format.version: expected an integer from 0 to 255"},
        {"value of two kinds",
         R"({"kind": "database", "views": [{"name": "v", "entries": [{"values": [{"text": "a", "number": 1}]}]}]})",
         "$.views[0].entries[0].values[0]: expected one of"},
        {"unknown value kind",
         R"({"kind": "database", "views": [{"name": "v", "entries": [{"values": [{"date": "x"}]}]}]})",
         "$.views[0].entries[0].values[0].date: unknown key"},
        {"bad time",
         R"({"kind": "database", "views": [{"name": "v", "entries": [{"values": [null, {"time": "2026-02-30"}]}]}]})",
         "$.views[0].entries[0].values[1].time: expected a time"},
        {"odd hex",
         R"({"kind": "database", "views": [{"name": "v", "entries": [{"values": [{"type": 1, "hex": "123"}]}]}]})",
         "$.views[0].entries[0].values[0].hex: expected an even number"},
        {"list item not a text",
         R"({"kind": "database", "views": [{"name": "v", "entries": [{"values": [{"textlist": ["a", 2]}]}]}]})",
         "$.views[0].entries[0].values[0].textlist[1]: expected a text"},
        {"entry too large",
         R"({"kind": "database", "views": [{"name": "v", "columns": [{"formula": "a"}], "entries": [{"values": [null]},
             {"values": [{"text": ")" + kBigText + R"("}]}]}]})",
         "$.views[0].entries[1].values[0]: a value of 70002 bytes"},
        // Columns without values (a position formula, a blank constant, a numeric-only counter)
        // take no value; a passed-over column (flag 0x08, a position name inside) takes one.
        {"more values than columns with values",
         R"({"kind": "database", "views": [{"name": "v", "columns": [{"formula": "a"}, {"formula": "@DocNumber"}],
             "entries": [{"values": [null]}, {"values": [{"number": 1}, {"number": 2}]}]}]})",
         "$.views[0].entries[1].values: 2 values found, but the view's design has 1 column with values"},
        {"fewer values than columns with values",
         R"j({"kind": "database", "views": [{"name": "v", "columns": [{"formula": "a"}, {"formula": "\" \""},
             {"formula": "b", "flags": 8}, {"formula": "@If(@IsCategory; 1; 2)"}, {"formula": "12", "flags": 64}],
             "entries": [{"values": [null, null]}]}]})j",
         "$.views[0].entries[0].values: 2 values found, but the view's design has 3 columns with values"},
        {"anyValueCount false keeps the count",
         R"({"kind": "database", "views": [{"name": "v", "anyValueCount": false, "columns": [{"item": "a"}],
             "entries": [{"values": [null, null]}]}]})",
         "$.views[0].entries[0].values: 2 values found, but the view's design has 1 column with values"},
        {"anyValueCount not a boolean",
         R"({"kind": "database", "views": [{"name": "v", "anyValueCount": 1, "columns": [{"item": "a"}]}]})",
         "$.views[0].anyValueCount: expected true or false"},
        {"an entry without values",
         R"({"kind": "database", "views": [{"name": "v", "columns": [{"item": "a"}], "entries": [{"level": 1}]}]})",
         "$.views[0].entries[0].values: 0 values found, but the view's design has 1 column with values"},
        {"same view name twice", R"({"kind": "database", "views": [{"name": "v"}, {"name": "v"}]})",
         "$.views[1].name: \"v\" is already used"},
        {"empty alias", R"({"kind": "database", "views": [{"name": "v", "aliases": [""]}]})",
         "$.views[0].aliases[0]: a design name must not be empty"},
        {"workspace page not an object", R"({"kind": "workspace", "pages": ["p"]})", "$.pages[0]: expected an object"},
        {"workspace page index", R"({"kind": "workspace", "databases": [{"page": 256}]})",
         "$.databases[0].page: expected an integer from 0 to 255"},
        {"workspace unknown key", R"({"kind": "workspace", "databases": [{"path": "x"}]})",
         "$.databases[0].path: unknown key"},
        {"workspace named not a boolean", R"({"kind": "workspace", "pages": [{"name": "p", "named": 1}]})",
         "$.pages[0].named: expected true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its folder emptied again at the end of the round, so whatever the listing
        // shows was left by this build.
        std::string dir = support::ScratchDir("mkdb-errors");
        std::string message;
        EXPECT_FALSE(support::BuildDatabase(dir + "\\out.tdb", c.json, &message));
        // The tool's name and the path are searched as one text, so the path must directly follow
        // the prefix. A longer path that merely contains the expected one would not match.
        EXPECT_NE(std::string::npos, message.find("tambymkdb: " + c.expected)) << message;
        // The whole folder is compared, not just out.tdb, so a partly written file under another
        // name would fail this too.
        EXPECT_EQ("", Listing(dir));
        support::RemoveTree(dir);
    }
}

TEST(TambymkdbErrors, AFailedBuildKeepsTheOldFile)
{
    std::string dir = support::ScratchDir("mkdb-keep");
    std::string out = dir + "\\keep.tdb";
    ASSERT_TRUE(support::WriteBytes(out, "old contents"));
    std::string message;
    // The name is a number where a text is needed, so the build is refused while a usable file
    // already stands at the output path. That file must keep its contents byte for byte.
    EXPECT_FALSE(support::BuildDatabase(out, R"({"kind": "database", "views": [{"name": 1}]})", &message));
    EXPECT_EQ("old contents", support::ReadBytes(out));
    EXPECT_EQ("keep.tdb ", Listing(dir));
    // The counterpart: a valid input does replace the file, which shows that the old contents
    // survived above because of the refusal and not because the path can't be written. The listing
    // then has to show the one file again, with nothing left beside it.
    ASSERT_TRUE(support::BuildDatabase(out, R"({"kind": "database"})", &message)) << message;
    EXPECT_NE("old contents", support::ReadBytes(out));
    EXPECT_EQ("keep.tdb ", Listing(dir));
}

TEST(TambymkdbErrors, UsageAndFilesThatCannotBeUsed)
{
    std::string tool = support::Quote(support::ExeDir() + "\\tambymkdb.exe");
    std::string dir = support::ScratchDir("mkdb-arguments");
    const std::string json = dir + "\\in.json";
    const std::string source = R"({"kind": "database", "title": "t"})";
    // A valid input, so that a refusal below can come only from the arguments or the paths and not
    // from the JSON.
    ASSERT_TRUE(support::WriteBytes(json, source));
    // Puts the separating space in front, so that quoted paths can be joined directly to each
    // other and to the tool's name.
    auto q = [](const std::string& path) { return " " + support::Quote(path); };
    // The same file is recognised under another spelling, here with ".\\" and in capitals. The
    // advice about the order of the arguments belongs to the swapped case, where the second path
    // is no .json file. For another .json as OUT the expected text runs on to the line end, so
    // that advice must be missing there.
    struct Case {
        const char* name;
        std::string arguments;
        // 0 for help, 2 for arguments that make no sense together, 1 for files that can't be read
        // or written. Help wins even when other words are present.
        unsigned long exitCode;
        std::string out;  // at the start of standard output
        std::string err;  // in standard error
    } cases[] = {
        {"--help", " --help", 0, "usage: tambymkdb OUT IN.json\r\n", ""},
        {"-h among other words", " a -h", 0, "usage: tambymkdb OUT IN.json\r\n", ""},
        {"one argument", " onlyone", 2, "", "tambymkdb: OUT and IN.json are both needed"},
        {"three arguments", " a b c", 2, "", "more arguments than OUT and IN.json"},
        {"OUT is IN", q(json) + q(json), 2, "", "tambymkdb: OUT and IN.json are the same file"},
        {"OUT is IN by another spelling", q(dir + "\\.\\IN.JSON") + q(json), 2, "",
         "tambymkdb: OUT and IN.json are the same file"},
        {"swapped", q(json) + q(dir + "\\out.tdb"), 2, "",
         "tambymkdb: OUT " + json + " is a .json file, which would be overwritten (OUT comes first, then IN.json)"},
        {"OUT another .json", q(dir + "\\other.JSON") + q(json), 2, "",
         "tambymkdb: OUT " + dir + "\\other.JSON is a .json file, which would be overwritten\r\n"},
        {"input missing", q(dir + "\\o.tdb") + q(dir + "\\none.json"), 1, "",
         "tambymkdb: cannot read " + dir + "\\none.json: "},
        {"output folder missing", q(dir + "\\no folder\\o.tdb") + q(json), 1, "",
         "tambymkdb: cannot write " + dir + "\\no folder\\o.tdb: its folder does not exist\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::ProgramResult run = support::RunProgram(tool + c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode);
        // Standard output must start with the text, while standard error may have it anywhere. An
        // empty expectation leaves that stream unchecked.
        EXPECT_EQ(0u, run.out.find(c.out)) << run.out;
        EXPECT_NE(std::string::npos, run.err.find(c.err)) << run.err;
        // In several cases the input is named as OUT, so its contents are compared after each run.
        EXPECT_EQ(source, support::ReadBytes(json));
        // All cases share this folder, so a file left behind by one would fail it here and the
        // later ones as well.
        EXPECT_EQ("in.json ", Listing(dir));
    }
    // An unreadable input says why: something follows the colon.
    support::ProgramResult missing = support::RunProgram(tool + q(dir + "\\o.tdb") + q(dir + "\\none.json"));
    size_t reason = missing.err.find("none.json: ");
    ASSERT_NE(std::string::npos, reason) << missing.err;
    // The 2 stands for the line end. A message that stopped right after the colon would have
    // exactly this size, so being longer means that at least one character of a reason is there.
    EXPECT_GT(missing.err.size(), reason + std::string("none.json: ").size() + 2) << missing.err;
}

TEST(TambymkdbErrors, JapaneseOutputPath)
{
    std::string dir = support::ScratchDir("mkdb-japanese");
    // The file name is converted because paths go to the tool as ANSI bytes, while the JSON beside
    // it stays UTF-8 as the tool requires.
    std::string out = dir + "\\" + support::Utf8ToAnsi("日報.tdb");
    std::string message;
    ASSERT_TRUE(support::BuildDatabase(out, R"({"kind": "database", "title": "日報"})", &message)) << message;
    EXPECT_TRUE(support::FileExists(out));
    // Messages reach a pipe as UTF-8, whatever the system code page.
    std::string missing = dir + "\\" + support::Utf8ToAnsi("無い.json");
    // Only the input is missing here, so the message has to repeat the Japanese name that came in
    // through the command line.
    support::ProgramResult run = support::RunProgram(support::Quote(support::ExeDir() + "\\tambymkdb.exe") + " " +
                                                     support::Quote(out) + " " + support::Quote(missing));
    EXPECT_EQ(1u, run.exitCode);
    // The name went in as ANSI and is looked for as the UTF-8 literal, so the test fails if the
    // tool passes the argument's bytes through unconverted.
    EXPECT_NE(std::string::npos, run.err.find("tambymkdb: cannot read " + dir + "\\無い.json: ")) << run.err;
}
