// Database and workspace files for tests, built from JSON (UTF-8) with tambymkdb.exe.
#ifndef TESTS_SUPPORT_FIXTURE_H
#define TESTS_SUPPORT_FIXTURE_H

#include <string>

namespace support {

// Writes json beside out and runs tambymkdb OUT IN.json; true when it exits 0.
// message, when given, receives what tambymkdb printed.
bool BuildDatabase(const std::string& out, const std::string& json, std::string* message = nullptr);

// text as a JSON string, quotes and backslashes escaped (texts of the fixtures hold
// no control characters).
std::string JsonText(const std::string& text);

// UTF-8 and UTF-16 <-> the ANSI code page (932 in most tests), for building expectations.
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);
std::wstring AnsiToWide(const std::string& ansi);

}  // namespace support

#endif
