// Character walk over ANSI text by the rule of the process's code page.
#include "textwalk.h"

#include "common/characterstep.h"

namespace {

// Bytes of the character at text[at] of the length bytes of text.
DWORD CharacterAt(const char* text, DWORD at, DWORD length, bool* half)
{
    return static_cast<DWORD>(CharacterSize(text + at, length - at, half));
}

}  // namespace

DWORD KeepWholeCharacters(const char* text, DWORD length, DWORD limit)
{
    if (length <= limit)
        return length;
    DWORD at = 0;
    bool half = false;
    while (at < limit) {
        DWORD size = CharacterAt(text, at, length, &half);
        if (at + size > limit)
            break;
        at += size;
    }
    return at;
}

bool EndsWithBackslash(const char* text)
{
    DWORD length = lstrlenA(text);
    DWORD at = 0;
    DWORD last = 0;
    bool any = false;
    bool half = false;
    while (at < length) {
        last = at;
        any = true;
        at += CharacterAt(text, at, length, &half);
    }
    return any && at - last == 1 && text[last] == '\\';
}

bool EndsInHalfCharacter(const char* text)
{
    DWORD length = lstrlenA(text);
    DWORD at = 0;
    bool half = false;
    while (at < length)
        at += CharacterAt(text, at, length, &half);
    return half;
}

DWORD BoundedLength(const char* text, DWORD limit)
{
    DWORD length = 0;
    while (length < limit && text[length])
        ++length;
    return length;
}
