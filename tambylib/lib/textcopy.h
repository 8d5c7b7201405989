// Copying a text with its terminator into a caller's buffer of a given size.
#ifndef TAMBYLIB_LIB_TEXTCOPY_H
#define TAMBYLIB_LIB_TEXTCOPY_H

#include <cstring>
#include <string>

namespace tamby {

// text and its terminator into out; when it does not fit, out holds an empty text
// (if it has room for one) and the result is false.
inline bool CopyTerminated(const std::string& text, char* out, size_t capacity)
{
    if (text.size() + 1 > capacity) {
        if (capacity > 0)
            out[0] = 0;
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace tamby

#endif
