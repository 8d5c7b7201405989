// Two passes over the cells: widths, then lines.
#include <vector>

#include "host/tableprint.h"
#include "host/text.h"

namespace host {

namespace {

const char kCutMark[] = "...";
constexpr int kCutMarkWidth = 3;
const char kColumnGap[] = " | ";
const char kRuleGap[] = "-+-";

std::string Shown(const Sheet& sheet, unsigned row, unsigned column, int maxWidth)
{
    std::string text = OneLine(sheet.Text(row, column));
    if (DisplayWidth(text) <= maxWidth)
        return text;
    return CutToWidth(text, maxWidth - kCutMarkWidth) + kCutMark;
}

void Pad(std::string* line, int count)
{
    if (count > 0)
        line->append(static_cast<size_t>(count), ' ');
}

}  // namespace

std::string FormatTable(const Sheet& sheet, int maxWidth)
{
    if (maxWidth < kCutMarkWidth + 1)
        maxWidth = kCutMarkWidth + 1;
    const unsigned rows = sheet.Rows();
    const unsigned columns = sheet.Columns();
    std::vector<int> widths(columns, 0);
    for (unsigned row = 0; row < rows; ++row)
        for (unsigned column = 0; column < columns; ++column) {
            int width = DisplayWidth(Shown(sheet, row, column, maxWidth));
            if (width > widths[column])
                widths[column] = width;
        }

    std::string out;
    for (unsigned row = 0; row < rows; ++row) {
        std::string line;
        for (unsigned column = 0; column < columns; ++column) {
            if (column > 0)
                line += kColumnGap;
            std::string text = Shown(sheet, row, column, maxWidth);
            int gap = widths[column] - DisplayWidth(text);
            bool right = row > 0 && sheet.Kind(row, column) == CellKind::Number;
            if (right)
                Pad(&line, gap);
            line += text;
            if (!right)
                Pad(&line, gap);
        }
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        if (row == 0 && rows > 1) {
            std::string rule;
            for (unsigned column = 0; column < columns; ++column) {
                if (column > 0)
                    rule += kRuleGap;
                rule.append(static_cast<size_t>(widths[column]), '-');
            }
            out += rule + "\n";
        }
    }
    return out;
}

}  // namespace host
