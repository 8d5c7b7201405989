// Cells of more than 512 bytes: the cut that never leaves half a character, the log
// file "Corvane.txt" byte for byte, where it is written, and the warning box.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixture.h"
#include "tests/support/importfixture.h"
#include "tests/support/registry.h"
#include "tests/support/scratch.h"

using namespace tessiktest;

namespace {

// Each test builds a database file from JSON, imports it through the fixture, and compares the
// resulting cells, the caught message boxes and the log's bytes with values computed here. SetUp
// deletes this registry key and moves the process into a scratch folder, so the log lands in
// currentDirectory unless a test sets the key's "JA" value. Logged and WarningText build the
// expected text, while ExpectHeader checks the one part that varies, the time stamp, by bracketing
// it between two clock readings.
const char* const kWorkKey = "SOFTWARE\\Pivra\\Ploxa\\97.0\\Paths\\Work";

// Expected texts are compared as bytes in the system code page. The lengths in these tests need
// one where "日" takes two bytes and "ｱ" one.
std::string Ansi(const std::string& utf8) { return support::Utf8ToAnsi(utf8); }

std::string Repeat(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

// Spreadsheet column name for a 1-based column, right for one or two letters, that is up to 702
// (ZZ).
std::string Letters(int column)
{
    std::string letters;
    if (column > 26)
        letters += static_cast<char>('A' + (column - 1) / 26 - 1);
    letters += static_cast<char>('A' + (column - 1) % 26);
    return letters;
}

// The log lines of one long cell (its text without the leading "'").
std::string Logged(int row, int column, const std::string& text)
{
    // Row and column count from 1, and row 1 holds the titles, so the first entry of a view is
    // logged as row 2.
    return "[" + Letters(column) + std::to_string(row) + "]\r\n" + text + "\r\n";
}

class TessikLongCells : public ImportFixture {
protected:
    void SetUp() override
    {
        ImportFixture::SetUp();
        // A key left by an earlier run could send the log to another folder, and the tests that
        // look in currentDirectory would miss it.
        ASSERT_TRUE(support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey));
        char previous[MAX_PATH];
        GetCurrentDirectoryA(sizeof previous, previous);
        previousDirectory = previous;
        currentDirectory = support::ScratchDir("tessik-cwd");
        ASSERT_TRUE(SetCurrentDirectoryA(currentDirectory.c_str()));
    }
    void TearDown() override
    {
        // The current directory belongs to the whole process, so without this later tests would
        // start in this test's folder.
        SetCurrentDirectoryA(previousDirectory.c_str());
        support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey);
        ImportFixture::TearDown();
    }

    // The expected box text takes two passes: the first copies the converted message with its %d
    // intact, the second fills in 512.
    std::string WarningText(const std::string& logPath) const
    {
        char text[1024];
        wsprintfA(text, "%s", Ansi("%dバイトを超えるセル入力がありました。入力されたセルと入力されたデータについては"
                                   "ログファイルを参照してください。\n")
                                  .c_str());
        char formatted[1024];
        wsprintfA(formatted, text, 512);
        // The path is appended after formatting, so it takes no share of the 1024 bytes that
        // wsprintfA can write.
        return formatted + logPath;
    }

    std::string previousDirectory;
    std::string currentDirectory;
};

