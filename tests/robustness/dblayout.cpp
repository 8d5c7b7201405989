// Layout walking with bounds checked at every step.
#include "dblayout.h"

#include "corvane/client/tambyapi.h"
#include "tambylib/format/tambyformat.h"

namespace robust {

namespace tf = tambyfmt;

namespace {

const size_t kDataTypeSize = 2;

// Compares by subtraction because at + length could wrap: with 100 bytes, at 96 and length
// 0xFFFFFFFF, a 32-bit sum would be 95 and pass, while here the length is compared with 4 and
// fails.
bool Inside(const std::string& bytes, size_t at, size_t length)
{
    return at <= bytes.size() && length <= bytes.size() - at;
}

// The note's items: WORD count, WORD 0, then WORD name length, WORD 0, DWORD value
// length, name, value.
bool FindViewFormat(const std::string& file, const StoredObject& note, DbLayout* layout)
{
    size_t at = note.offset;
    size_t end = static_cast<size_t>(note.offset) + note.length;
    if (!Inside(file, at, tf::kNoteHead) || end > file.size())
        return false;
    unsigned count = Word(file, at);
    at += tf::kNoteHead;
    const std::string name = TAMBY_ITEM_VIEW_FORMAT;
    for (unsigned i = 0; i < count; ++i) {
        // Keeps nameAt within end, which the unsigned subtractions below rely on. The name length
        // is tested first for the same reason: only then can it be taken off the room left for the
        // value.
        if (at + tf::kItemHead > end)
            return false;
        size_t nameLength = Word(file, at);
        size_t valueLength = Dword(file, at + 4);
        size_t nameAt = at + tf::kItemHead;
        if (nameLength > end - nameAt || valueLength > end - nameAt - nameLength)
            return false;
        if (file.compare(nameAt, nameLength, name) == 0 && nameLength == name.size()) {
            layout->itemAt = at;
            layout->valueAt = nameAt + nameLength;
            layout->valueLength = valueLength;
            return true;
        }
        // Items follow one another without padding, so one wrong length misplaces all later items.
        at = nameAt + nameLength + valueLength;
    }
    return false;
}

// Finds the entries by walking them rather than by reading the index's offsets table, and succeeds
// only when the walk yields as many as the index states.
bool FindEntries(const std::string& file, const StoredObject& index, DbLayout* layout)
{
    if (!Inside(file, index.offset, tf::kIndexHead) || index.length < tf::kIndexHead ||
        !Inside(file, index.offset, index.length))
        return false;
    size_t count = Dword(file, index.offset + tf::kIndexCount);
    size_t entriesAt = Dword(file, index.offset + tf::kIndexEntriesAt);
    size_t offsetsAt = Dword(file, index.offset + tf::kIndexOffsetsAt);
    // Both positions count from the start of the index object. In this order, and within its
    // length, they bound the entries: 32 and 132 would give 100 bytes.
    if (entriesAt > offsetsAt || offsetsAt > index.length)
        return false;
    std::string entries = file.substr(index.offset + entriesAt, offsetsAt - entriesAt);
    // The walk's offsets are relative to the cut-out bytes; they are stored as positions in the
    // whole file.
    for (size_t offset : EntryOffsets(entries, count))
        layout->entries.push_back(index.offset + entriesAt + offset);
    layout->entriesEnd = index.offset + offsetsAt;
    return layout->entries.size() == count;
}

}  // namespace

// On failure the layout may be partly filled, for example with the directory's objects but no
// entries, so use it only when this returns true.
bool ParseLayout(const std::string& file, DbLayout* layout)
{
    *layout = DbLayout();
    if (!Inside(file, 0, tf::kHeaderSize))
        return false;
    size_t directory = Dword(file, tf::kHeaderDirectoryOffset);
    size_t count = Dword(file, tf::kHeaderDirectoryCount);
    // The count is limited by the file's size first, so that the multiplication after it cannot
    // overflow.
    if (count > file.size() / tf::kDirEntrySize || !Inside(file, directory, count * tf::kDirEntrySize))
        return false;
    const StoredObject* note = nullptr;
    const StoredObject* index = nullptr;
    for (size_t i = 0; i < count; ++i) {
        size_t at = directory + i * tf::kDirEntrySize;
        StoredObject object;
        object.id = Dword(file, at + tf::kDirId);
        object.objectClass = static_cast<WORD>(Word(file, at + tf::kDirClass));
        object.offset = Dword(file, at + tf::kDirOffset);
        object.length = Dword(file, at + tf::kDirLength);
        layout->objects.push_back(object);
    }
    // A separate pass, because push_back can move the objects and would leave pointers taken in
    // the first loop dangling. The first object of each class in directory order is the one used.
    for (const StoredObject& object : layout->objects) {
        if (object.objectClass == tf::kClassViewNote && !note)
            note = &object;
        if (object.objectClass == tf::kClassViewIndex && !index)
            index = &object;
    }
    return note && index && FindViewFormat(file, *note, layout) && FindEntries(file, *index, layout);
}

// Lists the places in a stored view format worth changing, each with its offset in value, its
// size, whether it is text, and a name for reports.
std::vector<Field> DesignFields(const std::string& value)
{
    std::vector<Field> fields;
    const size_t table = kDataTypeSize;  // the table format record follows the data type
    // These four are listed before the length check, so they are returned even for a value too
    // short to hold them.
    fields.push_back({0, 2, false, "value data type"});
    fields.push_back({table + tf::kStfHeader + tf::kSvfhVersion, 1, false, "format version"});
    fields.push_back({table + tf::kStfHeader + tf::kSvfhFlags, 1, false, "format flags"});
    fields.push_back({table + tf::kStfColumns, 2, false, "column count"});
    if (!Inside(value, table, tf::kStoredTableFormat))
        return fields;
    size_t columns = Word(value, table + tf::kStfColumns);
    size_t records = table + tf::kStoredTableFormat;
    // All column records come first, then the variable data of the columns in the same order. This
    // position moves on through that data column by column.
    size_t data = records + columns * tf::kStoredViewColumn;
    // The count comes from the value itself, so the loop also ends at the first record that does
    // not fit.
    for (size_t i = 0; i < columns && Inside(value, records + i * tf::kStoredViewColumn, tf::kStoredViewColumn); ++i) {
        size_t at = records + i * tf::kStoredViewColumn;
        fields.push_back({at + tf::kSvcFlags, 2, false, "column flags"});
        fields.push_back({at + tf::kSvcItemSize, 2, false, "item name size"});
        fields.push_back({at + tf::kSvcTitleSize, 2, false, "title size"});
        fields.push_back({at + tf::kSvcFormulaSize, 2, false, "formula size"});
        fields.push_back({at + tf::kSvcConstantSize, 2, false, "constant size"});
        size_t item = Word(value, at + tf::kSvcItemSize);
        size_t title = Word(value, at + tf::kSvcTitleSize);
        size_t formula = Word(value, at + tf::kSvcFormulaSize);
        size_t constant = Word(value, at + tf::kSvcConstantSize);
        // Each column's data is item name, title, formula, constant. With data at 100 and sizes 6,
        // 10, 20 and 0, the title is at 106, the formula at 116 and the next column's data at 136.
        size_t formulaAt = data + item + title;
        if (formula >= tf::kFormulaHead && Inside(value, formulaAt, tf::kFormulaHead)) {
            fields.push_back({formulaAt, 2, false, "formula magic"});
            fields.push_back({formulaAt + 2, 2, false, "formula text length"});
        }
        if (title > 0)
            fields.push_back({data + item, title, true, "title"});
        data += item + title + formula + constant;
    }
    return fields;
}

// Follows the chain of entries from the start of bytes and stops at the first broken one, so a
// result shorter than count means damaged or cut data.
std::vector<size_t> EntryOffsets(const std::string& bytes, size_t count)
{
    std::vector<size_t> offsets;
    size_t at = 0;
    for (size_t i = 0; i < count && Inside(bytes, at, tf::kEntryHead + tf::kSummaryHead); ++i) {
        size_t total = Word(bytes, at + tf::kEntryHead);
        // The total includes the summary's own head, so a smaller one is invalid.
        if (total < tf::kSummaryHead || !Inside(bytes, at + tf::kEntryHead, total))
            break;
        offsets.push_back(at);
        at += tf::kEntryHead + total;
    }
    return offsets;
}

// The entries are offsets into these same bytes, as EntryOffsets gives them. An entry whose
// summary head does not fit is skipped and the others are still listed.
std::vector<Field> EntryFields(const std::string& bytes, const std::vector<size_t>& entries)
{
    std::vector<Field> fields;
    for (size_t entry : entries) {
        size_t table = entry + tf::kEntryHead;
        if (!Inside(bytes, table, tf::kSummaryHead))
            continue;
        fields.push_back({entry + 4, 2, false, "indent level"});
        fields.push_back({table, 2, false, "table length"});
        fields.push_back({table + 2, 2, false, "value count"});
        size_t count = Word(bytes, table + 2);
        size_t total = Word(bytes, table);
        // The values start after the summary head and one 2-byte length per value: with 3 values
        // that is 6 bytes past the head.
        size_t value = table + tf::kSummaryHead + 2 * count;
        // A damaged count cannot run the loop past the bytes, since each length must fit, nor can
        // it go on once the value position has passed the table's end.
        for (size_t k = 0; k < count && value <= table + total && Inside(bytes, table + 4 + 2 * k, 2); ++k) {
            size_t length = Word(bytes, table + 4 + 2 * k);
            fields.push_back({table + 4 + 2 * k, 2, false, "value length"});
            // A value shorter than 2 bytes has no room for a type, so only its length is listed.
            if (length >= 2 && Inside(bytes, value, length)) {
                fields.push_back({value, 2, false, "value type"});
                if (Word(bytes, value) == TAMBY_TYPE_TEXT_LIST && length >= 4) {
                    size_t items = Word(bytes, value + 2);
                    fields.push_back({value + 2, 2, false, "text list count"});
                    // Limited by the value's length as well as the stated count: a value of 10
                    // bytes has room for (10 - 4) / 2 = 3 item lengths, whatever the count says.
                    for (size_t j = 0; j < items && 4 + 2 * j + 2 <= length; ++j)
                        fields.push_back({value + 4 + 2 * j, 2, false, "text list item length"});
                } else if (Word(bytes, value) == TAMBY_TYPE_TEXT && length > 2) {
                    fields.push_back({value + 2, length - 2, true, "text"});
                }
            }
            // Advances even when the value did not fit, as the next value's position depends on
            // every length before it.
            value += length;
        }
    }
    return fields;
}

}  // namespace robust
