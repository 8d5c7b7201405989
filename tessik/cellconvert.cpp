// Turning summary values into cell texts, and the cells of one entry.
#include "cellconvert.h"

#include <cstring>

#include "cellstore.h"
#include "corvane/client/tambyapi.h"
#include "globalblock.h"
#include "numbertext.h"
#include "summarytable.h"

#define TESSIK_NUMBER_CELL_SIZE    26    /* "=", "-d.dddddddddddddddde-308" and NUL */
#define TESSIK_TIME_TEXT_SIZE      81    /* time-to-text capacity */
#define TESSIK_TEXTLIST_SEPARATOR  ','

const char defaultCell[TESSIK_DEFAULT_CELL_SIZE] = {TESSIK_LABEL_PREFIX, 0};
static const DWORD kDefaultCellLength = TESSIK_DEFAULT_CELL_SIZE - 1;

DWORD MakeTextCell(const BYTE* text, WORD size, char* out)
{
    out[0] = TESSIK_LABEL_PREFIX;
    WORD written = size ? OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, reinterpret_cast<const char*>(text), size, out + 1, size) : 0;
    if (written > size)
        written = size;
    out[1 + written] = 0;
    return 1 + written;
}

// The texts of a text list joined by commas, at out (capacity bytes, NUL included), and
// their length. Each item the client hands out must lie within the list's own bytes.
static bool JoinTextList(const BYTE* list, WORD listLength, char* out, DWORD capacity, DWORD* joined)
{
    ByteReader whole(list, listLength);
    ByteReader head = whole;
    WORD count;
    if (!head.ReadWord(&count) || capacity == 0)
        return false;
    DWORD p = 0;
    for (WORD i = 0; i < count; ++i) {
        char* text = nullptr;
        WORD length = 0;
        if (TBXListItem(list, TAMBY_LIST_ITEM_FLAGS, i, &text, &length) != TAMBY_OK || !whole.Contains(text, length))
            return false;
        if (static_cast<DWORD>(length) + 1 > capacity - p)
            return false;
        WORD written = length ? OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, text, length, out + p, length) : 0;
        if (written > length)
            written = length;
        p += written;
        out[p++] = TESSIK_TEXTLIST_SEPARATOR;
    }
    *joined = p ? p - 1 : 0;
    out[*joined] = 0;
    return true;
}

// Whether a text list (WORD count, count WORD lengths, the texts) lies whole within
// data, the bytes of its value after the data type. The client reads the list by its
// own count and lengths, so they are checked before it is handed a pointer to them.
static bool ListFitsValue(ByteReader data)
{
    WORD count;
    ByteReader lengths;
    ByteReader texts;
    return data.ReadWord(&count) && TakeLengthTable(&data, count, &lengths, &texts);
}

// The cell text of a non-empty value (data type and data) into buffer, and its length.
// A translated text holds no NUL (the client stops at one), nor does a number or a
// time, so the length each conversion makes is the text's.
static bool MakeValueCell(ByteReader value, CellBuffer* buffer, DWORD* made)
{
    char* out = buffer->text;
    WORD type;
    if (!value.ReadWord(&type))
        return false;
    const BYTE* data = value.Here();
    WORD length = static_cast<WORD>(value.Remaining());
    switch (type) {
    case TAMBY_TYPE_NUMBER: {
        double number;
        if (!value.ReadDouble(&number))
            return false;
        out[0] = TESSIK_NUMBER_PREFIX;
        int formatted = FormatNumber(number, out + 1, TESSIK_NUMBER_CELL_SIZE - 1);
        // A cut text is as long as its buffer allows.
        *made = 1 + (formatted < TESSIK_NUMBER_CELL_SIZE - 2 ? formatted : TESSIK_NUMBER_CELL_SIZE - 2);
        return true;
    }
    case TAMBY_TYPE_TIME: {
        TAMBY_TIME time;
        if (!value.ReadDword(&time.date) || !value.ReadDword(&time.time))
            return false;
        WORD written = 0;
        out[0] = TESSIK_LABEL_PREFIX;
        if (TBXTimeToText(nullptr, nullptr, &time, out + 1, TESSIK_TIME_TEXT_SIZE, &written) != TAMBY_OK ||
            written > TESSIK_TIME_TEXT_SIZE)
            return false;
        out[1 + written] = 0;
        *made = 1 + written;
        return true;
    }
    case TAMBY_TYPE_TEXT:
        *made = MakeTextCell(data, length, out);
        return true;
    case TAMBY_TYPE_TEXT_LIST: {
        // The list lies within the value's data; its size must too.
        if (!ListFitsValue(value))
            return false;
        WORD listSize = TBXListSize(data, TAMBY_LIST_SIZE_BYTES);
        if (listSize > length)
            return false;
        out[0] = TESSIK_LABEL_PREFIX;
        DWORD joined = 0;
        if (!JoinTextList(data, length, out + 1, static_cast<DWORD>(listSize) + 1, &joined))
            return false;
        *made = 1 + joined;
        return true;
    }
    default:
        memcpy(out, defaultCell, sizeof defaultCell);
        *made = kDefaultCellLength;
        return true;
    }
}