// A header line as Tessik writes it; false when line is not one.
bool ParseHeader(const std::string& line, SYSTEMTIME* time, std::string* rest)
{
    // %n stores the number of characters read and is not counted in sscanf's result, so a full
    // match returns 6. A zero in used means the scan stopped before reaching it.
    int y, mo, d, h, mi, s, used = 0;
    if (sscanf(line.c_str(), "%d/%d/%d/ %d:%d:%d   %n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used == 0)
        return false;
    // sscanf also accepts padded numbers and other spacing, so the stamp is rebuilt and compared
    // exactly. A line starting "2024/05/01/" is refused because the rebuilt text starts
    // "2024/5/1/".
    char stamp[64];
    int length = wsprintfA(stamp, "%d/%d/%d/ %d:%d:%d   ", y, mo, d, h, mi, s);
    if (line.compare(0, length, stamp) != 0)
        return false;
    *time = SYSTEMTIME{static_cast<WORD>(y), static_cast<WORD>(mo), 0, static_cast<WORD>(d),
                       static_cast<WORD>(h), static_cast<WORD>(mi), static_cast<WORD>(s), 0};
    *rest = line.substr(length);
    return true;
}

// Whole seconds, for comparing times in order. The header has no milliseconds: a reading at
// 12:00:05.900 must not count as later than a stamp of 12:00:05 written just after it. No time
// zone is converted, which is fine as long as all the times compared are local.
ULONGLONG Seconds(const SYSTEMTIME& time)
{
    SYSTEMTIME copy = time;
    copy.wMilliseconds = 0;
    FILETIME file;
    SystemTimeToFileTime(&copy, &file);
    // FILETIME counts units of 100 nanoseconds, ten million to the second.
    return ((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000000ULL;
}

// Checks the header line at the start of log[at...], taken between before and after;
// gives the offset after it.
size_t ExpectHeader(const std::string& log, size_t at, const std::string& rest, const SYSTEMTIME& before,
                    const SYSTEMTIME& after)
{
    size_t end = log.find("\r\n", at);
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and this function
    // returns an offset. Returning log.size() keeps the caller's substr within range.
    EXPECT_NE(std::string::npos, end);
    if (end == std::string::npos)
        return log.size();
    std::string line = log.substr(at, end - at);
    SYSTEMTIME stamp;
    std::string tail;
    EXPECT_TRUE(ParseHeader(line, &stamp, &tail)) << line;
    EXPECT_EQ(rest, tail);
    EXPECT_LE(Seconds(before), Seconds(stamp));
    EXPECT_GE(Seconds(after), Seconds(stamp));
    // Skips the two bytes of the line end, so the result is where the first cell's lines begin.
    return end + 2;
}

}  // namespace

TEST_F(TessikLongCells, CutWithoutHalfCharacters)
{
    struct Case {
        const char* name;
        std::string text;  // UTF-8 value
        // The "'" takes the first byte, so 510 letters fill up to byte 511 and "日" would occupy
        // 512 and 513; the cut then falls back to 511. With 509 letters "亜" ends exactly at 512
        // and stays, although its last byte alone could pass for a lead byte.
        size_t kept;       // bytes of the cell, "'" included
    } cases[] = {
        {"512 bytes: stored whole", std::string(511, 'a'), 512},
        {"513 bytes, single-byte 512th", std::string(512, 'a'), 512},
        {"half-width katakana 512th", std::string(510, 'a') + "ｱb", 512},
        {"lead byte 512th", std::string(510, 'a') + "日", 511},
        {"trail byte 512th that is also a lead value", std::string(509, 'a') + "亜b", 512},
        {"trail byte 512th", std::string(509, 'a') + "あb", 512},
        {"double-byte text", Repeat("日", 300), 511},
        {"double-byte text of lead-valued trail bytes", "ｱ" + Repeat("亜", 300), 512},
        {"1000 bytes", std::string(1000, 'z'), 512},
    };
    json columns = json::array();
    std::vector<json> values;
    // Each case gets its own column, so a single import covers them all and case i is found in row
    // 2, column i + 1.
    for (const Case& c : cases) {
        columns.push_back(Column("T"));
        values.push_back(Text(c.text));
    }
    Build("cut.tdb", Database(json::array({View("v", columns, json::array({Entry(values)}))})));
    ImportResult r = Import("cut.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    std::string expectedLog;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string full = "'" + Ansi(c.text);
        EXPECT_EQ(full.substr(0, c.kept), r.table.At(2, i + 1).value_or("<null>"));
        // Exactly 512 bytes is not long, so the first case must leave no lines. The log holds the
        // uncut text without its "'".
        if (full.size() > 512)
            expectedLog += Logged(2, static_cast<int>(i + 1), full.substr(1));
    }
    std::string log = support::ReadBytes(currentDirectory + "\\Corvane.txt");
    size_t header = log.find("\r\n");
    ASSERT_NE(std::string::npos, header);
    // The header holds the time and is skipped here. Comparing all the rest also proves that
    // nothing follows the last cell.
    EXPECT_EQ(expectedLog, log.substr(header + 2));
}

// Two imports append two headers, each followed by its own lines; a long title is
// row 1; columns 26, 27 and 256 are Z, AA and IV.
TEST_F(TessikLongCells, LogFileOfTwoImports)
{
    const std::string view = "幅広い一覧";
    json columns = json::array();
    std::vector<json> values;
    for (int column = 1; column <= 256; ++column) {
        columns.push_back(Column(column == 1 ? std::string(600, 'T') : "c" + std::to_string(column)));
        values.push_back(Text("v"));
    }
    // Indexes count from 0, so 25, 26 and 255 are columns 26, 27 and 256.
    values[25] = Text(std::string(600, 'z'));
    values[26] = Text(std::string(700, 'y'));
    values[255] = Text(Repeat("日", 300));
    Build("wide.tdb", Database(json::array({View(view, columns, json::array({Entry(values)}))})));
    // Cells are expected row by row, and by ascending column within a row.
    std::string lines = Logged(1, 1, std::string(600, 'T')) + Logged(2, 26, std::string(600, 'z')) +
                        Logged(2, 27, std::string(700, 'y')) + Logged(2, 256, Ansi(Repeat("日", 300)));
    SYSTEMTIME before, between, after;
    GetLocalTime(&before);
    ImportResult first = Import("wide.tdb", Ansi(view));
    // This reading is both the latest time allowed for the first header and the earliest for the
    // second.
    GetLocalTime(&between);
    ImportResult second = Import("wide.tdb", Ansi(view));
    GetLocalTime(&after);
    ASSERT_EQ(TESSIK_OK, first.get);
    ASSERT_EQ(TESSIK_OK, second.get);
    EXPECT_EQ(256u, first.columns);

    std::string log = support::ReadBytes(currentDirectory + "\\Corvane.txt");
    std::string rest = "wide.tdb " + Ansi(view);
    size_t at = ExpectHeader(log, 0, rest, before, between);
    EXPECT_EQ(lines, log.substr(at, lines.size()));
    at = ExpectHeader(log, at + lines.size(), rest, between, after);
    // No length is given, so the second import's lines must also end the file.
    EXPECT_EQ(lines, log.substr(at));
    EXPECT_EQ(2u, boxes->Boxes().size()) << "one warning per import";
}

TEST_F(TessikLongCells, WarningBox)
{
    json columns = json::array({Column("A"), Column("B")});
    json entries = json::array({Entry({Text(std::string(600, 'a')), Text(std::string(600, 'b'))}),
                                Entry({Text("short"), Text(std::string(513, 'c'))})});
    Build("warn.tdb", Database(json::array({View("v", columns, entries)})));
    ImportResult r = Import("warn.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    ASSERT_EQ(1u, boxes->Boxes().size()) << "once for the whole import";
    const MessageBoxCatcher::Box& box = boxes->Boxes()[0];
    EXPECT_EQ(Ansi("Ploxa Tambyデータ機能"), box.caption);
    EXPECT_EQ(WarningText(currentDirectory + "\\Corvane.txt"), box.text);
    EXPECT_EQ(kLongCellWarningCaption, box.wideCaption);
    EXPECT_EQ(LongCellWarningText(support::AnsiToWide(currentDirectory + "\\Corvane.txt")), box.wideText);

    ImportResult quiet = Import("warn.tdb", "v");  // the same cells again: a second box
    EXPECT_EQ(2u, boxes->Boxes().size());
}

namespace {

// Tessik's calls of the two message box functions, recorded on their way to the real ones;
// and its conversions from code page 932 failing, as where no 932 table is installed.
struct WarningCall {
    bool wide;
    HWND owner;
    UINT type;
    std::string caption, text;             // MessageBoxA's
    std::wstring wideCaption, wideText;    // MessageBoxW's
};
std::vector<WarningCall>* warningCalls;
decltype(&MessageBoxA) realMessageBoxA;
decltype(&MessageBoxW) realMessageBoxW;
decltype(&MultiByteToWideChar) realMultiByteToWideChar;

int WINAPI RecordMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    warningCalls->push_back({false, owner, type, caption, text, L"", L""});
    return realMessageBoxA(owner, text, caption, type);
}

int WINAPI RecordMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    warningCalls->push_back({true, owner, type, "", "", caption, text});
    return realMessageBoxW(owner, text, caption, type);
}

int WINAPI WithoutCodePage932(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide, int capacity)
{
    if (codePage == 932) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return realMultiByteToWideChar(codePage, flags, text, length, wide, capacity);
}

}  // namespace

// The box gets Unicode texts, the path read in the process's code page (here a folder
// with Japanese characters); with no 932 table it gets Tessik's bytes as they are.
TEST_F(TessikLongCells, WarningBoxTextsAsUnicodeOrAsBytesWithout932)
{
    const std::string folder = currentDirectory + "\\" + Ansi("ログ");
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    const std::string path = folder + "\\Corvane.txt";
    Build("warn.tdb", Database(json::array({View("v", json::array({Column("A")}),
                                                  json::array({Entry({Text(std::string(600, 'a'))})}))})));
    HMODULE tessik = GetModuleHandleA("Tessik.dll");
    for (bool without932 : {false, true}) {
        SCOPED_TRACE(without932 ? "without code page 932" : "with code page 932");
        std::vector<WarningCall> calls;
        warningCalls = &calls;
        size_t before = boxes->Boxes().size();
        {
            support::ImportHook ansi(tessik, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&RecordMessageBoxA));
            support::ImportHook wide(tessik, "USER32.dll", "MessageBoxW", reinterpret_cast<void*>(&RecordMessageBoxW));
            ASSERT_TRUE(ansi.Installed() && wide.Installed()) << "Tessik imports both";
            realMessageBoxA = reinterpret_cast<decltype(&MessageBoxA)>(ansi.Original());
            realMessageBoxW = reinterpret_cast<decltype(&MessageBoxW)>(wide.Original());
            std::optional<support::ImportHook> convert;
            if (without932) {
                convert.emplace(tessik, "KERNEL32.dll", "MultiByteToWideChar",
                                reinterpret_cast<void*>(&WithoutCodePage932));
                ASSERT_TRUE(convert->Installed());
                realMultiByteToWideChar = reinterpret_cast<decltype(&MultiByteToWideChar)>(convert->Original());
            }
            ASSERT_EQ(TESSIK_OK, Import("warn.tdb", "v").get);
        }
        warningCalls = nullptr;
        ASSERT_EQ(1u, calls.size()) << "one box";
        const WarningCall& call = calls[0];
        EXPECT_EQ(nullptr, call.owner);
        EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), call.type);
        EXPECT_EQ(!without932, call.wide);
        if (call.wide) {
            EXPECT_EQ(kLongCellWarningCaption, call.wideCaption);
            EXPECT_EQ(LongCellWarningText(support::AnsiToWide(path)), call.wideText);
        } else {
            EXPECT_EQ(Ansi("Ploxa Tambyデータ機能"), call.caption);
            EXPECT_EQ(WarningText(path), call.text);
        }
        ASSERT_EQ(before + 1, boxes->Boxes().size()) << "shown and closed";
        EXPECT_EQ(WarningText(path), boxes->Boxes().back().text) << "what the A functions read is the same";
        DeleteFileA(path.c_str());
    }
    SetCurrentDirectoryA(currentDirectory.c_str());
    RemoveDirectoryA(folder.c_str());
}

