// Opening and checking a database file; reads of its objects by offset.
#include "dbfile.h"

#include <cstring>

#include "runtime.h"
#include "tambylib/format/bytereader.h"
#include "tambylib/format/tambyformat.h"

namespace tamby {

using tambyfmt::ByteReader;

namespace {

// Open creates a DbFile and hands it out only after Load has read and checked the header,
// directory, special objects and names. The directory has to come first, because the other two
// tables are checked through Find, which uses it. Later lookups work on these tables in memory,
// while ReadObject turns a range within an object into a file offset for ReadAt. ReadAt checks its
// range against size_, so Load sets that before the first read.
bool FitsIn(DWORD offset, DWORD length, DWORD size)
{
    return static_cast<ULONGLONG>(offset) + length <= size;
}

bool KnownClass(WORD objectClass)
{
    return objectClass == tambyfmt::kClassViewNote || objectClass == tambyfmt::kClassRawObject ||
           objectClass == tambyfmt::kClassViewIndex;
}

}  // namespace

// The early returns in Open and Load rely on this to close the handle; after a failed CreateFileW
// there is none to close.
DbFile::~DbFile()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
}

STATUS DbFile::Open(const std::wstring& path, std::shared_ptr<DbFile>* out)
{
    std::shared_ptr<DbFile> db(new DbFile);
    // Other readers may share the file, but it can't be opened for writing while this handle is
    // held. If a writer already has it open, the call fails and ends as TAMBY_ERR_FILE_IO.
    db->file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (db->file_ == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME)
            return TAMBY_ERR_FILE_NOT_FOUND;
        return TAMBY_ERR_FILE_IO;
    }
    STATUS status = db->Load();
    if (status != TAMBY_OK)
        return status;
    *out = db;
    return TAMBY_OK;
}

STATUS DbFile::ReadAt(DWORD offset, DWORD length, void* out) const
{
    if (!FitsIn(offset, length, size_))
        return TAMBY_ERR_CORRUPT;
    BYTE* to = static_cast<BYTE*>(out);
    // ReadFile may deliver less than asked, so the loop goes on from where it stopped. The
    // position travels in the OVERLAPPED, which makes a read independent of where the last one
    // ended. Its high half can stay 0 because Load refuses files too big for a DWORD.
    while (length > 0) {
        OVERLAPPED at = {};
        at.Offset = offset;
        DWORD got = 0;
        if (!ReadFile(file_, to, length, &got, &at))
            return TAMBY_ERR_FILE_IO;
        if (got == 0)
            return TAMBY_ERR_CORRUPT;  // the file shrank under us
        CountFileBytes(got);
        to += got;
        offset += got;
        length -= got;
    }
    return TAMBY_OK;
}

STATUS DbFile::Load()
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size))
        return TAMBY_ERR_FILE_IO;
    if (size.QuadPart < tambyfmt::kHeaderSize || size.QuadPart > 0xFFFFFFFFLL)
        return TAMBY_ERR_CORRUPT;
    size_ = static_cast<DWORD>(size.QuadPart);

    BYTE header[tambyfmt::kHeaderSize];
    STATUS status = ReadAt(0, sizeof header, header);
    if (status != TAMBY_OK)
        return status;
    ByteReader read(header, sizeof header);
    const BYTE* magic = nullptr;
    WORD version = 0, headerSize = 0;
    DWORD fileSize = 0, dirOffset = 0, dirCount = 0, namesOffset = 0, namesCount = 0, specialsOffset = 0,
          namesLength = 0;
    if (!read.Bytes(sizeof tambyfmt::kMagic, &magic) || memcmp(magic, tambyfmt::kMagic, sizeof tambyfmt::kMagic) != 0)
        return TAMBY_ERR_CORRUPT;
    // The fields are read in layout order without seeking: the magic leaves the cursor at 8, where
    // the version stands, and the last read ends at 40. A new field must keep this order.
    if (!read.Word(&version) || !read.Word(&headerSize) || !read.Dword(&fileSize) || !read.Dword(&dirOffset) ||
        !read.Dword(&dirCount) || !read.Dword(&namesOffset) || !read.Dword(&namesCount) ||
        !read.Dword(&specialsOffset) || !read.Dword(&namesLength))
        return TAMBY_ERR_CORRUPT;
    // Comparing the recorded size with the real one catches a file that was cut short or has
    // grown.
    if (version != tambyfmt::kFormatVersion || headerSize != tambyfmt::kHeaderSize || fileSize != size_)
        return TAMBY_ERR_CORRUPT;
    status = LoadDirectory(dirOffset, dirCount);
    if (status == TAMBY_OK)
        status = LoadSpecials(specialsOffset);
    if (status == TAMBY_OK)
        status = LoadNames(namesOffset, namesCount, namesLength);
    return status;
}

