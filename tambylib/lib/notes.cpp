// Design lookup by name and by alias, and notes with their items. A note's stored
// bytes are read into one note-owned block when it is opened; item values are handed
// out as places in that block.
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "callerpointer.h"
#include "exportcall.h"
#include "handles.h"
#include "memory.h"
#include "objects.h"
#include "runtime.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/format/tambyformat.h"
#include "tambylib/tambydiag.h"

namespace tamby {

namespace {

// One item of an open note, found by ParseItems. Only the name is copied out. The value stays in
// the note's block and is described by an offset, so a caller can reach it through the block's
// handle.
struct Item {
    std::string name;
    WORD type = 0;
    DWORD valueOffset = 0;  // in the note's block, at the value's data type WORD
    // Counts the two bytes of the type WORD as well as the data after it.
    DWORD valueLength = 0;
};

struct Note {
    // Shared ownership keeps the DbFile object alive for as long as the note is in the table.
    std::shared_ptr<DbFile> file;
    MEMHANDLE body = 0;
    std::vector<Item> items;
};

struct Notes {
    HandleSequence sequence{HandleKind::kNote};
    std::unordered_map<NOTEHANDLE, Note> open;
};

Notes& All()
{
    static Notes notes;
    return notes;
}

// Walks the stored note in one pass: a count and a spare WORD, then for each item a name length, a
// spare WORD, a value length, the name and the value. With a 4-byte name in the first item, the
// name starts at 4 + 8 = 12 and valueOffset becomes 16. On failure the list may be partly filled,
// so the caller must discard it.
STATUS ParseItems(const BYTE* bytes, DWORD size, std::vector<Item>* items)
{
    tambyfmt::ByteReader read(bytes, size);
    WORD count = 0, spare = 0;
    if (!read.Word(&count) || !read.Word(&spare))
        return TAMBY_ERR_CORRUPT;
    // The count is a WORD, so even a damaged note asks for at most 65535 entries here.
    items->resize(count);
    for (Item& item : *items) {
        WORD nameLength = 0;
        const BYTE* name = nullptr;
        const BYTE* value = nullptr;
        if (!read.Word(&nameLength) || !read.Word(&spare) || !read.Dword(&item.valueLength) ||
            !read.Bytes(nameLength, &name))
            return TAMBY_ERR_CORRUPT;
        item.name.assign(reinterpret_cast<const char*>(name), nameLength);
        item.valueOffset = static_cast<DWORD>(read.Position());
        // A value shorter than its type WORD is refused, because the two type bytes are read
        // below.
        if (item.valueLength < 2 || !read.Bytes(item.valueLength, &value))
            return TAMBY_ERR_CORRUPT;
        // The type is stored low byte first: bytes 0x00 0x05 give 0x0500.
        item.type = static_cast<WORD>(value[0] | (value[1] << 8));
    }
    return TAMBY_OK;
}

// The pointer stays good until the note is erased from the table; adding other notes does not move
// it.
Note* FindNote(NOTEHANDLE note)
{
    auto found = All().open.find(note);
    return found == All().open.end() ? nullptr : &found->second;
}

STATUS FindDesignNote(const DbFile& file, const char* name, WORD noteClass, NOTEID* id, bool alias)
{
    if (!name || !id || !CallerWritesOut(id))
        return TAMBY_ERR_BAD_PARAM;
    *id = 0;
    if (noteClass != TAMBY_NOTE_CLASS_VIEW)
        return TAMBY_ERR_NOT_SUPPORTED;
    size_t length = 0;
    // The bound is one more than the longest design name, so an overlong name can be told apart
    // and reported as not found, not as a bad parameter.
    if (!CallerText(name, tambyfmt::kMaxDesignName + 1, &length))
        return TAMBY_ERR_BAD_PARAM;
    if (length > tambyfmt::kMaxDesignName)
        return TAMBY_ERR_NOT_FOUND;
    return file.FindDesign(std::string(name, length), alias, id) ? TAMBY_OK : TAMBY_ERR_NOT_FOUND;
}

}  // namespace

DWORD OpenNoteCount() { return static_cast<DWORD>(All().open.size()); }

}  // namespace tamby

using namespace tamby;

