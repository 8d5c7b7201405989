// The probe. Records are read exactly as far as the library says they reach; every
// pointer it hands out is checked against the block it belongs to.
#include "libraryprobe.h"

#include <cstring>

#include "corvane/client/tambyapi.h"
#include "mutator.h"
#include "tests/support/diagnostics.h"

namespace robust {

namespace {

// Opens a database through the client library directly, finds a view by name or alias, and walks
// its design value and index entries. What comes back is compared with the bounds of its block and
// with the bytes of the file. ProbeDatabase owns the handles and compares the library's counters
// before and after, while Probe does the reading and Locked keeps a block locked and measured
// meanwhile. A refusal by the library ends that part quietly, since a mutated file may be
// rejected; contradictory answers are reported.
const DWORD kEntryMask = TAMBY_READ_NOTEID | TAMBY_READ_INDENT | TAMBY_READ_SUMMARY;
// Turns an index that goes on signalling more entries into a reported problem instead of a hang.
const DWORD kMostReads = 10000;
// A list's item count comes from mutated data and can be as high as 65535.
const WORD kMostListItems = 64;

// A locked block of the library, released at the end of the scope; its size as the
// library's test export tells it.
struct Locked {
    MEMHANDLE handle;
    const BYTE* bytes;
    // Stays 0 when the lock or the size query fails, and Holds then accepts no range of one byte
    // or more.
    size_t size = 0;
    explicit Locked(MEMHANDLE memory) : handle(memory), bytes(static_cast<const BYTE*>(OSLockObject(memory)))
    {
        DWORD blockSize = 0;
        if (bytes && TambyBlockSize(memory, &blockSize) == TAMBY_OK)
            size = blockSize;
    }
    // Unlocks only what was locked. Pass a Locked by reference: a copy would unlock the same block
    // a second time.
    ~Locked()
    {
        if (bytes)
            OSUnlockObject(handle);
    }
    // Compares length with the room left after the pointer instead of adding it to the pointer, so
    // a huge length cannot wrap. In a block of 100 bytes, a pointer at 90 may have 10 bytes but
    // not 11.
    bool Holds(const void* pointer, size_t length) const
    {
        const BYTE* p = static_cast<const BYTE*>(pointer);
        return bytes && p >= bytes && p <= bytes + size && length <= static_cast<size_t>(bytes + size - p);
    }
};

// Searches the whole file, so it shows that the bytes come from the file but not from which place.
// It reads length bytes, so callers check the range against the block first.
bool FileHolds(const std::string& file, const BYTE* bytes, size_t length)
{
    return length == 0 || file.find(std::string(reinterpret_cast<const char*>(bytes), length)) != std::string::npos;
}

class Probe {
public:
    // Both arguments are kept as references and must outlive the probe.
    Probe(const std::string& fileBytes, Report& into) : file(fileBytes), report(into) {}

    void Design(NOTEHANDLE note)
    {
        WORD type = 0;
        TAMBY_BLOCK block = {};
        DWORD length = 0;
        // The item name is passed with its length, without the terminating zero that sizeof
        // counts.
        if (TBXNoteFindItem(note, TAMBY_ITEM_VIEW_FORMAT, sizeof TAMBY_ITEM_VIEW_FORMAT - 1, nullptr, &type, &block,
                            &length) != TAMBY_OK)
            return;
        Locked value(block.memory);
        if (!value.bytes) {
            report.Problem("the design value cannot be locked");
            return;
        }
        const BYTE* start = value.bytes + block.offset;
        // At least two bytes are needed because the value's leading WORD is skipped below: a value
        // of 100 bytes leaves 98 for the records.
        if (!value.Holds(start, length) || length < 2) {
            report.Problem("the design value runs past its block");
            return;
        }
        if (!FileHolds(file, start, length))
            report.Problem("the design value is not what the file holds");
        Records(start + 2, length - 2, value);
    }

