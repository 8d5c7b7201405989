/* The three exports of Tessik.dll for a host that links them (-lTessikLoader) rather
 * than loading the DLLs itself. The first call finds the installed Tamby client, loads
 * its TAMBYLIB.dll by full path, then Tessik.dll (from the program's folder, else by the
 * DLL search), so that Tessik binds to that client's library whatever PATH holds. Each
 * call then goes to Tessik.dll and its result comes back unchanged. Until the libraries
 * load, MakeRangeFromView and GetViewEntry return TESSIK_FAILED and TermTessik 0; a
 * later call tries again. Any thread may call, one call after another.
 *
 * Build: i686-w64-mingw32-gcc -c -O2 tessikloader.c -I../include
 *        i686-w64-mingw32-ar rcs libTessikLoader.a tessikloader.o */
#define TESSIK_BUILD
#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "corvane_tessik.h"

#define CLIENT_KEY "Software\\Pivra\\Tamby"
#define PROFILE_FILE "Pivra.ini"
#define PROFILE_SECTION "Pivra Applications"
#define PROFILE_KEY "Tamby"
#define CLIENT_LIBRARY "TAMBYLIB.dll"
#define TESSIK_LIBRARY "Tessik.dll"
#define KEY_NAME_SIZE 256

/* 0: not loaded, 1: a thread is loading, 2: loaded. */
static volatile LONG g_state;
static MakeRangeFromViewProc g_makeRange;
static GetViewEntryProc g_getEntry;
static TermTessikProc g_term;

/* The folder of path: everything before its last backslash, into folder. */
static int FolderOf(const char* path, char* folder)
{
    const char* slash = strrchr(path, '\\');
    size_t length = slash ? (size_t)(slash - path) : 0;
    if (!slash || length >= MAX_PATH)
        return 0;
    memcpy(folder, path, length);
    folder[length] = '\0';
    return 1;
}

static int Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

/* A string value of an open key, terminated, into out of MAX_PATH bytes. */
static int ReadText(HKEY key, const char* name, char* out)
{
    DWORD type = 0, size = MAX_PATH;
    if (RegQueryValueExA(key, name, NULL, &type, (BYTE*)out, &size) != ERROR_SUCCESS || type != REG_SZ)
        return 0;
    out[size < MAX_PATH ? size : MAX_PATH - 1] = '\0';
    return 1;
}

/* Path of name in folder, into out of MAX_PATH bytes. */
static int Join(const char* folder, const char* name, char* out)
{
    if (strlen(folder) + 1 + strlen(name) >= MAX_PATH)
        return 0;
    strcpy(out, folder);
    strcat(out, "\\");
    strcat(out, name);
    return 1;
}

/* The client's program, by the browser's rule: the version subkey whose name reads as
 * the highest number (taken only above the best so far, as a float), its Path (up to
 * two trailing backslashes dropped) joined with its Name; only when the key does not
 * open, Pivra.ini's [Pivra Applications] Tamby= up to its first blank. */
static int FindClientProgram(char* program)
{
    HKEY root;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, CLIENT_KEY, 0, KEY_READ, &root) == ERROR_SUCCESS) {
        float best = 0.0f;
        int found = 0;
        DWORD index;
        for (index = 0;; ++index) {
            char name[KEY_NAME_SIZE], folder[MAX_PATH], file[MAX_PATH];
            DWORD size = KEY_NAME_SIZE;
            char* end = NULL;
            double number;
            HKEY version;
            if (RegEnumKeyExA(root, index, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
                break;
            number = strtod(name, &end);
            if (end == name || !(number > best))
                continue;
            /* A winner that is not a whole installation keeps the one taken before it. */
            best = (float)number;
            if (RegOpenKeyExA(root, name, 0, KEY_READ, &version) != ERROR_SUCCESS)
                continue;
            if (ReadText(version, "Path", folder) && ReadText(version, "Name", file)) {
                char candidate[MAX_PATH];
                size_t length = strlen(folder);
                int dropped;
                for (dropped = 0; dropped < 2 && length > 0 && folder[length - 1] == '\\'; ++dropped)
                    folder[--length] = '\0';
                if (Join(folder, file, candidate) && Exists(candidate)) {
                    strcpy(program, candidate);
                    found = 1;
                }
            }
            RegCloseKey(version);
        }
        RegCloseKey(root);
        return found;
    } else {
        char windows[MAX_PATH], profile[MAX_PATH + sizeof PROFILE_FILE + 1];
        UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
        char* blank;
        if (length == 0 || length >= MAX_PATH)
            return 0;
        strcpy(profile, windows);
        strcat(profile, "\\" PROFILE_FILE);
        if (!GetPrivateProfileStringA(PROFILE_SECTION, PROFILE_KEY, "", program, MAX_PATH, profile))
            return 0;
        blank = strchr(program, ' ');
        if (blank)
            *blank = '\0';
        return program[0] != '\0' && Exists(program);
    }
}

static int Load(void)
{
    char program[MAX_PATH], folder[MAX_PATH], path[MAX_PATH];
    HMODULE client, tessik = NULL;
    if (!FindClientProgram(program) || !FolderOf(program, folder) || !Join(folder, CLIENT_LIBRARY, path))
        return 0;
    client = LoadLibraryA(path);
    if (!client)
        return 0;
    if (GetModuleFileNameA(NULL, program, MAX_PATH) < MAX_PATH && FolderOf(program, folder) &&
        Join(folder, TESSIK_LIBRARY, path) && Exists(path))
        tessik = LoadLibraryA(path);
    if (!tessik)
        tessik = LoadLibraryA(TESSIK_LIBRARY);
    if (tessik) {
        g_makeRange = (MakeRangeFromViewProc)(void*)GetProcAddress(tessik, "MakeRangeFromView");
        g_getEntry = (GetViewEntryProc)(void*)GetProcAddress(tessik, "GetViewEntry");
        g_term = (TermTessikProc)(void*)GetProcAddress(tessik, "TermTessik");
        if (g_makeRange && g_getEntry && g_term)
            return 1; /* both stay loaded for the program's life */
        FreeLibrary(tessik);
    }
    FreeLibrary(client);
    return 0;
}

/* True once the libraries are loaded. The interlocked calls are full barriers, so the
 * pointers set by the loading thread are seen by every thread that sees state 2. */
static int Loaded(void)
{
    for (;;) {
        LONG state = InterlockedCompareExchange(&g_state, 1, 0);
        if (state == 2)
            return 1;
        if (state == 0) {
            LONG done = Load() ? 2 : 0;
            InterlockedExchange(&g_state, done);
            return done == 2;
        }
        Sleep(0); /* another thread is loading */
    }
}

int WINAPI MakeRangeFromView(const char* server, const char* file, const char* view, DWORD* columns, DWORD* rows)
{
    return Loaded() ? g_makeRange(server, file, view, columns, rows) : TESSIK_FAILED;
}

int WINAPI GetViewEntry(ViewCellTable** table)
{
    return Loaded() ? g_getEntry(table) : TESSIK_FAILED;
}

int WINAPI TermTessik(void)
{
    return Loaded() ? g_term() : 0;
}

/* A host compiled with corvane_tessik.h calls the exports through these pointers, as it
 * would call an import library's. */
void* g_importMakeRange __asm__("__imp__MakeRangeFromView@20") = (void*)MakeRangeFromView;
void* g_importGetEntry __asm__("__imp__GetViewEntry@4") = (void*)GetViewEntry;
void* g_importTerm __asm__("__imp__TermTessik@0") = (void*)TermTessik;
