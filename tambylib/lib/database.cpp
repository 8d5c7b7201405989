// Opening and closing databases, special objects and object reads.
#include <cstring>
#include <unordered_map>

#include "callerpointer.h"
#include "constants.h"
#include "exportcall.h"
#include "handles.h"
#include "memory.h"
#include "netpath.h"
#include "objects.h"
#include "runtime.h"
#include "settings.h"

namespace tamby {

namespace {

// Maps each open handle to its file. Every successful TBXDbOpen adds an entry of its own, so
// opening one path twice gives two handles that are closed separately.
struct Databases {
    HandleSequence sequence{HandleKind::kDatabase};
    std::unordered_map<DBHANDLE, std::shared_ptr<DbFile>> open;
};

Databases& All()
{
    static Databases databases;
    return databases;
}

// A server's file must stay inside the server's folder: no drive, no root, no "..".
bool StaysInside(const std::wstring& file)
{
    // The colon test also catches a drive-relative name such as "c:x", which has no root.
    if (file.empty() || IsAbsolutePath(file) || file.find(L':') != std::wstring::npos)
        return false;
    size_t start = 0;
    // Compares whole components only: "a\..\b" is refused at its second component, while "..a"
    // passes. The bound is <= because a trailing separator leaves start equal to the size, with
    // one empty component to look at.
    while (start <= file.size()) {
        size_t end = file.find_first_of(L"\\/", start);
        if (end == std::wstring::npos)
            end = file.size();
        if (file.compare(start, end - start, L"..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// "server::file" or a local file, as a file system path.
STATUS ResolvePath(const char* path, std::wstring* out)
{
    size_t length = 0;
    // Scans one byte past the limit to tell a path that just fits from a longer one: 1024 bytes
    // give length 1024, while 1025 or more give 1025 and the too-long error.
    if (!CallerText(path, kMaxOpenPath + 1, &length) || length == 0)
        return TAMBY_ERR_BAD_PARAM;
    if (length > kMaxOpenPath)
        return TAMBY_ERR_PATH_TOO_LONG;
    std::string text(path, length);
    std::string server, file;
    SplitNetworkPath(text, &server, &file);
    std::wstring wideServer, wideFile;
    if (!Utf8ToWide(server.data(), server.size(), &wideServer) || !Utf8ToWide(file.data(), file.size(), &wideFile))
        return TAMBY_ERR_BAD_PARAM;
    if (wideFile.empty())
        return TAMBY_ERR_BAD_PARAM;
    const Settings& settings = CurrentSettings();
    if (wideServer.empty()) {
        *out = JoinPath(settings.dataDir, wideFile);
        return TAMBY_OK;
    }
    std::wstring folder;
    // A server name is only a key in the Servers settings; its value is a folder, joined to
    // iniDir.
    if (!ReadSetting(settings, L"Servers", wideServer, &folder))
        return TAMBY_ERR_UNKNOWN_SERVER;
    if (!StaysInside(wideFile))
        return TAMBY_ERR_BAD_PARAM;
    *out = JoinPath(JoinPath(settings.iniDir, folder), wideFile);
    return TAMBY_OK;
}

}  // namespace

// Returns a shared reference, so a holder keeps the file alive even if the handle is closed
// meanwhile; null for an unknown handle.
std::shared_ptr<DbFile> FindDatabase(DBHANDLE db)
{
    auto found = All().open.find(db);
    return found == All().open.end() ? nullptr : found->second;
}

DWORD OpenDatabaseCount() { return static_cast<DWORD>(All().open.size()); }

}  // namespace tamby

using namespace tamby;

STATUS WINAPI TBXDbOpen(const char* path, DBHANDLE* db)
{
    return Export([&]() -> STATUS {
        // The out handle is checked and zeroed before the path is resolved, so later failures
        // leave 0 in it.
        if (!path || !db || !CallerWritesOut(db))
            return TAMBY_ERR_BAD_PARAM;
        *db = 0;
        std::wstring file;
        STATUS status = ResolvePath(path, &file);
        if (status != TAMBY_OK)
            return status;
        STATUS fault = TAMBY_OK;
        if (!CountAllocation(&fault))
            return fault;
        std::shared_ptr<DbFile> opened;
        status = DbFile::Open(file, &opened);
        if (status != TAMBY_OK)
            return status;
        // A handle is drawn only once the file is open, so a failed open leaves no entry behind.
        DBHANDLE handle = All().sequence.Next();
        All().open[handle] = opened;
        *db = handle;
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXDbClose(DBHANDLE db)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>&) -> STATUS {
        // Drops the table's reference only; the DbFile goes with its last shared_ptr.
        All().open.erase(db);
        return TAMBY_OK;
    });
}

STATUS WINAPI TBXDbGetSpecialNoteID(DBHANDLE db, WORD index, NOTEID* id)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) -> STATUS {
        if (!id || !CallerWritesOut(id))
            return TAMBY_ERR_BAD_PARAM;
        *id = file->Special(index);
        // An id of 0 means the slot is empty, since directory ids are non-zero.
        return *id != 0 ? TAMBY_OK : TAMBY_ERR_NOT_FOUND;
    });
}

STATUS WINAPI TBXDbReadObject(DBHANDLE db, NOTEID id, DWORD start, DWORD length, MEMHANDLE* memory)
{
    return ExportOn(FindDatabase, db, [&](const std::shared_ptr<DbFile>& file) -> STATUS {
        if (!memory || !CallerWritesOut(memory))
            return TAMBY_ERR_BAD_PARAM;
        *memory = 0;
        const ObjectInfo* object = file->Find(id);
        if (!object)
            return TAMBY_ERR_NOT_FOUND;
        // Added in 64 bits: in 32 bits, start 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and
        // pass.
        if (static_cast<ULONGLONG>(start) + length > object->length)
            return TAMBY_ERR_RANGE;
        return NewBlock(length, 0, Owner::kCaller, memory,
                        [&](BYTE* bytes) { return file->ReadObject(*object, start, length, bytes); });
    });
}
