// Two passes over the cells, each in blocks of rows on several threads: widths, then
// lines. A line is put together in one buffer kept from row to row, so that its
// trailing blanks can be dropped. In UTF-8 the shown parts are converted as they are
// put in, and the blanks that pad them need no conversion.
#include <windows.h>

#include <algorithm>
#include <cstring>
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
constexpr size_t kColumnGapWidth = sizeof kColumnGap - 1;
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

    // A row's line in ANSI text.
    auto layOut = [&](unsigned row, std::string* line) {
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
            AppendShown(text, shown, line);
            if (!right)
                line->append(gap, ' ');
        }
        line->erase(line->find_last_not_of(' ') + 1);
        *line += '\n';
    };
    // The same in UTF-8 from the code page's tables, into line, which has room for a
    // line of these widths: a column's bytes are at most its width in shown bytes of
    // the most UTF-8 each. Its length; 0 when the tables do not hold a shown part
    // (scratch holds a part with control bytes).
    const Utf8FromAnsi& converter = Utf8FromAnsi::Ansi();
    size_t lineRoom = 1;
    for (unsigned column = 0; column < columns; ++column)
        lineRoom += widths[column] * Utf8FromAnsi::kMostBytesPerByte + kColumnGapWidth;
    auto layOutUtf8 = [&](unsigned row, std::string* scratch, char* line) -> size_t {
        char* at = line;
        for (unsigned column = 0; column < columns; ++column) {
            if (column > 0) {
                memcpy(at, kColumnGap, kColumnGapWidth);
                at += kColumnGapWidth;
            }
            std::string_view text = sheet.View(row, column);
            Shown shown = ShownPart(text, widest);
            size_t gap = widths[column] - shown.Width();
            bool right = row > 0 && sheet.WrittenKind(row, column) == CellKind::Number;
            if (right) {
                memset(at, ' ', gap);
                at += gap;
            }
            std::string_view part = text.substr(0, shown.bytes);
            if (std::any_of(part.begin(), part.end(), [](char c) { return IsControlByte(static_cast<unsigned char>(c)); })) {
                scratch->clear();
                AppendShown(part, Shown{part.size(), false}, scratch);
                part = *scratch;
            }
            at = converter.ConvertFromTables(part.data(), part.size(), at);
            if (!at)
                return 0;
            if (shown.cut) {
                memcpy(at, kCutMark, kCutMarkWidth);
                at += kCutMarkWidth;
            }
            if (!right) {
                memset(at, ' ', gap);
                at += gap;
            }
        }
        while (at > line && at[-1] == ' ')
            --at;
        *at++ = '\n';
        return static_cast<size_t>(at - line);
    };
    auto lines = [&](unsigned first, unsigned end, Output* block) {
        std::string line, scratch, converted;
        std::string room(utf8 ? lineRoom : 0, '\0');
        for (unsigned row = first; row < end; ++row) {
            size_t length = utf8 ? layOutUtf8(row, &scratch, &room[0]) : 0;
            if (length > 0) {
                block->Write(room.data(), length);
            } else {
                // A line the tables cannot give is laid out in ANSI and converted whole.
                layOut(row, &line);
                converted.clear();
                if (utf8 && !converter.Append(line.data(), line.size(), &converted))
                    return false;
                block->Write(utf8 ? converted : line);
            }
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
