// The floor: two sessions with the client, as the import's two exports open them, and
// the cells in a table of global blocks, freed at the end as TermTessik frees them.
#include "floor.h"

#include <cstring>
#include <string>

#include "bench/common/mixedview.h"
#include "corvane/client/tambyapi.h"
#include "tessik/clientguard.h"
#include "tessik/globalblock.h"
#include "tessik/tessik.h"
#include "tessik/tessik_limits.h"

namespace bench {

namespace {

// The client's run time, one database and the index of its view, closed in turn.
class Session {
public:
    bool Open(const char* file)
    {
        NOTEID view = 0;
        return client_.Start() && db_.Open(file) == TAMBY_OK &&
               TBXFindDesign(db_.Get(), kViewName, TAMBY_NOTE_CLASS_VIEW, &view) == TAMBY_OK &&
               index_.Open(db_.Get(), view) == TAMBY_OK;
    }
    INDEXHANDLE Index() const { return index_.Get(); }

private:
    ClientSession client_;
    OpenDatabase db_;
    OpenIndex index_;
};

// Reads the whole index in batches with the read mask and hands each locked buffer and
// its entry count to use; false on a client failure.
template <typename Use>
bool ReadBatches(INDEXHANDLE index, DWORD mask, Use use)
{
    TAMBY_POSITION position = {};
    WORD signal = TAMBY_SIGNAL_MORE;
    while (signal & TAMBY_SIGNAL_MORE) {
        MEMHANDLE buffer = 0;
        DWORD returned = 0;
        signal = 0;
        if (TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT, TAMBY_RETURN_ALL,
                                mask, &buffer, &returned, &signal) != TAMBY_OK)
            return false;
        const BYTE* at = buffer ? static_cast<const BYTE*>(OSLockObject(buffer)) : nullptr;
        use(at, returned);
        if (buffer) {
            OSUnlockObject(buffer);
            OSMemFree(buffer);
        }
        if (returned == 0)
            break;
    }
    return true;
}

WORD WordAt(const BYTE* at)
{
    WORD word;
    memcpy(&word, at, sizeof word);
    return word;
}

// The cell text of a non-empty value into out; its length.
DWORD MakeCell(const BYTE* value, WORD length, char* out)
{
    WORD type = WordAt(value);
    const BYTE* data = value + 2;
    WORD size = static_cast<WORD>(length - 2);
    out[0] = TESSIK_LABEL_PREFIX;
    switch (type) {
    case TAMBY_TYPE_NUMBER:
        out[0] = TESSIK_NUMBER_PREFIX;
        memcpy(out + 1, data, size);
        return 1 + size;
    case TAMBY_TYPE_TEXT:
        return 1 + OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, reinterpret_cast<const char*>(data), size, out + 1, size);
    case TAMBY_TYPE_TIME: {
        TAMBY_TIME time;
        memcpy(&time, data, sizeof time);
        WORD written = 0;
        TBXTimeToText(nullptr, nullptr, &time, out + 1, TAMBY_TIME_TEXT_SIZE, &written);
        return 1 + written;
    }
    case TAMBY_TYPE_TEXT_LIST: {
        WORD listSize = TBXListSize(data, TAMBY_LIST_SIZE_BYTES);
        memset(out + 1, 0, listSize + 1);
        WORD count = WordAt(data);
        DWORD p = 1;
        for (WORD i = 0; i < count; ++i) {
            char* text;
            WORD textLength;
            if (TBXListItem(data, TAMBY_LIST_ITEM_FLAGS, i, &text, &textLength) != TAMBY_OK)
                break;
            p += OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, text, textLength, out + p, textLength);
            out[p++] = ',';
        }
        return count ? p - 1 : p;
    }
    default:
        return 1;
    }
}

