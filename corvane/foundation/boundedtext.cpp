// AppendText: an append that refuses rather than cuts.
#include <cstring>

#include "foundation/boundedtext.h"

bool AppendText(char* buffer, size_t size, const char* text)
{
    size_t used = strnlen(buffer, size);
    size_t length = strlen(text);
    if (used >= size || length >= size - used)
        return false;
    memcpy(buffer + used, text, length + 1);
    return true;
}
