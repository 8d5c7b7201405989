// Text conversions of the host: its ANSI text (the system code page, 932 here), the
// console's UTF-16, and UTF-8 for pipes and files; and the terminal width of ANSI text.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

std::wstring AnsiToWide(const std::string& ansi);
std::string WideToUtf8(const std::wstring& wide);
// False when a character has no form in the ANSI code page (nothing is guessed).
bool WideToAnsi(const std::wstring& wide, std::string* ansi);

// Conversions into buffers that callers keep from one call to the next, so that
// converting much text costs no allocation after the first; false on failure.
bool ToWide(const char* text, size_t size, unsigned codePage, std::wstring* wide);
bool WideToUtf8(const wchar_t* wide, size_t size, std::string* utf8);

// The lead bytes of the ANSI code page, as a table of 256 read once.
const bool* AnsiLeadBytes();

// On a terminal a double-byte character takes two columns and any other one, so ANSI
// text is as wide as it is long. CutLength gives the bytes of the longest start of the
// text that fits in width columns, never half a character.
size_t CutLength(std::string_view ansi, size_t width);
// A control byte (line breaks, tabs) standing as a character of its own.
inline bool IsControlByte(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace host

#endif
