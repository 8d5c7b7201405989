// Conversions between UTF-8, the system code page and UTF-16 for the library, the
// writer and the tool. The strict UTF-8 reading refuses broken sequences.
#ifndef TAMBYLIB_FORMAT_CODEPAGES_H
#define TAMBYLIB_FORMAT_CODEPAGES_H

#include <windows.h>

#include <string>

namespace tambyfmt {

// Both directions call the Windows converter twice, first without a buffer to learn the size and
// then to fill a string of exactly that size. The named wrappers only choose the code page and
// flags. ToWide reports failure through its result, while FromWide returns an empty string, so its
// callers can't tell a failed conversion from empty text.
inline bool ToWide(UINT codePage, DWORD flags, const char* text, size_t length, std::wstring* out)
{
    out->clear();
    // MultiByteToWideChar fails on a zero length, so empty text has to succeed here.
    if (length == 0)
        return true;
    // The API takes an int, and a greater length would turn negative in the cast.
    if (length > 0x7FFFFFFF)
        return false;
    int count = MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), nullptr, 0);
    if (count <= 0)
        return false;
    out->resize(count);
    return MultiByteToWideChar(codePage, flags, text, static_cast<int>(length), &(*out)[0], count) == count;
}

inline std::string FromWide(UINT codePage, const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string out(bytes, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

inline bool Utf8ToWide(const char* text, size_t length, std::wstring* out)
{
    return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, out);
}

inline std::string WideToUtf8(const std::wstring& text) { return FromWide(CP_UTF8, text); }

inline std::wstring AnsiToWide(const std::string& text)
{
    std::wstring out;
    ToWide(CP_ACP, 0, text.data(), text.size(), &out);
    return out;
}

inline std::string WideToAnsi(const std::wstring& text) { return FromWide(CP_ACP, text); }

}  // namespace tambyfmt

#endif
