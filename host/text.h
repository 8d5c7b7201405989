// Text conversions of the host: its ANSI text (the system code page, 932 here), the
// console's UTF-16, and UTF-8 for pipes and files; and the terminal width of ANSI text.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <string>

namespace host {

std::wstring AnsiToWide(const std::string& ansi);
std::string WideToUtf8(const std::wstring& wide);
std::wstring Utf8ToWide(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
// False when a character has no form in the ANSI code page (nothing is guessed).
bool WideToAnsi(const std::wstring& wide, std::string* ansi);

// Terminal columns of ANSI text: a double-byte character takes two, any other one.
int DisplayWidth(const std::string& ansi);
// The longest start of the text that fits in width columns, never half a character.
std::string CutToWidth(const std::string& ansi, int width);
// Line breaks, tabs and other control bytes become blanks, so a cell stays on its line.
std::string OneLine(const std::string& ansi);

}  // namespace host

#endif
