// Writing whole database and workspace files: objects first, in model order, then the
// special object table, the directory and the design names; the header last.
#include <cstring>
#include <set>

#include "failure.h"
#include "filesink.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/format/codepages.h"
#include "tambylib/format/tambyformat.h"
#include "tambywriter.h"

namespace tambywriter {

namespace {

using tambyfmt::PutDword;
using tambyfmt::PutWord;

// Builds a database file in one forward pass through a FileSink. Open reserves a zeroed header,
// AddSpecial and AddView append objects while their ids, offsets and lengths gather in memory, and
// Finish writes those tables, patches the header and commits. The calls must come in that order,
// and the first false ends the build with the Error filled in. The target file is not replaced
// before the commit, so a failed build leaves it as it was. A workspace is written as a database
// with one more special object.
constexpr NOTEID kFirstObjectId = 0x104;  // object ids step by 4
// Entry i of a view gets the id 0x8000 + 4 * i, so the third entry has 0x8008; the count starts
// again for each view.
constexpr NOTEID kFirstEntryNoteId = 0x8000;

// One directory row, kept in memory until Finish. The offset counts from the start of the file;
// link holds the index id for a view note and 0 for other objects.
struct DirEntry {
    NOTEID id;
    WORD objectClass;
    DWORD offset;
    DWORD length;
    NOTEID link;
};

struct NameEntry {
    NOTEID id;
    BYTE kind;
    std::string name;
};

// Stores the two lengths in a fixed head, then name and value without terminators, so a reader
// needs the lengths to find where each ends.
std::string NoteItem(const std::string& name, const std::string& value)
{
    BYTE head[tambyfmt::kItemHead] = {};
    PutWord(head, static_cast<WORD>(name.size()));
    PutDword(head + 4, static_cast<DWORD>(value.size()));
    return std::string(reinterpret_cast<const char*>(head), sizeof head) + name + value;
}

class DatabaseFile {
public:
    // Zero marks a free special slot, which works because ids start at 0x104. The Error is
    // borrowed and must outlive this object.
    explicit DatabaseFile(Error* error) : error_(error) { memset(specials_, 0, sizeof specials_); }

    bool Open(const std::wstring& path)
    {
        std::string message;
        if (!sink_.Open(path, &message))
            return Fail(error_, "", message);
        // Holds the place of the real header, whose offsets and counts are not known until Finish.
        BYTE header[tambyfmt::kHeaderSize] = {};
        return Written(sink_.Write(header, sizeof header));
    }

    bool AddSpecial(WORD index, const std::string& bytes, const std::string& path)
    {
        if (index >= tambyfmt::kSpecialSlots)
            return Fail(error_, path, "special object index " + std::to_string(index) + " beyond 31");
        if (specials_[index] != 0)
            return Fail(error_, path, "special object " + std::to_string(index) + " given twice");
        return AddObject(tambyfmt::kClassRawObject, bytes, 0, &specials_[index]);
    }

    bool AddView(const View& view, const std::string& path)
    {
        // Names are checked before anything of this view is written. CheckName also records them,
        // so an alias listed twice within one view is refused as well.
        if (!CheckName(view.name, tambyfmt::kNameKindName, path + ".name"))
            return false;
        for (size_t i = 0; i < view.aliases.size(); ++i) {
            if (!CheckName(view.aliases[i], tambyfmt::kNameKindAlias, path + ".aliases[" + std::to_string(i) + "]"))
                return false;
        }
        std::string format;
        Error inner;
        // The inner path is relative to the view, so a bad item in column 2 of the first view is
        // reported as "views[0].columns[2].item".
        if (!EncodeViewFormat(view, &format, &inner))
            return Fail(error_, path + "." + inner.path, inner.message);
        // The index goes first because its id becomes the link in the note's directory row. In a
        // file with just a title (0x104), the first view gets index 0x108 and note 0x10C.
        NOTEID index = 0;
        if (!AddIndex(view, path, &index))
            return false;
        std::string note(tambyfmt::kNoteHead, '\0');
        // This word matches the number of items appended below; adding an item means raising it
        // too.
        PutWord(reinterpret_cast<BYTE*>(&note[0]), 2);
        // The title needs its type word put in front here, while EncodeViewFormat already starts
        // its result with one.
        std::string title(2, '\0');
        PutWord(reinterpret_cast<BYTE*>(&title[0]), TAMBY_TYPE_TEXT);
        note += NoteItem(tambyfmt::kItemTitle, title + view.name);
        note += NoteItem(TAMBY_ITEM_VIEW_FORMAT, format);
        NOTEID id = 0;
        if (!AddObject(tambyfmt::kClassViewNote, note, index, &id))
            return false;
        names_.push_back({id, tambyfmt::kNameKindName, view.name});
        for (const std::string& alias : view.aliases)
            names_.push_back({id, tambyfmt::kNameKindAlias, alias});
        return true;
    }

