// Output of the host: to a console as UTF-16 (WriteConsoleW), to a pipe or a file as
// UTF-8, so that Japanese text reads right either way.
#ifndef HOST_CONSOLE_H
#define HOST_CONSOLE_H

#include <string>

namespace host {

enum class Stream { Out, Err };

void Print(Stream stream, const std::wstring& text);
void PrintAnsi(Stream stream, const std::string& ansi);
void PrintUtf8(Stream stream, const std::string& utf8);
// "sheethost: " and the text, on standard error.
void PrintError(const std::wstring& text);

}  // namespace host

#endif
