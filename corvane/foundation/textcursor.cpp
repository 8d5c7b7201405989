// TextCursor: bounded character stepping by the ANSI code page's rule.
#include <windows.h>

#include <cstring>

#include "textcursor.h"

namespace {

// The process's ANSI code page, fixed for its life.
UINT AnsiCodePage()
{
    static const UINT codePage = GetACP();
    return codePage;
}

// Bytes that a character starting with first takes.
size_t BytesNeeded(unsigned char first)
{
    if (AnsiCodePage() != CP_UTF8)
        return IsDBCSLeadByteEx(AnsiCodePage(), first) ? 2 : 1;
    if (first >= 0xC2 && first <= 0xDF)
        return 2;
    if (first >= 0xE0 && first <= 0xEF)
        return 3;
    if (first >= 0xF0 && first <= 0xF4)
        return 4;
    return 1;
}

// Bytes of the character at at, before end and any terminator; *half is set when its
// last bytes are missing. A UTF-8 sequence broken by a byte that cannot continue it is
// a character of the bytes before that one.
size_t CharacterSize(const char* at, const char* end, bool* half)
{
    const size_t needed = BytesNeeded(static_cast<unsigned char>(*at));
    const bool utf8 = AnsiCodePage() == CP_UTF8;
    size_t size = 1;
    while (size < needed && at + size < end && at[size] != '\0' &&
           (!utf8 || (static_cast<unsigned char>(at[size]) & 0xC0) == 0x80))
        ++size;
    *half = size < needed && (at + size == end || at[size] == '\0');
    return size;
}

}  // namespace

TextCursor TextCursor::Over(const char* text, size_t limit)
{
    const void* terminator = memchr(text, '\0', limit);
    return TextCursor(text, terminator ? static_cast<const char*>(terminator) : text + limit);
}

bool TextCursor::Next()
{
    if (AtEnd())
        return false;
    bool half = false;
    at += CharacterSize(at, end, &half);
    return true;
}

bool IsLeadByte(unsigned char byte) { return BytesNeeded(byte) > 1; }

size_t WholeCharacterLength(const char* text, size_t length)
{
    const char* end = text + length;
    const char* at = text;
    while (at < end && *at != '\0') {
        bool half = false;
        size_t size = CharacterSize(at, end, &half);
        if (half)
            break;
        at += size;
    }
    return static_cast<size_t>(at - text);
}
