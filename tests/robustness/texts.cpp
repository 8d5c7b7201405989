// Character walks with the system code page's lead-byte test.
#include "texts.h"

#include <windows.h>

namespace robust {

size_t WholeCharacters(const std::string& text, size_t most)
{
    size_t keep = 0;
    while (keep < text.size()) {
        size_t next = keep + (IsDBCSLeadByte(static_cast<BYTE>(text[keep])) ? 2 : 1);
        // A character counts whole or not at all: one single byte and one double-byte character
        // cut to 2 keep 1, as next would be 3.
        if (next > text.size() || next > most)
            break;
        keep = next;
    }
    return keep;
}

bool EndsInHalfCharacter(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        // The increment skips the trail byte, which may itself look like a lead byte.
        if (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && ++i >= length)
            return true;
    }
    return false;
}

}  // namespace robust