STATUS DbFile::LoadDirectory(DWORD offset, DWORD count)
{
    // The offset is compared with size_ first, since size_ - offset would otherwise wrap. The
    // product is made in 64 bits: 0x10000000 entries of 20 bytes would wrap to 0x40000000 in a
    // DWORD. This also keeps the buffer below no larger than the file.
    if (offset < tambyfmt::kHeaderSize || offset > size_ ||
        static_cast<ULONGLONG>(count) * tambyfmt::kDirEntrySize > size_ - offset)
        return TAMBY_ERR_CORRUPT;
    std::vector<BYTE> bytes(static_cast<size_t>(count) * tambyfmt::kDirEntrySize);
    STATUS status = ReadAt(offset, static_cast<DWORD>(bytes.size()), bytes.data());
    if (status != TAMBY_OK)
        return status;
    ByteReader read(bytes.data(), bytes.size());
    objects_.resize(count);
    byId_.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        ObjectInfo& object = objects_[i];
        WORD spare = 0;
        if (!read.Dword(&object.id) || !read.Word(&object.objectClass) || !read.Word(&spare) ||
            !read.Dword(&object.offset) || !read.Dword(&object.length) || !read.Dword(&object.link))
            return TAMBY_ERR_CORRUPT;
        // Id 0 is refused because links and special slots use 0 for "none". The emplace comes last
        // and fails on a duplicate id; byId_ maps an id to its position in objects_.
        if (object.id == 0 || !KnownClass(object.objectClass) || object.offset < tambyfmt::kHeaderSize ||
            !FitsIn(object.offset, object.length, size_) || !byId_.emplace(object.id, i).second)
            return TAMBY_ERR_CORRUPT;
    }
    // Links need a second pass, as an entry may link to an index object that stands later in the
    // directory.
    for (const ObjectInfo& object : objects_) {
        if (object.link == 0)
            continue;
        const ObjectInfo* index = Find(object.link);
        if (object.objectClass != tambyfmt::kClassViewNote || !index ||
            index->objectClass != tambyfmt::kClassViewIndex)
            return TAMBY_ERR_CORRUPT;
    }
    return TAMBY_OK;
}

STATUS DbFile::LoadNames(DWORD offset, DWORD count, DWORD length)
{
    if (!FitsIn(offset, length, size_))
        return TAMBY_ERR_CORRUPT;
    std::vector<BYTE> bytes(length);
    STATUS status = ReadAt(offset, length, bytes.data());
    if (status != TAMBY_OK)
        return status;
    ByteReader read(bytes.data(), bytes.size());
    for (DWORD i = 0; i < count; ++i) {
        NOTEID id = 0;
        BYTE kind = 0, spare = 0;
        WORD nameLength = 0;
        const BYTE* name = nullptr;
        if (!read.Dword(&id) || !read.Byte(&kind) || !read.Byte(&spare) || !read.Word(&nameLength) ||
            nameLength > tambyfmt::kMaxDesignName || !read.Bytes(nameLength, &name))
            return TAMBY_ERR_CORRUPT;
        const ObjectInfo* note = Find(id);
        if (!note || note->objectClass != tambyfmt::kClassViewNote ||
            (kind != tambyfmt::kNameKindName && kind != tambyfmt::kNameKindAlias))
            return TAMBY_ERR_CORRUPT;
        // The first design of a name wins, as a lookup in file order would find it.
        auto& table = kind == tambyfmt::kNameKindName ? names_ : aliases_;
        std::string text(reinterpret_cast<const char*>(name), nameLength);
        table.emplace(text, id);
        designs_.push_back({id, kind, std::move(text)});
    }
    return TAMBY_OK;
}

STATUS DbFile::LoadSpecials(DWORD offset)
{
    BYTE table[tambyfmt::kSpecialSlots * 4];
    if (offset < tambyfmt::kHeaderSize || !FitsIn(offset, sizeof table, size_))
        return TAMBY_ERR_CORRUPT;
    STATUS status = ReadAt(offset, sizeof table, table);
    if (status != TAMBY_OK)
        return status;
    ByteReader read(table, sizeof table);
    specials_.resize(tambyfmt::kSpecialSlots);
    // A slot of 0 is empty and accepted; another value must be the id of an object in the
    // directory.
    for (NOTEID& id : specials_) {
        if (!read.Dword(&id) || (id != 0 && !Find(id)))
            return TAMBY_ERR_CORRUPT;
    }
    return TAMBY_OK;
}

// The pointer leads into objects_, which isn't resized after loading, so it stays valid as long as
// the DbFile lives.
const ObjectInfo* DbFile::Find(NOTEID id) const
{
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &objects_[found->second];
}

NOTEID DbFile::Special(WORD index) const
{
    return index < specials_.size() ? specials_[index] : 0;
}

// The match is exact, byte for byte, so case counts. When nothing is found, id is left untouched.
bool DbFile::FindDesign(const std::string& name, bool alias, NOTEID* id) const
{
    const auto& table = alias ? aliases_ : names_;
    auto found = table.find(name);
    if (found == table.end())
        return false;
    *id = found->second;
    return true;
}

STATUS DbFile::ReadObject(const ObjectInfo& object, DWORD start, DWORD length, void* out) const
{
    // In an object of 50 bytes at offset 100, start 40 with length 10 reads from 140 and is
    // allowed, while length 11 is refused. With the object's own range checked at load, offset +
    // start below can't overflow.
    if (!FitsIn(start, length, object.length))
        return TAMBY_ERR_RANGE;
    if (length == 0)
        return TAMBY_OK;
    return ReadAt(object.offset + start, length, out);
}

}  // namespace tamby
