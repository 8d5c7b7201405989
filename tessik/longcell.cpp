// The long-cell log: where it lies, what each long cell appends, the cut, the warning.
#include "longcell.h"

#include <cstring>

#include "tessik_limits.h"
#include "textwalk.h"

// The host's work directory: HKCU value "JA", read whatever its type, as the text up to
// its first NUL. The buffer is zero-filled first and the value must leave a NUL within
// it, so a value that is not terminated text is cut there or refused, never read past.
static bool ReadWorkDirectory(char* directory)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, TESSIK_WORK_DIR_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    memset(directory, 0, TESSIK_LOG_PATH_SIZE);
    DWORD size = TESSIK_LOG_PATH_SIZE;
    LONG status = RegQueryValueExA(key, TESSIK_WORK_DIR_VALUE, nullptr, nullptr, reinterpret_cast<BYTE*>(directory),
                                   &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && BoundedLength(directory, TESSIK_LOG_PATH_SIZE) < TESSIK_LOG_PATH_SIZE;
}

// The directory, a backslash unless it ends with one, and the file name; false when
// the whole path does not fit.
static bool BuildLogPath(const char* directory, char* path)
{
    DWORD length = lstrlenA(directory);
    bool separator = !EndsWithBackslash(directory);
    DWORD nameLength = sizeof TESSIK_LOG_FILE_NAME - 1;
    if (length + (separator ? 1 : 0) + nameLength >= TESSIK_LOG_PATH_SIZE)
        return false;
    memcpy(path, directory, length);
    if (separator)
        path[length++] = '\\';
    memcpy(path + length, TESSIK_LOG_FILE_NAME, nameLength + 1);
    return true;
}

// The log file in the work directory; in the current directory when the work
// directory cannot be read or leaves no room for the file name.
static bool FindLogPath(char* path)
{
    char directory[TESSIK_LOG_PATH_SIZE];
    if (ReadWorkDirectory(directory) && BuildLogPath(directory, path))
        return true;
    DWORD length = GetCurrentDirectoryA(TESSIK_LOG_PATH_SIZE, directory);
    return length > 0 && length < TESSIK_LOG_PATH_SIZE && BuildLogPath(directory, path);
}

// Column 1 to 26: A to Z; above: two letters (27 = AA, 256 = IV).
static void ColumnLetters(DWORD column, char* letters)
{
    const DWORD alphabet = 26;
    DWORD at = 0;
    if (column > alphabet)
        letters[at++] = static_cast<char>('A' + (column - 1) / alphabet - 1);
    letters[at++] = static_cast<char>('A' + (column - 1) % alphabet);
    letters[at] = 0;
}

static void WriteText(HANDLE file, const char* text, DWORD length)
{
    DWORD written;
    WriteFile(file, text, length, &written, nullptr);
}

static void WriteHeaderLine(HANDLE file, const ViewNames& names)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char stamp[64];
    int length = wsprintfA(stamp, TESSIK_LOG_HEADER_FORMAT, now.wYear, now.wMonth, now.wDay, now.wHour,
                           now.wMinute, now.wSecond);
    WriteText(file, stamp, length);
    WriteText(file, names.databasePath, lstrlenA(names.databasePath));
    WriteText(file, " ", 1);
    WriteText(file, names.hostViewName, lstrlenA(names.hostViewName));
    WriteText(file, TESSIK_LINE_END, sizeof TESSIK_LINE_END - 1);
}

void LogLongCell(const ViewNames& names, LongCellLog* log, const char* text, DWORD length, DWORD row, DWORD column)
{
    if (!FindLogPath(log->path))
        return;
    HANDLE file = CreateFileA(log->path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        log->headerWritten = 1;  // the warning still names the file
        return;
    }
    SetFilePointer(file, 0, nullptr, FILE_END);
    if (!log->headerWritten) {
        WriteHeaderLine(file, names);
        log->headerWritten = 1;
    }
    char letters[3];
    ColumnLetters(column, letters);
    char reference[32];
    int referenceLength = wsprintfA(reference, "[%s%lu]" TESSIK_LINE_END, letters, row);
    WriteText(file, reference, referenceLength);
    WriteText(file, text + 1, length - 1);  // without the "'" or "=" that starts every cell
    WriteText(file, TESSIK_LINE_END, sizeof TESSIK_LINE_END - 1);
    CloseHandle(file);
}

DWORD LongCellKeptLength(const char* text, DWORD length)
{
    return KeepWholeCharacters(text, length, TESSIK_CELL_MAX);
}

void ShowLongCellWarning(const LongCellLog& log)
{
    char text[TESSIK_WARNING_SIZE];
    int length = wsprintfA(text, TESSIK_WARNING_FORMAT, TESSIK_CELL_MAX);
    lstrcpynA(text + length, log.path, sizeof text - length);
    MessageBoxA(nullptr, text, TESSIK_WARNING_CAPTION, MB_ICONWARNING);
}
