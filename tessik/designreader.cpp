// The design value: data type WORD, table format record (its first bytes are the view
// format header), one column record per design column, then each column's item name,
// title, formula and constant back to back. Records are in the client's stored form:
// each is read into its in-memory form by the client, and the position advances by
// the stored size the client gives for the kind.
#include "designreader.h"

#include <cstring>

#include "cellconvert.h"
#include "clientguard.h"
#include "common/bytereader.h"
#include "common/columnclass.h"
#include "common/readableextent.h"
#include "globalblock.h"
#include "tessik.h"

// The view format this reader knows; header flags saying its columns are not analysed.
#define TESSIK_VIEW_FORMAT_VERSION 1
#define TESSIK_VFH_SKIP_COLUMNS    0xF0
// Largest in-memory record that the read-structure operation may write here.
#define TESSIK_RECORD_BUFFER_SIZE  64

namespace {

struct Record {
    BYTE bytes[TESSIK_RECORD_BUFFER_SIZE];
    BYTE Byte(DWORD offset) const { return bytes[offset]; }
    WORD Word(DWORD offset) const
    {
        WORD value;
        memcpy(&value, bytes + offset, sizeof value);
        return value;
    }
};

// Reads one record of a kind at the reader's position; advances by its stored size
// when advance is set. needed: bytes of the in-memory form that the caller reads.
bool ReadRecord(ByteReader* at, WORD kind, DWORD needed, bool advance, Record* record)
{
    WORD stored = TBXStructureSize(kind);
    if (stored == 0 || stored > at->Remaining())
        return false;
    memset(record, 0, sizeof *record);
    WORD written = TBXReadStructure(at->Here(), kind, record->bytes, 1);
    if (written < needed || written > sizeof record->bytes)
        return false;
    return !advance || at->Skip(stored);
}

// The formula's text as a new NUL-terminated block; the client's text is released.
char* FormulaText(const BYTE* formula)
{
    ClientMemory text;
    WORD length = 0;
    if (TBXFormulaText(formula, 0, text.Receive(), &length) != TAMBY_OK)
        return nullptr;
    const void* bytes = text.Lock();
    if (length && (!bytes || length > ReadableExtent(bytes)))
        return nullptr;
    char* copy = static_cast<char*>(AllocateBlock(static_cast<DWORD>(length) + 1));
    if (copy && length)
        memcpy(copy, bytes, length);
    return copy;
}

struct ColumnParts {
    BYTE flags;
    const BYTE* title;
    WORD titleSize;
    const BYTE* formula;
    WORD formulaSize;
};

// One column record from records and its four parts from data.
bool ReadColumn(ByteReader* records, ByteReader* data, ColumnParts* column)
{
    Record record;
    if (!ReadRecord(records, TAMBY_KIND_VIEW_COLUMN, TAMBY_VC_CONSTANT_SIZE + sizeof(WORD), true, &record))
        return false;
    column->flags = static_cast<BYTE>(record.Word(TAMBY_VC_FLAGS) & 0xFF);
    column->titleSize = record.Word(TAMBY_VC_TITLE_SIZE);
    column->formulaSize = record.Word(TAMBY_VC_FORMULA_SIZE);
    const BYTE* item;
    const BYTE* constant;
    return data->Take(record.Word(TAMBY_VC_ITEM_SIZE), &item) && data->Take(column->titleSize, &column->title) &&
           data->Take(column->formulaSize, &column->formula) &&
           data->Take(record.Word(TAMBY_VC_CONSTANT_SIZE), &constant);
}

bool Classify(const ColumnParts& column, ColumnClass* result)
{
    if (column.formulaSize == 0) {
        *result = ClassifyColumn(column.flags, nullptr);
        return true;
    }
    BlockGuard text(FormulaText(column.formula));
    if (!text.Get())
        return false;
    *result = ClassifyColumn(column.flags, static_cast<const char*>(text.Get()));
    return true;
}

// The table format record at the value's position, then the columns.
int AnalyseColumns(ByteReader value, ViewColumns* columns)
{
    Record format;
    if (!ReadRecord(&value, TAMBY_KIND_TABLE_FORMAT, TAMBY_TF_COLUMNS + sizeof(WORD), true, &format))
        return TESSIK_FAILED;
    WORD count = format.Word(TAMBY_TF_COLUMNS);
    WORD recordSize = TBXStructureSize(TAMBY_KIND_VIEW_COLUMN);
    ByteReader records;
    if (recordSize == 0 || !value.TakeReader(static_cast<DWORD>(count) * recordSize, &records))
        return TESSIK_FAILED;
    ByteReader data = value;

    columns->columnFlags = static_cast<DWORD*>(AllocateBlock(static_cast<DWORD>(count) * sizeof(DWORD)));
    columns->titles = static_cast<char**>(AllocateBlock(static_cast<DWORD>(count) * sizeof(char*)));
    if (!columns->columnFlags || !columns->titles)
        return TESSIK_FAILED;
    columns->designColumnCount = count;
    BlockGuard scratch(AllocateBlock(TESSIK_CELL_BUFFER_SIZE));
    if (!scratch.Get())
        return TESSIK_FAILED;
    char* titleText = static_cast<char*>(scratch.Get());

    for (WORD i = 0; i < count; ++i) {
        ColumnParts column;
        ColumnClass result;
        if (!ReadColumn(&records, &data, &column) || !Classify(column, &result))
            return TESSIK_FAILED;
        if (result == ColumnAbsent)
            continue;
        if (result == ColumnOutput) {
            DWORD length = MakeTextCell(column.title, column.titleSize, titleText);
            columns->titles[i] = CopyCell(titleText, length);
            if (!columns->titles[i])
                return TESSIK_FAILED;
            ++columns->columnCount;
        }
        columns->columnFlags[columns->summaryColumnCount++] = result == ColumnOutput ? TESSIK_COLUMN_OUTPUT
                                                                                     : TESSIK_COLUMN_PASSED_OVER;
    }
    return TESSIK_OK;
}

}  // namespace

