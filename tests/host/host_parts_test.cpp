// The host's parts: arguments, the cell table reader, the terminal table, CSV and TSV.
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/arguments.h"
#include "host/celltable.h"
#include "host/delimited.h"
#include "host/sheet.h"
#include "host/tableprint.h"
#include "host/text.h"
#include "support/fixture.h"

using host::CellKind;
using host::Sheet;
using support::Utf8ToAnsi;

namespace {

// A sheet from rows of cells written as the library writes them ("'" label, "="
// number, nullptr none); texts in UTF-8.
Sheet MakeSheet(const std::vector<std::vector<const char*>>& rows)
{
    Sheet sheet;
    sheet.Reset(static_cast<unsigned>(rows.size()), rows.empty() ? 0 : static_cast<unsigned>(rows[0].size()));
    for (unsigned r = 0; r < rows.size(); ++r)
        for (unsigned c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c])
                continue;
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
        DWORD pointer = static_cast<DWORD>(reinterpret_cast<uintptr_t>(block));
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
    EXPECT_EQ(L"out.csv", a.output);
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
        {"unterminated cell", [](Sheet* s, std::wstring* e) {
             GlobalTable t(1, {});
             char* cell = static_cast<char*>(GlobalAlloc(GPTR, 3));
             memcpy(cell, "'ab", 3);
             t.Keep(cell, 0);
             return host::ReadCellTable(t.get(), 1, 1, s, e);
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

TEST(HostCellTable, NoColumnsGiveNoSlots)
{
    GlobalTable table(0, {});
    Sheet sheet;
    std::wstring error;
    EXPECT_TRUE(host::ReadCellTable(table.get(), 5, 0, &sheet, &error));
    EXPECT_EQ(0u, sheet.Columns());
}

TEST(HostText, CutsNeverSplitACharacter)
{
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
    Sheet sheet = MakeSheet({{"'備考"}, {"'一二三四五六七八九十"}});
    std::string expected = Utf8ToAnsi("備考\n"
                                      "---------\n"
                                      "一二三...\n");
    EXPECT_EQ(expected, host::FormatTable(sheet, 9));
}

TEST(HostDelimited, CsvQuotesLabelsAndLeavesNumbersBare)
{
    Sheet sheet = MakeSheet({{"'名前", "'数", "'メモ"},
                             {"'佐藤", "=12.5", "'値引き 5%, \"送料\"込み"},
                             {"'007", "=1.23457e+06", "'1行目\n2行目"},
                             {nullptr, "=inf", "'"}});
    std::string expected = "\xEF\xBB\xBF"
                           "\"名前\",\"数\",\"メモ\"\r\n"
                           "\"佐藤\",12.5,\"値引き 5%, \"\"送料\"\"込み\"\r\n"
                           "\"007\",1.23457e+06,\"1行目\n2行目\"\r\n"
                           ",\"inf\",\"\"\r\n";
    EXPECT_EQ(expected, host::FormatDelimited(sheet, host::Format::Csv, true));
}

TEST(HostDelimited, TsvHasNoQuotingAndNoBreaksInFields)
{
    Sheet sheet = MakeSheet({{"'名前", "'数"}, {"'a\tb\r\nc", "=-3"}, {nullptr, nullptr}});
    EXPECT_EQ("名前\t数\r\na b  c\t-3\r\n\t\r\n", host::FormatDelimited(sheet, host::Format::Tsv, false));
    EXPECT_EQ("", host::FormatDelimited(MakeSheet({}), host::Format::Tsv, false));
}

TEST(HostDelimited, PlainNumbers)
{
    struct Case { const char* text; bool plain; } cases[] = {
        {"12.5", true}, {"-3", true}, {"1.23457e+06", true}, {"1.234e-05", true}, {"0", true},
        {"", false}, {"inf", false}, {"nan", false}, {"-nan", false}, {"1e999", false}, {"12,5", false},
        {"0x1A", false}, {" 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.plain, host::IsPlainNumber(c.text));
    }
}
