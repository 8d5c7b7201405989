// MakeRangeFromView's steps: the names recorded, the view found, its design read,
// its entries counted; the limits are tested once the client is terminated.
#include "rangeanalysis.h"

#include <cstring>

#include "clientguard.h"
#include "designreader.h"
#include "importstate.h"
#include "tessik.h"
#include "textwalk.h"
#include "viewaccess.h"

namespace {

// Host text to the client's character set into a name field of TESSIK_NAME_SIZE
// bytes, that field's size the capacity of the translation; false when the translation
// does not fit there whole. The field keeps a NUL after the name, so a translation
// that fills every byte of it did not fit; and since the client never writes half a
// character, one that leaves less room than a character may have stopped before one
// that did not fit, which a translation with room for any text of that length tells.
bool TranslateName(const char* text, char* field)
{
    memset(field, 0, TESSIK_NAME_SIZE);
    WORD length = static_cast<WORD>(BoundedLength(text, TESSIK_NAME_SIZE));
    if (length == 0)
        return true;
    WORD written = OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, text, length, field, TESSIK_NAME_SIZE);
    bool fits = written <= TESSIK_NAME_MAX;
    if (fits && written + TAMBY_LONGEST_CHARACTER > TESSIK_NAME_SIZE) {
        char whole[TAMBY_LONGEST_CHARACTER * TESSIK_NAME_SIZE];
        fits = OSTranslate(TAMBY_TRANSLATE_TO_CLIENT, text, length, whole, TAMBY_LONGEST_CHARACTER * length) == written;
    }
    if (!fits)
        memset(field, 0, TESSIK_NAME_SIZE);
    return fits;
}

// Ends the name after its last non-blank byte; the first byte always stays.
void RemoveTrailingBlanks(char* name)
{
    DWORD end = lstrlenA(name);
    while (end > 1 && name[end - 1] == ' ')
        --end;
    name[end] = 0;
}

bool FitsName(const char* text)
{
    return text && BoundedLength(text, TESSIK_NAME_SIZE) <= TESSIK_NAME_MAX;
}

// Counts the view's entries into rows (title row not yet added).
int CountEntries(DBHANDLE db, NOTEID view, DWORD* rows)
{
    OpenIndex index;
    if (index.Open(db, view) != TAMBY_OK)
        return TESSIK_FAILED;
    TAMBY_POSITION position;
    StartPosition(&position);
    DWORD counted = 0;
    for (;;) {
        ClientMemory buffer;
        DWORD returned;
        WORD signal;
        if (ReadNextEntries(index.Get(), &position, TESSIK_COUNT_READ_MASK, &buffer, &returned, &signal) != TAMBY_OK)
            return TESSIK_FAILED;
        buffer.Free();
        if (returned == 0) {
            if (counted == 0)
                return TESSIK_NO_ENTRIES;
            break;  // "more" was signalled but nothing came: the count is complete
        }
        // Past the largest limit the result is "too large" whatever follows.
        if (returned >= TESSIK_MAX_ROWS - counted) {
            counted = TESSIK_MAX_ROWS;
            break;
        }
        counted += returned;
        if (!(signal & TAMBY_SIGNAL_MORE))
            break;
    }
    *rows = counted;
    return TESSIK_OK;
}

// The names into names, the design into columns, the entries and the title row into rows.
int AnalyseView(const char* server, const char* file, const char* view, ViewNames* names, ViewColumns* columns,
                DWORD* rows)
{
    if (!FitsName(server) || !FitsName(file) || !FitsName(view))
        return TESSIK_FAILED;
    ClientSession client;
    if (!client.Start())
        return TESSIK_FAILED;
    char composed[TESSIK_NAME_SIZE] = {};
    if (OSPathNetConstruct(nullptr, server, file, composed) != TAMBY_OK)
        return TESSIK_CANNOT_OPEN;
    composed[TESSIK_NAME_MAX] = 0;
    if (!TranslateName(composed, names->databasePath))
        return TESSIK_CANNOT_OPEN;
    OpenDatabase db;
    if (db.Open(names->databasePath) != TAMBY_OK)
        return TESSIK_CANNOT_OPEN;
    memcpy(names->hostViewName, view, BoundedLength(view, TESSIK_NAME_SIZE));
    if (!TranslateName(view, names->lookupViewName))
        return TESSIK_FAILED;
    RemoveTrailingBlanks(names->lookupViewName);
    // The translation leaves out a half character at the end, and the shorter name
    // could be another view's.
    if (EndsInHalfCharacter(view))
        return TESSIK_NO_VIEW;
    NOTEID id;
    if (!FindView(db.Get(), names->lookupViewName, &id))
        return TESSIK_NO_VIEW;
    int result = ReadViewDesign(db.Get(), id, columns);
    if (result != TESSIK_OK)
        return result;
    result = CountEntries(db.Get(), id, rows);
    if (result != TESSIK_OK)
        return result;
    *rows += 1;  // the title row
    return TESSIK_OK;
}

DWORD RowLimit()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, TESSIK_ROW_LIMIT_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return TESSIK_MAX_ROWS;
    RegCloseKey(key);
    return TESSIK_MAX_ROWS_LIMITED;
}

}  // namespace

int MakeRange(ViewImportState* state, const char* server, const char* file, const char* view, DWORD* columns,
              DWORD* rows)
{
    // A host that skipped TermTessik may still read the table it was handed: that one
    // stays valid until TermTessik, the rest of the earlier import is released.
    ReleaseWorkingBuffers(state);
    state->analysed = 0;
    if (!SetAsideCellTable(&state->cells, &state->earlier))
        return TESSIK_FAILED;
    ResetImportState(state);
    int result = AnalyseView(server, file, view, &state->names, &state->columns, &state->rowCount);
    if (result == TESSIK_OK && (state->columns.columnCount > TESSIK_MAX_COLUMNS || state->rowCount > RowLimit()))
        result = TESSIK_RANGE_TOO_LARGE;
    // Every earlier failure gives its own result; only counts with nowhere to go fail here.
    if (result == TESSIK_OK && (!columns || !rows))
        result = TESSIK_FAILED;
    if (result != TESSIK_OK) {
        ReleaseWorkingBuffers(state);
        return result;
    }
    *columns = state->columns.columnCount;
    *rows = state->rowCount;
    state->analysed = 1;
    return TESSIK_OK;
}
