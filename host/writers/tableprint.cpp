// Two passes over the cells, each in blocks of rows on several threads: widths, then
// lines. A line is put together in one buffer kept from row to row, so that its
// trailing blanks can be dropped. In UTF-8 the shown parts are converted as they are
// put in, and the blanks that pad them need no conversion.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "host/utf8fromansi.h"
#include "host/text.h"
#include "rowblocks.h"
#include "tableprint.h"
#include "workers.h"

namespace host {

namespace {

const char kCutMark[] = "...";
constexpr size_t kCutMarkWidth = 3;
const char kColumnGap[] = " | ";
const char kRuleGap[] = "-+-";

// What of a cell is shown: its first bytes, then the cut mark when it was cut.
struct Shown {
    size_t bytes;
    bool cut;
    size_t Width() const { return bytes + (cut ? kCutMarkWidth : 0); }
};

Shown ShownPart(std::string_view text, size_t maxWidth)
{
    if (text.size() <= maxWidth)
        return Shown{text.size(), false};
    return Shown{CutLength(text, maxWidth - kCutMarkWidth), true};
}

// The shown part with control bytes as blanks, so that a cell stays on its line. (Every
// control byte is one: in the code page a trail byte is never below 0x40 nor 0x7F.)
void AppendShown(std::string_view text, Shown shown, std::string* line)
{
    size_t start = line->size();
    line->append(text.data(), shown.bytes);
    for (size_t i = start; i < line->size(); ++i)
        if (IsControlByte(static_cast<unsigned char>((*line)[i])))
            (*line)[i] = ' ';
    if (shown.cut)
        line->append(kCutMark, kCutMarkWidth);
}

// The same in UTF-8 from the code page's tables (scratch holds a part with control
// bytes); false, with the line as it was, when the tables do not hold the part.
bool AppendShownUtf8(std::string_view text, Shown shown, std::string* scratch, std::string* line)
{
    std::string_view part = text.substr(0, shown.bytes);
    if (std::any_of(part.begin(), part.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); })) {
        scratch->clear();
        AppendShown(part, Shown{part.size(), false}, scratch);
        part = *scratch;
    }
    if (!Utf8FromAnsi::Ansi().AppendFromTables(part.data(), part.size(), line))
        return false;
    if (shown.cut)
        line->append(kCutMark, kCutMarkWidth);
    return true;
}

// The table in ANSI text, or in UTF-8 when utf8 is set.
void WriteLines(const Sheet& sheet, int maxWidth, bool utf8, Output* out)
{
    const size_t widest = maxWidth < static_cast<int>(kCutMarkWidth) + 1 ? kCutMarkWidth + 1
                                                                         : static_cast<size_t>(maxWidth);
    const unsigned rows = sheet.Rows();
    const unsigned columns = sheet.Columns();
    // The widths: each block's widest, then the widest of all.
    const RowBlocks blocks(rows, columns);
    std::vector<std::vector<size_t>> blockWidths(blocks.Count(), std::vector<size_t>(columns, 0));
    RunTasks(blocks.Count(), [&](size_t block) {
        std::vector<size_t>& widths = blockWidths[block];
        for (unsigned row = blocks.First(block); row < blocks.End(block); ++row)
            for (unsigned column = 0; column < columns; ++column)
                widths[column] = std::max(widths[column], ShownPart(sheet.View(row, column), widest).Width());
    });
    std::vector<size_t> widths(columns, 0);
    for (const std::vector<size_t>& block : blockWidths)
        for (unsigned column = 0; column < columns; ++column)
            widths[column] = std::max(widths[column], block[column]);

    // A row's line, in UTF-8 when toUtf8 is set; false when the tables do not hold a
    // shown part.
    auto layOut = [&](unsigned row, bool toUtf8, std::string* scratch, std::string* line) {
        line->clear();
        for (unsigned column = 0; column < columns; ++column) {
            if (column > 0)
                *line += kColumnGap;
            std::string_view text = sheet.View(row, column);
            Shown shown = ShownPart(text, widest);
            size_t gap = widths[column] - shown.Width();
            bool right = row > 0 && sheet.WrittenKind(row, column) == CellKind::Number;
            if (right)
                line->append(gap, ' ');
            if (!toUtf8)
                AppendShown(text, shown, line);
            else if (!AppendShownUtf8(text, shown, scratch, line))
                return false;
            if (!right)
                line->append(gap, ' ');
        }
        line->erase(line->find_last_not_of(' ') + 1);
        *line += '\n';
        return true;
    };
    auto lines = [&](unsigned first, unsigned end, Output* block) {
        std::string line, scratch, converted;
        std::wstring wide;
        for (unsigned row = first; row < end; ++row) {
            // A line the tables cannot give is laid out in ANSI and converted whole.
            if (!layOut(row, utf8, &scratch, &line)) {
                layOut(row, false, &scratch, &line);
                if (!ToWide(line.data(), line.size(), CP_ACP, &wide) ||
                    !WideToUtf8(wide.data(), wide.size(), &converted))
                    return false;
                line.swap(converted);
            }
            block->Write(line);
            if (row == 0 && rows > 1) {
                for (unsigned column = 0; column < columns; ++column) {
                    if (column > 0)
                        block->Write(kRuleGap, sizeof kRuleGap - 1);
                    block->Repeat('-', widths[column]);
                }
                block->Put('\n');
            }
        }
        return true;
    };
    WriteRowBlocks(rows, columns, lines, out);
}

}  // namespace

void WriteTable(const Sheet& sheet, int maxWidth, Output* out) { WriteLines(sheet, maxWidth, true, out); }

std::string FormatTable(const Sheet& sheet, int maxWidth)
{
    std::string text;
    {
        StringOutput out(&text);
        WriteLines(sheet, maxWidth, false, &out);
    }
    return text;
}

}  // namespace host