// The table and its cells, placed as an import places them, freed together.
class Cells {
public:
    Cells(DWORD rows, DWORD columns)
        : rows_(rows), columns_(columns),
          table_(static_cast<BYTE*>(AllocateBlock(TESSIK_TABLE_HEADER_SIZE + rows * columns * TESSIK_TABLE_SLOT_SIZE)))
    {
    }
    Cells(const Cells&) = delete;
    Cells& operator=(const Cells&) = delete;
    ~Cells()
    {
        if (!table_)
            return;
        char** slots = Slots();
        for (DWORD i = 0; i < rows_ * columns_; ++i)
            FreeBlock(slots[i]);
        FreeBlock(table_);
    }
    bool Store(const char* text, DWORD length)
    {
        DWORD n = stored_++;
        if (!table_ || n / columns_ >= rows_)
            return false;
        Slots()[(n % columns_) * rows_ + n / columns_] = CopyCell(text, length);
        return true;
    }

private:
    char** Slots() { return reinterpret_cast<char**>(table_ + TESSIK_TABLE_HEADER_SIZE); }
    DWORD rows_;
    DWORD columns_;
    DWORD stored_ = 0;
    BYTE* table_;
};

// The copy of the latest top-level table and a NUL, in a global block used again while
// it has room.
class SavedTable {
public:
    SavedTable() = default;
    SavedTable(const SavedTable&) = delete;
    SavedTable& operator=(const SavedTable&) = delete;
    ~SavedTable() { FreeBlock(copy_); }
    void Save(const BYTE* table, WORD total)
    {
        if (room_ < total + 1u) {
            FreeAndClear(&copy_);
            copy_ = static_cast<BYTE*>(AllocateBlock(total + 1));
            room_ = copy_ ? total + 1 : 0;
        }
        if (copy_) {
            memcpy(copy_, table, total);
            copy_[total] = 0;
        }
    }
    const BYTE* Get() const { return copy_; }

private:
    BYTE* copy_ = nullptr;
    DWORD room_ = 0;
};

// The cells of one entry's summary table.
void ConvertEntry(const BYTE* table, bool topLevel, SavedTable* saved, Cells* cells, char* out)
{
    if (topLevel)
        saved->Save(table, WordAt(table));
    const BYTE* top = topLevel ? nullptr : saved->Get();
    WORD count = WordAt(table + 2);
    WORD topCount = top ? WordAt(top + 2) : 0;
    const BYTE* value = table + 4 + 2 * count;
    const BYTE* topValue = top ? top + 4 + 2 * topCount : nullptr;
    for (WORD k = 0; k < count; ++k) {
        WORD length = WordAt(table + 4 + 2 * k);
        WORD topLength = k < topCount ? WordAt(top + 4 + 2 * k) : 0;
        DWORD made = 1;
        out[0] = TESSIK_LABEL_PREFIX;
        if (length > 2)
            made = MakeCell(value, length, out);
        else if (topLength > 2)
            made = MakeCell(topValue, topLength, out);
        cells->Store(out, made);
        value += length;
        if (topValue)
            topValue += topLength;
    }
}

}  // namespace

bool ImportFloor(const char* file, DWORD columns)
{
    // The count, as the range's analysis makes it.
    DWORD rows = 1;
    {
        Session session;
        if (!session.Open(file) || !ReadBatches(session.Index(), TESSIK_COUNT_READ_MASK,
                                                [&](const BYTE*, DWORD returned) { rows += returned; }))
            return false;
    }
    Cells cells(rows, columns);
    for (DWORD c = 0; c < columns; ++c) {
        std::string title = "column " + std::to_string(c + 1);
        cells.Store(title.c_str(), static_cast<DWORD>(title.size()));
    }
    BlockGuard buffer(AllocateBlock(TESSIK_CELL_BUFFER_SIZE));
    char* out = static_cast<char*>(buffer.Get());
    SavedTable saved;
    Session session;
    if (!out || !session.Open(file))
        return false;
    TBXIndexUpdate(session.Index());
    return ReadBatches(session.Index(), TESSIK_ENTRY_READ_MASK, [&](const BYTE* at, DWORD returned) {
        for (DWORD i = 0; at && i < returned; ++i) {
            const BYTE* table = at + 6;
            ConvertEntry(table, WordAt(at + 4) == 0, &saved, &cells, out);
            at = table + WordAt(table);
        }
    });
}

}  // namespace bench
