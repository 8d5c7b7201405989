// One open database file: its header, object directory, design names and special
// objects, read and checked at open. Objects themselves are read from the file when
// they are asked for, never all at once.
#ifndef TAMBYLIB_LIB_DBFILE_H
#define TAMBYLIB_LIB_DBFILE_H

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "corvane/client/tambyapi.h"

namespace tamby {

// One entry of the design names, in the file's order.
struct DesignName {
    NOTEID id = 0;
    BYTE kind = 0;  // tambyfmt::kNameKindName or kNameKindAlias
    std::string name;
};

struct ObjectInfo {
    NOTEID id = 0;
    WORD objectClass = 0;
    DWORD offset = 0;
    DWORD length = 0;
    NOTEID link = 0;
};

class DbFile {
public:
    ~DbFile();

    // TAMBY_ERR_FILE_NOT_FOUND when there is no such file, TAMBY_ERR_CORRUPT when
    // it is not a well-formed database file.
    static STATUS Open(const std::wstring& path, std::shared_ptr<DbFile>* out);

    const ObjectInfo* Find(NOTEID id) const;
    NOTEID Special(WORD index) const;
    // The view note of a design name (alias false) or alias (alias true).
    bool FindDesign(const std::string& name, bool alias, NOTEID* id) const;
    const std::vector<DesignName>& DesignNames() const { return designs_; }

    // Bytes start .. start + length of an object; TAMBY_ERR_RANGE when they run past it.
    STATUS ReadObject(const ObjectInfo& object, DWORD start, DWORD length, void* out) const;

private:
    DbFile() = default;
    STATUS ReadAt(DWORD offset, DWORD length, void* out) const;
    STATUS Load();
    STATUS LoadDirectory(DWORD offset, DWORD count);
    STATUS LoadNames(DWORD offset, DWORD count, DWORD length);
    STATUS LoadSpecials(DWORD offset);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    DWORD size_ = 0;
    std::vector<ObjectInfo> objects_;
    std::unordered_map<NOTEID, size_t> byId_;
    std::unordered_map<std::string, NOTEID> names_;
    std::unordered_map<std::string, NOTEID> aliases_;
    std::vector<DesignName> designs_;
    std::vector<NOTEID> specials_;
};

}  // namespace tamby

#endif
