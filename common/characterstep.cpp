// The character step by the rule of the process's ANSI code page.
#include "characterstep.h"

#include <windows.h>

namespace {

// The process's ANSI code page, fixed for its life. Read at load: a function's static
// would take a lock on its first call, which the threads library allocates and keeps.
const UINT ansiCodePage = GetACP();

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

size_t CharacterBytesNeeded(unsigned char first)
{
    if (ansiCodePage != CP_UTF8)
        return IsDBCSLeadByteEx(ansiCodePage, first) ? 2 : 1;
    if (first >= 0xC2 && first <= 0xDF)
        return 2;
    if (first >= 0xE0 && first <= 0xEF)
        return 3;
    if (first >= 0xF0 && first <= 0xF4)
        return 4;
    return 1;
}

size_t CharacterSize(const char* at, size_t available, bool* half)
{
    const size_t needed = CharacterBytesNeeded(static_cast<unsigned char>(*at));
    const bool utf8 = ansiCodePage == CP_UTF8;
    size_t size = 1;
    while (size < needed && size < available &&
           (!utf8 || IsContinuation(static_cast<unsigned char>(at[size]))))
        ++size;
    *half = size < needed && size == available;
    return size;
}