TEST_F(TessikLongCells, NoWarningWithoutLongCellsOrOnFailure)
{
    // With its "'" this value has exactly 512 bytes, the longest that causes neither a box nor a
    // log file.
    Build("short.tdb", Database(json::array({View("v", json::array({Column("A")}),
                                                  json::array({Entry({Text(std::string(511, 's'))})}))})));
    ImportResult r = Import("short.tdb", "v");
    ASSERT_EQ(TESSIK_OK, r.get);
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_FALSE(support::FileExists(currentDirectory + "\\Corvane.txt"));

    // Counted one entry, finds two: the import fails after logging its long cell.
    auto database = [](int count) {
        json entries = json::array();
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry({Text(std::string(600, 'l'))}));
        return Database(json::array({View("v", json::array({Column("A")}), entries)}));
    };
    // Make sees a file with one entry, and the file is replaced before Get reads it. The steps are
    // called singly because the swap has to happen between them.
    Build("grown.tdb", database(1));
    DWORD columns = 0, rows = 0;
    ASSERT_EQ(TESSIK_OK, Make("grown.tdb", "v", &columns, &rows));
    Build("grown.tdb", database(2));
    ViewCellTable* table = nullptr;
    EXPECT_EQ(TESSIK_FAILED, Get(&table));
    EXPECT_EQ(0, Term());
    EXPECT_TRUE(boxes->Boxes().empty());
    std::string log = support::ReadBytes(currentDirectory + "\\Corvane.txt");
    EXPECT_NE(std::string::npos, log.find(Logged(2, 1, std::string(600, 'l')))) << "what was logged stays";
}

