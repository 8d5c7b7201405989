// tambywriter: writes database and workspace files in the client library's format
// (FORMAT.md). Used by tambymkdb and, directly, by tests and benchmarks that build
// large fixtures in code. The model mirrors tambymkdb's JSON, so that an error's path
// ("views[0].entries[3].values[1]") names the same place in both.
#ifndef TAMBYLIB_WRITER_TAMBYWRITER_H
#define TAMBYLIB_WRITER_TAMBYWRITER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "corvane/client/tambyapi.h"

namespace tambywriter {

// One summary value of an entry.
struct Value {
    enum class Kind { kNull, kEmpty, kNumber, kTime, kText, kTextList, kRaw };
    Kind kind = Kind::kNull;
    double number = 0;
    TAMBY_TIME time = {0, TAMBY_TIME_NONE};
    std::string text;               // kText (UTF-8); kRaw: the data bytes
    std::vector<std::string> list;  // kTextList (UTF-8)
    WORD type = 0;                  // kRaw: the data type

    static Value Null() { return Value(); }
    static Value Empty();                    // a data type (text) without data
    static Value Number(double number);
    static Value Time(const TAMBY_TIME& time);
    static Value Text(const std::string& utf8);
    static Value TextList(const std::vector<std::string>& utf8);
    static Value Raw(WORD type, const std::string& bytes);
};

struct Entry {
    WORD level = 0;
    std::vector<Value> values;
};

struct Column {
    std::string item;
    std::string title;
    bool hasFormula = false;
    std::string formula;  // the formula text, when hasFormula
    std::string constant;
    WORD flags = 0;
};

struct View {
    std::string name;
    std::vector<std::string> aliases;
    BYTE formatVersion = 1;
    BYTE formatFlags = 0;
    std::vector<Column> columns;
    std::vector<Entry> entries;
    // For large views: when generate is set, entries is ignored and the view gets
    // generatedCount entries, each filled by generate(index, entry) as it is written
    // (entry is reused from one call to the next).
    DWORD generatedCount = 0;
    std::function<void(DWORD index, Entry* entry)> generate;
};

struct SpecialObject {
    WORD index = 0;      // below 32, not 1 (the title)
    std::string bytes;
};

struct Database {
    std::string title;
    std::vector<View> views;
    std::vector<SpecialObject> specials;
};

struct WorkspacePage {
    bool named = true;
    std::string name;
};

struct WorkspaceDatabase {
    BYTE page = 0;
    std::string title;
    std::string server;
    std::string file;
};

struct Workspace {
    WORD version = 8;
    WORD signature = 0x5444;
    std::vector<WorkspacePage> pages;
    std::vector<WorkspaceDatabase> databases;
};

struct Error {
    std::string path;     // where in the model, "" for the file itself
    std::string message;
};

// Write the file through a temporary file beside it, renamed over path on success;
// on failure no file is left behind. ANSI paths are in the system code page.
bool WriteDatabase(const std::wstring& path, const Database& database, Error* error);
bool WriteDatabase(const std::string& ansiPath, const Database& database, Error* error);
bool WriteWorkspace(const std::wstring& path, const Workspace& workspace, Error* error);
bool WriteWorkspace(const std::string& ansiPath, const Workspace& workspace, Error* error);

// Pieces of the format, for tests that look at or damage stored bytes.
// The "$ViewFormat" value: its data type WORD, the table format, the column records
// and the columns' variable data.
bool EncodeViewFormat(const View& view, std::string* out, Error* error);
// An entry as stored in the index (and as a read with mask 0x2081 returns it).
bool EncodeEntry(const Entry& entry, DWORD noteId, std::string* out, Error* error);
// The workspace object, padded to at least 60 bytes.
std::string EncodeWorkspaceObject(const Workspace& workspace);

// The system's text for an error code (UTF-8, one line, no final period).
std::string SystemErrorText(DWORD code);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" into a time value; false when invalid.
bool ParseTime(const std::string& text, TAMBY_TIME* time);

}  // namespace tambywriter

#endif
