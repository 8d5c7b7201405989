// The host's parts: arguments, the cell table reader, the terminal table, CSV and TSV.
#include <windows.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/client/tambyapi.h"
#include "host/arguments.h"
#include "host/calls/celltable.h"
#include "host/calls/clientcalls.h"
#include "host/calls/unattended.h"
#include "host/sheet.h"
#include "host/text.h"
#include "host/writers/delimited.h"
#include "host/writers/outputwriters.h"
#include "host/writers/tableprint.h"
#include "host/writers/workbook.h"
#include "host/writers/xmltext.h"
#include "tests/support/fixture.h"
#include "tests/support/importtable.h"
#include "tests/support/scratch.h"

#include <zlib.h>

using host::CellKind;
using host::Sheet;
using support::Utf8ToAnsi;

// HostClientCalls: the client calls the host declares for itself are the interface's,
// with its statuses, so that the host binds and words them as the client means them.
namespace hostclient = host::client;
static_assert(std::is_same<hostclient::TambyInitProc, TambyInitProc>::value, "TambyInit");
static_assert(std::is_same<hostclient::TambyTermProc, TambyTermProc>::value, "TambyTerm");
static_assert(std::is_same<hostclient::OSPathNetConstructProc, OSPathNetConstructProc>::value, "OSPathNetConstruct");
static_assert(std::is_same<hostclient::OSTranslateProc, OSTranslateProc>::value, "OSTranslate");
static_assert(std::is_same<hostclient::TBXDbOpenProc, TBXDbOpenProc>::value, "TBXDbOpen");
static_assert(std::is_same<hostclient::TBXDbCloseProc, TBXDbCloseProc>::value, "TBXDbClose");
static_assert(hostclient::kOk == TAMBY_OK && hostclient::kFileNotFound == TAMBY_ERR_FILE_NOT_FOUND &&
                  hostclient::kCorrupt == TAMBY_ERR_CORRUPT && hostclient::kUnknownServer == TAMBY_ERR_UNKNOWN_SERVER &&
                  hostclient::kPathTooLong == TAMBY_ERR_PATH_TOO_LONG && hostclient::kFileIo == TAMBY_ERR_FILE_IO,
              "statuses");
static_assert(hostclient::kTranslateToClient == TAMBY_TRANSLATE_TO_CLIENT, "translate mode");

namespace {

// A sheet from rows of cells written as the library writes them ("'" label, "="
// number, nullptr none); texts in UTF-8.
Sheet MakeSheet(const std::vector<std::vector<const char*>>& rows)
{
    // The first row sets the width, so all rows should have the same length. A nullptr cell is
    // skipped and stays as Reset left it.
    Sheet sheet;
    sheet.Reset(static_cast<unsigned>(rows.size()), rows.empty() ? 0 : static_cast<unsigned>(rows[0].size()));
    for (unsigned r = 0; r < rows.size(); ++r)
        for (unsigned c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c])
                continue;
            // The prefix is one ASCII byte, so + 1 steps past it before the conversion. "'" alone
            // still sets a label with empty text, which differs from nullptr.
            std::string text = Utf8ToAnsi(rows[r][c] + 1);
            sheet.Set(r, c, rows[r][c][0] == '=' ? CellKind::Number : CellKind::Label, text.data(), text.size());
        }
    return sheet;
}

// A table laid out as GetViewEntry hands it out, in global memory blocks.
class GlobalTable {
public:
    // cells column by column; nullptr = null slot.
    GlobalTable(unsigned slots, const std::vector<const char*>& cells, unsigned headerSize = 20,
                unsigned blockSlots = ~0u)
    {
        unsigned blockSlotCount = blockSlots == ~0u ? slots : blockSlots;
        table_ = static_cast<unsigned char*>(GlobalAlloc(GPTR, 20 + 4 * blockSlotCount));
        table_[0] = static_cast<unsigned char>(headerSize);
        memcpy(table_ + 4, &slots, 4);
        for (size_t i = 0; i < cells.size() && i < blockSlotCount; ++i) {
            if (!cells[i])
                continue;
            std::string text = Utf8ToAnsi(cells[i]);
            char* cell = static_cast<char*>(GlobalAlloc(GPTR, text.size() + 1));
            memcpy(cell, text.c_str(), text.size() + 1);
            Keep(cell, i);
        }
    }
    ~GlobalTable()
    {
        for (void* block : blocks_)
            GlobalFree(block);
        GlobalFree(table_);
    }
    // Puts a block of the caller's into slot i; freed with the table.
    void Keep(void* block, size_t i)
    {
        blocks_.push_back(block);
        Point(block, i);
    }
    // Puts any pointer into slot i; the caller keeps what it points to.
    void Point(const void* cell, size_t i)
    {
        DWORD pointer = static_cast<DWORD>(reinterpret_cast<uintptr_t>(cell));
        memcpy(table_ + 20 + 4 * i, &pointer, 4);
    }
    const void* get() const { return table_; }

private:
    unsigned char* table_;
    std::vector<void*> blocks_;
};

}  // namespace

