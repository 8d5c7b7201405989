// The bounded, double-byte-aware copy into a node's text field.
#include <windows.h>

#include <cstring>

#include "browser/nodetext.h"

void CopyNodeText(char* field, const char* text)
{
    const size_t limit = PATH_BUFFER_SIZE - 1;
    size_t length = 0;
    while (length <= limit && text[length])
        ++length;
    if (length <= limit) {
        memcpy(field, text, length + 1);
        return;
    }
    // All of the first PATH_BUFFER_SIZE bytes are non-zero here, so the walk may look
    // at the byte after a lead byte.
    size_t cut = 0;
    while (cut < limit) {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[cut])) ? 2 : 1;
        if (cut + step > limit)
            break;
        cut += step;
    }
    memcpy(field, text, cut);
    field[cut] = '\0';
}
