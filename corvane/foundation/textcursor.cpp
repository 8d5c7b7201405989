// TextCursor: bounded character stepping by the ANSI code page's rule.
#include "textcursor.h"

#include <cstring>

#include "common/characterstep.h"

namespace {

// Bytes of the character at at, before end and any terminator; *half is set when its
// last bytes are missing.
size_t CharacterSizeBefore(const char* at, const char* end, bool* half)
{
    const size_t longest = 4;  // a UTF-8 sequence
    size_t available = 1;
    while (available < longest && at + available < end && at[available] != '\0')
        ++available;
    return CharacterSize(at, available, half);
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
    at += CharacterSizeBefore(at, end, &half);
    return true;
}

size_t WholeCharacterLength(const char* text, size_t length)
{
    const char* end = text + length;
    const char* at = text;
    while (at < end && *at != '\0') {
        bool half = false;
        size_t size = CharacterSizeBefore(at, end, &half);
        if (half)
            break;
        at += size;
    }
    return static_cast<size_t>(at - text);
}