    bool Finish()
    {
        BYTE header[tambyfmt::kHeaderSize] = {};
        memcpy(header + tambyfmt::kHeaderMagic, tambyfmt::kMagic, sizeof tambyfmt::kMagic);
        PutWord(header + tambyfmt::kHeaderVersion, tambyfmt::kFormatVersion);
        PutWord(header + tambyfmt::kHeaderHeaderSize, tambyfmt::kHeaderSize);

        PutDword(header + tambyfmt::kHeaderSpecialsOffset, sink_.Position());
        // Free slots are written as 0 as well, since a special object's index is its position in
        // this table.
        for (NOTEID id : specials_) {
            BYTE bytes[4];
            PutDword(bytes, id);
            if (!Written(sink_.Write(bytes, 4)))
                return false;
        }
        PutDword(header + tambyfmt::kHeaderDirectoryOffset, sink_.Position());
        PutDword(header + tambyfmt::kHeaderDirectoryCount, static_cast<DWORD>(directory_.size()));
        for (const DirEntry& entry : directory_) {
            BYTE bytes[tambyfmt::kDirEntrySize] = {};
            PutDword(bytes + tambyfmt::kDirId, entry.id);
            PutWord(bytes + tambyfmt::kDirClass, entry.objectClass);
            PutDword(bytes + tambyfmt::kDirOffset, entry.offset);
            PutDword(bytes + tambyfmt::kDirLength, entry.length);
            PutDword(bytes + tambyfmt::kDirLink, entry.link);
            if (!Written(sink_.Write(bytes, sizeof bytes)))
                return false;
        }
        DWORD namesAt = sink_.Position();
        PutDword(header + tambyfmt::kHeaderNamesOffset, namesAt);
        PutDword(header + tambyfmt::kHeaderNamesCount, static_cast<DWORD>(names_.size()));
        for (const NameEntry& name : names_) {
            BYTE head[tambyfmt::kNameEntryHead] = {};
            PutDword(head, name.id);
            head[4] = name.kind;
            // The cast loses nothing, because CheckName lets no name beyond 1024 bytes through.
            PutWord(head + 6, static_cast<WORD>(name.name.size()));
            if (!Written(sink_.Write(head, sizeof head) && sink_.Write(name.name)))
                return false;
        }
        // Name rows vary in size, so their total length is measured from the position after the
        // last one.
        PutDword(header + tambyfmt::kHeaderNamesLength, sink_.Position() - namesAt);
        PutDword(header + tambyfmt::kHeaderFileSize, sink_.Position());
        // Patching leaves the sink's position alone, so the file size taken above stays right. It
        // must come before Commit, which closes the file.
        if (!Written(sink_.Patch(0, header, sizeof header)))
            return false;
        std::string message;
        if (!sink_.Commit(&message))
            return Fail(error_, "", message);
        return true;
    }

private:
    // Passes a sink failure on with an empty path, since it concerns the file and not one part of
    // the input.
    bool Written(bool ok) { return ok || Fail(error_, "", sink_.Failure()); }

    NOTEID NewId()
    {
        NOTEID id = nextId_;
        nextId_ += 4;
        return id;
    }

    bool AddObject(WORD objectClass, const std::string& bytes, NOTEID link, NOTEID* id)
    {
        *id = NewId();
        // The row is made before the write, while Position still gives the object's first byte.
        directory_.push_back({*id, objectClass, sink_.Position(), static_cast<DWORD>(bytes.size()), link});
        return Written(sink_.Write(bytes));
    }

    bool CheckName(const std::string& name, BYTE kind, const std::string& path)
    {
        if (name.empty())
            return Fail(error_, path, "a design name must not be empty");
        if (name.size() > tambyfmt::kMaxDesignName)
            return Fail(error_, path, "a design name has at most 1024 bytes");
        // Names and aliases are kept unique separately: an alias may equal a view's name, but not
        // another alias.
        std::set<std::string>& seen = kind == tambyfmt::kNameKindName ? namesSeen_ : aliasesSeen_;
        if (!seen.insert(name).second)
            return Fail(error_, path, "\"" + name + "\" is already used by another view");
        return true;
    }

