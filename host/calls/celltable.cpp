// The table and each cell are fixed global-memory blocks of the library. The table's
// block size bounds the reads of its header and slots. A cell, at most 513 bytes with
// its NUL, is read within the readable memory that holds it, which is asked for once a
// region rather than once a cell (a large range has a million cells): a wrong count, a
// cell pointer into no memory or a cell without a NUL is an error, never an overrun.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "celltable.h"
#include "host/hostlimits.h"
#include "include/corvane_tessik.h"

namespace host {

namespace {

// The cell texts: the import library's own numbers.
constexpr size_t kMaxCellBytes = TESSIK_CELL_MAX;
constexpr char kLabelPrefix = TESSIK_LABEL_PREFIX;
constexpr char kNumberPrefix = TESSIK_NUMBER_PREFIX;

// The cell table is read into one text buffer, reserved once this many rows are read:
// for all rows at the bytes a row took so far, and a quarter more.
constexpr unsigned kTextSampleRows = 1024;
constexpr unsigned kTextReserveQuarters = 5;

// Size of the global memory block that starts at block; 0 when it is none.
size_t GlobalBlockSize(const void* block)
{
    // A fixed block's pointer is its handle; a pointer that starts no block gives 0.
    if (!block)
        return 0;
    return GlobalSize(const_cast<void*>(block));
}

bool Fail(std::wstring* error, const std::wstring& text, Sheet* sheet)
{
    *error = L"the cell table handed back is malformed: " + text;
    sheet->Reset(0, 0);
    return false;
}

// The table's block, read at the offsets that corvane_tessik.h gives: a read that does
// not lie wholly within the block fails. Values are little-endian and not aligned.
class TableBlock {
public:
    explicit TableBlock(const void* table) : bytes_(static_cast<const BYTE*>(table)), size_(GlobalBlockSize(table)) {}

    size_t Size() const { return size_; }

    template <typename Value>
    bool ReadAt(size_t offset, Value* value) const
    {
        if (offset > size_ || sizeof *value > size_ - offset)
            return false;
        memcpy(value, bytes_ + offset, sizeof *value);
        return true;
    }

private:
    const BYTE* bytes_;
    size_t size_;
};

// The committed, readable region that holds at, as [start, end); false when at lies in
// no readable memory.
bool ReadableRegion(const BYTE* at, const BYTE** start, const BYTE** end)
{
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(at, &region, sizeof region) != sizeof region || region.State != MEM_COMMIT ||
        !(region.Protect & readable) || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    *start = static_cast<const BYTE*>(region.BaseAddress);
    *end = *start + region.RegionSize;
    return true;
}

// The readable region that held the latest cell. Cells lie close together, so most of
// them fall into a region asked about already.
class ReadableRegions {
public:
    // Bytes readable from at, at most limit; 0 when at lies in no readable memory.
    DWORD Extent(const BYTE* at, DWORD limit)
    {
        if (!(at >= start_ && at < end_) && !ReadableRegion(at, &start_, &end_))
            return 0;
        DWORD extent = static_cast<DWORD>(end_ - at);
        if (extent >= limit)
            return limit;
        // Near the region's end a text may go on into the next region when that is
        // readable too.
        const BYTE* nextStart = nullptr;
        const BYTE* nextEnd = nullptr;
        if (ReadableRegion(end_, &nextStart, &nextEnd))
            extent += static_cast<DWORD>(nextEnd - end_);
        return extent >= limit ? limit : extent;
    }

private:
    const BYTE* start_ = nullptr;
    const BYTE* end_ = nullptr;
};

// The length of the text at text before its NUL, which must come within its first
// extent bytes; false when it does not. Four bytes are looked at a time (a word has a
// zero byte when subtracting one from each byte borrows into a top bit that was clear),
// and never a byte beyond extent: the C library's memchr goes byte by byte, and a cell
// table has a million cells.
bool TextLength(const char* text, DWORD extent, DWORD* length)
{
    const uint32_t kOnes = 0x01010101u;
    const uint32_t kTops = 0x80808080u;
    DWORD i = 0;
    for (; i + sizeof(uint32_t) <= extent; i += sizeof(uint32_t)) {
        uint32_t word;
        memcpy(&word, text + i, sizeof word);
        if ((word - kOnes) & ~word & kTops)
            break;
    }
    for (; i < extent; ++i) {
        if (text[i] == 0) {
            *length = i;
            return true;
        }
    }
    return false;
}

CellKind KindOf(const char* text, size_t length)
{
    if (length > 0 && text[0] == kNumberPrefix)
        return CellKind::Number;
    return CellKind::Label;
}

}  // namespace

bool ReadCellTable(const void* table, unsigned rows, unsigned columns, Sheet* sheet, std::wstring* error)
{
    sheet->Reset(0, 0);
    unsigned long long slots = static_cast<unsigned long long>(rows) * columns;
    if (rows > kMaxRows || columns > kMaxColumns)
        return Fail(error, L"the range is larger than any import gives", sheet);
    if (!table)
        return Fail(error, L"no table", sheet);
    TableBlock block(table);
    WORD headerSize = 0;
    DWORD slotCount = 0;
    if (!block.ReadAt(TESSIK_TABLE_OFFSET_HEADER, &headerSize) || !block.ReadAt(TESSIK_TABLE_OFFSET_SLOTS, &slotCount))
        return Fail(error, L"its header is cut short", sheet);
    if (headerSize != TESSIK_TABLE_HEADER_SIZE)
        return Fail(error, L"its header size is " + std::to_wstring(headerSize), sheet);
    if (slotCount != slots)
        return Fail(error, L"it has " + std::to_wstring(slotCount) + L" slots for " + std::to_wstring(rows) +
                               L" rows and " + std::to_wstring(columns) + L" columns", sheet);
    if (block.Size() < TESSIK_TABLE_HEADER_SIZE ||
        (block.Size() - TESSIK_TABLE_HEADER_SIZE) / TESSIK_TABLE_SLOT_SIZE < slots)
        return Fail(error, L"its block is too small for its slots", sheet);

    sheet->Reset(rows, columns);
    // Slot (x - 1) * rows + (y - 1) holds row y, column x. The cells are read row by
    // row, the order in which the library made them, which keeps the reads close.
    ReadableRegions regions;
    for (unsigned row = 0; row < rows; ++row) {
        for (unsigned column = 0; column < columns; ++column) {
            DWORD pointer = 0;
            block.ReadAt(TESSIK_TABLE_HEADER_SIZE + TESSIK_TABLE_SLOT_SIZE * (column * rows + row), &pointer);
            if (pointer == 0)
                continue;
            const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(pointer));
            DWORD length = 0;
            if (!TextLength(text, regions.Extent(reinterpret_cast<const BYTE*>(text), kMaxCellBytes + 1), &length))
                return Fail(error, L"the cell in row " + std::to_wstring(row + 1) + L", column " +
                                       std::to_wstring(column + 1) + L" is not a text of at most 512 bytes",
                            sheet);
            CellKind kind = KindOf(text, length);
            // The first byte says how the cell is entered; it is not part of the value.
            bool prefixed = length > 0 && (text[0] == kLabelPrefix || text[0] == kNumberPrefix);
            size_t skip = prefixed ? 1 : 0;
            sheet->Set(row, column, kind, text + skip, length - skip);
        }
        if (row + 1 == kTextSampleRows && rows > kTextSampleRows)
            sheet->ReserveText(static_cast<size_t>(static_cast<unsigned long long>(sheet->TextBytes()) * rows /
                                                   kTextSampleRows * kTextReserveQuarters / 4));
    }
    return true;
}

}  // namespace host
