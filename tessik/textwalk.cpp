// Character walk over ANSI text with the system code page's lead-byte test.
#include "textwalk.h"

// Steps through text one character at a time, since a byte alone does not show whether it is a
// trail byte. The cutting and end-testing functions start at byte 0 and advance by the size found
// here, which is 1 for a lead byte with nothing after it.
static DWORD CharacterSize(const char* text, DWORD at, DWORD length)
{
    if (IsDBCSLeadByte(static_cast<BYTE>(text[at])) && at + 1 < length)
        return 2;
    return 1;
}

DWORD KeepWholeCharacters(const char* text, DWORD length, DWORD limit)
{
    if (length <= limit)
        return length;
    DWORD at = 0;
    while (at < limit) {
        DWORD size = CharacterSize(text, at, length);
        // For 'a' 'b' 0x94 0x84 and limit 3, the walk stops at 2 rather than keep half a
        // character.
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
    while (at < length) {
        last = at;
        any = true;
        at += CharacterSize(text, at, length);
    }
    // Text ending in 0x83 0x5C gives a last step of 2, so its final byte does not count.
    return any && at - last == 1 && text[last] == '\\';
}

bool EndsInHalfCharacter(const char* text)
{
    DWORD length = lstrlenA(text);
    DWORD at = 0;
    while (at < length) {
        if (at + 1 == length && IsDBCSLeadByte(static_cast<BYTE>(text[at])))
            return true;
        at += CharacterSize(text, at, length);
    }
    return false;
}

DWORD BoundedLength(const char* text, DWORD limit)
{
    DWORD length = 0;
    while (length < limit && text[length])
        ++length;
    return length;
}