TEST_F(TessikLongCells, WhereTheLogGoes)
{
    std::string scratch = support::ScratchDir("tessik-work");
    std::string kanjiDir = scratch + "\\" + Ansi("表");  // its last byte is 0x5C
    ASSERT_TRUE(CreateDirectoryA(kanjiDir.c_str(), nullptr));
    // A folder name of the given length under scratch; the log path has room for 512 bytes.
    auto ofLength = [&](size_t length) { return scratch + "\\" + std::string(length - scratch.size() - 1, 'x'); };
    struct Case {
        const char* name;
        bool key;
        std::optional<std::string> value;
        std::string logPath;  // empty: the current directory
        bool written;
    } cases[] = {
        {"no work key", false, std::nullopt, "", true},
        {"work key without JA", true, std::nullopt, "", true},
        {"JA", true, scratch, scratch + "\\Corvane.txt", true},
        {"JA ending in a backslash", true, scratch + "\\", scratch + "\\Corvane.txt", true},
        {"JA ending in a double-byte character with trail byte 0x5C", true, kanjiDir, kanjiDir + "\\Corvane.txt",
         true},
        {"JA naming no folder: the current directory takes the texts", true, scratch + "\\missing", "", true},
        {"JA of 500 bytes, the longest with room for the file name", true, ofLength(500), "", true},
        {"JA of 501 bytes, no room for the file name", true, ofLength(501), "", true},
    };
    Build("where.tdb", Database(json::array({View("v", json::array({Column("A")}),
                                                  json::array({Entry({Text(std::string(600, 'w'))})}))})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(support::DeleteRegistryTree(HKEY_CURRENT_USER, kWorkKey));
        if (c.key) {
            ASSERT_TRUE(support::CreateRegistryKey(HKEY_CURRENT_USER, kWorkKey));
        }
        if (c.value) {
            ASSERT_TRUE(support::SetRegistryText(HKEY_CURRENT_USER, kWorkKey, "JA", *c.value));
        }
        std::string path = c.logPath.empty() ? currentDirectory + "\\Corvane.txt" : c.logPath;
        DeleteFileA(path.c_str());
        size_t boxesBefore = boxes->Boxes().size();
        ImportResult r = Import("where.tdb", "v");
        ASSERT_EQ(TESSIK_OK, r.get);
        EXPECT_EQ(std::string(1, '\'') + std::string(511, 'w'), r.table.At(2, 1).value_or("<null>"));
        EXPECT_EQ(c.written, support::FileExists(path));
        if (c.value && c.logPath.empty()) {
            EXPECT_FALSE(support::FileExists(*c.value + "\\Corvane.txt"));
        }
        ASSERT_EQ(boxesBefore + 1, boxes->Boxes().size()) << "the warning names the file even when unwritten";
        EXPECT_EQ(WarningText(path), boxes->Boxes().back().text);
        DeleteFileA(path.c_str());
    }
}

// A log that cannot be opened in its folder goes to the next one: the current
// directory, then the temporary one; the warning names the file written. Only when no
// folder takes it is nothing written, and the warning names the work folder's file. A
// folder that refuses the file is one where a folder of that name stands (root ignores
// read-only attributes under Wine), one that another writer holds open past the wait,
// or one that does not exist.
TEST_F(TessikLongCells, WhenTheLogCannotBeOpenedInItsFolder)
{
    std::string scratch = support::ScratchDir("tessik-refused");
    std::string work = scratch + "\\work", temp = scratch + "\\temp";
    ASSERT_TRUE(CreateDirectoryA(work.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    char previousTemp[MAX_PATH] = "";
    bool hadTemp = GetEnvironmentVariableA("TMP", previousTemp, sizeof previousTemp) > 0;
    enum Folder { kWork, kCurrent, kTemp, kNone };
    enum Refusal { kTakes, kFolderInItsPlace, kHeldOpen, kMissing };
    struct Case {
        const char* name;
        Refusal work, current, temporary;
        Folder written;
    } cases[] = {
        {"work folder takes it", kTakes, kTakes, kTakes, kWork},
        {"work folder missing", kMissing, kTakes, kTakes, kCurrent},
        {"work folder refuses the file", kFolderInItsPlace, kTakes, kTakes, kCurrent},
        {"work folder's log held open by another writer", kHeldOpen, kTakes, kTakes, kCurrent},
        {"work folder and current directory refuse", kFolderInItsPlace, kFolderInItsPlace, kTakes, kTemp},
        {"no folder takes it", kMissing, kFolderInItsPlace, kMissing, kNone},
    };
    Build("refused.tdb", Database(json::array({View("v", json::array({Column("A")}),
                                                    json::array({Entry({Text(std::string(600, 'r'))})}))})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folders[] = {c.work == kMissing ? scratch + "\\missing" : work, currentDirectory,
                                       c.temporary == kMissing ? scratch + "\\missing-temp" : temp};
        const Refusal refusals[] = {c.work, c.current, c.temporary};
        ASSERT_TRUE(support::SetRegistryText(HKEY_CURRENT_USER, kWorkKey, "JA", folders[kWork]));
        ASSERT_TRUE(SetEnvironmentVariableA("TMP", (folders[kTemp] + "\\").c_str()));
        HANDLE held = INVALID_HANDLE_VALUE;
        for (int f = kWork; f <= kTemp; ++f) {
            std::string log = folders[f] + "\\Corvane.txt";
            if (refusals[f] == kFolderInItsPlace) {
                ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr));
            }
            if (refusals[f] == kHeldOpen)
                held = CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        }
        size_t boxesBefore = boxes->Boxes().size();
        ImportResult r = Import("refused.tdb", "v");
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        ASSERT_EQ(TESSIK_OK, r.get);
        EXPECT_EQ("'" + std::string(511, 'r'), r.table.At(2, 1).value_or("<null>"));
        ASSERT_EQ(boxesBefore + 1, boxes->Boxes().size());
        Folder named = c.written == kNone ? kWork : c.written;
        EXPECT_EQ(WarningText(folders[named] + "\\Corvane.txt"), boxes->Boxes().back().text);
        for (int f = kWork; f <= kTemp; ++f) {
            std::string log = folders[f] + "\\Corvane.txt";
            if (f == c.written) {
                std::string logged = support::ReadBytes(log);
                size_t header = logged.find("refused.tdb v\r\n");
                EXPECT_NE(std::string::npos, header) << logged;
                if (header != std::string::npos) {
                    EXPECT_EQ(Logged(2, 1, std::string(600, 'r')), logged.substr(header + 15));
                }
            } else if (refusals[f] == kHeldOpen) {
                EXPECT_EQ("", support::ReadBytes(log));
            } else if (refusals[f] != kFolderInItsPlace) {
                EXPECT_FALSE(support::FileExists(log)) << log;
            }
            RemoveDirectoryA(log.c_str());
            DeleteFileA(log.c_str());
        }
    }
    SetEnvironmentVariableA("TMP", hadTemp ? previousTemp : nullptr);
}
