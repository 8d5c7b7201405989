// View indexes: open, update, close and the entry reads. A position names an entry by
// its ordinal (tumbler[0], 1 = the first entry, 0 = before the first); a read looks up
// the file offset of its first entry in the index's offset table and then reads the
// entries sequentially from there. Both go through windows of the file that the open
// index keeps between reads, so a walk reads each byte once whatever EntriesPerRead
// says, and each read costs what it returns.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "callerpointer.h"
#include "exportcall.h"
#include "handles.h"
#include "memory.h"
#include "objects.h"
#include "objectwindow.h"
#include "runtime.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/format/tambyformat.h"

namespace tamby {

namespace {

using tambyfmt::ByteReader;

// ReadInto knows how to copy just these three parts of an entry, so TBXIndexReadEntries refuses a
// mask with any other bit.
constexpr DWORD kSupportedMask = TAMBY_READ_NOTEID | TAMBY_READ_INDENT | TAMBY_READ_SUMMARY;
constexpr size_t kKeptBatchBytes = 2 * kDefaultReadBytes;

// One open index. Its share of the file keeps the DbFile alive for as long as the index is open.
struct Index {
    std::shared_ptr<DbFile> file;
    ObjectInfo object;
    DWORD count = 0;
    // This and offsetsAt count from the start of the object, not of the file. The entries fill
    // [entriesAt, offsetsAt) and the offset table follows, four bytes for each entry.
    DWORD entriesAt = 0;
    DWORD offsetsAt = 0;
    // Kept between reads, so that reads of a few entries each neither read the file
    // again nor allocate more than the block they hand out.
    ObjectWindow offsets;
    ObjectWindow entries;
    std::vector<BYTE> batch;
};

struct Indexes {
    HandleSequence sequence{HandleKind::kIndex};
    std::unordered_map<INDEXHANDLE, Index> open;
};

Indexes& All()
{
    static Indexes indexes;
    return indexes;
}

Index* FindIndex(INDEXHANDLE index)
{
    auto found = All().open.find(index);
    return found == All().open.end() ? nullptr : &found->second;
}

// Goes from the view note through its link to the index object and checks the head before the
// windows are built. A failure can leave *index partly filled, so the caller must discard it then.
STATUS LoadIndex(const std::shared_ptr<DbFile>& file, NOTEID view, Index* index)
{
    const ObjectInfo* note = file->Find(view);
    if (!note || note->objectClass != tambyfmt::kClassViewNote)
        return TAMBY_ERR_NOT_FOUND;
    const ObjectInfo* object = note->link ? file->Find(note->link) : nullptr;
    if (!object)
        return TAMBY_ERR_NOT_FOUND;
    BYTE head[tambyfmt::kIndexHead];
    STATUS status = file->ReadObject(*object, 0, sizeof head, head);
    // The caller chose no range here, so an object too short for its own head is reported as a
    // corrupt file.
    if (status == TAMBY_ERR_RANGE)
        return TAMBY_ERR_CORRUPT;
    if (status != TAMBY_OK)
        return status;
    ByteReader read(head, sizeof head);
    if (memcmp(head, tambyfmt::kIndexMagic, sizeof tambyfmt::kIndexMagic) != 0 ||
        !read.DwordAt(tambyfmt::kIndexCount, &index->count) ||
        !read.DwordAt(tambyfmt::kIndexEntriesAt, &index->entriesAt) ||
        !read.DwordAt(tambyfmt::kIndexOffsetsAt, &index->offsetsAt))
        return TAMBY_ERR_CORRUPT;
    // These checks keep both windows inside the object. The sum is done in 64 bits because a huge
    // offsetsAt could wrap in 32 bits and pass.
    if (index->count > tambyfmt::kMaxIndexEntries || index->entriesAt < tambyfmt::kIndexHead ||
        index->entriesAt > index->offsetsAt ||
        index->offsetsAt + 4ULL * index->count > object->length)
        return TAMBY_ERR_CORRUPT;
    index->file = file;
    index->object = *object;
    index->offsets = ObjectWindow(index->offsetsAt, index->offsetsAt + 4 * index->count);
    index->entries = ObjectWindow(index->entriesAt, index->offsetsAt);
    return TAMBY_OK;
}

// The summary value table of an entry must be self-consistent: its values fill it exactly.
bool ValidSummary(const BYTE* table, WORD total)
{
    ByteReader read(table, total);
    WORD length = 0, count = 0;
    // Once the table is known to have room for two bytes per value, the reads in the loop below
    // cannot fail, so their results are not tested.
    if (!read.Word(&length) || !read.Word(&count) || 2ULL * count > read.Remaining())
        return false;
    DWORD values = 0;
    for (WORD i = 0; i < count; ++i) {
        WORD size = 0;
        read.Word(&size);
        values += size;
    }
    // For example, two values of 3 and 5 bytes need 4 bytes of head, 4 of sizes and 8 of values,
    // so total must be 16.
    return values == read.Remaining();
}

// Must agree with what ReadInto appends for the same mask: with all three parts and a 20-byte
// summary, 4 + 2 + 20 = 26 bytes.
DWORD OutputSize(DWORD mask, WORD summaryLength)
{
    return ((mask & TAMBY_READ_NOTEID) ? 4 : 0) + ((mask & TAMBY_READ_INDENT) ? 2 : 0) +
           ((mask & TAMBY_READ_SUMMARY) ? summaryLength : 0);
}

// Appends up to limit entries to *out, starting at ordinal first, which must lie in 1..count.
// After a failure *out may hold some entries but *returned is not set.
STATUS ReadInto(Index& index, DWORD first, DWORD limit, DWORD byteCap, DWORD mask, std::vector<BYTE>* out,
                DWORD* returned)
{
    const DbFile& file = *index.file;
    const BYTE* offsetBytes = nullptr;
    // Ordinals start at 1 and the table at 0: with offsetsAt 1000, entry 3 has its offset at 1008.
    if (index.offsets.Get(file, index.object, index.offsetsAt + 4 * (first - 1), 4, &offsetBytes) != TAMBY_OK)
        return TAMBY_ERR_CORRUPT;
    DWORD offset = 0;
    ByteReader(offsetBytes, 4).Dword(&offset);
    if (offset < index.entriesAt || offset >= index.offsetsAt)
        return TAMBY_ERR_CORRUPT;
    DWORD n = 0;
    while (n < limit) {
        const BYTE* entry = nullptr;
        // The length of an entry is known only from the WORD after its head, so that much is
        // fetched first and the whole entry second. The second Get may move the window's bytes, so
        // entry has to be set again.
        STATUS status = index.entries.Get(file, index.object, offset, tambyfmt::kEntryHead + 2, &entry);
        if (status != TAMBY_OK)
            return status;
        WORD total = tambyfmt::WordAt(entry, tambyfmt::kEntryHead);
        if (total < tambyfmt::kSummaryHead)
            return TAMBY_ERR_CORRUPT;
        status = index.entries.Get(file, index.object, offset, tambyfmt::kEntryHead + total, &entry);
        if (status != TAMBY_OK)
            return status;
        if (!ValidSummary(entry + tambyfmt::kEntryHead, total))
            return TAMBY_ERR_CORRUPT;
        DWORD size = OutputSize(mask, total);
        // The first entry goes in whatever its size, or a walk could never get past one larger
        // than the cap. With a cap of 100 and 90 bytes gathered, a further entry of 20 is left for
        // the next read.
        if (n > 0 && out->size() + size > byteCap)
            break;
        if (mask & TAMBY_READ_NOTEID)
            out->insert(out->end(), entry, entry + 4);
        if (mask & TAMBY_READ_INDENT)
            out->insert(out->end(), entry + 4, entry + 6);
        if (mask & TAMBY_READ_SUMMARY)
            out->insert(out->end(), entry + tambyfmt::kEntryHead, entry + tambyfmt::kEntryHead + total);
        // Entries lie back to back. The sum cannot wrap, because Get has just found this entry to
        // end within the region.
        offset += tambyfmt::kEntryHead + total;
        ++n;
    }
    *returned = n;
    return TAMBY_OK;
}

}  // namespace

DWORD OpenIndexCount() { return static_cast<DWORD>(All().open.size()); }

}  // namespace tamby

