// Text conversions and terminal widths.
#include <windows.h>

#include <vector>

#include "host/text.h"

namespace host {

namespace {

std::wstring ToWide(const std::string& text, UINT codePage)
{
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

// Length in bytes of the character that starts at index i.
size_t CharacterLength(const std::string& ansi, size_t i)
{
    if (IsDBCSLeadByte(static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size())
        return 2;
    return 1;
}

}  // namespace

std::wstring AnsiToWide(const std::string& ansi) { return ToWide(ansi, CP_ACP); }
std::wstring Utf8ToWide(const std::string& utf8) { return ToWide(utf8, CP_UTF8); }

std::string WideToUtf8(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], length, nullptr,
                        nullptr);
    return utf8;
}

std::string AnsiToUtf8(const std::string& ansi) { return WideToUtf8(AnsiToWide(ansi)); }

bool WideToAnsi(const std::wstring& wide, std::string* ansi)
{
    ansi->clear();
    if (wide.empty())
        return true;
    BOOL lossy = FALSE;
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy)
        return false;
    ansi->assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), &(*ansi)[0],
                        length, nullptr, &lossy);
    return !lossy;
}

int DisplayWidth(const std::string& ansi)
{
    int width = 0;
    for (size_t i = 0; i < ansi.size();) {
        size_t step = CharacterLength(ansi, i);
        width += static_cast<int>(step);
        i += step;
    }
    return width;
}

std::string CutToWidth(const std::string& ansi, int width)
{
    size_t end = 0;
    int used = 0;
    while (end < ansi.size()) {
        size_t step = CharacterLength(ansi, end);
        if (used + static_cast<int>(step) > width)
            break;
        used += static_cast<int>(step);
        end += step;
    }
    return ansi.substr(0, end);
}

std::string OneLine(const std::string& ansi)
{
    std::string line = ansi;
    for (size_t i = 0; i < line.size();) {
        size_t step = CharacterLength(line, i);
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (step == 1 && (c < 0x20 || c == 0x7F))
            line[i] = ' ';
        i += step;
    }
    return line;
}

}  // namespace host
