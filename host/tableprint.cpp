// Two passes over the cells: widths, then lines. A line is put together in one buffer
// kept from row to row, so that its trailing blanks can be dropped.
#include <vector>

#include "host/tableprint.h"
#include "host/text.h"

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

}  // namespace

void WriteTable(const Sheet& sheet, int maxWidth, Output* out)
{
    const size_t widest = maxWidth < static_cast<int>(kCutMarkWidth) + 1 ? kCutMarkWidth + 1
                                                                         : static_cast<size_t>(maxWidth);
    const unsigned rows = sheet.Rows();
    const unsigned columns = sheet.Columns();
    std::vector<size_t> widths(columns, 0);
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < columns; ++column) {
            size_t width = ShownPart(sheet.View(row, column), widest).Width();
            if (width > widths[column])
                widths[column] = width;
        }

    std::string line;
    for (unsigned row = 0; row < rows; ++row) {
        line.clear();
        for (unsigned column = 0; column < columns; ++column) {
            if (column > 0)
                line += kColumnGap;
            std::string_view text = sheet.View(row, column);
            Shown shown = ShownPart(text, widest);
            size_t gap = widths[column] - shown.Width();
            bool right = row > 0 && sheet.WrittenKind(row, column) == CellKind::Number;
            if (right)
                line.append(gap, ' ');
            AppendShown(text, shown, &line);
            if (!right)
                line.append(gap, ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        line += '\n';
        out->Write(line);
        if (row == 0 && rows > 1) {
            for (unsigned column = 0; column < columns; ++column) {
                if (column > 0)
                    out->Write(kRuleGap, sizeof kRuleGap - 1);
                out->Repeat('-', widths[column]);
            }
            out->Put('\n');
        }
    }
}

std::string FormatTable(const Sheet& sheet, int maxWidth)
{
    std::string text;
    {
        StringOutput out(&text);
        WriteTable(sheet, maxWidth, &out);
    }
    return text;
}

}  // namespace host
