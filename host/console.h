// Output of the host: to a console as UTF-16 (WriteConsoleW), to a pipe or a file as
// UTF-8, so that Japanese text reads right either way.
#ifndef HOST_CONSOLE_H
#define HOST_CONSOLE_H

#include <string>

#include "host/output.h"

namespace host {

enum class Stream { Out, Err };
// What a ConsoleOutput is given: ANSI text (the system code page) or UTF-8.
enum class Encoding { Ansi, Utf8 };

void Print(Stream stream, const std::wstring& text);
void PrintAnsi(Stream stream, const std::string& ansi);
void PrintUtf8(Stream stream, const std::string& utf8);
// "sheethost: " and the text, on standard error.
void PrintError(const std::wstring& text);

// Buffered text to standard output or error, converted a buffer at a time; a character
// cut at the end of one buffer is carried over to the next.
class ConsoleOutput : public Output {
public:
    ConsoleOutput(Stream stream, Encoding encoding);
    ~ConsoleOutput() override;

protected:
    bool Drain(const char* data, size_t size) override;

private:
    // Converts and writes text that ends on a whole character.
    bool WriteText(const char* data, size_t size);

    void* handle_;
    bool console_;
    Encoding encoding_;
    std::string carry_;
    std::string joined_;
    std::wstring wide_;
    std::string utf8_;
};

}  // namespace host

#endif