int ReadViewDesign(DBHANDLE db, NOTEID view, ViewColumns* columns)
{
    OpenNote note;
    if (note.Open(db, view) != TAMBY_OK)
        return TESSIK_FAILED;
    WORD type = 0;
    TAMBY_BLOCK block = {};
    DWORD length = 0;
    if (TBXNoteFindItem(note.Get(), TAMBY_ITEM_VIEW_FORMAT, sizeof TAMBY_ITEM_VIEW_FORMAT - 1, nullptr, &type, &block,
                        &length) != TAMBY_OK ||
        type != TAMBY_TYPE_VIEW_FORMAT)
        return TESSIK_FAILED;
    // The client gives the value's place and length but not its memory's size: the
    // value must lie in readable memory.
    MemoryLock lock(block.memory);
    DWORD readable = ReadableExtent(lock.Get());
    if (!lock.Get() || block.offset > readable || length > readable - block.offset)
        return TESSIK_FAILED;
    ByteReader value(static_cast<const BYTE*>(lock.Get()) + block.offset, length);
    Record header;
    if (!value.Skip(TESSIK_VALUE_TYPE_SIZE) ||
        !ReadRecord(&value, TAMBY_KIND_VIEW_FORMAT_HEADER, TAMBY_VFH_FLAGS + 1, false, &header))
        return TESSIK_FAILED;
    if (header.Byte(TAMBY_VFH_VERSION) != TESSIK_VIEW_FORMAT_VERSION)
        return TESSIK_FAILED;
    if (header.Byte(TAMBY_VFH_FLAGS) & TESSIK_VFH_SKIP_COLUMNS)
        return TESSIK_OK;
    return AnalyseColumns(value, columns);
}
