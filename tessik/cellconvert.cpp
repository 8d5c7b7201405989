// Turning summary values into cell texts, and the cells of one entry.
#include "cellconvert.h"

#include <cstring>

#include "cellstore.h"
#include "client/tambyapi.h"
#include "globalblock.h"
#include "importstate.h"
#include "numbertext.h"
#include "summarytable.h"

const char defaultCell[TESSIK_DEFAULT_CELL_SIZE] = {TESSIK_LABEL_PREFIX, 0};

DWORD MakeTextCell(const BYTE* text, WORD size, char* out)
{
    out[0] = TESSIK_LABEL_PREFIX;
    WORD written = size ? OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, reinterpret_cast<const char*>(text), size, out + 1, size) : 0;
    if (written > size)
        written = size;
    out[1 + written] = 0;
    return 1 + written;
}

char* CopyCell(const char* text, DWORD length)
{
    char* cell = static_cast<char*>(AllocateBlock(length + 1));
    if (cell)
        memcpy(cell, text, length);
    return cell;
}

// The texts of a text list joined by commas, at out (capacity bytes, NUL included).
// Each item the client hands out must lie within the list's own bytes.
static bool JoinTextList(const BYTE* list, WORD listLength, char* out, DWORD capacity)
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
        if (TBXListItem(list, 0, i, &text, &length) != TAMBY_OK || !whole.Contains(text, length))
            return false;
        if (static_cast<DWORD>(length) + 1 > capacity - p)
            return false;
        WORD written = length ? OSTranslate(TAMBY_TRANSLATE_FROM_CLIENT, text, length, out + p, length) : 0;
        if (written > length)
            written = length;
        p += written;
        out[p++] = TESSIK_TEXTLIST_SEPARATOR;
    }
    out[p ? p - 1 : 0] = 0;
    return true;
}

// The cell text of a non-empty value (data type and data) into buffer.
static bool MakeValueCell(ByteReader value, CellBuffer* buffer)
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
        FormatNumber(number, out + 1, TESSIK_NUMBER_CELL_SIZE - 1);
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
        return true;
    }
    case TAMBY_TYPE_TEXT:
        MakeTextCell(data, length, out);
        return true;
    case TAMBY_TYPE_TEXT_LIST: {
        WORD listSize = TBXListSize(data, 1);
        if (listSize > length)
            return false;
        out[0] = TESSIK_LABEL_PREFIX;
        return JoinTextList(data, length, out + 1, static_cast<DWORD>(listSize) + 1);
    }
    default:
        memcpy(out, defaultCell, sizeof defaultCell);
        return true;
    }
}

static bool IsEmptyValue(const ByteReader& value)
{
    return value.Remaining() <= TESSIK_VALUE_TYPE_SIZE;
}

// Keeps a copy of a top-level entry's table and its NUL, followed in the same block by
// the offset of each of its values.
static bool SaveTopLevelValues(const SummaryTable& table)
{
    ViewImportState& s = importState;
    FreeAndClear(&s.savedValues);
    s.savedOffsets = nullptr;
    DWORD total = table.whole.Remaining();
    DWORD offsetsAt = (total + 1 + sizeof(DWORD) - 1) & ~static_cast<DWORD>(sizeof(DWORD) - 1);
    BYTE* copy = static_cast<BYTE*>(AllocateBlock(offsetsAt + static_cast<DWORD>(table.count) * sizeof(DWORD)));
    if (!copy)
        return false;
    memcpy(copy, table.whole.Begin(), total);
    DWORD* offset = reinterpret_cast<DWORD*>(copy + offsetsAt);
    ByteReader lengths = table.lengths;
    DWORD at = table.values.Begin() - table.whole.Begin();
    WORD length;
    for (WORD k = 0; lengths.ReadWord(&length); ++k) {
        offset[k] = at;
        at += length;
    }
    s.savedValues = copy;
    s.savedOffsets = offset;
    return true;
}

// The cell for an empty value k of an indented entry: the latest top-level entry's
// value k, or the default cell. The values are read from that entry's own table while
// the read buffer holding it is locked (inBuffer): the same bytes as the saved copy,
// and the client checks a text list in its own locked block far faster than one in
// Tessik's memory.
static const char* InheritTopLevelValue(WORD k, const BYTE* inBuffer, CellBuffer* buffer)
{
    const ViewImportState& s = importState;
    if (!s.savedValues)
        return defaultCell;
    const BYTE* values = inBuffer ? inBuffer : s.savedValues;
    WORD count;
    memcpy(&count, values + sizeof(WORD), sizeof count);
    if (k >= count)
        return defaultCell;
    WORD length;
    memcpy(&length, values + TESSIK_SUMMARY_HEADER_SIZE + k * sizeof(WORD), sizeof length);
    ByteReader value(values + s.savedOffsets[k], length);
    if (IsEmptyValue(value) || !MakeValueCell(value, buffer))
        return defaultCell;
    return buffer->text;
}

bool ConvertEntryValues(ByteReader* entries, bool topLevel, const BYTE** topLevelInBuffer, CellBuffer* buffer)
{
    SummaryTable table;
    if (!ParseSummaryTable(entries, &table))
        return false;
    if (topLevel) {
        *topLevelInBuffer = nullptr;
        if (!SaveTopLevelValues(table))
            return false;
        *topLevelInBuffer = table.whole.Begin();
    }
    const ViewImportState& s = importState;
    DWORD made = 0;
    SummaryValues values(table);
    ByteReader value;
    for (WORD k = 0; made < s.columnCount && values.Next(&value); ++k) {
        if (k < s.summaryColumnCount && s.columnFlags[k] == TESSIK_COLUMN_PASSED_OVER)
            continue;
        const char* cell;
        if (!IsEmptyValue(value)) {
            if (!MakeValueCell(value, buffer))
                return false;
            cell = buffer->text;
        } else {
            cell = topLevel ? defaultCell : InheritTopLevelValue(k, *topLevelInBuffer, buffer);
        }
        if (!StoreCell(cell))
            return false;
        ++made;
    }
    return true;
}