TEST(HostArguments, Refused)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> argv;
        const wchar_t* error;
    } cases[] = {
        {"nothing", {}, L"no command given"},
        {"unknown command", {L"export"}, L"unknown command \"export\""},
        {"import without file", {L"import", L"--view", L"v"}, L"import needs --file"},
        {"import without view", {L"import", L"--file", L"f"}, L"import needs --view"},
        {"value missing at the end", {L"import", L"--file", L"f", L"--view"}, L"--view needs a value"},
        {"option instead of a value", {L"import", L"--view", L"--file", L"f"}, L"--view needs a value"},
        {"empty view", {L"import", L"--file", L"f", L"--view", L""}, L"--view needs a value that is not empty"},
        {"view twice", {L"import", L"--file", L"f", L"--view", L"a", L"--view", L"b"}, L"--view is given twice"},
        {"server twice", {L"import", L"--server", L"", L"--server", L"s", L"--file", L"f", L"--view", L"v"},
         L"--server is given twice"},
        {"flag twice", {L"pick", L"--unattended", L"--unattended"}, L"--unattended is given twice"},
        {"unknown option", {L"import", L"--file", L"f", L"--view", L"v", L"--sheet"},
         L"unknown option \"--sheet\" for import"},
        {"option of another command", {L"pick", L"--view", L"v"}, L"unknown option \"--view\" for pick"},
        {"positional argument", {L"browse", L"--view", L"v", L"extra"}, L"unexpected argument \"extra\""},
        {"install without folder", {L"install-client"}, L"install-client needs the folder to install into"},
        {"install into two folders", {L"install-client", L"C:\\a", L"C:\\b"}, L"unexpected argument \"C:\\b\""},
        {"browse without view", {L"browse", L"--unattended"}, L"browse needs --view"},
        {"one file for both outputs", {L"browse", L"--view", L"v", L"--csv", L"out.x", L"--xlsx", L".\\OUT.X"},
         L"--csv and --xlsx name the same file, out.x: each needs a file of its own"},
        {"a workbook to standard output", {L"import", L"--file", L"f", L"--view", L"v", L"--xlsx", L"-"},
         L"--xlsx needs a file: a workbook does not go to standard output"},
        {"help on no command", {L"help", L"bogus"}, L"no help on \"bogus\": name a command"},
        {"help on two commands", {L"help", L"pick", L"import"}, L"unexpected argument \"import\""},
        {"version with an argument", {L"--version", L"extra"}, L"--version takes no argument, not \"extra\""},
        {"views without file", {L"views", L"--server", L"s"}, L"views needs --file"},
        {"views with a view", {L"views", L"--file", L"f", L"--view", L"v"}, L"unknown option \"--view\" for views"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Arguments arguments;
        std::wstring error;
        EXPECT_FALSE(host::ParseArguments(c.argv, &arguments, &error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(HostArguments, Accepted)
{
    host::Arguments a;
    std::wstring error;
    ASSERT_TRUE(host::ParseArguments({L"import", L"--server", L"", L"--file", L"x.tdb", L"--view", L"担当者別",
                                      L"--csv", L"out.csv", L"--tsv", L"--unattended"},
                                     &a, &error))
        << std::string(error.begin(), error.end());
    EXPECT_EQ(host::Command::Import, a.command);
    EXPECT_EQ(L"", a.server);
    EXPECT_EQ(L"x.tdb", a.file);
    EXPECT_EQ(L"担当者別", a.view);
    EXPECT_EQ(L"out.csv", host::OutputOf(a, L"--csv"));
    EXPECT_EQ(L"", host::OutputOf(a, L"--xlsx"));
    EXPECT_TRUE(a.tsv);
    EXPECT_TRUE(a.unattended);

    ASSERT_TRUE(host::ParseArguments({L"install-client", L"C:\\Tamby", L"--server", L"srv01", L"--server",
                                      L"srv02=D:\\dbs"},
                                     &a, &error));
    EXPECT_EQ(host::Command::InstallClient, a.command);
    EXPECT_EQ(L"C:\\Tamby", a.directory);
    EXPECT_EQ(L"9.0", a.version);
    EXPECT_EQ((std::vector<std::wstring>{L"srv01", L"srv02=D:\\dbs"}), a.servers);

    ASSERT_TRUE(host::ParseArguments({L"install-client", L"--version", L"7.5", L"C:\\T"}, &a, &error));
    EXPECT_EQ(L"7.5", a.version);
    EXPECT_EQ(L"C:\\T", a.directory);

    ASSERT_TRUE(host::ParseArguments({L"--help"}, &a, &error));
    EXPECT_EQ(host::Command::Help, a.command);
    EXPECT_EQ(host::Command::None, a.helpFor);

    ASSERT_TRUE(host::ParseArguments({L"help", L"views"}, &a, &error));
    EXPECT_EQ(host::Command::Views, a.helpFor);

    // Help on one command wins over what else is wrong on its line.
    ASSERT_TRUE(host::ParseArguments({L"import", L"--view", L"v", L"--help"}, &a, &error));
    EXPECT_EQ(host::Command::Help, a.command);
    EXPECT_EQ(host::Command::Import, a.helpFor);

    ASSERT_TRUE(host::ParseArguments({L"import", L"--file", L"f", L"--view", L"v", L"--csv", L"-", L"--xlsx", L"-.xlsx"},
                                     &a, &error));
    EXPECT_TRUE(host::WritesToStandardOutput(host::OutputOf(a, L"--csv")));
    EXPECT_FALSE(host::WritesToStandardOutput(host::OutputOf(a, L"--xlsx")));
    EXPECT_TRUE(host::WritesToStandardOutput(a));
}

// Every row of the output writers' table is an option of import and browse, checked
// like the others, and each pair of them is held to files of their own.
TEST(HostArguments, EveryOutputWriterIsAnOption)
{
    const std::vector<host::OutputWriter>& writers = host::OutputWriters();
    const std::vector<std::wstring> import = {L"import", L"--file", L"f", L"--view", L"v"};
    for (size_t w = 0; w < writers.size(); ++w) {
        const std::wstring option = writers[w].option;
        SCOPED_TRACE(std::string(option.begin(), option.end()));
        struct Case {
            std::vector<std::wstring> more;
            std::wstring error;  // empty: accepted
        } cases[] = {
            {{option, L"out" + std::to_wstring(w)}, L""},
            {{option}, option + L" needs a value"},
            {{option, L""}, option + L" needs a value that is not empty"},
            {{option, L"a", option, L"b"}, option + L" is given twice"},
            {{option, L"-"},
             writers[w].fileOnly ? option + L" needs a file: " + writers[w].fileOnly + L" does not go to standard output"
                                 : L""},
        };
        for (const Case& c : cases) {
            std::vector<std::wstring> argv = import;
            argv.insert(argv.end(), c.more.begin(), c.more.end());
            host::Arguments arguments;
            std::wstring error;
            EXPECT_EQ(c.error.empty(), host::ParseArguments(argv, &arguments, &error));
            EXPECT_EQ(c.error, error);
            if (c.error.empty()) {
                EXPECT_EQ(c.more[1], host::OutputOf(arguments, option));
            }
        }
        host::Arguments arguments;
        std::wstring error;
        EXPECT_FALSE(host::ParseArguments({L"views", L"--file", L"f", option, L"out"}, &arguments, &error));
        EXPECT_EQ(L"unknown option \"" + option + L"\" for views", error);
        for (size_t other = w + 1; other < writers.size(); ++other) {
            std::vector<std::wstring> argv = {L"browse", L"--view", L"v", option, L"same.out", writers[other].option,
                                              L".\\SAME.OUT"};
            EXPECT_FALSE(host::ParseArguments(argv, &arguments, &error));
            EXPECT_EQ(option + L" and " + writers[other].option + L" name the same file, same.out: each needs a file "
                      L"of its own", error);
        }
    }
}

// The help: lines of at most 80 columns; each command that writes outputs offers every
// writer's option; --unattended is told of where a command takes it.
TEST(HostArguments, UsageText)
{
    std::wstring all = host::UsageText();
    size_t start = 0;
    for (size_t end; (end = all.find(L'\n', start)) != std::wstring::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << std::string(all.begin() + start, all.begin() + end);
    const std::wstring unattended = L"  --unattended answers the browse dialog";
    struct Case {
        host::Command command;
        const wchar_t* synopsis;
        bool outputs;
        bool unattended;
    } cases[] = {
        {host::Command::Import, L"sheethost import [--server S]", true, true},
        {host::Command::Browse, L"sheethost browse --view V", true, true},
        {host::Command::Pick, L"sheethost pick [--unattended]", false, true},
        {host::Command::Views, L"sheethost views", false, false},
        {host::Command::InstallClient, L"sheethost install-client DIR", false, false},
        {host::Command::Version, L"sheethost --version", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        std::wstring text = host::UsageText(c.command);
        EXPECT_EQ(0u, text.find(std::wstring(L"usage:\n  ") + c.synopsis));
        EXPECT_EQ(c.unattended, text.find(unattended) != std::wstring::npos);
        // The synopsis runs to the first line six spaces in.
        std::wstring synopsis = text.substr(0, text.find(L"\n      "));
        for (const host::OutputWriter& writer : host::OutputWriters())
            EXPECT_EQ(c.outputs, synopsis.find(std::wstring(L"[") + writer.option + L" OUT]") != std::wstring::npos);
    }
}

TEST(HostCellTable, ReadsColumnMajorSlots)
{
    // 3 rows x 2 columns; slot (x - 1) * rows + (y - 1).
    GlobalTable table(6, {"'名前", "'佐藤", "'ﾃｽﾄ", "'数", "=12.5", nullptr});
    Sheet sheet;
    std::wstring error;
    ASSERT_TRUE(host::ReadCellTable(table.get(), 3, 2, &sheet, &error));
    ASSERT_EQ(3u, sheet.Rows());
    ASSERT_EQ(2u, sheet.Columns());
    // Rows and columns count from 0 here. Row 1, column 1 is slot 1 * 3 + 1 = 4, the "=12.5", read
    // as a number without its prefix; the null slot 5 becomes an Empty cell with no text.
    struct Cell { unsigned row, column; CellKind kind; const char* text; } cells[] = {
        {0, 0, CellKind::Label, "名前"}, {1, 0, CellKind::Label, "佐藤"}, {2, 0, CellKind::Label, "ﾃｽﾄ"},
        {0, 1, CellKind::Label, "数"},   {1, 1, CellKind::Number, "12.5"}, {2, 1, CellKind::Empty, ""},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.kind, sheet.Kind(c.row, c.column));
        EXPECT_EQ(Utf8ToAnsi(c.text), sheet.Text(c.row, c.column));
    }
}

TEST(HostCellTable, MalformedTablesAreRefused)
{
    const DWORD kPage = 4096;
    std::string longest(512, 'x');
    std::string tooLong(513, 'x');
    struct Case {
        const char* name;
        std::function<bool(Sheet*, std::wstring*)> read;
        const wchar_t* error;
    } cases[] = {
        {"no table", [](Sheet* s, std::wstring* e) { return host::ReadCellTable(nullptr, 1, 1, s, e); }, L"no table"},
        {"header size", [](Sheet* s, std::wstring* e) {
             GlobalTable t(1, {"'a"}, 24);
             return host::ReadCellTable(t.get(), 1, 1, s, e);
         }, L"its header size is 24"},
        {"slot count", [](Sheet* s, std::wstring* e) {
             GlobalTable t(2, {"'a", "'b"});
             return host::ReadCellTable(t.get(), 1, 1, s, e);
         }, L"it has 2 slots for 1 rows and 1 columns"},
        {"block smaller than its slots", [](Sheet* s, std::wstring* e) {
             GlobalTable t(4, {"'a"}, 20, 1);
             return host::ReadCellTable(t.get(), 2, 2, s, e);
         }, L"its block is too small for its slots"},
        {"not a memory block", [](Sheet* s, std::wstring* e) {
             static const unsigned char stack[24] = {20, 0, 0, 0, 1, 0, 0, 0};
             return host::ReadCellTable(stack + 0, 1, 1, s, e);
         }, L"its header is cut short"},
        {"unterminated cell at the end of readable memory", [](Sheet* s, std::wstring* e) {
             // Two pages, the second not committed: the cell's last byte ends the first.
             BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
             VirtualAlloc(pages, kPage, MEM_COMMIT, PAGE_READWRITE);
             memcpy(pages + kPage - 3, "'ab", 3);
             GlobalTable t(2, {"'a"});
             t.Point(pages + kPage - 3, 1);
             bool read = host::ReadCellTable(t.get(), 2, 1, s, e);
             VirtualFree(pages, 0, MEM_RELEASE);
             return read;
         }, L"the cell in row 2, column 1 is not a text of at most 512 bytes"},
        {"cell in no readable memory", [](Sheet* s, std::wstring* e) {
             void* reserved = VirtualAlloc(nullptr, kPage, MEM_RESERVE, PAGE_NOACCESS);
             GlobalTable t(1, {});
             t.Point(reserved, 0);
             bool read = host::ReadCellTable(t.get(), 1, 1, s, e);
             VirtualFree(reserved, 0, MEM_RELEASE);
             return read;
         }, L"the cell in row 1, column 1 is not a text of at most 512 bytes"},
        {"cell over 512 bytes", [&tooLong](Sheet* s, std::wstring* e) {
             GlobalTable t(2, {"'a", tooLong.c_str()});
             return host::ReadCellTable(t.get(), 2, 1, s, e);
         }, L"the cell in row 2, column 1 is not a text of at most 512 bytes"},
        {"range beyond the limits", [](Sheet* s, std::wstring* e) {
             GlobalTable t(1, {"'a"});
             return host::ReadCellTable(t.get(), 1, 257, s, e);
         }, L"the range is larger than any import gives"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet sheet;
        std::wstring error;
        EXPECT_FALSE(c.read(&sheet, &error));
        EXPECT_EQ(std::wstring(L"the cell table handed back is malformed: ") + c.error, error);
        EXPECT_EQ(0u, sheet.Rows());
    }

    GlobalTable fits(1, {longest.c_str()});
    Sheet sheet;
    std::wstring error;
    EXPECT_TRUE(host::ReadCellTable(fits.get(), 1, 1, &sheet, &error));
    EXPECT_EQ(CellKind::Label, sheet.Kind(0, 0));
    EXPECT_EQ(longest, sheet.Text(0, 0));  // no known prefix: the whole text is the label
}

TEST(HostCellTable, TextsEndAtTheirNulWhereverItFalls)
{
    // The NUL at every place of the first few four-byte words, and bytes after it that
    // are not part of the text.
    std::vector<std::string> texts;
    for (size_t length = 0; length < 13; ++length)
        texts.push_back("'" + std::string(length, static_cast<char>('a' + length)) + std::string("\0zz\x80", 4));
    GlobalTable table(static_cast<unsigned>(texts.size()), {});
    for (size_t i = 0; i < texts.size(); ++i) {
        char* cell = static_cast<char*>(GlobalAlloc(GPTR, texts[i].size()));
        memcpy(cell, texts[i].data(), texts[i].size());
        table.Keep(cell, i);
    }
    Sheet sheet;
    std::wstring error;
    ASSERT_TRUE(host::ReadCellTable(table.get(), static_cast<unsigned>(texts.size()), 1, &sheet, &error));
    for (size_t length = 0; length < texts.size(); ++length)
        EXPECT_EQ(std::string(length, static_cast<char>('a' + length)), sheet.Text(static_cast<unsigned>(length), 0))
            << length;
}

TEST(HostCellTable, CellGoingOnIntoTheNextRegionIsRead)
{
    // Two committed pages of different protection are two regions; the cell starts
    // three bytes before the second.
    const DWORD kPage = 4096;
    BYTE* pages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(nullptr, pages);
    memcpy(pages + kPage - 3, "'abcdef", 8);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + kPage, kPage, PAGE_READONLY, &old));
    GlobalTable table(2, {"'a"});
    table.Point(pages + kPage - 3, 1);
    Sheet sheet;
    std::wstring error;
    EXPECT_TRUE(host::ReadCellTable(table.get(), 2, 1, &sheet, &error));
    EXPECT_EQ("abcdef", sheet.Text(1, 0));
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(HostCellTable, NoColumnsGiveNoSlots)
{
    // Five rows by no columns need 0 slots, so a table that is only its 20-byte header is
    // accepted.
    GlobalTable table(0, {});
    Sheet sheet;
    std::wstring error;
    EXPECT_TRUE(host::ReadCellTable(table.get(), 5, 0, &sheet, &error));
    EXPECT_EQ(0u, sheet.Columns());
}

TEST(HostText, CutsNeverSplitACharacter)
{
    // The width is in columns and the result in bytes; in CP932 the two agree for these texts.
    // "日本語" at width 3 gives 2 bytes, since the second character would need columns 3 and 4. In
    // "a表b" the second byte of 表 is 0x5C, a backslash when taken alone, so the text has to be
    // walked from its start.
    struct Case { const char* text; size_t width; const char* cut; } cases[] = {
        {"abc", 2, "ab"},
        {"日本語", 3, "日"},        // never half a character
        {"日本語", 4, "日本"},
        {"ﾃｽﾄ", 2, "ﾃｽ"},           // half-width katakana: one column each
        {"a表b", 2, "a"},
        {"", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string ansi = Utf8ToAnsi(c.text);
        EXPECT_EQ(Utf8ToAnsi(c.cut), ansi.substr(0, host::CutLength(ansi, c.width)));
    }
}

TEST(HostTable, AlignsLabelsLeftAndNumbersRight)
{
    // The first column is 8 wide because of "ノートPC", six of those columns being its full-width
    // characters. The line break in "a\nb" becomes a blank, and the last column gets no padding,
    // so the row with no cell there ends right after its bar.
    Sheet sheet = MakeSheet({{"'商品", "'数量", "'メモ"},
                             {"'ノートPC", "=2", "'a\nb"},
                             {"'ﾏｳｽ", "=120", nullptr}});
    std::string expected = Utf8ToAnsi("商品     | 数量 | メモ\n"
                                      "---------+------+-----\n"
                                      "ノートPC |    2 | a b\n"
                                      "ﾏｳｽ      |  120 |\n");
    EXPECT_EQ(expected, host::FormatTable(sheet, 30));
}

TEST(HostTable, LongCellsAreCutAndMarked)
{
    // The text is 20 columns wide and the limit 9 includes the mark: three characters take 6
    // columns and the dots 3.
    Sheet sheet = MakeSheet({{"'備考"}, {"'一二三四五六七八九十"}});
    std::string expected = Utf8ToAnsi("備考\n"
                                      "---------\n"
                                      "一二三...\n");
    EXPECT_EQ(expected, host::FormatTable(sheet, 9));
}

TEST(HostTable, Utf8TableIsTheAnsiTableConverted)
{
    // Lines of whole characters, a cut cell, control bytes, and a cell that ends in half
    // a character (its line is converted whole).
    Sheet sheet = MakeSheet({{"'名前", "'数", "'メモ"},
                             {"'一二三四五六七八九十", "=12.5", "'a\tb\r\n"},
                             {"'ﾃｽﾄ", "=-3", nullptr}});
    const char halfCharacter[] = "ab\x82";
    sheet.Set(2, 2, CellKind::Label, halfCharacter, sizeof halfCharacter - 1);
    std::string table;
    {
        host::StringOutput out(&table);
        host::WriteTable(sheet, 12, &out);
    }
    EXPECT_EQ(support::AnsiToUtf8(host::FormatTable(sheet, 12)), table);
}

TEST(HostDelimited, HalfCharactersAreConvertedWithTheirCellAlone)
{
    // A cell ending in a lead byte, first, inside and last in a row: the rest of its row
    // keeps its own text.
    const std::string half = "x\x82";
    const std::string utf8Half = support::AnsiToUtf8(half);
    for (unsigned column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        Sheet sheet = MakeSheet({{"'a", "'b", "'c"}, {"'名前", "=1", "'z"}});
        sheet.Set(1, column, CellKind::Label, half.data(), half.size());
        std::string expected[] = {"\"名前\"", "1", "\"z\""};
        expected[column] = "\"" + utf8Half + "\"";
        EXPECT_EQ("\"a\",\"b\",\"c\"\r\n" + expected[0] + "," + expected[1] + "," + expected[2] + "\r\n",
                  host::FormatDelimited(sheet, host::Format::Csv, false));
    }
}

TEST(HostDelimited, CsvQuotesLabelsAndLeavesNumbersBare)
{
    // Quotes tell the kinds apart: the label 007 is quoted and 12.5 is bare, a missing cell leaves
    // the field empty, and an empty label gives "". Inner quotes are doubled and line breaks stay
    // inside the quotes. inf is written as a label.
    Sheet sheet = MakeSheet({{"'名前", "'数", "'メモ"},
                             {"'佐藤", "=12.5", "'値引き 5%, \"送料\"込み"},
                             {"'007", "=1.23457e+06", "'1行目\n2行目"},
                             {nullptr, "=inf", "'"}});
    std::string expected = "\xEF\xBB\xBF"
                           "\"名前\",\"数\",\"メモ\"\r\n"
                           "\"佐藤\",12.5,\"値引き 5%, \"\"送料\"\"込み\"\r\n"
                           "\"007\",1.23457e+06,\"1行目\n2行目\"\r\n"
                           ",\"inf\",\"\"\r\n";
    // The last argument asks for the UTF-8 byte order mark in front. The sheet holds ANSI text
    // while the output is UTF-8, so the expected text is not converted.
    EXPECT_EQ(expected, host::FormatDelimited(sheet, host::Format::Csv, true));
}

TEST(HostDelimited, TsvHasNoQuotingAndNoBreaksInFields)
{
    // The tab becomes one blank, and CR and LF one each, hence two blanks before the c. Two
    // missing cells still give their separating tab.
    Sheet sheet = MakeSheet({{"'名前", "'数"}, {"'a\tb\r\nc", "=-3"}, {nullptr, nullptr}});
    EXPECT_EQ("名前\t数\r\na b  c\t-3\r\n\t\r\n", host::FormatDelimited(sheet, host::Format::Tsv, false));
    // A sheet without rows gives no output at all, not even a line end.
    EXPECT_EQ("", host::FormatDelimited(MakeSheet({}), host::Format::Tsv, false));
}

TEST(HostSheet, PlainNumbers)
{
    // Overflow is refused ("1e309") while underflow is accepted ("1e-400"). Digits are needed on
    // at least one side of the point, so "5." and ".5" pass and "." does not. Hex and a leading
    // blank are refused, though strtod would take both.
    struct Case { const char* text; bool plain; } cases[] = {
        {"12.5", true}, {"-3", true}, {"1.23457e+06", true}, {"1.234e-05", true}, {"0", true},
        {"", false}, {"inf", false}, {"nan", false}, {"-nan", false}, {"1e999", false}, {"12,5", false},
        {"0x1A", false}, {" 1", false}, {"5.", true}, {".5", true}, {".", false}, {"1e", false}, {"+-1", false},
        {"1.79769e+308", true}, {"1e309", false}, {"1e-400", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.plain, host::IsPlainNumber(c.text));
    }
}

TEST(HostSheet, NonFiniteNumbersAreLabelsInEveryFormat)
{
    Sheet sheet = MakeSheet({{"'a", "'b", "'c"}, {"=inf", "=-inf", "=nan"}, {"=1", "=2", "=3"}});
    // Kind reports what the range held, WrittenKind what the writers should treat it as; the two
    // differ only for numbers that are not finite.
    EXPECT_EQ(CellKind::Number, sheet.Kind(1, 0));  // the range as it is
    for (unsigned column = 0; column < 3; ++column) {
        EXPECT_EQ(CellKind::Label, sheet.WrittenKind(1, column));
        EXPECT_EQ(CellKind::Number, sheet.WrittenKind(2, column));
    }
    EXPECT_EQ("\"a\",\"b\",\"c\"\r\n\"inf\",\"-inf\",\"nan\"\r\n1,2,3\r\n",
              host::FormatDelimited(sheet, host::Format::Csv, false));
    EXPECT_EQ("a\tb\tc\r\ninf\t-inf\tnan\r\n1\t2\t3\r\n", host::FormatDelimited(sheet, host::Format::Tsv, false));
    // Labels left, numbers right.
    EXPECT_EQ("a   | b    | c\n----+------+----\ninf | -inf | nan\n  1 |    2 |   3\n", host::FormatTable(sheet, 30));
}

namespace {

uint32_t Little(const std::string& bytes, size_t at, int width)
{
    uint32_t value = 0;
    // Goes from the highest byte down, so the bytes 50 4B 03 04 give 0x04034b50. The at() call
    // throws if the range is left, which gtest reports as a failure.
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The parts of a zip file, each inflated and checked against the CRC-32 and sizes of
// both its local header and its central directory entry.
std::map<std::string, std::string> ReadZip(const std::string& zip)
{
    std::map<std::string, std::string> parts;
    // The end record is 22 bytes when it has no comment and is expected to be the last thing in
    // the file; zip must therefore hold at least that much.
    const size_t end = zip.size() - 22;
    EXPECT_EQ(0x06054b50u, Little(zip, end, 4));
    size_t count = Little(zip, end + 10, 2);
    size_t at = Little(zip, end + 16, 4);
    EXPECT_EQ(end, at + Little(zip, end + 12, 4));  // the directory ends where the end record starts
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(0x02014b50u, Little(zip, at, 4));
        uint32_t crc = Little(zip, at + 16, 4);
        uint32_t compressed = Little(zip, at + 20, 4);
        uint32_t size = Little(zip, at + 24, 4);
        size_t nameLength = Little(zip, at + 28, 2);
        size_t local = Little(zip, at + 42, 4);
        std::string name = zip.substr(at + 46, nameLength);
        // Steps over the fixed 46 bytes and the name only. Entries are expected to have no extra
        // field and no comment; otherwise the next signature check fails.
        at += 46 + nameLength;
        SCOPED_TRACE(name);
        EXPECT_EQ(0x04034b50u, Little(zip, local, 4));
        EXPECT_EQ(8u, Little(zip, local + 8, 2));  // deflate
        // The CRC and the sizes must already stand in the local header; a writer that leaves them
        // zero and puts them behind the data would fail here.
        EXPECT_EQ(crc, Little(zip, local + 14, 4));
        EXPECT_EQ(compressed, Little(zip, local + 18, 4));
        EXPECT_EQ(size, Little(zip, local + 22, 4));
        EXPECT_EQ(name, zip.substr(local + 30, Little(zip, local + 26, 2)));
        // The data start follows from the local header's own name and extra lengths, which may
        // differ from those in the directory.
        size_t data = local + 30 + Little(zip, local + 26, 2) + Little(zip, local + 28, 2);
        std::string content(size, '\0');
        z_stream stream = {};
        // Negative window bits select raw deflate, without the zlib header and checksum, as zip
        // stores it.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
        stream.avail_in = compressed;
        stream.next_out = reinterpret_cast<Bytef*>(&content[0]);
        stream.avail_out = size;
        // The output buffer has exactly the declared size, so one call with Z_FINISH must reach
        // the end of the stream. Together with the two checks below this rules out leftover input
        // and a wrong size.
        EXPECT_EQ(Z_STREAM_END, inflate(&stream, Z_FINISH));
        EXPECT_EQ(0u, stream.avail_in);
        EXPECT_EQ(size, stream.total_out);
        inflateEnd(&stream);
        EXPECT_EQ(crc, crc32(0, reinterpret_cast<const Bytef*>(content.data()), size));
        parts[name] = content;
    }
    return parts;
}

std::string Workbook(const Sheet& sheet, const std::string& viewName)
{
    std::string zip;
    std::wstring error;
    {
        // The inner block ends the life of out before zip is returned, so nothing refers to the
        // string any more.
        host::StringOutput out(&zip);
        EXPECT_TRUE(host::WriteWorkbook(sheet, viewName, &out, &error));
    }
    return zip;
}

}  // namespace

TEST(HostWorkbook, ZipOfThePartsWithEveryCellTypedAsTheRange)
{
    // The third title has 12 full-width characters, 24 columns, and with a margin of 2 gives the
    // width 26.00 expected below. The short first title falls back to 8.43.
    Sheet sheet = MakeSheet({{"'名前", "'数", "'とても長い列の見出しです", "'"},
                             {"'007", "=12.5", "'  前後 ", nullptr},
                             {"'", "=inf", "'a&b", "'=1+1"}});
    std::map<std::string, std::string> parts = ReadZip(Workbook(sheet, Utf8ToAnsi("担当者別")));
    for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml", "xl/worksheets/sheet1.xml"})
        EXPECT_EQ(1u, parts.count(name)) << name;
    // The name goes in as ANSI and is expected as UTF-8. Indexing a missing part yields an empty
    // string, so the search fails instead of crashing.
    EXPECT_NE(std::string::npos, parts["xl/workbook.xml"].find("<sheet name=\"担当者別\" sheetId=\"1\""));
    const std::string& xml = parts["xl/worksheets/sheet1.xml"];
    // Fragments are looked up one by one, so a row fixes only the attributes it spells out. An
    // empty label, as in D1 and A3, is written like a missing cell: not at all.
    struct Case { const char* what; const char* fragment; bool present; } cases[] = {
        {"the range's size", "<dimension ref=\"A1:D3\"/>", true},
        {"a short title: the least width", "<col min=\"1\" max=\"1\" width=\"8.43\" customWidth=\"1\"/>", true},
        {"a long title: its width and a margin", "<col min=\"3\" max=\"3\" width=\"26.00\"", true},
        {"a title, bold", "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>名前</t></is></c>", true},
        {"an empty title: no cell", "r=\"D1\"", false},
        {"a label that looks like a number", "<c r=\"A2\" t=\"inlineStr\"><is><t>007</t></is></c>", true},
        {"a number", "<c r=\"B2\"><v>12.5</v></c>", true},
        {"blanks kept", "<c r=\"C2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  前後 </t></is></c>", true},
        {"no cell in the slot: none", "r=\"D2\"", false},
        {"the default cell: none", "r=\"A3\"", false},
        {"a number that is not finite: its text", "<c r=\"B3\" t=\"inlineStr\"><is><t>inf</t></is></c>", true},
        {"markup escaped", "<t>a&amp;b</t>", true},
        {"a label that looks like a formula stays a string", "<c r=\"D3\" t=\"inlineStr\"><is><t>=1+1</t>", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.present, xml.find(c.fragment) != std::string::npos) << c.what << ": " << c.fragment;
}

TEST(HostWorkbook, LargeSheetInBlocksMakesOneStream)
{
    // More cells than one block holds, so that several deflate streams are joined.
    const unsigned rows = 5000, columns = 16;
    Sheet sheet;
    sheet.Reset(rows, columns);
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned c = 0; c < columns; ++c) {
            // Each cell holds its own running number, so a lost or repeated block would show. Odd
            // column indexes are numbers and even ones labels.
            std::string text = std::to_string(r * columns + c);
            sheet.Set(r, c, c % 2 ? CellKind::Number : CellKind::Label, text.data(), text.size());
        }
    std::map<std::string, std::string> parts = ReadZip(Workbook(sheet, "big"));
    const std::string& xml = parts["xl/worksheets/sheet1.xml"];
    size_t at = 0;
    for (unsigned r = 0; r < rows; ++r) {
        std::string row = "<row r=\"" + std::to_string(r + 1) + "\">";
        // Each search starts where the last row was found, so rows out of order are not found. The
        // closing quote keeps row 1 from matching row 10.
        at = xml.find(row, at);
        ASSERT_NE(std::string::npos, at) << row;  // every row, in order
    }
    // The last cell is 4999 * 16 + 15 = 79999, in column P, the 16th. The closing tags right
    // behind it show that nothing follows the last row.
    EXPECT_NE(std::string::npos, xml.find("<c r=\"P5000\"><v>79999</v></c></row></sheetData></worksheet>"));
}

TEST(HostWorkbook, XmlStrings)
{
    // Spreadsheet readers take _xHHHH_ as one character, so control characters are written that
    // way with four upper-case digits. Text that already looks so gets its first underscore
    // written as _x005F_ and reads back unchanged. Quotes stay as they are.
    struct Case { const char* text; const char* xml; } cases[] = {
        {"日本語 ﾃｽﾄ", "日本語 ﾃｽﾄ"},
        {"<a & b> \"q\" 'r'", "&lt;a &amp; b&gt; \"q\" 'r'"},
        {"tab\tand\nline", "tab\tand\nline"},
        {"cr\r\nlf", "cr&#13;\nlf"},                      // a raw CR would be read as LF
        {"a\x01" "b\x1f", "a_x0001_b_x001F_"},             // not allowed in XML 1.0
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_"},
        {"_x0041_ _x00e9_", "_x005F_x0041_ _x005F_x00e9_"},  // a literal escape is kept literal
        {"_x004_ _xG041_ _x0041", "_x004_ _xG041_ _x0041"},  // not escapes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        {
            host::StringOutput output(&out);
            host::WriteXmlString(c.text, &output);
        }
        EXPECT_EQ(c.xml, out);
    }
    // Only XML white space at either end counts, since a reader may drop it. The full-width blank
    // in the last row is an ordinary character to XML, and a blank in the middle needs no mark.
    struct Space { const char* text; bool preserve; } spaces[] = {
        {"a b", false}, {" a", true}, {"a ", true}, {"\na", true}, {"", false}, {"　a", false},
    };
    for (const Space& c : spaces)
        EXPECT_EQ(c.preserve, host::NeedsPreservedSpace(c.text)) << c.text;
}

TEST(HostWorkbook, SheetNames)
{
    struct Case { const wchar_t* view; const wchar_t* sheet; } cases[] = {
        {L"担当者別", L"担当者別"},
        {L"a/b\\c?d*e[f]g:h", L"a_b_c_d_e_f_g_h"},
        {L"'quoted'", L"_quoted_"},
        {L"", L"Sheet1"},
        {L"History", L"History_"},
        {L"history", L"history_"},
        {L"0123456789012345678901234567890123", L"0123456789012345678901234567890"},
        {L"tab\there", L"tab_here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sheet, host::SheetName(c.view)) << std::string(c.view, c.view + wcslen(c.view));
}

// Unattended, a library's message boxes of both kinds come to the host, which prints
// them as UTF-8 on standard error and answers them without a window.
TEST(HostUnattended, MessageBoxesOfBothKindsArePrinted)
{
    // Loaded as an image only: its imports are bound to nothing, and nothing runs.
    HMODULE tessik = LoadLibraryExA((support::ExeDir() + "\\Tessik.dll").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(nullptr, tessik);
    void** ansi = support::NamedImportSlot(tessik, "USER32.dll", "MessageBoxA");
    void** wide = support::NamedImportSlot(tessik, "USER32.dll", "MessageBoxW");
    ASSERT_TRUE(ansi && wide);
    const void* unbound[] = {*ansi, *wide};
    host::Unattended unattended(true);
    ASSERT_TRUE(unattended.Active());
    ASSERT_TRUE(unattended.AnswerMessageBoxesOf(tessik));
    ASSERT_NE(unbound[0], *ansi);
    ASSERT_NE(unbound[1], *wide);

    const std::string path = support::ScratchDir("host-unattended") + "\\stderr.txt";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    HANDLE previous = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, file);
    int ansiAnswer = reinterpret_cast<decltype(&MessageBoxA)>(*ansi)(
        nullptr, support::Utf8ToAnsi(u8"一行目\n二行目").c_str(), support::Utf8ToAnsi(u8"題").c_str(), MB_YESNO);
    int wideAnswer = reinterpret_cast<decltype(&MessageBoxW)>(*wide)(nullptr, L"データ\n", L"Ploxa Tambyデータ機能",
                                                                     MB_ICONWARNING);
    SetStdHandle(STD_ERROR_HANDLE, previous);
    CloseHandle(file);
    FreeLibrary(tessik);

    EXPECT_EQ(IDYES, ansiAnswer);
    EXPECT_EQ(IDOK, wideAnswer);
    EXPECT_EQ(u8"unattended: message box \"題\":\n  一行目\n  二行目\nunattended: pressing Yes\n"
              u8"unattended: message box \"Ploxa Tambyデータ機能\":\n  データ\nunattended: pressing OK\n",
              support::ReadBytes(path));
}
