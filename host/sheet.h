// The imported range as the host keeps it: rows × columns cells, each empty (no cell
// stored), a label or a number, with its text (ANSI, without the entry prefix).
#ifndef HOST_SHEET_H
#define HOST_SHEET_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class CellKind : uint8_t { Empty, Label, Number };

// True when a number cell's text is a plain finite decimal number that a spreadsheet
// reads back as the same number ("12.5", "-3", "1.23457e+06"), and so not the
// library's "inf", "-inf" or "nan" for a stored infinity or NaN.
bool IsPlainNumber(std::string_view text);

class Sheet {
public:
    void Reset(unsigned rows, unsigned columns)
    {
        rows_ = rows;
        columns_ = columns;
        texts_.clear();
        cells_.assign(static_cast<size_t>(rows) * columns, Cell{0, 0, CellKind::Empty, false});
    }
    unsigned Rows() const { return rows_; }
    unsigned Columns() const { return columns_; }

    // Row and column count from 0; row 0 holds the column titles. The text holds no NUL
    // (a cell text of the library ends at its NUL), so that writers may use NUL to part
    // texts.
    void Set(unsigned row, unsigned column, CellKind kind, const char* text, size_t length)
    {
        Cell& cell = cells_[Index(row, column)];
        cell.kind = kind;
        cell.offset = static_cast<uint32_t>(texts_.size());
        cell.length = static_cast<uint16_t>(length);
        cell.plain = kind == CellKind::Number && IsPlainNumber(std::string_view(text, length));
        texts_.append(text, length);
    }
    // Room for bytes of text in all, so that texts set after it do not move the buffer.
    void ReserveText(size_t bytes) { texts_.reserve(bytes); }
    size_t TextBytes() const { return texts_.size(); }
    CellKind Kind(unsigned row, unsigned column) const { return cells_[Index(row, column)].kind; }
    // How every writer puts the cell down: a number that is not plain (an infinity or
    // NaN, which no spreadsheet holds) as a label of its text.
    CellKind WrittenKind(unsigned row, unsigned column) const
    {
        const Cell& cell = cells_[Index(row, column)];
        return cell.kind == CellKind::Number && !cell.plain ? CellKind::Label : cell.kind;
    }
    // The text in place; valid until the sheet changes.
    std::string_view View(unsigned row, unsigned column) const
    {
        const Cell& cell = cells_[Index(row, column)];
        return std::string_view(texts_.data() + cell.offset, cell.length);
    }
    std::string Text(unsigned row, unsigned column) const { return std::string(View(row, column)); }

private:
    // All texts live in one buffer; a cell holds where its text is (cells are at most
    // 512 bytes, a range at most 256 × 65536 cells).
    struct Cell {
        uint32_t offset;
        uint16_t length;
        CellKind kind;
        bool plain;  // a number cell whose text IsPlainNumber
    };
    size_t Index(unsigned row, unsigned column) const { return static_cast<size_t>(row) * columns_ + column; }

    unsigned rows_ = 0;
    unsigned columns_ = 0;
    std::string texts_;
    std::vector<Cell> cells_;
};

}  // namespace host

#endif