static bool IsEmptyValue(const ByteReader& value)
{
    return value.Remaining() <= TESSIK_VALUE_TYPE_SIZE;
}

// Keeps a copy of a top-level entry's table and a NUL after it. The block of the copy
// before is used again when it has room: a view's tables are much the same size, and
// most entries are top-level.
static bool SaveTopLevelValues(const SummaryTable& table, SavedValues* saved)
{
    DWORD total = table.whole.Remaining();
    saved->size = 0;
    if (saved->room < total + 1) {
        FreeAndClear(&saved->values);
        saved->room = 0;
        BYTE* block = static_cast<BYTE*>(AllocateBlock(total + 1));
        if (!block)
            return false;
        saved->values = block;
        saved->room = total + 1;
    }
    memcpy(saved->values, table.whole.Begin(), total);
    saved->values[total] = 0;
    saved->size = total;
    return true;
}

// The saved top-level table, for an indented entry to inherit from; an empty table
// when there is none.
static SummaryTable SavedTopLevelValues(const SavedValues& saved)
{
    SummaryTable table{};
    ByteReader copy(saved.values, saved.size);
    if (!saved.values || !ParseSummaryTable(&copy, &table))
        return SummaryTable{};
    return table;
}

// The cell for an empty value of an indented entry: the saved top-level entry's value
// of the same index (null when it has none), or the default cell; and its length.
static const char* InheritTopLevelValue(const ByteReader* saved, CellBuffer* buffer, DWORD* made)
{
    if (!saved || IsEmptyValue(*saved) || !MakeValueCell(*saved, buffer, made)) {
        *made = kDefaultCellLength;
        return defaultCell;
    }
    return buffer->text;
}

bool ConvertEntryValues(ViewImportState* state, ByteReader* entries, bool topLevel, CellBuffer* buffer)
{
    SummaryTable table;
    if (!ParseSummaryTable(entries, &table))
        return false;
    if (topLevel && !SaveTopLevelValues(table, &state->saved))
        return false;
    const ViewColumns& columns = state->columns;
    DWORD made = 0;
    SummaryValues values(table);
    // An indented entry walks the saved table's values beside its own.
    SummaryValues inherited(topLevel ? SummaryTable{} : SavedTopLevelValues(state->saved));
    ByteReader value;
    for (WORD k = 0; made < columns.columnCount && values.Next(&value); ++k) {
        ByteReader savedValue;
        bool saved = inherited.Next(&savedValue);
        if (k < columns.summaryColumnCount && columns.columnFlags[k] == TESSIK_COLUMN_PASSED_OVER)
            continue;
        const char* cell = defaultCell;
        DWORD length = kDefaultCellLength;
        if (!IsEmptyValue(value)) {
            if (!MakeValueCell(value, buffer, &length))
                return false;
            cell = buffer->text;
        } else if (!topLevel) {
            cell = InheritTopLevelValue(saved ? &savedValue : nullptr, buffer, &length);
        }
        if (!StoreCell(state, cell, length))
            return false;
        ++made;
    }
    return true;
}
