// Path and text functions over multibyte text of the system code page: every scan
// steps over double-byte characters whole, so a trail byte of 0x5C is no backslash.
#include <windows.h>

#include <cstring>

#include "common/characterstep.h"
#include "limits.h"
#include "services.h"
#include "textcursor.h"

namespace {

// The longest directory part servicesTrimToPath keeps.
constexpr int DIRECTORY_PART_MAX = 255;

// The character at the cursor is the single byte c.
bool IsSingleByte(const char* at, const char* next, char c)
{
    return next - at == 1 && *at == c;
}

}  // namespace

void servicesTrimToPath(char* path)
{
    if (!path)
        return;
    const TextCursor whole = TextCursor::Over(path, PATH_BUFFER_SIZE);
    if (whole.End() - path >= PATH_BUFFER_SIZE)
        return;  // no terminator within the work size: refused, left as it is

    // Drive and directory are a prefix of the path, so the cut is one terminator.
    const int driveLength = (path[0] != '\0' && path[1] == ':') ? 2 : 0;
    char* directory = path + driveLength;
    const char* directoryEnd = directory;
    TextCursor walk(directory, whole.End());
    while (!walk.AtEnd()) {
        const char* at = walk.Position();
        walk.Next();
        if (IsSingleByte(at, walk.Position(), '\\') || IsSingleByte(at, walk.Position(), '/'))
            directoryEnd = walk.Position();
    }
    int directoryLength = static_cast<int>(directoryEnd - directory);
    if (directoryLength > DIRECTORY_PART_MAX)
        directoryLength = static_cast<int>(WholeCharacterLength(directory, DIRECTORY_PART_MAX));
    directory[directoryLength] = '\0';
}

void servicesTrimBackslash(char* text)
{
    if (!text)
        return;
    TextCursor walk(text, text + strlen(text));
    const char* last = nullptr;
    while (!walk.AtEnd()) {
        last = walk.Position();
        walk.Next();
    }
    if (last && IsSingleByte(last, walk.Position(), '\\'))
        text[last - text] = '\0';
}

int servicesDoesFileExist(const char* name, int noDirectories)
{
    if (!name)
        return 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name, &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(search);
    if (noDirectories && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    return 1;
}

int servicesIsDBCSLeadByte(char* text, char* at)
{
    if (!text || !at || at < text)
        return 0;
    TextCursor walk(text, at + 1);
    while (!walk.AtEnd()) {
        if (walk.Position() == at)
            return CharacterBytesNeeded(static_cast<unsigned char>(*at)) > 1 ? 1 : 0;
        walk.Next();
    }
    return 0;
}
