// Text conversions and terminal widths.
#include <windows.h>

#include "text.h"

namespace host {

namespace {

// Converts text between the ANSI code page, UTF-16 and UTF-8, and finds how much ANSI text fits a
// width. ToWide and the buffer form of WideToUtf8 size the output for the longest result, convert
// in one call and shrink it to what was written. The string forms wrap them and drop the success
// flag, so a failure reaches their callers as an empty string.
struct LeadByteTable {
    bool lead[256] = {};
    LeadByteTable()
    {
        for (int c = 0; c < 256; ++c)
            lead[c] = IsDBCSLeadByte(static_cast<BYTE>(c)) != 0;
    }
};

// Length in bytes of the character that starts at index i.
size_t CharacterLength(std::string_view ansi, size_t i, const bool* lead)
{
    // A lead byte that ends the text counts as one byte, so a caller's index never passes the end.
    if (lead[static_cast<unsigned char>(ansi[i])] && i + 1 < ansi.size())
        return 2;
    return 1;
}

}  // namespace

const bool* AnsiLeadBytes()
{
    static const LeadByteTable table;
    return table.lead;
}

bool ToWide(const char* text, size_t size, unsigned codePage, std::wstring* wide)
{
    wide->clear();
    // The system call fails on a length of zero, so empty text is answered here as a success.
    if (size == 0)
        return true;
    // A UTF-16 form never has more units than the text has bytes.
    if (wide->capacity() < size)
        wide->reserve(size);
    wide->resize(size);
    int length = MultiByteToWideChar(codePage, 0, text, static_cast<int>(size), &(*wide)[0], static_cast<int>(size));
    // The call returns 0 on failure, which leaves the string empty and not full of zero units.
    wide->resize(length > 0 ? static_cast<size_t>(length) : 0);
    return length > 0;
}

bool WideToUtf8(const wchar_t* wide, size_t size, std::string* utf8)
{
    utf8->clear();
    if (size == 0)
        return true;
    // At most three bytes for each UTF-16 unit (a surrogate pair gives four for two).
    utf8->resize(3 * size);
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), &(*utf8)[0],
                                     static_cast<int>(utf8->size()), nullptr, nullptr);
    utf8->resize(length > 0 ? static_cast<size_t>(length) : 0);
    return length > 0;
}

std::wstring AnsiToWide(const std::string& ansi)
{
    std::wstring wide;
    ToWide(ansi.data(), ansi.size(), CP_ACP, &wide);
    return wide;
}

std::string WideToUtf8(const std::wstring& wide)
{
    std::string utf8;
    WideToUtf8(wide.data(), wide.size(), &utf8);
    return utf8;
}

bool WideToAnsi(const std::wstring& wide, std::string* ansi)
{
    ansi->clear();
    if (wide.empty())
        return true;
    BOOL lossy = FALSE;
    // This call only measures; lossy is set when some character would be replaced by the default
    // one.
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        return false;
    ansi->assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &(*ansi)[0],
                        length, nullptr, &lossy);
    return !lossy;
}

size_t CutLength(std::string_view ansi, size_t width)
{
    const bool* lead = AnsiLeadBytes();
    size_t end = 0;
    while (end < ansi.size()) {
        size_t step = CharacterLength(ansi, end, lead);
        // With width 4, a single byte and two double-byte characters stop at 3, since 3 + 2 is
        // over 4.
        if (end + step > width)
            break;
        end += step;
    }
    return end;
}

}  // namespace host
