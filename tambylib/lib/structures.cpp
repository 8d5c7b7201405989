// Reading stored records into their in-memory forms, formula texts, text lists and
// time texts. A record or formula must lie whole inside a block that the caller holds
// locked; a text list inside such a block or in the caller's own memory, where it is
// read only as far as that memory is readable when the call is made.
#include <cstring>

#include "callerpointer.h"
#include "exportcall.h"
#include "memory.h"
#include "runtime.h"
#include "tambylib/format/stored.h"
#include "tambylib/format/timevalue.h"

namespace tamby {

namespace {

using tambyfmt::ByteReader;

WORD StoredSize(WORD kind)
{
    switch (kind) {
    case TAMBY_KIND_VIEW_FORMAT_HEADER: return tambyfmt::kStoredViewFormatHeader;
    case TAMBY_KIND_TABLE_FORMAT: return tambyfmt::kStoredTableFormat;
    case TAMBY_KIND_VIEW_COLUMN: return tambyfmt::kStoredViewColumn;
    default: return 0;
    }
}

WORD MemorySize(WORD kind)
{
    switch (kind) {
    case TAMBY_KIND_VIEW_FORMAT_HEADER: return TAMBY_MEMSIZE_VIEW_FORMAT_HEADER;
    case TAMBY_KIND_TABLE_FORMAT: return TAMBY_MEMSIZE_TABLE_FORMAT;
    case TAMBY_KIND_VIEW_COLUMN: return TAMBY_MEMSIZE_VIEW_COLUMN;
    default: return 0;
    }
}

void PutHeader(const tambyfmt::ViewFormatHeader& header, BYTE* out)
{
    out[TAMBY_VFH_VERSION] = header.version;
    out[TAMBY_VFH_FLAGS] = header.flags;
}

// One record of a kind from its stored form into its in-memory form.
void Unpack(WORD kind, const BYTE* in, BYTE* out)
{
    memset(out, 0, MemorySize(kind));
    if (kind == TAMBY_KIND_VIEW_FORMAT_HEADER) {
        PutHeader(tambyfmt::DecodeViewFormatHeader(in), out);
    } else if (kind == TAMBY_KIND_TABLE_FORMAT) {
        tambyfmt::TableFormat table = tambyfmt::DecodeTableFormat(in);
        PutHeader(table.header, out + TAMBY_TF_HEADER);
        tambyfmt::PutWord(out + TAMBY_TF_COLUMNS, table.columns);
    } else {
        tambyfmt::ViewColumn column = tambyfmt::DecodeViewColumn(in);
        tambyfmt::PutWord(out + TAMBY_VC_FLAGS, column.flags);
        tambyfmt::PutWord(out + TAMBY_VC_ITEM_SIZE, column.itemSize);
        tambyfmt::PutWord(out + TAMBY_VC_TITLE_SIZE, column.titleSize);
        tambyfmt::PutWord(out + TAMBY_VC_FORMULA_SIZE, column.formulaSize);
        tambyfmt::PutWord(out + TAMBY_VC_CONSTANT_SIZE, column.constantSize);
    }
}

// Bytes a text list may take: as many as a value may hold.
constexpr size_t kLongestList = 0xFFFF;

// The text list at list (at its first WORD, the number of texts), read within the
// locked block or the caller's own readable memory (a copy of an entry's values) that
// holds it. A pointer that lies in neither gives the list no bound: that call cannot be
// answered and is misuse. A list that runs past its bound is answered: it does not fit.
bool ReadTextList(const void* list, tambyfmt::TextListView* view)
{
    size_t available = CallerExtent(list, kLongestList, Access::kRead);
    if (available == 0) {
        CountMisuse(Misuse::kUnboundedList);
        return false;
    }
    return tambyfmt::DecodeTextList(ByteReader(list, available), view);
}

// Writes value as exactly width decimal digits (value < 10^width) and returns the end.
char* PutDigits(DWORD value, int width, char* out)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

char* PutSeparated(char separator, DWORD value, char* out)
{
    *out++ = separator;
    return PutDigits(value, 2, out);
}

bool ValidDate(DWORD date, DWORD* year, DWORD* month, DWORD* day)
{
    *year = date / 10000;
    *month = date / 100 % 100;
    *day = date % 100;
    return tambyfmt::IsValidDate(*year, *month, *day);
}

}  // namespace

}  // namespace tamby

using namespace tamby;

