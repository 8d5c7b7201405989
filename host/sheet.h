// The imported range as the host keeps it: rows × columns cells, each empty (no cell
// stored), a label or a number, with its text (ANSI, without the entry prefix).
#ifndef HOST_SHEET_H
#define HOST_SHEET_H

#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class CellKind : uint8_t { Empty, Label, Number };

class Sheet {
public:
    void Reset(unsigned rows, unsigned columns)
    {
        rows_ = rows;
        columns_ = columns;
        texts_.clear();
        cells_.assign(static_cast<size_t>(rows) * columns, Cell{0, 0, CellKind::Empty});
    }
    unsigned Rows() const { return rows_; }
    unsigned Columns() const { return columns_; }

    // Row and column count from 0; row 0 holds the column titles.
    void Set(unsigned row, unsigned column, CellKind kind, const char* text, size_t length)
    {
        Cell& cell = cells_[Index(row, column)];
        cell.kind = kind;
        cell.offset = static_cast<uint32_t>(texts_.size());
        cell.length = static_cast<uint16_t>(length);
        texts_.append(text, length);
    }
    CellKind Kind(unsigned row, unsigned column) const { return cells_[Index(row, column)].kind; }
    std::string Text(unsigned row, unsigned column) const
    {
        const Cell& cell = cells_[Index(row, column)];
        return texts_.substr(cell.offset, cell.length);
    }

private:
    // All texts live in one buffer; a cell holds where its text is (cells are at most
    // 512 bytes, a range at most 256 × 65536 cells).
    struct Cell {
        uint32_t offset;
        uint16_t length;
        CellKind kind;
    };
    size_t Index(unsigned row, unsigned column) const { return static_cast<size_t>(row) * columns_ + column; }

    unsigned rows_ = 0;
    unsigned columns_ = 0;
    std::string texts_;
    std::vector<Cell> cells_;
};

}  // namespace host

#endif