    // Reads one entry at a time; position carries the place from one read to the next. Every
    // buffer received is freed here, whether its content was examined or not.
    void Entries(INDEXHANDLE index, DWORD mask)
    {
        TAMBY_POSITION position = {};
        for (DWORD read = 0;; ++read) {
            if (read == kMostReads) {
                report.Problem("the index reads never end");
                return;
            }
            MEMHANDLE buffer = 0;
            DWORD returned = 0;
            WORD signal = 0;
            STATUS status = TBXIndexReadEntries(index, &position, TAMBY_NAVIGATE_NEXT, 1, TAMBY_NAVIGATE_NEXT,
                                                TAMBY_RETURN_ALL, mask, &buffer, &returned, &signal);
            if (status != TAMBY_OK) {
                if (buffer)
                    report.Problem("a failed read handed out a buffer");
                return;
            }
            if (!buffer) {
                if (returned)
                    report.Problem("entries were reported without a buffer");
                return;
            }
            // Buffer expects the layout of the full mask. A read of note ids alone only exercises
            // reading and freeing.
            if (mask == kEntryMask)
                Buffer(buffer, returned);
            if (OSMemFree(buffer) != TAMBY_OK)
                report.Problem("an entry buffer cannot be freed");
            if (!(signal & TAMBY_SIGNAL_MORE))
                return;
        }
    }

private:
    // The view format header, the table format and the column records with their
    // formulas, as far as the library reads them.
    void Records(const BYTE* at, size_t length, const Locked& value)
    {
        BYTE header[TAMBY_MEMSIZE_VIEW_FORMAT_HEADER];
        BYTE table[TAMBY_MEMSIZE_TABLE_FORMAT];
        WORD headerSize = TBXStructureSize(TAMBY_KIND_VIEW_FORMAT_HEADER);
        WORD tableSize = TBXStructureSize(TAMBY_KIND_TABLE_FORMAT);
        WORD columnSize = TBXStructureSize(TAMBY_KIND_VIEW_COLUMN);
        // A stored size of 0 would also keep the column loop below from advancing.
        if (headerSize == 0 || tableSize == 0 || columnSize == 0) {
            report.Problem("a structure kind has no stored size");
            return;
        }
        // Read from the same address as the table format below. The library may refuse it with 0,
        // but otherwise must fill the whole structure.
        WORD written = TBXReadStructure(at, TAMBY_KIND_VIEW_FORMAT_HEADER, header, 1);
        if (written != 0 && written != sizeof header)
            report.Problem("the format header has an unexpected size");
        if (tableSize > length) {
            // The value is too short for a table format, so the opposite is tested: a record
            // starting at the block's last byte would cross its end and must be refused with 0.
            if (TBXReadStructure(value.bytes + value.size - 1, TAMBY_KIND_TABLE_FORMAT, table, 1) != 0)
                report.Problem("a record past its block was read");
            return;
        }
        if (TBXReadStructure(at, TAMBY_KIND_TABLE_FORMAT, table, 1) != sizeof table) {
            report.Problem("the table format cannot be read inside its block");
            return;
        }
        WORD columns = 0;
        memcpy(&columns, table + TAMBY_TF_COLUMNS, sizeof columns);
        size_t offset = tableSize;
        // The columns' variable data follows all the fixed records. If the table format took 50
        // bytes and a column record 20, three columns would put it at 110.
        size_t data = offset + static_cast<size_t>(columns) * columnSize;
        // The column count may be mutated, so the walk also stops at the first record that does
        // not fit in the value.
        for (WORD i = 0; i < columns && offset + columnSize <= length; ++i, offset += columnSize) {
            BYTE column[TAMBY_MEMSIZE_VIEW_COLUMN];
            if (TBXReadStructure(at + offset, TAMBY_KIND_VIEW_COLUMN, column, 1) != sizeof column) {
                report.Problem("a column record cannot be read inside its block");
                return;
            }
            WORD sizes[4];
            memcpy(sizes, column + TAMBY_VC_ITEM_SIZE, sizeof sizes);  // item, title, formula, constant
            // With data at 110 and sizes 5, 7, 12 and 0, the formula starts at 122 and the next
            // column's data at 134.
            size_t formula = data + sizes[0] + sizes[1];
            // Only the formula's start is checked here; how far it reaches is left to the library.
            if (sizes[2] > 0 && formula < length)
                Formula(at + formula);
            data += static_cast<size_t>(sizes[0]) + sizes[1] + sizes[2] + sizes[3];
        }
    }

    void Formula(const BYTE* formula)
    {
        MEMHANDLE text = 0;
        WORD length = 0;
        if (TBXFormulaText(formula, 0, &text, &length) != TAMBY_OK) {
            if (text)
                report.Problem("a failed formula text handed out a block");
            return;
        }
        {
            // The inner scope ends the lock before the block is freed below.
            Locked copy(text);
            // Also fails when the block could not be locked, so the search that follows never gets
            // a null pointer.
            if (!copy.Holds(copy.bytes, length))
                report.Problem("a formula text is longer than its block");
            else if (!FileHolds(file, copy.bytes, length))
                report.Problem("a formula text is not what the file holds");
        }
        if (OSMemFree(text) != TAMBY_OK)
            report.Problem("a formula text cannot be freed");
    }

    // Each entry: DWORD note id, WORD indent level, the summary value table.
    void Buffer(MEMHANDLE buffer, DWORD returned)
    {
        Locked entries(buffer);
        if (!entries.bytes) {
            report.Problem("an entry buffer cannot be locked");
            return;
        }
        size_t at = 0;
        for (DWORD i = 0; i < returned; ++i) {
            // Ten bytes are the note id (4), the indent level (2) and the table's first two words,
            // its total size and value count (2 each).
            if (!entries.Holds(entries.bytes + at, 10)) {
                report.Problem("fewer entries in the buffer than reported");
                return;
            }
            WORD total, count;
            memcpy(&total, entries.bytes + at + 6, 2);
            memcpy(&count, entries.bytes + at + 8, 2);
            const BYTE* table = entries.bytes + at + 6;
            // The table must at least hold its two words and one length word per value, which lets
            // the loop below read the lengths. Three values need 10 bytes before the first value.
            if (total < 4 + 2u * count || !entries.Holds(table, total)) {
                report.Problem("an entry's table runs past the buffer");
                return;
            }
            if (!FileHolds(file, entries.bytes + at, 6 + total))
                report.Problem("an entry is not what the file holds");
            const BYTE* value = table + 4 + 2 * count;
            for (WORD k = 0; k < count; ++k) {
                WORD length;
                memcpy(&length, table + 4 + 2 * k, 2);
                // With a total of 30 and three values, the values start at 10: lengths 4, 6 and 10
                // end exactly at 30, and one byte more is reported.
                if (value + length > table + total) {
                    report.Problem("an entry's values run past its table");
                    return;
                }
                // A shorter value has no room for its type word.
                if (length >= 2)
                    Value(value, length, entries);
                value += length;
            }
            // An entry whose table is 30 bytes takes 36, so the next one starts 36 bytes further
            // on.
            at += 6 + total;
        }
    }