    // The view's index: head, entries, then their offsets; the head is patched last.
    bool AddIndex(const View& view, const std::string& path, NOTEID* id)
    {
        // Offsets inside the index count from here and not from the start of the file, so the
        // first entry's offset is kIndexHead.
        DWORD start = sink_.Position();
        BYTE head[tambyfmt::kIndexHead] = {};
        if (!Written(sink_.Write(head, sizeof head)))
            return false;
        // With a generator set, view.entries is ignored and the generator is asked for
        // generatedCount entries in rising order.
        DWORD count = view.generate ? view.generatedCount : static_cast<DWORD>(view.entries.size());
        if (count > tambyfmt::kMaxIndexEntries)
            return Fail(error_, path + ".entries", "a view holds at most 16777215 entries");
        std::vector<DWORD> offsets;
        offsets.reserve(count);
        // One Entry serves all calls of the generator, which therefore finds the previous entry's
        // content in it and must overwrite or clear it.
        Entry generated;
        std::string bytes;
        for (DWORD i = 0; i < count; ++i) {
            const Entry* entry = &generated;
            if (view.generate)
                view.generate(i, &generated);
            else
                entry = &view.entries[i];
            Error inner;
            if (!EncodeEntry(*entry, kFirstEntryNoteId + 4 * i, &bytes, &inner))
                return Fail(error_, path + ".entries[" + std::to_string(i) + "]." + inner.path, inner.message);
            offsets.push_back(sink_.Position() - start);
            if (!Written(sink_.Write(bytes)))
                return false;
        }
        // The offset table follows the entries because they are streamed out one by one and their
        // sizes are not known beforehand.
        DWORD offsetsAt = sink_.Position() - start;
        for (DWORD offset : offsets) {
            BYTE bytes4[4];
            PutDword(bytes4, offset);
            if (!Written(sink_.Write(bytes4, 4)))
                return false;
        }
        memcpy(head + tambyfmt::kIndexMagicAt, tambyfmt::kIndexMagic, sizeof tambyfmt::kIndexMagic);
        PutDword(head + tambyfmt::kIndexCount, count);
        PutDword(head + tambyfmt::kIndexEntriesAt, tambyfmt::kIndexHead);
        PutDword(head + tambyfmt::kIndexOffsetsAt, offsetsAt);
        if (!Written(sink_.Patch(start, head, sizeof head)))
            return false;
        *id = NewId();
        // The row is added by hand, as AddObject needs the bytes in one string. Its length covers
        // head, entries and offset table.
        directory_.push_back({*id, tambyfmt::kClassViewIndex, start, sink_.Position() - start, 0});
        return true;
    }

    Error* error_;
    FileSink sink_;
    std::vector<DirEntry> directory_;
    std::vector<NameEntry> names_;
    std::set<std::string> namesSeen_;
    std::set<std::string> aliasesSeen_;
    NOTEID specials_[tambyfmt::kSpecialSlots];
    NOTEID nextId_ = kFirstObjectId;
};

}  // namespace

bool WriteDatabase(const std::wstring& path, const Database& database, Error* error)
{
    DatabaseFile file(error);
    // The title takes its slot first, so an entry in database.specials with the index
    // kSpecialTitle is refused as given twice. Returning early destroys the file object, whose
    // sink then deletes the temporary file.
    if (!file.Open(path) || !file.AddSpecial(tambyfmt::kSpecialTitle, database.title, "title"))
        return false;
    for (size_t i = 0; i < database.specials.size(); ++i) {
        const SpecialObject& special = database.specials[i];
        if (!file.AddSpecial(special.index, special.bytes, "specials[" + std::to_string(i) + "]"))
            return false;
    }
    for (size_t i = 0; i < database.views.size(); ++i) {
        if (!file.AddView(database.views[i], "views[" + std::to_string(i) + "]"))
            return false;
    }
    return file.Finish();
}

bool WriteDatabase(const std::string& ansiPath, const Database& database, Error* error)
{
    return WriteDatabase(tambyfmt::AnsiToWide(ansiPath), database, error);
}

bool WriteWorkspace(const std::wstring& path, const Workspace& workspace, Error* error)
{
    Database database;
    database.specials.push_back({TAMBY_SPECIAL_WORKSPACE, EncodeWorkspaceObject(workspace)});
    return WriteDatabase(path, database, error);
}

bool WriteWorkspace(const std::string& ansiPath, const Workspace& workspace, Error* error)
{
    return WriteWorkspace(tambyfmt::AnsiToWide(ansiPath), workspace, error);
}

}  // namespace tambywriter
