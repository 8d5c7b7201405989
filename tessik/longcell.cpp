// The long-cell log: where it lies, what each long cell appends, the cut, the warning.
#include "longcell.h"

#include <cstring>

#include "tessik_limits.h"
#include "textwalk.h"

// The log file, its lines, and the warning in CP932.
#define TESSIK_LOG_FILE_NAME       "Corvane.txt"
#define TESSIK_LOG_HEADER_FORMAT   "%d/%d/%d/ %d:%d:%d   "
#define TESSIK_LINE_END            "\r\n"
/* "Ploxa Tambyデータ機能" in CP932. */
#define TESSIK_WARNING_CAPTION \
    "Ploxa Tamby\x83" "f\x81[\x83^\x8b@\x94\x5c"
/* The warning text in CP932, formatted with TESSIK_CELL_MAX; the log path follows. */
#define TESSIK_WARNING_FORMAT \
    "%d\x83o\x83" "C\x83g\x82\xf0\x92\xb4\x82\xa6\x82\xe9\x83Z\x83\x8b\x93\xfc\x97\xcd\x82\xaa" \
    "\x82\xa0\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81" "B\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd" \
    "\x83Z\x83\x8b\x82\xc6\x93\xfc\x97\xcd\x82\xb3\x82\xea\x82\xbd\x83" "f\x81[\x83^\x82\xc9" \
    "\x82\xc2\x82\xa2\x82\xc4\x82\xcd\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8eQ\x8f\xc6" \
    "\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B\n"
#define TESSIK_WARNING_SIZE        1024  /* wsprintfA's own limit */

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

// The current directory and the user's temporary one, each a text that fits the path
// buffer.
static bool ReadCurrentDirectory(char* directory)
{
    DWORD length = GetCurrentDirectoryA(TESSIK_LOG_PATH_SIZE, directory);
    return length > 0 && length < TESSIK_LOG_PATH_SIZE;
}

static bool ReadTemporaryDirectory(char* directory)
{
    DWORD length = GetTempPathA(TESSIK_LOG_PATH_SIZE, directory);
    return length > 0 && length < TESSIK_LOG_PATH_SIZE;
}

// Where the log may lie, in order: the work directory, the current directory, the
// temporary directory. The first one found is the log's place; the others take the
// texts only when its file cannot be opened.
typedef bool (*DirectoryReader)(char* directory);
static const DirectoryReader kLogDirectories[] = {ReadWorkDirectory, ReadCurrentDirectory,
                                                  ReadTemporaryDirectory};
static const int kLogDirectoryCount = sizeof kLogDirectories / sizeof kLogDirectories[0];

// The log path of directory `from` on, into path; the index of its directory, or -1.
static int FindLogPath(int from, char* path)
{
    char directory[TESSIK_LOG_PATH_SIZE];
    for (int at = from; at < kLogDirectoryCount; ++at) {
        if (kLogDirectories[at](directory) && BuildLogPath(directory, path))
            return at;
    }
    return -1;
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

// Another writer holds the log only for one cell's lines: its open is tried again
// after a short wait, for a second per cell and half a minute per import at most.
static const DWORD kLogRetryWait = 2;
static const DWORD kLogCellWait = 1000;
static const DWORD kLogImportWait = 30000;

// The log file at path opened for appending with no sharing, waiting while another
// writer has it open; INVALID_HANDLE_VALUE when it cannot be opened.
static HANDLE OpenLog(const char* path, LongCellLog* log)
{
    DWORD start = GetTickCount();
    for (;;) {
        HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
            return file;
        DWORD waited = GetTickCount() - start;
        if (waited >= kLogCellWait || log->waited + waited >= kLogImportWait) {
            log->waited += waited;
            return INVALID_HANDLE_VALUE;
        }
        Sleep(kLogRetryWait);
    }
}

void ForgetLongCellLog(LongCellLog* log)
{
    log->warningDue = 0;
    log->wrote = 0;
    log->end = 0;
    log->waited = 0;
}

void LogLongCell(const ViewNames& names, LongCellLog* log, const char* text, DWORD length, DWORD row, DWORD column)
{
    char path[TESSIK_LOG_PATH_SIZE];
    int directory = FindLogPath(0, path);
    if (directory < 0)
        return;
    HANDLE file = OpenLog(path, log);
    if (file == INVALID_HANDLE_VALUE) {
        log->warningDue = 1;  // the warning names a file all the same: this one, unless another takes the texts
        if (!log->wrote)
            lstrcpyA(log->path, path);
        for (int next = directory + 1; file == INVALID_HANDLE_VALUE; ++next) {
            next = FindLogPath(next, path);
            if (next < 0)
                return;
            file = OpenLog(path, log);
        }
    }
    DWORD at = SetFilePointer(file, 0, nullptr, FILE_END);
    // A header before the import's first cell, and again when another writer came
    // between or the texts go to another file.
    if (!log->wrote || at != log->end || strcmp(path, log->path) != 0)
        WriteHeaderLine(file, names);
    char letters[3];
    ColumnLetters(column, letters);
    char reference[32];
    int referenceLength = wsprintfA(reference, "[%s%lu]" TESSIK_LINE_END, letters, row);
    WriteText(file, reference, referenceLength);
    WriteText(file, text + 1, length - 1);  // without the "'" or "=" that starts every cell
    WriteText(file, TESSIK_LINE_END, sizeof TESSIK_LINE_END - 1);
    log->end = SetFilePointer(file, 0, nullptr, FILE_CURRENT);
    CloseHandle(file);
    lstrcpyA(log->path, path);
    log->wrote = 1;
    log->warningDue = 1;
}

DWORD LongCellKeptLength(const char* text, DWORD length)
{
    return KeepWholeCharacters(text, length, TESSIK_CELL_MAX);
}

// The warning's own texts are code page 932 bytes whatever the process's code page;
// the path is in the process's. Both are shown as Unicode, so that every code page
// reads them; without a 932 table the box takes the bytes as they are.
static const UINT kWarningCodePage = 932;

void ShowLongCellWarning(const LongCellLog& log)
{
    char text[TESSIK_WARNING_SIZE];
    int length = wsprintfA(text, TESSIK_WARNING_FORMAT, TESSIK_CELL_MAX);
    lstrcpynA(text + length, log.path, sizeof text - length);

    WCHAR caption[TESSIK_WARNING_SIZE];
    WCHAR wide[TESSIK_WARNING_SIZE];
    const int capacity = TESSIK_WARNING_SIZE;
    int captionLength = MultiByteToWideChar(kWarningCodePage, 0, TESSIK_WARNING_CAPTION, -1, caption, capacity);
    int messageLength = MultiByteToWideChar(kWarningCodePage, 0, text, length, wide, capacity);
    int pathLength = messageLength > 0 ? MultiByteToWideChar(CP_ACP, 0, text + length, -1, wide + messageLength,
                                                             capacity - messageLength)
                                       : 0;
    if (captionLength == 0 || pathLength == 0) {
        MessageBoxA(nullptr, text, TESSIK_WARNING_CAPTION, MB_ICONWARNING);
        return;
    }
    MessageBoxW(nullptr, wide, caption, MB_ICONWARNING);
}
