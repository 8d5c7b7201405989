// AppendText, an append that refuses rather than cuts; CopyCutWhole, a counted copy
// with zero fill, then the cut of a half character.
#include <cstring>

#include "boundedtext.h"
#include "textcursor.h"

bool AppendText(char* buffer, size_t size, const char* text)
{
    size_t used = strnlen(buffer, size);
    size_t length = strlen(text);
    if (used >= size || length >= size - used)
        return false;
    memcpy(buffer + used, text, length + 1);
    return true;
}

void CopyCutWhole(char* buffer, unsigned long length, const char* text)
{
    if (!buffer || length == 0)
        return;
    strncpy(buffer, text ? text : "", length);
    if (buffer[length - 1] == '\0')
        return;
    buffer[length - 1] = '\0';
    size_t kept = WholeCharacterLength(buffer, length - 1);
    memset(buffer + kept, 0, length - 1 - kept);
}