WORD WINAPI TBXReadStructure(const void* source, WORD kind, void* out, WORD count)
{
    return Export<WORD>(0, [&]() -> WORD {
        WORD stored = StoredSize(kind);
        WORD memory = MemorySize(kind);
        if (stored == 0 || !out || count == 0 || static_cast<DWORD>(memory) * count > 0xFFFF ||
            !CallerWrites(out, static_cast<size_t>(memory) * count))
            return 0;
        size_t available = 0;
        if (!FindLocked(source, static_cast<size_t>(stored) * count, &available))
            return 0;
        const BYTE* in = static_cast<const BYTE*>(source);
        BYTE* to = static_cast<BYTE*>(out);
        for (WORD i = 0; i < count; ++i)
            Unpack(kind, in + static_cast<size_t>(i) * stored, to + static_cast<size_t>(i) * memory);
        return static_cast<WORD>(memory * count);
    });
}

WORD WINAPI TBXStructureSize(WORD kind)
{
    return Export<WORD>(0, [&]() -> WORD { return StoredSize(kind); });
}

STATUS WINAPI TBXFormulaText(const void* formula, WORD flags, MEMHANDLE* text, WORD* length)
{
    return Export([&]() -> STATUS {
        if (!text || !length || flags != 0 || !CallerWritesOut(text) || !CallerWritesOut(length))
            return TAMBY_ERR_BAD_PARAM;
        *text = 0;
        *length = 0;
        size_t available = 0;
        if (!FindLocked(formula, tambyfmt::kFormulaHead, &available))
            return TAMBY_ERR_RANGE;
        const BYTE* bytes = nullptr;
        WORD size = 0;
        if (!tambyfmt::DecodeFormula(ByteReader(formula, available), &bytes, &size))
            return TAMBY_ERR_CORRUPT;
        STATUS status = NewBlockWith(bytes, size, 0, Owner::kCaller, text);
        if (status == TAMBY_OK)
            *length = size;
        return status;
    });
}

WORD WINAPI TBXListSize(const void* list, WORD measure)
{
    return Export<WORD>(0, [&]() -> WORD {
        if (measure != TAMBY_LIST_SIZE_BYTES) {
            CountMisuse(Misuse::kUnboundedList);
            return 0;
        }
        tambyfmt::TextListView view;
        if (!ReadTextList(list, &view) || view.size > 0xFFFF)
            return 0;
        return static_cast<WORD>(view.size);
    });
}

STATUS WINAPI TBXListItem(const void* list, WORD flags, WORD index, char** text, WORD* length)
{
    return Export([&]() -> STATUS {
        if (!text || !length || !CallerWritesOut(text) || !CallerWritesOut(length))
            return TAMBY_ERR_BAD_PARAM;
        if (flags != TAMBY_LIST_ITEM_FLAGS)
            return Refuse(Misuse::kUnboundedList, TAMBY_ERR_BAD_PARAM);
        tambyfmt::TextListView view;
        if (!ReadTextList(list, &view))
            return TAMBY_ERR_RANGE;
        if (index >= view.count)
            return TAMBY_ERR_NOT_FOUND;
        DWORD offset = 0;
        for (WORD i = 0; i < index; ++i)
            offset += tambyfmt::WordAt(view.lengths, 2u * i);
        *text = reinterpret_cast<char*>(const_cast<BYTE*>(view.texts + offset));
        *length = tambyfmt::WordAt(view.lengths, 2u * index);
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXTimeToText(const void* intl, const void* format, const TAMBY_TIME* time, char* out, WORD size,
                            WORD* length)
{
    return Export([&]() -> STATUS {
        if (!time || !out || !CallerReads(time, sizeof *time) || !CallerWrites(out, size) ||
            (length && !CallerWritesOut(length)))
            return TAMBY_ERR_BAD_PARAM;
        if (intl || format)
            return TAMBY_ERR_NOT_SUPPORTED;
        DWORD year = 0, month = 0, day = 0;
        if (!ValidDate(time->date, &year, &month, &day))
            return TAMBY_ERR_BAD_PARAM;
        // YYYY/MM/DD, then " HH:MM:SS" unless the value is a date only.
        char text[32];
        char* end = PutDigits(year, 4, text);
        end = PutSeparated('/', month, end);
        end = PutSeparated('/', day, end);
        if (time->time != TAMBY_TIME_NONE) {
            if (time->time >= tambyfmt::kHundredthsPerDay)
                return TAMBY_ERR_BAD_PARAM;
            DWORD seconds = time->time / 100;
            end = PutSeparated(' ', seconds / 3600, end);
            end = PutSeparated(':', seconds / 60 % 60, end);
            end = PutSeparated(':', seconds % 60, end);
        }
        *end = 0;
        size_t written = static_cast<size_t>(end - text);
        if (written >= size)
            return TAMBY_ERR_BUFFER_TOO_SMALL;
        memcpy(out, text, written + 1);
        if (length)
            *length = static_cast<WORD>(written);
        return TAMBY_OK;
    });
}