    void Value(const BYTE* value, WORD length, const Locked& block)
    {
        WORD type;
        memcpy(&type, value, 2);
        if (type == TAMBY_TYPE_TIME && length >= 10) {
            TAMBY_TIME time;
            memcpy(&time, value + 2, sizeof time);
            char text[TAMBY_TIME_TEXT_SIZE + 1];
            memset(text, 0x7F, sizeof text);
            WORD written = 0;
            if (TBXTimeToText(nullptr, nullptr, &time, text, TAMBY_TIME_TEXT_SIZE, &written) == TAMBY_OK &&
                (written >= TAMBY_TIME_TEXT_SIZE || text[written] != 0 || text[TAMBY_TIME_TEXT_SIZE] != 0x7F))
                report.Problem("a time text overran its buffer");
        }
        if (type != TAMBY_TYPE_TEXT_LIST || length < 4)
            return;
        const BYTE* list = value + TAMBY_VALUE_TYPE_SIZE;
        WORD size = TBXListSize(list, TAMBY_LIST_SIZE_BYTES);
        if (size && !block.Holds(list, size))
            report.Problem("a text list measured past its buffer");
        WORD items;
        memcpy(&items, list, 2);
        for (WORD i = 0; i < items && i < kMostListItems; ++i) {
            char* text = nullptr;
            WORD textLength = 0;
            if (TBXListItem(list, TAMBY_LIST_ITEM_FLAGS, i, &text, &textLength) != TAMBY_OK)
                return;
            if (!block.Holds(text, textLength))
                report.Problem("a text-list item lies outside its buffer");
        }
    }

    const std::string& file;
    Report& report;
};

}  // namespace

void ProbeDatabase(const std::string& path, const std::string& view, const std::string& file,
                   const ClientWatch& client, Report& report)
{
    // Read before TambyInit and again after TambyTerm, so that what the session itself takes must
    // be given back too.
    TAMBY_DIAGNOSTICS before;
    client.Read(&before);
    if (TambyInit() != TAMBY_OK) {
        report.Problem("the client cannot be initialised");
        return;
    }
    DBHANDLE db = 0;
    STATUS opened = TBXDbOpen(path.c_str(), &db);
    if (opened != TAMBY_OK && db != 0)
        report.Problem("a refused open handed out a database");
    Probe probe(file, report);
    NOTEID id = 0;
    // The alias is tried only when the name finds nothing; whichever succeeds fills in id.
    if (opened == TAMBY_OK && (TBXFindDesign(db, view.c_str(), TAMBY_NOTE_CLASS_VIEW, &id) == TAMBY_OK ||
                               TBXFindDesignAlias(db, view.c_str(), TAMBY_NOTE_CLASS_VIEW, &id) == TAMBY_OK)) {
        NOTEHANDLE note = 0;
        if (TBXNoteOpen(db, id, 0, &note) == TAMBY_OK) {
            probe.Design(note);
            if (TBXNoteClose(note) != TAMBY_OK)
                report.Problem("the design note cannot be closed");
        }
        INDEXHANDLE index = 0;
        // Tried even when the note could not be opened, as the index needs only the view's id.
        if (TBXIndexOpen(db, db, id, 0, &index) == TAMBY_OK) {
            // The status is not checked: the entries are read whether or not the update succeeded.
            TBXIndexUpdate(index);
            probe.Entries(index, TAMBY_READ_NOTEID);
            probe.Entries(index, kEntryMask);
            if (TBXIndexClose(index) != TAMBY_OK)
                report.Problem("the index cannot be closed");
        }
    }
    if (opened == TAMBY_OK && TBXDbClose(db) != TAMBY_OK)
        report.Problem("the database cannot be closed");
    TambyTerm();
    TAMBY_DIAGNOSTICS after;
    client.Read(&after);
    std::string held = HeldGrowth(before, after);
    if (!held.empty())
        report.Leak("the client library holds " + held + " after the probe");
    // RefusedCalls takes the later reading first, the reverse of HeldGrowth above.
    std::string refused = support::RefusedCalls(after, before);
    if (!refused.empty())
        report.Refused(refused + " in the probe");
}

}  // namespace robust