STATUS WINAPI TBXFindDesign(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) {
        return FindDesignNote(*file, name, noteClass, id, false);
    });
}

STATUS WINAPI TBXFindDesignAlias(DBHANDLE db, const char* name, WORD noteClass, NOTEID* id)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) {
        return FindDesignNote(*file, name, noteClass, id, true);
    });
}

static_assert(TAMBY_DESIGN_NAME == tambyfmt::kNameKindName && TAMBY_DESIGN_ALIAS == tambyfmt::kNameKindAlias,
              "TambyDesignName hands out the stored kinds");

STATUS WINAPI TambyDesignName(DBHANDLE db, DWORD index, NOTEID* id, WORD* kind, char* out, WORD size,
                              WORD* length)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) -> STATUS {
        if (!id || !kind || !length || (!out && size))
            return TAMBY_ERR_BAD_PARAM;
        const auto& designs = file->DesignNames();
        if (index >= designs.size())
            return TAMBY_ERR_NOT_FOUND;
        const DesignName& design = designs[index];
        *id = design.id;
        *kind = design.kind;
        *length = static_cast<WORD>(design.name.size());
        // The id, kind and full length are already set here, so a caller whose buffer is too small
        // learns the size to retry with: a 5-byte name with size 3 gives length 5 and leaves out
        // untouched. No terminator is written or counted.
        if (design.name.size() > size)
            return TAMBY_ERR_RANGE;
        memcpy(out, design.name.data(), design.name.size());
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXNoteOpen(DBHANDLE db, NOTEID id, WORD flags, NOTEHANDLE* note)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) -> STATUS {
        if (!note || flags != 0 || !CallerWritesOut(note))
            return TAMBY_ERR_BAD_PARAM;
        *note = 0;
        const ObjectInfo* object = file->Find(id);
        if (!object || object->objectClass != tambyfmt::kClassViewNote)
            return TAMBY_ERR_NOT_FOUND;
        Note opened;
        opened.file = file;
        // Reading and parsing both run as the block's fill, so if either fails NewBlock releases
        // the block and no note enters the table.
        STATUS status = NewBlock(object->length, 0, Owner::kNote, &opened.body, [&](BYTE* bytes) {
            STATUS read = file->ReadObject(*object, 0, object->length, bytes);
            return read != TAMBY_OK ? read : ParseItems(bytes, object->length, &opened.items);
        });
        if (status != TAMBY_OK)
            return status;
        NOTEHANDLE handle = All().sequence.Next();
        All().open[handle] = std::move(opened);
        *note = handle;
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXNoteClose(NOTEHANDLE note)
{
    return ExportOn(FindNote, note, [&](Note* open) -> STATUS {
        DWORD locks = 0;
        // This has to come before ReleaseBlock, which ignores lock counts. A refused close leaves
        // the note open and its values usable.
        if (BlockLocks(open->body, &locks) && locks > 0)
            return Refuse(Misuse::kLockedRelease, TAMBY_ERR_LOCKED);  // an item value is still locked: unlock it first
        ReleaseBlock(open->body);
        // Destroys the Note that open points to, so its body has to be released first.
        All().open.erase(note);
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXNoteFindItem(NOTEHANDLE note, const char* name, WORD nameLength, void* reserved, WORD* type,
                              TAMBY_BLOCK* value, DWORD* valueLength)
{
    return ExportOn(FindNote, note, [&](const Note* open) -> STATUS {
        if (!name || reserved || !type || !value || !valueLength || !CallerReads(name, nameLength) ||
            !CallerWritesOut(type) || !CallerWritesOut(value) || !CallerWritesOut(valueLength))
            return TAMBY_ERR_BAD_PARAM;
        for (const Item& item : open->items) {
            // Names match byte for byte, case included, and need no terminator. Of several items
            // with the same name, the first stored one is returned.
            if (item.name.size() != nameLength || memcmp(item.name.data(), name, nameLength) != 0)
                continue;
            *type = item.type;
            // The handle is the note's own block, shared by all its values, and is valid only
            // until the note is closed.
            value->memory = open->body;
            value->offset = item.valueOffset;
            *valueLength = item.valueLength;
            return TAMBY_OK;
        }
        return TAMBY_ERR_NOT_FOUND;
    });
}
