// tambymkdb's refusals: each names the JSON path, exits non-zero and leaves no file.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "support/process.h"
#include "support/scratch.h"

namespace {

// The files in a folder, as one text.
std::string Listing(const std::string& dir)
{
    // Each name is followed by a space, the last one too, so a folder with one file gives
    // "keep.tdb " and an empty folder gives "".
    std::string names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &found);
    // There is no handle to close on this path, and the result is the same as for an empty folder.
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled in the first entry, so it must be handled before the next
    // one is asked for.
    do {
        std::string name = found.cFileName;
        // Windows lists these two entries for the folder itself and its parent. Other subfolders
        // would be listed like files.
        if (name != "." && name != "..")
            names += name + " ";
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

// With the 2 bytes of its data type this makes the value of 70002 bytes named in the expected
// message, more than a 16-bit length can count.
const std::string kBigText(70000, 'x');

}  // namespace

// Each case builds from faulty JSON in a folder of its own, then checks the message and what is
// left on disk.
TEST(TambymkdbErrors, NameTheJsonPathAndLeaveNoFile)
{
    // In the expected text "$" is the root, ".key" a member and "[0]" the first array element. The
    // text may stop early, as in "expected one of", because it is searched for within the message.
    struct Case {
        const char* name;
        std::string json;
        std::string expected;  // in the tool's message
    } cases[] = {
        {"not JSON", "{\"kind\": ", "$: not valid JSON"},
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
         R"({"kind": "database", "views": [{"name": "v", "entries": [{}, {"values": [{"text": ")" + kBigText +
             R"("}]}]}]})",
         "$.views[0].entries[1].values[0]: a value of 70002 bytes"},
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
        // A folder for each case keeps a file left behind by one build out of the listing of the
        // next.
        std::string dir = support::ScratchDir("mkdb-errors");
        std::string message;
        // A build that wrongly succeeds is recorded without ending the loop, so the remaining
        // cases still run.
        EXPECT_FALSE(support::BuildDatabase(dir + "\\out.tdb", c.json, &message));
        // The tool's name in front of the expected text pins the start of the path: "$.kind"
        // cannot match as the tail of a longer path.
        EXPECT_NE(std::string::npos, message.find("tambymkdb: " + c.expected)) << message;
        // The whole folder is listed rather than out.tdb alone, so a temporary file under another
        // name would be noticed as well.
        EXPECT_EQ("", Listing(dir));
        support::RemoveTree(dir);
    }
}

// The same output path is used for a failing and then a succeeding build, to show that the old
// contents are replaced by a success alone.
TEST(TambymkdbErrors, AFailedBuildKeepsTheOldFile)
{
    std::string dir = support::ScratchDir("mkdb-keep");
    std::string out = dir + "\\keep.tdb";
    // Without this file the comparison after the failed build would mean nothing, so the test
    // stops if it cannot be written.
    ASSERT_TRUE(support::WriteBytes(out, "old contents"));
    std::string message;
    // The view's name is a number where a text is required, which makes the build fail.
    EXPECT_FALSE(support::BuildDatabase(out, R"({"kind": "database", "views": [{"name": 1}]})", &message));
    EXPECT_EQ("old contents", support::ReadBytes(out));
    // A leftover working file would add a second name here. The space at the end comes from
    // Listing.
    EXPECT_EQ("keep.tdb ", Listing(dir));
    // The kind alone is enough for a valid database; title and views may be absent.
    ASSERT_TRUE(support::BuildDatabase(out, R"({"kind": "database"})", &message)) << message;
    EXPECT_NE("old contents", support::ReadBytes(out));
    EXPECT_EQ("keep.tdb ", Listing(dir));
}

// The tool is run directly because BuildDatabase reports just success and a message, while this
// test needs the exit codes.
TEST(TambymkdbErrors, UsageAndUnreadableInput)
{
    std::string tool = support::Quote(support::ExeDir() + "\\tambymkdb.exe");
    // One argument is given where the tool needs two, the output and the input. That is a usage
    // error with exit code 2, distinct from the 1 of a failed build.
    support::ProgramResult usage = support::RunProgram(tool + " onlyone");
    EXPECT_EQ(2u, usage.exitCode);
    EXPECT_NE(std::string::npos, usage.err.find("usage: tambymkdb OUT IN.json"));
    std::string dir = support::ScratchDir("mkdb-input");
    // Nothing has created none.json, so the arguments are complete but the input cannot be read.
    support::ProgramResult missing =
        support::RunProgram(tool + " " + support::Quote(dir + "\\o.tdb") + " " + support::Quote(dir + "\\none.json"));
    EXPECT_EQ(1u, missing.exitCode);
    EXPECT_NE(std::string::npos, missing.err.find("cannot read")) << missing.err;
    // The output must not appear when the input is missing.
    EXPECT_EQ("", Listing(dir));
}

TEST(TambymkdbErrors, JapaneseOutputPath)
{
    std::string dir = support::ScratchDir("mkdb-japanese");
    // The path is converted to the ANSI code page, while the title inside the JSON stays UTF-8.
    // The two encodings meet in one run of the tool.
    std::string out = dir + "\\" + support::Utf8ToAnsi("日報.tdb");
    std::string message;
    ASSERT_TRUE(support::BuildDatabase(out, R"({"kind": "database", "title": "日報"})", &message)) << message;
    // The check uses the converted path again, so a file created under a garbled name would not
    // satisfy it.
    EXPECT_TRUE(support::FileExists(out));
}
