// TextCursor: bounded character stepping with CharNextA.
#include <windows.h>

#include <cstring>

#include "textcursor.h"

TextCursor TextCursor::Over(const char* text, size_t limit)
{
    const void* terminator = memchr(text, '\0', limit);
    return TextCursor(text, terminator ? static_cast<const char*>(terminator) : text + limit);
}

bool TextCursor::Next()
{
    if (AtEnd())
        return false;
    const char* next = CharNextA(at);
    if (next <= at)
        next = at + 1;
    // A lead byte whose second byte lies beyond the span must not carry us past it.
    at = next > end ? end : next;
    return true;
}