using namespace tamby;

STATUS WINAPI TBXIndexOpen(DBHANDLE db, DBHANDLE dataDb, NOTEID view, WORD flags, INDEXHANDLE* index)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) -> STATUS {
        if (!FindDatabase(dataDb))
            return Refuse(Misuse::kBadHandle, TAMBY_ERR_BAD_HANDLE);
        if (!index || flags != 0 || !CallerWritesOut(index))
            return TAMBY_ERR_BAD_PARAM;
        *index = 0;
        STATUS fault = TAMBY_OK;
        if (!CountAllocation(&fault))
            return fault;
        Index opened;
        STATUS status = LoadIndex(file, view, &opened);
        if (status != TAMBY_OK)
            return status;
        INDEXHANDLE handle = All().sequence.Next();
        All().open[handle] = opened;
        *index = handle;
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXIndexUpdate(INDEXHANDLE index)
{
    return ExportOn(FindIndex, index, [](const Index*) -> STATUS { return TAMBY_OK; });
}

STATUS WINAPI TBXIndexClose(INDEXHANDLE index)
{
    return ExportOn(FindIndex, index, [&](const Index*) -> STATUS {
        All().open.erase(index);
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXIndexReadEntries(INDEXHANDLE index, TAMBY_POSITION* position, WORD skipNavigate, DWORD skipCount,
                                  WORD returnNavigate, DWORD returnCount, DWORD readMask, MEMHANDLE* buffer,
                                  DWORD* returned, WORD* signal)
{
    return ExportOn(FindIndex, index, [&](Index* opened) -> STATUS {
        if ((buffer && !CallerWritesOut(buffer)) || (returned && !CallerWritesOut(returned)) ||
            (signal && !CallerWritesOut(signal)))
            return TAMBY_ERR_BAD_PARAM;
        if (buffer)
            *buffer = 0;
        if (returned)
            *returned = 0;
        if (signal)
            *signal = 0;
        if (!position || !buffer || !returned || !CallerWritesOut(position))
            return TAMBY_ERR_BAD_PARAM;
        if (skipNavigate != TAMBY_NAVIGATE_NEXT || returnNavigate != TAMBY_NAVIGATE_NEXT ||
            (readMask & ~kSupportedMask) != 0)
            return TAMBY_ERR_NOT_SUPPORTED;
        if (readMask == 0 || position->level != 0)
            return TAMBY_ERR_BAD_PARAM;
        DWORD current = position->tumbler[0];
        if (current > opened->count)
            return TAMBY_ERR_RANGE;
        // Skipping 0 from "before the first" still starts at the first entry.
        ULONGLONG first = std::max<ULONGLONG>(static_cast<ULONGLONG>(current) + skipCount, 1);
        if (first > opened->count || returnCount == 0)
            return TAMBY_OK;
        const Settings& settings = CurrentSettings();
        DWORD limit = static_cast<DWORD>(std::min<ULONGLONG>(returnCount, opened->count - first + 1));
        DWORD byteCap = kDefaultReadBytes;
        if (settings.entriesPerRead > 0) {
            limit = std::min(limit, settings.entriesPerRead);
            byteCap = TAMBY_MAXALLOC;
        }
        std::vector<BYTE>& entries = opened->batch;
        entries.clear();
        DWORD count = 0;
        STATUS status = ReadInto(*opened, static_cast<DWORD>(first), limit, byteCap, readMask, &entries, &count);
        if (status == TAMBY_OK) {
            MEMHANDLE block = 0;
            status = NewBlockWith(entries.data(), static_cast<DWORD>(entries.size()), 0, Owner::kCaller, &block);
            *buffer = block;
        }
        // A batch far above a default read is not held on to.
        if (entries.capacity() > kKeptBatchBytes)
            std::vector<BYTE>().swap(entries);
        if (status != TAMBY_OK)
            return status;
        DWORD last = static_cast<DWORD>(first) + count - 1;
        position->level = 0;
        position->tumbler[0] = last;
        *returned = count;
        if (signal && last < opened->count)
            *signal = TAMBY_SIGNAL_MORE;
        return TAMBY_OK;
    });
}
