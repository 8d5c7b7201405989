// Where the stored records lie in a database file's bytes (FORMAT.md, tambyformat.h):
// the objects of its directory, the "$ViewFormat" item of a view note, the entries of
// a view index; and the fields of those records that readers depend on, for targeted
// mutations. Reads only; every offset is checked against the bytes.
#ifndef TESTS_ROBUSTNESS_DBLAYOUT_H
#define TESTS_ROBUSTNESS_DBLAYOUT_H

#include <windows.h>

#include <string>
#include <vector>

#include "mutator.h"

namespace robust {

struct StoredObject {
    DWORD id = 0;
    WORD objectClass = 0;
    DWORD offset = 0;
    DWORD length = 0;
};

struct DbLayout {
    std::vector<StoredObject> objects;
    // The "$ViewFormat" item of the first view note: its head, and its value (which
    // starts with the data type WORD).
    size_t itemAt = 0;
    size_t valueAt = 0;
    size_t valueLength = 0;
    // The entries of the first view index, as file offsets.
    std::vector<size_t> entries;
    size_t entriesEnd = 0;
};

// false when the bytes are not a well-formed file of one view.
bool ParseLayout(const std::string& file, DbLayout* layout);

// Fields of a "$ViewFormat" value (data type WORD first), offsets from its start.
std::vector<Field> DesignFields(const std::string& value);
// Fields of the entries at the given offsets of bytes, each entry a DWORD note id, a
// WORD indent level and its summary value table (the stored form and the form of a
// read with mask 0x2081 alike).
std::vector<Field> EntryFields(const std::string& bytes, const std::vector<size_t>& entries);
// The offsets of the entries that follow each other from the start of bytes, as far
// as they are well formed.
std::vector<size_t> EntryOffsets(const std::string& bytes, size_t count);

}  // namespace robust

#endif
