// The bounded copy: counted copy with zero fill, then the cut of a half character.
#include <cstring>

#include "browser/boundedcopy.h"
#include "foundation/services.h"

void CopyCutWhole(char* buffer, unsigned long length, const char* text)
{
    if (!buffer || length == 0)
        return;
    strncpy(buffer, text ? text : "", length);
    if (buffer[length - 1] == '\0')
        return;
    buffer[length - 1] = '\0';
    if (length >= 2 && servicesIsDBCSLeadByte(buffer, buffer + length - 2))
        buffer[length - 2] = '\0';
}
