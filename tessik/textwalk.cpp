// Character walk over ANSI text by the rule of the process's code page.
#include "textwalk.h"

namespace {

// Bytes that a character starting with first takes: 2 for a lead byte of a double-byte
// code page, 2 to 4 for the first byte of a UTF-8 sequence, else 1.
DWORD BytesNeeded(UINT codePage, BYTE first)
{
    if (codePage != CP_UTF8)
        return IsDBCSLeadByteEx(codePage, first) ? 2 : 1;
    if (first >= 0xC2 && first <= 0xDF)
        return 2;
    if (first >= 0xE0 && first <= 0xEF)
        return 3;
    if (first >= 0xF0 && first <= 0xF4)
        return 4;
    return 1;
}

// Bytes of the character at text[at] within length; *half is set when the text ends
// before the character does. A UTF-8 sequence broken by a byte that cannot continue
// it is a character of the bytes before that one.
DWORD CharacterSize(UINT codePage, const char* text, DWORD at, DWORD length, bool* half)
{
    const DWORD needed = BytesNeeded(codePage, static_cast<BYTE>(text[at]));
    DWORD size = 1;
    if (codePage == CP_UTF8) {
        while (size < needed && at + size < length && (static_cast<BYTE>(text[at + size]) & 0xC0) == 0x80)
            ++size;
    } else if (needed == 2 && at + 1 < length) {
        size = 2;
    }
    *half = size < needed && at + size == length;
    return size;
}

}  // namespace

DWORD KeepWholeCharacters(const char* text, DWORD length, DWORD limit)
{
    if (length <= limit)
        return length;
    const UINT codePage = GetACP();
    DWORD at = 0;
    bool half = false;
    while (at < limit) {
        DWORD size = CharacterSize(codePage, text, at, length, &half);
        if (at + size > limit)
            break;
        at += size;
    }
    return at;
}

bool EndsWithBackslash(const char* text)
{
    const UINT codePage = GetACP();
    DWORD length = lstrlenA(text);
    DWORD at = 0;
    DWORD last = 0;
    bool any = false;
    bool half = false;
    while (at < length) {
        last = at;
        any = true;
        at += CharacterSize(codePage, text, at, length, &half);
    }
    return any && at - last == 1 && text[last] == '\\';
}

bool EndsInHalfCharacter(const char* text)
{
    const UINT codePage = GetACP();
    DWORD length = lstrlenA(text);
    DWORD at = 0;
    bool half = false;
    while (at < length)
        at += CharacterSize(codePage, text, at, length, &half);
    return half;
}

DWORD BoundedLength(const char* text, DWORD limit)
{
    DWORD length = 0;
    while (length < limit && text[length])
        ++length;
    return length;
}
